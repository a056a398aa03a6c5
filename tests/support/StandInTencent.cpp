/*
 * Serves a local imitation of the TextTranslateBatch endpoint: the constructor hands Handle to the
 * StandInHost, which calls it for each posted request. Handle runs a fixed chain of checks on
 * headers, timestamp, Authorization and body, and the first that fails returns an error body
 * through ErrorReply. Only a request that passes them all takes the next TencentAnswer from the
 * queue, whose kind shapes the reply. Signature rebuilds the TC3-HMAC-SHA256 signature from the
 * received request with the digest helpers here, and Handle compares it with the one the
 * Authorization header carries.
 */
#include "support/StandInTencent.h"

#include "platform/TextEncoding.h"
#include "service/JsonText.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>
#include <sstream>
#include <vector>

namespace talvik::test {

namespace {

// The digests computed here with OpenSSL's one-shot functions, apart from the program's own.
std::string Hex(const unsigned char* bytes, std::size_t length)
{
    // Writes each byte as two lowercase hex digits, high nibble first: 0xA7 gives "a7", so a
    // 32-byte digest becomes the 64 characters the Authorization pattern demands.
    std::ostringstream out;
    for (std::size_t i = 0; i < length; ++i) {
        static const char* digits = "0123456789abcdef";
        out << digits[bytes[i] >> 4] << digits[bytes[i] & 15];
    }
    return out.str();
}

std::string Sha256(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Lowercase hex of the SHA-256 digest, the form used both for the body line of the canonical
    // request and for the last line of the string to sign.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

std::string Hmac(const std::string& key, const std::string& data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    // Returns raw MAC bytes, not hex, so each result can key the next HMAC in the chain Signature
    // builds.
    EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
        reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, sizeof mac, &length);
    return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    // Strips only spaces at either end; an empty or all-space value gives an empty string.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string UtcDate(std::time_t at)
{
    std::tm utc {};
    gmtime_r(&at, &utc);
    // Room for "YYYY-MM-DD" and its terminator; the date is taken in UTC so it matches the
    // credential date whatever the machine's time zone.
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    return date;
}

struct Authorization {
    std::string SecretId;
    std::string Date;
    std::string Service;
    std::string SignedHeaders;
    std::string Signature;
};

std::optional<Authorization> ReadAuthorization(const std::string& value)
{
    // The whole header must match: single spaces after the commas, a YYYY-MM-DD date, a lowercase
    // service, lowercase signed-header names and exactly 64 lowercase hex digits; any other shape
    // gives nullopt.
    static const std::regex form(
        R"(TC3-HMAC-SHA256 Credential=([^/]+)/(\d{4}-\d{2}-\d{2})/([a-z]+)/tc3_request, SignedHeaders=([a-z0-9;-]+), Signature=([0-9a-f]{64}))");
    std::smatch match;
    if (!std::regex_match(value, match, form))
        return std::nullopt;
    return Authorization { match[1], match[2], match[3], match[4], match[5] };
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    // Empty text gives no parts and a trailing separator adds none, but two separators in a row
    // give an empty part; "content-type;host" gives two names.
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

StandInReply ErrorReply(const std::string& code, const std::string& message)
{
    Json::Value body;
    body["Response"]["Error"]["Code"] = code;
    body["Response"]["Error"]["Message"] = message;
    body["Response"]["RequestId"] = "stand-in-request";
    // Status 200 even for refusals, with the error inside Response, so a client must read the body
    // to tell failure from success.
    return StandInReply::Json(200, WriteJson(body));
}

} // namespace

TencentAnswer TencentAnswer::Of(TencentAnswerKind kind)
{
    TencentAnswer answer;
    answer.Kind = kind;
    return answer;
}

TencentAnswer TencentAnswer::Error(std::string code, std::string message)
{
    TencentAnswer answer;
    answer.Kind = TencentAnswerKind::Error;
    answer.Code = std::move(code);
    answer.Message = std::move(message);
    return answer;
}

StandInTencent::StandInTencent()
    : Host([this](const PostedRequest& request) { return Handle(request); })
{
}

std::string StandInTencent::Signature(const PostedRequest& request, const std::string& secretKey)
{
    const std::optional<Authorization> authorization
        = ReadAuthorization(request.Header("Authorization"));
    // An unparseable header gives an empty signature, which can never equal the 64-digit one a
    // valid header holds.
    if (!authorization)
        return {};
    std::string canonicalHeaders;
    for (const std::string& name : Split(authorization->SignedHeaders, ';'))
        canonicalHeaders += name + ":" + Lower(Trim(request.Header(name))) + "\n";
    // The empty line after the path stands for the query string; the body is hashed exactly as
    // received.
    const std::string canonical = request.Method + "\n" + request.Path + "\n\n" + canonicalHeaders
        + "\n" + authorization->SignedHeaders + "\n" + Sha256(request.Body);
    const std::string toSign = "TC3-HMAC-SHA256\n" + request.Header("X-TC-Timestamp") + "\n"
        + authorization->Date + "/" + authorization->Service + "/tc3_request\n" + Sha256(canonical);
    // Key chain: "TC3" plus the secret keys the date, that result keys the service, and that keys
    // "tc3_request"; the final key signs toSign.
    const std::string dateKey = Hmac("TC3" + secretKey, authorization->Date);
    const std::string signingKey = Hmac(Hmac(dateKey, authorization->Service), "tc3_request");
    const std::string mac = Hmac(signingKey, toSign);
    return Hex(reinterpret_cast<const unsigned char*>(mac.data()), mac.size());
}

StandInReply StandInTencent::Handle(const PostedRequest& request)
{
    // Checks run in this order and the first failure decides the error code, so a request with
    // several faults reports only the earliest.
    if (request.Method != "POST" || request.Path != "/")
        return ErrorReply("InvalidAction", "only POST / is served");
    if (request.Header("X-TC-Action") != "TextTranslateBatch")
        return ErrorReply("InvalidAction", "the action does not exist");
    if (request.Header("X-TC-Version") != "2018-03-21")
        return ErrorReply("NoSuchVersion", "the version does not exist");
    if (request.Header("X-TC-Region").empty())
        return ErrorReply("MissingParameter", "X-TC-Region is missing");
    if (request.Header("Content-Type") != "application/json; charset=utf-8")
        return ErrorReply("InvalidParameter", "unexpected Content-Type");

    const std::string timestamp = request.Header("X-TC-Timestamp");
    // Only plain decimal digits pass, so a sign or spaces are refused here before stoll sees the
    // text.
    if (timestamp.empty() || timestamp.find_first_not_of("0123456789") != std::string::npos)
        return ErrorReply("AuthFailure.InvalidAuthorization", "X-TC-Timestamp is invalid");
    const std::time_t sent = static_cast<std::time_t>(std::stoll(timestamp));
    // More than 300 seconds either side of this machine's clock is refused; exactly 300 still
    // passes.
    if (std::abs(static_cast<long long>(std::time(nullptr) - sent)) > 300)
        return ErrorReply("AuthFailure.SignatureExpire", "signature expired");
    const std::optional<Authorization> authorization
        = ReadAuthorization(request.Header("Authorization"));
    if (!authorization)
        return ErrorReply("AuthFailure.InvalidAuthorization", "Authorization is invalid");
    if (authorization->SecretId != SecretId)
        return ErrorReply("AuthFailure.SecretIdNotFound", "the SecretId is not found");
    const std::vector<std::string> signedHeaders = Split(authorization->SignedHeaders, ';');
    const auto signs = [&](const char* name) {
        return std::find(signedHeaders.begin(), signedHeaders.end(), name) != signedHeaders.end();
    };
    // Signature reads date and service from the header itself, so they are checked here against
    // the timestamp's UTC date and "tmt"; content-type and host must also be among the signed
    // headers.
    if (authorization->Date != UtcDate(sent) || authorization->Service != "tmt"
        || !signs("content-type") || !signs("host")
        || Signature(request, SecretKey) != authorization->Signature)
        return ErrorReply("AuthFailure.SignatureFailure",
            "The provided credentials could not be validated. Please check your signature is "
            "correct.");

    const std::optional<Json::Value> body = ParseJson(request.Body, true);
    // Without a parsed body, texts refers to the null singleton, whose isArray is false, so the
    // check below refuses it before body is dereferenced.
    const Json::Value& texts
        = body ? JsonMember(*body, "SourceTextList") : Json::Value::nullSingleton();
    if (!body || !JsonMember(*body, "Source").isString() || !JsonMember(*body, "Target").isString()
        || !JsonMember(*body, "ProjectId").isIntegral() || !texts.isArray() || texts.empty())
        return ErrorReply("MissingParameter", "a parameter is missing");
    std::vector<std::string> sourceTexts;
    std::size_t characters = 0;
    for (const Json::Value& text : texts) {
        if (!text.isString())
            return ErrorReply("InvalidParameter", "SourceTextList holds no text");
        sourceTexts.push_back(text.asString());
        // Counts add up over all texts, so the limit applies to the whole batch: 1,999 in total
        // passes, 2,000 is refused.
        characters += CountCharacters(sourceTexts.back());
    }
    if (characters >= 2000)
        return ErrorReply("UnsupportedOperation.TextTooLong", "the text is too long");

    // An answer is taken only after every check has passed, so refused requests leave the queued
    // answers for later ones.
    const TencentAnswer answer = Queue.Next();
    if (answer.Kind == TencentAnswerKind::Error)
        return ErrorReply(answer.Code, answer.Message);
    if (answer.Kind == TencentAnswerKind::Raw)
        return answer.Reply;
    Json::Value reply;
    reply["Response"]["Source"] = JsonMember(*body, "Source");
    reply["Response"]["Target"] = JsonMember(*body, "Target");
    Json::Value& targets = reply["Response"]["TargetTextList"];
    targets = Json::Value(Json::arrayValue);
    for (const std::string& text : sourceTexts)
        targets.append("译:" + text);
    if (answer.Kind == TencentAnswerKind::FewerTexts)
        targets.resize(targets.size() - 1);
    reply["Response"]["RequestId"] = "stand-in-request";
    StandInReply sentReply = StandInReply::Json(200, WriteJson(reply));
    // Only Hold marks the reply; its body is the same as for Translate.
    sentReply.Hold = answer.Kind == TencentAnswerKind::Hold;
    return sentReply;
}

} // namespace talvik::test
