/*
 * Pulls the host, and any port other than the scheme's default, out of http and https addresses by
 * trying each scheme prefix in turn; IsWebAddress is true just when that host comes out non-empty,
 * and WithoutTrailingSlashes trims an address's trailing slashes.
 */
#include "service/UrlParts.h"

#include <strings.h>

#include <string_view>

namespace talvik {

namespace {

struct SchemeOf {
    std::string_view Prefix;
    std::string_view DefaultPort;
};

constexpr SchemeOf Schemes[] = { { "http://", ":80" }, { "https://", ":443" } };

} // namespace

std::string HostOfUrl(const std::string& url)
{
    for (const SchemeOf& scheme : Schemes) {
        if (url.size() < scheme.Prefix.size()
            || strncasecmp(url.c_str(), scheme.Prefix.data(), scheme.Prefix.size()) != 0)
            continue;
        std::string_view authority(url);
        authority.remove_prefix(scheme.Prefix.size());
        authority = authority.substr(0, authority.find_first_of("/?#"));
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        if (authority.ends_with(scheme.DefaultPort))
            authority.remove_suffix(scheme.DefaultPort.size());
        return std::string(authority);
    }
    return {};
}

bool IsWebAddress(const std::string& url)
{
    return !HostOfUrl(url).empty();
}

std::string WithoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace talvik
