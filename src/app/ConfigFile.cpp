#include "app/ConfigFile.h"

#include "app/AtomicFile.h"
#include "app/CipherKeyFile.h"
#include "app/KeyProtection.h"
#include "app/ProfileText.h"
#include "platform/ExecutableFolder.h"

namespace talvik {

namespace {

constexpr std::size_t KeyEntry = 1;

std::array<std::string*, ConfigEntries.size()> InTableOrder(ConfigValues& values)
{
    return { &values.AppId, &values.AppKey, &values.NameTemplate, &values.FromText,
        &values.ToText };
}

std::array<const std::string*, ConfigEntries.size()> InTableOrder(const ConfigValues& values)
{
    return { &values.AppId, &values.AppKey, &values.NameTemplate, &values.FromText,
        &values.ToText };
}

// A key typed into the file in the clear is enciphered by whatever save comes next, so no save
// leaves it readable. Where it cannot be enciphered (no key folder), the save goes on and the
// entry stays as the user wrote it.
void ProtectKeyInTheClear(ProfileText& profile, const ConfigLocation& location)
{
    const ConfigEntry& entry = ConfigEntries[KeyEntry];
    const std::string stored = profile.Read(entry.Section, entry.Key, "");
    if (stored.empty() || stored.starts_with(ProtectedKeyMark))
        return;
    std::string protectedValue, error;
    if (ProtectKey(stored, location.KeyFolder, protectedValue, error))
        profile.Write(entry.Section, entry.Key, protectedValue, error);
}

} // namespace

ConfigLocation ConfigLocation::Default()
{
    return { ConfigFilePath(), DefaultKeyFolder() };
}

std::string ConfigFilePath()
{
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return "cfg.ini";
    return folder == "/" ? "/cfg.ini" : folder + "/cfg.ini";
}

ConfigValues LoadConfig(const ConfigLocation& location)
{
    std::string bytes, error;
    if (ReadWholeFile(location.FilePath, MaxConfigFileBytes, bytes, error) != ReadOutcome::Read)
        bytes.clear();
    const ProfileText profile = ProfileText::Parse(bytes);

    ConfigValues values;
    const auto fields = InTableOrder(values);
    for (std::size_t i = 0; i < ConfigEntries.size(); ++i) {
        const ConfigEntry& entry = ConfigEntries[i];
        *fields[i] = profile.Read(entry.Section, entry.Key, entry.Default);
    }
    values.AppKey = UnprotectKey(values.AppKey, location.KeyFolder);
    return values;
}

bool SaveConfig(const ConfigLocation& location, const ConfigValues& values, std::string& error)
{
    const auto fields = InTableOrder(values);
    bool anything = false;
    for (const std::string* field : fields)
        anything = anything || !field->empty();
    if (!anything)
        return true;

    std::string bytes;
    // A file that is there but cannot be read is never replaced: its entries would be lost.
    if (ReadWholeFile(location.FilePath, MaxConfigFileBytes, bytes, error) == ReadOutcome::Failed)
        return false;
    ProfileText profile = ProfileText::Parse(bytes);

    if (fields[KeyEntry]->empty())
        ProtectKeyInTheClear(profile, location);
    for (std::size_t i = 0; i < ConfigEntries.size(); ++i) {
        if (fields[i]->empty())
            continue;
        std::string value = *fields[i];
        if (i == KeyEntry && !ProtectKey(*fields[i], location.KeyFolder, value, error))
            return false;
        if (!profile.Write(ConfigEntries[i].Section, ConfigEntries[i].Key, value, error))
            return false;
    }
    return ReplaceFileAtomically(location.FilePath, profile.Bytes(), error);
}

} // namespace talvik
