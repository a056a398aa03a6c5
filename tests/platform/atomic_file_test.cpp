/*
 * Tests reading whole files and replacing them in one step. ReadWholeFile must tell a missing file
 * from a failed read. A missing file gives no error and no bytes; a failure gives an error code
 * and no bytes, and the second argument is the size limit. ReplaceFileAtomically must give a new
 * file the umask's mode and keep the mode of a file it replaces. It must also write through links
 * and leave only the target's name in the folder, and on failure report an error with the folder
 * unchanged. WriteTarget resolves the path a write would land on.
 */
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {
namespace {

using test::FileSizeLimit;
using test::TempFolder;

// Lists one folder, not its subfolders; comparing these sets shows that no extra name, such as a
// leftover temporary file, is beside the target.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// stat follows links, and masking with 07777 keeps the permission, setuid, setgid and sticky bits
// but drops the file type bits.
mode_t ModeOf(const std::string& path)
{
    struct stat status { };
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// What a read of a path comes to: the bytes, nothing because nothing is there, or a failure.
enum class ReadEnd { Read, Missing, Failed };

// Prepare builds the path inside the case's own temporary folder; Bytes matters only for Read and
// Error only for Failed.
struct ReadCase {
    std::string Name;
    std::string (*Prepare)(const TempFolder& temp);
    ReadEnd Expected;
    std::string Bytes = {}; // what a read gives
    int Error = 0; // why a read fails
};

// Lets the test framework print a parameter by its name instead of its bytes.
void PrintTo(const ReadCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ReadWholeFileTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadWholeFileTest, TellsMissingFromFailed)
{
    TempFolder temp;
    const std::string path = GetParam().Prepare(temp);
    // Starts with text so the test shows that a Missing or Failed read resets the result to
    // nullopt rather than leaving what was there.
    std::optional<std::string> bytes = "left from before";
    // With a limit of 100, the 100-byte file is read whole and the 101-byte one fails with EFBIG.
    const std::error_code error = ReadWholeFile(path, 100, bytes);
    switch (GetParam().Expected) {
    case ReadEnd::Read:
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(bytes, GetParam().Bytes);
        break;
    case ReadEnd::Missing:
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(bytes, std::nullopt);
        break;
    case ReadEnd::Failed:
        EXPECT_EQ(error.value(), GetParam().Error);
        EXPECT_EQ(bytes, std::nullopt);
        break;
    }
}

// The last argument turns each case's Name into its test name, such as
// Places/ReadWholeFileTest.Pipe.
INSTANTIATE_TEST_SUITE_P(Places, ReadWholeFileTest,
    ::testing::Values(
        ReadCase { "File",
            [](const TempFolder& temp) { return temp.MakeFile("ok", std::string("a\0b", 3)); },
            ReadEnd::Read, std::string("a\0b", 3) },
        ReadCase { "AtTheLimit",
            [](const TempFolder& temp) { return temp.MakeFile("full", std::string(100, 'x')); },
            ReadEnd::Read, std::string(100, 'x') },
        ReadCase {
            "Nothing", [](const TempFolder& temp) { return temp / "none"; }, ReadEnd::Missing },
        ReadCase { "Folder", [](const TempFolder& temp) { return temp.MakeFolder("folder"); },
            ReadEnd::Failed, {}, EISDIR },
        ReadCase { "OverTheLimit",
            [](const TempFolder& temp) { return temp.MakeFile("big", std::string(101, 'x')); },
            ReadEnd::Failed, {}, EFBIG },
        ReadCase { "UnderAFile",
            [](const TempFolder& temp) { return temp.MakeFile("file") + "/under"; },
            ReadEnd::Failed, {}, ENOTDIR },
        // Refused without waiting for a writer.
        ReadCase { "Pipe",
            [](const TempFolder& temp) {
                const std::string path = temp / "pipe";
                EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                return path;
            },
            ReadEnd::Failed, {}, EINVAL }),
    [](const ::testing::TestParamInfo<ReadCase>& paramInfo) { return paramInfo.param.Name; });

// Files under /proc report a size of 0, so this passes only if the read goes on to the end instead
// of trusting the reported size.
TEST(ReadWholeFile, ReadsFilesThatReportNoSize)
{
    std::optional<std::string> bytes;
    ASSERT_FALSE(ReadWholeFile("/proc/self/status", 1 << 20, bytes));
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("Pid:"), std::string::npos);
}

TEST(ReplaceFileAtomically, MakesNewFileWithUmaskMode)
{
    TempFolder temp;
    // The expected 0640 is 0666 with the umask's 027 bits cleared.
    const mode_t old = umask(027);
    const std::error_code replaced = ReplaceFileAtomically(temp / "new.ini", "contents");
    // The umask is put back before any assertion, so an early return cannot leave it changed for
    // later tests.
    umask(old);
    ASSERT_FALSE(replaced) << replaced.message();
    EXPECT_EQ(temp.ReadFile("new.ini"), "contents");
    EXPECT_EQ(ModeOf(temp / "new.ini"), 0640u);
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::string> { "new.ini" });
}

TEST(ReplaceFileAtomically, KeepsModeOfReplacedFile)
{
    TempFolder temp;
    const std::string path = temp.MakeFile("cfg.ini", "old");
    // 0604 is a mode no umask would produce here, so finding it afterwards shows it was taken from
    // the replaced file.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    const std::error_code replaced = ReplaceFileAtomically(path, "new");
    ASSERT_FALSE(replaced) << replaced.message();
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
        // With no target, the link's relative text goes through "..", so the write must resolve it
        // against the link's own folder.
        const std::string link = temp.MakeLink(
            "cfg.ini", targetThere ? temp / "real/cfg.ini" : std::string("real/../real/cfg.ini"));
        ASSERT_FALSE(link.empty());
        const std::error_code replaced = ReplaceFileAtomically(link, "new");
        ASSERT_FALSE(replaced) << replaced.message();
        // The link itself must not be turned into a regular file.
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

    EXPECT_EQ(WriteTarget(temp / "folder-link/existing"), real + "/existing");
    // A chain of two links, the second through a folder link, resolves to the real file.
    EXPECT_EQ(WriteTarget(temp / "real/first"), real + "/existing");
    // The dangling link's relative target is resolved from the real folder, so a file that does
    // not exist yet still gets its real path.
    EXPECT_EQ(WriteTarget(temp / "folder-link/dangling"), real + "/not-yet");
    EXPECT_EQ(WriteTarget(temp / "folder-link/./new"), real + "/new");
    // A path whose folder is missing comes back as given.
    EXPECT_EQ(WriteTarget(temp / "missing-folder/new"), temp / "missing-folder/new");
    // A loop stays a link, which reading it then refuses.
    EXPECT_EQ(WriteTarget(temp / "real/loop"), real + "/loop");
}

struct FailingPlace {
    std::string Name;
    std::string (*Prepare)(const TempFolder& temp);
};

void PrintTo(const FailingPlace& value, std::ostream* out)
{
    *out << value.Name;
}

class ReplaceFailureTest : public ::testing::TestWithParam<FailingPlace> { };

TEST_P(ReplaceFailureTest, ReportsAndLeavesEverythingAsItWas)
{
    TempFolder temp;
    temp.MakeFile("keep.ini", "[API]\r\nID=1\r\n");
    const std::string path = GetParam().Prepare(temp);
    // Taken after Prepare, so anything Prepare made counts as already there.
    const std::set<std::string> before = NamesIn(temp.Path());
    const std::error_code replaced = ReplaceFileAtomically(path, "new contents");
    EXPECT_TRUE(replaced);
    EXPECT_EQ(NamesIn(temp.Path()), before);
    EXPECT_EQ(temp.ReadFile("keep.ini"), "[API]\r\nID=1\r\n");
}

// The two /proc paths lie outside temp, so for them the name and keep.ini checks show only that
// temp is untouched.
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
    std::error_code replaced;
    {
        // The limit lives in this scope so it ends before the reads below; the 100000-byte write
        // passes 4096 and fails with EFBIG.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Applied);
        replaced = ReplaceFileAtomically(path, std::string(100000, 'x'));
    }
    EXPECT_EQ(replaced.value(), EFBIG);
    EXPECT_EQ(temp.ReadFile("cfg.ini"), "[API]\r\nID=old\r\n");
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::string> { "cfg.ini" });
}

} // namespace
} // namespace talvik
