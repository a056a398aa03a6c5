/*
 * Tests for LoadConfig and SaveConfig, which read and write an INI file together with a separate
 * key folder named by a ConfigLocation. A save writes only the values that are non-empty or listed
 * in Cleared, changes the matching entries in place or appends them, and keeps every other byte of
 * the file, its encoding included. Entries stored enciphered are written with ProtectedKeyMark in
 * front, and reading them back depends on the key folder. A load fills in defaults for what is
 * missing, unreadable or out of range, and bounds the hand-set numbers. The parameterized suites
 * run bad files, plan numbers, pinyin styles and provider numbers through the same load.
 */
#include "app/ConfigFile.h"
#include "app/DecimalText.h"
#include "app/KeyProtection.h"
#include "app/Utf16Bytes.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {
namespace {

using test::TempFolder;
using test::Utf16LeFile;

// A distinctive string, so searching the file text shows whether the key was ever written in the
// clear.
const std::string ServiceKey = "s3cretServiceKey_1234";

class ConfigFileTest : public ::testing::Test {
protected:
    // Every fixture test uses cfg.ini and the keys folder inside its own temp folder.
    ConfigLocation Place() const { return { Temp / "cfg.ini", Temp / "keys" }; }
    std::string FileText() const { return Temp.ReadFile("cfg.ini"); }
    ConfigValues Load() const { return LoadConfig(Place()); }
    void Save(const ConfigValues& values)
    {
        const Result<void> saved = SaveConfig(Place(), values);
        // An ASSERT inside a void helper ends only the helper; the calling test goes on and
        // reports further failures.
        ASSERT_RESULT(saved);
    }

    static void ExpectDefaults(const ConfigValues& values)
    {
        EXPECT_EQ(values.AppId, "");
        EXPECT_EQ(values.AppKey, "");
        EXPECT_EQ(values.NameTemplate, "{翻}_{原}");
        EXPECT_EQ(values.FromText, "auto");
        EXPECT_EQ(values.ToText, "zh");
        // "auto" and "zh" are not numbers, so ReadDecimal reads both default language texts as 0.
        EXPECT_EQ(ReadDecimal(values.FromText), 0);
        EXPECT_EQ(ReadDecimal(values.ToText), 0);
        EXPECT_EQ(values.PinyinStyle, "spaced");
    }

    TempFolder Temp;
};

TEST_F(ConfigFileTest, NoFileGivesDefaults)
{
    ExpectDefaults(Load());
    // A load with no file must not create one.
    EXPECT_FALSE(Temp.Exists("cfg.ini"));
}

TEST_F(ConfigFileTest, FirstSaveWritesEntriesInTableOrder)
{
    // The braced fields are, in order, AppId, AppKey, NameTemplate, FromText and ToText.
    Save({ "app-id", ServiceKey, "{原}-{翻}", "3", "-1" });
    const std::string text = FileText();
    // The "+ 4" skips "KEY=". The enciphered text cannot be known beforehand, so it is cut out up
    // to the next CR LF and put into the expected file text.
    const std::size_t keyStart = text.find("KEY=") + 4;
    const std::string storedKey = text.substr(keyStart, text.find("\r\n", keyStart) - keyStart);
    EXPECT_TRUE(storedKey.starts_with(ProtectedKeyMark)) << storedKey;
    EXPECT_EQ(text,
        "[API]\r\nID=app-id\r\nKEY=" + storedKey
            + "\r\n[CONFIG]\r\nSAVE={原}-{翻}\r\nFROM=3\r\nTO=-1\r\n");

    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.AppId, "app-id");
    EXPECT_EQ(loaded.AppKey, ServiceKey);
    EXPECT_EQ(loaded.NameTemplate, "{原}-{翻}");
    EXPECT_EQ(ReadDecimal(loaded.FromText), 3);
    EXPECT_EQ(ReadDecimal(loaded.ToText), -1);
}

TEST_F(ConfigFileTest, KeyNeverInTheClearAfterSave)
{
    // A key typed in the clear is read as is.
    Temp.MakeFile("cfg.ini", "[API]\r\nID=app-id\r\nKEY=" + ServiceKey + "\r\n");
    EXPECT_EQ(Load().AppKey, ServiceKey);

    // What the settings window's confirm sends: the three fields, no list positions.
    Save({ "app-id", Load().AppKey, "{翻}_{原}", "", "" });
    EXPECT_EQ(FileText().find(ServiceKey), std::string::npos) << FileText();
    EXPECT_EQ(Load().AppKey, ServiceKey);
}

