/*
 * The provider is chosen from values.Provider through ChosenProvider. The fields that provider
 * needs are copied into its own settings struct, and a shared provider is made from it; every
 * provider is given the same Proxy. The switch returns for each case but Baidu, so Baidu, and any
 * value matching no case, reach the Baidu provider built after the switch.
 */
#include "ui/jobs/ProviderFromSettings.h"

#include "app/ProviderSetup.h"
#include "service/baidu/BaiduProvider.h"
#include "service/deepl/DeepLProvider.h"
#include "service/openai/OpenAiProvider.h"
#include "service/tencent/TencentProvider.h"

std::shared_ptr<const talvik::TranslationProvider> ProviderFromSettings(
    const talvik::SettingsStore& settings)
{
    const talvik::ConfigValues& values = settings.Values();
    switch (talvik::ChosenProvider(values.Provider)) {
    case talvik::ProviderChoice::OpenAi: {
        talvik::OpenAiSettings openAi;
        openAi.Url = values.OpenAiUrl;
        openAi.Model = values.OpenAiModel;
        openAi.Key = values.OpenAiKey;
        // The batch setting becomes the number of names sent in one request.
        openAi.NamesPerRequest = values.OpenAiBatch;
        openAi.RequestsPerSecond = values.OpenAiRequestsPerSecond;
        openAi.Proxy = values.Proxy;
        // The request limits are derived from the single timeout value.
        openAi.Limits = talvik::OpenAiSettings::LimitsFor(values.OpenAiTimeout);
        return std::make_shared<talvik::OpenAiProvider>(std::move(openAi));
    }
    case talvik::ProviderChoice::Tencent: {
        talvik::TencentSettings tencent;
        tencent.SecretId = values.TencentId;
        tencent.SecretKey = values.TencentKey;
        tencent.Region = values.TencentRegion;
        tencent.Url = values.TencentUrl;
        tencent.Proxy = values.Proxy;
        return std::make_shared<talvik::TencentProvider>(std::move(tencent));
    }
    case talvik::ProviderChoice::DeepL: {
        talvik::DeepLSettings deepL;
        deepL.Key = values.DeepLKey;
        deepL.Url = values.DeepLUrl;
        deepL.Proxy = values.Proxy;
        return std::make_shared<talvik::DeepLProvider>(std::move(deepL));
    }
    case talvik::ProviderChoice::Baidu:
        break;
    }
    // The Baidu provider takes its whole configuration from LineServiceAccess, so both functions
    // read the same values.
    return std::make_shared<talvik::BaiduProvider>(LineServiceAccess(settings));
}

talvik::ServiceAccess LineServiceAccess(const talvik::SettingsStore& settings)
{
    const talvik::ConfigValues& values = settings.Values();
    talvik::ServiceAccess access;
    access.AppId = values.AppId;
    access.AppKey = values.AppKey;
    access.RequestsPerSecond = values.RequestsPerSecond;
    access.CharactersPerRequest = values.CharactersPerRequest;
    // Taken from the store itself rather than from its values.
    access.Endpoint = settings.Endpoint();
    access.Proxy = values.Proxy;
    return access;
}
