/*
 * Builds the TC3-HMAC-SHA256 signature of a Tencent Cloud request in three steps: the canonical
 * request, the string to sign, then a key chained by HMAC-SHA256 that signs it. Tc3Date gives the
 * UTC date that both the credential scope and the first key step use, so the scope and the key
 * always agree on the day. When any digest fails or the timestamp has no date, SignTc3 gives
 * nothing rather than a partial signature.
 */
#include "service/tencent/Tc3Signature.h"

#include "service/HexText.h"
#include "service/Sha256Digest.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace talvik {

namespace {

constexpr const char* Algorithm = "TC3-HMAC-SHA256";
constexpr const char* SignedHeaders = "content-type;host;x-tc-action";

// The cast to unsigned char keeps bytes above 0x7F, which are negative as char, out of tolower,
// where a negative value other than EOF is undefined.
std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

std::string Tc3Date(std::int64_t timestamp)
{
    const auto seconds = static_cast<std::time_t>(timestamp);
    std::tm utc {};
    // gmtime_r fails for a time the platform cannot turn into a calendar date. The empty result
    // then makes SignTc3 give nothing.
    if (gmtime_r(&seconds, &utc) == nullptr)
        return {};
    // Timestamp 0 gives "1970-01-01", ten characters and the terminator. When the text does not
    // fit, strftime returns 0, which also ends in an empty date.
    char date[16];
    if (std::strftime(date, sizeof date, "%Y-%m-%d", &utc) == 0)
        return {};
    return date;
}

std::optional<Tc3Signature> SignTc3(const Tc3Input& input)
{
    const std::string date = Tc3Date(input.Timestamp);
    const std::optional<std::string> payloadHash = Sha256Hex(input.Payload);
    if (date.empty() || !payloadHash)
        return std::nullopt;

    Tc3Signature signature;
    // The lines are the method, the path "/", an empty query, then each signed header as
    // "name:value" in the order SignedHeaders lists them. A blank line, the header names and the
    // payload's hash follow.
    signature.CanonicalRequest = std::string("POST\n/\n\n")
        + "content-type:" + Lowercase(input.ContentType) + "\nhost:" + Lowercase(input.Host)
        + "\nx-tc-action:" + Lowercase(input.Action) + "\n\n" + SignedHeaders + "\n" + *payloadHash;
    const std::optional<std::string> requestHash = Sha256Hex(signature.CanonicalRequest);
    if (!requestHash)
        return std::nullopt;
    const std::string scope = date + "/" + input.Service + "/tc3_request";
    signature.StringToSign = std::string(Algorithm) + "\n" + std::to_string(input.Timestamp) + "\n"
        + scope + "\n" + *requestHash;

    // Each step's output is the next step's key. A failed step leaves key empty, and the loop
    // skips the rest, so the one check on mac below covers every step.
    std::optional<std::string> key = HmacSha256("TC3" + input.SecretKey, date);
    for (const std::string& step : { input.Service, std::string("tc3_request") }) {
        if (key)
            key = HmacSha256(*key, step);
    }
    // When the key chain failed, its empty optional is passed on as the empty mac.
    const std::optional<std::string> mac = key ? HmacSha256(*key, signature.StringToSign) : key;
    if (!mac)
        return std::nullopt;
    signature.Signature = LowerHex(*mac);
    signature.Authorization = std::string(Algorithm) + " Credential=" + input.SecretId + "/" + scope
        + ", SignedHeaders=" + SignedHeaders + ", Signature=" + signature.Signature;
    return signature;
}

} // namespace talvik
