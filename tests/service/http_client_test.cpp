/*
 * Tests HttpSend against StandInHost, a local server that records requests and answers through a
 * given function, and StandInProxy, which records the request lines it gets. They cover what a
 * POST carries, refusals made before anything is sent, redirects left unfollowed, header lookup
 * and Retry-After parsing on HttpReply, and the choice of proxy from the request, http_proxy,
 * https_proxy and no_proxy. In these tests a Status of 0 is what a request that got no HTTP reply
 * yields.
 */
#include "service/HttpClient.h"
#include "service/ProviderReplies.h"
#include "support/EnvironmentVariable.h"
#include "support/LocalSockets.h"
#include "support/NetworkEnvironment.h"
#include "support/StandInHost.h"
#include "support/StandInProxy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A stand-in that answers every request with "ok" and the body it got.
StandInReply Echo(const PostedRequest& request)
{
    // The "ok:" prefix lets a test tell the echo from what it sent: the reply body is three bytes
    // longer than the request body.
    return StandInReply::Json(200, "ok:" + request.Body);
}

HttpLimits ShortLimits()
{
    HttpLimits limits;
    limits.ConnectTimeoutMs = 5000;
    limits.TransferTimeoutMs = 30000;
    return limits;
}

HttpRequest Post(const std::string& url, std::string body)
{
    HttpRequest request;
    request.Method = HttpMethod::Post;
    request.Url = url;
    request.Body = std::move(body);
    return request;
}

TEST(HttpClientTest, PostSendsItsBodyAndHeaderLines)
{
    StandInHost host(Echo);
    HttpRequest request = Post(host.BaseUrl() + "/path", R"({"text":["文件"]})");
    request.Headers = { "Content-Type: application/json", "X-Talvik-Test: one two" };

    const HttpReply reply = HttpSend(request, ShortLimits());

    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, R"(ok:{"text":["文件"]})");
    ASSERT_EQ(host.RequestCount(), 1u);
    const PostedRequest received = host.Requests().front();
    EXPECT_EQ(received.Method, "POST");
    EXPECT_EQ(received.Path, "/path");
    EXPECT_EQ(received.Body, request.Body);
    EXPECT_EQ(received.Header("Content-Type"), "application/json");
    EXPECT_EQ(received.Header("X-Talvik-Test"), "one two");
    // No Expect header may be sent, so the body goes out without waiting for the server's
    // go-ahead.
    EXPECT_THAT(received.Header("Expect"), IsEmpty());
}

TEST(HttpClientTest, LargePostBodyArrivesWhole)
{
    StandInHost host(Echo);
    // Three mebibytes of body; the reply must hold all of it plus the three-byte prefix.
    const std::string body(3 * 1024 * 1024, 'x');
    HttpRequest request = Post(host.BaseUrl() + "/", body);
    request.Headers = { "Content-Type: application/json" };

    const HttpReply reply = HttpSend(request, ShortLimits());

    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body.size(), body.size() + 3);
}

TEST(HttpClientTest, HeaderWithALineBreakIsNeverSent)
{
    StandInHost host(Echo);
    HttpRequest request = Post(host.BaseUrl() + "/", "{}");
    request.Headers = { "Authorization: Bearer key\r\nX-Injected: yes" };

    const HttpReply reply = HttpSend(request, ShortLimits());

    // A CR LF in a value would make a header line of its own, so the request is refused before
    // connecting: status 0, and nothing reaches the host.
    EXPECT_EQ(reply.Status, 0);
    EXPECT_EQ(host.RequestCount(), 0u);
}

TEST(HttpClientTest, PostFollowsNoRedirect)
{
    StandInHost host([](const PostedRequest&) {
        StandInReply reply = StandInReply::Json(307, "");
        reply.Headers = { { "Location", "/elsewhere" } };
        return reply;
    });

    const HttpReply reply = HttpSend(Post(host.BaseUrl() + "/", "{}"), ShortLimits());

    EXPECT_EQ(reply.Status, 307);
    // The 307 comes back as it is; /elsewhere is never asked for, so the host sees one request.
    EXPECT_EQ(host.RequestCount(), 1u);
}

TEST(HttpClientTest, HeaderGivesTheLastValueOfThatName)
{
    HttpReply reply;
    reply.HeaderLines = { "HTTP/1.1 429 Too Many Requests", "retry-after: 7", "X-Other: 1",
        "Retry-After:\t 3 ", "Retry-After-Ms: 9" };

    // Names match regardless of case, the last of several wins, and blanks around the value are
    // dropped; Retry-After-Ms is not taken because the whole name must match.
    EXPECT_EQ(reply.Header("Retry-After"), "3");
    EXPECT_EQ(reply.Header("RETRY-AFTER"), "3");
    EXPECT_EQ(reply.Header("X-Missing"), std::nullopt);
}

struct RetryAfterCase {
    std::string Name;
    std::optional<std::string> Value;
    std::optional<std::chrono::milliseconds> Wait;
};

std::ostream& operator<<(std::ostream& out, const RetryAfterCase& c)
{
    return out << c.Name;
}

class RetryAfterTest : public ::testing::TestWithParam<RetryAfterCase> { };

