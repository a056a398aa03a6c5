/*
 * Tests the shared Translate path of TranslationProvider through CountingProvider, which records
 * what reaches its Send override. Before Send is called, Translate answers blank names itself and
 * maps the language pair through MapLanguages. It also refuses batches over Limits and honours a
 * cancel that is already set, so Send only sees what remains. FitsOneRequest,
 * ProviderLimits::CostOf and WithoutSecrets are checked directly.
 */
#include "service/LanguageTable.h"
#include "service/TranslationProvider.h"
#include "support/ProviderNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace talvik::test {
namespace {

using ::testing::ElementsAre;

// A provider that answers every name with "<" + name + ">" and counts what it was asked to send;
// it lacks Classical Chinese.
class CountingProvider final : public TranslationProvider {
public:
    const char* Keyword() const override { return "counting"; }
    const char* Caption() const override { return "计数"; }
    // The limits are tight: three names, ten characters, and one extra character counted per name,
    // so small batches already cross them.
    ProviderLimits Limits() const override
    {
        ProviderLimits limits;
        limits.NamesPerRequest = 3;
        limits.CharactersPerRequest = 10;
        limits.CharactersPerName = 1;
        return limits;
    }
    Result<ProviderLanguages> MapLanguages(const LanguagePair& languages) const override
    {
        // Each row holds the program's code, the source code and the target code, where nullptr
        // refuses that direction. "auto" has an empty source code and no target code. "wyw" has
        // neither, and codes missing from the table are refused as well.
        static const LanguageCodes table[] = { { "auto", "", nullptr }, { "en", "EN", "EN" },
            { "zh", "ZH", "ZH" }, { "wyw", nullptr, nullptr } };
        return MapLanguagePair(table, languages, Caption());
    }

    // These are mutable because Send is const. They let the tests see how often Send ran, which
    // texts it got and which codes it was given.
    mutable std::atomic<int> Sends { 0 };
    mutable std::vector<std::string> Sent;
    mutable ProviderLanguages SentLanguages;

protected:
    ProviderReply Send(std::span<const ProviderName> names, const ProviderLanguages& languages,
        const ManualResetEvent*) const override
    {
        ++Sends;
        SentLanguages = languages;
        ProviderReply reply;
        for (const ProviderName& name : names) {
            Sent.push_back(name.Text);
            reply.Names.push_back({ name.Id, "<" + name.Text + ">" });
        }
        return reply;
    }
};

const LanguagePair EnglishToChinese { "en", "zh" };

// Names that are empty or only whitespace get an empty text without being sent. Only "a" and "b"
// reach Send, in their order.
TEST(TranslationProviderTest, BlankNamesAreAnsweredWithoutBeingSent)
{
    CountingProvider provider;
    const std::vector<ProviderName> names = NamesOf({ "a", "  ", "b", "\t\r\n", "" });

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed());
    EXPECT_THAT(TextsOf(reply, names),
        ElementsAre("<a>", std::string(), "<b>", std::string(), std::string()));
    EXPECT_THAT(provider.Sent, ElementsAre("a", "b"));
}

// When every name is blank, Send is never called and the reply still succeeds.
TEST(TranslationProviderTest, OnlyBlankNamesSendNothing)
{
    CountingProvider provider;
    const std::vector<ProviderName> names = NamesOf({ " ", "" });

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    EXPECT_FALSE(reply.Failed());
    EXPECT_THAT(TextsOf(reply, names), ElementsAre(std::string(), std::string()));
    EXPECT_EQ(provider.Sends, 0);
}

// The source "auto" reaches Send as the table's empty code, and "en" as "EN".
TEST(TranslationProviderTest, TheLanguagesGoInTheProvidersCodes)
{
    CountingProvider provider;

    ASSERT_FALSE(provider.Translate(NamesOf({ "a" }), { "auto", "en" }).Failed());

    EXPECT_EQ(provider.SentLanguages.From, "");
    EXPECT_EQ(provider.SentLanguages.To, "EN");
}

