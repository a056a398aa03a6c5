#include "engine/FileList.h"
#include "engine/ManualResetEvent.h"
#include "engine/TranslateRows.h"
#include "engine/TranslationBlock.h"
#include "engine/TranslationJob.h"
#include "service/ServiceVocabularies.h"
#include "support/NetworkEnvironment.h"
#include "support/StandInService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace talvik::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// Generous: a bound that only a hung run reaches.
constexpr auto RunLimit = 120s;

Strings NumberedNames(std::size_t count)
{
    Strings names;
    for (std::size_t i = 1; i <= count; ++i)
        names.push_back("file " + std::to_string(i));
    return names;
}

std::vector<FileEntry> Entries(
    const Strings& names, const std::string& status = "未翻译", const std::string& translation = "")
{
    std::vector<FileEntry> entries;
    for (const std::string& name : names) {
        FileEntry& entry = entries.emplace_back();
        entry.Status = status;
        entry.Directory = "/data";
        entry.OldName = name;
        entry.Extension = "txt";
        entry.TranslatedName = translation;
    }
    return entries;
}

// The lines of a sent block; every line, the last one included, must end with CR LF.
Strings SentLines(const std::string& q)
{
    Strings lines;
    std::size_t start = 0;
    while (start < q.size()) {
        const std::size_t end = q.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "block does not end with CR LF: " << q.substr(start);
            break;
        }
        lines.push_back(q.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct RowState {
    std::string Status;
    std::uint32_t Colour = ColourBlack;
    std::string Translation;

    bool operator==(const RowState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowState& state)
{
    return out << "{" << state.Status << ", " << state.Colour << ", \"" << state.Translation
               << "\"}";
}

RowState Translated(const std::string& name)
{
    return { StatusTranslated, ColourBlack, StandInService::TranslationOf(name) };
}

RowState FailedWith(const std::string& message)
{
    return { message, ColourRed, "" };
}

class TranslationJobTest : public ::testing::Test {
protected:
    // A job whose pauses are recorded, not slept, together with the number of requests the
    // service had seen by then; the stop check waits as long as given.
    std::unique_ptr<TranslationJob> MakeJob(std::chrono::milliseconds stopCheck = 0ms)
    {
        JobTiming timing;
        timing.StopCheckWait = stopCheck;
        timing.Sleep = [this](std::chrono::milliseconds length) {
            const std::size_t seen = Service.RequestCount();
            std::function<void()> action;
            {
                std::lock_guard guard(Lock);
                Pauses.emplace_back(length, seen);
                action = OnPause;
            }
            if (action)
                action();
        };
        return std::make_unique<TranslationJob>(
            [this](const JobProgressMessage& message) {
                std::lock_guard guard(Lock);
                Progress.push_back(message);
            },
            std::move(timing));
    }

    void Fill(const Strings& names, const std::string& translation = "")
    {
        List->Replace(Entries(names, "未翻译", translation));
    }

    void RunToEnd(TranslationJob& job, const ServiceAccess& access)
    {
        ASSERT_EQ(job.Start(List, access), JobStart::Started);
        ASSERT_TRUE(job.WaitUntilDone(RunLimit));
        EXPECT_FALSE(job.IsRunning());
    }

    RowState Row(std::size_t row) const
    {
        const std::optional<FileEntry> entry = List->Read(row);
        if (!entry) {
            ADD_FAILURE() << "row " << row << " is missing";
            return {};
        }
        return { entry->Status, entry->StatusColour, entry->TranslatedName };
    }

    std::vector<std::size_t> ProgressRows()
    {
        std::lock_guard guard(Lock);
        std::vector<std::size_t> rows;
        for (const JobProgressMessage& message : Progress)
            rows.push_back(message.LastRow);
        return rows;
    }

    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> RecordedPauses()
    {
        std::lock_guard guard(Lock);
        return Pauses;
    }

    void SetOnPause(std::function<void()> action)
    {
        std::lock_guard guard(Lock);
        OnPause = std::move(action);
    }

    std::vector<Strings> SentBlocks() const
    {
        std::vector<Strings> blocks;
        for (const RecordedRequest& request : Service.Requests())
            blocks.push_back(SentLines(request.Param("q")));
        return blocks;
    }

    StandInService Service;
    std::shared_ptr<FileList> List = std::make_shared<FileList>();

private:
    std::mutex Lock;
    std::vector<JobProgressMessage> Progress;
    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> Pauses;
    std::function<void()> OnPause;
};

TEST(JobTiming, DefaultsAreTheProgramsPauses)
{
    const JobTiming timing;
    EXPECT_EQ(timing.PauseBetweenRequests, 1000ms);
    EXPECT_EQ(timing.PauseAfterLastRequest, 10ms);
    EXPECT_EQ(timing.StopCheckWait, 10ms);
    EXPECT_EQ(JobBlockRows, 100u);
    EXPECT_EQ(JobProgressMessage::Number, 888);
}

struct CredentialsCase {
    std::string AppId;
    std::string AppKey;
    bool Complete;
};

class CredentialsTest : public ::testing::TestWithParam<CredentialsCase> { };

TEST_P(CredentialsTest, BothIdAndKeyAreNeeded)
{
    ServiceAccess access;
    access.AppId = GetParam().AppId;
    access.AppKey = GetParam().AppKey;
    EXPECT_EQ(HasCredentials(access), GetParam().Complete);
}

INSTANTIATE_TEST_SUITE_P(Cases, CredentialsTest,
    ::testing::Values(CredentialsCase { "", "", false }, CredentialsCase { "id", "", false },
        CredentialsCase { "", "key", false }, CredentialsCase { "id", "key", true },
        // Only an empty text counts as missing; a blank one is the service's to refuse.
        CredentialsCase { " ", " ", true }));

TEST(ManualResetEvent, StaysSetForEveryWaiterUntilReset)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(0ms));

    std::thread setter([&] { event.Set(); });
    event.Wait();
    setter.join();
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_TRUE(event.WaitFor(0ms));

    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(ManualResetEvent(true).IsSet());
}

TEST_F(TranslationJobTest, EmptyListSendsNothingAndEnds)
{
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), 0u);
    EXPECT_THAT(ProgressRows(), IsEmpty());
    EXPECT_THAT(RecordedPauses(), IsEmpty());
}

