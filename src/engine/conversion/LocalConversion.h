#pragma once

#include "engine/conversion/JapaneseReading.h"
#include "engine/conversion/PinyinStyle.h"
#include "platform/Result.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talvik {

class LatinConversion;
class ScriptConversion;

// The targets that need no translation service.
enum class LocalTarget {
    Simplified, // Traditional characters to Simplified (OpenCC's t2s.json)
    Traditional, // Simplified characters to Traditional (OpenCC's s2t.json)
    Latin, // every script in Latin letters: pinyin by words, Japanese in romaji (LatinConversion)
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
    { "拼音/罗马字(本地)", "local-latin", LocalTarget::Latin },
} };

// The local target a target code names; nothing for a service's language code.
std::optional<LocalTarget> LocalTargetOf(std::string_view code);

// The code a run is given for a position of the target list: a service language's code, or, after
// the service's languages, a local target's. A position outside the list gives the last entry's.
std::string TargetCodeAt(int position);

// Where OpenCC's configurations and dictionaries are installed.
std::string DefaultOpenccFolder();

// What a converter is made with: the style of "拼音/罗马字(本地)" and where the dictionaries are
// (tests give folders of their own).
struct LocalSetup {
    PinyinStyle Style = PinyinStyle::Spaced;
    std::string OpenccFolder = DefaultOpenccFolder();
    std::string MecabFolder = DefaultMecabFolder();
};

// Converts names on the user's own machine, with OpenCC for Chinese characters and
// LatinConversion for Latin letters. The dictionaries are loaded when the first converter that
// needs them is made, once per process. Make one per thread: a converter is used by one thread
// at a time.
class LocalConverter {
public:
    // Loads what the target needs; fails with a text naming the Debian package to install when
    // its data is missing. OpenCC's folder is not used for Latin, MeCab's only for Latin.
    [[nodiscard]] static Result<LocalConverter> Make(
        LocalTarget target, const LocalSetup& setup = {});

    LocalConverter(LocalConverter&&) noexcept;
    LocalConverter& operator=(LocalConverter&&) noexcept;
    ~LocalConverter();

    // Converts one name; nothing for a name that is not valid UTF-8, whose bytes no conversion
    // may change.
    std::optional<std::string> Convert(std::string_view name);

private:
    explicit LocalConverter(std::unique_ptr<ScriptConversion> script);
    explicit LocalConverter(std::unique_ptr<LatinConversion> latin);

    std::unique_ptr<ScriptConversion> Script;
    std::unique_ptr<LatinConversion> Latin;
};

} // namespace talvik
