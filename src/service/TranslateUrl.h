#pragma once

#include "service/ServiceAccess.h"

#include <optional>
#include <string>

namespace talvik {

// The salt of every request. The service only needs it to differ from nothing; a fixed one keeps
// the signature of a given text reproducible.
inline constexpr const char* RequestSalt = "zx815062947";

// The request signature: MD5 of appId + text + salt + key (the text unencoded, with its CR LF
// pairs), as 32 lowercase hexadecimal digits. The key leaves the program only inside this digest.
// Nothing when the digest cannot be computed.
[[nodiscard]] std::optional<std::string> SignRequest(
    const std::string& appId, const std::string& text, const std::string& key);

// The full GET address for one block of text: the endpoint, then appid, q, from, to, salt and
// sign in that order. Only q is percent-encoded; the other values go in as held. Nothing when the
// text cannot be signed or encoded.
[[nodiscard]] std::optional<std::string> BuildTranslateUrl(
    const ServiceAccess& access, const std::string& sourceText);

} // namespace talvik