// A list of Rows names, and the sizes of the blocks it must go out in.
struct BlockCase {
    std::size_t Rows;
    std::vector<std::size_t> BlockSizes;
};

std::ostream& operator<<(std::ostream& out, const BlockCase& c)
{
    return out << c.Rows << " rows";
}

class BlockTest : public TranslationJobTest, public ::testing::WithParamInterface<BlockCase> { };

TEST_P(BlockTest, SendsBlocksOfAHundredWithPausesAndProgress)
{
    const Strings names = NumberedNames(GetParam().Rows);
    Fill(names, "earlier");
    const ListGeneration generation = List->Generation();
    auto job = MakeJob();
    RunToEnd(*job, Service.Access("auto", "zh"));

    const std::vector<std::size_t>& sizes = GetParam().BlockSizes;
    const std::vector<Strings> blocks = SentBlocks();
    ASSERT_EQ(blocks.size(), sizes.size());
    std::size_t next = 0;
    std::vector<std::size_t> lastRows;
    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> pauses;
    for (std::size_t b = 0; b < sizes.size(); ++b) {
        const Strings expected(names.begin() + next, names.begin() + next + sizes[b]);
        EXPECT_EQ(blocks[b], expected) << "block " << b;
        next += sizes[b];
        lastRows.push_back(next);
        // Every request is followed by its pause before the next one goes out.
        pauses.emplace_back(b + 1 < sizes.size() ? 1000ms : 10ms, b + 1);
    }
    for (const RecordedRequest& request : Service.Requests()) {
        EXPECT_EQ(request.Param("from"), "auto");
        EXPECT_EQ(request.Param("to"), "zh");
    }
    EXPECT_EQ(ProgressRows(), lastRows);
    EXPECT_EQ(RecordedPauses(), pauses);
    for (std::size_t row = 1; row <= names.size(); ++row)
        EXPECT_EQ(Row(row), Translated(names[row - 1])) << "row " << row;
    EXPECT_EQ(List->Generation(), generation);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockTest,
    ::testing::Values(BlockCase { 1, { 1 } }, BlockCase { 100, { 100 } },
        BlockCase { 101, { 100, 1 } }, BlockCase { 250, { 100, 100, 50 } }));

TEST_F(TranslationJobTest, ProgressNamesTheGenerationOfTheRun)
{
    Fill(NumberedNames(3));
    const ListGeneration generation = List->Generation();
    std::vector<JobProgressMessage> seen;
    std::mutex lock;
    JobTiming timing;
    timing.StopCheckWait = 0ms;
    timing.Sleep = [](std::chrono::milliseconds) {};
    TranslationJob job(
        [&](const JobProgressMessage& message) {
            std::lock_guard guard(lock);
            seen.push_back(message);
        },
        timing);
    RunToEnd(job, Service.Access());

    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Generation, generation);
    EXPECT_EQ(seen[0].LastRow, 3u);
}

