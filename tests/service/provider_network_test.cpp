/*
 * Checks how providers reach the network. A request can go through the proxy in the settings or
 * through the https_proxy environment variable, and DeepL chooses its host by the key. An
 * unresolvable host and a refused connection must fail as Network. StandInProxy records each
 * request line it receives, and the servers behind it are addressed by host names only the proxy
 * can resolve.
 */
#include "service/deepl/DeepLProvider.h"
#include "service/openai/OpenAiProvider.h"
#include "service/tencent/TencentProvider.h"
#include "support/EnvironmentVariable.h"
#include "support/LocalSockets.h"
#include "support/NetworkEnvironment.h"
#include "support/ProviderNames.h"
#include "support/StandInDeepL.h"
#include "support/StandInOpenAi.h"
#include "support/StandInProxy.h"
#include "support/StandInTencent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const LanguagePair EnglishToChinese { "en", "zh" };

// The stand-in under a host name nobody resolves: only through the proxy can it be reached.
std::string Unresolvable(int port, const char* path = "")
{
    // The .invalid domain never resolves by name lookup, so the port alone points at the local
    // server and only the proxy reaches it.
    return "http://provider.stand-in.invalid:" + std::to_string(port) + path;
}

HttpLimits Short()
{
    // These limits are shorter than the defaults, so requests that are meant to fail end quickly.
    HttpLimits limits;
    limits.ConnectTimeoutMs = 5000;
    limits.TransferTimeoutMs = 30000;
    return limits;
}

// A free key goes to the free plan's host and any other key to the other: the proxy sees which
// host each request asked for (and then refuses the tunnel, so nothing leaves the machine).
TEST(ProviderNetworkTest, DeepLChoosesTheHostByTheKey)
{
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    // A key ending in ":fx" goes to the free host. The two recorded CONNECT lines follow the order
    // of the loop.
    for (const char* key : { "free-key:fx", "pro-key" }) {
        DeepLSettings settings;
        settings.Key = key;
        settings.Proxy = proxy.Url();
        settings.Limits = Short();
        const ProviderReply reply
            = DeepLProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);
        ASSERT_TRUE(reply.Failed());
        EXPECT_EQ(reply.Error->Kind, ProviderFailure::Network);
        // The key must not leak into the error text, even for a network failure.
        EXPECT_THAT(reply.Error->Text, Not(HasSubstr(key)));
    }
    EXPECT_THAT(proxy.RequestLines(),
        ElementsAre(
            "CONNECT api-free.deepl.com:443 HTTP/1.1", "CONNECT api.deepl.com:443 HTTP/1.1"));
}

TEST(ProviderNetworkTest, TencentGoesToItsServiceThroughTheEnvironmentsProxy)
{
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    // The proxy is given only through https_proxy, not the settings. The request fails once the
    // tunnel is refused, and the recorded CONNECT line shows the host it asked for.
    EnvironmentVariable httpsProxy("https_proxy", proxy.Url().c_str());
    TencentSettings settings;
    settings.SecretId = "AKIDexample";
    settings.SecretKey = "secret";
    settings.Limits = Short();

    EXPECT_TRUE(TencentProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese).Failed());
    EXPECT_THAT(proxy.RequestLines(), ElementsAre("CONNECT tmt.tencentcloudapi.com:443 HTTP/1.1"));
}

TEST(ProviderNetworkTest, EveryProviderReachesItsStandInThroughTheProxySetting)
{
    StandInProxy proxy;
    ASSERT_TRUE(proxy.Ready());
    StandInOpenAi openAiServer;
    StandInTencent tencentServer;
    StandInDeepL deepLServer;

    OpenAiSettings openAi;
    openAi.Url = Unresolvable(openAiServer.Server().Port(), "/v1");
    openAi.Model = StandInOpenAi::Model;
    openAi.Key = openAiServer.Key();
    openAi.Proxy = proxy.Url();
    TencentSettings tencent;
    tencent.SecretId = StandInTencent::SecretId;
    tencent.SecretKey = StandInTencent::SecretKey;
    // Each URL uses its own server's port behind an unresolvable host, so a successful reply
    // proves the proxy carried that request.
    tencent.Url = Unresolvable(tencentServer.Server().Port(), "/");
    tencent.Proxy = proxy.Url();
    DeepLSettings deepL;
    deepL.Key = StandInDeepL::ProKey;
    deepL.Url = Unresolvable(deepLServer.Server().Port());
    deepL.Proxy = proxy.Url();

    std::vector<std::unique_ptr<TranslationProvider>> providers;
    providers.push_back(std::make_unique<OpenAiProvider>(openAi));
    providers.push_back(std::make_unique<TencentProvider>(tencent));
    providers.push_back(std::make_unique<DeepLProvider>(deepL));
    for (const auto& provider : providers) {
        const ProviderReply reply = provider->Translate(NamesOf({ "a" }), EnglishToChinese);
        ASSERT_FALSE(reply.Failed()) << provider->Keyword() << ": " << reply.Error->Text;
        EXPECT_EQ(reply.Names.front().Text, "译:a") << provider->Keyword();
    }
    // Three request lines mean one per provider.
    EXPECT_EQ(proxy.RequestLines().size(), 3u);
}

TEST(ProviderNetworkTest, WithoutAProxyTheUnresolvableHostFailsAsANetworkError)
{
    StandInDeepL service;
    DeepLSettings settings;
    settings.Key = StandInDeepL::ProKey;
    settings.Url = Unresolvable(service.Server().Port());
    settings.Limits = Short();

    const ProviderReply reply
        = DeepLProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    // Without a proxy, the name lookup fails before any HTTP status exists, so the text carries
    // status 0 and the server receives nothing.
    EXPECT_EQ(reply.Error->Text, "网络访问错误:0");
    EXPECT_EQ(service.Server().RequestCount(), 0u);
}

TEST(ProviderNetworkTest, AServiceThatRefusesTheConnectionIsANetworkError)
{
    OpenAiSettings settings;
    // RefusedLocalPort gives a local port where the connection is refused, which fails as Network
    // and answers no names.
    settings.Url = "http://127.0.0.1:" + std::to_string(RefusedLocalPort()) + "/v1";
    settings.Model = "m";
    settings.Limits = Short();

    const ProviderReply reply
        = OpenAiProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Network);
    EXPECT_THAT(reply.Names, IsEmpty());
}

} // namespace
} // namespace talvik::test
