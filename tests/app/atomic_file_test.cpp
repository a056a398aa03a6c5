/*
 * Tests for three file helpers: ReadWholeFile, which reads a file whole under a byte limit and
 * tells a missing file from one it could not read; ReplaceFileAtomically, which puts new contents
 * in place of a file; and WriteTarget, which gives the path such a write lands on once links are
 * followed. Each test works inside a TempFolder. NamesIn checks that a replace leaves no extra
 * name beside the target, and ModeOf checks the permission bits of what was written. The
 * parameterized failure cases each prepare a path that cannot be written, then check that the
 * folder listing and a neighbouring file are exactly as before.
 */
#include "app/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {
namespace {

using test::FileSizeLimit;
using test::TempFolder;

// Lists only the entries directly in the folder, not in its subfolders, as names without the
// folder part, so a set compare catches any temporary file a replace left beside its target.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat status { };
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so the result compares directly with 0640. If stat fails, the EXPECT records
    // it and the zeroed struct yields 0.
    return status.st_mode & 07777;
}

// Four outcomes are told apart: an absent path is Missing, and a folder, a file over the limit and
// a path running through a regular file are all Failed.
TEST(ReadWholeFile, TellsMissingFromFailed)
{
    TempFolder temp;
    std::string bytes, error;
    EXPECT_EQ(ReadWholeFile(temp / "none", 100, bytes, error), ReadOutcome::Missing);

    // The length 3 is given so the embedded NUL is kept; the read must return all three bytes, not
    // stop at the NUL.
    temp.MakeFile("ok", std::string("a\0b", 3));
    EXPECT_EQ(ReadWholeFile(temp / "ok", 100, bytes, error), ReadOutcome::Read);
    EXPECT_EQ(bytes, std::string("a\0b", 3));

    temp.MakeFolder("folder");
    EXPECT_EQ(ReadWholeFile(temp / "folder", 100, bytes, error), ReadOutcome::Failed);
    // The error text must name the path it could not read.
    EXPECT_NE(error.find(temp / "folder"), std::string::npos) << error;

    // 101 bytes against a limit of 100 is one byte over. The bytes filled by the earlier read must
    // come back empty, not hold a stale or partial result.
    temp.MakeFile("big", std::string(101, 'x'));
    EXPECT_EQ(ReadWholeFile(temp / "big", 100, bytes, error), ReadOutcome::Failed);
    EXPECT_TRUE(bytes.empty());

    temp.MakeFile("file");
    // A component that is a regular file gives Failed rather than Missing, even though nothing
    // exists at that path.
    EXPECT_EQ(ReadWholeFile(temp / "file/under", 100, bytes, error), ReadOutcome::Failed);
}

TEST(ReadWholeFile, PipeIsRefusedWithoutWaitingForAWriter)
{
    TempFolder temp;
    // A blocking open of a FIFO for reading waits for a writer, so if ReadWholeFile opened it that
    // way this test would hang instead of failing.
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    std::string bytes, error;
    EXPECT_EQ(ReadWholeFile(temp / "pipe", 100, bytes, error), ReadOutcome::Failed);
}

TEST(ReadWholeFile, ReadsFilesThatReportNoSize)
{
    std::string bytes, error;
    // Files under /proc report a size of 0 to stat yet have content. Finding "Pid:" in the bytes
    // read under the 1 << 20 (1048576) byte limit shows that the read goes past the reported size.
    ASSERT_EQ(ReadWholeFile("/proc/self/status", 1 << 20, bytes, error), ReadOutcome::Read);
    EXPECT_NE(bytes.find("Pid:"), std::string::npos);
}

TEST(ReplaceFileAtomically, MakesNewFileWithUmaskMode)
{
    TempFolder temp;
    // With umask 027, a file requested as 0666 ends up 0666 & ~027 = 0640, which is the mode
    // expected below.
    const mode_t old = umask(027);
    std::string error;
    const bool ok = ReplaceFileAtomically(temp / "new.ini", "contents", error);
    // The old umask is restored before any ASSERT can return early, so a failure here does not
    // change the mode of files made by later tests.
    umask(old);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(temp.ReadFile("new.ini"), "contents");
    EXPECT_EQ(ModeOf(temp / "new.ini"), 0640u);
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::string> { "new.ini" });
}

TEST(ReplaceFileAtomically, KeepsModeOfReplacedFile)
{
    TempFolder temp;
    const std::string path = temp.MakeFile("cfg.ini", "old");
    // 0604 is a mode no usual umask produces, so only a replace that copies the old file's mode
    // can match it.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(path, "new", error)) << error;
    EXPECT_EQ(temp.ReadFile("cfg.ini"), "new");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::string> { "cfg.ini" });
}

