/*
 * Tests the on-disk translation memory through its public calls, opening each memory at the
 * default place inside a temporary data folder. Entries are stored through StoreService or
 * StoreHand and read back through Lookup. Some tests then check the file itself through a second
 * raw SQLite connection: modes, journal mode, rows and last-used times. Other tests plant links,
 * folders or files at the memory's names and expect Open to refuse them with a text that names the
 * path.
 */
#include "engine/memory/MemorySchema_p.h"
#include "engine/memory/TranslationMemory.h"
#include "platform/FileErrorText.h"
#include "support/EnvironmentVariable.h"
#include "support/MemoryEntries.h"
#include "support/RawSqlite.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace talvik {
namespace {

using test::CountRemembered;
using test::MemoryEntries;
using Found = std::vector<std::optional<std::string>>;

// A memory in a temporary data folder, at the place the program would use there.
class MemoryTest : public testing::Test {
protected:
    // A memory that cannot be opened ends the test: GoogleTest reports the exception's text.
    TranslationMemory OpenMemory()
    {
        // Open fails with a text, not an exception; throwing turns that text into the test's
        // failure message.
        auto opened = TranslationMemory::Open(path);
        if (!opened)
            throw std::runtime_error(opened.Error());
        EXPECT_EQ(opened.Value().SetAside(), "");
        return std::move(opened).Value();
    }

    Found LookUp(TranslationMemory& memory, std::string_view from, std::string_view to,
        const std::vector<std::string>& texts)
    {
        auto found = memory.Lookup(test::Scope(from, to), texts);
        EXPECT_RESULT(found);
        // On failure the helper still returns one empty answer per text, for example three
        // nullopts for three texts, so callers can compare sizes; EXPECT_RESULT has already
        // recorded the failure.
        return found ? test::TranslationsOf(found.Value()) : Found(texts.size());
    }

    std::optional<std::string> LookUpOne(
        TranslationMemory& memory, std::string_view from, std::string_view to, std::string text)
    {
        return LookUp(memory, from, to, { std::move(text) }).at(0);
    }

    void Store(TranslationMemory& memory, std::string_view from, std::string_view to,
        const MemoryEntries& entries)
    {
        const Result<void> stored = memory.StoreService(test::Scope(from, to), entries);
        EXPECT_RESULT(stored);
    }

    void StoreHand(TranslationMemory& memory, std::string_view source, std::string_view text)
    {
        const Result<void> stored = memory.StoreHand(test::Scope("auto", "en"), source, text);
        EXPECT_RESULT(stored);
    }

