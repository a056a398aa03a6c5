#include "app/ConfigFile.h"

#include "platform/AtomicFile.h"
#include "app/DecimalText.h"
#include "app/KeyProtection.h"
#include "app/ProfileText.h"
#include "platform/FileLock.h"
#include "platform/PrivateFolder.h"

#include <algorithm>

namespace talvik {

namespace {

// Writing a number would need an empty value of its own to mean "leave it"; only text is written.
consteval bool NumbersAreReadOnly()
{
    return std::ranges::all_of(ConfigEntries, [](const ConfigEntry& entry) {
        return std::holds_alternative<TextField>(entry.Field)
            || entry.Storage == ConfigStorage::ReadOnly;
    });
}
static_assert(NumbersAreReadOnly());

// The value a save writes for the entry; nothing for entries a save never writes.
const std::string* SavedValue(const ConfigEntry& entry, const ConfigValues& values)
{
    const auto* text = std::get_if<TextField>(&entry.Field);
    if (text == nullptr || entry.Storage == ConfigStorage::ReadOnly)
        return nullptr;
    return &(values.*text->Member);
}

bool SavesAnything(const ConfigValues& values)
{
    return std::ranges::any_of(ConfigEntries, [&values](const ConfigEntry& entry) {
        const std::string* value = SavedValue(entry, values);
        return value != nullptr && !value->empty();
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
    const NumberField& number = std::get<NumberField>(entry.Field);
    const std::optional<int> given
        = ReadWholeNumber(profile.Find(entry.Section, entry.Key).value_or(""));
    values.*number.Member = number.Range.Bound(given.value_or(number.Range.Default));
}

// A key typed into the file in the clear is enciphered by whatever save comes next, so no save
// leaves it readable. Where it cannot be enciphered (no key folder), the save goes on and the
// entry stays as the user wrote it.
void ProtectValueInTheClear(
    const ConfigEntry& entry, ProfileText& profile, const ConfigLocation& location)
{
    const std::string stored = profile.Read(entry.Section, entry.Key, "");
    if (stored.empty() || stored.starts_with(ProtectedKeyMark))
        return;
    std::string protectedValue, error;
    if (ProtectKey(stored, location.KeyFolder, protectedValue, error))
        profile.Write(entry.Section, entry.Key, protectedValue, error);
}

bool WriteEntry(const ConfigEntry& entry, const std::string& value, ProfileText& profile,
    const ConfigLocation& location, std::string& error)
{
    if (entry.Storage != ConfigStorage::Enciphered)
        return profile.Write(entry.Section, entry.Key, value, error);
    std::string protectedValue;
    return ProtectKey(value, location.KeyFolder, protectedValue, error)
        && profile.Write(entry.Section, entry.Key, protectedValue, error);
}

// Read, change and write, while the caller holds the file's lock.
bool UpdateFile(const std::string& target, const ConfigLocation& location,
    const ConfigValues& values, std::string& error)
{
    std::string bytes;
    // A file that is there but cannot be read is never replaced: its entries would be lost.
    if (ReadWholeFile(target, MaxConfigFileBytes, bytes, error) == ReadOutcome::Failed)
        return false;
    ProfileText profile = ProfileText::Parse(bytes);

    for (const ConfigEntry& entry : ConfigEntries) {
        const std::string* value = SavedValue(entry, values);
        if (value == nullptr)
            continue;
        if (value->empty()) {
            if (entry.Storage == ConfigStorage::Enciphered)
                ProtectValueInTheClear(entry, profile, location);
            continue;
        }
        if (!WriteEntry(entry, *value, profile, location, error))
            return false;
    }
    return ReplaceFileAtomically(target, profile.Bytes(), error);
}

} // namespace

ConfigValues LoadConfig(const ConfigLocation& location)
{
    std::string bytes, error;
    if (ReadWholeFile(location.FilePath, MaxConfigFileBytes, bytes, error) != ReadOutcome::Read)
        bytes.clear();
    const ProfileText profile = ProfileText::Parse(bytes);

    ConfigValues values;
    for (const ConfigEntry& entry : ConfigEntries)
        LoadEntry(entry, profile, location.KeyFolder, values);
    return values;
}

bool SaveConfig(const ConfigLocation& location, const ConfigValues& values, std::string& error)
{
    if (!SavesAnything(values))
        return true;
    if (location.FilePath.empty()) {
        error = "找不到保存配置文件的文件夹";
        return false;
    }
    if (location.MakeFolderOnSave) {
        const std::string folder = FolderOfFile(location.FilePath);
        std::string failedFolder;
        if (const std::error_code made = MakePrivateFolder(folder, failedFolder)) {
            error = FileErrorText("无法创建文件夹", failedFolder, made.value());
            return false;
        }
    }
    // The lock belongs to the file actually written, so saves through a symbolic link and saves
    // to its target take turns as well.
    const std::string target = WriteTarget(location.FilePath);
    const std::string lockPath = target + ConfigLockSuffix;
    FileDescriptor lock;
    if (const std::error_code locked = LockExclusively(lockPath, lock)) {
        error = FileErrorText("无法使用配置文件的锁文件", lockPath, locked.value());
        return false;
    }
    return UpdateFile(target, location, values, error);
}

} // namespace talvik
