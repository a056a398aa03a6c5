#pragma once

#include "BuildSettings.h"
#include "app/ConfigFile.h"
#include "app/ConfigLocation.h"
#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talvik {

// The program's settings as one object that windows and jobs are given, and the one place they
// are read from: the values cfg.ini holds, the file they are loaded from and saved to, the
// translate endpoint and the translation memory's file. It tells whoever listens when a load
// changed a value, so everything that shows or uses a setting (the "新文件名" column, the checks,
// the apply) follows at once and never goes by an older copy. The program has one, owned by the
// application object; a test makes its own, with a cfg.ini and an endpoint of its own. Used on
// the user-interface thread only.
class SettingsStore {
public:
    // With no location, cfg.ini is where ConfigLocation::Default finds it, looked up anew for
    // every load and save, so it follows the executable wherever it runs from.
    explicit SettingsStore(std::optional<ConfigLocation> location = std::nullopt,
        std::string endpoint = TranslateEndpoint);

    const ConfigValues& Values() const { return Current; }

    // Reads cfg.ini again (another program may have changed it) and tells the listeners when a
    // value differs from what was held.
    void Load();

    // Writes the text values that are not empty to cfg.ini (empty ones leave their entries as
    // they are), then loads the file as it now is. On failure the file is unchanged and the text
    // says why.
    [[nodiscard]] Result<void> Save(const ConfigValues& values);

    // Told after a load that changed a value. Listens for as long as the subscription lives.
    using Listener = std::function<void()>;
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept = default;
        ~Subscription();

    private:
        friend class SettingsStore;
        std::weak_ptr<std::vector<std::pair<std::uint64_t, Listener>>> Listeners;
        std::uint64_t Id = 0;
    };
    [[nodiscard]] Subscription OnChanged(Listener listener);

    ConfigLocation Location() const;

    // Where translation requests go: the program's built-in endpoint, or a test's own server.
    const std::string& Endpoint() const { return ServiceEndpoint; }

    // The translation memory's file: empty for the user's own; a test gives one of its own.
    const std::string& MemoryFile() const { return Memory; }
    void UseMemoryFile(std::string path) { Memory = std::move(path); }

private:
    ConfigValues Current;
    std::optional<ConfigLocation> FixedLocation;
    std::string ServiceEndpoint;
    std::string Memory;
    std::shared_ptr<std::vector<std::pair<std::uint64_t, Listener>>> Listeners
        = std::make_shared<std::vector<std::pair<std::uint64_t, Listener>>>();
    std::uint64_t NextId = 1;
};

} // namespace talvik
