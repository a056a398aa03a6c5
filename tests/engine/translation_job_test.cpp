/*
 * Runs TranslationJob against a StandInService and a shared FileList, then checks what the service
 * received, what progress the worker reported, which pauses it planned and how every row ended.
 * The fixture receives progress messages and planned waits through callbacks that run on the
 * worker thread, so both go into vectors under one mutex that the test thread reads.
 * JobTiming.AdjustWait records every pause the worker plans and decides how long it really lasts:
 * no time at all by default, a chosen length when a test needs one, or an hour to give a stop a
 * fixed place to land. This lets the tests check batching, pacing and retries without real sleeps.
 * Parameterized suites cover block sizes, pace, character limits, line cleaning, failed and
 * retried blocks, mismatched replies, stops, list changes, repeated starts and refused thread
 * starts, each read back row by row.
 */
#include "engine/store/FileList.h"
#include "engine/translation/JobPacing_p.h"
#include "engine/translation/TranslationBlock.h"
#include "engine/translation/TranslationJob.h"
#include "platform/ManualResetEvent.h"
#include "service/ServiceVocabularies.h"
#include "support/JobDone.h"
#include "support/NetworkEnvironment.h"
#include "support/RowStates.h"
#include "support/SentLines.h"
#include "support/StandInService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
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
using Sizes = std::vector<std::size_t>;

// Generous: a bound that only a hung run reaches.
constexpr auto RunLimit = 120s;
// A wait that only a stop can end within a test's lifetime.
constexpr std::chrono::milliseconds Forever = std::chrono::hours(1);

// Names run from stem + "1" to stem + count, so the i-th name belongs to row i, matching the
// 1-based rows used throughout; a count of 0 gives an empty vector.
Strings NumberedNames(std::size_t count, const std::string& stem = "file ")
{
    Strings names;
    for (std::size_t i = 1; i <= count; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

// The state a row gets when the reply holds no usable translation for it: the no-translation
// status, red, and an empty translated name.
const RowState NoTranslation { StatusNoTranslation, TextColour::Red, "" };

// The translation text comes from StandInService::TranslationOf, so the expectation follows
// whatever text the service produces for a name.
RowState Translated(const std::string& name)
{
    return { StatusTranslated, TextColour::Black, StandInService::TranslationOf(name) };
}

// Used for hand-written replies, where the expected text is the dst given in the reply, or empty
// for blank names and null elements.
RowState TranslatedAs(const std::string& translation)
{
    return { StatusTranslated, TextColour::Black, translation };
}

// A failed row carries the error message as its status, in red, with the translated name cleared.
RowState FailedWith(const std::string& message)
{
    return { message, TextColour::Red, "" };
}

// Each entry gets directory /data and extension txt, and takes its status, colour and translated
// name from state; the default state is Fresh.
std::vector<FileEntry> Entries(const Strings& names, const RowState& state = Fresh)
{
    std::vector<FileEntry> entries;
    for (const std::string& name : names) {
        FileEntry& entry = entries.emplace_back();
        entry.Status = state.Status;
        entry.StatusColour = state.Colour;
        entry.Directory = "/data";
        entry.OldName = name;
        entry.Extension = "txt";
        entry.TranslatedName = state.Translation;
    }
    return entries;
}

// Wraps comma-separated trans_result elements in a status-200 body with from "en" and to "zh", so
// a case writes only the elements it varies; the elements must be valid members of a JSON array.
StandInAnswer Reply(const std::string& elements)
{
    return StandInAnswer::RawReply(
        200, R"({"from":"en","to":"zh","trans_result":[)" + elements + "]}");
}

// One wait the worker made: how long it planned to wait, and how many requests the service
// had seen by then.
struct PlannedWait {
    std::chrono::milliseconds Length;
    // Read when AdjustWait runs, so a value of n means the wait follows the n-th request the
    // service saw.
    std::size_t Requests;

    // Defaulted equality lets whole vectors of waits be compared in one expectation.
    bool operator==(const PlannedWait&) const = default;
};

// Prints a wait in gtest failure output, e.g. "1000 ms after 1".
std::ostream& operator<<(std::ostream& out, const PlannedWait& wait)
{
    return out << wait.Length.count() << " ms after " << wait.Requests;
}

// Owns the service, the shared list and everything the worker reports, so each test can start a
// job and then read back what it did.
class TranslationJobTest : public ::testing::Test {
protected:
    // A job whose waits are recorded and, unless WaitInstead says otherwise, not waited at all.
    std::unique_ptr<TranslationJob> MakeJob(WorkerStarter startWorker = {})
    {
        // AdjustWait is called on the worker thread for each planned pause; it records the length
        // together with the request count at that moment and returns the length the worker
        // actually waits.
        JobTiming timing;
        timing.AdjustWait = [this](std::chrono::milliseconds planned) {
            const PlannedWait wait { planned, Service.RequestCount() };
            // WaitInstead is copied under the lock and called outside it, so a callback that
            // blocks for an hour or changes the list does not hold Lock while the test thread
            // reads progress or waits.
            std::function<std::chrono::milliseconds(const PlannedWait&)> instead;
            {
                std::lock_guard guard(Lock);
                Waits.push_back(wait);
                instead = WaitInstead;
            }
            // With no WaitInstead every pause lasts 0 ms, so runs of many blocks finish quickly
            // while their planned lengths are still checked.
            return instead ? instead(wait) : 0ms;
        };
        return std::make_unique<TranslationJob>(
            [this](const JobProgressMessage& message) {
                std::lock_guard guard(Lock);
                Progress.push_back(message);
            },
            std::move(timing), std::move(startWorker));
    }

    // Replaces the whole list; tests that compare generations read List->Generation() after
    // calling this.
    void Fill(const Strings& names, const RowState& state = Fresh)
    {
        List->Replace(Entries(names, state));
    }

    // Blocks until the worker is done or RunLimit passes, and requires IsRunning to be false once
    // it is. The ASSERTs end only this helper, so a failed start still lets the caller's own
    // checks run.
    void RunToEnd(TranslationJob& job, const ServiceAccess& access)
    {
        ASSERT_EQ(job.Start(List, access), JobStart::Started);
        ASSERT_TRUE(WaitUntilJobDone(job, RunLimit));
        EXPECT_FALSE(job.IsRunning());
    }

    // Rows are 1-based; the overload that takes a list reads a list other than the fixture's own.
    RowState Row(std::size_t row, const FileList& list) const { return StateOfRow(list, row); }
    RowState Row(std::size_t row) const { return StateOfRow(*List, row); }
    std::vector<RowState> Rows() const { return StatesOfRows(*List); }

    // Gives the LastRow of each progress message in order: the last row covered by each block that
    // finished.
    Sizes ProgressRows()
    {
        std::lock_guard guard(Lock);
        Sizes rows;
        for (const JobProgressMessage& message : Progress)
            rows.push_back(message.LastRow);
        return rows;
    }

    // Copies the messages under the lock so the caller can inspect them while the worker may still
    // append.
    std::vector<JobProgressMessage> ProgressMessages()
    {
        std::lock_guard guard(Lock);
        return Progress;
    }

    // Returns a copy for the same reason: the worker may still be writing waits.
    std::vector<PlannedWait> RecordedWaits()
    {
        std::lock_guard guard(Lock);
        return Waits;
    }

    // How long the worker really waits instead of a planned wait; by default not at all.
    void SetWaitInstead(std::function<std::chrono::milliseconds(const PlannedWait&)> instead)
    {
        std::lock_guard guard(Lock);
        WaitInstead = std::move(instead);
    }

    // Splits the q parameter of each recorded request back into lines with SentLines, giving one
    // vector per request in sending order.
    std::vector<Strings> SentBlocks() const
    {
        std::vector<Strings> blocks;
        for (const RecordedRequest& request : Service.Requests())
            blocks.push_back(SentLines(request.Param("q")));
        return blocks;
    }

    // Line counts of the sent blocks, e.g. {100, 100, 50} for 250 short names.
    Sizes SentBlockSizes() const
    {
        Sizes sizes;
        for (const Strings& block : SentBlocks())
            sizes.push_back(block.size());
        return sizes;
    }

    StandInService Service;
    // Shared with the job through Start, so the job and the test work on the same rows.
    std::shared_ptr<FileList> List = std::make_shared<FileList>();

private:
    // Guards Progress, Waits and WaitInstead, which the worker thread writes and the test thread
    // reads.
    std::mutex Lock;
    std::vector<JobProgressMessage> Progress;
    std::vector<PlannedWait> Waits;
    std::function<std::chrono::milliseconds(const PlannedWait&)> WaitInstead;
};

// With no rows the run sends no request, reports no progress and plans no pause, not even the
// pause after the last request.
TEST_F(TranslationJobTest, EmptyListSendsNothingAndEnds)
{
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), 0u);
    EXPECT_THAT(ProgressRows(), IsEmpty());
    EXPECT_THAT(RecordedWaits(), IsEmpty());
}