// The middle block of 250 rows gets this answer, the others are translated.
struct FailureCase {
    std::string Name;
    StandInAnswer Answer;
    std::string Message;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c)
{
    return out << c.Name;
}

class FailingBlockTest : public TranslationJobTest,
                         public ::testing::WithParamInterface<FailureCase> { };

TEST_P(FailingBlockTest, ShowsTheMessageInRedAndGoesOn)
{
    const Strings names = NumberedNames(250);
    Fill(names, "earlier");
    Service.Script({ StandInAnswer::Of(StandInKind::Translate), GetParam().Answer });
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), 3u);
    EXPECT_EQ(ProgressRows(), (std::vector<std::size_t> { 100, 200, 250 }));
    for (std::size_t row = 1; row <= 250; ++row) {
        const RowState expected
            = row > 100 && row <= 200 ? FailedWith(GetParam().Message) : Translated(names[row - 1]);
        EXPECT_EQ(Row(row), expected) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FailingBlockTest,
    ::testing::Values(FailureCase { "ServiceError", StandInAnswer::Error("54003", true),
                          ServiceErrorMessage(54003) },
        FailureCase {
            "HttpStatus", StandInAnswer::RawReply(503, "busy", "text/plain"), "网络访问错误:503" },
        FailureCase { "SameLanguage", StandInAnswer::Of(StandInKind::SameLanguage), "源语言相同" },
        FailureCase { "NotJson", StandInAnswer::RawReply(200, "<html></html>", "text/html"),
            "JSON对象创建失败" }),
    [](const auto& info) { return info.param.Name; });

TEST_F(TranslationJobTest, SecondRunTurnsRedRowsBlackAgain)
{
    const Strings names = NumberedNames(3);
    Fill(names);
    auto job = MakeJob();
    Service.SetAnswer(StandInAnswer::Error("52003", false));
    RunToEnd(*job, Service.Access());
    for (std::size_t row = 1; row <= 3; ++row)
        ASSERT_EQ(Row(row), FailedWith(ServiceErrorMessage(52003)));

    Service.SetAnswer(StandInAnswer::Of(StandInKind::Translate));
    RunToEnd(*job, Service.Access());
    for (std::size_t row = 1; row <= 3; ++row)
        EXPECT_EQ(Row(row), Translated(names[row - 1])) << "row " << row;
    EXPECT_EQ(Service.RequestCount(), 2u);
}

TEST_F(TranslationJobTest, BlankNamesAreNotSentAndGetAnEmptyTranslation)
{
    Fill({ "alpha", "", "  \t", "beta" }, "earlier");
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_THAT(SentBlocks(), ElementsAre(Strings { "alpha", "beta" }));
    EXPECT_EQ(Row(1), Translated("alpha"));
    EXPECT_EQ(Row(2), (RowState { StatusTranslated, ColourBlack, "" }));
    EXPECT_EQ(Row(3), (RowState { StatusTranslated, ColourBlack, "" }));
    EXPECT_EQ(Row(4), Translated("beta"));
}

TEST_F(TranslationJobTest, BlockOfBlankNamesOnlySendsNoRequest)
{
    Fill({ "", " " }, "earlier");
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), 0u);
    EXPECT_THAT(RecordedPauses(), IsEmpty());
    EXPECT_EQ(ProgressRows(), std::vector<std::size_t> { 2 });
    EXPECT_EQ(Row(1), (RowState { StatusTranslated, ColourBlack, "" }));
    EXPECT_EQ(Row(2), (RowState { StatusTranslated, ColourBlack, "" }));
}

TEST_F(TranslationJobTest, NameWithLineBreaksGoesOutAsOneLine)
{
    Fill({ "first\r\nsecond", "x\ny", "z\r" });
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_THAT(SentBlocks(), ElementsAre(Strings { "first  second", "x y", "z " }));
    EXPECT_EQ(Row(1), Translated("first  second"));
    EXPECT_EQ(Row(2), Translated("x y"));
    EXPECT_EQ(Row(3), Translated("z "));
    // Only the sent text changes; the row keeps its name.
    EXPECT_EQ(List->Read(1)->OldName, "first\r\nsecond");
}

// A reply that does not answer every line once, in order: each row gets its own translation
// or a failure, never another row's.
struct MismatchCase {
    std::string Name;
    Strings Names;
    StandInAnswer Answer;
    std::vector<RowState> Rows;
};

