#include "support/StandInService.h"

#include "platform/TextEncoding.h"
#include "service/Md5Digest.h"
#include "support/SelfSignedCertificate.h"

#include <httplib.h>
#include <json/value.h>
#include <json/writer.h>

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#if defined(__SANITIZE_THREAD__)
// The HTTP server library is a prebuilt, uninstrumented system library: ThreadSanitizer cannot
// see its internal ordering (for one, function-local statics read on the lock-free path), and
// reports the memory functions it calls as races. Checks of our own code stay as they are.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace talvik::test {

namespace {

// Value of one hex digit in either case; -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes a query value the way web servers do: "+" is a blank, "%XX" a byte, anything else
// (a stray "%" included) stays as it is.
std::string DecodeQueryValue(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0
            && HexValue(text[i + 2]) >= 0) {
            // Only taken when two hex digits follow: "%41" becomes 4 * 16 + 1 = 65, the byte 'A'.
            decoded.push_back(
                static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            // Skips the two digits just consumed.
            i += 2;
        } else {
            // A stray "%", as in "%4" at the end or "%zz", is copied as it is.
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

// Splits on '&' and keeps duplicates in order: "a=1&&b" gives ("a", "1") and ("b", ""), since the
// empty piece is skipped and a key without '=' gets an empty value.
std::vector<std::pair<std::string, std::string>> ParseQuery(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> params;
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        // A missing '=' puts the split at the end, so the whole piece is the key.
        const std::size_t equals = std::min(pair.find('='), pair.size());
        if (!pair.empty())
            params.emplace_back(DecodeQueryValue(pair.substr(0, equals)),
                DecodeQueryValue(pair.substr(std::min(equals + 1, pair.size()))));
        // A trailing '&' moves start to the size, which ends the loop without an empty pair.
        start = end + 1;
    }
    return params;
}

// "a\r\nb\n" gives "a" and "b", "a\n\nb" keeps the empty middle line, and an empty text gives no
// lines at all.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string WriteJson(const Json::Value& value)
{
    // jsoncpp's defaults escape every character outside ASCII as \uXXXX (with surrogate pairs),
    // as the real service does, so readers are tested on escapes rather than raw UTF-8.
    Json::StreamWriterBuilder builder;
    // No indentation, so the reply is one compact line.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

std::string ErrorBody(const std::string& code, const std::string& message)
{
    Json::Value reply;
    reply["error_code"] = code;
    reply["error_msg"] = message;
    return WriteJson(reply);
}

std::string Gzip(const std::string& body)
{
    std::string compressed;
    httplib::detail::gzip_compressor compressor;
    // Passing true as the last flag finishes the gzip stream in this one call; each chunk the
    // compressor hands back is appended.
    compressor.compress(body.data(), body.size(), true, [&](const char* data, std::size_t length) {
        compressed.append(data, length);
        return true;
    });
    return compressed;
}

} // namespace

StandInAnswer StandInAnswer::Of(StandInKind kind)
{
    StandInAnswer answer;
    answer.Kind = kind;
    return answer;
}

StandInAnswer StandInAnswer::Error(std::string code, bool asText)
{
    StandInAnswer answer;
    answer.Kind = asText ? StandInKind::ErrorCodeText : StandInKind::ErrorCodeNumber;
    answer.ErrorCode = std::move(code);
    return answer;
}

StandInAnswer StandInAnswer::RawReply(int status, std::string body, std::string contentType)
{
    StandInAnswer answer;
    answer.Kind = StandInKind::Raw;
    answer.Status = status;
    answer.Body = std::move(body);
    answer.ContentType = std::move(contentType);
    return answer;
}

// First match wins when a key came more than once.
std::string RecordedRequest::Param(const std::string& key) const
{
    for (const auto& [name, value] : Params) {
        if (name == key)
            return value;
    }
    return {};
}

bool RecordedRequest::HasParam(const std::string& key) const
{
    for (const auto& param : Params) {
        if (param.first == key)
            return true;
    }
    return false;
}

std::string RecordedRequest::Header(const std::string& name) const
{
    const std::string prefix = name + ": ";
    for (const std::string& line : HeaderLines) {
        // The name is compared without regard to case, so "content-type" finds "Content-Type:
        // text/plain".
        if (strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0)
            return line.substr(prefix.size());
    }
    return {};
}

std::string RecordedRequest::Everything() const
{
    // The "?" is written even when the query is empty.
    std::string text = Method + " " + Path + "?" + RawQuery + "\n";
    for (const std::string& line : HeaderLines)
        text += line + "\n";
    return text;
}

StandInService::StandInService(StandInTransport transport)
{
    if (transport == StandInTransport::SelfSignedHttps) {
        Certificate = std::make_unique<SelfSignedCertificate>();
        // A failed certificate throws instead of leaving a server that can never start.
        if (Certificate->Certificate() == nullptr)
            throw std::runtime_error("the stand-in service could not make its certificate");
        Server
            = std::make_unique<httplib::SSLServer>(Certificate->Certificate(), Certificate->Key());
        Scheme = "https";
    } else {
        Server = std::make_unique<httplib::Server>();
    }
    // A client that keeps its connection open must not hold up the end of a test for long.
    Server->set_keep_alive_timeout(1);
    Server->Get(R"(.*)", [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    });
    // Binds only the loopback address; a port of zero or less means no bind, which throws.
    ListenPort = Server->bind_to_any_port("127.0.0.1");
    if (ListenPort <= 0)
        throw std::runtime_error("the stand-in service found no free port on 127.0.0.1");

    // Connections made before the accept loop runs wait in the listening socket's queue, but
    // stop() only works once the loop runs, so the constructor waits for it.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The shared flag lets the wait below end when listen_after_bind returns at once, instead of
    // waiting for a running state that never comes.
    Listener = std::thread([this, finished] {
        Server->listen_after_bind();
        *finished = true;
    });
    while (!Server->is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StandInService::~StandInService()
{
    {
        // Stopping is set and announced before the server stops, so held and pausing handlers
        // wake, answer 503 and let stop() and the join finish.
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    Server->stop();
    Listener.join();
}

void StandInService::KeepOffProxies()
{
    static constexpr const char* Local = "127.0.0.1,localhost";
    for (const char* name : { "no_proxy", "NO_PROXY" }) {
        const char* existing = getenv(name);
        // An existing list gets the local names appended after a comma; an unset or empty one is
        // replaced; each call appends again.
        const std::string value = existing != nullptr && *existing != '\0'
            ? std::string(existing) + "," + Local
            : Local;
        setenv(name, value.c_str(), 1);
    }
}

std::string StandInService::BaseUrl() const
{
    return Scheme + "://127.0.0.1:" + std::to_string(ListenPort);
}

std::string StandInService::Endpoint() const
{
    return BaseUrl() + TranslatePath;
}

ServiceAccess StandInService::Access(const std::string& from, const std::string& to) const
{
    ServiceAccess access;
    access.AppId = OwnAppId;
    access.AppKey = OwnAppKey;
    access.FromLang = from;
    access.ToLang = to;
    access.Endpoint = Endpoint();
    access.Limits.ConnectTimeoutMs = 5000;
    access.Limits.TransferTimeoutMs = 30000;
    return access;
}

std::string StandInService::TranslationOf(const std::string& line)
{
    return "译:" + line;
}

void StandInService::SetTranslations(std::map<std::string, std::string> translations)
{
    std::lock_guard<std::mutex> guard(Lock);
    Translations = std::move(translations);
}

std::string StandInService::TranslationFor(const std::string& line) const
{
    std::lock_guard<std::mutex> guard(Lock);
    const auto found = Translations.find(line);
    // Lines not in the map fall back to the TranslationOf rule.
    return found == Translations.end() ? TranslationOf(line) : found->second;
}

void StandInService::SetAnswer(StandInAnswer answer)
{
    std::lock_guard<std::mutex> guard(Lock);
    DefaultAnswer = std::move(answer);
}

void StandInService::Script(std::vector<StandInAnswer> answers)
{
    std::lock_guard<std::mutex> guard(Lock);
    // Replaces any answers still queued instead of adding to them.
    Scripted.assign(answers.begin(), answers.end());
}

void StandInService::SetHoldLimit(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> guard(Lock);
    HoldLimit = limit;
}

void StandInService::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Released is never reset, so any later hold sees its predicate true and passes at once.
        Released = true;
    }
    Changed.notify_all();
}

std::vector<RecordedRequest> StandInService::Requests() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Received;
}

std::size_t StandInService::RequestCount() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Received.size();
}

std::size_t StandInService::ConnectionCount() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Connections.size();
}

