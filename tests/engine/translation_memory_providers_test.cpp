// The providers in the translation memory: each provider's service entries answer for that
// provider alone, the user's own entries for every provider; and a memory of the layout before
// providers is migrated when opened, its service entries becoming the line service's.
#include "engine/memory/MemorySchema_p.h"
#include "engine/memory/TranslationMemory.h"
#include "support/FirstMemoryLayout.h"
#include "support/MemoryEntries.h"
#include "support/RawSqlite.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talvik {
namespace {

using Answers = std::vector<std::optional<MemoryAnswer>>;

// Every scope here translates from "auto" to "zh"; only the provider varies.
MemoryScope For(const char* provider)
{
    return { "auto", "zh", provider };
}

MemoryAnswer Service(const char* text)
{
    // The second field says whether the answer is the user's own entry: false for a service entry.
    return { text, false };
}

MemoryAnswer Own(const char* text)
{
    return { text, true };
}

class MemoryProviders : public testing::Test {
protected:
    TranslationMemory OpenMemory() { return test::OpenedMemory(path); }

    // Always asks for 猫 and then 狗. On a failure it returns two empty answers, so the comparison
    // fails without the test crashing.
    Answers LookUp(TranslationMemory& memory, const MemoryScope& scope)
    {
        auto found = memory.Lookup(scope, std::vector<std::string> { "猫", "狗" });
        EXPECT_RESULT(found);
        return found ? found.Value() : Answers(2);
    }

    void Store(TranslationMemory& memory, const char* provider, const test::MemoryEntries& entries)
    {
        const Result<void> stored = memory.StoreService(For(provider), entries);
        EXPECT_RESULT(stored);
    }

    // Always corrects 猫; the provider named is the one whose text was corrected.
    void StoreHand(TranslationMemory& memory, const char* provider, const char* text)
    {
        const Result<void> stored = memory.StoreHand(For(provider), "猫", text);
        EXPECT_RESULT(stored);
    }

    test::TempFolder temp;
    const std::string path = temp / "talvik/memory.sqlite";
};

TEST_F(MemoryProviders, EachProvidersEntriesAnswerForItAlone)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "baidu", { { "猫", "猫咪" } });
    Store(memory, "deepl", { { "猫", "小猫" }, { "狗", "小狗" } });
    EXPECT_EQ(LookUp(memory, For("baidu")), (Answers { Service("猫咪"), std::nullopt }));
    EXPECT_EQ(LookUp(memory, For("deepl")), (Answers { Service("小猫"), Service("小狗") }));
    // A provider with no entries gets no answer, even though other providers know both names.
    EXPECT_EQ(LookUp(memory, For("openai")), Answers(2));
    // A newer answer of one provider leaves the other's.
    Store(memory, "deepl", { { "猫", "猫猫" } });
    EXPECT_EQ(LookUp(memory, For("baidu")), (Answers { Service("猫咪"), std::nullopt }));
    EXPECT_EQ(LookUp(memory, For("deepl")), (Answers { Service("猫猫"), Service("小狗") }));
}

TEST_F(MemoryProviders, TheUsersOwnEntryAnswersForEveryProvider)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "baidu", { { "猫", "猫咪" } });
    Store(memory, "deepl", { { "猫", "小猫" } });
    StoreHand(memory, "baidu", "我的猫");
    for (const char* provider : { "baidu", "deepl", "tencent" })
        EXPECT_EQ(LookUp(memory, For(provider)), (Answers { Own("我的猫"), std::nullopt }))
            << provider;
    // One entry of the user's own, whichever provider's text it corrected.
    StoreHand(memory, "deepl", "我家的猫");
    test::RawSqlite raw(path);
    // The hand row has an empty provider and only one hand row exists: the second correction
    // replaced 我的猫 with 我家的猫. "hand" sorts before "service".
    EXPECT_EQ(raw.Rows("SELECT origin, provider, CAST(translation AS TEXT) FROM entry "
                       "ORDER BY origin, provider"),
        (std::vector<std::string> {
            "hand||我家的猫", "service|baidu|猫咪", "service|deepl|小猫" }));
}

