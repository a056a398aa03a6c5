#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talvik {

// What the TC3-HMAC-SHA256 signature of a Tencent Cloud API request covers: a POST to "/" with
// no query, whose signed headers are content-type, host and x-tc-action.
struct Tc3Input {
    std::string SecretId;
    std::string SecretKey;
    std::string Service;
    // The Host header as sent: the host, with ":port" when the port is not the scheme's own.
    std::string Host;
    std::string Action;
    std::string ContentType;
    std::string Payload;
    // Seconds since the epoch, sent as X-TC-Timestamp; its UTC date is part of the signature.
    std::int64_t Timestamp = 0;
};

// The signature and the steps to it, each as the algorithm defines it.
struct Tc3Signature {
    std::string CanonicalRequest;
    std::string StringToSign;
    // 64 lowercase hexadecimal digits.
    std::string Signature;
    // The Authorization header's value. The secret key appears in none of these.
    std::string Authorization;
};

// The UTC date of a timestamp as YYYY-MM-DD.
std::string Tc3Date(std::int64_t timestamp);

// Signs the request: the canonical request (method, "/", empty query, the lowercase
// "name:value" lines of the signed headers, their names, the SHA-256 of the payload), the string
// to sign ("TC3-HMAC-SHA256", timestamp, "<date>/<service>/tc3_request", SHA-256 of the
// canonical request), and the signature: HMAC-SHA256 chained from "TC3" + key over the date, the
// service and "tc3_request", then over the string to sign. Nothing when a digest cannot be
// computed or the timestamp has no date.
[[nodiscard]] std::optional<Tc3Signature> SignTc3(const Tc3Input& input);

} // namespace talvik
