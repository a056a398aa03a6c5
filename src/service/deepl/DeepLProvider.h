#pragma once

#include "service/HttpClient.h"
#include "service/ProviderReplies.h"
#include "service/TranslationProvider.h"

#include <string>

namespace talvik {

struct DeepLSettings {
    std::string Key;
    // The address to send to instead of the plan's host: a base ("http://127.0.0.1:8080"), to
    // which /v2/translate is added, or the whole address of the translate path.
    std::string Url;
    std::string Proxy;
    HttpLimits Limits;
};

// DeepL's POST /v2/translate with a JSON body and the key in the Authorization header. Keys of
// the free plan end in ":fx" and are only taken by the free plan's host. At most 50 texts a
// request; it answers one text per name, in order; 429 asks to slow down, 456 says the month's
// characters are used up.
class DeepLProvider final : public TranslationProvider {
public:
    // The service's name as the program shows it.
    static constexpr const char* Name = "DeepL";
    static constexpr const char* FreeUrl = "https://api-free.deepl.com/v2/translate";
    static constexpr const char* ProUrl = "https://api.deepl.com/v2/translate";
    static constexpr const char* TranslatePath = "/v2/translate";

    explicit DeepLProvider(DeepLSettings settings);

    // What each HTTP status other than 200 means.
    static std::span<const StatusError> ErrorTable();

    // Where the request goes: the Url setting when given, else the host of the key's plan.
    static std::string EndpointFor(const std::string& key, const std::string& url);

    const char* Keyword() const override { return "deepl"; }
    const char* Caption() const override { return Name; }
    ProviderLimits Limits() const override;
    [[nodiscard]] Result<ProviderLanguages> MapLanguages(
        const LanguagePair& languages) const override;

protected:
    ProviderReply Send(std::span<const ProviderName> names, const ProviderLanguages& languages,
        const ManualResetEvent* cancel) const override;

private:
    DeepLSettings Settings;
};

} // namespace talvik
