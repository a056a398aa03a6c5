#pragma once

#include "service/ServiceAccess.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace talvik::test {

class SelfSignedCertificate;

// How the stand-in is reached: plain HTTP, or HTTPS with a certificate nobody trusts.
enum class StandInTransport { Http, SelfSignedHttps };

// What the stand-in does with one request to the translate path.
enum class StandInKind {
    // Like the service: checks appid and signature, then translates every line of q.
    Translate,
    // A translation reply with the last result left out, with one result too many, or with the
    // result of line SkipLine left out.
    FewerResults,
    MoreResults,
    SkipLine,
    // A translation reply whose "to" is the request's "from" (or "en" for "auto").
    SameLanguage,
    // A reply with "from" and "to" but no "trans_result".
    NoTransResult,
    // {"error_code": ErrorCode} with the code as a JSON text, or as a JSON number.
    ErrorCodeText,
    ErrorCodeNumber,
    // Status, content type and body exactly as given in the answer.
    Raw,
    // 302 to the same query on another path, which then answers like Translate.
    Redirect,
    // 302 to the very same address, for ever.
    RedirectLoop,
    // No reply at all: the request is held until ReleaseHeld, the service stops or HoldLimit has
    // passed; only then a translation reply goes out.
    Hold,
    // Status 200 and the first half of a translation reply, then held like Hold; the rest never
    // comes.
    StallBody,
};

struct StandInAnswer {
    StandInKind Kind = StandInKind::Translate;
    // ErrorCodeText writes it as a JSON text, ErrorCodeNumber as a JSON number; either way it
    // goes out as written here, so it may hold any text ("54001", " 52001", "0", "99999999999").
    std::string ErrorCode;
    // For Raw.
    int Status = 200;
    std::string ContentType = "application/json; charset=utf-8";
    std::string Body;
    // Added to the reply whatever its kind, e.g. a Location for a Raw 3xx.
    std::vector<std::pair<std::string, std::string>> Headers;
    // For SkipLine: the zero-based line whose result is left out.
    std::size_t SkipLine = 0;
    // Blanks added after a JSON reply until its body has this many bytes (translation-like
    // replies only): a way to send an oversized but otherwise valid reply.
    std::size_t PadTo = 0;
    // Sends the body gzip-compressed with "Content-Encoding: gzip", whatever the request offered.
    bool Gzip = false;
    // Waited before answering; cut short when the service stops.
    std::chrono::milliseconds Delay { 0 };

    static StandInAnswer Of(StandInKind kind);
    static StandInAnswer Error(std::string code, bool asText);
    static StandInAnswer RawReply(
        int status, std::string body, std::string contentType = "application/json; charset=utf-8");
};

// One request as the stand-in received it.
struct RecordedRequest {
    std::string Method;
    std::string Path;
    // The query exactly as it came, without the "?".
    std::string RawQuery;
    // The query's values percent-decoded, in the order they came.
    std::vector<std::pair<std::string, std::string>> Params;
    // Every header line as "Name: value".
    std::vector<std::string> HeaderLines;
    std::string ClientAddress;
    int ClientPort = 0;

    // The first value of a query key; empty when the key is missing.
    std::string Param(const std::string& key) const;
    bool HasParam(const std::string& key) const;
    std::string Header(const std::string& name) const;
    // Everything received that could carry a secret: the request line and all headers.
    std::string Everything() const;
};

// A stand-in for the translation service on 127.0.0.1, on a free port, for tests and benchmarks.
//
// It answers GET requests to TranslatePath like the service: it checks the query's appid
// (52003 when it is not its own), the presence of q, from, to, salt and sign (54000), that q is
// valid UTF-8 and its signature MD5(appid + q + salt + key) computed with its own key (54001 for
// either), and then translates every line of q by TranslationOf. Lines end with LF or CR LF;
// text after the last line end counts as a line when it is not empty. "auto" as the source
// language is detected as "en".
//
// By default every request gets Answer(); Script queues answers for the next requests, one
// each, before the default applies again. Every request is recorded. All members may be called
// from any thread. The destructor releases held requests and stops promptly.
//
// The HTTP library answers 414 to a request line longer than 8 KiB, so a block sent to it has
// to stay below that once percent-encoded (about 2,700 CJK characters, fewer with CR LF pairs).
class StandInService {
public:
    static constexpr const char* TranslatePath = "/api/trans/vip/translate";
    static constexpr const char* MovedPath = "/moved/api/trans/vip/translate";

    explicit StandInService(StandInTransport transport = StandInTransport::Http);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // Adds 127.0.0.1 and localhost to no_proxy and NO_PROXY, so that a proxy named in the
    // environment never sees the stand-in's traffic. Call once at the start of a program, before
    // any thread exists: the environment is not safe to change while others read it.
    static void KeepOffProxies();

    // The address to put into ServiceAccess::Endpoint.
    std::string Endpoint() const;
    // "http://127.0.0.1:<port>", for addresses of other paths.
    std::string BaseUrl() const;
    int Port() const { return ListenPort; }
    const std::string& AppId() const { return OwnAppId; }
    const std::string& AppKey() const { return OwnAppKey; }

    // Access that this service accepts: its own id and key, its endpoint, the given languages,
    // and short time limits that still leave a loaded test machine room.
    ServiceAccess Access(const std::string& from = "en", const std::string& to = "zh") const;

    // The translation rule: "译:" followed by the line.
    static std::string TranslationOf(const std::string& line);
    // Lines found here get the translation given instead, as a real service would answer them;
    // all others keep the rule above.
    void SetTranslations(std::map<std::string, std::string> translations);

    void SetAnswer(StandInAnswer answer);
    void Script(std::vector<StandInAnswer> answers);
    // How long Hold and StallBody keep a request at most (default 30 s).
    void SetHoldLimit(std::chrono::milliseconds limit);
    // Lets every held request go on (and every later one pass without holding).
    void ReleaseHeld();

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Distinct client connections that carried at least one request.
    std::size_t ConnectionCount() const;
    // Requests that are being held right now.
    std::size_t HeldCount() const;
    // Waits until at least count requests have arrived or the time is up; true when they have.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // Waits until at least count requests are being held; true when they are.
    bool WaitForHeld(std::size_t count, std::chrono::milliseconds limit) const;

private:
    StandInAnswer NextAnswer(const std::string& path);
    RecordedRequest Record(const httplib::Request& request);
    void Handle(const httplib::Request& request, httplib::Response& response);
    void AnswerTranslation(
        const RecordedRequest& request, const StandInAnswer& answer, httplib::Response& response);
    void Send(const StandInAnswer& answer, std::string body, httplib::Response& response);
    // Waits until released, stopped or the limit has passed; false when the service stops.
    bool HoldRequest(std::chrono::milliseconds limit);
    bool Pause(std::chrono::milliseconds delay);
    std::string TranslationFor(const std::string& line) const;

    std::string OwnAppId = "20240101000000001";
    std::string OwnAppKey = "stand-in-secret-key";
    std::string Scheme = "http";
    std::unique_ptr<SelfSignedCertificate> Certificate;
    std::unique_ptr<httplib::Server> Server;
    std::thread Listener;
    int ListenPort = 0;

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    StandInAnswer DefaultAnswer;
    std::deque<StandInAnswer> Scripted;
    std::map<std::string, std::string> Translations;
    std::vector<RecordedRequest> Received;
    std::set<std::pair<std::string, int>> Connections;
    std::chrono::milliseconds HoldLimit { 30000 };
    std::size_t Held = 0;
    bool Released = false;
    bool Stopping = false;
};

} // namespace talvik::test
