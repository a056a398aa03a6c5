/*
 * Checks AnswersById, which takes the JSON picked out of a chat model's reply and gives each name
 * only the text whose id matches it. Each case first passes raw model content through AnswerJson,
 * so the tests cover that extraction too. The content may carry blanks, prose, a code fence, a
 * think block, or braces inside strings around one object or bare array of translations. Where no
 * single usable JSON is found, every name gets nothing. Where an entry is ill-formed, doubled or
 * unmatched, only the name it concerns loses its text.
 */
#include "service/openai/ChatAnswer.h"
#include "support/ProviderNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace talvik::test {
namespace {

using Texts = std::vector<std::optional<std::string>>;

// The names "a", "b" and "c" are matched by ids 1, 2 and 3 in the answers below.
const std::vector<ProviderName> ThreeNames = NamesOf({ "a", "b", "c" });

// A model's answer, and what each of the three names gets from it.
struct AnswerCase {
    std::string Name;
    std::string Content;
    Texts Results;
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& c)
{
    return out << c.Name;
}

class ChatAnswerTest : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(ChatAnswerTest, GivesEachNameOnlyTheAnswerCarryingItsId)
{
    // The reply is never a failure, even when no name is matched; unmatched names simply have no
    // text.
    const ProviderReply reply = AnswersById(ThreeNames, AnswerJson(GetParam().Content));
    EXPECT_FALSE(reply.Failed());
    EXPECT_EQ(TextsOf(reply, ThreeNames), GetParam().Results);
}

const std::string AllThree
    = R"({"translations":[{"id":1,"text":"A"},{"id":2,"text":"B"},{"id":3,"text":"C"}]})";
const Texts Translated = { "A", "B", "C" };
const Texts Nothing = { std::nullopt, std::nullopt, std::nullopt };

// IdsAsTexts takes "1" and "2" but not " 3", so a blank spoils a text id. DoubledId gives id 2
// nothing rather than either copy. TwoObjects gives nothing since neither object is chosen.
// ReasoningNeverEnds shows an unclosed think block hides all that follows it, while a closed one
// is passed over even when it holds braces.
INSTANTIATE_TEST_SUITE_P(Answers, ChatAnswerTest,
    ::testing::Values(AnswerCase { "TheObject", AllThree, Translated },
        AnswerCase { "BlanksAround", "\n  " + AllThree + "\n\n", Translated },
        AnswerCase { "OutOfOrder",
            R"({"translations":[{"id":3,"text":"C"},{"id":1,"text":"A"},{"id":2,"text":"B"}]})",
            Translated },
        AnswerCase { "BareArray",
            R"([{"id":2,"text":"B"},{"id":1,"text":"A"},{"id":3,"text":"C"}])", Translated },
        AnswerCase { "IdsAsTexts",
            R"({"translations":[{"id":"1","text":"A"},{"id":"2","text":"B"},{"id":" 3","text":"C"}]})",
            { "A", "B", std::nullopt } },
        AnswerCase { "MissingId", R"({"translations":[{"id":1,"text":"A"},{"id":3,"text":"C"}]})",
            { "A", std::nullopt, "C" } },
        AnswerCase { "DoubledId",
            R"({"translations":[{"id":1,"text":"A"},{"id":2,"text":"B"},{"id":2,"text":"B"},{"id":3,"text":"C"}]})",
            { "A", std::nullopt, "C" } },
        AnswerCase { "UnknownIdsPassedOver",
            R"({"translations":[{"id":0,"text":"Z"},{"id":1,"text":"A"},{"id":4,"text":"D"},{"id":-2,"text":"E"},{"id":2.5,"text":"F"},{"id":2,"text":"B"},{"id":3,"text":"C"}]})",
            Translated },
        AnswerCase { "NoIdAtAllIsNeverTakenByPosition",
            R"({"translations":[{"text":"A"},{"text":"B"},{"text":"C"}]})", Nothing },
        AnswerCase { "TextNotAText",
            R"({"translations":[{"id":1,"text":5},{"id":2,"text":"  "},{"id":3,"text":"C"}]})",
            { std::nullopt, std::nullopt, "C" } },
        AnswerCase { "ProseAndAFence",
            "Sure! Here they are {as asked}:\n```json\n" + AllThree + "\n```\nHope it helps.",
            Translated },
        AnswerCase { "QuoteInTheProse", "Here's the \"answer\": " + AllThree, Translated },
        AnswerCase { "BracesInsideTheStrings",
            R"(Result: {"translations":[{"id":1,"text":"a}{b"},{"id":2,"text":"\"}"},{"id":3,"text":"C"}]} done)",
            { "a}{b", "\"}", "C" } },
        AnswerCase { "TwoObjects", "First: " + AllThree + "\nBetter: " + AllThree, Nothing },
        AnswerCase { "CutShort", R"({"translations":[{"id":1,"text":"A"},{"id":2,)", Nothing },
        AnswerCase { "ProseOnly", "I cannot translate file names.", Nothing },
        AnswerCase { "Empty", "", Nothing },
        AnswerCase { "OtherObject", R"({"result":[{"id":1,"text":"A"}]})", Nothing },
        AnswerCase { "Reasoning", "<think>they want {\"translations\": []}</think>\n" + AllThree,
            Translated },
        AnswerCase { "ReasoningNeverEnds", "<think>" + AllThree, Nothing }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST(ChatAnswerTest, NoJsonGivesEveryNameNone)
{
    // With no JSON at all, every name is still listed, each without text.
    const ProviderReply reply = AnswersById(ThreeNames, std::nullopt);
    EXPECT_EQ(TextsOf(reply, ThreeNames), Nothing);
}

} // namespace
} // namespace talvik::test
