/*
 * Tests how TranslationMemory::Open and its store and lookup calls behave when the memory file is
 * damaged, foreign, newer, unreadable, unwritable, owned by another user, size-limited, on a full
 * disk or locked by another writer. The MemoryDamage fixture lays out data/talvik/memory.sqlite in
 * a temporary folder and lists the "memory.sqlite.damaged-" names that Open leaves beside it. The
 * parameterized suites feed DamageCase rows, each of which must end with the file set aside and a
 * fresh memory made. They also feed ReadOnlyCase rows, each of which must end in errors naming the
 * path with nothing lost. AsPlainUser makes runs as root face permission bits like any other user,
 * by handing the files over and acting as that user until it is destroyed.
 */
#include "engine/memory/MemorySchema_p.h"
#include "engine/memory/TranslationMemory.h"
#include "support/ActingAsNobody.h"
#include "support/FileSizeLimit.h"
#include "support/MemoryEntries.h"
#include "support/RawSqlite.h"
#include "support/ResultChecks.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using test::CountRemembered;
using test::MemoryEntries;

// The entries a good memory holds; tests compare counts of these against Kept.size() to tell the
// old memory from a fresh one.
const MemoryEntries Kept = test::NumberedEntries("kept", 0, 2000);

// Shared fixture: each test gets its own temporary folder, so names found beside the memory come
// only from that test.
class MemoryDamage : public testing::Test {
protected:
    // A memory of our own holding Kept, closed again.
    void MakeGoodMemory()
    {
        // The talvik folder does not exist yet on a fresh fixture, yet tests that only call this
        // go on to read files in it, so opening here also makes the folder.
        auto memory = TranslationMemory::Open(path);
        ASSERT_RESULT(memory);
        const Result<void> stored
            = memory.Value().StoreService(talvik::test::Scope("auto", "en"), Kept);
        // An assertion failing in a helper returns only from the helper, which is why callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_RESULT(stored);
    }

    // The names in the memory's folder that begin with `prefix`, sorted.
    // The one database set aside; its "-wal" and "-shm" files may be beside it, nothing else.
    std::string SetAsideName() const
    {
        // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in
        // functions returning void; on no match it returns an empty name after recording the
        // failure.
        const std::vector<std::string> names = NamesStartingWith("memory.sqlite.damaged-");
        EXPECT_FALSE(names.empty());
        if (names.empty())
            return {};
        // Sorting puts a base name before its "-wal" and "-shm" forms, so names[0] is the
        // database; a second set-aside file fails this check.
        for (const std::string& name : names)
            EXPECT_TRUE(name == names[0] || name == names[0] + "-wal" || name == names[0] + "-shm")
                << name;
        return names[0];
    }

    std::vector<std::string> NamesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> names;
        // A folder that cannot be listed yields an empty list rather than a failure.
        if (DIR* listing = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(listing))
                if (std::string_view(entry->d_name).starts_with(prefix))
                    names.emplace_back(entry->d_name);
            closedir(listing);
        }
        // readdir gives no order, so sorting makes results comparable between runs.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members initialize in declaration order, so temp must come first for data to be made inside
    // it.
    test::TempFolder temp;
    const std::string data = temp.MakeFolder("data");
    const std::string folder = data + "/talvik";
    // Same file as the relative "data/talvik/memory.sqlite" that temp's ReadFile and MakeFile
    // take.
    const std::string path = folder + "/memory.sqlite";
};

// Replaces the whole file; the temporary stream flushes and closes at the end of the statement,
// and a missing folder leaves nothing written.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Seeded from gtest's random seed, so a rerun with the same seed repeats the bytes; each call
// restarts the generator, so two calls of one size in one run give equal bytes.
std::string RandomBytes(std::size_t size)
{
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(testing::UnitTest::GetInstance()->random_seed()));
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// A file at the memory's name that must be set aside: how it is made, from a good memory or not.
struct DamageCase {
    // Case name, also used as the test's name suffix, so it may hold only letters, digits and
    // underscores.
    const char* What;
    // True starts from MakeGoodMemory; false starts from an empty file, so Damage alone decides
    // what the file holds.
    bool FromGoodMemory;
    std::function<void(const std::string& path)> Damage;
};

