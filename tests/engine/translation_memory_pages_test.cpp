// What the memory window reads of the translation memory: pages in the order of the entries'
// keys, a filter over the texts it shows, and the deletion of chosen entries.
#include "engine/memory/TranslationMemory.h"
#include "support/EnvironmentVariable.h"
#include "support/MemoryEntries.h"
#include "support/RawSqlite.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace talvik {
namespace {

using Strings = std::vector<std::string>;

// Local time is UTC while a test runs, so that the times listed are known.
class UtcTime {
public:
    // The member Zone is initialised before this body runs, so tzset here makes the C library read
    // TZ as UTC, and LastUse comes out as "2024-05-12 14:23" for MayTwelfth.
    UtcTime() { tzset(); }
    ~UtcTime()
    {
        // Zone is ended before tzset, so that the second tzset reads TZ as it stands after the
        // variable's own destructor has run.
        Zone.reset();
        tzset();
    }
    UtcTime(const UtcTime&) = delete;
    UtcTime& operator=(const UtcTime&) = delete;

private:
    // It is held in an optional only so that the destructor can end it at a chosen point, ahead of
    // its own tzset call.
    std::optional<test::EnvironmentVariable> Zone { std::in_place, "TZ", "UTC" };
};

// 2024-05-12 14:23:00 UTC.
constexpr long long MayTwelfth = 1715523780;

class MemoryPages : public testing::Test {
protected:
    // Seeds nine entries: six baidu service entries in auto → zh, two deepl ones in en → ja, and
    // one hand entry for "cat" in auto → zh. The raw update then fixes dog's last_used, so the
    // "last use" filter and LastUse have a known value.
    void SetUp() override
    {
        TranslationMemory memory = OpenMemory();
        // The sources hold characters that are special in SQL LIKE patterns (% and _), a
        // backslash, upper case and a space, which the filter cases look for.
        ASSERT_RESULT(memory.StoreService(Scope("baidu"),
            test::MemoryEntries { { "IMG_0001", "图片 1" }, { "report 2023", "报告 2023" },
                { "100%", "百分之百" }, { "a_b", "甲乙" }, { "back\\slash", "反斜杠" },
                { "cat", "猫" } }));
        ASSERT_RESULT(memory.StoreService(
            { "en", "ja", "deepl" }, test::MemoryEntries { { "cat", "ねこ" }, { "dog", "いぬ" } }));
        // The hand entry sits beside baidu's own "猫" for "cat"; the list shows both rows.
        ASSERT_RESULT(memory.StoreHand(Scope("baidu"), "cat", "我的猫"));
        test::RawSqlite raw(path);
        // The source is compared as a BLOB, because in SQLite a text literal never equals a stored
        // blob.
        ASSERT_TRUE(raw.Execute("UPDATE entry SET last_used = " + std::to_string(MayTwelfth)
            + " WHERE source = CAST('dog' AS BLOB)"));
    }

    static MemoryScope Scope(const char* provider) { return { "auto", "zh", provider }; }

    TranslationMemory OpenMemory() { return test::OpenedMemory(path); }

    // Each entry the request lists as "<source>|<translation>|<languages>|<origin>".
    Strings List(TranslationMemory& memory, const MemoryPageRequest& request)
    {
        // On a failed read the failure is recorded and an empty list is returned, so the
        // comparison that follows fails instead of the test crashing.
        const auto page = memory.ListEntries(request);
        EXPECT_RESULT(page);
        if (!page)
            return {};
        Strings listed;
        for (const MemoryEntry& entry : page.Value().Entries)
            listed.push_back(entry.Key.Source + "|" + entry.Translation + "|" + entry.Languages
                + "|" + entry.Origin);
        return listed;
    }

    // Each call opens a connection of its own, so it sees only what has been committed. Of each
    // listed line it keeps the text before the first '|', which is the source; no seeded source
    // holds a '|'.
    Strings Filtered(const std::string& filter)
    {
        TranslationMemory memory = OpenMemory();
        MemoryPageRequest request;
        request.Filter = filter;
        Strings sources;
        for (const std::string& listed : List(memory, request))
            sources.push_back(listed.substr(0, listed.find('|')));
        return sources;
    }