std::size_t StandInService::HeldCount() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Held;
}

bool StandInService::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(Lock);
    // Returns the predicate's value at the end, so an early arrival gives true and a timeout
    // false.
    return Changed.wait_for(guard, limit, [&] { return Received.size() >= count; });
}

bool StandInService::WaitForHeld(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(Lock);
    return Changed.wait_for(guard, limit, [&] { return Held >= count; });
}

RecordedRequest StandInService::Record(const httplib::Request& request)
{
    RecordedRequest record;
    record.Method = request.method;
    record.Path = request.path;
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos)
        record.RawQuery = request.target.substr(question + 1);
    record.Params = ParseQuery(record.RawQuery);
    for (const auto& [name, value] : request.headers)
        record.HeaderLines.push_back(name + ": " + value);
    record.ClientAddress = request.remote_addr;
    record.ClientPort = request.remote_port;

    {
        std::lock_guard<std::mutex> guard(Lock);
        // Keyed by address and port, so requests sharing one kept-alive connection count once.
        Connections.emplace(record.ClientAddress, record.ClientPort);
        Received.push_back(record);
    }
    Changed.notify_all();
    return record;
}

StandInAnswer StandInService::NextAnswer(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Lock);
    // The redirect target always translates and takes no scripted answer, so a Redirect and the
    // request it leads to use one answer.
    if (path == MovedPath)
        return StandInAnswer::Of(StandInKind::Translate);
    if (Scripted.empty())
        return DefaultAnswer;
    // Scripted answers are used once each, first in, first out.
    StandInAnswer answer = std::move(Scripted.front());
    Scripted.pop_front();
    return answer;
}

