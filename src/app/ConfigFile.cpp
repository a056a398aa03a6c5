#include "app/ConfigFile.h"

#include "app/DecimalText.h"
#include "app/KeyProtection.h"
#include "app/ProfileText.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorText.h"
#include "platform/FileLock.h"
#include "platform/PathText.h"
#include "platform/PrivateFolder.h"

#include <algorithm>
#include <cctype>

namespace talvik {

namespace {

// Writing a number would need an empty value of its own to mean "leave it"; only text is written.
consteval bool NumbersAreReadOnly()
{
    return std::ranges::all_of(ConfigEntries, [](const ConfigEntry& entry) {
        return !std::holds_alternative<NumberField>(entry.Field)
            || entry.Storage == ConfigStorage::ReadOnly;
    });
}
static_assert(NumbersAreReadOnly());

// The value a save writes for the entry; nothing for entries a save never writes.
const std::string* SavedValue(const ConfigEntry& entry, const ConfigValues& values)
{
    if (entry.Storage == ConfigStorage::ReadOnly)
        return nullptr;
    if (const auto* text = std::get_if<TextField>(&entry.Field))
        return &(values.*text->Member);
    if (const auto* choice = std::get_if<ChoiceField>(&entry.Field))
        return &(values.*choice->Member);
    return nullptr;
}

bool SameIgnoringCase(std::string_view one, std::string_view other)
{
    return std::ranges::equal(one, other, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a))
            == std::tolower(static_cast<unsigned char>(b));
    });
}

// The word of the choices the value names, in the choices' own case; the first for any other.
std::string ChosenWord(const ChoiceField& choice, std::string_view value)
{
    const auto found = std::ranges::find_if(
        choice.Choices, [value](const char* word) { return SameIgnoringCase(word, value); });
    return found != choice.Choices.end() ? *found : choice.Choices.front();
}

bool ClearedOnPurpose(const ConfigEntry& entry, const ConfigValues& values)
{
    const auto* text = std::get_if<TextField>(&entry.Field);
    return text != nullptr
        && std::ranges::find(values.Cleared, text->Member) != values.Cleared.end();
}

bool SavesAnything(const ConfigValues& values)
{
    return std::ranges::any_of(ConfigEntries, [&values](const ConfigEntry& entry) {
        const std::string* value = SavedValue(entry, values);
        return value != nullptr && (!value->empty() || ClearedOnPurpose(entry, values));
    });
}

void LoadEntry(const ConfigEntry& entry, const ProfileText& profile, const std::string& keyFolder,
    ConfigValues& values)
{
    if (const auto* text = std::get_if<TextField>(&entry.Field)) {
        std::string value = profile.Read(entry.Section, entry.Key, text->Default);
        if (entry.Storage == ConfigStorage::Enciphered)
            value = UnprotectKey(value, keyFolder);
        values.*text->Member = std::move(value);
        return;
    }
    if (const auto* choice = std::get_if<ChoiceField>(&entry.Field)) {
        values.*choice->Member = ChosenWord(*choice, profile.Read(entry.Section, entry.Key, ""));
        return;
    }
    const NumberField& number = std::get<NumberField>(entry.Field);
    const std::optional<int> given
        = ReadWholeNumber(profile.Find(entry.Section, entry.Key).value_or(""));
    values.*number.Member = number.Range.Bound(given.value_or(number.Range.Default));
}

// A key typed into the file in the clear is enciphered by whatever save comes next, so no save
// leaves it readable. Where it cannot be enciphered (no key folder), the save goes on and the
// entry stays as the user wrote it.
Result<void> ProtectValueInTheClear(
    const ConfigEntry& entry, ProfileText& profile, const ConfigLocation& location)
{
    const std::string stored = profile.Read(entry.Section, entry.Key, "");
    if (stored.empty() || stored.starts_with(ProtectedKeyMark))
        return {};
    const Result<std::string> protectedValue = ProtectKey(stored, location.KeyFolder);
    if (!protectedValue)
        return {};
    return profile.Write(entry.Section, entry.Key, protectedValue.Value());
}

