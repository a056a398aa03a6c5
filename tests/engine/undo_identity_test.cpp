#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "support/JournaledPlan.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;
using test::ApplyAndForget;
using test::NumberedEntries;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Rename(const std::string& from, const std::string& to)
{
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

// The undo takes back what the apply renamed, and nothing that merely stands at its path now:
// each test applies "o<i>" -> "n<i>" in "tree", changes the disk, and undoes.
class UndoByIdentity : public testing::Test {
protected:
    UndoReport Undo(const std::string& apply)
    {
        auto report = UndoApply({ state, apply });
        EXPECT_RESULT(report);
        return report ? std::move(report.Value()) : UndoReport {};
    }

    static std::vector<int> Errors(const UndoReport& report)
    {
        std::vector<int> errors;
        for (const EntryUndo& entry : report.Entries)
            errors.push_back(entry.Outcome == UndoOutcome::Undone ? 0 : entry.Error);
        return errors;
    }

    test::TempFolder temp;
    const std::string state = temp / "state";
    const std::string tree = temp.MakeFolder("tree");
};

TEST_F(UndoByIdentity, AFileWrittenWhereTheRenamedOneWasIsLeftAlone)
{
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, 2));
    ASSERT_EQ(std::remove((tree + "/n0").c_str()), 0);
    temp.MakeFile("tree/n0", "another file");

    const UndoReport report = Undo(apply);
    EXPECT_EQ(Errors(report), (std::vector<int> { ESTALE, 0 }));
    EXPECT_EQ(report.Entries[0].Outcome, UndoOutcome::Failed);
    EXPECT_EQ(test::SnapshotTree(tree),
        (test::TreeSnapshot { { "n0", "file:another file" }, { "o1", "file:1" } }));
}

TEST_F(UndoByIdentity, AFolderMadeAnewAtThePathIsNotTheOneRenamedIn)
{
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, 2));
    Rename(tree, temp / "moved");
    for (const char* name : { "n0", "n1" })
        temp.MakeFile("tree/"s + name, "unrelated");

    EXPECT_EQ(Errors(Undo(apply)), (std::vector<int> { ESTALE, ESTALE }));
    EXPECT_EQ(test::SnapshotTree(tree),
        (test::TreeSnapshot { { "n0", "file:unrelated" }, { "n1", "file:unrelated" } }));
    EXPECT_EQ(test::SnapshotTree(temp / "moved"),
        (test::TreeSnapshot { { "n0", "file:0" }, { "n1", "file:1" } }));
}

// A link where a folder was leads elsewhere: the undo goes through no link, at any depth. The
// apply renamed "tree/sub/inner" to "renamed", then "tree/sub" to "folder"; the real folders go
// elsewhere and a link takes the place of one of them, leading to entries with the new names.
TEST(UndoThroughLinks, ALinkWhereAFolderWasIsNeverFollowed)
{
    for (const bool wholeTree : { true, false }) {
        SCOPED_TRACE(wholeTree ? "the tree a link" : "the subfolder a link");
        test::TempFolder temp;
        const std::string tree = temp.MakeFolder("tree");
        const std::string state = temp / "state";
        temp.MakeFile("tree/sub/inner", "inner");
        const std::string apply = ApplyAndForget(
            state, { { 1, tree + "/sub", "inner", "renamed" }, { 2, tree, "sub", "folder" } });
        temp.MakeFile("decoy/renamed", "decoy");
        temp.MakeFolder("decoy/folder");
        const test::TreeSnapshot decoy = test::SnapshotTree(temp / "decoy");
        if (wholeTree) {
            Rename(tree, temp / "real");
            ASSERT_EQ(symlink((temp / "decoy").c_str(), tree.c_str()), 0);
        } else {
            // The renamed folder is moved back to the name the apply found it under, then away.
            Rename(tree + "/folder", temp / "real");
            ASSERT_EQ(symlink((temp / "decoy").c_str(), (tree + "/sub").c_str()), 0);
        }

        auto report = UndoApply({ state, apply });
        ASSERT_RESULT(report);
        for (const EntryUndo& entry : report.Value().Entries) {
            EXPECT_EQ(entry.Outcome, UndoOutcome::Failed) << entry.Rename.From;
            EXPECT_NE(entry.Error, 0) << entry.Rename.From;
        }
        // The first entry's folder is a link either way.
        EXPECT_EQ(report.Value().Entries[0].Error, ELOOP);
        EXPECT_EQ(test::SnapshotTree(temp / "decoy"), decoy);
        const std::string realInner = wholeTree ? "real/folder/renamed" : "real/renamed";
        EXPECT_EQ(temp.ReadFile(realInner), "inner");
    }
}