// Keeps the given fraction of the current size, rounded down by the cast; for a 1,000,000-byte
// file, 0.5 leaves 500,000 bytes.
void Truncate(const std::string& path, double part)
{
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    ASSERT_EQ(
        truncate(path.c_str(), static_cast<off_t>(static_cast<double>(status.st_size) * part)), 0);
}

// Each call opens and closes its own connection, so the change is on disk before the test opens
// the memory.
void Execute(const std::string& path, const std::string& sql)
{
    test::RawSqlite raw(path);
    ASSERT_TRUE(raw.Execute(sql)) << raw.Error();
}

// Writes in place without truncating, so a range inside the file leaves its size unchanged.
void Overwrite(const std::string& path, off_t offset, const std::string& bytes)
{
    const int file = open(path.c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(pwrite(file, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    close(file);
}

// gtest calls this to show a parameter in failure messages instead of dumping the struct's bytes.
void PrintTo(const DamageCase& damage, std::ostream* out)
{
    *out << damage.What;
}

class MemoryDamageCases : public MemoryDamage, public testing::WithParamInterface<DamageCase> { };

TEST_P(MemoryDamageCases, IsSetAsideWithItsBytesAndANewOneMade)
{
    const DamageCase& damage = GetParam();
    // Both branches leave a file at path before Damage runs, so the Execute cases work on that
    // file.
    if (damage.FromGoodMemory)
        ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    else
        temp.MakeFile("data/talvik/memory.sqlite");
    ASSERT_NO_FATAL_FAILURE(damage.Damage(path));
    // Read after damaging, so the set-aside copy can be checked to hold exactly these bytes.
    const std::string bytes = temp.ReadFile("data/talvik/memory.sqlite");

    auto opened = TranslationMemory::Open(path);
    ASSERT_RESULT(opened);
    TranslationMemory& memory = opened.Value();
    std::string aside;
    ASSERT_NO_FATAL_FAILURE(aside = SetAsideName());
    // SetAside() reports where the file went; the check only needs the full moved path to appear
    // in that text.
    EXPECT_NE(memory.SetAside().find(folder + "/" + aside), std::string::npos) << memory.SetAside();
    EXPECT_EQ(temp.ReadFile("data/talvik/" + aside), bytes);

    // The new memory is empty and works.
    EXPECT_EQ(CountRemembered(memory, "auto", "en", Kept), 0);
    const MemoryEntries fresh = test::NumberedEntries("fresh", 0, 10);
    ASSERT_TRUE(memory.StoreService(talvik::test::Scope("auto", "en"), fresh));
    EXPECT_EQ(CountRemembered(memory, "auto", "en", fresh), 10);

    // Said once: the next start finds the new memory sound.
    auto again = TranslationMemory::Open(path);
    ASSERT_RESULT(again);
    EXPECT_EQ(again.Value().SetAside(), "");
    EXPECT_EQ(SetAsideName(), aside);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemoryDamageCases,
    testing::Values(DamageCase { "random_bytes", false,
                        [](const std::string& path) { WriteBytes(path, RandomBytes(8192)); } },
        DamageCase { "a_text", false,
            [](const std::string& path) { WriteBytes(path, "remember: cat = 猫\n"); } },
        DamageCase {
            "truncated_to_half", true, [](const std::string& path) { Truncate(path, 0.5); } },
        DamageCase { "truncated_in_its_header", true,
            [](const std::string& path) { Truncate(path, 0.0005); } },
        DamageCase { "a_page_overwritten", true,
            [](const std::string& path) { Overwrite(path, 4096 * 3 + 100, RandomBytes(3000)); } },
        DamageCase { "of_a_newer_version", true,
            [](const std::string& path) {
                // One past the version this code writes, so the file looks made by a newer layout.
                Execute(path, "UPDATE version SET number = " + std::to_string(MemoryVersion + 1));
            } },
        DamageCase { "without_its_version", true,
            [](const std::string& path) { Execute(path, "DROP TABLE version"); } },
        DamageCase { "without_its_entries", true,
            [](const std::string& path) { Execute(path, "DROP TABLE entry"); } },
        DamageCase { "of_another_program", false,
            [](const std::string& path) {
                // On the empty file this makes a database holding only a notes table, with neither
                // version nor entry.
                Execute(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')");
            } }),
    [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.What); });

TEST_F(MemoryDamage, ItsLogGoesAsideWithIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    std::string file;
    std::string log;
    {
        // Still open, so the newer version is in the log alone.
        test::RawSqlite raw(path);
        ASSERT_TRUE(raw.Execute("UPDATE version SET number = 7"));
        file = temp.ReadFile("data/talvik/memory.sqlite");
        log = temp.ReadFile("data/talvik/memory.sqlite-wal");
    }
    // Guards the premise: without a non-empty log the test would not exercise moving one.
    ASSERT_GT(log.size(), 0u);
    // Puts back the pair as it was while open: an old-looking file whose log says version 7.
    WriteBytes(path, file);
    WriteBytes(path + "-wal", log);

    auto opened = TranslationMemory::Open(path);
    ASSERT_RESULT(opened);
    // The reported text carries the version found in the log, which only shows if the log was read
    // with the file.
    EXPECT_NE(opened.Value().SetAside().find("7"), std::string::npos) << opened.Value().SetAside();
    std::string aside;
    ASSERT_NO_FATAL_FAILURE(aside = SetAsideName());
    const std::string moved = folder + "/" + aside;
    EXPECT_EQ(temp.ReadFile("data/talvik/" + aside), file);
    EXPECT_EQ(temp.ReadFile("data/talvik/" + aside + "-wal"), log);
    EXPECT_EQ(CountRemembered(opened.Value(), "auto", "en", Kept), 0);
    // Read together, as SQLite pairs them by name, the files set aside are the memory that was.
    test::RawSqlite raw(moved);
    EXPECT_EQ(raw.Value("SELECT number FROM version"), "7");
    EXPECT_EQ(raw.Value("SELECT count(*) FROM entry"), std::to_string(Kept.size()));
}

TEST_F(MemoryDamage, AProgramStillUsingItKeepsItsFilesTogether)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    // A newer program has it open, in its own layout, while this one starts.
    test::RawSqlite newer(path);
    ASSERT_TRUE(newer.Execute("UPDATE version SET number = " + std::to_string(MemoryVersion + 1)));
    auto opened = TranslationMemory::Open(path);
    ASSERT_RESULT(opened);
    std::string aside;
    ASSERT_NO_FATAL_FAILURE(aside = SetAsideName());
    // The log and its index must be renamed with the database, or the still-open program would be
    // cut off from them.
    EXPECT_TRUE(temp.Exists("data/talvik/" + aside + "-wal"));
    EXPECT_TRUE(temp.Exists("data/talvik/" + aside + "-shm"));

    // Each goes on with its own database, neither disturbing the other.
    ASSERT_TRUE(newer.Execute("INSERT INTO entry (source, source_language, target_language, "
                              "origin, provider, translation, last_used) VALUES ('later.txt', "
                              "'auto', 'en', 'service', 'baidu', 'newer', 0)"))
        << newer.Error();
    const MemoryEntries fresh = test::NumberedEntries("fresh", 0, 100);
    ASSERT_TRUE(opened.Value().StoreService(talvik::test::Scope("auto", "en"), fresh));
    EXPECT_EQ(newer.Value("SELECT count(*) FROM entry"), std::to_string(Kept.size() + 1));
    EXPECT_EQ(CountRemembered(opened.Value(), "auto", "en", fresh), 100);
    EXPECT_EQ(CountRemembered(opened.Value(), "auto", "en", Kept), 0);

    test::RawSqlite setAside(folder + "/" + aside);
    EXPECT_EQ(setAside.Value("SELECT count(*) FROM entry"), std::to_string(Kept.size() + 1));
    // Both databases must pass SQLite's integrity check after being written side by side.
    EXPECT_EQ(setAside.Rows("PRAGMA integrity_check"), std::vector<std::string> { "ok" });
    test::RawSqlite current(path);
    EXPECT_EQ(current.Rows("PRAGMA integrity_check"), std::vector<std::string> { "ok" });
    EXPECT_EQ(current.Value("SELECT count(*) FROM entry"), "100");
}

TEST_F(MemoryDamage, OneMovedOrReplacedMeanwhileIsLeftToWhoeverDidIt)
{
    temp.MakeFile("data/talvik/memory.sqlite", "damaged");
    // Records which file was found damaged; SetAsideDamaged moves the file at path only if it is
    // still that one.
    const MemoryFileIdentity damaged = IdentityOf(path);
    // A default identity is what no real file has, so this proves IdentityOf found the file.
    ASSERT_NE(damaged, MemoryFileIdentity());
    // Another program set it aside and made a new one.
    ASSERT_EQ(rename(path.c_str(), (path + ".damaged-by-another").c_str()), 0);
    temp.MakeFile("data/talvik/memory.sqlite", "new");
    temp.MakeFile("data/talvik/memory.sqlite-wal", "new log");
    // The file now at path is a different one, so it and its log are left as they are and an empty
    // text is returned.
    auto aside = SetAsideDamaged(path, damaged);
    ASSERT_RESULT(aside);
    EXPECT_EQ(aside.Value(), "");
    EXPECT_EQ(temp.ReadFile("data/talvik/memory.sqlite"), "new");
    EXPECT_EQ(temp.ReadFile("data/talvik/memory.sqlite-wal"), "new log");

    // With no file at path at all, the call still succeeds, returns nothing and leaves the stray
    // log alone.
    ASSERT_EQ(unlink(path.c_str()), 0);
    aside = SetAsideDamaged(path, damaged);
    ASSERT_RESULT(aside);
    EXPECT_EQ(aside.Value(), "");
    EXPECT_EQ(temp.ReadFile("data/talvik/memory.sqlite-wal"), "new log");
}

TEST_F(MemoryDamage, TwoSetAsideInOneSecondKeepBoth)
{
    // WriteBytes makes no folders, so the first round needs one.
    temp.MakeFolder("data/talvik");
    // Each round sets the previous fresh memory aside too, after overwriting it; all three must
    // get distinct names even within one second.
    for (int round = 0; round < 3; ++round) {
        WriteBytes(path, "damaged " + std::to_string(round));
        auto opened = TranslationMemory::Open(path);
        ASSERT_RESULT(opened);
        EXPECT_NE(opened.Value().SetAside(), "");
    }
    std::vector<std::string> contents;
    for (const std::string& name : NamesStartingWith("memory.sqlite.damaged-"))
        contents.push_back(temp.ReadFile("data/talvik/" + name));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, std::vector<std::string>({ "damaged 0", "damaged 1", "damaged 2" }));
}

// Root passes permission bits by: for root, the memory is given to nobody and tried as nobody
// (ActingAsNobody does nothing for another user).
// Root's own again when the object goes, as the memory only uses the user's own files.
class AsPlainUser {
public:
    // Given is computed before Nobody is emplaced, since handing files over needs root's rights.
    explicit AsPlainUser(const test::TempFolder& temp, const std::vector<std::string>& owned)
        : Owned(owned)
        , Given(GiveToNobody(temp, owned))
    {
        Nobody.emplace();
    }

    ~AsPlainUser()
    {
        // Acting as nobody ends first, so root's rights are back for the lchown calls that follow.
        Nobody.reset();
        if (Given)
            for (const std::string& path : Owned)
                static_cast<void>(lchown(path.c_str(), 0, 0));
    }

    AsPlainUser(const AsPlainUser&) = delete;
    AsPlainUser& operator=(const AsPlainUser&) = delete;

private:
    static bool GiveToNobody(const test::TempFolder& temp, const std::vector<std::string>& owned)
    {
        // Not root: nothing is handed over and the destructor gives nothing back.
        if (geteuid() != 0)
            return false;
        // Opens the temporary root for traversal so the other user can reach the files; errors are
        // ignored.
        chmod(temp.Path().c_str(), 0755);
        for (const std::string& path : owned)
            static_cast<void>(lchown(path.c_str(), 65534, 65534));
        return true;
    }

    std::vector<std::string> Owned;
    bool Given;
    // Optional so construction can finish handing files over before switching, and destruction can
    // switch back first.
    std::optional<test::ActingAsNobody> Nobody;
};

// Where the memory cannot be written: each row takes away one permission.
struct ReadOnlyCase {
    const char* What;
    // Applied to the talvik folder with chmod while acting as the plain user.
    mode_t FolderMode;
    mode_t FileMode;
    // Whether the memory must still give what it holds. Without a folder it may write in, SQLite
    // cannot share the log's index with other programs, and opening may fail instead.
    bool MustRead;
};

// Lets gtest name the permission case in failure messages.
void PrintTo(const ReadOnlyCase& permissions, std::ostream* out)
{
    *out << permissions.What;
}

class MemoryReadOnly : public MemoryDamage, public testing::WithParamInterface<ReadOnlyCase> { };

TEST_P(MemoryReadOnly, StoringFailsWithATextAndNothingIsLost)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    {
        // Lists -wal and -shm in case they exist, so every file of the memory changes owner
        // together.
        AsPlainUser user(temp, { folder, path, path + "-wal", path + "-shm" });
        ASSERT_EQ(chmod(path.c_str(), GetParam().FileMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), GetParam().FolderMode), 0);
        auto opened = TranslationMemory::Open(path);
        // Opening may fail only in rows where MustRead is false; then the error must still name
        // the file.
        ASSERT_TRUE(opened || !GetParam().MustRead) << opened.Error();
        if (!opened) {
            EXPECT_NE(opened.Error().find(path), std::string::npos) << opened.Error();
        } else {
            TranslationMemory& memory = opened.Value();
            // A file that cannot be written is not damage, so nothing is set aside.
            EXPECT_EQ(memory.SetAside(), "");
            const auto found
                = memory.Lookup(talvik::test::Scope("auto", "en"), test::SourcesOf(Kept));
            ASSERT_TRUE(found || !GetParam().MustRead) << found.Error();
            if (found)
                EXPECT_EQ(CountRemembered(memory, "auto", "en", Kept), long(Kept.size()));
            else
                EXPECT_NE(found.Error().find(path), std::string::npos) << found.Error();
            const Result<void> stored = memory.StoreService(
                talvik::test::Scope("auto", "en"), test::NumberedEntries("new", 0, 10));
            // Both ways of storing must refuse with a text naming the path rather than appear to
            // succeed.
            ASSERT_FALSE(stored);
            EXPECT_NE(stored.Error().find(path), std::string::npos) << stored.Error();
            const Result<void> hand
                = memory.StoreHand(talvik::test::Scope("auto", "en"), "kept 1.txt", "by hand");
            ASSERT_FALSE(hand);
            EXPECT_NE(hand.Error().find(path), std::string::npos) << hand.Error();
        }
        // Modes are restored while still acting as the owner, before the destructor gives the
        // files back.
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    }
    // After the scope: no damaged names, and a normal reopen still holds all of Kept and none of
    // the refused entries.
    EXPECT_TRUE(NamesStartingWith("memory.sqlite.damaged-").empty());
    auto reopened = TranslationMemory::Open(path);
    ASSERT_RESULT(reopened);
    EXPECT_EQ(reopened.Value().SetAside(), "");
    EXPECT_EQ(CountRemembered(reopened.Value(), "auto", "en", Kept), long(Kept.size()));
    EXPECT_EQ(
        CountRemembered(reopened.Value(), "auto", "en", test::NumberedEntries("new", 1, 1)), 0);
}