TEST_P(RetryAfterTest, ReadsSecondsOrADate)
{
    HttpReply reply;
    reply.Status = 429;
    if (GetParam().Value)
        reply.HeaderLines = { "Retry-After: " + *GetParam().Value };
    EXPECT_EQ(RetryAfterOf(reply), GetParam().Wait);
}

using std::chrono::milliseconds;

// Only whole non-negative seconds are read, capped at one hour even for a number too large for any
// integer type; a date gives the time left until it, zero once it has passed.
INSTANTIATE_TEST_SUITE_P(Values, RetryAfterTest,
    ::testing::Values(RetryAfterCase { "Missing", std::nullopt, std::nullopt },
        RetryAfterCase { "Seconds", "5", milliseconds(5000) },
        RetryAfterCase { "Zero", "0", milliseconds(0) },
        RetryAfterCase { "Words", "soon", std::nullopt },
        RetryAfterCase { "Negative", "-3", std::nullopt },
        RetryAfterCase { "Fraction", "1.5", std::nullopt },
        RetryAfterCase { "OverAnHour", "86400", milliseconds(3600 * 1000) },
        RetryAfterCase { "Enormous", "99999999999999999999", milliseconds(3600 * 1000) },
        RetryAfterCase { "DateInThePast", "Wed, 21 Oct 2015 07:28:00 GMT", milliseconds(0) },
        RetryAfterCase {
            "DateFarAhead", "Fri, 01 Jan 2100 00:00:00 GMT", milliseconds(3600 * 1000) }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// A host name nobody resolves: only a proxy can reach the stand-in under it.
std::string ThroughProxyOnly(const StandInHost& host)
{
    return "http://stand-in.invalid:" + std::to_string(host.Port()) + "/via";
}

TEST(HttpProxyTest, TheEnvironmentsProxyCarriesTheRequest)
{
    StandInHost host(Echo);
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    EnvironmentVariable httpProxy("http_proxy", proxy.Url().c_str());

    const HttpReply reply = HttpSend(Post(ThroughProxyOnly(host), "{}"), ShortLimits());

    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "ok:{}");
    // The proxy gets the absolute URL in its request line and passes the request on to the host.
    EXPECT_THAT(proxy.RequestLines(), ElementsAre("POST " + ThroughProxyOnly(host) + " HTTP/1.1"));
    EXPECT_EQ(host.RequestCount(), 1u);
}

TEST(HttpProxyTest, AProxyGivenWinsOverTheEnvironments)
{
    StandInHost host(Echo);
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    // The environment's proxy points at a port that refuses, so the request succeeds only if the
    // given proxy is used.
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(RefusedLocalPort());
    EnvironmentVariable httpProxy("http_proxy", nowhere.c_str());
    HttpRequest request = Post(ThroughProxyOnly(host), "{}");
    request.Proxy = proxy.Url();

    const HttpReply reply = HttpSend(request, ShortLimits());

    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(proxy.RequestLines().size(), 1u);
}

TEST(HttpProxyTest, HostsInNoProxyAreReachedDirectly)
{
    // The test program lists 127.0.0.1 in no_proxy, as the stand-ins need.
    StandInHost host(Echo);
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    EnvironmentVariable httpProxy("http_proxy", proxy.Url().c_str());
    HttpRequest request = Post(host.BaseUrl() + "/", "{}");

    EXPECT_EQ(HttpSend(request, ShortLimits()).Status, 200);
    request.Proxy = proxy.Url();
    EXPECT_EQ(HttpSend(request, ShortLimits()).Status, 200);

    // Neither request reaches the proxy, even the one naming it, so no_proxy outranks
    // Request.Proxy too.
    EXPECT_THAT(proxy.RequestLines(), IsEmpty());
    EXPECT_EQ(host.RequestCount(), 2u);
}

TEST(HttpProxyTest, HttpsGoesThroughTheProxyByConnect)
{
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    EnvironmentVariable httpsProxy("https_proxy", proxy.Url().c_str());

    const HttpReply reply
        = HttpSend(Post("https://api.stand-in.invalid/v2/translate", "{}"), ShortLimits());

    // The stand-in proxy refuses every tunnel: what counts is where it was asked to go.
    EXPECT_EQ(reply.Status, 0);
    // For https the proxy is asked only to CONNECT to the host on port 443, so path and body never
    // reach it as plain text.
    EXPECT_THAT(proxy.RequestLines(), ElementsAre("CONNECT api.stand-in.invalid:443 HTTP/1.1"));
}

TEST(HttpProxyTest, AProxyThatCannotBeReachedFailsTheRequest)
{
    StandInHost host(Echo);
    HttpRequest request = Post(ThroughProxyOnly(host), "{}");
    request.Proxy = "http://127.0.0.1:" + std::to_string(RefusedLocalPort());

    // The proxy's port refuses connections, so the request ends with status 0 and the host never
    // sees it.
    EXPECT_EQ(HttpSend(request, ShortLimits()).Status, 0);
    EXPECT_EQ(host.RequestCount(), 0u);
}

} // namespace
} // namespace talvik::test