// A list of Rows names, and the sizes of the blocks it must go out in.
struct BlockCase {
    // Number of rows in the list.
    std::size_t Rows;
    // The line count each request must carry, in sending order.
    Sizes BlockSizes;
};

// Names the case in gtest output.
std::ostream& operator<<(std::ostream& out, const BlockCase& c)
{
    return out << c.Rows << " rows";
}

class BlockTest : public TranslationJobTest, public ::testing::WithParamInterface<BlockCase> { };

TEST_P(BlockTest, SendsBlocksOfAHundredWithPausesAndProgress)
{
    const Strings names = NumberedNames(GetParam().Rows);
    Fill(names, { StatusNotTranslated, TextColour::Black, "earlier" });
    // Read before the run: the check at the end shows that the results were written into this
    // list, not into a replacement.
    const ListGeneration generation = List->Generation();
    auto job = MakeJob();
    RunToEnd(*job, Service.Access("auto", "zh"));

    const Sizes& sizes = GetParam().BlockSizes;
    const std::vector<Strings> blocks = SentBlocks();
    ASSERT_EQ(blocks.size(), sizes.size());
    std::size_t next = 0;
    Sizes lastRows;
    std::vector<PlannedWait> waits;
    for (std::size_t b = 0; b < sizes.size(); ++b) {
        // Block b must hold the next sizes[b] names in row order; for 250 rows the blocks hold
        // names 1-100, 101-200 and 201-250.
        const auto first = names.begin() + static_cast<std::ptrdiff_t>(next);
        const Strings expected(first, first + static_cast<std::ptrdiff_t>(sizes[b]));
        EXPECT_EQ(blocks[b], expected) << "block " << b;
        next += sizes[b];
        // The progress after block b names the running total as its last row, e.g. 100, 200, 250.
        lastRows.push_back(next);
        // Every request is followed by its pause before the next one goes out.
        waits.push_back({ b + 1 < sizes.size() ? 1000ms : 10ms, b + 1 });
    }
    // Every request carries the languages given to Service.Access, "auto" to "zh".
    for (const RecordedRequest& request : Service.Requests()) {
        EXPECT_EQ(request.Param("from"), "auto");
        EXPECT_EQ(request.Param("to"), "zh");
    }
    EXPECT_EQ(ProgressRows(), lastRows);
    EXPECT_EQ(RecordedWaits(), waits);
    for (std::size_t row = 1; row <= names.size(); ++row)
        EXPECT_EQ(Row(row), Translated(names[row - 1])) << "row " << row;
    EXPECT_EQ(List->Generation(), generation);
}

// The cases sit on both sides of the hundred-row limit: 100 rows make one block, 101 rows put one
// row into a second block.
INSTANTIATE_TEST_SUITE_P(Sizes, BlockTest,
    ::testing::Values(BlockCase { 1, { 1 } }, BlockCase { 100, { 100 } },
        BlockCase { 101, { 100, 1 } }, BlockCase { 250, { 100, 100, 50 } }));

TEST_F(TranslationJobTest, ProgressNamesTheGenerationOfTheRun)
{
    Fill(NumberedNames(3));
    const ListGeneration generation = List->Generation();
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    const std::vector<JobProgressMessage> messages = ProgressMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Generation, generation);
    EXPECT_EQ(messages[0].LastRow, 3u);
}

