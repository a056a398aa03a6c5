/*
 * Exercises the journal that records an apply's planned renames and what became of each one. Begin
 * writes the whole plan to a private, numbered file and creates its folder if needed. Done, Failed
 * and Skipped records are then held and written out in batches of RecordsPerWrite, and once more
 * by Finish or when the journal is destroyed. Only Finish adds the end mark. The tests also cover
 * refusals that carry the path and reason, file-size and disk-full limits, keeping only the last
 * KeptApplies journals, choosing the state folder from the environment, and listing interrupted
 * journals only once their writer has gone.
 */
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournaledSteps.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "platform/FileErrorText.h"
#include "support/ActingAsNobody.h"
#include "support/EnvironmentVariable.h"
#include "support/FileSizeLimit.h"
#include "support/JournaledPlan.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

// Ids run 3, 2, 1 against the order of the list, and the names hold a newline, a tab, a raw high
// byte, CJK text and a leading dash. Each of these must come back from the journal's text
// unchanged.
std::vector<PlannedRename> SamplePlan(const std::string& folder)
{
    return { { 3, folder, "b.txt", "乙.txt" }, { 2, folder, "a\nline", "甲\t" },
        { 1, folder, "\xff", "-x" } };
}

// lstat does not follow a final link, and the 07777 mask drops the file-type bits, so a folder
// compares directly against 0700. If lstat fails, the zeroed status gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat status { };
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// On a parse failure the check is recorded as failed and an empty ParsedJournal is returned, so
// the test goes on and reports its other mismatches.
ParsedJournal Read(const std::string& folder, const std::string& name)
{
    auto parsed = ReadJournal({ folder, name });
    EXPECT_RESULT(parsed);
    return parsed ? std::move(parsed.Value()) : ParsedJournal {};
}

// The temp folder starts empty, so Begin must create both "state" and "state/talvik" itself. It
// gives each new level 0700 and the journal file 0600, so no other user can read the plan.
TEST(RenameJournal, BeginWritesTheWholePlanToAPrivateFileBeforeReturning)
{
    test::TempFolder temp;
    const std::string state = temp / "state/talvik";
    auto journal
        = RenameJournal::Begin(state, JournalKind::Rename, test::Steps(SamplePlan("/data")));
    ASSERT_RESULT(journal);
    EXPECT_EQ(journal.Value().Name(), "00000001-rename.txt");
    EXPECT_EQ(ModeOf(state), 0700u);
    EXPECT_EQ(ModeOf(temp / "state"), 0700u);
    EXPECT_EQ(ModeOf(ShelvedJournal { state, journal.Value().Name() }.Path()), 0600u);
    // Only the journal itself is left in the folder: the hidden file it was written as is gone.
    EXPECT_EQ(ListJournals(state).size(), 1u);

    // Plan entries come back numbered by their position, 0 to 2, not by the 3, 2, 1 they were
    // given with. Every record slot is still None because nothing has been reported yet.
    const ParsedJournal parsed = Read(state, journal.Value().Name());
    EXPECT_EQ(parsed.Kind, JournalKind::Rename);
    EXPECT_FALSE(parsed.Started.empty());
    ASSERT_EQ(parsed.Plan.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parsed.Plan[i].Id, i);
        EXPECT_EQ(parsed.Plan[i].Rename, SamplePlan("/data")[i]);
        EXPECT_EQ(parsed.Records[i].Kind, RecordKind::None);
    }
    EXPECT_FALSE(parsed.Finished);
    EXPECT_TRUE(parsed.Problems.empty());
}

// A plan of `count` renames in /data, "f<i>" to "g<i>".
std::vector<PlannedRename> NumberedPlan(const std::string& folder, std::size_t count)
{
    std::vector<PlannedRename> plan;
    for (std::size_t i = 0; i < count; ++i)
        plan.push_back({ i + 1, folder, "f" + std::to_string(i), "g" + std::to_string(i) });
    return plan;
}

// Records has one slot per planned rename, so this counts only the slots that hold an outcome.
std::size_t CountRecords(const ParsedJournal& journal)
{
    return static_cast<std::size_t>(std::count_if(journal.Records.begin(), journal.Records.end(),
        [](const EntryRecord& record) { return record.Kind != RecordKind::None; }));
}

