/*
 * Feeds status-200 reply bodies to ReadReply and checks the TranslationReply it builds: whether it
 * is translated, its lines or its single failure text, and the service code. The cases fix an
 * order. A body that does not parse, or whose root is a bare text or number, gives the
 * parse-failure text. A nonzero error code other than 52000 is then reported even when the
 * languages also match. Missing or equal from/to gives the same-language refusal. Only after that
 * are the trans_result elements read. Two further tests check each line's Source and which
 * refusals MayPass.
 */
#include "service/ReplyReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace talvik {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// A body of a status-200 reply and what the reader makes of it: the translations, or the one
// failure text, with the service's code when it refused.
struct ReplyCase {
    std::string Name;
    std::string Body;
    // Ok is compared with IsTranslated(). When it is false, Texts holds exactly one string, the
    // reply's Failure.
    bool Ok;
    Strings Texts;
    // Stays 0 in cases where no refusal code was read: successes, 52000, and the reader's own
    // failures such as the parse, same-language and invalid-code ones.
    std::int32_t Code = 0;
};

std::ostream& operator<<(std::ostream& out, const ReplyCase& c)
{
    return out << c.Name;
}

class ReadReplyTest : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(ReadReplyTest, EndsInTheExpectedOutcome)
{
    const TranslationReply reply = ReadReply(GetParam().Body);

    EXPECT_EQ(reply.IsTranslated(), GetParam().Ok);
    // A body alone never yields a cancelled reply, so every case expects false here.
    EXPECT_FALSE(reply.IsCancelled());
    Strings texts;
    if (reply.IsTranslated()) {
        for (const TranslatedLine& line : reply.Lines)
            texts.push_back(line.Translation);
    } else {
        // On failure, the one Failure text is compared as a one-element list, and no partly read
        // lines may be left in Lines.
        texts.push_back(reply.Failure);
        EXPECT_TRUE(reply.Lines.empty());
    }
    EXPECT_EQ(texts, GetParam().Texts);
    // Per the cases, a known code such as 54001 gives its table message. An unknown one gives
    // "错误码:" and the number, plus error_msg only when that is a non-empty text. A code that cannot
    // be read as 32 bits gives InvalidErrorCodeMessage and leaves ServiceCode at 0.
    EXPECT_EQ(reply.ServiceCode, GetParam().Code);
}

// Wraps the given elements in a body that names en to zh, so the language check passes and only
// the elements decide the outcome. For example, {"dst":"x"} becomes
// {"from":"en","to":"zh","trans_result":[{"dst":"x"}]}.
std::string Translations(const std::string& elements)
{
    return R"({"from":"en","to":"zh","trans_result":[)" + elements + "]}";
}

