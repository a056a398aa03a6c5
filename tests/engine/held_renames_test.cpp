// What an apply and an undo hold on to: the folder the journal names, the entry the apply renamed
// (also where its inode number is given again), the entries an undo could not take back, and no
// entry left under a temporary name.
#include "engine/applying/Renaming.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/UndoApply.h"
#include "engine/store/Collection.h"
#include "platform/FileDescriptor.h"
#include "platform/ManualResetEvent.h"
#include "support/JournaledPlan.h"
#include "support/MountedImage.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;

// Lists `folder` (files only) and gives each row the translation `translations` has for it.
void ListTranslated(FileList& list, const std::string& folder,
    const std::vector<std::pair<std::string, std::string>>& translations)
{
    ChooseSourceFolder(list, folder, false, false);
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        for (const auto& [from, to] : translations) {
            if (entry.OldName == from) {
                ASSERT_TRUE(
                    list.WriteTranslation(list.Generation(), row, "已翻译", TextColour::Black, to));
            }
        }
    }
}

std::string StatusOf(const FileList& list, const std::string& oldName)
{
    for (std::size_t row = 1; row <= list.Count(); ++row)
        if (list.Read(row)->OldName == oldName)
            return list.Read(row)->Status;
    return {};
}

ino_t InodeOf(const std::string& path)
{
    struct stat status { };
    return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The listed folder is moved away after the apply's first rename, and something else put at its
// path: another folder holding folders and files of the same names, or a link to one. The folder
// the apply has open goes on renaming its own entries, wherever it is now; a folder opened later
// by its path is found not to be the journaled one, and its rows fail alone (116 for another
// folder, 40 for a link). The newcomer's files are never renamed, and the undo refuses what it
// cannot reach the same way.
struct Replacement {
    const char* Name;
    bool ByLink;
    int Error;
};

class FolderReplacedDuringApply : public testing::TestWithParam<Replacement> { };

TEST_P(FolderReplacedDuringApply, LeavesTheNewcomersFilesAlone)
{
    test::TempFolder temp;
    const std::vector<std::string> files = { "one/a", "one/b", "two/c", "two/d" };
    for (const std::string& file : files) {
        temp.MakeFile("top/" + file, "mine " + file);
        temp.MakeFile("newcomer/" + file, "newcomer " + file);
    }
    FileList list;
    ChooseSourceFolder(list, temp / "top", true, false);
    ASSERT_EQ(list.Count(), files.size());
    for (std::size_t row = 1; row <= list.Count(); ++row)
        ASSERT_TRUE(list.WriteTranslation(
            list.Generation(), row, "已翻译", TextColour::Black, "新" + list.Read(row)->OldName));
    ApplyOptions options;
    options.JournalFolder = temp / "state";
    bool replaced = false;
    options.Progress = [&](std::size_t) {
        if (std::exchange(replaced, true))
            return;
        ASSERT_EQ(std::rename((temp / "top").c_str(), (temp / "moved").c_str()), 0);
        if (GetParam().ByLink)
            ASSERT_EQ(symlink((temp / "newcomer").c_str(), (temp / "top").c_str()), 0);
        else
            ASSERT_EQ(std::rename((temp / "newcomer").c_str(), (temp / "top").c_str()), 0);
    };
    const ApplyResult result = ApplyNamesInPlace(list, "{翻}", options);
    ASSERT_EQ(result.Status, ApplyStatus::Applied) << result.Error;

    const std::string newcomer = GetParam().ByLink ? "newcomer/" : "top/";
    for (const std::string& file : files)
        EXPECT_EQ(temp.ReadFile(newcomer + file), "newcomer " + file) << file;
    // The apply goes from the last row to the first: the folder "two" was open when its parent
    // moved, and its renames went on in it.
    EXPECT_EQ(StatusOf(list, "d"), "成功");
    EXPECT_EQ(StatusOf(list, "c"), "成功");
    EXPECT_EQ(temp.ReadFile("moved/two/新d"), "mine two/d");
    EXPECT_EQ(temp.ReadFile("moved/two/新c"), "mine two/c");
    const std::string failed = "失败:" + std::to_string(GetParam().Error);
    EXPECT_EQ(StatusOf(list, "b"), failed);
    EXPECT_EQ(StatusOf(list, "a"), failed);
    EXPECT_EQ(temp.ReadFile("moved/one/a"), "mine one/a");

    const auto undone = UndoApply(result.Journal);
    ASSERT_RESULT(undone);
    for (const EntryUndo& entry : undone.Value().Entries) {
        if (entry.Rename.To == "新d" || entry.Rename.To == "新c") {
            EXPECT_EQ(entry.Outcome, UndoOutcome::Failed) << entry.Rename.To;
            EXPECT_EQ(entry.Error, GetParam().Error) << entry.Rename.To;
        }
    }
    for (const std::string& file : files)
        EXPECT_EQ(temp.ReadFile(newcomer + file), "newcomer " + file) << file;
}

INSTANTIATE_TEST_SUITE_P(Replacements, FolderReplacedDuringApply,
    testing::Values(
        Replacement { "another_folder", false, ESTALE }, Replacement { "a_link", true, ELOOP }),
    [](const testing::TestParamInfo<Replacement>& replacement) {
        return std::string(replacement.param.Name);
    });

// After an apply the renamed file is deleted and a new one written under its new name, which the
// file system gives the freed inode number, and the folder's modification time is set back, as
// tar, rsync -t, cp -a and unzip do. The undo never renames the new file; the file's birth time
// tells it apart, or, where the file system keeps none, its file handle.
class ReusedInode : public testing::TestWithParam<bool> { };

TEST_P(ReusedInode, IsNotTakenForTheRenamedFile)
{
    test::TempFolder temp;
    std::optional<test::MountedImage> image;
    std::string folder = temp.MakeFolder("top");
    if (GetParam()) {
        image.emplace(test::ImageKind::Ext4WithoutBirthTimes);
        if (!image->Mounted())
            GTEST_SKIP() << image->Reason();
        folder = image->Folder() + "/top";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    for (const char* name : { "a", "x" })
        ASSERT_EQ(close(open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    const std::string state = temp / "state";
    const std::string apply
        = test::ApplyAndForget(state, { { 1, folder, "a", "b" }, { 2, folder, "x", "y" } });
    const ino_t renamed = InodeOf(folder + "/b");
    struct stat folderBefore { };
    ASSERT_EQ(stat(folder.c_str(), &folderBefore), 0);

    ASSERT_EQ(unlink((folder + "/b").c_str()), 0);
    const FileDescriptor written(open((folder + "/b").c_str(), O_CREAT | O_WRONLY, 0644));
    ASSERT_TRUE(written.Valid());
    ASSERT_EQ(write(written.Get(), "new", 3), 3);
    if (InodeOf(folder + "/b") != renamed)
        GTEST_SKIP() << "the file system gave the new file another inode number";
    const timespec times[2] = { folderBefore.st_atim, folderBefore.st_mtim };
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);

    const auto undone = UndoApply({ state, apply });
    ASSERT_RESULT(undone);
    ASSERT_EQ(undone.Value().Entries.size(), 2u);
    EXPECT_EQ(undone.Value().Entries[0].Outcome, UndoOutcome::Failed);
    EXPECT_EQ(undone.Value().Entries[0].Error, ESTALE);
    EXPECT_EQ(undone.Value().Entries[1].Outcome, UndoOutcome::Undone);
    struct stat status { };
    EXPECT_EQ(lstat((folder + "/a").c_str(), &status), -1);
    EXPECT_EQ(lstat((folder + "/b").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 3);
    EXPECT_EQ(lstat((folder + "/x").c_str(), &status), 0);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ReusedInode, testing::Bool(),
    [](const testing::TestParamInfo<bool>& withoutBirthTimes) {
        return withoutBirthTimes.param ? "without_birth_times"s : "temporary_folder"s;
    });

// A journal of the second version holds no file handles; on a file system that keeps no birth
// times nothing then tells an entry from a newer one with its inode number: the undo believes a
// folder's entries only while nothing in it has changed since the journal was written, and says
// why it refused the others.
TEST(UndoWithoutIdentities, BelievesAFolderOnlyWhileItIsUnchanged)
{
    test::MountedImage image(test::ImageKind::Ext4WithoutBirthTimes);
    if (!image.Mounted())
        GTEST_SKIP() << image.Reason();
    test::TempFolder temp;
    const std::string state = temp / "state";
    const std::string kept = image.Folder() + "/kept";
    const std::string changed = image.Folder() + "/changed";
    for (const std::string& folder : { kept, changed }) {
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        for (const char* name : { "/a", "/x" })
            ASSERT_EQ(close(open((folder + name).c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    }
    const std::string apply = test::ApplyAndForget(
        state, { { 1, kept, "a", "b" }, { 2, changed, "a", "b" }, { 3, changed, "x", "y" } });
    // This file system stamps changes in whole seconds, so a change comes out up to a second
    // older than it is: a folder is believed only when the journal was written later than that.
    // The journal is written again below, once the clock has passed the apply's second.
    const std::string path = ShelvedJournal { state, apply }.Path();
    struct stat applied { };
    ASSERT_EQ(stat(path.c_str(), &applied), 0);
    while (time(nullptr) < applied.st_mtime + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The same journal as the second version wrote it: ids without handles.
    std::string text = temp.ReadFile(path.substr(temp.Path().size() + 1));
    ASSERT_EQ(text.rfind("talvik-journal\t3\n", 0), 0u);
    text.replace(0, text.find('\n'), "talvik-journal\t2");
    std::string version2;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at) + 1;
        std::string line = text.substr(at, end - at);
        if (line.starts_with("plan\t")) {
            // "<device>:<inode>:<handle>" loses its handle.
            for (std::size_t field = line.find(':'); field != std::string::npos;
                 field = line.find(':', field + 1)) {
                const std::size_t second = line.find(':', field + 1);
                const std::size_t stop = line.find_first_of("\t\n", field + 1);
                if (second != std::string::npos && second < stop)
                    line.erase(second, stop - second);
            }
        }
        version2 += line;
        at = end;
    }
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << version2;
    }
    // Another program makes a file in one of the folders after the apply.
    ASSERT_EQ(close(open((changed + "/new").c_str(), O_CREAT | O_WRONLY, 0644)), 0);

    const auto undone = UndoApply({ state, apply });
    ASSERT_RESULT(undone);
    const std::vector<EntryUndo>& entries = undone.Value().Entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Outcome, UndoOutcome::Undone);
    EXPECT_EQ(entries[1].Outcome, UndoOutcome::Failed);
    EXPECT_EQ(entries[1].Error, ESTALE);
    EXPECT_EQ(entries[2].Outcome, UndoOutcome::Failed);
    ASSERT_EQ(undone.Value().Problems.size(), 1u);
    EXPECT_NE(undone.Value().Problems[0].find(changed), std::string::npos)
        << undone.Value().Problems[0];
    struct stat status { };
    EXPECT_EQ(lstat((kept + "/a").c_str(), &status), 0);
    EXPECT_EQ(lstat((changed + "/b").c_str(), &status), 0);
}

// The disk of the renamed folders is not there when the undo runs: every entry fails, but for a
// reason that may pass, so the apply is offered again, saying how many the last undo left; once
// the disk is back the next undo takes them back, and none twice.
TEST(UndoOfAMissingDisk, IsLeftForTheNextUndo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    test::TempFolder temp;
    const std::string disk = temp.MakeFolder("media/disk");
    const std::string away = temp.MakeFolder("away");
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string Path;
        ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
    };
    // Moving a mount needs a private one, wherever the test runs.
    if (mount(nullptr, disk.c_str(), nullptr, MS_PRIVATE, nullptr) != 0) {
        umount2(disk.c_str(), MNT_DETACH);
        GTEST_SKIP() << "cannot make the mount private: " << std::strerror(errno);
    }
    const std::string photos = disk + "/photos";
    ASSERT_EQ(mkdir(photos.c_str(), 0755), 0);
    std::vector<PlannedRename> plan;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "p" + std::to_string(i);
        ASSERT_EQ(close(open((photos + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644)), 0);
        plan.push_back({ static_cast<std::size_t>(i + 1), photos, name, "照片" + name });
    }
    const std::string state = temp / "state";
    const std::string apply = test::ApplyAndForget(state, plan);
    const test::TreeSnapshot applied = test::SnapshotTree(disk);

    if (mount(disk.c_str(), away.c_str(), nullptr, MS_MOVE, nullptr) != 0) {
        umount2(disk.c_str(), MNT_DETACH);
        GTEST_SKIP() << "cannot move the mount: " << std::strerror(errno);
    }
    Unmount unmount { away };
    auto first = UndoApply({ state, apply });
    ASSERT_RESULT(first);
    for (const EntryUndo& entry : first.Value().Entries)
        EXPECT_EQ(entry.Outcome, UndoOutcome::Blocked) << entry.Rename.From;
    EXPECT_EQ(first.Value().Left, 3u);

    auto offered = FindApplyToUndo(state);
    ASSERT_RESULT(offered);
    ASSERT_TRUE(offered.Value());
    EXPECT_EQ(offered.Value()->Journal.Name, apply);
    EXPECT_EQ(offered.Value()->Done, 3u);
    EXPECT_EQ(offered.Value()->LeftLastTime, 3u);
    EXPECT_TRUE(test::Interrupted(state).empty());

    ASSERT_EQ(mount(away.c_str(), disk.c_str(), nullptr, MS_MOVE, nullptr), 0)
        << std::strerror(errno);
    unmount.Path = disk;
    EXPECT_EQ(test::SnapshotTree(disk), applied);
    auto second = UndoApply({ state, apply });
    ASSERT_RESULT(second);
    for (const EntryUndo& entry : second.Value().Entries)
        EXPECT_EQ(entry.Outcome, UndoOutcome::Undone) << entry.Rename.From;
    EXPECT_EQ(second.Value().Left, 0u);
    for (const PlannedRename& rename : plan)
        EXPECT_EQ(InodeOf(photos + "/" + rename.From) != 0, true) << rename.From;
    auto nothing = FindApplyToUndo(state);
    ASSERT_RESULT(nothing);
    EXPECT_FALSE(nothing.Value());
    EXPECT_FALSE(UndoApply({ state, apply }));
}

// Another program tries again and again to make files under the names of entries that swap
// names. Where the file system can exchange two names in one step, no name of a swap is ever
// free, so it never gets one, and no entry is left under a temporary name.
TEST(SwapsUnderARacingProgram, NeverFreeAName)
{
    test::TempFolder temp;
    constexpr int Pairs = 300;
    std::vector<std::pair<std::string, std::string>> translations;
    std::vector<std::string> names;
    for (int pair = 0; pair < Pairs; ++pair) {
        const std::string first = "s" + std::to_string(pair) + "a";
        const std::string second = "s" + std::to_string(pair) + "b";
        temp.MakeFile("top/" + first, first);
        temp.MakeFile("top/" + second, second);
        translations.push_back({ first, second });
        translations.push_back({ second, first });
        names.push_back(first);
        names.push_back(second);
    }
    FileList list;
    ASSERT_NO_FATAL_FAILURE(ListTranslated(list, temp / "top", translations));
    std::atomic<bool> done { false };
    std::atomic<int> taken { 0 };
    const std::string folder = temp / "top";
    std::thread racer([&] {
        while (!done) {
            for (const std::string& name : names) {
                const int made
                    = open((folder + "/" + name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                if (made >= 0) {
                    close(made);
                    ++taken;
                }
            }
        }
    });
    ApplyOptions options;
    options.JournalFolder = temp / "state";
    const ApplyResult result = ApplyNamesInPlace(list, "{翻}", options);
    done = true;
    racer.join();
    ASSERT_EQ(result.Status, ApplyStatus::Applied) << result.Error;
    if (!test::FolderExchangesNames(folder))
        GTEST_SKIP() << "this file system cannot exchange two names in one step";
    EXPECT_EQ(taken, 0);
    EXPECT_TRUE(result.LeftUnderTemporaryName.empty());
    for (const std::string& name : names)
        EXPECT_EQ(StatusOf(list, name), "成功") << name;
    for (int pair = 0; pair < Pairs; ++pair) {
        const std::string stem = "s" + std::to_string(pair);
        EXPECT_EQ(temp.ReadFile("top/" + stem + "a"), stem + "b");
        EXPECT_EQ(temp.ReadFile("top/" + stem + "b"), stem + "a");
    }
}

// Sets or clears the immutable flag of a file, which refuses every rename of it, root's too.
bool SetImmutable(const std::string& path, bool immutable)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (!file.Valid() || ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ioctl(file.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

// Through temporary names, a swap whose partner cannot move leaves the first entry between its
// two steps: its second step fails, and it goes back to its old name at once, journaled, so
// nothing is left hidden and there is nothing to undo.
TEST(ASecondStepThatFails, GoesBackToTheOldName)
{
    test::TempFolder temp;
    const std::string tree = temp.MakeFolder("tree");
    temp.MakeFile("tree/a", "a");
    temp.MakeFile("tree/b", "b");
    if (!SetImmutable(tree + "/b", true))
        GTEST_SKIP() << "cannot make a file immutable here: " << std::strerror(errno);
    const std::string state = temp / "state";
    const std::vector<PlannedRename> plan = { { 1, tree, "a", "b" }, { 2, tree, "b", "a" } };
    const std::string apply = test::ApplyAndForget(
        state, plan, JournalKind::Rename, {}, {}, test::Cycles::ThroughTemporaryNames);
    EXPECT_TRUE(SetImmutable(tree + "/b", false));
    EXPECT_EQ(
        test::SnapshotTree(tree), (test::TreeSnapshot { { "a", "file:a" }, { "b", "file:b" } }));
    const auto journal = ReadJournal({ state, apply });
    ASSERT_RESULT(journal);
    std::size_t wentBack = 0;
    for (const EntryRecord& record : journal.Value().Records)
        wentBack += record.Kind == RecordKind::WentBack;
    EXPECT_EQ(wentBack, 1u);
    // Nothing of it stands, so nothing is offered; an undo asked for all the same renames nothing.
    auto offered = FindApplyToUndo(state);
    ASSERT_RESULT(offered);
    EXPECT_FALSE(offered.Value());
    const auto undone = UndoApply({ state, apply });
    ASSERT_RESULT(undone);
    for (const EntryUndo& entry : undone.Value().Entries)
        EXPECT_NE(entry.Outcome, UndoOutcome::Undone) << entry.Rename.From;
    EXPECT_EQ(
        test::SnapshotTree(tree), (test::TreeSnapshot { { "a", "file:a" }, { "b", "file:b" } }));
}

// An undo stopped before its first step is finished by the undo offered at start, swaps through
// temporary names and a renamed folder with renamed contents included: every step is judged when
// its turn comes, after the steps before it have run.
TEST(AnUndoStoppedBeforeItsFirstStep, IsFinishedAtTheNextStart)
{
    test::TempFolder temp;
    const std::string tree = temp.MakeFolder("tree");
    temp.MakeFile("tree/dir/x", "x");
    temp.MakeFile("tree/dir/y", "y");
    temp.MakeFile("tree/a", "a");
    temp.MakeFile("tree/b", "b");
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    const std::string state = temp / "state";
    const std::string apply = test::ApplyAndForget(state,
        { { 1, tree + "/dir", "x", "y" }, { 2, tree + "/dir", "y", "x" },
            { 3, tree, "dir", "目录" }, { 4, tree, "a", "b" }, { 5, tree, "b", "a" } },
        JournalKind::Rename, {}, {}, test::Cycles::ThroughTemporaryNames);
    ASSERT_NE(test::SnapshotTree(tree), before);

    ManualResetEvent stop;
    stop.Set();
    const auto stopped = UndoApply({ state, apply }, {}, &stop);
    ASSERT_RESULT(stopped);
    EXPECT_TRUE(stopped.Value().Stopped);
    const auto found = test::Interrupted(state);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Kind, JournalKind::Undo);

    const auto finished = UndoApply(found[0].Apply);
    ASSERT_RESULT(finished);
    for (const EntryUndo& entry : finished.Value().Entries)
        EXPECT_EQ(entry.Outcome, UndoOutcome::Undone)
            << entry.Rename.From << " -> " << entry.Rename.To << ": " << entry.Error;
    EXPECT_EQ(test::SnapshotTree(tree), before);
    EXPECT_TRUE(test::Interrupted(state).empty());
}

// An undo killed after its last step, before its end line, took everything back: the undo offered
// at start then has nothing left to do, succeeds, and is not offered again; a further undo is
// refused.
TEST(AnUndoCutOffAfterItsLastStep, IsClosedByTheNextUndo)
{
    test::TempFolder temp;
    const std::string tree = temp.MakeFolder("tree");
    temp.MakeFile("tree/a", "a");
    temp.MakeFile("tree/b", "b");
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    const std::string state = temp / "state";
    const std::string apply
        = test::ApplyAndForget(state, { { 1, tree, "a", "甲" }, { 2, tree, "b", "乙" } });
    const auto undone = UndoApply({ state, apply });
    ASSERT_RESULT(undone);
    ASSERT_EQ(test::SnapshotTree(tree), before);

    // The end line goes, as a kill between the last step and the end leaves the journal.
    const std::string undoPath = state + "/" + undone.Value().Journal;
    std::string text;
    {
        std::ifstream in(undoPath, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t lastLine = text.rfind('\n', text.size() - 2);
    ASSERT_NE(lastLine, std::string::npos);
    ASSERT_EQ(text.compare(lastLine + 1, 3, "end"), 0) << text.substr(lastLine + 1);
    std::ofstream(undoPath, std::ios::binary | std::ios::trunc) << text.substr(0, lastLine + 1);
    const auto found = test::Interrupted(state);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Kind, JournalKind::Undo);

    const auto finished = UndoApply(found[0].Apply);
    ASSERT_RESULT(finished);
    EXPECT_TRUE(finished.Value().Entries.empty());
    EXPECT_EQ(test::SnapshotTree(tree), before);
    EXPECT_TRUE(test::Interrupted(state).empty());
    EXPECT_FALSE(UndoApply({ state, apply }));
}

} // namespace
} // namespace talvik