TEST_F(ConfigFileTest, LanguageSaveAlsoProtectsAKeyInTheClear)
{
    Temp.MakeFile("cfg.ini", "[API]\r\nID=app-id\r\nKEY=\"" + ServiceKey + "\"\r\n");

    // Only FROM is set, yet the clear key already in the file, quotes and all, is enciphered by
    // the same save.
    Save({ "", "", "", "6", "" });

    EXPECT_EQ(FileText().find(ServiceKey), std::string::npos) << FileText();
    EXPECT_NE(FileText().find(std::string("KEY=") + ProtectedKeyMark), std::string::npos);
    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.AppKey, ServiceKey);
    EXPECT_EQ(ReadDecimal(loaded.FromText), 6);
}

TEST_F(ConfigFileTest, KeyInTheClearStaysWhenItCannotBeProtected)
{
    Temp.MakeFile("cfg.ini", "[API]\r\nKEY=" + ServiceKey + "\r\n");
    // The key folder would sit under a regular file, so it cannot be made.
    const ConfigLocation place { Temp / "cfg.ini", Temp.MakeFile("not-a-folder") + "/keys" };

    const Result<void> saved = SaveConfig(place, { "", "", "", "", "2" });
    ASSERT_RESULT(saved);

    // The save still succeeds: the clear key stays as it was, and TO is appended under a new
    // [CONFIG] section.
    EXPECT_EQ(FileText(), "[API]\r\nKEY=" + ServiceKey + "\r\n[CONFIG]\r\nTO=2\r\n");
}

TEST_F(ConfigFileTest, EmptyValuesLeaveTheirEntriesAlone)
{
    Save({ "app-id", ServiceKey, "{原}", "2", "5" });
    const std::string before = FileText();

    Save({ "", "", "", "7", "" });
    std::string expected = before;
    // "FROM=2" is 6 characters and is replaced in place; the rest of the file must match byte for
    // byte.
    expected.replace(expected.find("FROM=2"), 6, "FROM=7");
    EXPECT_EQ(FileText(), expected);

    Save({ "", "", "", "", "9" });
    expected.replace(expected.find("TO=5"), 4, "TO=9");
    EXPECT_EQ(FileText(), expected);

    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.AppId, "app-id");
    EXPECT_EQ(loaded.AppKey, ServiceKey);
    EXPECT_EQ(loaded.NameTemplate, "{原}");
}

// A setting cleared on purpose is emptied in the file; the others that are empty stay as they were.
TEST_F(ConfigFileTest, ClearedValuesAreWrittenEmpty)
{
    ConfigValues values;
    values.OpenAiUrl = "http://127.0.0.1:8080/v1";
    values.OpenAiKey = "sk-cloud-key-0001";
    values.OpenAiModel = "qwen";
    Save(values);

    ConfigValues cleared;
    cleared.OpenAiUrl = "http://127.0.0.1:11434/v1";
    // Cleared names fields by member pointer. OpenAiKey is written empty, while OpenAiModel, which
    // is just as empty, keeps "qwen" because it is not listed.
    cleared.Cleared = { &ConfigValues::OpenAiKey };
    Save(cleared);
    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.OpenAiUrl, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(loaded.OpenAiKey, "");
    EXPECT_EQ(loaded.OpenAiModel, "qwen");

    // Clearing alone is something to save.
    ConfigValues onlyCleared;
    onlyCleared.Cleared = { &ConfigValues::OpenAiModel };
    Save(onlyCleared);
    EXPECT_EQ(Load().OpenAiModel, "");
    EXPECT_EQ(Load().OpenAiUrl, "http://127.0.0.1:11434/v1");
}

TEST_F(ConfigFileTest, NothingToSaveTouchesNothing)
{
    Save({ "", "", "", "", "" });
    // With nothing to write, neither the file nor the key folder comes into being.
    EXPECT_FALSE(Temp.Exists("cfg.ini"));
    EXPECT_FALSE(Temp.Exists("keys"));
}

TEST_F(ConfigFileTest, LanguageSaveNeedsNoKeyFolder)
{
    // The key folder cannot be made here, but a save that stores no key does not need it.
    const ConfigLocation place { Temp / "cfg.ini", Temp.MakeFile("not-a-folder") + "/keys" };
    const Result<void> saved = SaveConfig(place, { "", "", "", "4", "" });
    ASSERT_RESULT(saved);
    EXPECT_EQ(FileText(), "[CONFIG]\r\nFROM=4\r\n");
}