std::ostream& operator<<(std::ostream& out, const MismatchCase& c)
{
    return out << c.Name;
}

StandInAnswer Reply(const std::string& elements)
{
    return StandInAnswer::RawReply(
        200, R"({"from":"en","to":"zh","trans_result":[)" + elements + "]}");
}

const RowState NoTranslation { StatusNoTranslation, ColourRed, "" };

class MismatchTest : public TranslationJobTest,
                     public ::testing::WithParamInterface<MismatchCase> { };

TEST_P(MismatchTest, NoTranslationLandsOnAnotherRow)
{
    Fill(GetParam().Names, "earlier");
    Service.SetAnswer(GetParam().Answer);
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    ASSERT_EQ(Service.RequestCount(), 1u);
    std::vector<RowState> rows;
    for (std::size_t row = 1; row <= GetParam().Names.size(); ++row)
        rows.push_back(Row(row));
    EXPECT_THAT(rows, ElementsAreArray(GetParam().Rows));
}

const Strings FourNames { "alpha", "beta", "gamma", "delta" };

INSTANTIATE_TEST_SUITE_P(Replies, MismatchTest,
    ::testing::Values(
        MismatchCase { "MissingLine", FourNames,
            [] {
                StandInAnswer answer = StandInAnswer::Of(StandInKind::SkipLine);
                answer.SkipLine = 1;
                return answer;
            }(),
            { Translated("alpha"), NoTranslation, Translated("gamma"), Translated("delta") } },
        MismatchCase { "FewerResults", FourNames, StandInAnswer::Of(StandInKind::FewerResults),
            { Translated("alpha"), Translated("beta"), Translated("gamma"), NoTranslation } },
        MismatchCase { "MoreResults", FourNames, StandInAnswer::Of(StandInKind::MoreResults),
            { Translated("alpha"), Translated("beta"), Translated("gamma"), Translated("delta") } },
        MismatchCase { "FewerWithoutSource", FourNames,
            Reply(R"({"dst":"A"},{"dst":"B"},{"dst":"C"})"),
            { NoTranslation, NoTranslation, NoTranslation, NoTranslation } },
        MismatchCase { "SourceTrimmedByService", { " alpha ", "beta", "gamma" },
            Reply(R"({"src":"alpha","dst":"A"},{"src":"gamma","dst":"G"})"),
            { { StatusTranslated, ColourBlack, "A" }, NoTranslation,
                { StatusTranslated, ColourBlack, "G" } } },
        MismatchCase { "RepeatedNames", { "same", "other", "same" },
            Reply(R"({"src":"other","dst":"O"},{"src":"same","dst":"S"})"),
            { { StatusTranslated, ColourBlack, "S" }, { StatusTranslated, ColourBlack, "O" },
                NoTranslation } },
        MismatchCase { "NoResults", { "alpha", "beta" },
            StandInAnswer::Of(StandInKind::NoTransResult), { NoTranslation, NoTranslation } },
        // As many results as lines: they belong to the lines in order, whatever "src" says.
        MismatchCase { "SameCountMapsInOrder", { "alpha", "beta" },
            Reply(R"({"src":"x","dst":"A"},{"dst":"B"})"),
            { { StatusTranslated, ColourBlack, "A" }, { StatusTranslated, ColourBlack, "B" } } }),
    [](const auto& info) { return info.param.Name; });

TEST_F(TranslationJobTest, StopWhileGatheringEndsBeforeTheNextRow)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    auto job = MakeJob();
    List->SetListener([&](const ListChange& change) {
        if (change.Kind == ListChangeKind::RowsChanged && change.FirstRow == 150
            && change.LastRow == 150)
            job->RequestStop();
    });
    RunToEnd(*job, Service.Access());
    List->SetListener(nullptr);

    EXPECT_EQ(Service.RequestCount(), 1u);
    EXPECT_EQ(ProgressRows(), std::vector<std::size_t> { 100 });
    for (std::size_t row = 1; row <= 250; ++row) {
        const RowState expected = row <= 100 ? Translated(names[row - 1])
            : row <= 150                     ? RowState { StatusTranslating, ColourBlack, "" }
                                             : RowState { "未翻译", ColourBlack, "" };
        EXPECT_EQ(Row(row), expected) << "row " << row;
    }
}