Result<void> WriteEntry(const ConfigEntry& entry, const std::string& value, ProfileText& profile,
    const ConfigLocation& location)
{
    if (entry.Storage != ConfigStorage::Enciphered)
        return profile.Write(entry.Section, entry.Key, value);
    const Result<std::string> protectedValue = ProtectKey(value, location.KeyFolder);
    if (!protectedValue)
        return Result<void>::Failure(protectedValue.Error());
    return profile.Write(entry.Section, entry.Key, protectedValue.Value());
}

// An empty value leaves its entry as it is, except that a key in the clear gets protected.
Result<void> SaveEntry(const ConfigEntry& entry, const std::string& value, ProfileText& profile,
    const ConfigLocation& location)
{
    if (!value.empty())
        return WriteEntry(entry, value, profile, location);
    if (entry.Storage == ConfigStorage::Enciphered)
        return ProtectValueInTheClear(entry, profile, location);
    return {};
}

// The file's bytes as a load takes them: whatever cannot be read gives the defaults, and a save
// then says why.
std::string BytesToLoad(const std::string& path)
{
    std::optional<std::string> bytes;
    if (ReadWholeFile(path, MaxConfigFileBytes, bytes) || !bytes)
        return {};
    return std::move(*bytes);
}

// Read, change and write, while the caller holds the file's lock.
Result<void> UpdateFile(
    const std::string& target, const ConfigLocation& location, const ConfigValues& values)
{
    // A file that is there but cannot be read is never replaced: its entries would be lost.
    std::optional<std::string> bytes;
    if (const std::error_code error = ReadWholeFile(target, MaxConfigFileBytes, bytes))
        return Result<void>::Failure(
            FileErrorText(error.value() == EFBIG ? "文件过大" : "无法读取", target, error));
    ProfileText profile = ProfileText::Parse(bytes.value_or(std::string()));

    for (const ConfigEntry& entry : ConfigEntries) {
        const std::string* value = SavedValue(entry, values);
        if (value == nullptr)
            continue;
        if (value->empty() && ClearedOnPurpose(entry, values)) {
            if (Result<void> written = profile.Write(entry.Section, entry.Key, ""); !written)
                return written;
            continue;
        }
        if (Result<void> saved = SaveEntry(entry, *value, profile, location); !saved)
            return saved;
    }
    if (const std::error_code error = ReplaceFileAtomically(target, profile.Bytes()))
        return Result<void>::Failure(FileErrorText("无法写入", target, error));
    return {};
}

} // namespace

ConfigValues LoadConfig(const ConfigLocation& location)
{
    const ProfileText profile = ProfileText::Parse(BytesToLoad(location.FilePath));
    ConfigValues values;
    for (const ConfigEntry& entry : ConfigEntries)
        LoadEntry(entry, profile, location.KeyFolder, values);
    return values;
}

Result<void> SaveConfig(const ConfigLocation& location, const ConfigValues& values)
{
    if (!SavesAnything(values))
        return {};
    if (location.FilePath.empty())
        return Result<void>::Failure("找不到保存配置文件的文件夹");
    if (location.MakeFolderOnSave) {
        const std::string folder = FolderOfPath(location.FilePath);
        std::string failedFolder;
        if (const std::error_code made = MakePrivateFolder(folder, failedFolder))
            return Result<void>::Failure(FileErrorText("无法创建文件夹", failedFolder, made));
    }
    // The lock belongs to the file actually written, so saves through a symbolic link and saves
    // to its target take turns as well.
    const std::string target = WriteTarget(location.FilePath);
    const std::string lockPath = target + ConfigLockSuffix;
    FileDescriptor lock;
    if (const std::error_code locked = LockExclusively(lockPath, lock))
        return Result<void>::Failure(FileErrorText("无法使用配置文件的锁文件", lockPath, locked));
    return UpdateFile(target, location, values);
}

} // namespace talvik