// Each row removes one permission: file read-only, folder read-only, or both.
INSTANTIATE_TEST_SUITE_P(Permissions, MemoryReadOnly,
    testing::Values(ReadOnlyCase { "read_only_file", 0700, 0400, true },
        ReadOnlyCase { "read_only_folder", 0500, 0600, false },
        ReadOnlyCase { "read_only_both", 0500, 0400, false }),
    [](const testing::TestParamInfo<ReadOnlyCase>& param) {
        return std::string(param.param.What);
    });

// Opening fails with a text naming the memory while `entry` has `mode`, tried as a plain user;
// the mode is put back afterwards.
void ExpectOpenFails(const test::TempFolder& temp, const std::string& folder,
    const std::string& path, const std::string& entry, mode_t mode)
{
    // Saves the mode first, so it can be restored with the permission bits alone (masked by
    // 07777).
    struct stat status { };
    ASSERT_EQ(stat(entry.c_str(), &status), 0);
    AsPlainUser user(temp, { folder, path, path + "-wal", path + "-shm" });
    ASSERT_EQ(chmod(entry.c_str(), mode), 0);
    const auto opened = TranslationMemory::Open(path);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.Error().find(path), std::string::npos) << opened.Error();
    // Runs only if no assertion above returned early; a failed EXPECT still lets the mode go back.
    ASSERT_EQ(chmod(entry.c_str(), status.st_mode & 07777), 0);
}

