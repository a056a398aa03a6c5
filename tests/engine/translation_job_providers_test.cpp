#include "engine/memory/SharedMemory.h"
#include "engine/translation/TranslationBlock.h"
#include "engine/translation/TranslationJob.h"
#include "platform/ManualResetEvent.h"
#include "service/deepl/DeepLProvider.h"
#include "service/openai/OpenAiProvider.h"
#include "service/tencent/TencentProvider.h"
#include "support/NetworkEnvironment.h"
#include "support/NumberedEntries.h"
#include "support/RowStates.h"
#include "support/StandInDeepL.h"
#include "support/StandInOpenAi.h"
#include "support/StandInTencent.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talvik {
namespace {

using namespace std::chrono_literals;
using test::RowState;
using ::testing::ElementsAre;

constexpr auto RunLimit = 60s;

enum class Kind { OpenAi, Tencent, DeepL };

const char* NameOf(Kind kind)
{
    switch (kind) {
    case Kind::OpenAi:
        return "OpenAi";
    case Kind::Tencent:
        return "Tencent";
    case Kind::DeepL:
        return "DeepL";
    }
    return "";
}

// The three stand-ins, each on its own port, and a provider of each kind pointed at its own.
class ProviderRunTest : public ::testing::TestWithParam<Kind> {
protected:
    ProviderRunTest() { List->Replace(test::NumberedEntries(120)); }

    std::shared_ptr<const TranslationProvider> Provider(Kind kind) const
    {
        switch (kind) {
        case Kind::OpenAi: {
            OpenAiSettings settings;
            settings.Url = OpenAi.BaseUrl();
            settings.Model = test::StandInOpenAi::Model;
            settings.Key = OpenAi.Key();
            // As fast as the stand-in answers: the run's pace is the benches' business.
            settings.RequestsPerSecond = 100;
            return std::make_shared<OpenAiProvider>(std::move(settings));
        }
        case Kind::Tencent: {
            TencentSettings settings;
            settings.SecretId = test::StandInTencent::SecretId;
            settings.SecretKey = test::StandInTencent::SecretKey;
            settings.Url = Tencent.Url();
            return std::make_shared<TencentProvider>(std::move(settings));
        }
        case Kind::DeepL: {
            DeepLSettings settings;
            settings.Key = test::StandInDeepL::FreeKey;
            settings.Url = DeepL.BaseUrl();
            return std::make_shared<DeepLProvider>(std::move(settings));
        }
        }
        return nullptr;
    }

    test::StandInHost& Server(Kind kind)
    {
        switch (kind) {
        case Kind::OpenAi:
            return OpenAi.Server();
        case Kind::Tencent:
            return Tencent.Server();
        case Kind::DeepL:
            break;
        }
        return DeepL.Server();
    }

    RunOrder Order(Kind kind, LanguagePair languages = { "en", "zh" }) const
    {
        RunOrder order;
        order.Service = Provider(kind);
        order.Languages = std::move(languages);
        order.Memory = Memory;
        return order;
    }

    // Runs the order to its end; the waits seen are this run's alone.
    JobOutcome Run(RunOrder order)
    {
        {
            std::lock_guard guard(Lock);
            Waits.clear();
        }
        JobTiming timing;
        timing.AdjustWait = [this](std::chrono::milliseconds planned) {
            std::lock_guard guard(Lock);
            Waits.push_back(planned);
            return 0ms;
        };
        ManualResetEvent ended;
        JobOutcome outcome;
        TranslationJob job({}, std::move(timing), {}, [&](const JobOutcome& result) {
            outcome = result;
            ended.Set();
        });
        EXPECT_EQ(job.Start(List, std::move(order)), JobStart::Started);
        EXPECT_TRUE(ended.WaitFor(RunLimit)) << "the run did not end";
        return outcome;
    }

    std::vector<std::chrono::milliseconds> WaitsSeen()
    {
        std::lock_guard guard(Lock);
        return Waits;
    }

    static RowState TranslatedRow(std::size_t row)
    {
        return { StatusTranslated, TextColour::Black, "译:name " + std::to_string(row) };
    }