// Records are written only in whole batches until the end. Ids 0 to 2, then 3 to
// RecordsPerWrite-2, make RecordsPerWrite-1 held records, and the file shows none. One more
// completes a batch and all of them appear at once.
TEST(RenameJournal, RecordsReachTheFileAHundredAtATimeAndAtTheEnd)
{
    test::TempFolder temp;
    const std::string state = temp / "state";
    auto begun
        = RenameJournal::Begin(state, JournalKind::Copy, test::Steps(NumberedPlan("/data", 250)));
    ASSERT_TRUE(begun);
    RenameJournal& journal = begun.Value();
    const std::string name = journal.Name();
    EXPECT_EQ(name, "00000001-copy.txt");

    // Outcomes may arrive in any order, here id 1 before id 0. A second record for one id, or an
    // id past the plan's 250, is refused without failing the journal.
    ASSERT_TRUE(journal.Failed(1, EEXIST));
    ASSERT_TRUE(journal.Done(0));
    ASSERT_TRUE(journal.Skipped(2));
    EXPECT_FALSE(journal.Done(0)) << "a second record of one rename";
    EXPECT_FALSE(journal.Done(250)) << "a rename the plan does not have";
    for (std::size_t i = 3; i < RecordsPerWrite - 1; ++i)
        ASSERT_TRUE(journal.Done(i));
    EXPECT_EQ(CountRecords(Read(state, name)), 0u);
    ASSERT_TRUE(journal.Done(RecordsPerWrite - 1));
    ParsedJournal parsed = Read(state, name);
    EXPECT_EQ(CountRecords(parsed), RecordsPerWrite);
    EXPECT_EQ(parsed.Records[1].Kind, RecordKind::Failed);
    EXPECT_EQ(parsed.Records[1].Error, EEXIST);
    EXPECT_EQ(parsed.Records[2].Kind, RecordKind::Skipped);

    // The ids from RecordsPerWrite to 149 stay held because they make less than a full batch; the
    // file still shows only the first batch.
    for (std::size_t i = RecordsPerWrite; i < 150; ++i)
        ASSERT_TRUE(journal.Done(i));
    EXPECT_EQ(CountRecords(Read(state, name)), RecordsPerWrite);
    // Finish writes the held records and then the end mark. After it, any further record or a
    // second Finish is refused.
    ASSERT_TRUE(journal.Finish());
    EXPECT_FALSE(journal.Done(200)) << "a record after the end";
    EXPECT_FALSE(journal.Finish());

    parsed = Read(state, name);
    EXPECT_EQ(CountRecords(parsed), 150u);
    EXPECT_EQ(parsed.Records[149].Kind, RecordKind::Done);
    EXPECT_TRUE(parsed.Finished);
    EXPECT_TRUE(parsed.Problems.empty());
}

// Only five records are held, fewer than a batch. Destroying the journal without Finish still
// writes them, but writes no end mark.
TEST(RenameJournal, ADroppedJournalWritesItsRecordsWithoutAnEnd)
{
    test::TempFolder temp;
    const std::string state = temp / "state";
    std::string name;
    {
        auto journal = RenameJournal::Begin(
            state, JournalKind::Rename, test::Steps(NumberedPlan("/data", 10)));
        ASSERT_TRUE(journal);
        name = journal.Value().Name();
        for (std::size_t i = 0; i < 5; ++i)
            ASSERT_TRUE(journal.Value().Done(i));
    }
    const ParsedJournal parsed = Read(state, name);
    EXPECT_EQ(CountRecords(parsed), 5u);
    EXPECT_FALSE(parsed.Finished);
    EXPECT_TRUE(parsed.Problems.empty());
}

// Even with an empty plan, Begin narrows an existing folder's 0755 down to 0700.
TEST(RenameJournal, AnExistingFolderIsClosedToOthers)
{
    test::TempFolder temp;
    const std::string state = temp.MakeFolder("state");
    ASSERT_EQ(chmod(state.c_str(), 0755), 0);
    ASSERT_TRUE(RenameJournal::Begin(state, JournalKind::Rename, {}));
    EXPECT_EQ(ModeOf(state), 0700u);
}

// The text Begin fails with, or an empty text when it began a journal.
std::string BeginFailure(const std::string& folder, JournalKind kind = JournalKind::Rename)
{
    const auto begun = RenameJournal::Begin(folder, kind, test::Steps(SamplePlan("/d")));
    return begun ? std::string() : begun.Error();
}