TEST(ReplaceFileAtomically, ReplacesTargetOfLinkAndKeepsLink)
{
    // The target is replaced when it is there and made when the link leads nowhere yet.
    for (const bool targetThere : { true, false }) {
        TempFolder temp;
        temp.MakeFolder("real");
        if (targetThere)
            temp.MakeFile("real/cfg.ini", "old");
        const std::string link = temp.MakeLink(
            "cfg.ini", targetThere ? temp / "real/cfg.ini" : std::string("real/../real/cfg.ini"));
        ASSERT_FALSE(link.empty());
        std::string error;
        ASSERT_TRUE(ReplaceFileAtomically(link, "new", error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << targetThere;
        EXPECT_EQ(temp.ReadFile("real/cfg.ini"), "new") << targetThere;
    }
}

TEST(WriteTarget, FollowsLinksAtTheNameAndNamesTheFolderWithoutLinks)
{
    TempFolder temp;
    const std::string real = temp.MakeFolder("real");
    temp.MakeLink("folder-link", "real");
    temp.MakeFile("real/existing", "x");
    temp.MakeLink("real/first", "second");
    temp.MakeLink("real/second", temp / "folder-link/existing");
    temp.MakeLink("real/dangling", "../folder-link/not-yet");
    temp.MakeLink("real/loop", "loop");

    // Only the name at the end is followed; a folder reached through a link is given by its real
    // path.
    EXPECT_EQ(WriteTarget(temp / "folder-link/existing"), real + "/existing");
    EXPECT_EQ(WriteTarget(temp / "real/first"), real + "/existing");
    // The dangling link's text is resolved against its own folder, real, giving
    // folder-link/not-yet, and the linked folder is then named by its real path.
    EXPECT_EQ(WriteTarget(temp / "folder-link/dangling"), real + "/not-yet");
    EXPECT_EQ(WriteTarget(temp / "folder-link/./new"), real + "/new");
    // Nothing on this path exists to resolve, so it comes back as given.
    EXPECT_EQ(WriteTarget(temp / "missing-folder/new"), temp / "missing-folder/new");
    // A loop stays a link, which reading it then refuses.
    EXPECT_EQ(WriteTarget(temp / "real/loop"), real + "/loop");
}

// One failing case: Name becomes the test's name, and Prepare makes whatever the case needs inside
// the temp folder and returns the path the replace must refuse.
struct FailingPlace {
    std::string Name;
    std::string (*Prepare)(const TempFolder& temp);
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const FailingPlace& value, std::ostream* out)
{
    *out << value.Name;
}

class ReplaceFailureTest : public ::testing::TestWithParam<FailingPlace> { };

TEST_P(ReplaceFailureTest, ReportsAndLeavesEverythingAsItWas)
{
    TempFolder temp;
    // The neighbouring file must keep its exact bytes, CR LF included, through a failed replace.
    temp.MakeFile("keep.ini", "[API]\r\nID=1\r\n");
    const std::string path = GetParam().Prepare(temp);
    // The listing is taken after Prepare, so whatever the case made is part of what must stay.
    const std::set<std::string> before = NamesIn(temp.Path());
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(path, "new contents", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(NamesIn(temp.Path()), before);
    EXPECT_EQ(temp.ReadFile("keep.ini"), "[API]\r\nID=1\r\n");
}

// The cases are: a folder at the path, a path under a regular file, a missing parent folder, an
// existing /proc file, and a new name inside /proc/self. The last lambda turns each case's Name
// into its test name.
INSTANTIATE_TEST_SUITE_P(Places, ReplaceFailureTest,
    ::testing::Values(FailingPlace { "PathIsFolder",
                          [](const TempFolder& temp) { return temp.MakeFolder("cfg.ini"); } },
        FailingPlace {
            "PathUnderFile", [](const TempFolder& temp) { return temp / "keep.ini/cfg.ini"; } },
        FailingPlace {
            "MissingFolder", [](const TempFolder& temp) { return temp / "none/cfg.ini"; } },
        FailingPlace {
            "ProcFile", [](const TempFolder&) { return std::string("/proc/self/comm"); } },
        FailingPlace {
            "ProcFolder", [](const TempFolder&) { return std::string("/proc/self/cfg.ini"); } }),
    [](const ::testing::TestParamInfo<FailingPlace>& paramInfo) { return paramInfo.param.Name; });

TEST(ReplaceFileAtomically, WriteCutShortLeavesOldFile)
{
    TempFolder temp;
    const std::string path = temp.MakeFile("cfg.ini", "[API]\r\nID=old\r\n");
    std::string error;
    bool ok = true;
    {
        // The limit lasts only for the block and is lifted before the checks. The 100000-byte
        // write is far past 4096 bytes, so it fails part way, and the old contents and the folder
        // listing must both survive.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Applied);
        ok = ReplaceFileAtomically(path, std::string(100000, 'x'), error);
    }
    EXPECT_FALSE(ok);
    // The error must carry the system's own text for the failed write.
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(temp.ReadFile("cfg.ini"), "[API]\r\nID=old\r\n");
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::string> { "cfg.ini" });
}

} // namespace
} // namespace talvik
