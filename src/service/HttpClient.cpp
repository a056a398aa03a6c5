#include "service/HttpClient.h"

#include <curl/curl.h>

#include <strings.h>

#include <memory>
#include <optional>

namespace talvik {

namespace {

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiCleanup {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// The transfer inside the multi handle, which lets a wait on its sockets be woken from another
// thread. It leaves the multi handle before either handle is cleaned up.
class MultiTransfer {
public:
    MultiTransfer(CURLM* multi, CURL* easy)
        : Multi(multi)
        , Easy(easy)
        , Added(curl_multi_add_handle(multi, easy) == CURLM_OK)
    {
    }
    ~MultiTransfer()
    {
        // Nothing is left to report on the way out: the transfer is over either way.
        if (Added)
            curl_multi_remove_handle(Multi, Easy);
    }
    MultiTransfer(const MultiTransfer&) = delete;
    MultiTransfer& operator=(const MultiTransfer&) = delete;

    bool Ready() const { return Added; }

private:
    CURLM* Multi;
    CURL* Easy;
    bool Added;
};

enum class Ending { Completed, Failed, Cancelled };

// The longest single wait on the sockets; the library shortens it for its own timeouts, and a
// cancel wakes it at once.
constexpr int PollMilliseconds = 1000;

// A wake-up that fails only delays the cancel: the poll ends by itself within PollMilliseconds.
void WakeMulti(void* multi)
{
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

struct Transfer {
    HttpReply Reply;
    std::size_t MaxBytes = 0;
    std::size_t HeaderBytes = 0;
};

// Both callbacks run inside the C library: nothing may be thrown through it, and any count other
// than the one offered ends the transfer with an error.
std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (bytes > transfer.MaxBytes - transfer.Reply.Body.size())
        return 0;
    try {
        transfer.Reply.Body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

std::size_t CollectHeaderLine(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (bytes > transfer.MaxBytes - transfer.HeaderBytes)
        return 0;
    transfer.HeaderBytes += bytes;
    std::size_t length = bytes;
    while (length > 0 && (data[length - 1] == '\n' || data[length - 1] == '\r'))
        --length;
    try {
        transfer.Reply.HeaderLines.emplace_back(data, length);
    } catch (...) {
        return 0;
    }
    return bytes;
}

// The header lines as the library takes them; nothing when memory runs out or a line holds a
// line break.
std::optional<HeaderList> MakeHeaderList(const HttpRequest& request)
{
    HeaderList list;
    auto append = [&list](const char* line) {
        curl_slist* longer = curl_slist_append(list.get(), line);
        if (longer == nullptr)
            return false;
        static_cast<void>(list.release());
        list.reset(longer);
        return true;
    };
    for (const std::string& line : request.Headers) {
        // A line break inside a value would start a header of its own.
        if (line.find_first_of("\r\n") != std::string::npos || !append(line.c_str()))
            return std::nullopt;
    }
    // Without this the library may wait for a "100 Continue" that some servers never send.
    if (request.Method == HttpMethod::Post && !append("Expect:"))
        return std::nullopt;
    return list;
}

bool Configure(CURL* handle, const HttpRequest& request, curl_slist* headers,
    const HttpLimits& limits, Transfer& transfer)
{
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request.Url.c_str());
    if (request.Method == HttpMethod::Post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, request.Body.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    } else {
        set(CURLOPT_HTTPGET, 1L);
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, limits.MaxRedirects);
    }
    if (headers != nullptr)
        set(CURLOPT_HTTPHEADER, headers);
    if (!request.Proxy.empty())
        set(CURLOPT_PROXY, request.Proxy.c_str());
    // An empty list offers every encoding the library was built with and decodes the body.
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // Timeouts must not use signals: the call runs on a worker thread.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, limits.ConnectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, limits.TransferTimeoutMs);
    set(CURLOPT_WRITEFUNCTION, &CollectBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &CollectHeaderLine);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    // The last two only save time, so a library that refuses them still does the request.
#if LIBCURL_VERSION_NUM >= 0x075700
    // A transfer given up while a host name is still being looked up must not wait for the
    // look-up to end.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
#endif
    // Fast Open only saves a round trip where the system supports it; without it the request is
    // sent the ordinary way.
    curl_easy_setopt(handle, CURLOPT_TCP_FASTOPEN, 1L);
    return ok;
}

Ending Perform(CURLM* multi, CURL* easy, const ManualResetEvent* cancel)
{
    // Made before the first look at the event, so that a Set after that look wakes the poll.
    std::optional<ManualResetEvent::WakeGuard> wake;
    if (cancel != nullptr)
        wake.emplace(*cancel, &WakeMulti, multi);
    for (;;) {
        if (IsSet(cancel))
            return Ending::Cancelled;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return Ending::Failed;
        if (running == 0)
            break;
        if (curl_multi_poll(multi, nullptr, 0, PollMilliseconds, nullptr) != CURLM_OK)
            return Ending::Failed;
    }
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result == CURLE_OK ? Ending::Completed : Ending::Failed;
    }
    return Ending::Failed;
}

} // namespace

std::optional<std::string> HttpReply::Header(const std::string& name) const
{
    std::optional<std::string> found;
    for (const std::string& line : HeaderLines) {
        if (line.size() <= name.size() || line[name.size()] != ':'
            || strncasecmp(line.c_str(), name.c_str(), name.size()) != 0)
            continue;
        std::size_t first = name.size() + 1;
        std::size_t end = line.size();
        while (first < end && (line[first] == ' ' || line[first] == '\t'))
            ++first;
        while (end > first && (line[end - 1] == ' ' || line[end - 1] == '\t'))
            --end;
        found = line.substr(first, end - first);
    }
    return found;
}

HttpReply HttpSend(
    const HttpRequest& request, const HttpLimits& limits, const ManualResetEvent* cancel)
{
    Transfer transfer;
    transfer.MaxBytes = limits.MaxBodyBytes;

    const std::optional<HeaderList> headers = MakeHeaderList(request);
    if (!headers)
        return {};
    const EasyHandle easy(curl_easy_init());
    if (!easy || !Configure(easy.get(), request, headers->get(), limits, transfer))
        return {};
    const MultiHandle multi(curl_multi_init());
    if (!multi)
        return {};
    const MultiTransfer inMulti(multi.get(), easy.get());
    if (!inMulti.Ready())
        return {};

    switch (Perform(multi.get(), easy.get(), cancel)) {
    case Ending::Cancelled: {
        HttpReply cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    }
    case Ending::Failed:
        return {};
    case Ending::Completed:
        break;
    }
    long status = 0;
    if (curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return {};
    transfer.Reply.Status = status;
    return std::move(transfer.Reply);
}

} // namespace talvik