TEST_F(ConfigFileTest, PresentButEmptyEntriesLoadEmpty)
{
    // Entries that are present but empty load as empty, not as the defaults a missing file gives.
    Temp.MakeFile("cfg.ini", "[API]\r\nID=\r\nKEY=\r\n[CONFIG]\r\nSAVE=\r\nFROM=\r\nTO=\r\n");
    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.AppId, "");
    EXPECT_EQ(loaded.AppKey, "");
    EXPECT_EQ(loaded.NameTemplate, "");
    EXPECT_EQ(loaded.FromText, "");
    EXPECT_EQ(loaded.ToText, "");
}

TEST_F(ConfigFileTest, ReadsGb18030FileWithOtherSpellings)
{
    // GB18030 with CR LF, names in other letter case, a quoted value.
    Temp.MakeFile("cfg.ini",
        "[api]\r\nid=\"20240101000001\"\r\nkey=plainKey\r\n[Config]\r\n"
        "Save={\xB7\xAD}_{\xD4\xAD}\r\nfrom=27\r\nTo=26\r\n");
    // Section and entry names match whatever their letter case, and surrounding quotes are dropped
    // from values.
    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.AppId, "20240101000001");
    EXPECT_EQ(loaded.AppKey, "plainKey");
    EXPECT_EQ(loaded.NameTemplate, "{翻}_{原}");
    EXPECT_EQ(ReadDecimal(loaded.FromText), 27);
    EXPECT_EQ(ReadDecimal(loaded.ToText), 26);
}

TEST_F(ConfigFileTest, Utf16FileStaysUtf16)
{
    // The file starts with a UTF-16LE byte-order mark; the save must write UTF-16LE again and put
    // FROM after SAVE in the existing section.
    Temp.MakeFile("cfg.ini", Utf16LeFile(u"[API]\r\nID=x\r\n[CONFIG]\r\nSAVE={翻}\r\n"));
    Save({ "", "", "", "1", "" });
    EXPECT_EQ(FileText(), Utf16LeFile(u"[API]\r\nID=x\r\n[CONFIG]\r\nSAVE={翻}\r\nFROM=1\r\n"));
    EXPECT_EQ(Load().NameTemplate, "{翻}");
}

TEST_F(ConfigFileTest, KeyOfAnotherUserLoadsEmpty)
{
    Save({ "app-id", ServiceKey, "", "", "" });
    // A key enciphered with one key folder cannot be read through another; the clear ID still
    // loads.
    const ConfigValues other = LoadConfig({ Temp / "cfg.ini", Temp / "other-user-keys" });
    EXPECT_EQ(other.AppId, "app-id");
    EXPECT_EQ(other.AppKey, "");
}

TEST_F(ConfigFileTest, KeyFileOfAnotherUserLoadsEmptyAndTheSaveSaysWhy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the key file to another user needs root";
    Save({ "app-id", ServiceKey, "", "", "" });
    const std::string before = FileText();
    // Handing the key file to another user id needs root, hence the skip above.
    ASSERT_EQ(chown((Temp / "keys/cfg.key").c_str(), 4242, 4242), 0);

    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.AppId, "app-id");
    EXPECT_EQ(loaded.AppKey, "");

    const Result<void> saved = SaveConfig(Place(), { "", "newKey", "", "", "" });
    // The save needs the key file it no longer owns, so it fails without touching the file, and
    // its error names the other user and the key file's path.
    EXPECT_FALSE(saved);
    const std::string& error = saved.Error();
    EXPECT_NE(error.find("其他用户"), std::string::npos) << error;
    EXPECT_NE(error.find(Temp / "keys/cfg.key"), std::string::npos) << error;
    EXPECT_EQ(FileText(), before);
}

struct BadFile {
    std::string Name;
    void (*Make)(const TempFolder& temp);
    // A save must succeed only where the load could read the file; otherwise it must refuse and
    // leave the file as it is.
    bool SaveWorks; // whether a save may replace it (it can be read) or must refuse
};

void PrintTo(const BadFile& value, std::ostream* out)
{
    *out << value.Name;
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {
protected:
    ConfigLocation Place() const { return { Temp / "cfg.ini", Temp / "keys" }; }
    TempFolder Temp;
};

std::string Garbage()
{
    // 4096 bytes from a fixed formula, so every run gets the same bytes and a failure can be
    // repeated.
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 7919 + 13) % 256);
    return bytes;
}