    test::TempFolder temp;
    const std::string data = temp.MakeFolder("data");
    const std::string folder = data + "/talvik";
    const std::string path = folder + "/memory.sqlite";
};

mode_t ModeOf(const std::string& path)
{
    struct stat status { };
    // lstat does not follow a link, so a link's own mode is reported. Masking with 07777 keeps
    // only the permission, setuid, setgid and sticky bits, so 0100600 becomes 0600. A missing path
    // gives 0, which fails every mode check.
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// An absolute XDG_DATA_HOME is used as it stands. A relative, empty or unset value falls back to
// HOME plus .local/share.
TEST(MemoryPath, FollowsTheDataHomeElseTheHomeFolder)
{
    {
        test::EnvironmentVariable dataHome("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(DefaultMemoryPath(), "/data/home/talvik/memory.sqlite");
    }
    test::EnvironmentVariable home("HOME", "/home/someone");
    for (const char* ignored : { "relative/data", "", static_cast<const char*>(nullptr) }) {
        test::EnvironmentVariable dataHome("XDG_DATA_HOME", ignored);
        EXPECT_EQ(DefaultMemoryPath(), "/home/someone/.local/share/talvik/memory.sqlite");
    }
}

TEST_F(MemoryTest, TheFilesAreTheOwnersAloneWhateverTheUmask)
{
    const test::EnvironmentVariable dataHome("XDG_DATA_HOME", data.c_str());
    ASSERT_EQ(DefaultMemoryPath(), path);
    // With the umask at 0, nothing narrows the modes of new files, so 0700 and 0600 can only come
    // from the memory itself. The inner block closes the memory and the raw connection before the
    // umask is put back.
    const mode_t old = umask(0);
    {
        TranslationMemory memory = OpenMemory();
        EXPECT_EQ(memory.Path(), path);
        Store(memory, "auto", "en", test::NumberedEntries("name", 0, 10));
        EXPECT_EQ(ModeOf(folder), 0700u);
        // The empty suffix names the main file; the -wal and -shm files exist while the memory is
        // open in WAL mode.
        for (const char* file : { "", "-wal", "-shm" })
            EXPECT_EQ(ModeOf(path + file), 0600u) << file;
        test::RawSqlite raw(path);
        EXPECT_EQ(raw.Value("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(raw.Value("SELECT number FROM version"), std::to_string(MemoryVersion));
    }
    umask(old);
}

TEST_F(MemoryTest, AFolderAndFileOthersCouldReadAreClosedToThem)
{
    {
        TranslationMemory memory = OpenMemory();
        Store(memory, "auto", "en", test::NumberedEntries("name", 0, 10));
    }
    // Loosens the modes of a memory that already exists; reopening must tighten them again and
    // keep all 10 entries.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    TranslationMemory memory = OpenMemory();
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(CountRemembered(memory, "auto", "en", test::NumberedEntries("name", 0, 10)), 10);
}

TEST_F(MemoryTest, GivesBackWhatWasStoredInTheOrderAsked)
{
    const MemoryEntries entries = test::NumberedEntries("photo", 0, 100);
    {
        TranslationMemory memory = OpenMemory();
        // Before anything is stored, each of the 100 texts gets no answer.
        EXPECT_EQ(LookUp(memory, "auto", "en", test::SourcesOf(entries)), Found(100));
        Store(memory, "auto", "en", entries);
    }
    TranslationMemory memory = OpenMemory();
    // A repeated text is answered at each place it is asked for, and unknown texts keep their
    // place as nullopt.
    const Found found
        = LookUp(memory, "auto", "en", { "photo 7.txt", "unknown", "photo 3.txt", "photo 7.txt" });
    EXPECT_EQ(found, Found({ "photo 译 7", std::nullopt, "photo 译 3", "photo 译 7" }));
    EXPECT_EQ(CountRemembered(memory, "auto", "en", entries), 100);
    EXPECT_EQ(LookUp(memory, "auto", "en", {}), Found());
}

TEST_F(MemoryTest, ALaterServiceTranslationReplacesTheEarlierOne)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "zh", "en", { { "猫", "cat" }, { "狗", "dog" } });
    Store(memory, "zh", "en", { { "猫", "kitty" } });
    EXPECT_EQ(LookUp(memory, "zh", "en", { "猫", "狗" }), Found({ "kitty", "dog" }));
}

TEST_F(MemoryTest, AnEmptyServiceTranslationIsNotRemembered)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "zh", "en", { { "猫", "" }, { "狗", "dog" } });
    // The empty translation is dropped while the other entry of the same call is stored.
    EXPECT_EQ(LookUp(memory, "zh", "en", { "猫", "狗" }), Found({ std::nullopt, "dog" }));
    // An empty answer later keeps the translation there was.
    Store(memory, "zh", "en", { { "狗", "" } });
    EXPECT_EQ(LookUpOne(memory, "zh", "en", "狗"), "dog");
}

// One entry stored under the exact key; each row asks with a key that differs from it in one way.
struct KeyCase {
    const char* What;
    std::string From;
    std::string To;
    std::string Source;
};

// GoogleTest prints a parameter through PrintTo in failure messages, so a failing row shows its
// description instead of raw bytes.
void PrintTo(const KeyCase& key, std::ostream* out)
{
    *out << key.What;
}

class MemoryKeys : public MemoryTest, public testing::WithParamInterface<KeyCase> { };

// Each KeyCase below either uses this value as its source text or changes it in one way.
const std::string StoredSource = std::string("Ame\xcc\x81lie \xff\xfe.txt", 14);

TEST_P(MemoryKeys, AreComparedByteForByte)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "auto", "en", { { StoredSource, "stored" } });
    const KeyCase& key = GetParam();
    EXPECT_EQ(LookUpOne(memory, "auto", "en", StoredSource), "stored");
    // No variant may reach the entry stored under the exact key.
    EXPECT_EQ(LookUpOne(memory, key.From, key.To, key.Source), std::nullopt);
    // Stored under the other key, each answers for itself.
    Store(memory, key.From, key.To, { { key.Source, "other" } });
    EXPECT_EQ(LookUpOne(memory, key.From, key.To, key.Source), "other");
    EXPECT_EQ(LookUpOne(memory, "auto", "en", StoredSource), "stored");
}

