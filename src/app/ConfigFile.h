#pragma once

#include "app/ConfigLocation.h"
#include "app/ProviderRanges.h"
#include "app/ServicePlan.h"
#include "platform/Result.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace talvik {

// cfg.ini: the service id and key, the name template, the positions of the two language lists,
// what the service plan allows, the translation provider chosen and the settings of each. Every
// entry is declared once, in ConfigEntries, bound to the field of ConfigValues it fills; both the
// load and the save go through that table in order.

// FromText and ToText are list positions as decimal text. The save writes the text fields that
// are not empty; the numbers are only ever read.
struct ConfigValues {
    std::string AppId;
    std::string AppKey;
    std::string NameTemplate;
    std::string FromText;
    std::string ToText;
    int RequestsPerSecond = RequestsPerSecondRange.Default;
    int CharactersPerRequest = CharactersPerRequestRange.Default;
    int UseMemory = MemorySwitchRange.Default;
    // How "拼音/罗马字(本地)" writes words: one of PinyinStyleChoices; a save of an empty one
    // leaves the entry as it is.
    std::string PinyinStyle {};
    // The provider's keyword (ProviderSetup.h) and the proxy every request goes through.
    std::string Provider {};
    std::string Proxy {};
    // The OpenAI-compatible server: its base address, model, key (empty for a local server
    // that needs none), names per request, requests per second, seconds a request may take.
    std::string OpenAiUrl {};
    std::string OpenAiModel {};
    std::string OpenAiKey {};
    int OpenAiBatch = OpenAiBatchRange.Default;
    int OpenAiRequestsPerSecond = OpenAiRequestsPerSecondRange.Default;
    int OpenAiTimeout = OpenAiTimeoutRange.Default;
    // Tencent Cloud: another address to reach it by, the SecretId and SecretKey, the region.
    std::string TencentUrl {};
    std::string TencentId {};
    std::string TencentKey {};
    std::string TencentRegion {};
    // DeepL: another address to reach it by, and the key.
    std::string DeepLUrl {};
    std::string DeepLKey {};
    // Text fields a save writes empty, where an empty value would leave the entry as it is: a
    // setting the user cleared on purpose (an OpenAI-compatible server's key, say). Never
    // filled by a load.
    std::vector<std::string ConfigValues::*> Cleared {};

    bool operator==(const ConfigValues&) const = default;
};

// How an entry is kept in the file.
enum class ConfigStorage {
    Plain, // as it is
    Enciphered, // protected with the user's own key, see KeyProtection.h
    ReadOnly, // set by hand in the file; the program never writes it
};

// A text entry and what it loads as when the file does not have it.
struct TextField {
    std::string ConfigValues::*Member;
    const char* Default;
};

// A whole-number entry: anything but a whole number loads as the range's default, and every
// value is held to the range.
struct NumberField {
    int ConfigValues::*Member;
    BoundedNumber Range;
};

// A text entry that takes one of a few words, in any letter case: anything else loads as the
// first of them.
struct ChoiceField {
    std::string ConfigValues::*Member;
    std::span<const char* const> Choices;
};

// The styles of `[CONFIG] PINYIN`, the default first: syllables apart, a word's syllables
// together, each word capitalised, with tone marks.
inline constexpr std::array<const char*, 4> PinyinStyleChoices { "spaced", "joined", "title",
    "tones" };

struct ConfigEntry {
    const char* Section;
    const char* Key;
    std::variant<TextField, NumberField, ChoiceField> Field;
    ConfigStorage Storage;
};

