// Translation runs with the translation memory, and runs converted on this machine, through the
// translation job against the stand-in service: what is sent, what the rows show, what the memory
// keeps, and how a memory that cannot be written or a stop in a long conversion ends.
#include "engine/conversion/LocalConversion.h"
#include "engine/memory/SharedMemory.h"
#include "engine/memory/TranslationMemory.h"
#include "engine/store/FileList.h"
#include "engine/translation/TranslationBlock.h"
#include "engine/translation/TranslationJob.h"
#include "platform/ManualResetEvent.h"
#include "support/ActingAsNobody.h"
#include "support/MemoryEntries.h"
#include "support/NetworkEnvironment.h"
#include "support/RawSqlite.h"
#include "support/ResultChecks.h"
#include "support/RowStates.h"
#include "support/SentLines.h"
#include "support/SmallFileSystem.h"
#include "support/StandInService.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace talvik::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using Sizes = std::vector<std::size_t>;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Found = std::vector<std::optional<std::string>>;

// Generous: a bound that only a hung run reaches.
constexpr auto RunLimit = 120s;

// Short enough that a block of 100 stays within the entry plan's 1,000 characters.
Strings NumberedNames(std::size_t count, const std::string& stem = "img")
{
    Strings names;
    for (std::size_t i = 1; i <= count; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

// What the memory was given for a name before the run: not what the stand-in would answer, so a
// row shows where its translation came from.
std::string SeededTranslationOf(const std::string& name)
{
    return "记:" + name;
}

// The even-numbered names, as the memory holds them before the run.
Pairs EveryOtherSeeded(const Strings& names)
{
    Pairs seeded;
    for (std::size_t i = 1; i < names.size(); i += 2)
        seeded.emplace_back(names[i], SeededTranslationOf(names[i]));
    return seeded;
}

Strings OddNumbered(const Strings& names)
{
    Strings odd;
    for (std::size_t i = 0; i < names.size(); i += 2)
        odd.push_back(names[i]);
    return odd;
}

RowState FromService(const std::string& name)
{
    return { StatusTranslated, TextColour::Black, StandInService::TranslationOf(name) };
}

RowState FromMemory(const std::string& translation)
{
    return { StatusRemembered, TextColour::Black, translation };
}

RowState FromOwnEntry(const std::string& translation)
{
    return { StatusRememberedHand, TextColour::Black, translation };
}

RowState Converted(const std::string& translation)
{
    return { StatusTranslated, TextColour::Black, translation };
}

// Even rows from the memory as seeded, odd rows from the service.
std::vector<RowState> HalfRemembered(const Strings& names)
{
    std::vector<RowState> rows;
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back(
            i % 2 == 1 ? FromMemory(SeededTranslationOf(names[i])) : FromService(names[i]));
    return rows;
}

std::vector<FileEntry> Entries(const Strings& names)
{
    std::vector<FileEntry> entries;
    for (const std::string& name : names) {
        FileEntry& entry = entries.emplace_back();
        entry.Status = StatusNotTranslated;
        entry.Directory = "/data";
        entry.OldName = name;
        entry.Extension = "txt";
    }
    return entries;
}

// Starts the worker acting as nobody when the tests run as root, so that permission bits hold
// for it as for a plain user.
std::error_code StartAsNobody(WorkerThread& thread, std::function<void()> body)
{
    return thread.Start([body = std::move(body)] {
        const ActingAsNobody nobody;
        body();
    });
}

class MemoryRunTest : public ::testing::Test {
protected:
    std::unique_ptr<TranslationJob> MakeJob(WorkerStarter startWorker = {})
    {
        JobTiming timing;
        timing.AdjustWait = [this](std::chrono::milliseconds) {
            std::function<void()> also;
            {
                std::lock_guard guard(Lock);
                ++Waits;
                also = OnWait;
            }
            if (also)
                also();
            return 0ms;
        };
        return std::make_unique<TranslationJob>(
            [this](const JobProgressMessage& message) {
                std::function<void(std::size_t)> also;
                {
                    std::lock_guard guard(Lock);
                    Progress.push_back(message.LastRow);
                    also = OnProgress;
                }
                if (also)
                    also(message.LastRow);
            },
            std::move(timing), std::move(startWorker),
            [this](const JobOutcome& outcome) {
                {
                    std::lock_guard guard(Lock);
                    Outcome = outcome;
                }
                Ended.Set();
            });
    }

    // Starts a run and waits for its end as the end callback tells it; the waits and progress
    // seen are those of this run alone.
    void Start(TranslationJob& job, RunOrder order)
    {
        {
            std::lock_guard guard(Lock);
            Waits = 0;
            Progress.clear();
        }
        Ended.Reset();
        ASSERT_EQ(job.Start(List, std::move(order)), JobStart::Started);
    }

    JobOutcome WaitForEnd()
    {
        EXPECT_TRUE(Ended.WaitFor(RunLimit)) << "the run did not end";
        std::lock_guard guard(Lock);
        return Outcome;
    }

    JobOutcome Run(TranslationJob& job, RunOrder order)
    {
        Start(job, std::move(order));
        return WaitForEnd();
    }

    RunOrder WithMemory() const { return LineServiceOrder(Service.Access("auto", "zh"), Memory); }

    void UseMemoryAt(const std::string& path)
    {
        MemoryPath = path;
        Memory = std::make_shared<SharedMemory>(path);
    }

    // Stores entries in the memory's file through a connection of its own, closed again.
    void Seed(const Pairs& service, const Pairs& hand = {})
    {
        auto opened = TranslationMemory::Open(MemoryPath);
        ASSERT_RESULT(opened);
        for (const auto& [source, translation] : hand) {
            const Result<void> stored
                = opened.Value().StoreHand(talvik::test::Scope("auto", "zh"), source, translation);
            ASSERT_RESULT(stored);
        }
        const Result<void> stored
            = opened.Value().StoreService(talvik::test::Scope("auto", "zh"), service);
        ASSERT_RESULT(stored);
    }

    // What the memory's file holds for the names, read through a connection of its own.
    Found InTheFile(const Strings& names) const
    {
        auto opened = TranslationMemory::Open(MemoryPath);
        EXPECT_RESULT(opened);
        if (!opened)
            return Found(names.size());
        auto found = opened.Value().Lookup(talvik::test::Scope("auto", "zh"), names);
        EXPECT_RESULT(found);
        return found ? talvik::test::TranslationsOf(found.Value()) : Found(names.size());
    }

    // Every line the stand-in received, in order, and the size of each request.
    Strings SentLines() const
    {
        Strings lines;
        for (const RecordedRequest& request : Service.Requests())
            for (std::string& line : talvik::test::SentLines(request.Param("q")))
                lines.push_back(std::move(line));
        return lines;
    }

    Sizes SentBlockSizes() const
    {
        Sizes sizes;
        for (const RecordedRequest& request : Service.Requests())
            sizes.push_back(talvik::test::SentLines(request.Param("q")).size());
        return sizes;
    }

    RowState Row(std::size_t row) const { return StateOfRow(*List, row); }
    std::vector<RowState> Rows() const { return StatesOfRows(*List); }

    std::size_t WaitsSeen()
    {
        std::lock_guard guard(Lock);
        return Waits;
    }

    Sizes ProgressRows()
    {
        std::lock_guard guard(Lock);
        return Progress;
    }

    // Called on the worker with each progress report, after it is recorded.
    void SetOnProgress(std::function<void(std::size_t)> also)
    {
        std::lock_guard guard(Lock);
        OnProgress = std::move(also);
    }

    // Called on the worker before each of its waits, which is then not waited.
    void SetOnWait(std::function<void()> also)
    {
        std::lock_guard guard(Lock);
        OnWait = std::move(also);
    }

    StandInService Service;
    TempFolder Temp;
    std::string MemoryPath = Temp.Path() + "/talvik/memory.sqlite";
    std::shared_ptr<SharedMemory> Memory = std::make_shared<SharedMemory>(MemoryPath);
    std::shared_ptr<FileList> List = std::make_shared<FileList>();

private:
    std::mutex Lock;
    std::size_t Waits = 0;
    Sizes Progress;
    std::function<void(std::size_t)> OnProgress;
    std::function<void()> OnWait;
    JobOutcome Outcome;
    ManualResetEvent Ended;
};

TEST_F(MemoryRunTest, OnlyNamesTheMemoryDoesNotKnowAreSentAndAllAreKeptAfterwards)
{
    const Strings names = NumberedNames(300);
    ASSERT_NO_FATAL_FAILURE(Seed(EveryOtherSeeded(names)));
    List->Replace(Entries(names));
    auto job = MakeJob();

    const JobOutcome outcome = Run(*job, WithMemory());
    EXPECT_EQ(outcome.End, JobEnd::Finished);
    EXPECT_EQ(outcome.Failure, "");
    // The 150 unknown names fill whole blocks of 100 across the remembered ones.
    EXPECT_EQ(SentLines(), OddNumbered(names));
    EXPECT_EQ(SentBlockSizes(), (Sizes { 100, 50 }));
    EXPECT_THAT(Rows(), ElementsAreArray(HalfRemembered(names)));
    // The first block ends at row 199; row 200 comes from the memory after it.
    EXPECT_EQ(ProgressRows(), (Sizes { 199, 200, 300 }));
    EXPECT_EQ(outcome.Counts, (RunCounts { 150, 150, 0 }));
    EXPECT_THAT(Memory->TakeNotes(), IsEmpty());

    // Every name is in the memory's file now: the seeded ones as they were, the others as the
    // service translated them.
    Found expected;
    for (const RowState& row : HalfRemembered(names))
        expected.push_back(row.Translation);
    EXPECT_EQ(InTheFile(names), expected);
}

TEST_F(MemoryRunTest, AListAllInTheMemoryMakesNoRequestAndNoPause)
{
    const Strings names = NumberedNames(300);
    ASSERT_NO_FATAL_FAILURE(Seed(EveryOtherSeeded(names)));
    List->Replace(Entries(names));
    auto job = MakeJob();
    ASSERT_EQ(Run(*job, WithMemory()).End, JobEnd::Finished);
    const std::size_t requests = Service.RequestCount();
    ASSERT_EQ(requests, 2u);

    // The same list again: every row now comes from the memory.
    const JobOutcome outcome = Run(*job, WithMemory());
    EXPECT_EQ(outcome.End, JobEnd::Finished);
    EXPECT_EQ(outcome.Failure, "");
    EXPECT_EQ(Service.RequestCount(), requests);
    EXPECT_EQ(WaitsSeen(), 0u);
    EXPECT_EQ(outcome.Counts, (RunCounts { 0, 300, 0 }));
    EXPECT_EQ(ProgressRows(), (Sizes { 100, 200, 300 }));
    for (std::size_t row = 1; row <= names.size(); ++row) {
        const std::string& name = names[row - 1];
        const std::string translation
            = row % 2 == 0 ? SeededTranslationOf(name) : StandInService::TranslationOf(name);
        EXPECT_EQ(Row(row), FromMemory(translation)) << "row " << row;
    }
}

TEST_F(MemoryRunTest, RememberedRowsBeforeABlockAreShownBeforeItsPause)
{
    const Strings names = NumberedNames(300);
    ASSERT_NO_FATAL_FAILURE(Seed(EveryOtherSeeded(names)));
    List->Replace(Entries(names));
    auto job = MakeJob();
    // A stop in the pause after the first request, which carried the odd rows up to 199.
    TranslationJob* const running = job.get();
    SetOnWait([running] { running->RequestStop(); });

    EXPECT_EQ(Run(*job, WithMemory()).End, JobEnd::Stopped);
    EXPECT_EQ(Service.RequestCount(), 1u);
    EXPECT_EQ(ProgressRows(), Sizes { 199 });
    // Every row the progress covers has its result, those the memory gave included.
    const std::vector<RowState> translated = HalfRemembered(names);
    for (std::size_t row = 1; row <= names.size(); ++row)
        EXPECT_EQ(Row(row), row <= 199 ? translated[row - 1] : Fresh) << "row " << row;
}

TEST_F(MemoryRunTest, TheUsersOwnTranslationWinsOverTheServices)
{
    // The hand entries are older than the service entry of the same name, and still win.
    ASSERT_NO_FATAL_FAILURE(Seed({ { "alpha", "服务 alpha" }, { "beta", "服务 beta" } },
        { { "alpha", "手写 alpha" }, { "gamma", "手写 gamma" } }));
    List->Replace(Entries({ "alpha", "beta", "gamma", "delta" }));
    auto job = MakeJob();

    EXPECT_EQ(Run(*job, WithMemory()).End, JobEnd::Finished);
    EXPECT_EQ(SentLines(), Strings { "delta" });
    EXPECT_THAT(Rows(),
        ElementsAreArray({ FromOwnEntry("手写 alpha"), FromMemory("服务 beta"),
            FromOwnEntry("手写 gamma"), FromService("delta") }));
    // What gave each row its translation, for a correction typed over it later.
    const TranslationOrigin origins[]
        = { TranslationOrigin::RememberedHand, TranslationOrigin::Remembered,
              TranslationOrigin::RememberedHand, TranslationOrigin::Service };
    for (std::size_t row = 1; row <= std::size(origins); ++row)
        EXPECT_EQ(List->Read(row)->Origin, origins[row - 1]) << "row " << row;
    EXPECT_EQ(InTheFile({ "alpha", "beta", "gamma", "delta" }),
        (Found {
            "手写 alpha", "服务 beta", "手写 gamma", StandInService::TranslationOf("delta") }));
}

// What stands in the way of writing the memory.
enum class Obstacle {
    // Another program holds the write lock for the whole run.
    Busy,
    // The file may be read but not written.
    ReadOnlyFile,
    // The folder may be read but not written: the memory's log cannot be made, so it cannot be
    // opened at all.
    ReadOnlyFolder,
    // The file system holding it has no room left.
    FullDisk,
};

std::ostream& operator<<(std::ostream& out, Obstacle obstacle)
{
    switch (obstacle) {
    case Obstacle::Busy:
        return out << "Busy";
    case Obstacle::ReadOnlyFile:
        return out << "ReadOnlyFile";
    case Obstacle::ReadOnlyFolder:
        return out << "ReadOnlyFolder";
    case Obstacle::FullDisk:
        return out << "FullDisk";
    }
    return out;
}

// Writes into a file in the folder until the file system refuses more.
bool FillUp(const std::string& folder)
{
    const int file = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0)
        return false;
    const std::string chunk(4096, 'x');
    while (write(file, chunk.data(), chunk.size()) > 0) { }
    close(file);
    return true;
}

// Gives an entry back its mode when the test ends, so that a plain user can remove it too.
class ModeBack {
public:
    ModeBack(std::string path, mode_t mode)
        : Path(std::move(path))
        , Mode(mode)
    {
    }
    ~ModeBack() { chmod(Path.c_str(), Mode); }
    ModeBack(const ModeBack&) = delete;
    ModeBack& operator=(const ModeBack&) = delete;

private:
    std::string Path;
    mode_t Mode;
};

class UnwritableMemoryTest : public MemoryRunTest,
                             public ::testing::WithParamInterface<Obstacle> { };

TEST_P(UnwritableMemoryTest, EveryNameIsStillTranslatedAndTheFailureNoted)
{
    std::unique_ptr<SmallFileSystem> disk;
    if (GetParam() == Obstacle::FullDisk) {
        const std::string folder = Temp.MakeFolder("disk");
        disk = std::make_unique<SmallFileSystem>(folder, 512);
        if (!disk->Mounted())
            GTEST_SKIP() << disk->Reason();
        UseMemoryAt(folder + "/talvik/memory.sqlite");
    }
    const Strings names = NumberedNames(300);
    ASSERT_NO_FATAL_FAILURE(Seed(EveryOtherSeeded(names)));
    List->Replace(Entries(names));

    // A busy or full memory is opened before the obstacle comes, as by an earlier run of the
    // window; a read-only one is opened by the worker.
    std::unique_ptr<RawSqlite> other;
    std::optional<ModeBack> modeBack;
    WorkerStarter startWorker;
    switch (GetParam()) {
    case Obstacle::Busy:
        ASSERT_NE(Memory->Get(), nullptr);
        other = std::make_unique<RawSqlite>(MemoryPath);
        ASSERT_TRUE(other->Execute("BEGIN IMMEDIATE")) << other->Error();
        break;
    case Obstacle::ReadOnlyFile:
    case Obstacle::ReadOnlyFolder: {
        const std::string folder = Temp.Path() + "/talvik";
        if (geteuid() == 0) {
            ASSERT_EQ(chmod(Temp.Path().c_str(), 0755), 0);
            for (const std::string& path : { folder, MemoryPath })
                ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0) << path;
        }
        const bool file = GetParam() == Obstacle::ReadOnlyFile;
        modeBack.emplace(file ? MemoryPath : folder, file ? 0600 : 0700);
        ASSERT_EQ(chmod(file ? MemoryPath.c_str() : folder.c_str(), file ? 0400 : 0500), 0);
        // The worker opens it, as the plain user the program runs as.
        startWorker = &StartAsNobody;
        break;
    }
    case Obstacle::FullDisk:
        ASSERT_NE(Memory->Get(), nullptr);
        ASSERT_TRUE(FillUp(Temp.Path() + "/disk"));
        break;
    }
    auto job = MakeJob(std::move(startWorker));

    const JobOutcome outcome = Run(*job, WithMemory());
    EXPECT_EQ(outcome.End, JobEnd::Finished);
    EXPECT_EQ(outcome.Failure, "");
    if (GetParam() == Obstacle::ReadOnlyFolder) {
        // The service is asked for every name instead.
        EXPECT_EQ(SentLines(), names);
        std::vector<RowState> rows;
        for (const std::string& name : names)
            rows.push_back(FromService(name));
        EXPECT_THAT(Rows(), ElementsAreArray(rows));
    } else {
        EXPECT_EQ(SentLines(), OddNumbered(names));
        EXPECT_THAT(Rows(), ElementsAreArray(HalfRemembered(names)));
    }
    // What went wrong (an open, or two blocks that could not be kept) is said once.
    const Strings notes = Memory->TakeNotes();
    ASSERT_EQ(notes.size(), 1u) << ::testing::PrintToString(notes);
    EXPECT_THAT(notes[0], HasSubstr(MemoryPath));
    if (other) {
        EXPECT_TRUE(other->Execute("COMMIT"));
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, UnwritableMemoryTest,
    ::testing::Values(
        Obstacle::Busy, Obstacle::ReadOnlyFile, Obstacle::ReadOnlyFolder, Obstacle::FullDisk),
    ::testing::PrintToStringParamName());

// A local target and the names it converts.
struct LocalCase {
    std::string Name;
    LocalOrder Order;
    Strings Names;
    std::vector<RowState> Rows;
};

std::ostream& operator<<(std::ostream& out, const LocalCase& c)
{
    return out << c.Name;
}

// A name that is not UTF-8 is not converted: its row says so in grey and gets no converted name.
const RowState NotUtf8 { StatusNotUtf8, TextColour::Grey, "" };

class LocalRunTest : public MemoryRunTest, public ::testing::WithParamInterface<LocalCase> { };

TEST_P(LocalRunTest, ConvertsWithoutCredentialsOrRequests)
{
    const Strings& names = GetParam().Names;
    List->Replace(Entries(names));
    // No id and no key, but the stand-in's address: anything sent would be seen.
    ServiceAccess access;
    access.Endpoint = Service.Endpoint();
    auto job = MakeJob();

    RunOrder order = LineServiceOrder(access);
    order.Local = GetParam().Order;
    const JobOutcome outcome = Run(*job, std::move(order));
    EXPECT_EQ(outcome.End, JobEnd::Finished);
    EXPECT_EQ(outcome.Failure, "");
    EXPECT_EQ(Service.RequestCount(), 0u);
    EXPECT_EQ(WaitsSeen(), 0u);
    EXPECT_EQ(ProgressRows(), Sizes { names.size() });
    EXPECT_THAT(Rows(), ElementsAreArray(GetParam().Rows));
}

INSTANTIATE_TEST_SUITE_P(Targets, LocalRunTest,
    ::testing::Values(LocalCase { "TraditionalToSimplified", { LocalTarget::Simplified },
                          { "頭髮", "臺灣風景", "", "report", "\xff\xfe" },
                          { Converted("头发"), Converted("台湾风景"), Converted(""),
                              Converted("report"), NotUtf8 } },
        LocalCase { "SimplifiedToTraditional", { LocalTarget::Traditional },
            { "头发", "后来", "\xcd\xb7\xb7\xa2" },
            { Converted("頭髮"), Converted("後來"), NotUtf8 } },
        LocalCase { "Latin", { LocalTarget::Latin }, { "周杰伦 - 七里香", "银行行长", "\xff\xfe" },
            { Converted("zhou jie lun - qi li xiang"), Converted("yin hang hang zhang"),
                NotUtf8 } },
        // The style a run is given reaches the conversion.
        LocalCase { "LatinJoined", { LocalTarget::Latin, PinyinStyle::Joined }, { "银行行长" },
            { Converted("yinhang hangzhang") } },
        LocalCase { "LatinTitle", { LocalTarget::Latin, PinyinStyle::Title }, { "银行行长" },
            { Converted("Yinhang Hangzhang") } },
        LocalCase { "LatinTones", { LocalTarget::Latin, PinyinStyle::Tones }, { "银行行长" },
            { Converted("yínháng hángzhǎng") } }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST_F(MemoryRunTest, AStopEndsALongConversionAndLeavesTheLaterRows)
{
    constexpr std::size_t Count = 1000000;
    constexpr std::size_t StopAfter = 500;
    // Appended in pieces: a million rows of copies at once would cost far more memory than the
    // list's own.
    const ListGeneration generation = List->Clear();
    std::vector<NewRow> piece;
    for (std::size_t first = 1; first <= Count; first += 10000) {
        piece.clear();
        for (std::size_t n = first; n < first + 10000; ++n)
            piece.push_back({ "/data", "頭髮 " + std::to_string(n), "txt", false });
        ASSERT_TRUE(List->AppendRows(generation, piece));
    }
    ASSERT_EQ(List->Count(), Count);

    // The worker holds at the progress of row 500 until the stop has been asked for.
    ManualResetEvent reached;
    ManualResetEvent resume;
    SetOnProgress([&](std::size_t lastRow) {
        if (lastRow != StopAfter)
            return;
        reached.Set();
        resume.Wait();
    });
    auto job = MakeJob();
    ServiceAccess access;
    access.Endpoint = Service.Endpoint();
    RunOrder order = LineServiceOrder(access);
    order.Local = LocalOrder { LocalTarget::Simplified };
    Start(*job, std::move(order));
    ASSERT_TRUE(reached.WaitFor(RunLimit));
    job->RequestStop();
    resume.Set();

    const JobOutcome outcome = WaitForEnd();
    EXPECT_EQ(outcome.End, JobEnd::Stopped);
    EXPECT_EQ(outcome.Failure, "");
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(ProgressRows(), (Sizes { 100, 200, 300, 400, 500 }));
    EXPECT_EQ(Service.RequestCount(), 0u);
    for (std::size_t row = 1; row <= StopAfter; ++row)
        ASSERT_EQ(Row(row), Converted("头发 " + std::to_string(row))) << "row " << row;
    // The rest as listed; counted, so that a fault does not print a million lines.
    std::size_t touched = 0;
    std::size_t firstTouched = 0;
    for (std::size_t row = StopAfter + 1; row <= Count; ++row) {
        if (Row(row) != Fresh) {
            ++touched;
            firstTouched = firstTouched == 0 ? row : firstTouched;
        }
    }
    EXPECT_EQ(touched, 0u) << "first at row " << firstTouched << ": " << Row(firstTouched);
}

} // namespace
} // namespace talvik::test