INSTANTIATE_TEST_SUITE_P(Variants, MemoryKeys,
    testing::Values(KeyCase { "detected language", "zh", "en", StoredSource },
        KeyCase { "upper-case code", "AUTO", "en", StoredSource },
        KeyCase { "other target", "auto", "jp", StoredSource },
        KeyCase { "languages swapped", "en", "auto", StoredSource },
        KeyCase { "composed accent", "auto", "en", "Am\xc3\xa9lie \xff\xfe.txt" },
        KeyCase { "other case", "auto", "en", "ame\xcc\x81lie \xff\xfe.txt" },
        KeyCase { "trailing blank", "auto", "en", StoredSource + " " },
        KeyCase { "trailing NUL byte", "auto", "en", StoredSource + std::string(1, '\0') },
        KeyCase { "cut short", "auto", "en", StoredSource.substr(0, 13) },
        KeyCase { "empty text", "auto", "en", "" },
        KeyCase { "empty code", "", "en", StoredSource }),
    [](const testing::TestParamInfo<KeyCase>& param) {
        // GoogleTest test names allow only letters, digits and underscores, so "trailing NUL byte"
        // becomes "trailing_NUL_byte" and "upper-case code" becomes "upper_case_code".
        std::string name = param.param.What;
        for (char& c : name)
            if (c == ' ' || c == '-')
                c = '_';
        return name;
    });

TEST_F(MemoryTest, TranslationsKeepTheirBytes)
{
    // The explicit length keeps the embedded NUL; the value also holds a byte above 0x7f and a CR
    // LF pair.
    const std::string odd = std::string("a\0b\xff\r\n", 6);
    TranslationMemory memory = OpenMemory();
    Store(memory, "auto", "en", { { "odd", odd } });
    // A hand text of a single NUL byte is kept and returned. It is not treated like the empty
    // text, which removes a hand entry.
    StoreHand(memory, "hand", std::string("\0", 1));
    EXPECT_EQ(
        LookUp(memory, "auto", "en", { "odd", "hand" }), Found({ odd, std::string(1, '\0') }));
}

TEST_F(MemoryTest, AHandEntryWinsOverTheService)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "auto", "en", { { "猫.jpg", "Cat" } });
    StoreHand(memory, "猫.jpg", "My cat");
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "猫.jpg"), "My cat");
    // A newer answer of the service does not undo the user's correction.
    Store(memory, "auto", "en", { { "猫.jpg", "Kitten" } });
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "猫.jpg"), "My cat");
    // Another correction replaces the first.
    StoreHand(memory, "猫.jpg", "Our cat");
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "猫.jpg"), "Our cat");
    // Only for its own key.
    EXPECT_EQ(LookUpOne(memory, "zh", "en", "猫.jpg"), std::nullopt);
}

// Edits that take the user's own translation back: to the service's text, or to nothing.
class MemoryHandUndone : public MemoryTest, public testing::WithParamInterface<const char*> { };