inline constexpr std::array<ConfigEntry, 23> ConfigEntries { {
    { "API", "ID", TextField { &ConfigValues::AppId, "" }, ConfigStorage::Plain },
    { "API", "KEY", TextField { &ConfigValues::AppKey, "" }, ConfigStorage::Enciphered },
    { "CONFIG", "SAVE", TextField { &ConfigValues::NameTemplate, "{翻}_{原}" },
        ConfigStorage::Plain },
    { "CONFIG", "FROM", TextField { &ConfigValues::FromText, "auto" }, ConfigStorage::Plain },
    { "CONFIG", "TO", TextField { &ConfigValues::ToText, "zh" }, ConfigStorage::Plain },
    { "CONFIG", "QPS", NumberField { &ConfigValues::RequestsPerSecond, RequestsPerSecondRange },
        ConfigStorage::ReadOnly },
    { "CONFIG", "CHARS",
        NumberField { &ConfigValues::CharactersPerRequest, CharactersPerRequestRange },
        ConfigStorage::ReadOnly },
    { "CONFIG", "MEMORY", NumberField { &ConfigValues::UseMemory, MemorySwitchRange },
        ConfigStorage::ReadOnly },
    { "CONFIG", "PINYIN", ChoiceField { &ConfigValues::PinyinStyle, PinyinStyleChoices },
        ConfigStorage::Plain },
    { "CONFIG", "PROVIDER", TextField { &ConfigValues::Provider, "baidu" }, ConfigStorage::Plain },
    { "CONFIG", "PROXY", TextField { &ConfigValues::Proxy, "" }, ConfigStorage::Plain },
    { "OPENAI", "URL", TextField { &ConfigValues::OpenAiUrl, "" }, ConfigStorage::Plain },
    { "OPENAI", "MODEL", TextField { &ConfigValues::OpenAiModel, "" }, ConfigStorage::Plain },
    { "OPENAI", "KEY", TextField { &ConfigValues::OpenAiKey, "" }, ConfigStorage::Enciphered },
    { "OPENAI", "BATCH", NumberField { &ConfigValues::OpenAiBatch, OpenAiBatchRange },
        ConfigStorage::ReadOnly },
    { "OPENAI", "QPS",
        NumberField { &ConfigValues::OpenAiRequestsPerSecond, OpenAiRequestsPerSecondRange },
        ConfigStorage::ReadOnly },
    { "OPENAI", "TIMEOUT", NumberField { &ConfigValues::OpenAiTimeout, OpenAiTimeoutRange },
        ConfigStorage::ReadOnly },
    { "TENCENT", "URL", TextField { &ConfigValues::TencentUrl, "" }, ConfigStorage::Plain },
    { "TENCENT", "ID", TextField { &ConfigValues::TencentId, "" }, ConfigStorage::Plain },
    { "TENCENT", "KEY", TextField { &ConfigValues::TencentKey, "" }, ConfigStorage::Enciphered },
    { "TENCENT", "REGION", TextField { &ConfigValues::TencentRegion, "ap-beijing" },
        ConfigStorage::Plain },
    { "DEEPL", "URL", TextField { &ConfigValues::DeepLUrl, "" }, ConfigStorage::Plain },
    { "DEEPL", "KEY", TextField { &ConfigValues::DeepLKey, "" }, ConfigStorage::Enciphered },
} };

// A configuration file larger than this is no configuration file; it is left alone.
inline constexpr std::size_t MaxConfigFileBytes = 16 * 1024 * 1024;

// The lock file a save holds beside the file it writes (a symbolic link's target).
inline constexpr const char* ConfigLockSuffix = ".lock";

// Reads every entry with its default and deciphers the key. Never fails: whatever cannot be
// read (no file, a folder, no access, damage) gives the default of its entry. Takes no lock:
// a save replaces the file in one step, so a load sees it either before or after.
ConfigValues LoadConfig(const ConfigLocation& location);

// Writes every text value that is not empty, the key enciphered, in one atomic replacement of
// the file; empty values leave their entries as they are (except those named in Cleared, which
// are written empty), and a key found in the clear is stored enciphered. Programs saving at the
// same time take turns through a lock file beside cfg.ini, so each reads what the one before it
// wrote and no value is lost. On failure the file is untouched.
[[nodiscard]] Result<void> SaveConfig(const ConfigLocation& location, const ConfigValues& values);

} // namespace talvik
