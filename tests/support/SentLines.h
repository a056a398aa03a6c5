#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik::test {

// The names of a block as it was sent (its "q"); every line, the last one included, must end
// with CR LF.
inline std::vector<std::string> SentLines(const std::string& q)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < q.size()) {
        const std::size_t end = q.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "block does not end with CR LF: " << q.substr(start);
            break;
        }
        lines.push_back(q.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace talvik::test