TEST_P(MemoryHandUndone, RemovesTheHandEntry)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "auto", "en", { { "猫.jpg", "Cat" } });
    StoreHand(memory, "猫.jpg", "My cat");
    // The parameter is either the service's own text "Cat" or the empty text; either one removes
    // the hand entry.
    StoreHand(memory, "猫.jpg", GetParam());
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "猫.jpg"), "Cat");
    // Gone, not kept beside it: the service's next answer is used.
    Store(memory, "auto", "en", { { "猫.jpg", "Kitten" } });
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "猫.jpg"), "Kitten");
    test::RawSqlite raw(path);
    // The count proves the hand row is deleted, not just hidden behind the service row.
    EXPECT_EQ(raw.Value("SELECT count(*) FROM entry WHERE origin = 'hand'"), "0");
    // Without a service entry, there is nothing to go back to.
    StoreHand(memory, "狗.jpg", GetParam());
    // With no service entry, the empty text leaves nothing to answer, while "Cat" is kept as a
    // hand entry.
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "狗.jpg"),
        *GetParam() == '\0' ? std::nullopt : std::optional<std::string>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Edits, MemoryHandUndone, testing::Values("Cat", ""),
    [](const testing::TestParamInfo<const char*>& param) {
        // Names the two cases "emptied" and "back_to_the_service_text".
        return std::string(*param.param == '\0' ? "emptied" : "back_to_the_service_text");
    });

TEST_F(MemoryTest, AHandEntryNeedsNoServiceEntry)
{
    TranslationMemory memory = OpenMemory();
    StoreHand(memory, "狗.jpg", "Dog");
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "狗.jpg"), "Dog");
    // A service entry that comes later does not replace it.
    Store(memory, "auto", "en", { { "狗.jpg", "Hound" } });
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "狗.jpg"), "Dog");
    test::RawSqlite raw(path);
    // Both rows exist side by side for the same source. ORDER BY origin lists "hand" before
    // "service".
    EXPECT_EQ(raw.Rows("SELECT origin, CAST(translation AS TEXT) FROM entry ORDER BY origin"),
        std::vector<std::string>({ "hand|Dog", "service|Hound" }));
}

// Lookups of a run collect the entries they find; their "last used" is renewed in one write.
class MemoryLastUse : public MemoryTest {
protected:
    // Stores 100 service entries and a hand entry for name 1, then sets every last_used to the old
    // value 1000 and name 3's to a minute before the store time. The memory opened here is closed
    // when SetUp returns, before any lookup.
    void SetUp() override
    {
        TranslationMemory memory = OpenMemory();
        Store(memory, "auto", "en", entries);
        StoreHand(memory, "name 1.txt", "hand 1");
        raw.emplace(path);
        // The newest last_used written by the store serves as "now". It must exceed 1000 so that
        // renewed rows can be told from reset ones.
        now = std::stoll(raw->Value("SELECT max(last_used) FROM entry"));
        ASSERT_GT(now, 1000);
        ASSERT_TRUE(raw->Execute("UPDATE entry SET last_used = 1000"));
        // Used a minute ago: too recent to be written again.
        ASSERT_TRUE(raw->Execute("UPDATE entry SET last_used = " + std::to_string(now - 60)
            + " WHERE source = CAST('name 3.txt' AS BLOB)"));
    }

    // Looks up names 1 to 49, name 1 by hand, some of them twice.
    void LookUpSome(TranslationMemory& memory)
    {
        // Names 2 to 49 come from entries[2, 50), which is 48 entries; name 0 and name 50 are
        // never asked for.
        EXPECT_EQ(CountRemembered(memory, "auto", "en",
                      MemoryEntries(entries.begin() + 2, entries.begin() + 50)),
            48);
        EXPECT_EQ(LookUpOne(memory, "auto", "en", "name 1.txt"), "hand 1");
        EXPECT_EQ(LookUpOne(memory, "auto", "en", "name 7.txt"), "name 译 7");
    }

    long long LastUsed(const std::string& source, const std::string& origin = "service")
    {
        // A text never equals a blob in SQLite, so the source is cast to BLOB to match the stored
        // value.
        return std::stoll(raw->Value("SELECT last_used FROM entry WHERE source = CAST('" + source
            + "' AS BLOB) AND origin = '" + origin + "'"));
    }

