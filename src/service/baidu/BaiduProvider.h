#pragma once

#include "service/ServiceAccess.h"
#include "service/TranslationProvider.h"

namespace talvik {

// The line-by-line translation service behind the provider interface: the same signed GET as
// TranslateLines, byte for byte. Its limits are those of the account's plan (ServiceAccess) and
// 100 names a request; it has a code for every language of the program's lists; its error texts
// are the service's own (ServiceVocabularies.h).
class BaiduProvider final : public TranslationProvider {
public:
    // The service's name as the program shows it.
    static constexpr const char* Name = "百度翻译";
    static constexpr std::size_t NamesPerRequest = 100;

    // FromLang and ToLang of the access are not used: each request names its own pair.
    explicit BaiduProvider(ServiceAccess access);

    const char* Keyword() const override { return "baidu"; }
    const char* Caption() const override { return Name; }
    ProviderLimits Limits() const override;
    [[nodiscard]] Result<ProviderLanguages> MapLanguages(
        const LanguagePair& languages) const override;

protected:
    ProviderReply Send(std::span<const ProviderName> names, const ProviderLanguages& languages,
        const ManualResetEvent* cancel) const override;

private:
    ServiceAccess Access;
};

} // namespace talvik