TEST_P(BadFileTest, LoadsDefaultsForWhatItCannotReadAndSaveKeepsTheRest)
{
    GetParam().Make(Temp);
    // Opening a pipe to read would wait for a writer; only regular files are compared.
    const auto contents = [this] {
        return std::filesystem::is_regular_file(Temp / "cfg.ini") ? Temp.ReadFile("cfg.ini")
                                                                  : std::string();
    };
    const std::string before = contents();
    // Whatever the file is, the load falls back to the defaults for the values it cannot read.
    const ConfigValues loaded = LoadConfig(Place());
    EXPECT_EQ(loaded.NameTemplate, "{翻}_{原}");
    EXPECT_EQ(loaded.FromText, "auto");

    const Result<void> saved = SaveConfig(Place(), { "", "", "", "5", "" });
    // The error is streamed so a mismatch shows why the save failed.
    EXPECT_EQ(saved.Ok(), GetParam().SaveWorks) << saved.Error();
    if (!saved) {
        EXPECT_FALSE(saved.Error().empty());
        EXPECT_EQ(contents(), before);
        EXPECT_TRUE(Temp.Exists("cfg.ini"));
        return;
    }
    // When before is empty, size() - 1 wraps to the largest size_t, substr gives an empty prefix,
    // and the check below passes trivially.
    const std::string after = Temp.ReadFile("cfg.ini");
    // Everything that was there is still there, byte for byte (a half UTF-16 unit at the end
    // aside), with the new entry added.
    EXPECT_TRUE(after.starts_with(before.substr(0, before.size() - 1))) << GetParam().Name;
    EXPECT_EQ(LoadConfig(Place()).FromText, "5");
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
    ::testing::Values(
        BadFile { "Folder", [](const TempFolder& temp) { temp.MakeFolder("cfg.ini"); }, false },
        BadFile { "Pipe", [](const TempFolder& temp) { mkfifo((temp / "cfg.ini").c_str(), 0600); },
            false },
        BadFile {
            "Garbage", [](const TempFolder& temp) { temp.MakeFile("cfg.ini", Garbage()); }, true },
        BadFile { "GiganticLine",
            [](const TempFolder& temp) {
                // 8 << 20 is 8388608 characters on a single line, far longer than any value that
                // is loaded.
                temp.MakeFile("cfg.ini", "[CONFIG]\r\nX=" + std::string(8 << 20, 'x') + "\r\n");
            },
            true },
        BadFile { "TooLargeToBeAConfigFile",
            [](const TempFolder& temp) {
                // One byte over MaxConfigFileBytes, and only newlines, so the refusal comes from
                // the size alone.
                temp.MakeFile("cfg.ini", std::string(MaxConfigFileBytes + 1, '\n'));
            },
            false },
        BadFile { "LinesWithoutEquals",
            [](const TempFolder& temp) {
                temp.MakeFile("cfg.ini", "[CONFIG]\r\nSAVE\r\nFROM 3\r\n");
            },
            true },
        BadFile { "KeysBeforeAnySection",
            [](const TempFolder& temp) { temp.MakeFile("cfg.ini", "SAVE=x\r\nFROM=3\r\n"); },
            true },
        BadFile { "TruncatedUtf16",
            [](const TempFolder& temp) {
                const std::string full = Utf16LeFile(u"[API]\r\nSAVE\r\nID=xy");
                // Dropping the last byte leaves half a UTF-16 unit at the end.
                temp.MakeFile("cfg.ini", full.substr(0, full.size() - 1));
            },
            true }),
    [](const ::testing::TestParamInfo<BadFile>& paramInfo) { return paramInfo.param.Name; });

TEST_F(ConfigFileTest, ValueCutAtLimitWhenLoaded)
{
    Temp.MakeFile("cfg.ini", "[API]\r\nID=" + std::string(20000, 'i') + "\r\n");
    // A 20000-character value loads cut to 10239 characters.
    EXPECT_EQ(Load().AppId, std::string(10239, 'i'));
}

TEST_F(ConfigFileTest, FailedSaveLeavesOldFileAndReportsIt)
{
    Save({ "app-id", ServiceKey, "{原}", "1", "2" });
    const std::string before = FileText();

    // The key folder cannot be made: nothing is written at all, not even the id.
    const ConfigLocation noKeys { Temp / "cfg.ini", Temp / "cfg.ini/keys" };
    const Result<void> withoutKeys = SaveConfig(noKeys, { "new-id", "newKey", "", "", "" });
    EXPECT_FALSE(withoutKeys);
    EXPECT_FALSE(withoutKeys.Error().empty());
    // The error must not echo the new key.
    EXPECT_EQ(withoutKeys.Error().find("newKey"), std::string::npos) << withoutKeys.Error();
    EXPECT_EQ(FileText(), before);

    // A value that would break the file's lines.
    const Result<void> lineBreak = SaveConfig(Place(), { "", "", "a\r\n[API]\r\nID=evil", "", "" });
    EXPECT_FALSE(lineBreak);
    EXPECT_FALSE(lineBreak.Error().empty());
    EXPECT_EQ(FileText(), before);
}