// A path below a regular file cannot become a folder. The refusal text must name that path and the
// ENOTDIR reason.
TEST(RenameJournal, AFolderThatCannotBeWrittenRefusesWithPathAndReason)
{
    test::TempFolder temp;
    const std::string file = temp.MakeFile("plain-file", "x");
    std::string refused = BeginFailure(file + "/talvik");
    EXPECT_NE(refused.find(file + "/talvik"), std::string::npos) << refused;
    EXPECT_NE(refused.find(talvik::ErrorReason(talvik::SystemError(ENOTDIR))), std::string::npos)
        << refused;

    EXPECT_NE(BeginFailure(""), "");
    // An undo's journal names its apply; it is not begun as an apply's.
    EXPECT_NE(BeginFailure(temp / "state", JournalKind::Undo), "");
    // The Undo kind is refused before anything is created, so the "state" folder never appears.
    EXPECT_FALSE(temp.Exists("state"));

    // The rest runs as another user against a 0755 folder owned by root. Begin fails with EACCES
    // and leaves no journal behind.
    if (geteuid() != 0)
        GTEST_SKIP() << "trying a folder of another user needs root (setfsuid)";
    const std::string locked = temp.MakeFolder("locked");
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
    {
        test::ActingAsNobody nobody;
        refused = BeginFailure(locked);
    }
    EXPECT_NE(refused.find(locked), std::string::npos) << refused;
    EXPECT_NE(refused.find(talvik::ErrorReason(talvik::SystemError(EACCES))), std::string::npos)
        << refused;
    EXPECT_TRUE(ListJournals(locked).empty());
}

// Two thousand renames with CJK names take more than the 4096 bytes the limit allows, so writing
// the plan fails with EFBIG.
TEST(RenameJournal, APlanThatDoesNotFitOnTheDiskIsRefusedAndLeavesNothing)
{
    test::TempFolder temp;
    const std::string state = temp.MakeFolder("state");
    std::vector<PlannedRename> plan;
    for (int i = 0; i < 2000; ++i)
        plan.push_back({ 1, "/data", "name " + std::to_string(i), "新 " + std::to_string(i) });
    // The result is built inside the scope where the limit applies and examined after the limit is
    // lifted. Holding it in an optional lets it outlive that scope.
    std::optional<Result<RenameJournal>> refused;
    {
        test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Applied);
        refused.emplace(RenameJournal::Begin(state, JournalKind::Rename, test::Steps(plan)));
    }
    ASSERT_FALSE(*refused);
    EXPECT_NE(
        refused->Error().find(talvik::ErrorReason(talvik::SystemError(EFBIG))), std::string::npos)
        << refused->Error();
    EXPECT_TRUE(ListJournals(state).empty());
    // ListJournals may not show a hidden leftover, so the shell checks that the folder is empty
    // outright, dotfiles included.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + state + "')\"").c_str()), 0)
        << "a hidden file was left behind";
}

// A record that cannot be written stops the run: no rename is done while its record waits to be
// written to a journal that can take no more.
TEST(RenameJournal, ARecordThatCannotBeWrittenStopsTheRenaming)
{
    test::TempFolder temp;
    const std::string state = temp.MakeFolder("state");
    const std::string data = temp.MakeFolder("data");
    const std::vector<PlannedRename> plan = NumberedPlan(data, 500);
    for (const PlannedRename& rename : plan)
        temp.MakeFile("data/" + rename.From);
    auto begun = RenameJournal::Begin(state, JournalKind::Rename, test::Steps(plan));
    ASSERT_TRUE(begun);
    struct stat status { };
    ASSERT_EQ(stat(ShelvedJournal { state, begun.Value().Name() }.Path().c_str(), &status), 0);
    // The bytes that the first batch's lines take, summed as DoneLine formats them for ids 0 to
    // RecordsPerWrite-1.
    std::size_t firstWrite = 0;
    std::string line;
    for (std::size_t id = 0; id < RecordsPerWrite; ++id) {
        DoneLine(line, id);
        firstWrite += line.size();
    }
    RunReport report;
    {
        // Room for the first hundred records and five lines and a half of the next hundred.
        test::FileSizeLimit limit(static_cast<rlim_t>(status.st_size) + firstWrite + 5 * 9 + 4);
        ASSERT_TRUE(limit.Applied);
        report = RunJournaledSteps(begun.Value(), test::RenamesIn(begun.Value()));
    }
    EXPECT_NE(report.JournalError.find(talvik::ErrorReason(talvik::SystemError(EFBIG))),
        std::string::npos)
        << report.JournalError;
    // The whole second batch is renamed before its write fails. With RecordsPerWrite at 100, for
    // example, renames 0 to 199 are Done and 200 onward NotReached.
    const std::size_t stoppedAt = 2 * RecordsPerWrite - 1;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(temp.Exists("data/" + plan[i].To), i <= stoppedAt) << i;
        EXPECT_EQ(
            report.Steps[i].Outcome, i <= stoppedAt ? StepOutcome::Done : StepOutcome::NotReached)
            << i;
    }
    // The whole lines that reached the file are used; the cut one is reported.
    const ParsedJournal parsed = Read(state, begun.Value().Name());
    // The first batch and the five whole lines count as Done. The cut line is the single problem
    // reported, and no end mark was written.
    for (std::size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(
            parsed.Records[i].Kind, i < RecordsPerWrite + 5 ? RecordKind::Done : RecordKind::None)
            << i;
    EXPECT_FALSE(parsed.Finished);
    ASSERT_EQ(parsed.Problems.size(), 1u);
}

