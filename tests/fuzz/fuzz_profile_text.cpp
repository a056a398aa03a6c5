// Reads any bytes as cfg.ini, writes one entry and checks that every line the write did not
// change comes back byte for byte, in order.

#include "FuzzRequire.h"
#include "app/ProfileText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The lines of a text without their endings (a line feed, or a carriage return and a line
// feed): a write may give the file's last line an ending it did not have.
std::vector<std::string> SplitLines(std::string_view bytes, bool utf16)
{
    const std::string_view lineFeed = utf16 ? std::string_view("\n\0", 2) : "\n";
    const std::string_view carriageReturn = utf16 ? std::string_view("\r\0", 2) : "\r";
    const std::size_t unit = utf16 ? 2 : 1;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes.substr(end, unit) != lineFeed)
            end += unit;
        std::string_view line = bytes.substr(start, end - start);
        if (end < bytes.size() && line.size() >= unit && line.ends_with(carriageReturn))
            line.remove_suffix(unit);
        lines.emplace_back(line);
        start = end + unit;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first bytes choose the entry to write; the rest is the file.
    if (input.size() < 3)
        return 0;
    const auto selector
        = [&input](std::size_t at) { return static_cast<unsigned char>(input[at]); };
    const std::string section = selector(0) % 2 == 0 ? "API" : "CONFIG";
    const std::string key = std::string(1, static_cast<char>('A' + selector(1) % 26)) + "EY";
    const std::string value(input.substr(2, selector(2) % 8));
    input.remove_prefix(3);

    talvik::ProfileText profile = talvik::ProfileText::Parse(input);
    const bool utf16 = profile.Encoding() == talvik::TextEncoding::Utf16Le;
    std::string_view whole = input;
    // A UTF-16 file cut inside a code unit loses the half unit; everything else is kept exactly.
    if (utf16 && whole.size() % 2 != 0)
        whole.remove_suffix(1);
    Require(profile.Bytes() == whole);

    const std::string before = profile.Bytes();
    if (const talvik::Result<void> written = profile.Write(section, key, value); !written) {
        Require(!written.Error().empty());
        Require(profile.Bytes() == before);
        return 0;
    }
    Require(profile.Find(section, key).has_value());

    // The write changed one place: every line before it and after it is still there byte for
    // byte; in between at most one old line (the key's) gave way to at most two new ones (a
    // section header and the key).
    const bool hasBom = before.starts_with("\xEF\xBB\xBF") || before.starts_with("\xFF\xFE");
    const std::size_t bomSize = !hasBom ? 0 : (utf16 ? 2 : 3);
    const std::string after = profile.Bytes();
    Require(after.substr(0, bomSize) == before.substr(0, bomSize));
    const std::vector<std::string> oldLines
        = SplitLines(std::string_view(before).substr(bomSize), utf16);
    const std::vector<std::string> newLines
        = SplitLines(std::string_view(after).substr(bomSize), utf16);
    std::size_t same = 0;
    while (same < oldLines.size() && same < newLines.size() && oldLines[same] == newLines[same])
        ++same;
    std::size_t sameAtEnd = 0;
    while (sameAtEnd < oldLines.size() - same && sameAtEnd < newLines.size() - same
        && oldLines[oldLines.size() - 1 - sameAtEnd] == newLines[newLines.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    Require(oldLines.size() - same - sameAtEnd <= 1);
    Require(newLines.size() - same - sameAtEnd <= 2);
    return 0;
}