TEST_F(UndoByIdentity, AJournalEditedToNameAnotherFolderRenamesNothingThere)
{
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, 2));
    temp.MakeFile("elsewhere/n0", "elsewhere");
    temp.MakeFile("elsewhere/n1", "elsewhere");
    const std::string path = ShelvedJournal { state, apply }.Path();
    std::string text = temp.ReadFile(path.substr(temp.Path().size() + 1));
    for (std::size_t at; (at = text.find("\t" + tree + "\t")) != std::string::npos;)
        text.replace(at + 1, tree.size(), temp / "elsewhere");
    WriteText(path, text);

    EXPECT_EQ(Errors(Undo(apply)), (std::vector<int> { ESTALE, ESTALE }));
    EXPECT_EQ(temp.ReadFile("elsewhere/n0"), "elsewhere");
    EXPECT_EQ(temp.ReadFile("elsewhere/n1"), "elsewhere");
    EXPECT_EQ(temp.ReadFile("tree/n0"), "0");
}

// The folder a journal names is the one the apply reached, even through a link: the undo reaches
// it without one.
TEST_F(UndoByIdentity, AFolderListedThroughALinkIsJournaledWithoutIt)
{
    ASSERT_EQ(symlink(tree.c_str(), (temp / "link").c_str()), 0);
    temp.MakeFile("tree/a", "a");
    const std::string apply = ApplyAndForget(state, { { 1, temp / "link", "a", "b" } });
    const auto journal = ReadJournal({ state, apply });
    ASSERT_RESULT(journal);
    EXPECT_EQ(journal.Value().Plan[0].Rename.Folder, tree);
    EXPECT_EQ(Errors(Undo(apply)), (std::vector<int> { 0 }));
    EXPECT_EQ(temp.ReadFile("tree/a"), "a");
}

TEST_F(UndoByIdentity, ANulInAJournalsFolderIsRefusedAndNeverUsed)
{
    temp.MakeFile("tree/n0", "0");
    // The folder field cut at its NUL would be the tree itself.
    const std::string escaped = "talvik-journal\t2\nkind\trename\nstarted\tt\nentries\t1\n"
                                "plan\t0\t1\t"
        + tree + "\\x00/elsewhere\to0\tn0\t-\t-\ndone\t0\nend\n";
    temp.MakeFolder("state");
    ASSERT_EQ(chmod(state.c_str(), 0700), 0);
    WriteText(state + "/00000001-rename.txt", escaped);
    const auto parsed = ReadJournal({ state, "00000001-rename.txt" });
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed.Value().Plan.size(), 1u);
    EXPECT_EQ(parsed.Value().Plan[0].Rename.Folder, tree + "\0/elsewhere"s);

    EXPECT_EQ(Errors(Undo("00000001-rename.txt")), (std::vector<int> { EINVAL }));
    EXPECT_EQ(temp.ReadFile("tree/n0"), "0");
    EXPECT_FALSE(temp.Exists("tree/o0"));
}

// A cut-off apply's renames without a record are judged by where their entry is: an entry that
// still has its old name was never renamed, whatever now has its new name.
TEST_F(UndoByIdentity, RenamesACutOffApplyDidNotRecordAreJudgedByIdentity)
{
    const std::vector<PlannedRename> plan = NumberedEntries(temp, 3);
    std::string apply;
    {
        auto journal = RenameJournal::Begin(state, JournalKind::Rename, test::Steps(plan));
        ASSERT_RESULT(journal);
        apply = journal.Value().Name();
        // Rename 0 done without a record; 1 and 2 never reached, and something else took "n1".
        test::RenameOnDisk(plan[0]);
    }
    temp.MakeFile("tree/n1", "in the way");
    const UndoReport report = Undo(apply);
    EXPECT_EQ(report.Entries[0].Outcome, UndoOutcome::Undone);
    EXPECT_EQ(report.Entries[1].Outcome, UndoOutcome::NotPartOfUndo);
    EXPECT_EQ(report.Entries[2].Outcome, UndoOutcome::NotPartOfUndo);
    EXPECT_EQ(test::SnapshotTree(tree),
        (test::TreeSnapshot { { "o0", "file:0" }, { "o1", "file:1" }, { "o2", "file:2" },
            { "n1", "file:in the way" } }));
}

// A journal of the first version knows no identities: its renames recorded as done are taken
// back by name, those of a cut-off apply without a record are not guessed at.
TEST_F(UndoByIdentity, AJournalOfTheFirstVersionIsUndoneWhereNothingIsGuessed)
{
    for (const char* name : { "n0", "n1", "o2" })
        temp.MakeFile("tree/"s + name, name);
    temp.MakeFolder("state");
    ASSERT_EQ(chmod(state.c_str(), 0700), 0);
    WriteText(state + "/00000001-rename.txt",
        "talvik-journal\t1\nkind\trename\nstarted\tt\nentries\t3\n"
        "plan\t0\t1\t"
            + tree + "\to0\tn0\nplan\t1\t2\t" + tree + "\to1\tn1\nplan\t2\t3\t" + tree
            + "\to2\tn2\ndone\t0\n");
    const UndoReport report = Undo("00000001-rename.txt");
    EXPECT_EQ(Errors(report), (std::vector<int> { 0, ESTALE, ESTALE }));
    EXPECT_EQ(test::SnapshotTree(tree),
        (test::TreeSnapshot { { "o0", "file:n0" }, { "n1", "file:n1" }, { "o2", "file:o2" } }));
}

