/*
 * Builds the signed GET address for one block of text. The signature is computed over the raw
 * text, and only the text is then percent-encoded into the query.
 */
#include "service/TranslateUrl.h"

#include "service/Md5Digest.h"
#include "service/PercentEncode.h"

namespace talvik {

std::optional<std::string> SignRequest(
    const std::string& appId, const std::string& text, const std::string& key)
{
    // The digest covers the text before percent-encoding, so it must be taken from sourceText, not
    // from q.
    return Md5Hex(appId + text + RequestSalt + key);
}

std::optional<std::string> BuildTranslateUrl(
    const ServiceAccess& access, const std::string& sourceText)
{
    const std::optional<std::string> sign = SignRequest(access.AppId, sourceText, access.AppKey);
    const std::optional<std::string> q = PercentEncode(sourceText);
    // Both are computed before either is checked, so a failure in either gives none and no partial
    // address.
    if (!sign || !q)
        return std::nullopt;

    std::string url = access.Endpoint;
    url += "?appid=" + access.AppId;
    url += "&q=" + *q;
    url += "&from=" + access.FromLang;
    url += "&to=" + access.ToLang;
    url += std::string("&salt=") + RequestSalt;
    url += "&sign=" + *sign;
    return url;
}

} // namespace talvik