    void ExpectRenewed()
    {
        // Renewed times are compared with >= now, because the clock may have moved on since SetUp.
        for (const char* name : { "name 2.txt", "name 7.txt", "name 49.txt" })
            EXPECT_GE(LastUsed(name), now) << name;
        EXPECT_EQ(LastUsed("name 3.txt"), now - 60);
        EXPECT_EQ(LastUsed("name 50.txt"), 1000);
        EXPECT_EQ(LastUsed("name 0.txt"), 1000);
        // The entry that answered is the one used.
        EXPECT_GE(LastUsed("name 1.txt", "hand"), now);
        // The service row for name 1 was never used, because the hand row answered.
        EXPECT_EQ(LastUsed("name 1.txt"), 1000);
    }

    const MemoryEntries entries = test::NumberedEntries("name", 0, 100);
    // A connection of its own, opened once the memory has made the file.
    std::optional<test::RawSqlite> raw;
    long long now = 0;
};

TEST_F(MemoryLastUse, IsRenewedTogetherWhenTheRunSavesIt)
{
    TranslationMemory memory = OpenMemory();
    LookUpSome(memory);
    // The lookups wrote nothing.
    EXPECT_EQ(raw->Value("SELECT count(*) FROM entry WHERE last_used > 1000"), "1");
    const Result<void> saved = memory.SaveLastUse();
    ASSERT_RESULT(saved);
    ExpectRenewed();
    // Saved once: a second save has nothing to write.
    ASSERT_TRUE(raw->Execute(
        "UPDATE entry SET last_used = 1000 WHERE source = CAST('name 2.txt' AS BLOB)"));
    ASSERT_TRUE(memory.SaveLastUse());
    EXPECT_EQ(LastUsed("name 2.txt"), 1000);
}

TEST_F(MemoryLastUse, IsRenewedWhenTheMemoryIsClosed)
{
    {
        TranslationMemory memory = OpenMemory();
        LookUpSome(memory);
    }
    ExpectRenewed();
}

TEST_F(MemoryLastUse, ThatCannotBeSavedCostsNoLookup)
{
    TranslationMemory memory = OpenMemory();
    LookUpSome(memory);
    // The raw connection holds the write lock, so the memory's save must fail.
    ASSERT_TRUE(raw->Execute("BEGIN IMMEDIATE"));
    EXPECT_FALSE(memory.SaveLastUse());
    ASSERT_TRUE(raw->Execute("COMMIT"));
    // A failed save still lets lookups answer, and nothing was written, so only name 3's row stays
    // above 1000.
    EXPECT_EQ(LookUpOne(memory, "auto", "en", "name 7.txt"), "name 译 7");
    EXPECT_EQ(raw->Value("SELECT count(*) FROM entry WHERE last_used > 1000"), "1");
}

TEST_F(MemoryTest, CanBeReadWithTheSqliteToolsOwnQueries)
{
    {
        TranslationMemory memory = OpenMemory();
        Store(memory, "auto", "zh", { { "cat.jpg", "猫" } });
        ASSERT_TRUE(memory.StoreHand(test::Scope("auto", "zh"), "cat.jpg", "小猫"));
    }
    // A read-only connection opened after the memory is closed. The casts show the blob columns as
    // text; the hand row has an empty provider.
    test::RawSqlite raw(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.Rows("SELECT source_language, target_language, CAST(source AS TEXT), "
                       "CAST(translation AS TEXT), origin, provider FROM entry ORDER BY origin"),
        std::vector<std::string>(
            { "auto|zh|cat.jpg|小猫|hand|", "auto|zh|cat.jpg|猫|service|baidu" }));
}