TEST_F(ConfigFileTest, SaveToImpossiblePlaceIsReported)
{
    Temp.MakeFile("file");
    for (const std::string& path :
        { Temp / "file/cfg.ini", Temp / "missing/cfg.ini", std::string("/proc/self/cfg.ini") }) {
        const Result<void> saved = SaveConfig({ path, Temp / "keys" }, { "id", "", "", "", "" });
        EXPECT_FALSE(saved) << path;
        EXPECT_FALSE(saved.Error().empty());
    }
}

// The plan's keys are set by hand: a save never adds them and keeps them as the user wrote them,
// out of range as well.
TEST_F(ConfigFileTest, SavesNeitherAddNorChangeThePlanKeys)
{
    Save({ "id", ServiceKey, "{原}", "1", "2" });
    EXPECT_EQ(FileText().find("QPS"), std::string::npos) << FileText();
    EXPECT_EQ(FileText().find("CHARS"), std::string::npos) << FileText();

    // Lower case and spaces around the value are part of what must survive byte for byte.
    const std::string planLines = "[CONFIG]\r\nqps = 10 \r\nCHARS=99999\r\n";
    Temp.MakeFile("cfg.ini", planLines);
    Save({ "id", ServiceKey, "{原}", "1", "2" });
    EXPECT_TRUE(FileText().starts_with(planLines)) << FileText();
    const ConfigValues loaded = Load();
    // " 10 " is trimmed and matched regardless of case, giving 10; CHARS=99999 is capped at 6000.
    EXPECT_EQ(loaded.RequestsPerSecond, 10);
    EXPECT_EQ(loaded.CharactersPerRequest, 6000);
    EXPECT_EQ(loaded.AppKey, ServiceKey);
}

// Each written entry on its own: a save of that one field writes its line and nothing else, and
// the load gives it back into the same field while every other field keeps its default.
TEST_F(ConfigFileTest, EveryWrittenEntryComesBackIntoItsOwnField)
{
    const ConfigValues defaults = Load();
    // Only text fields that a save may write are tried, one at a time.
    for (const ConfigEntry& entry : ConfigEntries) {
        const auto* field = std::get_if<TextField>(&entry.Field);
        if (field == nullptr || entry.Storage == ConfigStorage::ReadOnly)
            continue;
        // The file is removed each round, so each save starts from nothing and the text holds only
        // that one entry.
        std::filesystem::remove(Temp / "cfg.ini");
        ConfigValues values;
        values.*field->Member = std::string("value-of-") + entry.Key;
        Save(values);

        const std::string text = FileText();
        EXPECT_TRUE(text.starts_with(std::string("[") + entry.Section + "]\r\n" + entry.Key + "="))
            << text;
        // Exactly two newlines: the section line and the entry line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        // Enciphered entries are covered too, since the load must turn their stored form back into
        // the same value.
        ConfigValues expected = defaults;
        expected.*field->Member = values.*field->Member;
        const ConfigValues loaded = Load();
        for (const ConfigEntry& other : ConfigEntries) {
            if (const auto* otherField = std::get_if<TextField>(&other.Field)) {
                EXPECT_EQ(loaded.*otherField->Member, expected.*otherField->Member)
                    << entry.Key << " saved, " << other.Key << " read";
            }
        }
    }
}

struct PlanCase {
    std::string Name;
    std::string Lines; // the [CONFIG] lines of the file
    int RequestsPerSecond;
    int CharactersPerRequest;
};

void PrintTo(const PlanCase& value, std::ostream* out)
{
    *out << value.Name;
}

class PlanKeysTest : public ::testing::TestWithParam<PlanCase> {
protected:
    TempFolder Temp;
};

TEST_P(PlanKeysTest, LoadBoundedWithTheirDefaults)
{
    // The ID line shows that the rest of the file loads even when the plan numbers are out of
    // range.
    Temp.MakeFile("cfg.ini", "[API]\r\nID=x\r\n[CONFIG]\r\n" + GetParam().Lines);
    const ConfigValues loaded = LoadConfig({ Temp / "cfg.ini", Temp / "keys" });
    EXPECT_EQ(loaded.RequestsPerSecond, GetParam().RequestsPerSecond);
    EXPECT_EQ(loaded.CharactersPerRequest, GetParam().CharactersPerRequest);
    EXPECT_EQ(loaded.AppId, "x");
}