bool StandInService::HoldRequest(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> guard(Lock);
    // Held rises before the wait and falls after it, and the notify lets WaitForHeld see the new
    // count.
    ++Held;
    Changed.notify_all();
    Changed.wait_for(guard, limit, [&] { return Released || Stopping; });
    --Held;
    // A timeout still returns true, so a request held past the limit gets its reply.
    return !Stopping;
}

bool StandInService::Pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> guard(Lock);
    // A zero delay checks Stopping once without waiting.
    Changed.wait_for(guard, delay, [&] { return Stopping; });
    return !Stopping;
}

void StandInService::Handle(const httplib::Request& request, httplib::Response& response)
{
    // Every request is recorded, including those to unknown paths that get 404.
    const RecordedRequest received = Record(request);
    if (request.path != TranslatePath && request.path != MovedPath) {
        response.status = 404;
        response.set_content("no such path", "text/plain");
        return;
    }
    const StandInAnswer answer = NextAnswer(request.path);
    if (!Pause(answer.Delay)) {
        response.status = 503;
        return;
    }

    switch (answer.Kind) {
    case StandInKind::Raw:
        response.status = answer.Status;
        Send(answer, answer.Body, response);
        return;
    case StandInKind::ErrorCodeText:
        Send(answer, ErrorBody(answer.ErrorCode, "stand-in error"), response);
        return;
    case StandInKind::ErrorCodeNumber:
        // The code is spliced in verbatim, so "0" gives {"error_code":0,...}.
        Send(answer, R"({"error_code":)" + answer.ErrorCode + R"(,"error_msg":"stand-in error"})",
            response);
        return;
    case StandInKind::Redirect:
        // The query is kept as it came, so the moved path gets the same signed parameters.
        response.set_redirect(BaseUrl() + MovedPath + "?" + received.RawQuery);
        return;
    case StandInKind::RedirectLoop:
        response.set_redirect(BaseUrl() + TranslatePath + "?" + received.RawQuery);
        return;
    case StandInKind::Hold: {
        std::chrono::milliseconds limit;
        {
            std::lock_guard<std::mutex> guard(Lock);
            // HoldLimit is copied under Lock before HoldRequest, which takes Lock itself.
            limit = HoldLimit;
        }
        if (!HoldRequest(limit)) {
            response.status = 503;
            return;
        }
        break;
    }
    default:
        break;
    }
    // Hold and every kind not handled above end in the checked translation reply.
    AnswerTranslation(received, answer, response);
}