// A stop (the window closing) ends the undo after the entry it is renaming and leaves its journal
// without an end: the next start offers to finish it.
TEST_F(UndoByIdentity, AStoppedUndoIsOfferedToBeFinished)
{
    const std::vector<PlannedRename> plan = NumberedEntries(temp, 6);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    const std::string apply = ApplyAndForget(state, plan);
    ManualResetEvent stop;
    auto stopped = UndoApply(
        { state, apply },
        [&stop](std::size_t finished, std::size_t) {
            if (finished == 2)
                stop.Set();
        },
        &stop);
    ASSERT_RESULT(stopped);
    EXPECT_TRUE(stopped.Value().Stopped);
    std::size_t undone = 0;
    std::size_t notReached = 0;
    for (const EntryUndo& entry : stopped.Value().Entries) {
        undone += entry.Outcome == UndoOutcome::Undone;
        notReached += entry.Outcome == UndoOutcome::NotReached;
    }
    EXPECT_EQ(undone, 2u);
    EXPECT_EQ(notReached, 4u);

    const auto found = test::Interrupted(state);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Kind, JournalKind::Undo);
    EXPECT_EQ(found[0].Apply.Name, apply);
    EXPECT_EQ(found[0].Done, 2u);
    const UndoReport finished = Undo(apply);
    EXPECT_EQ(Errors(finished), std::vector<int>(6, 0));
    EXPECT_EQ(test::SnapshotTree(tree), before);
    EXPECT_TRUE(test::Interrupted(state).empty());
}

// A program killed while it wrote a journal's first part leaves a hidden file behind; the next
// apply removes it, but never one of a program that still runs.
TEST_F(UndoByIdentity, LeftoversOfKilledWritersAreRemovedWhenJournalsArePruned)
{
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    temp.MakeFolder("state");
    ASSERT_EQ(chmod(state.c_str(), 0700), 0);
    const std::string leftover = ".talvik-" + std::to_string(ended) + "-0-1a2b";
    const std::string ours = ".talvik-" + std::to_string(getpid()) + "-0-1a2b";
    temp.MakeFile("state/" + leftover, std::string(160 * 1024, 'x'));
    temp.MakeFile("state/" + ours, "being written");
    temp.MakeFile("state/.talvik-config", "not a temporary name");

    ApplyAndForget(state, NumberedEntries(temp, 1));
    EXPECT_FALSE(temp.Exists("state/" + leftover));
    EXPECT_TRUE(temp.Exists("state/" + ours));
    EXPECT_TRUE(temp.Exists("state/.talvik-config"));
}

// Journals are believed only when they are this user's own: a journal planted where the undo
// looks is never carried out, and the reason names the path.
TEST_F(UndoByIdentity, AJournalOthersMayWriteIsRefused)
{
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, 1));
    const std::string path = ShelvedJournal { state, apply }.Path();
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    for (const auto& refused : { FindApplyToUndo(state).Error(),
             UndoApply({ state, apply }).Error(), FindInterruptedJournals(state).Error() }) {
        EXPECT_NE(refused.find(path), std::string::npos) << refused;
        EXPECT_NE(refused.find("其他用户可以写入"), std::string::npos) << refused;
    }
    EXPECT_EQ(temp.ReadFile("tree/n0"), "0");
}

TEST_F(UndoByIdentity, AStateFolderOpenToOthersIsClosedBeforeUse)
{
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, 1));
    ASSERT_EQ(chmod(state.c_str(), 0777), 0);
    ASSERT_TRUE(FindApplyToUndo(state));
    struct stat status { };
    ASSERT_EQ(stat(state.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// Another account's folder or journal: only root can make one here.
TEST_F(UndoByIdentity, AnotherUsersStateFolderOrJournalIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder and a journal to a second user";
    constexpr uid_t Other = 65534;
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, 1));
    const std::string path = ShelvedJournal { state, apply }.Path();

    ASSERT_EQ(chown(path.c_str(), Other, Other), 0);
    auto planted = UndoApply({ state, apply });
    ASSERT_FALSE(planted);
    EXPECT_NE(planted.Error().find(path), std::string::npos) << planted.Error();
    EXPECT_NE(planted.Error().find("属于其他用户"), std::string::npos) << planted.Error();
    ASSERT_FALSE(FindApplyToUndo(state));
    ASSERT_FALSE(FindInterruptedJournals(state));
    EXPECT_EQ(temp.ReadFile("tree/n0"), "0");

    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(state.c_str(), Other, Other), 0);
    for (const std::string& refused : { UndoApply({ state, apply }).Error(),
             FindApplyToUndo(state).Error(), FindInterruptedJournals(state).Error(),
             RenameJournal::Begin(state, JournalKind::Rename, {}).Error() }) {
        EXPECT_NE(refused.find(state), std::string::npos) << refused;
        EXPECT_NE(refused.find("属于其他用户"), std::string::npos) << refused;
    }
    EXPECT_EQ(temp.ReadFile("tree/n0"), "0");
}

} // namespace
} // namespace talvik
