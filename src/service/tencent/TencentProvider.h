#pragma once

#include "service/HttpClient.h"
#include "service/TranslationProvider.h"

#include <cstdint>
#include <functional>
#include <string>

namespace talvik {

// What a request to Tencent Cloud's machine translation needs.
struct TencentSettings {
    std::string SecretId;
    std::string SecretKey;
    // Empty gives DefaultRegion.
    std::string Region;
    // The address to send to; empty for the service's own. A stand-in or a relay may take its
    // place: the request is signed for the host this address names.
    std::string Url;
    std::string Proxy;
    HttpLimits Limits;
    // Seconds since the epoch; empty for the system clock.
    std::function<std::int64_t()> Clock;
};

// Tencent Cloud TMT, action TextTranslateBatch (version 2018-03-21): a POST of JSON signed with
// TC3-HMAC-SHA256. The service takes texts of below 2,000 characters in all and 5 requests a
// second; a block here carries at most 1,800, which leaves room for the service counting some
// characters as two. It answers one text per name, in order.
class TencentProvider final : public TranslationProvider {
public:
    // The service's name as the program shows it.
    static constexpr const char* Name = "腾讯翻译";
    static constexpr const char* DefaultUrl = "https://tmt.tencentcloudapi.com/";
    static constexpr const char* DefaultRegion = "ap-beijing";
    static constexpr const char* Action = "TextTranslateBatch";
    static constexpr const char* Version = "2018-03-21";
    static constexpr const char* Service = "tmt";
    static constexpr const char* ContentType = "application/json; charset=utf-8";

    explicit TencentProvider(TencentSettings settings);

    const char* Keyword() const override { return "tencent"; }
    const char* Caption() const override { return Name; }
    ProviderLimits Limits() const override;
    [[nodiscard]] Result<ProviderLanguages> MapLanguages(
        const LanguagePair& languages) const override;

protected:
    ProviderReply Send(std::span<const ProviderName> names, const ProviderLanguages& languages,
        const ManualResetEvent* cancel) const override;

private:
    // The signed request; nothing when it cannot be signed.
    std::optional<HttpRequest> SignedRequest(std::string payload) const;
    ProviderReply ReadReply(std::span<const ProviderName> names, const HttpReply& reply) const;

    TencentSettings Settings;
};

} // namespace talvik