// The stop-and-exclamation case traces the trimming: one trailing '.' is removed first, then one
// trailing '!'. "x!." loses '.' then '!' to give "x", while "x.!" only loses '!' to give "x.".
// "x.." keeps one '.', full-width marks stay, and "x. " is untouched because it ends in a space. A
// missing or null dst, or a non-object element, gives an empty translation; a numeric dst makes
// the whole reply malformed. A missing or non-array trans_result gives a translated reply with no
// lines.
INSTANTIATE_TEST_SUITE_P(Bodies, ReadReplyTest,
    ::testing::Values(ReplyCase { "TwoElements", Translations(R"({"dst":"b."},{"dst":"d"})"), true,
                          { "b", "d" } },
        ReplyCase { "ErrorCodeZeroAsText",
            R"({"error_code":"0","from":"en","to":"zh","trans_result":[{"dst":"x"}]})", true,
            { "x" } },
        ReplyCase { "ErrorCodeZeroAsNumber",
            R"({"error_code":0,"from":"en","to":"zh","trans_result":[{"dst":"x"}]})", true,
            { "x" } },
        ReplyCase { "ErrorCodeNull", R"({"error_code":null,"from":"en","to":"zh"})", true, {} },
        ReplyCase { "ErrorCodeFalseIsZero",
            R"({"error_code":false,"from":"en","to":"zh","trans_result":[{"dst":"x"}]})", true,
            { "x" } },
        // The service's own code for success.
        ReplyCase { "SuccessCodeAsText",
            R"({"error_code":"52000","from":"en","to":"zh","trans_result":[{"dst":"x"}]})", true,
            { "x" } },
        ReplyCase { "SuccessCodeAsNumber",
            R"({"error_code":52000,"from":"en","to":"zh","trans_result":[{"dst":"x"}]})", true,
            { "x" } },
        ReplyCase { "KnownCodeShowsItsMessage",
            R"({"error_code":"54001","error_msg":"Invalid Sign"})", false, { "签名错误" }, 54001 },
        ReplyCase { "UnknownCodeWithItsText",
            R"({"error_code":"58004","error_msg":"ACCOUNT SUSPENDED"})", false,
            { "错误码:58004 ACCOUNT SUSPENDED" }, 58004 },
        ReplyCase {
            "UnknownCodeWithoutText", R"({"error_code":20003})", false, { "错误码:20003" }, 20003 },
        ReplyCase { "UnknownCodeWithEmptyText", R"({"error_code":20003,"error_msg":""})", false,
            { "错误码:20003" }, 20003 },
        ReplyCase { "UnknownCodeWithTextOfTheWrongKind", R"({"error_code":20003,"error_msg":7})",
            false, { "错误码:20003" }, 20003 },
        ReplyCase { "ErrorCodeTrueIsOne", R"({"error_code":true,"from":"en","to":"zh"})", false,
            { "错误码:1" }, 1 },
        ReplyCase { "NegativeCode", R"({"error_code":"-5"})", false, { "错误码:-5" }, -5 },
        ReplyCase { "ErrorCodeBeyond32BitsAsNumber", R"({"error_code":99999999999})", false,
            { InvalidErrorCodeMessage } },
        ReplyCase { "ErrorCodeBeyond32BitsAsText", R"({"error_code":"99999999999"})", false,
            { InvalidErrorCodeMessage } },
        ReplyCase {
            "ErrorCodeFraction", R"({"error_code":54001.5})", false, { InvalidErrorCodeMessage } },
        ReplyCase { "ErrorCodeObject", R"({"error_code":{"code":54001}})", false,
            { InvalidErrorCodeMessage } },
        ReplyCase { "ErrorCodeBeforeSameLanguage",
            R"({"error_code":"54003","from":"en","to":"en"})", false, { "访问频率受限" }, 54003 },
        ReplyCase { "SameLanguage", R"({"from":"en","to":"en","trans_result":[{"dst":"x"}]})",
            false, { "源语言相同" } },
        ReplyCase {
            "NoLanguagesAtAll", R"({"trans_result":[{"dst":"x"}]})", false, { "源语言相同" } },
        ReplyCase { "ArrayRootHasNoMembers", "[1,2,3]", false, { "源语言相同" } },
        ReplyCase { "NoTransResult", R"({"from":"en","to":"zh"})", true, {} },
        ReplyCase { "TransResultNotAnArray",
            R"({"from":"en","to":"zh","trans_result":{"dst":"x"}})", true, {} },
        ReplyCase { "TransResultText", R"({"from":"en","to":"zh","trans_result":"x"})", true, {} },
        ReplyCase {
            "MissingAndNullDst", Translations(R"({"src":"a"},{"dst":null})"), true, { "", "" } },
        // An element that is no object reads as one without "dst"; the others keep theirs.
        ReplyCase { "ElementsThatAreNoObjects",
            Translations(R"({"dst":"a"},null,"b",3,[],{"dst":"c"})"), true,
            { "a", "", "", "", "", "c" } },
        ReplyCase {
            "DstNotAText", Translations(R"({"dst":12})"), false, { MalformedReplyMessage } },
        ReplyCase {
            "FromNotAText", R"({"from":["en"],"to":"zh"})", false, { MalformedReplyMessage } },
        ReplyCase { "StopAndExclamationRemovedOnceInOrder",
            Translations(R"({"dst":"x."},{"dst":"x!"},{"dst":"x!."},{"dst":"x.!"},{"dst":"x.."},)"
                         R"({"dst":"x!!"},{"dst":"x\u3002"},{"dst":"x\uff01"},{"dst":"."},)"
                         R"({"dst":"!."},{"dst":""},{"dst":"x. "})"),
            true, { "x", "x", "x", "x.", "x.", "x!", "x。", "x！", "", "", "", "x. " } },
        ReplyCase { "EscapedTextOutsideTheBasicPlane",
            Translations(R"({"dst":"\ud83d\ude00\u6587"})"), true, { "😀文" } },
        ReplyCase { "EmptyBody", "", false, { "JSON对象创建失败" } },
        ReplyCase { "HtmlPage", "<!DOCTYPE html><html><body>维护中</body></html>", false,
            { "JSON对象创建失败" } },
        ReplyCase { "BareJsonText", R"("apple")", false, { "JSON对象创建失败" } },
        ReplyCase { "BareNumber", "42", false, { "JSON对象创建失败" } },
        ReplyCase { "BareWord", "apple", false, { "JSON对象创建失败" } },
        ReplyCase { "TruncatedJson", R"({"from":"en","to":"zh","trans_result":[{"dst":"a"})", false,
            { "JSON对象创建失败" } },
        ReplyCase {
            "NestedBeyondTheReadersDepth", std::string(5000, '['), false, { "JSON对象创建失败" } }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// Source is kept only when an element's src is a text, even an empty one. A numeric src, a missing
// src or a non-object element gives nullopt. The last element has no dst and is still read as a
// line.
TEST(ReadReplyTest, KeepsEachElementsSourceWhenItIsAText)
{
    const TranslationReply reply = ReadReply(
        Translations(R"({"src":"a","dst":"A"},{"dst":"B"},{"src":5,"dst":"C"},null,{"src":""})"));

    ASSERT_TRUE(reply.IsTranslated());
    std::vector<std::optional<std::string>> sources;
    for (const TranslatedLine& line : reply.Lines)
        sources.push_back(line.Source);
    EXPECT_THAT(sources,
        ElementsAre(std::optional<std::string>("a"), std::nullopt, std::nullopt, std::nullopt,
            std::optional<std::string>("")));
}

// MayPass is the verdict expected from TranslationReply::MayPass() for the reply that ReadReply
// makes of Body.
struct PassingCase {
    std::string Body;
    bool MayPass;
};

std::ostream& operator<<(std::ostream& out, const PassingCase& c)
{
    return out << c.Body;
}

class MayPassTest : public ::testing::TestWithParam<PassingCase> { };

TEST_P(MayPassTest, OnlyBusyServiceRefusalsMayPass)
{
    EXPECT_EQ(ReadReply(GetParam().Body).MayPass(), GetParam().MayPass);
}

// In these cases only the codes 54003, 52001 and 52002 may pass, whether sent as a number or as a
// text with a leading space. The codes 54001, 54004, 54005 and 20003, the same-language refusal,
// an unparsable body and a successful translation all give false.
INSTANTIATE_TEST_SUITE_P(Codes, MayPassTest,
    ::testing::Values(PassingCase { R"({"error_code":"54003"})", true },
        PassingCase { R"({"error_code":52001})", true },
        PassingCase { R"({"error_code":" 52002"})", true },
        PassingCase { R"({"error_code":"54001"})", false },
        PassingCase { R"({"error_code":"54004"})", false },
        PassingCase { R"({"error_code":"54005"})", false },
        PassingCase { R"({"error_code":"20003"})", false },
        PassingCase { R"({"from":"en","to":"en"})", false }, PassingCase { "not json", false },
        PassingCase { Translations(R"({"dst":"x"})"), false }));

} // namespace
} // namespace talvik