// The memory's folder and file are the user's own, as the rename journals are: ours that others
// may use are closed to them; another user's are never used, and the text names the path.
TEST_F(MemoryDamage, OnlyOurOwnPrivateFolderAndFileAreUsed)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    // Opened to everyone first, so the checks below show Open closing them to 0700 and 0600.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    {
        auto opened = TranslationMemory::Open(path);
        ASSERT_RESULT(opened);
        EXPECT_EQ(CountRemembered(opened.Value(), "auto", "en", Kept), long(Kept.size()));
    }
    struct stat status { };
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    if (geteuid() != 0)
        GTEST_SKIP() << "giving the memory to another user needs root";
    // Each of folder and file in turn belongs to another user; Open must refuse with the expected
    // wording and name that path, then ownership goes back to root.
    for (const std::string& owned : { folder, path }) {
        SCOPED_TRACE(owned);
        ASSERT_EQ(lchown(owned.c_str(), 65534, 65534), 0);
        const auto opened = TranslationMemory::Open(path);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.Error().find("其他用户"), std::string::npos) << opened.Error();
        EXPECT_NE(opened.Error().find(owned), std::string::npos) << opened.Error();
        ASSERT_EQ(lchown(owned.c_str(), 0, 0), 0);
    }
    // Refusing over ownership never sets the file aside.
    EXPECT_TRUE(NamesStartingWith("memory.sqlite.damaged-").empty());
}