TEST_F(MemoryProviders, CorrectingBackToTheProvidersOwnTextForgetsTheHandEntry)
{
    TranslationMemory memory = OpenMemory();
    Store(memory, "baidu", { { "猫", "猫咪" } });
    Store(memory, "deepl", { { "猫", "小猫" } });
    StoreHand(memory, "baidu", "我的猫");
    // Another provider's text is no way back for a row this provider translated.
    StoreHand(memory, "deepl", "猫咪");
    EXPECT_EQ(LookUp(memory, For("deepl")), (Answers { Own("猫咪"), std::nullopt }));
    // 小猫 is deepl's own text, so the hand entry is forgotten, and each provider answers with its
    // service text again.
    StoreHand(memory, "deepl", "小猫");
    EXPECT_EQ(LookUp(memory, For("deepl")), (Answers { Service("小猫"), std::nullopt }));
    EXPECT_EQ(LookUp(memory, For("baidu")), (Answers { Service("猫咪"), std::nullopt }));
}

TEST_F(MemoryProviders, AServiceEntryNeedsItsProvider)
{
    TranslationMemory memory = OpenMemory();
    // With an empty provider the store is refused, and nothing is left that a lookup could find.
    EXPECT_FALSE(memory.StoreService(For(""), test::MemoryEntries { { "猫", "猫咪" } }));
    EXPECT_EQ(LookUp(memory, For("")), Answers(2));
}

TEST_F(MemoryProviders, TheEntryThatAnsweredIsTheOneWhoseUseIsRenewed)
{
    {
        TranslationMemory memory = OpenMemory();
        // This block closes the memory before the raw update, so the raw update is not written
        // over by the memory's own connection.
        Store(memory, "baidu", { { "猫", "猫咪" } });
        Store(memory, "deepl", { { "猫", "小猫" } });
    }
    test::RawSqlite raw(path);
    ASSERT_TRUE(raw.Execute("UPDATE entry SET last_used = 1000"));
    {
        TranslationMemory memory = OpenMemory();
        EXPECT_EQ(LookUp(memory, For("deepl")), (Answers { Service("小猫"), std::nullopt }));
        // SaveLastUse writes the renewed use before the connection closes. Only the row that
        // answered, deepl's, moves off 1000.
        ASSERT_TRUE(memory.SaveLastUse());
    }
    EXPECT_EQ(raw.Value("SELECT last_used FROM entry WHERE provider = 'baidu'"), "1000");
    EXPECT_NE(raw.Value("SELECT last_used FROM entry WHERE provider = 'deepl'"), "1000");
}

