#pragma once

#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>

namespace talvik {

// Converts Chinese text between Traditional and Simplified characters with OpenCC, phrases
// included (頭髮 and 头发, 計畫 and 计划): one of OpenCC's configurations, such as t2s.json,
// with the dictionaries it names.
//
// OpenCC's C interface is used, so no exception of its own reaches this program. Opening is
// serialised, since OpenCC keeps its last error in one place for the whole process; a converter
// may then be used by one thread at a time.
class ScriptConversion {
public:
    // The configuration file in `folder`; fails with a text that names the Debian package to
    // install when it or its dictionaries are missing.
    [[nodiscard]] static Result<ScriptConversion> Open(
        const std::string& folder, std::string_view configuration);

    // A valid UTF-8 text in, UTF-8 out.
    std::string Convert(std::string_view utf8) const;

private:
    struct Closer {
        void operator()(void* converter) const;
    };
    using Handle = std::unique_ptr<void, Closer>;

    explicit ScriptConversion(Handle converter);

    std::string ConvertPiece(std::string_view utf8) const;

    Handle Converter;
};

} // namespace talvik