// QPS is bounded to 1..100 with default 1, and CHARS to 100..6000 with default 1000. Values below
// the range rise to the bottom, so 0 becomes 1 and 99 becomes 100; values above fall to the top,
// even 99999999999999, which does not fit an int. Empty text, words, trailing text, fractions and
// exponents give the default, "+7" reads as 7, and entries under [API] are ignored.
INSTANTIATE_TEST_SUITE_P(Values, PlanKeysTest,
    ::testing::Values(PlanCase { "Missing", "SAVE={原}\r\n", 1, 1000 },
        PlanCase { "EntryPlan", "QPS=1\r\nCHARS=1000\r\n", 1, 1000 },
        PlanCase { "MiddlePlan", "QPS=10\r\nCHARS=6000\r\n", 10, 6000 },
        PlanCase { "TopPlan", "qps = 100 \r\nChars=\"6000\"\r\n", 100, 6000 },
        PlanCase { "AboveTheRange", "QPS=101\r\nCHARS=6001\r\n", 100, 6000 },
        PlanCase { "FarAboveTheRange", "QPS=99999999999999\r\nCHARS=1000000\r\n", 100, 6000 },
        PlanCase { "BelowTheRange", "QPS=0\r\nCHARS=99\r\n", 1, 100 },
        PlanCase { "Negative", "QPS=-5\r\nCHARS=-1000\r\n", 1, 100 },
        PlanCase { "InsideTheRange", "QPS=+7\r\nCHARS=2500\r\n", 7, 2500 },
        PlanCase { "Empty", "QPS=\r\nCHARS=\r\n", 1, 1000 },
        PlanCase { "Words", "QPS=fast\r\nCHARS=many\r\n", 1, 1000 },
        PlanCase { "TextAfterTheNumber", "QPS=10/s\r\nCHARS=2000chars\r\n", 1, 1000 },
        PlanCase { "Fraction", "QPS=2.5\r\nCHARS=1e3\r\n", 1, 1000 },
        PlanCase { "InAnotherSection", "[API]\r\nQPS=10\r\nCHARS=6000\r\n", 1, 1000 }),
    [](const ::testing::TestParamInfo<PlanCase>& paramInfo) { return paramInfo.param.Name; });

struct StyleCase {
    std::string Name;
    std::string Lines; // the [CONFIG] lines of the file
    std::string Style;
};

void PrintTo(const StyleCase& value, std::ostream* out)
{
    *out << value.Name;
}

class PinyinStyleTest : public ::testing::TestWithParam<StyleCase> {
protected:
    TempFolder Temp;
};

TEST_P(PinyinStyleTest, LoadsAsOneOfTheStyles)
{
    Temp.MakeFile("cfg.ini", "[API]\r\nID=x\r\n[CONFIG]\r\n" + GetParam().Lines);
    EXPECT_EQ(LoadConfig({ Temp / "cfg.ini", Temp / "keys" }).PinyinStyle, GetParam().Style);
}

// The known styles are spaced, joined, title and tones. Names are matched regardless of case, with
// spaces and quotes removed, and load lower-cased; an unknown or empty value, or one in another
// section, gives spaced.
INSTANTIATE_TEST_SUITE_P(Values, PinyinStyleTest,
    ::testing::Values(StyleCase { "Missing", "SAVE={原}\r\n", "spaced" },
        StyleCase { "Spaced", "PINYIN=spaced\r\n", "spaced" },
        StyleCase { "Joined", "PINYIN=joined\r\n", "joined" },
        StyleCase { "Title", "pinyin = Title \r\n", "title" },
        StyleCase { "Tones", "PINYIN=\"TONES\"\r\n", "tones" },
        StyleCase { "Unknown", "PINYIN=tone\r\n", "spaced" },
        StyleCase { "Empty", "PINYIN=\r\n", "spaced" },
        StyleCase { "InAnotherSection", "[API]\r\nPINYIN=joined\r\n", "spaced" }),
    [](const ::testing::TestParamInfo<StyleCase>& paramInfo) { return paramInfo.param.Name; });

TEST_F(ConfigFileTest, PinyinStyleIsSavedAndLeftAloneWhenEmpty)
{
    ConfigValues values;
    values.PinyinStyle = "title";
    Save(values);
    EXPECT_EQ(FileText(), "[CONFIG]\r\nPINYIN=title\r\n");
    EXPECT_EQ(Load().PinyinStyle, "title");

    // A save that carries no style leaves the PINYIN line as it was.
    Save({ "app-id", ServiceKey, "{翻}", "1", "2" });
    EXPECT_NE(FileText().find("\r\nPINYIN=title\r\n"), std::string::npos) << FileText();
    EXPECT_EQ(Load().PinyinStyle, "title");
}

