#pragma once

#include "platform/Result.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talvik {

class Romanisation;
class ScriptConversion;

// The targets that need no translation service.
enum class LocalTarget {
    Simplified, // Traditional characters to Simplified (OpenCC's t2s.json)
    Traditional, // Simplified characters to Traditional (OpenCC's s2t.json)
    Latin, // every script in plain Latin letters (ICU's "Any-Latin; Latin-ASCII")
};

// The local targets as the target language list offers them, after the service's languages: a
// caption for the list and the code a run is given in place of a service's language code.
struct LocalTargetEntry {
    const char* Caption;
    const char* Code;
    LocalTarget Target;
};

inline constexpr std::array<LocalTargetEntry, 3> LocalTargets { {
    { "简体(本地)", "local-zh-hans", LocalTarget::Simplified },
    { "繁體(本地)", "local-zh-hant", LocalTarget::Traditional },
    { "拼音(本地)", "local-latin", LocalTarget::Latin },
} };

// The local target a target code names; nothing for a service's language code.
std::optional<LocalTarget> LocalTargetOf(std::string_view code);

// Where OpenCC's configurations and dictionaries are installed.
std::string DefaultOpenccFolder();

// Converts names on the user's own machine, with OpenCC for Chinese characters and ICU for
// Latin letters. Make one per thread: a converter is used by one thread at a time.
class LocalConverter {
public:
    // Loads what the target needs; fails with a text naming the Debian package to install when
    // its data is missing. Tests give the folder of OpenCC's data; it is not used for Latin.
    [[nodiscard]] static Result<LocalConverter> Make(LocalTarget target);
    [[nodiscard]] static Result<LocalConverter> Make(
        LocalTarget target, const std::string& openccFolder);

    LocalConverter(LocalConverter&&) noexcept;
    LocalConverter& operator=(LocalConverter&&) noexcept;
    ~LocalConverter();

    // Converts one name: UTF-8 in, UTF-8 out. Text that is not valid UTF-8 is read as
    // NameToUtf8 reads a name first.
    std::string Convert(std::string_view name);

private:
    explicit LocalConverter(std::unique_ptr<ScriptConversion> script);
    explicit LocalConverter(std::unique_ptr<Romanisation> latin);

    std::unique_ptr<ScriptConversion> Script;
    std::unique_ptr<Romanisation> Latin;
};

} // namespace talvik
