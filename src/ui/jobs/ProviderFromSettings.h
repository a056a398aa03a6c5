#pragma once

#include "app/SettingsStore.h"
#include "service/ServiceAccess.h"
#include "service/TranslationProvider.h"

#include <memory>

// The provider [CONFIG] PROVIDER chooses, made from the settings as they are now: its address,
// credentials, pace and the proxy every request goes through. A run takes it when it starts, so
// settings saved while it runs never change under it.
std::shared_ptr<const talvik::TranslationProvider> ProviderFromSettings(
    const talvik::SettingsStore& settings);

// What the line-by-line service needs of the settings as they are now (its languages are a run's
// own): a copy, which later loads and saves leave as it was.
talvik::ServiceAccess LineServiceAccess(const talvik::SettingsStore& settings);
