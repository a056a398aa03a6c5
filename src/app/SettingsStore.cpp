#include "app/SettingsStore.h"

#include <utility>

namespace talvik {

SettingsStore::SettingsStore(
    AppSettings& values, std::optional<ConfigLocation> location, std::string endpoint)
    : Settings(values)
    , FixedLocation(std::move(location))
    , ServiceEndpoint(std::move(endpoint))
{
}

ConfigLocation SettingsStore::Location() const
{
    return FixedLocation ? *FixedLocation : ConfigLocation::Default();
}

void SettingsStore::Load(std::string& fromText, std::string& toText)
{
    ConfigValues values = LoadConfig(Location());
    Settings.AppId = std::move(values.AppId);
    Settings.AppKey = std::move(values.AppKey);
    Settings.NameTemplate = std::move(values.NameTemplate);
    Settings.RequestsPerSecond = values.RequestsPerSecond;
    Settings.CharactersPerRequest = values.CharactersPerRequest;
    Settings.UseMemory = values.UseMemory != 0;
    Settings.PinyinStyle = std::move(values.PinyinStyle);
    fromText = std::move(values.FromText);
    toText = std::move(values.ToText);
}

Result<void> SettingsStore::Save(const ConfigValues& values)
{
    return SaveConfig(Location(), values);
}

} // namespace talvik