void StandInService::AnswerTranslation(
    const RecordedRequest& request, const StandInAnswer& answer, httplib::Response& response)
{
    // Checks run in order: missing or empty parameters (54000), then appid (52003), then UTF-8 and
    // signature (54001); the first failure answers.
    for (const char* key : { "appid", "q", "from", "to", "salt", "sign" }) {
        if (request.Param(key).empty())
            return Send(answer, ErrorBody("54000", "PARAM_FROM_TO_OR_Q_EMPTY"), response);
    }
    if (request.Param("appid") != OwnAppId)
        return Send(answer, ErrorBody("52003", "UNAUTHORIZED USER"), response);
    // The service signs the text it receives as UTF-8; other bytes never pass its check.
    if (!IsValidUtf8(request.Param("q")))
        return Send(answer, ErrorBody("54001", "Invalid Sign"), response);
    const std::optional<std::string> expected
        = Md5Hex(request.Param("appid") + request.Param("q") + request.Param("salt") + OwnAppKey);
    // A digest that cannot be computed fails like a wrong signature.
    if (!expected || request.Param("sign") != *expected)
        return Send(answer, ErrorBody("54001", "Invalid Sign"), response);

    // The detected language also goes into "to" for SameLanguage.
    const std::string from = request.Param("from") == "auto" ? "en" : request.Param("from");
    Json::Value reply;
    reply["from"] = from;
    reply["to"] = answer.Kind == StandInKind::SameLanguage ? from : request.Param("to");
    if (answer.Kind != StandInKind::NoTransResult) {
        Json::Value& results = reply["trans_result"];
        results = Json::Value(Json::arrayValue);
        const std::vector<std::string> lines = SplitLines(request.Param("q"));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // SkipLine is zero-based; with two lines and SkipLine 5 nothing is left out.
            if (answer.Kind == StandInKind::SkipLine && i == answer.SkipLine)
                continue;
            // For "a\nb", FewerResults returns only the result of "a".
            if (answer.Kind == StandInKind::FewerResults && i + 1 == lines.size())
                continue;
            Json::Value element;
            element["src"] = lines[i];
            element["dst"] = TranslationFor(lines[i]);
            results.append(element);
        }
        // The extra result comes after all the real ones.
        if (answer.Kind == StandInKind::MoreResults) {
            Json::Value extra;
            extra["src"] = "extra";
            extra["dst"] = TranslationOf("extra");
            results.append(extra);
        }
    }
    Send(answer, WriteJson(reply), response);
}

void StandInService::Send(
    const StandInAnswer& answer, std::string body, httplib::Response& response)
{
    // Headers are set on every reply that goes through Send, error bodies included.
    for (const auto& [name, value] : answer.Headers)
        response.set_header(name, value);
    // Padding is applied to whatever body reaches here: a 40-byte body with PadTo 100 gets 60
    // blanks.
    if (body.size() < answer.PadTo)
        body.append(answer.PadTo - body.size(), ' ');
    if (answer.Gzip) {
        // Compression comes after padding, so PadTo counts uncompressed bytes.
        body = Gzip(body);
        response.set_header("Content-Encoding", "gzip");
    }
    if (answer.Kind != StandInKind::StallBody) {
        response.set_content(body, answer.ContentType.c_str());
        return;
    }

    // Half the body goes out; then the request is held and the connection dropped, so the
    // client sees status 200 and a body that never completes.
    auto shared = std::make_shared<std::string>(std::move(body));
    std::chrono::milliseconds limit;
    {
        std::lock_guard<std::mutex> guard(Lock);
        limit = HoldLimit;
    }
    // The declared length is the full body, so with 100 bytes the client is promised 100 and gets
    // 50. The first call writes half and returns true; the next call holds the request, then
    // returns false, which drops the connection.
    response.set_content_provider(shared->size(), answer.ContentType.c_str(),
        [this, shared, limit](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write(shared->data(), shared->size() / 2);
                return true;
            }
            HoldRequest(limit);
            return false;
        });
}

} // namespace talvik::test