    // Members are built in the order declared, and path is made from temp, so temp must stay
    // declared before path.
    UtcTime utc;
    test::TempFolder temp;
    const std::string path = temp / "talvik/memory.sqlite";
};

TEST_F(MemoryPages, ListEveryEntryInTheOrderOfItsKeyWithTheTextsShown)
{
    TranslationMemory memory = OpenMemory();
    // Rows come in byte order of the source ('1' < 'I' < 'a' < 'b' < 'c' < 'd' < 'r'). For "cat"
    // they come in auto → zh before en → ja, and within auto → zh the hand entry comes before the
    // service one.
    EXPECT_EQ(List(memory, {}),
        (Strings { "100%|百分之百|auto → zh|服务(baidu)", "IMG_0001|图片 1|auto → zh|服务(baidu)",
            "a_b|甲乙|auto → zh|服务(baidu)", "back\\slash|反斜杠|auto → zh|服务(baidu)",
            "cat|我的猫|auto → zh|手改", "cat|猫|auto → zh|服务(baidu)",
            "cat|ねこ|en → ja|服务(deepl)", "dog|いぬ|en → ja|服务(deepl)",
            "report 2023|报告 2023|auto → zh|服务(baidu)" }));
    // Only dog's translation contains "いぬ"; with a limit of 10 nothing follows, so More is false.
    const auto page = memory.ListEntries({ "いぬ", std::nullopt, 10 });
    ASSERT_RESULT(page);
    ASSERT_EQ(page.Value().Entries.size(), 1u);
    const MemoryEntry& dog = page.Value().Entries[0];
    EXPECT_EQ(dog.Key, (MemoryEntryKey { "en", "ja", "dog", false, "deepl" }));
    EXPECT_EQ(dog.LastUsed, MayTwelfth);
    EXPECT_EQ(dog.LastUse, "2024-05-12 14:23");
    EXPECT_FALSE(page.Value().More);
}

TEST_F(MemoryPages, PagesFollowEachOtherWithoutGapOrRepeat)
{
    TranslationMemory memory = OpenMemory();
    const Strings whole = List(memory, {});
    // The limits cover a page of one, an uneven last page (9 = 4 + 4 + 1), a page exactly as long
    // as the whole list, and a limit beyond it. Each next page starts after the last key of the
    // page before.
    for (std::size_t limit : { 1u, 2u, 4u, 9u, 10u }) {
        Strings paged;
        std::optional<MemoryEntryKey> after;
        for (;;) {
            const auto page = memory.ListEntries({ "", after, limit });
            ASSERT_RESULT(page);
            for (const MemoryEntry& entry : page.Value().Entries)
                paged.push_back(entry.Key.Source + "|" + entry.Translation + "|" + entry.Languages
                    + "|" + entry.Origin);
            ASSERT_LE(page.Value().Entries.size(), limit);
            if (!page.Value().More)
                break;
            // Only the last page may be short: a page that says More must be full.
            ASSERT_EQ(page.Value().Entries.size(), limit);
            after = page.Value().Entries.back().Key;
        }
        EXPECT_EQ(paged, whole) << "pages of " << limit;
    }
    // A filter pages the same way.
    const auto first = memory.ListEntries({ "cat", std::nullopt, 2 });
    ASSERT_RESULT(first);
    EXPECT_TRUE(first.Value().More);
    const auto rest = memory.ListEntries({ "cat", first.Value().Entries.back().Key, 2 });
    ASSERT_RESULT(rest);
    EXPECT_FALSE(rest.Value().More);
    ASSERT_EQ(rest.Value().Entries.size(), 1u);
    EXPECT_EQ(rest.Value().Entries[0].Translation, "ねこ");
}

struct FilterCase {
    const char* What;
    std::string Filter;
    Strings Sources;
};

// gtest uses this overload to print the parameter of a failing case, so that it shows as What and
// not as raw bytes.
void PrintTo(const FilterCase& filter, std::ostream* out)
{
    *out << filter.What;
}

class MemoryFilters : public MemoryPages, public testing::WithParamInterface<FilterCase> { };

TEST_P(MemoryFilters, FindTheTextInAnyColumnShown)
{
    // A second read with an empty filter must still count nine entries, so the filter text, even
    // SQL-like text, changed nothing in the file.
    EXPECT_EQ(Filtered(GetParam().Filter), GetParam().Sources);
    // What was typed changed nothing.
    EXPECT_EQ(Filtered("").size(), 9u);
}

// Worked cases: "img" finds "IMG_0001", so matching ignores ASCII case; "%", "_" and "\\" match
// only themselves, not as patterns; "猫" matches "我的猫" and "猫" but not "ねこ"; and quoted text keeps
// its quotes.
INSTANTIATE_TEST_SUITE_P(Texts, MemoryFilters,
    testing::Values(FilterCase { "source", "report", { "report 2023" } },
        FilterCase { "source in another case", "img", { "IMG_0001" } },
        FilterCase { "translation", "猫", { "cat", "cat" } },
        FilterCase { "languages", "en → ja", { "cat", "dog" } },
        FilterCase { "target language", "ja", { "cat", "dog" } },
        FilterCase { "own entries", "手改", { "cat" } },
        FilterCase { "provider", "deepl", { "cat", "dog" } },
        FilterCase { "origin and provider", "服务(deepl)", { "cat", "dog" } },
        FilterCase { "last use", "2024-05-12 14", { "dog" } },
        FilterCase { "percent sign", "%", { "100%" } },
        FilterCase { "underscore", "_", { "IMG_0001", "a_b" } },
        FilterCase { "backslash", "\\", { "back\\slash" } },
        FilterCase { "SQL", "' OR '1'='1", {} }, FilterCase { "quotes", "\"cat\"", {} },
        FilterCase { "nothing like it", "zzz", {} }),
    [](const testing::TestParamInfo<FilterCase>& param) {
        // Spaces are turned into underscores, because a gtest parameter name may hold only
        // letters, digits and underscores.
        std::string name = param.param.What;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST_F(MemoryPages, DeletesTheEntriesNamedAndNoOther)
{
    TranslationMemory memory = OpenMemory();
    // The hand entry's key has an empty provider and the hand flag true; both keys exist, so the
    // count is 2.
    const std::vector<MemoryEntryKey> keys { { "auto", "zh", "cat", true, "" },
        { "en", "ja", "dog", false, "deepl" } };
    const auto deleted = memory.DeleteEntries(keys);
    ASSERT_RESULT(deleted);
    EXPECT_EQ(deleted.Value(), 2u);
    EXPECT_EQ(Filtered("cat"), (Strings { "cat", "cat" }));
    EXPECT_EQ(Filtered("dog"), Strings {});
    // Without the user's own entry, the service's text answers again.
    const auto found = memory.Lookup(Scope("baidu"), Strings { "cat" });
    ASSERT_RESULT(found);
    EXPECT_EQ(found.Value().at(0), (MemoryAnswer { "猫", false }));

    // Gone already, or never there: nothing more is deleted.
    const std::vector<MemoryEntryKey> missing { keys[0], { "auto", "zh", "cat", false, "deepl" },
        { "auto", "zh", "cat ", false, "baidu" } };
    const auto again = memory.DeleteEntries(missing);
    ASSERT_RESULT(again);
    EXPECT_EQ(again.Value(), 0u);
    EXPECT_EQ(Filtered("").size(), 7u);
}

TEST_F(MemoryPages, ADeletionThatCannotWriteDeletesNothing)
{
    TranslationMemory memory = OpenMemory();
    // BEGIN IMMEDIATE holds the write lock, so DeleteEntries cannot write. Its error must name the
    // file, and after COMMIT the entry is still listed.
    test::RawSqlite writer(path);
    ASSERT_TRUE(writer.Execute("BEGIN IMMEDIATE"));
    const auto deleted = memory.DeleteEntries(
        std::vector<MemoryEntryKey> { { "auto", "zh", "IMG_0001", false, "baidu" } });
    ASSERT_FALSE(deleted);
    EXPECT_NE(deleted.Error().find(path), std::string::npos) << deleted.Error();
    ASSERT_TRUE(writer.Execute("COMMIT"));
    EXPECT_EQ(Filtered("IMG"), Strings { "IMG_0001" });
}

TEST_F(MemoryPages, AReadNoLongerWantedGivesUpAndLeavesTheMemoryUsable)
{
    TranslationMemory memory = OpenMemory();
    // The 5000 extra entries make an unmatched filter read through many rows. The request holds a
    // pointer to stop, so stop must outlive every read that uses request.
    ASSERT_RESULT(memory.StoreService(Scope("baidu"), test::NumberedEntries("name", 0, 5000)));
    ManualResetEvent stop;
    MemoryPageRequest request { "found nowhere", std::nullopt, 10, &stop };
    const auto wanted = memory.ListEntries(request);
    ASSERT_RESULT(wanted);
    EXPECT_TRUE(wanted.Value().Entries.empty());
    stop.Set();
    // The same request, once stop is set, fails.
    EXPECT_FALSE(memory.ListEntries(request));
    // The next reads and lookups are not stopped.
    EXPECT_EQ(Filtered("report"), Strings { "report 2023" });
    EXPECT_EQ(
        test::CountRemembered(memory, "auto", "zh", test::NumberedEntries("name", 0, 5000)), 5000);
}

} // namespace
} // namespace talvik