// The run setting for the pace, and the pause it gives between two requests.
struct PaceCase {
    // The value given to ServiceAccess before Start, including values outside the accepted range.
    int RequestsPerSecond;
    // The pause expected after every request except the last.
    std::chrono::milliseconds Pause;
};

std::ostream& operator<<(std::ostream& out, const PaceCase& c)
{
    return out << c.RequestsPerSecond << " per second";
}

class PaceTest : public TranslationJobTest, public ::testing::WithParamInterface<PaceCase> { };

TEST_P(PaceTest, PauseBetweenRequestsFollowsTheRate)
{
    Fill(NumberedNames(201));
    ServiceAccess access = Service.Access();
    access.RequestsPerSecond = GetParam().RequestsPerSecond;
    auto job = MakeJob();
    RunToEnd(*job, access);

    // The pause after the last request is PauseAfterLastRequest whatever the rate; only the pauses
    // between requests follow it.
    EXPECT_THAT(RecordedWaits(),
        ElementsAre(PlannedWait { GetParam().Pause, 1 }, PlannedWait { GetParam().Pause, 2 },
            PlannedWait { PauseAfterLastRequest, 3 }));
}

// The pause is 1000 ms divided by the rate with the fraction dropped (3 per second gives 333 ms).
// Rates below 1 count as 1 and rates above 100 count as 100, so 0 and -7 give 1000 ms and 500
// gives 10 ms.
INSTANTIATE_TEST_SUITE_P(Rates, PaceTest,
    ::testing::Values(PaceCase { 1, 1000ms }, PaceCase { 3, 333ms }, PaceCase { 4, 250ms },
        PaceCase { 100, 10ms },
        // Outside the service's plans: the nearest bound.
        PaceCase { 0, 1000ms }, PaceCase { -7, 1000ms }, PaceCase { 500, 10ms }));

TEST_F(TranslationJobTest, DefaultPaceIsOneRequestPerSecond)
{
    Fill(NumberedNames(101));
    ServiceAccess access = Service.Access();
    // Takes the rate from a default-constructed ServiceAccess, so the test checks that the
    // struct's default gives one second between requests.
    access.RequestsPerSecond = ServiceAccess().RequestsPerSecond;
    auto job = MakeJob();
    RunToEnd(*job, access);

    EXPECT_THAT(RecordedWaits(),
        ElementsAre(PlannedWait { 1000ms, 1 }, PlannedWait { PauseAfterLastRequest, 2 }));
}

// Names, the run's character setting, and the blocks they must go out in.
struct LengthCase {
    std::string Name;
    Strings Names;
    // Counted in characters, not bytes, as the CJK case shows.
    int CharactersPerRequest;
    Sizes BlockSizes;
};

std::ostream& operator<<(std::ostream& out, const LengthCase& c)
{
    return out << c.Name;
}

// Each name is piece repeated pieces times, with its last three bytes replaced by 100 + i % 900.
// Names stay distinct for up to 900 entries and keep the same length; with the three-byte piece
// "漢字" this replaces one character with three digits.
Strings Repeated(std::size_t count, const std::string& piece, std::size_t pieces)
{
    Strings names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        for (std::size_t p = 0; p < pieces; ++p)
            name += piece;
        // Distinct names, same length.
        name.replace(name.size() - 3, 3, std::to_string(100 + i % 900));
        names.push_back(name);
    }
    return names;
}

class LengthTest : public TranslationJobTest, public ::testing::WithParamInterface<LengthCase> { };

TEST_P(LengthTest, BlockEndsBeforeItsTextPassesTheLimit)
{
    const Strings& names = GetParam().Names;
    Fill(names);
    ServiceAccess access = Service.Access();
    access.CharactersPerRequest = GetParam().CharactersPerRequest;
    auto job = MakeJob();
    RunToEnd(*job, access);

    EXPECT_EQ(SentBlockSizes(), GetParam().BlockSizes);
    Sizes lastRows;
    std::size_t next = 0;
    for (std::size_t size : GetParam().BlockSizes)
        lastRows.push_back(next += size);
    EXPECT_EQ(ProgressRows(), lastRows);
    for (std::size_t row = 1; row <= names.size(); ++row)
        EXPECT_EQ(Row(row), Translated(names[row - 1])) << "row " << row;
}