TEST_F(MemoryDamage, AFileThatCannotBeReadIsLeftWhereItIs)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    const std::string before = temp.ReadFile("data/talvik/memory.sqlite");
    // Mode 0 makes the file unreadable; that is treated as an error, not damage, so the file stays
    // put with its bytes.
    ExpectOpenFails(temp, folder, path, path, 0);
    EXPECT_TRUE(NamesStartingWith("memory.sqlite.damaged-").empty());
    EXPECT_EQ(temp.ReadFile("data/talvik/memory.sqlite"), before);
}

TEST_F(MemoryDamage, ADamagedFileThatCannotBeMovedFailsWithAText)
{
    temp.MakeFile("data/talvik/memory.sqlite", "not a database, for a long while yet");
    // The file is not a database but the 0500 folder forbids renaming it, so Open must fail with a
    // text instead of discarding it.
    ExpectOpenFails(temp, folder, path, folder, 0500);
    EXPECT_TRUE(NamesStartingWith("memory.sqlite.damaged-").empty());
    EXPECT_EQ(temp.ReadFile("data/talvik/memory.sqlite"), "not a database, for a long while yet");
}

TEST_F(MemoryDamage, AFileTooLargeToGrowFailsTheStoreAndLosesNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    auto opened = TranslationMemory::Open(path);
    ASSERT_RESULT(opened);
    TranslationMemory& memory = opened.Value();
    const MemoryEntries tooMany = test::NumberedEntries("too many", 0, 20000);
    {
        // 256 * 1024 = 262,144 bytes, too small for 20,000 more entries on top of Kept.
        test::FileSizeLimit limit(256 * 1024);
        ASSERT_TRUE(limit.Applied);
        const Result<void> stored = memory.StoreService(talvik::test::Scope("auto", "en"), tooMany);
        ASSERT_FALSE(stored);
        EXPECT_NE(stored.Error().find(path), std::string::npos) << stored.Error();
    }
    EXPECT_EQ(CountRemembered(memory, "auto", "en", Kept), long(Kept.size()));
    // The failed batch leaves none of its entries, so a store is all or nothing.
    EXPECT_EQ(CountRemembered(memory, "auto", "en", tooMany), 0);
    // Once there is room again, the same memory takes them.
    ASSERT_TRUE(memory.StoreService(talvik::test::Scope("auto", "en"), tooMany));
    EXPECT_EQ(CountRemembered(memory, "auto", "en", tooMany), long(tooMany.size()));
}

