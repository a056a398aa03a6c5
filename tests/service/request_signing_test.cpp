/*
 * Checks the request-signing pieces against fixed expected values. Md5Hex gives lowercase hex
 * digests. SignRequest hashes the app id, the text, a fixed salt and the key. PercentEncode keeps
 * unreserved bytes and writes every other byte as %XX in uppercase hex. BuildTranslateUrl joins
 * these into the query. Its test ties them together: the sign in its URL equals the third
 * SignRequest case, computed over the unencoded text, while only q is encoded.
 */
#include "service/Md5Digest.h"
#include "service/PercentEncode.h"
#include "service/TranslateUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

struct DigestCase {
    std::string Bytes;
    std::string Hex;
};

std::ostream& operator<<(std::ostream& out, const DigestCase& c)
{
    return out << ::testing::PrintToString(c.Bytes);
}

class Md5HexTest : public ::testing::TestWithParam<DigestCase> { };

TEST_P(Md5HexTest, GivesLowercaseHex)
{
    // The cases include empty input and a multibyte UTF-8 text, so the digest is compared over raw
    // bytes as md5sum sees them.
    EXPECT_EQ(Md5Hex(GetParam().Bytes), GetParam().Hex);
}

// The first three are RFC 1321's test values; the others were computed with md5sum.
INSTANTIATE_TEST_SUITE_P(KnownValues, Md5HexTest,
    ::testing::Values(DigestCase { "", "d41d8cd98f00b204e9800998ecf8427e" },
        DigestCase { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        DigestCase { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        DigestCase { "文件", "2a0c4740f156a9536049f4610da25400" }));

struct SignCase {
    std::string AppId;
    std::string Text;
    std::string Key;
    std::string Sign;
};

std::ostream& operator<<(std::ostream& out, const SignCase& c)
{
    return out << ::testing::PrintToString(c.Text);
}

class SignRequestTest : public ::testing::TestWithParam<SignCase> { };

TEST_P(SignRequestTest, SignsIdTextSaltAndKey)
{
    // These signatures cover the raw text with its CR, LF, '&', '+' and '%'. Percent-encoding
    // therefore has to come after signing, as BuildTranslateUrl does for q.
    EXPECT_EQ(SignRequest(GetParam().AppId, GetParam().Text, GetParam().Key), GetParam().Sign);
}

// Expected values: md5sum over appid + text + "zx815062947" + key, the text unencoded.
INSTANTIATE_TEST_SUITE_P(KnownValues, SignRequestTest,
    ::testing::Values(
        SignCase { "2015063000000001", "apple", "12345678", "400300002a422f11264ecaf1393be1fc" },
        SignCase {
            "2015063000000001", "文件 a&b\r\nx+y%\r\n", "key", "fdd3968142bd63550dc9cd070759a619" },
        SignCase { "id1", "a b\r\n", "k", "91c5ecada91475bb151ede62b76331ac" }));

struct EncodeCase {
    std::string Bytes;
    std::string Encoded;
};

std::ostream& operator<<(std::ostream& out, const EncodeCase& c)
{
    return out << ::testing::PrintToString(c.Bytes);
}

class PercentEncodeTest : public ::testing::TestWithParam<EncodeCase> { };

TEST_P(PercentEncodeTest, KeepsUnreservedAndEncodesTheRest)
{
    // For example, "文件" is six UTF-8 bytes, each written as %XX, and a space becomes %20 rather
    // than '+'. The case built with an explicit length of 3 shows an embedded NUL is encoded as
    // %00 instead of ending the input.
    EXPECT_EQ(PercentEncode(GetParam().Bytes), GetParam().Encoded);
}

INSTANTIATE_TEST_SUITE_P(KnownValues, PercentEncodeTest,
    ::testing::Values(EncodeCase { "", "" }, EncodeCase { "文件", "%E6%96%87%E4%BB%B6" },
        EncodeCase { "\r\n", "%0D%0A" }, EncodeCase { " ", "%20" }, EncodeCase { "/", "%2F" },
        EncodeCase { "%", "%25" }, EncodeCase { "+", "%2B" }, EncodeCase { "&=?#", "%26%3D%3F%23" },
        EncodeCase { "AZaz09-._~", "AZaz09-._~" },
        EncodeCase { "\xF0\x9F\x98\x80", "%F0%9F%98%80" },
        EncodeCase { std::string("a\0b", 3), "a%00b" }, EncodeCase { "\xFF", "%FF" }));

TEST(BuildTranslateUrlTest, PutsTheKeysInOrderAndEncodesOnlyQ)
{
    ServiceAccess access;
    access.AppId = "id1";
    access.AppKey = "k";
    access.FromLang = "auto";
    access.ToLang = "zh";
    access.Endpoint = "http://example.invalid/api/trans/vip/translate";

    const std::optional<std::string> url = BuildTranslateUrl(access, "a b\r\n");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url,
        "http://example.invalid/api/trans/vip/translate?appid=id1&q=a%20b%0D%0A"
        "&from=auto&to=zh&salt=zx815062947&sign=91c5ecada91475bb151ede62b76331ac");
    // No "k&" in the URL shows the app key is not passed as a plain query value; it shows up only
    // as part of the sign hash.
    EXPECT_EQ(url->find(access.AppKey + "&"), std::string::npos);
}

TEST(BuildTranslateUrlTest, UsesTheBuiltInEndpointByDefault)
{
    ServiceAccess access;
    const std::optional<std::string> url = BuildTranslateUrl(access, "");
    ASSERT_TRUE(url);
    // A default ServiceAccess has no Endpoint, and the URL then starts with TranslateEndpoint.
    // Empty id, text and languages still produce every key, each with an empty value.
    EXPECT_EQ(url->rfind(std::string(TranslateEndpoint) + "?appid=&q=&from=&to=&salt=", 0), 0u);
}

} // namespace
} // namespace talvik