struct RefusalCase {
    std::string Name;
    std::vector<std::string> Texts;
    LanguagePair Languages;
    ProviderFailure Kind;
    std::string Text;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.Name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> { };

// A refusal sets a non-passing Error, answers no names and never calls Send.
TEST_P(RefusalTest, IsGivenBeforeAnythingIsSent)
{
    CountingProvider provider;

    const ProviderReply reply = provider.Translate(NamesOf(GetParam().Texts), GetParam().Languages);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, GetParam().Kind);
    EXPECT_EQ(reply.Error->Text, GetParam().Text);
    EXPECT_FALSE(reply.Error->Passing);
    EXPECT_TRUE(reply.Names.empty());
    EXPECT_EQ(provider.Sends, 0);
}

// "jp" is a language the program knows but the provider's table lacks, which gives the provider's
// own refusal. "auto" as a target and "xx" give the unknown-language text instead. Four names
// exceed the limit of three.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest,
    ::testing::Values(RefusalCase { "LackedTarget", { "a" }, { "en", "wyw" },
                          ProviderFailure::Language, "计数不支持翻译成文言文" },
        RefusalCase { "LackedSource", { "a" }, { "wyw", "zh" }, ProviderFailure::Language,
            "计数不支持从文言文翻译" },
        RefusalCase { "NotInTheProvidersTable", { "a" }, { "en", "jp" }, ProviderFailure::Language,
            "计数不支持翻译成日语" },
        RefusalCase { "AutoAsTarget", { "a" }, { "en", "auto" }, ProviderFailure::Language,
            "未知的语言:auto" },
        RefusalCase {
            "UnknownCode", { "a" }, { "xx", "zh" }, ProviderFailure::Language, "未知的语言:xx" },
        RefusalCase { "TooManyNames", { "a", "b", "c", "d" }, EnglishToChinese,
            ProviderFailure::Refused, "一次请求的名称超出了翻译服务的限制" },
        // Three names of 3 characters, each counted one more: 12 of the 10 allowed.
        RefusalCase { "TooManyCharacters", { "abc", "def", "ghi" }, EnglishToChinese,
            ProviderFailure::Refused, "一次请求的名称超出了翻译服务的限制" }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// The name costs far more than ten characters on its own, yet it is not refused: it goes out alone
// in one Send, and the blank name is answered without sending.
TEST(TranslationProviderTest, ANameLongerThanTheLimitGoesAlone)
{
    CountingProvider provider;
    const std::vector<ProviderName> names = NamesOf({ "a very long name indeed", " " });

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed());
    EXPECT_EQ(provider.Sends, 1);
}

TEST(TranslationProviderTest, BlankNamesCostNothingAgainstTheLimits)
{
    // "ab", "cd" and "ef" each cost 2 + 1 = 3, which is 9 of 10 characters and 3 of 3 names. The
    // blanks count against neither limit.
    const std::vector<ProviderName> names = NamesOf({ "ab", " ", "", "cd", "  ", "ef" });
    EXPECT_TRUE(FitsOneRequest(CountingProvider().Limits(), names));
}

TEST(TranslationProviderTest, CharactersAreCountedAsCharactersNotBytes)
{
    ProviderLimits limits;
    limits.CharactersPerName = 2;
    // CostOf adds CharactersPerName to the count of code points: "文件名" is 3 + 2 = 5, and the
    // four-byte "😀" is 1 + 2 = 3.
    EXPECT_EQ(limits.CostOf("文件名"), 5u);
    EXPECT_EQ(limits.CostOf("😀"), 3u);
}

TEST(TranslationProviderTest, ACancelSetBeforehandSendsNothing)
{
    CountingProvider provider;
    // The event starts set, so Translate returns a cancelled reply without calling Send.
    ManualResetEvent cancel(true);

    const ProviderReply reply = provider.Translate(NamesOf({ "a" }), EnglishToChinese, &cancel);

    EXPECT_TRUE(reply.IsCancelled());
    EXPECT_EQ(provider.Sends, 0);
}

TEST(WithoutSecretsTest, ReplacesEveryOccurrenceOfEachSecret)
{
    // The empty secret is skipped. "aaaa" holds two non-overlapping "aa", and each becomes ***.
    EXPECT_EQ(
        WithoutSecrets("key k3y and k3y, id ID1", { "k3y", "", "ID1" }), "key *** and ***, id ***");
    EXPECT_EQ(WithoutSecrets("aaaa", { "aa" }), "******");
    EXPECT_EQ(WithoutSecrets("nothing here", { "secret" }), "nothing here");
}

} // namespace
} // namespace talvik::test