// Each line counts its CR LF. For ExactlyAtTheLimit, 98 letters plus CR LF make 100, so ten lines
// fill 1,000 exactly and the eleventh goes into a new block. A 1,200-character name goes alone in
// its own block. A limit of 50 is raised to a floor that holds two 50-character lines but not
// three. A limit of 7000 is cut to a ceiling that holds 96 lines of 62 characters but not 97.
// Raising the character limit never lifts the hundred-row limit.
INSTANTIATE_TEST_SUITE_P(Limits, LengthTest,
    ::testing::Values(
        // 39 CJK characters, 3 digits and CR LF are 44 characters (but 122 bytes): 6 go
        // into 300.
        LengthCase { "LongCjkNames", Repeated(20, "漢字", 20), 300, { 6, 6, 6, 2 } },
        // 40 letters and CR LF: 23 go into the default 1,000 characters.
        LengthCase { "DefaultLimit", Repeated(30, "ab", 20), 1000, { 23, 7 } },
        LengthCase { "ExactlyAtTheLimit", Repeated(11, "x", 98), 1000, { 10, 1 } },
        LengthCase { "NameLongerThanTheLimitGoesAlone",
            { "alpha", "beta", std::string(1200, 'z'), "gamma" }, 1000, { 2, 1, 1 } },
        LengthCase { "BelowTheLeastTakesTheLeast", Repeated(4, "y", 48), 50, { 2, 2 } },
        LengthCase { "AboveTheMostTakesTheMost", Repeated(100, "w", 60), 7000, { 96, 4 } },
        LengthCase { "CountLimitStillHolds", NumberedNames(150), 6000, { 100, 50 } }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// Names in, lines sent and the rows' states out: what goes to the service is always one line of
// valid UTF-8 per name that is not blank; the row itself keeps its bytes.
struct LinesCase {
    std::string Name;
    Strings Names;
    // The lines expected in each request; an empty vector means no request at all.
    std::vector<Strings> Blocks;
    std::vector<RowState> Rows;
    // Expected LastRow of each progress message.
    Sizes Progress;
};

std::ostream& operator<<(std::ostream& out, const LinesCase& c)
{
    return out << c.Name;
}

class LinesTest : public TranslationJobTest, public ::testing::WithParamInterface<LinesCase> { };

TEST_P(LinesTest, SendsOneTextLinePerNameAndKeepsTheNames)
{
    Fill(GetParam().Names, { StatusNotTranslated, TextColour::Black, "earlier" });
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(SentBlocks(), GetParam().Blocks);
    EXPECT_THAT(Rows(), ElementsAreArray(GetParam().Rows));
    EXPECT_EQ(ProgressRows(), GetParam().Progress);
    for (std::size_t row = 1; row <= GetParam().Names.size(); ++row)
        EXPECT_EQ(List->Read(row)->OldName, GetParam().Names[row - 1]) << "row " << row;
}

// The bytes that take the place of a byte no accepted encoding can read, as the
// NamesThatAreNotUtf8 case expects for "b\xFF".
const std::string Replacement = "\xEF\xBF\xBD";

// Blank and whitespace-only names are left out of the request, and their rows end translated with
// empty text. A block with nothing to send makes no request but still reports progress up to its
// last row. Each CR and each LF becomes one space, so CR LF gives two spaces.
INSTANTIATE_TEST_SUITE_P(Names, LinesTest,
    ::testing::Values(
        LinesCase { "BlankNamesAreNotSent", { "alpha", "", "  \t", "beta" },
            { { "alpha", "beta" } },
            { Translated("alpha"), TranslatedAs(""), TranslatedAs(""), Translated("beta") },
            { 4 } },
        LinesCase { "BlockOfBlankNamesOnlySendsNothing", { "", " " }, {},
            { TranslatedAs(""), TranslatedAs("") }, { 2 } },
        LinesCase { "LineBreaksBecomeBlanks", { "first\r\nsecond", "x\ny", "z\r" },
            { { "first  second", "x y", "z " } },
            { Translated("first  second"), Translated("x y"), Translated("z ") }, { 3 } },
        // GB18030 names, as archives made on Chinese systems leave them, and bytes that are
        // neither: one such name must not spoil the signature of its whole block.
        LinesCase { "NamesThatAreNotUtf8", { "alpha", "\xD5\xD5\xC6\xAC_01", "b\xFF", "文件" },
            { { "alpha", "照片_01", "b" + Replacement, "文件" } },
            { Translated("alpha"), Translated("照片_01"), Translated("b" + Replacement),
                Translated("文件") },
            { 4 } }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// The middle block of 250 rows gets this answer, the others are translated.
struct FailureCase {
    std::string Name;
    // The answer scripted for the second request.
    StandInAnswer Answer;
    // The status text rows 101-200 must show.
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
    Fill(names, { StatusNotTranslated, TextColour::Black, "earlier" });
    Service.Script({ StandInAnswer::Of(StandInKind::Translate), GetParam().Answer });
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    // A failed block does not end the run: three requests go out, and progress is reported for all
    // three blocks, including the failed one.
    EXPECT_EQ(Service.RequestCount(), 3u);
    EXPECT_EQ(ProgressRows(), (Sizes { 100, 200, 250 }));
    for (std::size_t row = 1; row <= 250; ++row) {
        // Only the second block's rows, 101 to 200, show the message.
        const RowState expected
            = row > 100 && row <= 200 ? FailedWith(GetParam().Message) : Translated(names[row - 1]);
        EXPECT_EQ(Row(row), expected) << "row " << row;
    }
}

// ServiceErrorMessage gives the text expected for a code the message table knows. An unknown code
// still shows its number together with the reply's own error text, and an HTTP failure shows its
// status number.
INSTANTIATE_TEST_SUITE_P(Answers, FailingBlockTest,
    ::testing::Values(FailureCase { "ServiceError", StandInAnswer::Error("54004", true),
                          ServiceErrorMessage(54004) },
        // A code the table has no message for still shows a reason.
        FailureCase { "UnknownServiceError", StandInAnswer::Error("58004", true),
            "错误码:58004 stand-in error" },
        FailureCase {
            "HttpStatus", StandInAnswer::RawReply(503, "busy", "text/plain"), "网络访问错误:503" },
        FailureCase { "SameLanguage", StandInAnswer::Of(StandInKind::SameLanguage), "源语言相同" },
        FailureCase { "NotJson", StandInAnswer::RawReply(200, "<html></html>", "text/html"),
            "JSON对象创建失败" }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// A busy service: the block is sent again after 1 s and after 2 s before its rows show why.
struct RetryCase {
    std::string Name;
    // Scripted answers, one per request in order.
    std::vector<StandInAnswer> Answers;
    // Requests expected in all, retries included.
    std::size_t Requests;
    // Planned waits expected, retry waits included.
    std::vector<PlannedWait> Waits;
    // Whether the rows end translated or show Message.
    bool Translated;
    std::string Message;
};

std::ostream& operator<<(std::ostream& out, const RetryCase& c)
{
    return out << c.Name;
}

class RetryTest : public TranslationJobTest, public ::testing::WithParamInterface<RetryCase> { };

TEST_P(RetryTest, BusyServiceGetsTheBlockAgain)
{
    const Strings names = { "alpha", "beta", "gamma" };
    Fill(names, { StatusNotTranslated, TextColour::Black, "earlier" });
    Service.Script(GetParam().Answers);
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), GetParam().Requests);
    for (const Strings& block : SentBlocks())
        EXPECT_EQ(block, names);
    // Retry waits go through AdjustWait like pauses: 1000 ms after the first try, 2000 ms after
    // the second, then the pause after the last request.
    EXPECT_EQ(RecordedWaits(), GetParam().Waits);
    for (std::size_t row = 1; row <= names.size(); ++row) {
        EXPECT_EQ(Row(row),
            GetParam().Translated ? Translated(names[row - 1]) : FailedWith(GetParam().Message))
            << "row " << row;
    }
    // One progress message, however many tries the block took.
    EXPECT_EQ(ProgressRows(), Sizes { 3 });
}

// Answers shared by the retry, second-run and stop cases.
const StandInAnswer Busy = StandInAnswer::Error("54003", true);
const StandInAnswer Translation = StandInAnswer::Of(StandInKind::Translate);

// After three busy answers the rows show the message; the other two retried codes get one retry
// after 1000 ms. A refusal and an HTTP failure go to the rows after a single request, with only
// the final pause planned.
INSTANTIATE_TEST_SUITE_P(Answers, RetryTest,
    ::testing::Values(
        RetryCase { "BusyTwiceThenTranslated", { Busy, Busy, Translation }, 3,
            { { 1000ms, 1 }, { 2000ms, 2 }, { PauseAfterLastRequest, 3 } }, true, "" },
        RetryCase { "BusyThreeTimesShowsTheMessage", { Busy, Busy, Busy }, 3,
            { { 1000ms, 1 }, { 2000ms, 2 }, { PauseAfterLastRequest, 3 } }, false, "访问频率受限" },
        RetryCase { "TimedOutOnceThenTranslated",
            { StandInAnswer::Error("52001", false), Translation }, 2,
            { { 1000ms, 1 }, { PauseAfterLastRequest, 2 } }, true, "" },
        RetryCase { "SystemErrorOnceThenTranslated",
            { StandInAnswer::Error("52002", true), Translation }, 2,
            { { 1000ms, 1 }, { PauseAfterLastRequest, 2 } }, true, "" },
        RetryCase { "OtherRefusalIsShownAtOnce", { StandInAnswer::Error("54004", true) }, 1,
            { { PauseAfterLastRequest, 1 } }, false, "账户余额不足" },
        RetryCase { "NetworkFailureIsShownAtOnce",
            { StandInAnswer::RawReply(503, "busy", "text/plain") }, 1,
            { { PauseAfterLastRequest, 1 } }, false, "网络访问错误:503" }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST_F(TranslationJobTest, SecondRunTurnsRedRowsBlackAgain)
{
    const Strings names = NumberedNames(3);
    Fill(names);
    auto job = MakeJob();
    // SetAnswer answers every request, so the whole first run fails.
    Service.SetAnswer(StandInAnswer::Error("52003", false));
    RunToEnd(*job, Service.Access());
    for (std::size_t row = 1; row <= 3; ++row)
        ASSERT_EQ(Row(row), FailedWith(ServiceErrorMessage(52003)));

    Service.SetAnswer(Translation);
    RunToEnd(*job, Service.Access());
    for (std::size_t row = 1; row <= 3; ++row)
        EXPECT_EQ(Row(row), Translated(names[row - 1])) << "row " << row;
    // Three rows fit in one block, so each run sends exactly one request.
    EXPECT_EQ(Service.RequestCount(), 2u);
}

// A reply that does not answer every line once, in order: each row gets its own translation
// or a failure, never another row's.
struct MismatchCase {
    std::string Name;
    Strings Names;
    // The reply the service gives for the run's single request.
    StandInAnswer Answer;
    // Expected state of every row after the reply is applied.
    std::vector<RowState> Rows;
};

std::ostream& operator<<(std::ostream& out, const MismatchCase& c)
{
    return out << c.Name;
}

class MismatchTest : public TranslationJobTest,
                     public ::testing::WithParamInterface<MismatchCase> { };

TEST_P(MismatchTest, NoTranslationLandsOnAnotherRow)
{
    Fill(GetParam().Names, { StatusNotTranslated, TextColour::Black, "earlier" });
    Service.SetAnswer(GetParam().Answer);
    auto job = MakeJob();
    RunToEnd(*job, Service.Access());

    ASSERT_EQ(Service.RequestCount(), 1u);
    EXPECT_THAT(Rows(), ElementsAreArray(GetParam().Rows));
}

const Strings FourNames { "alpha", "beta", "gamma", "delta" };

// A result is placed by its src where it has one, and by its position only while nothing
// contradicts that. With three results for four lines and no src, nothing can be placed. A src of
// "alpha" still matches " alpha ". Of two rows named "same", only the first gets the single
// result. Extra results never spill onto other rows.
INSTANTIATE_TEST_SUITE_P(Replies, MismatchTest,
    ::testing::Values(
        MismatchCase { "MissingLine", FourNames,
            [] {
                StandInAnswer answer = StandInAnswer::Of(StandInKind::SkipLine);
                // Drops the reply line at index 1; the expected rows show that beta is the row
                // left without a translation.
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
            { TranslatedAs("A"), NoTranslation, TranslatedAs("G") } },
        MismatchCase { "RepeatedNames", { "same", "other", "same" },
            Reply(R"({"src":"other","dst":"O"},{"src":"same","dst":"S"})"),
            { TranslatedAs("S"), TranslatedAs("O"), NoTranslation } },
        MismatchCase { "NoResults", { "alpha", "beta" },
            StandInAnswer::Of(StandInKind::NoTransResult), { NoTranslation, NoTranslation } },
        // As many results as lines, but one line skipped and another split in two: position
        // would shift every row after the skip.
        MismatchCase { "SkippedAndSplitWithTheSameCount", { "alpha", "beta", "gamma, delta" },
            Reply(R"({"src":"alpha","dst":"A"},{"src":"gamma","dst":"G"},)"
                  R"({"src":"delta","dst":"D"})"),
            { TranslatedAs("A"), NoTranslation, NoTranslation } },
        MismatchCase { "SameCountWithAnotherSource", { "alpha", "beta" },
            Reply(R"({"src":"x","dst":"A"},{"dst":"B"})"), { NoTranslation, NoTranslation } },
        // Results without "src" say nothing against their places.
        MismatchCase { "SameCountWithoutSources", { "alpha", "beta" },
            Reply(R"({"dst":"A"},{"src":" beta","dst":"B"})"),
            { TranslatedAs("A"), TranslatedAs("B") } },
        // A null element is a line without translation; the rows around it keep theirs.
        MismatchCase { "NullElement", { "a", "b", "c" },
            Reply(R"({"src":"a","dst":"A"},null,{"src":"c","dst":"C"})"),
            { TranslatedAs("A"), TranslatedAs(""), TranslatedAs("C") } }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// Where the worker is when the stop comes, and who asks for it: "停止" (StopTranslation) or the
// end of the window (the job's destructor).
enum class StopPoint { BetweenRows, HeldRequest, Pause, RetryWait };
// Who stops the run: StopTranslation, or the destructor through job.reset().
enum class StopBy { StopTranslation, Destructor };

struct StopCase {
    std::string Name;
    StopPoint Point;
    StopBy By;
    // Requests the service must have seen once the stop returns.
    std::size_t Requests;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c)
{
    return out << c.Name;
}

class StopTest : public TranslationJobTest, public ::testing::WithParamInterface<StopCase> { };

TEST_P(StopTest, EndsTheRunAtOnceAndRestoresTheBlock)
{
    const Strings names = NumberedNames(250);
    // What the rows showed before the run: they must show it again unless translated.
    const RowState before { "旧的错误", TextColour::Red, "earlier" };
    // Rows start red with an old error and the old translation "earlier", a state the run never
    // writes itself.
    Fill(names, before);
    auto job = MakeJob();
    // A plain pointer, so the listener can reach the job without owning it.
    TranslationJob* const running = job.get();
    // Set once the worker reaches the chosen point; the test thread waits on it before asking for
    // the stop.
    ManualResetEvent reached;
    switch (GetParam().Point) {
    case StopPoint::BetweenRows:
        // The stop is asked for on the worker's own thread while it gathers row 150, so that it
        // sees it before row 151 whenever the test thread gets to run.
        List->SetListener([&, running](const ListChange& change) {
            // A change of row 150 alone comes from the worker while it gathers block two, so the
            // stop is asked for in the middle of that block.
            if (change.Kind == ListChangeKind::RowsChanged && change.FirstRow == 150
                && change.LastRow == 150) {
                // Called on the worker thread itself; the test thread still makes its own stop
                // call below.
                running->RequestStop();
                reached.Set();
            }
        });
        break;
    case StopPoint::HeldRequest:
        // Block one is translated and block two's request is held, so the stop lands while that
        // request is in flight.
        Service.Script({ Translation, StandInAnswer::Of(StandInKind::Hold) });
        // The hold outlasts RunLimit, so only the stop can end the wait for the reply within the
        // test.
        Service.SetHoldLimit(std::chrono::minutes(5));
        break;
    case StopPoint::Pause:
    // Pause stops in the wait after request 1. RetryWait answers request 2 with Busy, so the wait
    // after request 2 is the retry wait.
    case StopPoint::RetryWait: {
        if (GetParam().Point == StopPoint::RetryWait)
            Service.Script({ Translation, Busy });
        const std::size_t requests = GetParam().Point == StopPoint::Pause ? 1 : 2;
        SetWaitInstead([&, requests](const PlannedWait& wait) {
            // Every other wait returns at once, so the run reaches the chosen wait quickly.
            if (wait.Requests != requests)
                return 0ms;
            reached.Set();
            // An hour-long wait that only the stop can end.
            return Forever;
        });
        break;
    }
    }
    ServiceAccess access = Service.Access();
    // Five minutes, so the transfer timeout cannot end the held request before the stop does.
    access.Limits.TransferTimeoutMs = 5 * 60 * 1000;
    ASSERT_EQ(job->Start(List, access), JobStart::Started);

    if (GetParam().Point == StopPoint::HeldRequest) {
        // Returns once one request is held by the service.
        ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));
    } else {
        reached.Wait();
    }
    // StopTranslation must return only after the worker has ended, so IsRunning is false straight
    // after it. The destructor has to end the run just the same.
    if (GetParam().By == StopBy::StopTranslation) {
        job->StopTranslation();
        EXPECT_FALSE(job->IsRunning());
    } else {
        job.reset();
    }
    // Removed after the stop, before the checks read rows, so no later change notice calls the
    // listener.
    List->SetListener(nullptr);

    // Returned while the request was still held, or the wait still had an hour to go.
    if (GetParam().Point == StopPoint::HeldRequest) {
        // Still held: the stop returned without waiting for the request to complete.
        EXPECT_EQ(Service.HeldCount(), 1u);
    }
    EXPECT_EQ(Service.RequestCount(), GetParam().Requests);
    // Only block one is reported. Block two, stopped partway, reports nothing, and its rows go
    // back to their state before the run.
    EXPECT_EQ(ProgressRows(), Sizes { 100 });
    for (std::size_t row = 1; row <= 250; ++row)
        EXPECT_EQ(Row(row), row <= 100 ? Translated(names[row - 1]) : before) << "row " << row;
}

// Requests is 1 when the stop comes before block two is sent and 2 when it comes during or after
// that request.
INSTANTIATE_TEST_SUITE_P(Points, StopTest,
    ::testing::Values(
        StopCase { "StopBetweenRows", StopPoint::BetweenRows, StopBy::StopTranslation, 1 },
        StopCase { "DestroyBetweenRows", StopPoint::BetweenRows, StopBy::Destructor, 1 },
        StopCase { "StopInAHeldRequest", StopPoint::HeldRequest, StopBy::StopTranslation, 2 },
        StopCase { "DestroyInAHeldRequest", StopPoint::HeldRequest, StopBy::Destructor, 2 },
        StopCase { "StopInAPause", StopPoint::Pause, StopBy::StopTranslation, 1 },
        StopCase { "DestroyInAPause", StopPoint::Pause, StopBy::Destructor, 1 },
        StopCase { "StopInARetryWait", StopPoint::RetryWait, StopBy::StopTranslation, 2 },
        StopCase { "DestroyInARetryWait", StopPoint::RetryWait, StopBy::Destructor, 2 }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST_F(TranslationJobTest, StopCutsARealPauseShort)
{
    const Strings names = NumberedNames(101);
    Fill(names);
    ManualResetEvent written;
    // Rows 1 to 100 written in one change mark the end of block one; the test then stops while the
    // worker is in or near its pause.
    List->SetListener([&](const ListChange& change) {
        if (change.Kind == ListChangeKind::RowsChanged && change.FirstRow == 1
            && change.LastRow == 100)
            written.Set();
    });
    // The program's own timing: one request per second, so a pause of a whole second.
    TranslationJob job;
    ServiceAccess access = Service.Access();
    // One request per second makes a whole-second pause for the stop to interrupt.
    access.RequestsPerSecond = 1;
    ASSERT_EQ(job.Start(List, access), JobStart::Started);
    written.Wait();

    // Times only the StopTranslation call.
    const auto asked = std::chrono::steady_clock::now();
    job.StopTranslation();
    const auto took = std::chrono::steady_clock::now() - asked;
    List->SetListener(nullptr);

    // Not a speed check: a pause the stop did not end would have lasted the whole second.
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(Service.RequestCount(), 1u);
    EXPECT_EQ(Row(100), Translated(names[99]));
    // Row 101 was never sent and keeps its Fresh state.
    EXPECT_EQ(Row(101), Fresh);
}

TEST_F(TranslationJobTest, StopWithoutRunReturnsAndTheNextStartClearsIt)
{
    Fill(NumberedNames(2));
    auto job = MakeJob();
    job->StopTranslation();
    RunToEnd(*job, Service.Access());

    EXPECT_EQ(Service.RequestCount(), 1u);
    // Two short names fit in one block, so the one request translated both.
    EXPECT_EQ(Row(2), Translated("file 2"));
}

TEST_F(TranslationJobTest, ServiceThatStopsAnsweringFailsItsBlockAndTheRunEnds)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    Service.Script({ Translation, StandInAnswer::Of(StandInKind::Hold) });
    ServiceAccess access = Service.Access();
    // A 300 ms transfer timeout ends the held request: its block fails with network status 0, and
    // the run goes on to block three.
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
    // A state the run never writes, so any write by the old run would show up in the rows.
    const RowState mine { "mine", TextColour::Black, "kept" };
    auto change = [&] {
        if (GetParam().Action == ListAction::Clear)
            List->Clear();
        else
            List->Replace(Entries(newNames, mine));
    };
    auto job = MakeJob();
    // The change happens inside the first planned wait, on the worker thread, after block one's
    // reply has been written.
    if (GetParam().Time == ActionTime::AfterFirstBlock) {
        SetWaitInstead([&](const PlannedWait&) {
            change();
            return 0ms;
        });
    } else {
        // Every request is held, so the list changes while block one is in flight and the reply is
        // let go only afterwards.
        Service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
    }

    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    if (GetParam().Time == ActionTime::DuringRequest) {
        ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));
        change();
        Service.ReleaseHeld();
    }
    ASSERT_TRUE(WaitUntilJobDone(*job, RunLimit));

    // No request for a list that is gone, and no new run that nobody asked for.
    EXPECT_EQ(Service.RequestCount(), 1u);
    // A cleared list stays empty, and a replaced one keeps the test's own states.
    if (GetParam().Action == ListAction::Clear) {
        EXPECT_EQ(List->Count(), 0u);
        return;
    }
    EXPECT_THAT(Rows(), ElementsAre(mine, mine, mine));
}

INSTANTIATE_TEST_SUITE_P(Changes, ListChangeTest,
    ::testing::Values(
        ListChangeCase { "ClearDuringRequest", ListAction::Clear, ActionTime::DuringRequest },
        ListChangeCase { "ReplaceDuringRequest", ListAction::Replace, ActionTime::DuringRequest },
        ListChangeCase { "ClearAfterFirstBlock", ListAction::Clear, ActionTime::AfterFirstBlock },
        ListChangeCase {
            "ReplaceAfterFirstBlock", ListAction::Replace, ActionTime::AfterFirstBlock }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST_F(TranslationJobTest, TranslateAfterTheListWasReplacedRunsOnTheNewList)
{
    Fill(NumberedNames(250));
    // Only the first request is held; all later ones are translated.
    Service.Script({ StandInAnswer::Of(StandInKind::Hold) });
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));

    // A folder dropped while the run works: the list is replaced, and "翻译" pressed again.
    const Strings newNames = NumberedNames(120, "new ");
    Fill(newNames);
    const ListGeneration newGeneration = List->Generation();
    // The second Start reports AlreadyRunning, yet the run then works through the replaced list
    // from row 1: 120 rows in two blocks.
    EXPECT_EQ(job->Start(List, Service.Access()), JobStart::AlreadyRunning);
    Service.ReleaseHeld();
    ASSERT_TRUE(WaitUntilJobDone(*job, RunLimit));

    // The run ends only once the new list has been worked through, from its first row.
    ASSERT_EQ(Service.RequestCount(), 3u);
    // blocks[0] is the held request for the old list; blocks 1 and 2 are for the new list.
    const std::vector<Strings> blocks = SentBlocks();
    EXPECT_EQ(blocks[1], Strings(newNames.begin(), newNames.begin() + 100));
    EXPECT_EQ(blocks[2], Strings(newNames.begin() + 100, newNames.end()));
    for (std::size_t row = 1; row <= newNames.size(); ++row)
        EXPECT_EQ(Row(row), Translated(newNames[row - 1])) << "row " << row;
    // The held block of the old list reports no progress, so both messages belong to the new list,
    // the last one ending at row 120.
    const std::vector<JobProgressMessage> messages = ProgressMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Generation, newGeneration);
    EXPECT_EQ(messages[1].LastRow, 120u);
}

TEST_F(TranslationJobTest, TranslateForAnotherListRunsOnItWithItsOwnAccess)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    // A second list with one row, started while the first list's request is held.
    auto other = std::make_shared<FileList>();
    other->Replace(Entries({ "other" }));
    Service.Script({ StandInAnswer::Of(StandInKind::Hold) });
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));

    // The second start brings other access: the running pass keeps its own, the other list
    // gets the one it was started with.
    ServiceAccess wrong = Service.Access();
    // A wrong AppKey: it must reach only the other list's run.
    wrong.AppKey = "not the key";
    EXPECT_EQ(job->Start(other, wrong), JobStart::AlreadyRunning);
    Service.ReleaseHeld();
    ASSERT_TRUE(WaitUntilJobDone(*job, RunLimit));

    // Three blocks for the 250 rows plus one for the other list.
    EXPECT_EQ(Service.RequestCount(), 4u);
    EXPECT_EQ(Row(250), Translated(names[249]));
    // The other list's single row fails with the signature error, showing it was sent with the
    // access its own Start carried.
    EXPECT_EQ(Row(1, *other), FailedWith("签名错误"));
}

TEST_F(TranslationJobTest, TranslateForTheSameListWhileItRunsAddsNothing)
{
    const Strings names = NumberedNames(250);
    Fill(names);
    Service.Script({ StandInAnswer::Of(StandInKind::Hold) });
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);
    ASSERT_TRUE(Service.WaitForHeld(1, RunLimit));

    // A second Start for the list already being worked on adds no second pass: only the three
    // blocks of one pass go out.
    EXPECT_EQ(job->Start(List, Service.Access()), JobStart::AlreadyRunning);
    Service.ReleaseHeld();
    ASSERT_TRUE(WaitUntilJobDone(*job, RunLimit));

    EXPECT_EQ(Service.RequestCount(), 3u);
    EXPECT_EQ(ProgressRows(), (Sizes { 100, 200, 250 }));
}

// A start that gets no thread: the run is over at once, and a later start works.
struct RefusedStartCase {
    std::string Name;
    // The error code the worker starter returns for the first start.
    std::errc Refusal;
};

std::ostream& operator<<(std::ostream& out, const RefusedStartCase& c)
{
    return out << c.Name;
}

class RefusedStartTest : public TranslationJobTest,
                         public ::testing::WithParamInterface<RefusedStartCase> { };

TEST_P(RefusedStartTest, LeavesTheJobDoneAndChangesNothing)
{
    Fill({ "alpha" });
    // Atomic because the starter is called from inside the job.
    std::atomic<int> starts = 0;
    auto job = MakeJob([&](WorkerThread& thread, std::function<void()> body) {
        // Only the first start is refused with the case's error; the next one starts a thread as
        // usual.
        if (starts++ == 0)
            return std::make_error_code(GetParam().Refusal);
        return thread.Start(std::move(body));
    });

    // A refused thread leaves no run: the job is done at once, with a zero wait.
    EXPECT_EQ(job->Start(List, Service.Access()), JobStart::NoThread);
    EXPECT_FALSE(job->IsRunning());
    EXPECT_TRUE(WaitUntilJobDone(*job, 0ms));
    // The row stays untouched and nothing was sent.
    EXPECT_EQ(Row(1), Fresh);
    EXPECT_EQ(Service.RequestCount(), 0u);

    // The refusal is not remembered: a later start runs and translates the row.
    RunToEnd(*job, Service.Access());
    EXPECT_EQ(Row(1), Translated("alpha"));
}

INSTANTIATE_TEST_SUITE_P(Failures, RefusedStartTest,
    ::testing::Values(RefusedStartCase { "NoThread", std::errc::resource_unavailable_try_again },
        RefusedStartCase { "NoMemory", std::errc::not_enough_memory }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// The user-interface thread edits, replaces and clears the list while the worker runs; under
// ThreadSanitizer this is the test that proves the cells are shared safely.
TEST_F(TranslationJobTest, RunSharesTheListSafelyWithAnEditingThread)
{
    // 1000 rows make ten blocks, many more than the run gets through before the list is replaced.
    const Strings names = NumberedNames(1000);
    Fill(names);
    // The generation the editor uses for its edits of the first list.
    const ListGeneration first = List->Generation();
    std::atomic<std::size_t> notices = 0;
    List->SetListener([&](const ListChange& change) {
        // Like the grid's model: every notice reads the rows it names.
        for (std::size_t row = change.FirstRow; row <= change.LastRow && row != 0; ++row)
            List->Read(change.Generation, row);
        // Counts notices from both threads; the check at the end only requires that some arrived.
        ++notices;
    });
    // The third request is held: the editor replaces the list while it is in flight.
    Service.Script({ Translation, Translation, StandInAnswer::Of(StandInKind::Hold) });
    // The held third request is where the editor replaces the list.
    auto job = MakeJob();
    ASSERT_EQ(job->Start(List, Service.Access()), JobStart::Started);

    // Edits the first list until the third request is held or the run ends, then clears and
    // replaces it, lets the held request go and keeps editing the new list until the worker ends.
    std::thread editor([&] {
        // Edits of the first list while the worker reads and writes it.
        for (std::size_t i = 0; Service.HeldCount() == 0 && job->IsRunning(); ++i) {
            // Steps through the rows 7 at a time modulo 1000; i = 143 gives row 2.
            const std::size_t row = 1 + (i * 7) % names.size();
            // Only this thread replaces the list, so every edit of it lands.
            EXPECT_TRUE(List->SetCell(first, row, FileColumn::TranslatedName, "edited"));
            // Writes back the row's own name, so the edit races with the worker's reads without
            // changing what it sends.
            EXPECT_TRUE(List->SetCell(first, row, FileColumn::OldName, names[row - 1]));
            List->Read(row);
        }
        // Clear and Replace happen while request three is held, so its reply arrives for a list
        // that is gone.
        List->Clear();
        List->Replace(Entries(NumberedNames(5), { "新列表", TextColour::Black, "" }));
        // Released only after the new list is in place.
        Service.ReleaseHeld();
        const ListGeneration last = List->Generation();
        // Edits the new list's first row until the worker ends, racing with anything the ending
        // run might write.
        while (job->IsRunning())
            EXPECT_TRUE(List->SetCell(last, 1, FileColumn::TranslatedName, "edited"));
    });
    ASSERT_TRUE(WaitUntilJobDone(*job, RunLimit));
    // Joined after the run is done, so the editor's last loop has ended.
    editor.join();
    List->SetListener(nullptr);

    EXPECT_GT(notices.load(), 0u);
    // The run stops after the held request: the replaced list brings no further blocks.
    EXPECT_EQ(Service.RequestCount(), 3u);
    ASSERT_EQ(List->Count(), 5u);
    // All five new rows keep the status they were created with: the old run wrote nothing into the
    // new list.
    for (std::size_t row = 1; row <= 5; ++row)
        EXPECT_EQ(List->Read(row)->Status, "新列表") << "row " << row;
}

} // namespace
} // namespace talvik::test