    test::StandInOpenAi OpenAi;
    test::StandInTencent Tencent;
    test::StandInDeepL DeepL;
    std::shared_ptr<FileList> List = std::make_shared<FileList>();
    std::shared_ptr<SharedMemory> Memory;
    std::mutex Lock;
    std::vector<std::chrono::milliseconds> Waits;
};

TEST_P(ProviderRunTest, TranslatesEveryRowWithinTheProvidersLimits)
{
    const Kind kind = GetParam();
    const JobOutcome outcome = Run(Order(kind));

    EXPECT_EQ(outcome.End, JobEnd::Finished);
    EXPECT_EQ(outcome.Counts.Translated, 120u);
    for (std::size_t row = 1; row <= 120; ++row)
        EXPECT_EQ(test::StateOfRow(*List, row), TranslatedRow(row)) << "row " << row;
    // 120 short names: the names a request may carry decide the blocks, 100 rows a block at most.
    const std::size_t perRequest
        = std::min<std::size_t>(Provider(kind)->Limits().NamesPerRequest, 100);
    EXPECT_EQ(Server(kind).RequestCount(), (120 + perRequest - 1) / perRequest);
}

INSTANTIATE_TEST_SUITE_P(Providers, ProviderRunTest,
    ::testing::Values(Kind::OpenAi, Kind::Tencent, Kind::DeepL),
    [](const auto& paramInfo) { return std::string(NameOf(paramInfo.param)); });

// A model takes every language of the lists; the two services lack some.
using LackingLanguageTest = ProviderRunTest;

TEST_P(LackingLanguageTest, FailsTheRunBeforeAnythingIsSent)
{
    const Kind kind = GetParam();
    // Classical Chinese: neither has it.
    const JobOutcome outcome = Run(Order(kind, { "en", "wyw" }));

    EXPECT_EQ(outcome.End, JobEnd::Stopped);
    EXPECT_NE(outcome.Failure, "");
    EXPECT_EQ(Server(kind).RequestCount(), 0u);
    EXPECT_EQ(test::StateOfRow(*List, 1), test::Fresh);
}

INSTANTIATE_TEST_SUITE_P(Providers, LackingLanguageTest,
    ::testing::Values(Kind::Tencent, Kind::DeepL),
    [](const auto& paramInfo) { return std::string(NameOf(paramInfo.param)); });

// Each answer goes to the row whose id it carries: an answer missing for one row leaves that row
// alone without a translation, and answers out of order still land on their own rows.
TEST_F(ProviderRunTest, AnOpenAiAnswerGoesToTheRowItsIdNames)
{
    List->Replace(test::NumberedEntries(5));
    OpenAi.Answers().Script({ test::OpenAiAnswer::Of(test::OpenAiAnswerKind::MissingId, 3) });
    Run(Order(Kind::OpenAi));
    const RowState missing { StatusNoTranslation, TextColour::Red, "" };
    EXPECT_THAT(test::StatesOfRows(*List),
        ElementsAre(
            TranslatedRow(1), TranslatedRow(2), missing, TranslatedRow(4), TranslatedRow(5)));

    OpenAi.Answers().Script({ test::OpenAiAnswer::Of(test::OpenAiAnswerKind::OutOfOrder) });
    Run(Order(Kind::OpenAi));
    EXPECT_THAT(test::StatesOfRows(*List),
        ElementsAre(TranslatedRow(1), TranslatedRow(2), TranslatedRow(3), TranslatedRow(4),
            TranslatedRow(5)));
}

// A failure that will not pass shows the provider's own text on every row of the block, at once;
// one that may pass is sent again after the wait the service asked for.
TEST_F(ProviderRunTest, FailuresShowTheProvidersTextAndRateLimitsWaitAsAsked)
{
    List->Replace(test::NumberedEntries(3));
    Tencent.Answers().Script({ test::TencentAnswer::Error("FailedOperation.NoFreeAmount") });
    Run(Order(Kind::Tencent));
    const RowState noAmount { "本月免费额度已用完", TextColour::Red, "" };
    EXPECT_THAT(test::StatesOfRows(*List), ElementsAre(noAmount, noAmount, noAmount));
    EXPECT_EQ(Tencent.Server().RequestCount(), 1u);

    test::DeepLAnswer slowDown = test::DeepLAnswer::RawReply(429, "{}");
    slowDown.Reply.Headers = { { "Retry-After", "7" } };
    DeepL.Answers().Script({ slowDown });
    const JobOutcome outcome = Run(Order(Kind::DeepL));
    EXPECT_EQ(outcome.Counts.Translated, 3u);
    EXPECT_THAT(test::StatesOfRows(*List),
        ElementsAre(TranslatedRow(1), TranslatedRow(2), TranslatedRow(3)));
    EXPECT_EQ(DeepL.Server().RequestCount(), 2u);
    ASSERT_FALSE(WaitsSeen().empty());
    EXPECT_EQ(WaitsSeen().front(), 7000ms);
}

// The memory answers a provider with what that provider gave, never with another's.
TEST_F(ProviderRunTest, TheMemoryKeepsEachProvidersAnswersApart)
{
    const test::TempFolder temp;
    Memory = std::make_shared<SharedMemory>(temp / "memory.db");
    List->Replace(test::NumberedEntries(4));
    EXPECT_EQ(Run(Order(Kind::OpenAi)).Counts.Translated, 4u);
    EXPECT_EQ(OpenAi.Server().RequestCount(), 1u);

    List->Replace(test::NumberedEntries(4));
    const JobOutcome deepL = Run(Order(Kind::DeepL));
    EXPECT_EQ(deepL.Counts.Remembered, 0u);
    EXPECT_EQ(DeepL.Server().RequestCount(), 1u);

    List->Replace(test::NumberedEntries(4));
    const JobOutcome again = Run(Order(Kind::OpenAi));
    EXPECT_EQ(again.Counts.Remembered, 4u);
    EXPECT_EQ(OpenAi.Server().RequestCount(), 1u);
    EXPECT_EQ(test::StateOfRow(*List, 2).Status, StatusRemembered);
}

} // namespace
} // namespace talvik