// A small file system of its own shows that the room taken at the start holds every record even
// when the disk fills up while renaming.
TEST(RenameJournal, RecordsStillFitWhenTheDiskFillsUpWhileRenaming)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    test::TempFolder temp;
    const std::string mountPoint = temp.MakeFolder("small");
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string state = mountPoint + "/state";
    const std::string data = temp.MakeFolder("data");
    std::vector<PlannedRename> plan;
    for (int i = 0; i < 2000; ++i) {
        temp.MakeFile("data/f" + std::to_string(i));
        plan.push_back({ 1, data, "f" + std::to_string(i), "g" + std::to_string(i) });
    }
    {
        auto begun = RenameJournal::Begin(state, JournalKind::Rename, test::Steps(plan));
        ASSERT_RESULT(begun);
        const std::string filler = temp.MakeFile("small/filler");
        // Write until the disk is full.
        std::string block(4096, 'x');
        FILE* out = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // The loop stops at the first short write or failed flush, which happens once the tmpfs is
        // full.
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size()
            && std::fflush(out) == 0) { }
        std::fclose(out);
        // No journal error may appear even though the disk is full; every record of the 2000
        // renames must still be written.
        const RunReport report = RunJournaledSteps(begun.Value(), test::RenamesIn(begun.Value()));
        EXPECT_EQ(report.JournalError, "");
        EXPECT_RESULT(begun.Value().Finish());
        const ParsedJournal parsed = Read(state, begun.Value().Name());
        EXPECT_TRUE(parsed.Finished);
        EXPECT_TRUE(parsed.Problems.empty());
    }
    // The journal lives in the scope above, so it is closed before the tmpfs is unmounted.
    EXPECT_EQ(umount(mountPoint.c_str()), 0);
}

// Twenty-five finished applies with empty plans leave only the last KeptApplies, in their order.
// The undo journal of the second apply goes along with it, and notes.txt, which is not a journal,
// is kept.
TEST(RenameJournal, KeepsTheJournalsOfTheLastTwentyApplies)
{
    test::TempFolder temp;
    const std::string state = temp.MakeFolder("state");
    temp.MakeFile("state/notes.txt", "mine");
    std::vector<std::string> applies;
    std::string undoOfSecond;
    for (int i = 0; i < 25; ++i) {
        auto journal = RenameJournal::Begin(state, JournalKind::Rename, {});
        ASSERT_TRUE(journal);
        applies.push_back(journal.Value().Name());
        ASSERT_TRUE(journal.Value().Finish());
        if (i == 1) {
            auto undo = UndoApply({ state, applies[1] });
            ASSERT_RESULT(undo);
            undoOfSecond = undo.Value().Journal;
        }
    }
    std::vector<std::string> left;
    for (const JournalFile& file : ListJournals(state))
        left.push_back(file.Name);
    EXPECT_EQ(left, std::vector<std::string>(applies.end() - KeptApplies, applies.end()));
    EXPECT_FALSE(temp.Exists("state/" + undoOfSecond));
    EXPECT_EQ(temp.ReadFile("state/notes.txt"), "mine");
}