TEST_F(MemoryDamage, AFullDiskFailsTheStoreAndLosesNothing)
{
    const std::string disk = temp.MakeFolder("disk");
    test::SmallFileSystem small(disk, 512);
    // Tests skip rather than fail where a small file system cannot be mounted.
    if (!small.Mounted())
        GTEST_SKIP() << small.Reason();
    const std::string smallPath = disk + "/talvik/memory.sqlite";
    auto opened = TranslationMemory::Open(smallPath);
    ASSERT_RESULT(opened);
    TranslationMemory& memory = opened.Value();
    const MemoryEntries first = test::NumberedEntries("first", 0, 100);
    ASSERT_TRUE(memory.StoreService(talvik::test::Scope("auto", "en"), first));
    const Result<void> stored = memory.StoreService(
        talvik::test::Scope("auto", "en"), test::NumberedEntries("too many", 0, 20000));
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.Error().find(smallPath), std::string::npos) << stored.Error();
    // The earlier 100 entries survive the failed batch, and the memory still accepts a small one
    // afterwards.
    EXPECT_EQ(CountRemembered(memory, "auto", "en", first), 100);
    EXPECT_EQ(
        CountRemembered(memory, "auto", "en", test::NumberedEntries("too many", 0, 20000)), 0);
    // Small blocks still fit.
    ASSERT_TRUE(memory.StoreService(
        talvik::test::Scope("auto", "en"), test::NumberedEntries("later", 0, 10)));
    EXPECT_EQ(CountRemembered(memory, "auto", "en", test::NumberedEntries("later", 0, 10)), 10);
}

TEST_F(MemoryDamage, AStoreWaitsForAnotherWriterOnlyBriefly)
{
    ASSERT_NO_FATAL_FAILURE(MakeGoodMemory());
    auto opened = TranslationMemory::Open(path);
    ASSERT_RESULT(opened);
    TranslationMemory& memory = opened.Value();
    test::RawSqlite other(path);
    // Takes the write lock and holds it until COMMIT, so both stores below must give up instead of
    // waiting for it.
    ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE"));
    const Result<void> stored = memory.StoreService(
        talvik::test::Scope("auto", "en"), test::NumberedEntries("new", 0, 1));
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.Error().find(path), std::string::npos) << stored.Error();
    EXPECT_FALSE(memory.StoreHand(talvik::test::Scope("auto", "en"), "kept 1.txt", "by hand"));
    // Reading never waits for the writer.
    EXPECT_EQ(CountRemembered(memory, "auto", "en", Kept), long(Kept.size()));
    // Once the other writer lets go, the same store succeeds.
    ASSERT_TRUE(other.Execute("COMMIT"));
    EXPECT_TRUE(
        memory.StoreService(talvik::test::Scope("auto", "en"), test::NumberedEntries("new", 0, 1)));
}

} // namespace
} // namespace talvik
