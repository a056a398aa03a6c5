/*
 * Holds the last loaded ConfigValues and tells listeners only when a load changes them; Save
 * writes the file and then loads it. The listener list sits behind a shared_ptr, each Subscription
 * keeping a weak_ptr and an id, so a subscription outliving the store removes nothing.
 */
#include "app/SettingsStore.h"

#include <algorithm>
#include <utility>

namespace talvik {

SettingsStore::SettingsStore(std::optional<ConfigLocation> location, std::string endpoint)
    : FixedLocation(std::move(location))
    , ServiceEndpoint(std::move(endpoint))
{
}

SettingsStore::Subscription::~Subscription()
{
    // lock fails once the store is gone; a default-constructed or moved-from subscription has an
    // empty pointer too.
    if (const auto listeners = Listeners.lock())
        std::erase_if(*listeners, [this](const auto& listener) { return listener.first == Id; });
}

ConfigLocation SettingsStore::Location() const
{
    return FixedLocation ? *FixedLocation : ConfigLocation::Default();
}

void SettingsStore::Load()
{
    ConfigValues loaded = LoadConfig(Location());
    if (loaded == Current)
        return;
    Current = std::move(loaded);
    // A listener may subscribe or go while it is told: each is told from a copy.
    const std::vector<std::pair<std::uint64_t, Listener>> listeners = *Listeners;
    for (const auto& [id, listener] : listeners)
        listener();
}

Result<void> SettingsStore::Save(const ConfigValues& values)
{
    Result<void> saved = SaveConfig(Location(), values);
    // Only a successful write reloads, so listeners hear of changes only when the file took them.
    if (saved)
        Load();
    return saved;
}

SettingsStore::Subscription SettingsStore::OnChanged(Listener listener)
{
    Subscription subscription;
    subscription.Listeners = Listeners;
    // Ids start at 1 and only grow, so removal by id never hits another listener.
    subscription.Id = NextId++;
    Listeners->emplace_back(subscription.Id, std::move(listener));
    return subscription;
}

} // namespace talvik
