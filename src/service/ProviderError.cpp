/*
 * Masks secrets in server text by plain substring replacement.
 */
#include "service/ProviderError.h"

namespace talvik {

std::string WithoutSecrets(std::string text, std::initializer_list<std::string_view> secrets)
{
    static constexpr std::string_view Hidden = "***";
    for (const std::string_view secret : secrets) {
        if (secret.empty())
            continue;
        // The next search starts after the inserted "***", so a secret that occurs inside "***"
        // cannot match its own replacement again.
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + Hidden.size()))
            text.replace(at, secret.size(), Hidden);
    }
    return text;
}

} // namespace talvik
