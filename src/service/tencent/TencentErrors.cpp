/*
 * Maps a Tencent Cloud error code to the program's failure kind, its text and its Passing flag.
 * TencentErrorOf first tries the code's own entry, then the entry for its family, the part before
 * the first dot. For a code known to neither it builds a Refused error from the code and the
 * service's message. Before these reach the user, it removes the secret key from both and cuts the
 * message short.
 */
#include "service/tencent/TencentErrors.h"

#include "platform/TextEncoding.h"

#include <array>

namespace talvik {

namespace {

using enum ProviderFailure;

// The fallback text takes at most this many characters of the service's message.
constexpr std::size_t MessageCharacters = 200;

// Exact codes and bare families sit together in one table. Find compares whole strings, so the
// order does not matter. A family entry serves only the codes that have no entry of their own.
constexpr std::array<TencentErrorEntry, 24> Entries { {
    { "AuthFailure", "腾讯云密钥认证失败", Credentials, false },
    { "AuthFailure.SignatureFailure", "签名错误,请检查 SecretKey", Credentials, false },
    { "AuthFailure.SecretIdNotFound", "SecretId 不存在或已停用", Credentials, false },
    { "AuthFailure.InvalidSecretId", "SecretId 无效", Credentials, false },
    { "AuthFailure.SignatureExpire", "签名过期,请检查本机时间", Credentials, false },
    { "AuthFailure.UnauthorizedOperation", "请求未授权", Credentials, false },
    { "FailedOperation", "操作失败", Refused, false },
    { "FailedOperation.NoFreeAmount", "本月免费额度已用完", Quota, false },
    { "FailedOperation.ServiceIsolate", "账号欠费,服务已停止", Quota, false },
    { "FailedOperation.UserNotRegistered", "机器翻译服务未开通", Credentials, false },
    { "FailedOperation.StopUsing", "机器翻译服务已停用", Refused, false },
    { "FailedOperation.LanguageRecognitionErr", "暂时无法识别该语种", Language, false },
    { "InternalError", "腾讯翻译内部错误", Busy, true },
    { "InternalError.BackendTimeout", "后台服务超时", Busy, true },
    { "LimitExceeded", "超过配额限制", Quota, false },
    { "LimitExceeded.LimitedAccessFrequency", "超出请求频率", RateLimit, true },
    { "RequestLimitExceeded", "请求过于频繁", RateLimit, true },
    { "UnsupportedOperation", "操作不支持", Refused, false },
    { "UnsupportedOperation.TextTooLong", "单次请求的文本过长", Refused, false },
    { "UnsupportedOperation.UnSupportedTargetLanguage", "不支持的目标语言", Language, false },
    { "UnsupportedOperation.UnsupportedSourceLanguage", "不支持的源语言", Language, false },
    { "UnsupportedOperation.UnsupportedLanguage", "不支持的语言", Language, false },
    { "InvalidParameter", "参数错误", Refused, false },
    { "MissingParameter", "缺少参数", Refused, false },
} };

// Scans all 24 entries in turn. It gives nullptr when no Code matches the whole string.
const TencentErrorEntry* Find(const std::string& code)
{
    for (const TencentErrorEntry& entry : Entries) {
        if (code == entry.Code)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::span<const TencentErrorEntry> TencentErrors()
{
    return Entries;
}

ProviderError TencentErrorOf(
    const std::string& code, const std::string& message, const std::string& secretKey)
{
    const TencentErrorEntry* entry = Find(code);
    // For "AuthFailure.Foo" the family "AuthFailure" is tried. For a code without a dot, find
    // gives npos and substr keeps the whole code, so the second lookup repeats the first. An empty
    // code finds nothing either way.
    if (entry == nullptr)
        entry = Find(code.substr(0, code.find('.')));
    if (entry != nullptr)
        return { entry->Kind, entry->Text, entry->Passing, {} };
    // The code and the message both come from the reply. The secret key is therefore stripped from
    // each before it can reach the text shown to the user.
    std::string text = "腾讯翻译错误:" + WithoutSecrets(code, { secretKey });
    if (!message.empty())
        text += " " + CutToCharacters(WithoutSecrets(message, { secretKey }), MessageCharacters);
    return { Refused, text, false, {} };
}

} // namespace talvik