// A memory as the program before providers made it: version 1, and its entries.
void MakeFirstLayout(const std::string& path)
{
    // SQLITE_OPEN_CREATE makes the file but not its folder, which is why the tests make the talvik
    // folder first.
    test::RawSqlite raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(raw.Opened());
    // The INSERTs give six values per row, with no provider column.
    ASSERT_TRUE(raw.Execute("PRAGMA journal_mode = WAL; BEGIN IMMEDIATE;"
                            "CREATE TABLE version (number INTEGER NOT NULL);"
                            "INSERT INTO version (number) VALUES (1);"
        + test::FirstLayoutEntryTable("entry") + R"sql(
PRAGMA application_id = 1414941517;
INSERT INTO entry VALUES ('auto', 'zh', CAST('猫' AS BLOB), 'service', CAST('猫咪' AS BLOB), 100);
INSERT INTO entry VALUES ('auto', 'zh', CAST('猫' AS BLOB), 'hand', CAST('我的猫' AS BLOB), 200);
INSERT INTO entry VALUES ('auto', 'zh', CAST('狗' AS BLOB), 'service', CAST('小狗' AS BLOB), 300);
INSERT INTO entry VALUES ('en', 'zh', X'ff00fe', 'service', X'e4b880', 400);
COMMIT;
)sql")) << raw.Error();
}

// Each former service row gets provider baidu, and the hand row keeps an empty provider. last_used
// is unchanged. 狗 (E7 8B 97) sorts before 猫 (E7 8C AB) by bytes.
const std::vector<std::string> MigratedRows { "auto|zh|狗|service|baidu|小狗|300",
    "auto|zh|猫|hand||我的猫|200", "auto|zh|猫|service|baidu|猫咪|100",
    "en|zh|ff00fe|service|baidu|e4b880|400" };

std::vector<std::string> EveryRow(test::RawSqlite& raw)
{
    // The en row is printed as lower-case hex, because its bytes are not text.
    return raw.Rows(
        "SELECT source_language, target_language, CASE WHEN source_language = 'en' "
        "THEN lower(hex(source)) ELSE CAST(source AS TEXT) END, origin, provider, CASE WHEN "
        "source_language = 'en' THEN lower(hex(translation)) ELSE CAST(translation AS "
        "TEXT) END, last_used FROM entry ORDER BY source_language, source, origin");
}

TEST_F(MemoryProviders, AMemoryOfTheFirstLayoutIsMigratedWhenOpened)
{
    temp.MakeFolder("talvik");
    ASSERT_NO_FATAL_FAILURE(MakeFirstLayout(path));
    {
        TranslationMemory memory = OpenMemory();
        EXPECT_EQ(memory.SetAside(), "");
    }
    test::RawSqlite raw(path);
    EXPECT_EQ(raw.Value("SELECT number FROM version"), std::to_string(MemoryVersion));
    EXPECT_EQ(EveryRow(raw), MigratedRows);
    EXPECT_EQ(raw.Rows("PRAGMA integrity_check"), std::vector<std::string> { "ok" });
    // After the migration no table named entry_next remains in the schema.
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_schema WHERE name = 'entry_next'"), "0");

    // Opened again, it is used as it is: the line service's entries for it, the user's own for
    // every provider.
    TranslationMemory again = OpenMemory();
    EXPECT_EQ(EveryRow(raw), MigratedRows);
    // baidu gets the user's own 我的猫 for 猫 and its migrated 小狗; deepl gets only the user's own
    // entry.
    EXPECT_EQ(LookUp(again, For("baidu")), (Answers { Own("我的猫"), Service("小狗") }));
    EXPECT_EQ(LookUp(again, For("deepl")), (Answers { Own("我的猫"), std::nullopt }));
}

TEST_F(MemoryProviders, AMigrationThatCannotWriteChangesNothing)
{
    temp.MakeFolder("talvik");
    ASSERT_NO_FATAL_FAILURE(MakeFirstLayout(path));
    {
        // Another program writes for longer than the opening waits.
        test::RawSqlite writer(path);
        // While the writer holds the lock, opening cannot migrate: it fails, and its error names
        // the file.
        ASSERT_TRUE(writer.Execute("BEGIN IMMEDIATE"));
        const auto opened = TranslationMemory::Open(path);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.Error().find(path), std::string::npos) << opened.Error();
        ASSERT_TRUE(writer.Execute("COMMIT"));
    }
    test::RawSqlite raw(path);
    // Version 1 and all four rows are untouched, and the file is not removed.
    EXPECT_EQ(raw.Value("SELECT number FROM version"), "1");
    EXPECT_EQ(raw.Value("SELECT count(*) FROM entry"), "4");
    EXPECT_TRUE(temp.Exists("talvik/memory.sqlite"));
    // Once it may write, the next opening migrates it.
    TranslationMemory memory = OpenMemory();
    EXPECT_EQ(EveryRow(raw), MigratedRows);
}

} // namespace
} // namespace talvik