// Two journals open at the same time get consecutive numbers, and neither overwrites the other's
// plan.
TEST(RenameJournal, TwoJournalsBegunTogetherGetTheirOwnNames)
{
    test::TempFolder temp;
    const std::string state = temp / "state";
    auto first = RenameJournal::Begin(state, JournalKind::Rename, test::Steps(SamplePlan("/a")));
    auto second = RenameJournal::Begin(state, JournalKind::Copy, test::Steps(SamplePlan("/b")));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first.Value().Name(), "00000001-rename.txt");
    EXPECT_EQ(second.Value().Name(), "00000002-copy.txt");
    EXPECT_EQ(Read(state, first.Value().Name()).Plan[0].Rename.Folder, "/a");
    EXPECT_EQ(Read(state, second.Value().Name()).Plan[0].Rename.Folder, "/b");
}

struct FolderCase {
    const char* StateHome;
    const char* Home;
    const char* Expected;
};

TEST(RenameJournal, TheStateFolderFollowsTheUsersBaseFolders)
{
    // XDG_STATE_HOME is used only when it is set, non-empty and absolute. Otherwise the folder is
    // $HOME/.local/state/talvik. A nullptr here leaves the variable unset for that pass.
    const std::vector<FolderCase> cases = {
        { "/xdg/state", "/home/u", "/xdg/state/talvik" },
        { nullptr, "/home/u", "/home/u/.local/state/talvik" },
        { "", "/home/u", "/home/u/.local/state/talvik" },
        { "relative/state", "/home/u", "/home/u/.local/state/talvik" },
    };
    for (const FolderCase& entry : cases) {
        test::EnvironmentVariable stateHome("XDG_STATE_HOME", entry.StateHome);
        test::EnvironmentVariable home("HOME", entry.Home);
        EXPECT_EQ(DefaultJournalFolder(), entry.Expected);
    }
    // Without $HOME the account's home folder is used.
    test::EnvironmentVariable stateHome("XDG_STATE_HOME", nullptr);
    test::EnvironmentVariable home("HOME", nullptr);
    const std::string folder = DefaultJournalFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_TRUE(folder.ends_with("/.local/state/talvik")) << folder;
}

// A journal counts as interrupted only when it has no end mark and its writer has gone. A finished
// journal and a journal still held open are both left out.
TEST(InterruptedJournals, ListsApplyJournalsWithoutAnEndOnceTheirWriterHasGone)
{
    test::TempFolder temp;
    const std::string state = temp.MakeFolder("state");
    std::string finishedName;
    {
        auto finished
            = RenameJournal::Begin(state, JournalKind::Rename, test::Steps(SamplePlan("/a")));
        ASSERT_TRUE(finished);
        finishedName = finished.Value().Name();
        ASSERT_TRUE(finished.Value().Finish());
    }
    auto running = RenameJournal::Begin(state, JournalKind::Copy, test::Steps(SamplePlan("/b")));
    ASSERT_TRUE(running);
    const std::string name = running.Value().Name();
    ASSERT_TRUE(running.Value().Done(0));
    ASSERT_TRUE(running.Value().Failed(1, ENOENT));
    // Still being written: neither offered nor undone.
    EXPECT_TRUE(test::Interrupted(state).empty());
    // While its writer holds it, undoing the apply is refused with a text the test looks for.
    const auto refused = UndoApply({ state, name });
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().find("正在使用"), std::string::npos) << refused.Error();

    // The writer goes without an end record, as a killed program does.
    {
        // Moving the journal into a local that then leaves scope destroys it without Finish, the
        // way a killed run leaves its journal.
        RenameJournal gone = std::move(running.Value());
    }
    const auto found = test::Interrupted(state);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Journal.Name, name);
    EXPECT_EQ(found[0].Apply.Name, name);
    EXPECT_EQ(found[0].Kind, JournalKind::Copy);
    EXPECT_EQ(found[0].Planned, 3u);
    // Done counts only Done records. The Failed record for id 1 does not count, so the result is 1
    // of 3 planned.
    EXPECT_EQ(found[0].Done, 1u);
    EXPECT_FALSE(found[0].Started.empty());

    // Declined at start: not offered again, still the last apply to undo.
    ASSERT_TRUE(KeepWithoutUndo({ state, name }));
    EXPECT_TRUE(test::Interrupted(state).empty());
    EXPECT_EQ(FindApplyToUndo(state).Value().value().Journal.Name, name);
    EXPECT_FALSE(KeepWithoutUndo({ state, "../elsewhere.txt" }));
}

} // namespace
} // namespace talvik
