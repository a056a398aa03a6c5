#include "service/TranslateUrl.h"

#include "service/Md5Digest.h"
#include "service/PercentEncode.h"

namespace talvik {

bool SignRequest(
    const std::string& appId, const std::string& text, const std::string& key, std::string& sign)
{
    return Md5Hex(appId + text + RequestSalt + key, sign);
}

bool BuildTranslateUrl(const ServiceAccess& access, const std::string& sourceText, std::string& url)
{
    std::string sign;
    std::string q;
    if (!SignRequest(access.AppId, sourceText, access.AppKey, sign)
        || !PercentEncode(sourceText, q))
        return false;

    url = access.Endpoint;
    url += "?appid=" + access.AppId;
    url += "&q=" + q;
    url += "&from=" + access.FromLang;
    url += "&to=" + access.ToLang;
    url += std::string("&salt=") + RequestSalt;
    url += "&sign=" + sign;
    return true;
}

} // namespace talvik