TEST_F(ConfigFileTest, SavesNeverWriteThePlanKeys)
{
    Save({ "app-id", ServiceKey, "{原}", "1", "2" });
    EXPECT_EQ(FileText().find("QPS"), std::string::npos) << FileText();
    EXPECT_EQ(FileText().find("CHARS"), std::string::npos) << FileText();

    // Set by hand, they stay exactly as written, whatever is saved around them.
    Temp.MakeFile("cfg.ini", "[CONFIG]\r\nQPS= 500 \r\nCHARS=abc\r\nFROM=1\r\n");
    // The plan numbers set here are not written, however they differ from the file.
    ConfigValues values { "app-id", ServiceKey, "{翻}", "4", "5" };
    values.RequestsPerSecond = 10;
    values.CharactersPerRequest = 6000;
    Save(values);
    EXPECT_TRUE(FileText().starts_with("[CONFIG]\r\nQPS= 500 \r\nCHARS=abc\r\nFROM=4\r\n"))
        << FileText();
    const ConfigValues loaded = Load();
    // " 500 " is over the top and loads as 100; "abc" is no number and loads as the default 1000.
    EXPECT_EQ(loaded.RequestsPerSecond, 100);
    EXPECT_EQ(loaded.CharactersPerRequest, 1000);
}

// The settings of every provider, saved by the settings window and read back at the next start.
TEST_F(ConfigFileTest, ProviderSettingsAreSavedAndReadBackWithTheKeysEnciphered)
{
    // Every provider field is set, so the round trip below covers each one.
    ConfigValues values;
    values.Provider = "tencent";
    values.Proxy = "http://127.0.0.1:7890";
    values.OpenAiUrl = "http://127.0.0.1:8080/v1";
    values.OpenAiModel = "qwen2.5-7b-instruct";
    values.OpenAiKey = "sk-openai-secret-0001";
    values.TencentUrl = "https://tmt.tencentcloudapi.com";
    values.TencentId = "AKIDexampleSecretId";
    values.TencentKey = "tencent-secret-key-0002";
    values.TencentRegion = "ap-shanghai";
    values.DeepLUrl = "https://api-free.deepl.com";
    values.DeepLKey = "deepl-secret-key-0003:fx";
    Save(values);

    const std::string text = FileText();
    for (const std::string* key : { &values.OpenAiKey, &values.TencentKey, &values.DeepLKey })
        EXPECT_EQ(text.find(*key), std::string::npos) << text;
    for (const char* section : { "[OPENAI]", "[TENCENT]", "[DEEPL]" }) {
        const std::size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos) << text;
        // The first KEY= after a section header belongs to that section, since each section
        // written here has a KEY entry.
        const std::size_t keyLine = text.find("KEY=", at);
        ASSERT_NE(keyLine, std::string::npos) << text;
        // The stored value must begin with ProtectedKeyMark.
        EXPECT_EQ(
            text.compare(keyLine + 4, std::string(ProtectedKeyMark).size(), ProtectedKeyMark), 0)
            << text;
    }
    EXPECT_NE(text.find("PROVIDER=tencent\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MODEL=qwen2.5-7b-instruct\r\n"), std::string::npos) << text;

    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.Provider, values.Provider);
    EXPECT_EQ(loaded.Proxy, values.Proxy);
    EXPECT_EQ(loaded.OpenAiUrl, values.OpenAiUrl);
    EXPECT_EQ(loaded.OpenAiModel, values.OpenAiModel);
    EXPECT_EQ(loaded.OpenAiKey, values.OpenAiKey);
    EXPECT_EQ(loaded.TencentUrl, values.TencentUrl);
    EXPECT_EQ(loaded.TencentId, values.TencentId);
    EXPECT_EQ(loaded.TencentKey, values.TencentKey);
    EXPECT_EQ(loaded.TencentRegion, values.TencentRegion);
    EXPECT_EQ(loaded.DeepLUrl, values.DeepLUrl);
    EXPECT_EQ(loaded.DeepLKey, values.DeepLKey);
}

TEST_F(ConfigFileTest, ProviderDefaultsWhenTheFileHasNone)
{
    Temp.MakeFile("cfg.ini", "[API]\r\nID=x\r\n");
    const ConfigValues loaded = Load();
    // These defaults come from the load itself, because the file has no provider sections.
    EXPECT_EQ(loaded.Provider, "baidu");
    EXPECT_EQ(loaded.TencentRegion, "ap-beijing");
    EXPECT_EQ(loaded.OpenAiBatch, 50);
    EXPECT_EQ(loaded.OpenAiRequestsPerSecond, 1);
    EXPECT_EQ(loaded.OpenAiTimeout, 120);
    EXPECT_EQ(loaded.Proxy, "");
    EXPECT_EQ(loaded.OpenAiKey, "");
}

