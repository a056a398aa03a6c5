/*
 * Sends one block of text to the service. It builds the signed URL, issues a GET through HttpSend,
 * and maps cancellation, a non-200 status or the body, via ReadReply, to a TranslationReply.
 * TranslateText wraps TranslateLines for callers that want plain strings.
 */
#include "service/TranslateText.h"

#include "service/HttpClient.h"
#include "service/ReplyReader.h"
#include "service/TranslateUrl.h"

#include <exception>

namespace talvik {

namespace {

// For a request that could not even be put together (the digest unavailable, memory exhausted).
constexpr const char* RequestFailedMessage = "翻译请求失败";

} // namespace

TranslationReply TranslateLines(
    const ServiceAccess& access, const std::string& sourceText, const ManualResetEvent* cancel)
{
    try {
        const std::optional<std::string> url = BuildTranslateUrl(access, sourceText);
        // A text that cannot be signed or encoded fails as Refused, and nothing is sent.
        if (!url)
            return TranslationReply::Failed(RequestFailedMessage, ProviderFailure::Refused);
        HttpRequest request;
        request.Url = *url;
        request.Proxy = access.Proxy;
        const HttpReply reply = HttpSend(request, access.Limits, cancel);
        if (reply.Cancelled)
            return TranslationReply::Cancelled();
        // Any status but 200, including 0 when no reply came, is reported as Network with that
        // number; its body is not read.
        if (reply.Status != 200)
            return TranslationReply::Failed(
                "网络访问错误:" + std::to_string(reply.Status), ProviderFailure::Network);
        return ReadReply(reply.Body);
    } catch (const std::exception&) {
        return TranslationReply::Failed(RequestFailedMessage, ProviderFailure::Refused);
    }
}

bool TranslateText(
    const ServiceAccess& access, const std::string& sourceText, std::vector<std::string>& results)
{
    results.clear();
    TranslationReply reply = TranslateLines(access, sourceText);
    if (!reply.IsTranslated()) {
        // A failed request leaves exactly its one message in the list.
        results.assign(1, std::move(reply.Failure));
        return false;
    }
    results.reserve(reply.Lines.size());
    // The Source of each line is dropped; order follows the reply's trans_result.
    for (TranslatedLine& line : reply.Lines)
        results.push_back(std::move(line.Translation));
    return true;
}

} // namespace talvik