TEST_F(TranslationJobTest, StopCheckIsAWaitThatAStopCutsShort)
{
    Fill(NumberedNames(3));
    // Without the stop the first check alone would outlast the test.
    auto job = MakeJob(std::chrono::hours(1));
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    EXPECT_TRUE(job->IsRunning());
    job->StopTranslation();

    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(Service.RequestCount(), 0u);
    EXPECT_EQ(Row(1), (RowState { "未翻译", ColourBlack, "" }));
}

TEST_F(TranslationJobTest, StopReturnsOnceTheRequestInFlightHasEnded)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    Service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));

    // Asked before the reply comes, so the worker must not go past its block.
    job->RequestStop();
    std::future<void> stopped = std::async(std::launch::async, [&] { job->StopTranslation(); });
    // The worker sits in the held request, so the stop cannot have returned yet.
    EXPECT_EQ(stopped.wait_for(0ms), std::future_status::timeout);
    Service.ReleaseHeld();
    stopped.get();

    // The request, its rows, its pause and its progress all came before the stop returned.
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(Service.RequestCount(), 1u);
    EXPECT_EQ(ProgressRows(), std::vector<std::size_t> { 100 });
    EXPECT_EQ(RecordedPauses().size(), 1u);
    EXPECT_EQ(Row(100), Translated(names[99]));
    EXPECT_EQ(Row(101), (RowState { "未翻译", ColourBlack, "" }));
}

TEST_F(TranslationJobTest, StopWithoutRunReturnsAndTheNextStartClearsIt)
{
    Fill(NumberedNames(2));
    auto job = MakeJob();
    job->StopTranslation();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), 1u);
    EXPECT_EQ(Row(2), Translated("file 2"));
}

TEST_F(TranslationJobTest, ServiceThatStopsAnsweringFailsItsBlockAndTheRunEnds)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    Service.Script(
        { StandInAnswer::Of(StandInKind::Translate), StandInAnswer::Of(StandInKind::Hold) });
    ServiceAccess access = Service.Access();
    access.Limits.TransferTimeoutMs = 300;
    auto job = MakeJob();
    RunToEnd(*job, access);

    EXPECT_EQ(Service.RequestCount(), 3u);
    EXPECT_EQ(Row(100), Translated(names[99]));
    EXPECT_EQ(Row(150), FailedWith("网络访问错误:0"));
    EXPECT_EQ(Row(250), Translated(names[249]));
}

enum class ListAction { Clear, Replace };
enum class ActionTime { DuringRequest, AfterFirstBlock };

struct ListChangeCase {
    std::string Name;
    ListAction Action;
    ActionTime Time;
};

std::ostream& operator<<(std::ostream& out, const ListChangeCase& c)
{
    return out << c.Name;
}

class ListChangeTest : public TranslationJobTest,
                       public ::testing::WithParamInterface<ListChangeCase> { };

TEST_P(ListChangeTest, NewListIsNeverTouchedByTheOldRun)
{
    Fill(NumberedNames(250));
    const Strings newNames = { "new one", "new two", "new three" };
    auto change = [&] {
        if (GetParam().Action == ListAction::Clear)
            List->Clear();
        else
            List->Replace(Entries(newNames, "mine", "kept"));
    };
    auto job = MakeJob();
    if (GetParam().Time == ActionTime::AfterFirstBlock)
        SetOnPause(change);
    else
        Service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));

    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    if (GetParam().Time == ActionTime::DuringRequest) {
        ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));
        change();
        Service.ReleaseHeld();
    }
    ASSERT_TRUE(job->WaitUntilDone(RunLimit));

    // No request for a list that is gone.
    EXPECT_EQ(Service.RequestCount(), 1u);
    if (GetParam().Action == ListAction::Clear) {
        EXPECT_EQ(List->Count(), 0u);
        return;
    }
    ASSERT_EQ(List->Count(), newNames.size());
    for (std::size_t row = 1; row <= newNames.size(); ++row)
        EXPECT_EQ(Row(row), (RowState { "mine", ColourBlack, "kept" })) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Changes, ListChangeTest,
    ::testing::Values(
        ListChangeCase { "ClearDuringRequest", ListAction::Clear, ActionTime::DuringRequest },
        ListChangeCase { "ReplaceDuringRequest", ListAction::Replace, ActionTime::DuringRequest },
        ListChangeCase { "ClearAfterFirstBlock", ListAction::Clear, ActionTime::AfterFirstBlock },
        ListChangeCase {
            "ReplaceAfterFirstBlock", ListAction::Replace, ActionTime::AfterFirstBlock }),
    [](const auto& info) { return info.param.Name; });