TEST_F(MemoryTest, DeletingTheFileEmptiesTheMemoryEvenWithItsLogLeftBehind)
{
    std::string log;
    {
        TranslationMemory memory = OpenMemory();
        Store(memory, "auto", "en", test::NumberedEntries("name", 0, 50));
        // Still open, so the entries are in the log, not yet in the file.
        log = temp.ReadFile("data/talvik/memory.sqlite-wal");
    }
    // An empty log would make the rest of the test prove nothing.
    ASSERT_GT(log.size(), 0u);
    ASSERT_EQ(unlink(path.c_str()), 0);
    // Puts the old log back beside a missing main file. Reopening must give an empty memory that
    // still stores new entries.
    temp.MakeFile("data/talvik/memory.sqlite-wal", log);

    TranslationMemory memory = OpenMemory();
    EXPECT_EQ(CountRemembered(memory, "auto", "en", test::NumberedEntries("name", 0, 50)), 0);
    Store(memory, "auto", "en", test::NumberedEntries("new", 0, 5));
    EXPECT_EQ(CountRemembered(memory, "auto", "en", test::NumberedEntries("new", 0, 5)), 5);
}

// A link planted at one of the memory's names is never followed into writing elsewhere.
class MemoryLinks : public MemoryTest, public testing::WithParamInterface<const char*> { };

TEST_P(MemoryLinks, AreRefusedWithAText)
{
    const std::string elsewhere = temp.MakeFolder("elsewhere");
    const std::string target = temp.MakeFile("elsewhere/target", "untouched");
    // "talvik" replaces the folder with a link to elsewhere. Every other name is a link inside a
    // real folder, pointing at the target file.
    const std::string linkName = GetParam();
    if (linkName == "talvik") {
        ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    } else {
        temp.MakeFolder("data/talvik");
        ASSERT_EQ(symlink(target.c_str(), (folder + "/" + linkName).c_str()), 0);
    }
    const auto opened = TranslationMemory::Open(path);
    ASSERT_FALSE(opened);
    const std::string linkPath = linkName == "talvik" ? folder : folder + "/" + linkName;
    // The error names the link's own path and includes the text for ELOOP.
    EXPECT_NE(opened.Error().find(linkPath), std::string::npos) << opened.Error();
    EXPECT_NE(
        opened.Error().find(talvik::ErrorReason(talvik::SystemError(ELOOP))), std::string::npos)
        << opened.Error();
    EXPECT_EQ(temp.ReadFile("elsewhere/target"), "untouched");
    EXPECT_FALSE(temp.Exists("elsewhere/memory.sqlite"));
    // The link target folder keeps the same mode as the data folder made the same way, so no mode
    // change followed the link.
    EXPECT_EQ(ModeOf(elsewhere), ModeOf(temp.Path() + "/data"));
}

INSTANTIATE_TEST_SUITE_P(Names, MemoryLinks,
    testing::Values("talvik", "memory.sqlite", "memory.sqlite-wal", "memory.sqlite-shm"),
    [](const testing::TestParamInfo<const char*>& param) {
        std::string name = param.param;
        for (char& c : name)
            if (c == '.' || c == '-')
                c = '_';
        return name;
    });

TEST_F(MemoryTest, SomethingElseAtItsNamesIsRefusedWithAText)
{
    // A folder in the place of the memory file: Open fails, names the path and leaves the folder
    // in place.
    temp.MakeFolder("data/talvik/memory.sqlite");
    auto opened = TranslationMemory::Open(path);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.Error().find(path), std::string::npos) << opened.Error();
    EXPECT_TRUE(temp.Exists("data/talvik/memory.sqlite"));

    test::TempFolder other;
    // A plain file in the place of the memory's folder: Open fails, names the folder path and
    // leaves the file's content unchanged.
    other.MakeFile("data/talvik", "a file where the folder belongs");
    opened = TranslationMemory::Open(other / "data/talvik/memory.sqlite");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.Error().find(other / "data/talvik"), std::string::npos) << opened.Error();
    EXPECT_EQ(other.ReadFile("data/talvik"), "a file where the folder belongs");

    // An empty path, a relative path and the root are all refused.
    for (const char* unusable : { "", "relative/memory.sqlite", "/" })
        EXPECT_FALSE(TranslationMemory::Open(unusable)) << unusable;
}

} // namespace
} // namespace talvik
