#include "service/Sha256Digest.h"
#include "service/tencent/Tc3Signature.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace talvik {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

Tc3Input WorkedExample()
{
    Tc3Input input;
    input.SecretId = "AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE";
    input.SecretKey = "Gu5t9xGARNpq86cd98joQYCN3EXAMPLE";
    input.Service = "tmt";
    input.Host = "tmt.tencentcloudapi.com";
    input.Action = "TextTranslateBatch";
    input.ContentType = "application/json; charset=utf-8";
    input.Payload
        = R"({"Source":"en","Target":"zh","ProjectId":0,"SourceTextList":["hello","world"]})";
    input.Timestamp = 1551113065;
    return input;
}

// The expected values were computed apart from this program, with the openssl command line
// ($p the payload, $k the secret key; each step's hex feeds the next as hexkey):
//   printf '%s' "$p" | openssl dgst -sha256
//   printf '%s' "$canonical" | openssl dgst -sha256
//   printf '%s' 2019-02-25 | openssl dgst -sha256 -mac HMAC -macopt key:"TC3$k"
//   printf '%s' tmt | openssl dgst -sha256 -mac HMAC -macopt hexkey:<date key>
//   printf '%s' tc3_request | openssl dgst -sha256 -mac HMAC -macopt hexkey:<service key>
//   printf '%s' "$stringToSign" | openssl dgst -sha256 -mac HMAC -macopt hexkey:<signing key>
constexpr const char* PayloadHash
    = "f99b1941ea48a8df7824a18b44a9d701461da51d9acf9ffd1c0a84622f04bbe3";
constexpr const char* CanonicalRequestHash
    = "d9f2b6c2138f4967a915ff3d5f76d32927fd3d273065c4a7e5be98542def1eba";
constexpr const char* ExpectedSignature
    = "bd3a939f0d12d9181658c51c51249e8aec537b692b69323c8926f525fead2231";

std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts)
        text.append(part);
    return text;
}

TEST(Tc3SignatureTest, MatchesTheWorkedExampleStepByStep)
{
    const std::optional<Tc3Signature> signature = SignTc3(WorkedExample());
    ASSERT_TRUE(signature);

    EXPECT_EQ(signature->CanonicalRequest,
        Joined({ "POST\n/\n\ncontent-type:application/json; charset=utf-8\n"
                 "host:tmt.tencentcloudapi.com\nx-tc-action:texttranslatebatch\n\n"
                 "content-type;host;x-tc-action\n",
            PayloadHash }));
    EXPECT_EQ(Sha256Hex(signature->CanonicalRequest), CanonicalRequestHash);
    EXPECT_EQ(signature->StringToSign,
        Joined(
            { "TC3-HMAC-SHA256\n1551113065\n2019-02-25/tmt/tc3_request\n", CanonicalRequestHash }));
    EXPECT_EQ(signature->Signature, ExpectedSignature);
    EXPECT_EQ(signature->Authorization,
        Joined({ "TC3-HMAC-SHA256 Credential=AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE/2019-02-25/"
                 "tmt/tc3_request, SignedHeaders=content-type;host;x-tc-action, Signature=",
            ExpectedSignature }));
}

TEST(Tc3SignatureTest, EveryPartChangesTheSignatureAndNoneHoldsTheKey)
{
    const Tc3Input example = WorkedExample();
    const std::string original = SignTc3(example)->Signature;
    const std::vector<void (*)(Tc3Input&)> changes = {
        [](Tc3Input& in) { in.SecretKey += "x"; },
        [](Tc3Input& in) { in.Payload += " "; },
        [](Tc3Input& in) { in.Host = "127.0.0.1:8080"; },
        [](Tc3Input& in) { in.Action = "TextTranslate"; },
        [](Tc3Input& in) { in.ContentType = "application/json"; },
        [](Tc3Input& in) { in.Service = "cvm"; },
        [](Tc3Input& in) { in.Timestamp += 1; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Tc3Input changed = example;
        changes[i](changed);
        const std::optional<Tc3Signature> signature = SignTc3(changed);
        ASSERT_TRUE(signature);
        EXPECT_NE(signature->Signature, original) << "change " << i;
        for (const std::string* part :
            { &signature->CanonicalRequest, &signature->StringToSign, &signature->Authorization })
            EXPECT_THAT(*part, Not(HasSubstr(changed.SecretKey)));
    }
}

struct DateCase {
    std::int64_t Timestamp;
    std::string Date;
};

std::ostream& operator<<(std::ostream& out, const DateCase& c)
{
    return out << c.Timestamp;
}

class Tc3DateTest : public ::testing::TestWithParam<DateCase> { };

TEST_P(Tc3DateTest, IsTheUtcDate)
{
    EXPECT_EQ(Tc3Date(GetParam().Timestamp), GetParam().Date);
}

INSTANTIATE_TEST_SUITE_P(Timestamps, Tc3DateTest,
    ::testing::Values(DateCase { 0, "1970-01-01" }, DateCase { 1551113065, "2019-02-25" },
        DateCase { 1551139199, "2019-02-25" }, DateCase { 1551139200, "2019-02-26" },
        DateCase { 4102444800, "2100-01-01" }));

} // namespace
} // namespace talvik