TEST_F(TranslationJobTest, SecondStartWhileRunningAddsNoWorker)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    auto other = std::make_shared<FileList>();
    other->Replace(Entries({ "other" }));
    Service.Script({ StandInAnswer::Of(StandInKind::Hold) });
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));

    // The second start brings other access and another list; the running worker keeps its own.
    ServiceAccess wrong = Service.Access();
    wrong.AppKey = "not the key";
    EXPECT_EQ(job->Start(other, wrong), JobStart::AlreadyRunning);
    Service.ReleaseHeld();
    ASSERT_TRUE(job->WaitUntilDone(RunLimit));

    EXPECT_EQ(Service.RequestCount(), 3u);
    EXPECT_EQ(Row(250), Translated(names[249]));
    EXPECT_EQ(other->Read(1)->Status, "未翻译");

    // The list of the refused start is the one the next worker takes.
    ASSERT_EQ(job->Start(other, Service.Access()), JobStart::Started);
    ASSERT_TRUE(job->WaitUntilDone(RunLimit));
    EXPECT_EQ(other->Read(1)->Status, StatusTranslated);
}

TEST_F(TranslationJobTest, DestroyingTheJobDuringARunEndsTheWorkerFirst)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    Service.Script({ StandInAnswer::Of(StandInKind::Hold) });
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));

    // The stop is asked for first so that the worker ends after this block, whenever the
    // destructor gets to run; the destructor asks again and then has to wait for the block.
    job->RequestStop();
    std::future<void> destroyed = std::async(std::launch::async, [&] { job.reset(); });
    EXPECT_EQ(destroyed.wait_for(0ms), std::future_status::timeout);
    Service.ReleaseHeld();
    destroyed.get();

    // Everything the worker does for its block happened before the job was gone.
    EXPECT_EQ(Service.RequestCount(), 1u);
    EXPECT_EQ(ProgressRows(), std::vector<std::size_t> { 100 });
    EXPECT_EQ(RecordedPauses().size(), 1u);
    EXPECT_EQ(Row(100), Translated(names[99]));
}

TEST_F(TranslationJobTest, DestroyingTheJobWhileItWaitsBetweenRowsReturns)
{
    Fill(NumberedNames(3));
    auto job = MakeJob(std::chrono::hours(1));
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    job.reset();
    EXPECT_EQ(Service.RequestCount(), 0u);
}

// The user-interface thread edits, replaces and clears the list while the worker runs; under
// ThreadSanitizer this is the test that proves the cells are shared safely.
TEST_F(TranslationJobTest, RunSharesTheListSafelyWithAnEditingThread)
{
    const Strings names = NumberedNames(1000);
    Fill(names);
    const ListGeneration first = List->Generation();
    std::atomic<std::size_t> notices = 0;
    List->SetListener([&](const ListChange& change) {
        // Like the grid's model: every notice reads the rows it names.
        for (std::size_t row = change.FirstRow; row <= change.LastRow && row != 0; ++row)
            List->Read(change.Generation, row);
        ++notices;
    });
    // The third request is held: the editor replaces the list while it is in flight.
    Service.Script({ StandInAnswer::Of(StandInKind::Translate),
        StandInAnswer::Of(StandInKind::Translate), StandInAnswer::Of(StandInKind::Hold) });
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);

    std::thread editor([&] {
        // Edits of the first list while the worker reads and writes it.
        for (std::size_t i = 0; Service.HeldCount() == 0 && job->IsRunning(); ++i) {
            const std::size_t row = 1 + (i * 7) % names.size();
            List->SetCell(first, row, FileColumn::TranslatedName, "edited");
            List->SetCell(first, row, FileColumn::OldName, names[row - 1]);
            List->Read(row);
        }
        List->Clear();
        List->Replace(Entries(NumberedNames(5), "新列表"));
        Service.ReleaseHeld();
        const ListGeneration last = List->Generation();
        while (job->IsRunning())
            List->SetCell(last, 1, FileColumn::TranslatedName, "edited");
    });
    ASSERT_TRUE(job->WaitUntilDone(RunLimit));
    editor.join();
    List->SetListener(nullptr);

    EXPECT_GT(notices.load(), 0u);
    EXPECT_EQ(Service.RequestCount(), 3u);
    ASSERT_EQ(List->Count(), 5u);
    for (std::size_t row = 1; row <= 5; ++row)
        EXPECT_EQ(List->Read(row)->Status, "新列表") << "row " << row;
}

} // namespace
} // namespace talvik::test
