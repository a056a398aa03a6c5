#pragma once

#include "BuildSettings.h"
#include "app/AppSettings.h"
#include "app/ConfigFile.h"
#include "app/ConfigLocation.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <utility>

namespace talvik {

// The program's settings as one object that windows and jobs are given: the values a load of
// cfg.ini fills, the file they are loaded from and saved to, the translate endpoint and the
// translation memory's file. The
// program has one, over its process-wide AppSettings; a test makes its own, with a cfg.ini and an
// endpoint of its own. Used on the user-interface thread only.
class SettingsStore {
public:
    // With no location, cfg.ini is where ConfigLocation::Default finds it, looked up anew for
    // every load and save, so it follows the executable wherever it runs from.
    explicit SettingsStore(AppSettings& values,
        std::optional<ConfigLocation> location = std::nullopt,
        std::string endpoint = TranslateEndpoint);

    AppSettings& Values() { return Settings; }
    const AppSettings& Values() const { return Settings; }

    // Reads cfg.ini into AppId, AppKey, NameTemplate and the plan's two figures, and hands back
    // the stored positions of the two language lists as text.
    void Load(std::string& fromText, std::string& toText);

    // Writes the text values that are not empty to cfg.ini; empty ones leave their entries as
    // they are. On failure the file is unchanged and the text says why.
    [[nodiscard]] Result<void> Save(const ConfigValues& values);

    ConfigLocation Location() const;

    // Where translation requests go: the program's built-in endpoint, or a test's own server.
    const std::string& Endpoint() const { return ServiceEndpoint; }

    // The translation memory's file: empty for the user's own; a test gives one of its own.
    const std::string& MemoryFile() const { return Memory; }
    void UseMemoryFile(std::string path) { Memory = std::move(path); }

private:
    AppSettings& Settings;
    std::optional<ConfigLocation> FixedLocation;
    std::string ServiceEndpoint;
    std::string Memory;
};

} // namespace talvik