// Every key of every provider is stored like the first one: enciphered.
TEST_F(ConfigFileTest, EveryKeyEntryIsEnciphered)
{
    // Checks the entry table rather than a file, so any KEY entry added later is held to
    // enciphered storage too.
    for (const ConfigEntry& entry : ConfigEntries) {
        if (std::string_view(entry.Key) == "KEY") {
            EXPECT_EQ(entry.Storage, ConfigStorage::Enciphered) << entry.Section;
        }
    }
}

TEST_F(ConfigFileTest, ProviderKeysTypedInTheClearAreEncipheredByTheNextSave)
{
    Temp.MakeFile("cfg.ini",
        "[OPENAI]\r\nKEY=sk-typed-by-hand\r\n[TENCENT]\r\nKEY=tencent-typed\r\n"
        "[DEEPL]\r\nKEY=\"deepl-typed:fx\"\r\n");

    // Only FROM is saved, yet every clear key in the provider sections is enciphered, the quoted
    // one included.
    Save({ "", "", "", "3", "" });

    const std::string text = FileText();
    for (const char* key : { "sk-typed-by-hand", "tencent-typed", "deepl-typed" })
        EXPECT_EQ(text.find(key), std::string::npos) << text;
    const ConfigValues loaded = Load();
    EXPECT_EQ(loaded.OpenAiKey, "sk-typed-by-hand");
    EXPECT_EQ(loaded.TencentKey, "tencent-typed");
    EXPECT_EQ(loaded.DeepLKey, "deepl-typed:fx");
}

struct ProviderNumberCase {
    std::string Name;
    std::string Lines; // the [OPENAI] lines of the file
    int Batch;
    int RequestsPerSecond;
    int Timeout;
};

void PrintTo(const ProviderNumberCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ProviderNumbersTest : public ::testing::TestWithParam<ProviderNumberCase> {
protected:
    TempFolder Temp;
};

TEST_P(ProviderNumbersTest, LoadBoundedWithTheirDefaults)
{
    // A QPS line in [CONFIG] sits beside the [OPENAI] lines, so the two QPS entries are kept
    // apart.
    Temp.MakeFile("cfg.ini", "[OPENAI]\r\n" + GetParam().Lines + "[CONFIG]\r\nQPS=7\r\n");
    const ConfigValues loaded = LoadConfig({ Temp / "cfg.ini", Temp / "keys" });
    EXPECT_EQ(loaded.OpenAiBatch, GetParam().Batch);
    EXPECT_EQ(loaded.OpenAiRequestsPerSecond, GetParam().RequestsPerSecond);
    EXPECT_EQ(loaded.OpenAiTimeout, GetParam().Timeout);
    // The plan of the default provider is its own.
    EXPECT_EQ(loaded.RequestsPerSecond, 7);
}

INSTANTIATE_TEST_SUITE_P(Values, ProviderNumbersTest,
    ::testing::Values(ProviderNumberCase { "Missing", "MODEL=m\r\n", 50, 1, 120 },
        ProviderNumberCase { "Inside", "BATCH=20\r\nQPS=4\r\nTIMEOUT=600\r\n", 20, 4, 600 },
        ProviderNumberCase {
            "Above", "BATCH=1000\r\nQPS=1000\r\nTIMEOUT=99999\r\n", 100, 100, 3600 },
        ProviderNumberCase { "Below", "BATCH=0\r\nQPS=0\r\nTIMEOUT=1\r\n", 1, 1, 5 },
        ProviderNumberCase { "Words", "BATCH=many\r\nQPS=fast\r\nTIMEOUT=long\r\n", 50, 1, 120 }),
    [](const ::testing::TestParamInfo<ProviderNumberCase>& paramInfo) {
        return paramInfo.param.Name;
    });

TEST_F(ConfigFileTest, SavesNeverWriteTheProviderNumbers)
{
    ConfigValues values;
    values.Provider = "openai";
    values.OpenAiBatch = 10;
    values.OpenAiRequestsPerSecond = 3;
    values.OpenAiTimeout = 300;
    Save(values);
    // The provider's numbers are set but never written; only PROVIDER reaches the file.
    EXPECT_EQ(FileText(), "[CONFIG]\r\nPROVIDER=openai\r\n");
}

} // namespace
} // namespace talvik
