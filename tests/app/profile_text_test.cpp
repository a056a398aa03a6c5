/*
 * Tests ProfileText, a reader and writer of bracketed-section, KEY=value text held as raw bytes in
 * UTF-8, GB18030 or UTF-16LE. Each read case parses bytes and checks that Find and Read agree on
 * one section and key. Each write case calls Write, then compares the exact resulting bytes and
 * parses them again to get the value back. Separate tests check that a refused Write leaves the
 * bytes as they were, and that Parse reports the encoding it detected.
 */
#include "app/ProfileText.h"
#include "app/Utf16Bytes.h"
#include "support/ResultChecks.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

using test::Utf16LeBytes;
using test::Utf16LeFile;

// Kept as raw bytes so the cases can check GB18030 detection, conversion on read, and
// byte-for-byte keeping of unchanged lines on write.
const std::string Gb18030Template = "{\xB7\xAD}_{\xD4\xAD}"; // "{翻}_{原}" in GB18030

// Joins `times` copies of `piece`, giving an empty string for zero; it builds the multi-byte
// long-value case.
std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct ReadCase {
    std::string Name;
    std::string Bytes;
    std::string Section;
    std::string Key;
    std::optional<std::string> Expected;
};

// Lets googletest print a failing case by its name instead of dumping its bytes, which may be
// binary or UTF-16.
void PrintTo(const ReadCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ProfileReadTest : public ::testing::TestWithParam<ReadCase> { };

// Runs one parsed profile through both lookups, so a missing key must give nullopt from Find and
// the fallback from Read.
TEST_P(ProfileReadTest, FindsValue)
{
    const ReadCase& c = GetParam();
    const ProfileText profile = ProfileText::Parse(c.Bytes);
    EXPECT_EQ(profile.Find(c.Section, c.Key), c.Expected);
    // Read must return the found value unchanged, even when it is empty, and "fallback" only when
    // Find gives nothing.
    EXPECT_EQ(profile.Read(c.Section, c.Key, "fallback"), c.Expected.value_or("fallback"));
}

// Names are matched case-insensitively and trimmed of blanks, and one outer pair of matching
// quotes is removed. The first matching key in the first matching section wins. Values are cut to
// 10239 bytes: 20000 'a' read back as 10239, and 10240 three-byte characters keep 10239 whole
// characters. In the truncated UTF-16 case, 2 leading bytes plus 26 bytes of 13 units, minus one,
// split the final 'c', so "ab" remains. The NUL case passes length 17 so its two NULs survive;
// that length ends at "ID=x", with no final line end.
INSTANTIATE_TEST_SUITE_P(TextForm, ProfileReadTest,
    ::testing::Values(ReadCase { "CrLf", "[API]\r\nID=abc\r\n", "API", "ID", "abc" },
        ReadCase { "LfOnly", "[API]\nID=abc\n", "API", "ID", "abc" },
        ReadCase { "NoFinalLineEnd", "[API]\r\nID=abc", "API", "ID", "abc" },
        ReadCase { "LowerCaseInFile", "[api]\r\nid=abc\r\n", "API", "ID", "abc" },
        ReadCase { "MixedCaseAsked", "[CONFIG]\r\nSAVE=x\r\n", "Config", "sAvE", "x" },
        ReadCase { "BlanksAround", "  [ API ]  \r\n\t ID  =  abc \t\r\n", "API", "ID", "abc" },
        ReadCase { "DoubleQuotes", "[API]\r\nID=\"  abc  \"\r\n", "API", "ID", "  abc  " },
        ReadCase { "SingleQuotes", "[API]\r\nID='abc'\r\n", "API", "ID", "abc" },
        ReadCase { "QuotesInsideBlanks", "[API]\r\nID=  \"abc\"  \r\n", "API", "ID", "abc" },
        ReadCase { "OnePairOnly", "[API]\r\nID=\"\"abc\"\"\r\n", "API", "ID", "\"abc\"" },
        ReadCase { "MismatchedQuotes", "[API]\r\nID=\"abc'\r\n", "API", "ID", "\"abc'" },
        ReadCase { "LoneQuote", "[API]\r\nID=\"\r\n", "API", "ID", "\"" },
        ReadCase { "EmptyValue", "[API]\r\nID=\r\n", "API", "ID", "" },
        ReadCase { "EmptyQuotedValue", "[API]\r\nID=\"\"\r\n", "API", "ID", "" },
        ReadCase { "BlankValue", "[API]\r\nID=   \r\n", "API", "ID", "" },
        ReadCase { "EqualsInValue", "[API]\r\nID=a=b\r\n", "API", "ID", "a=b" },
        ReadCase { "MissingKey", "[API]\r\nKEY=1\r\n", "API", "ID", std::nullopt },
        ReadCase { "MissingSection", "[CONFIG]\r\nID=1\r\n", "API", "ID", std::nullopt },
        ReadCase { "KeyInOtherSection", "[API]\r\n[X]\r\nID=1\r\n", "API", "ID", std::nullopt },
        ReadCase { "KeyBeforeAnySection", "ID=1\r\n[API]\r\n", "API", "ID", std::nullopt },
        ReadCase { "KeyNamePrefix", "[API]\r\nIDX=1\r\n", "API", "ID", std::nullopt },
        ReadCase { "EmptyFile", "", "API", "ID", std::nullopt },
        ReadCase { "LinesWithoutEquals", "[API]\r\nnonsense\r\nID\r\nID=2\r\n", "API", "ID", "2" },
        ReadCase { "FirstOfTwoKeys", "[API]\r\nID=1\r\nID=2\r\n", "API", "ID", "1" },
        ReadCase {
            "SectionTwice", "[API]\r\nX=1\r\n[CONFIG]\r\n[API]\r\nID=2\r\n", "API", "ID", "2" },
        ReadCase { "UnclosedBracketIsNoSection", "[API]\r\n[CONFIG\r\nID=3\r\n", "API", "ID", "3" },
        ReadCase { "Utf8ByteOrderMark", "\xEF\xBB\xBF[API]\r\nID=abc\r\n", "API", "ID", "abc" },
        ReadCase { "Utf8Chinese", "[CONFIG]\r\nSAVE={翻}_{原}\r\n", "CONFIG", "SAVE", "{翻}_{原}" },
        ReadCase { "Gb18030File",
            "[API]\r\nID=20240101\r\n[CONFIG]\r\nSAVE=" + Gb18030Template + "\r\nFROM=3\r\n",
            "CONFIG", "SAVE", "{翻}_{原}" },
        ReadCase { "Gb18030NeighbourLine", "[CONFIG]\r\nSAVE=" + Gb18030Template + "\r\nFROM=3\r\n",
            "CONFIG", "FROM", "3" },
        ReadCase { "Utf16Le", Utf16LeFile(u"[CONFIG]\r\nSAVE={翻}_{原}\r\n"), "CONFIG", "SAVE",
            "{翻}_{原}" },
        ReadCase { "Utf16LeTruncatedInUnit", Utf16LeFile(u"[API]\r\nID=abc").substr(0, 2 + 26 - 1),
            "API", "ID", "ab" },
        ReadCase { "Utf16LeLoneSurrogateLineSkipped",
            Utf16LeFile(u"[API]\r\nID=x") + Utf16LeBytes(std::u16string(1, char16_t(0xD800)))
                + Utf16LeBytes(u"\r\nKEY=k\r\n"),
            "API", "ID", std::nullopt },
        ReadCase { "Utf16LeLineAfterDamage",
            Utf16LeFile(u"[API]\r\nID=x") + Utf16LeBytes(std::u16string(1, char16_t(0xD800)))
                + Utf16LeBytes(u"\r\nKEY=k\r\n"),
            "API", "KEY", "k" },
        ReadCase {
            "GarbageLineSkipped", "[API]\r\n\xFF\x80\xFEID=junk\r\nID=x\r\n", "API", "ID", "x" },
        ReadCase {
            "NulBytesInLine", std::string("[API]\r\nX=\0\0\r\nID=x\r\n", 17), "API", "ID", "x" },
        ReadCase { "LongValueCut", "[API]\r\nID=" + std::string(20000, 'a') + "\r\n", "API", "ID",
            std::string(10239, 'a') },
        ReadCase { "ValueAtLimitKept", "[API]\r\nID=" + std::string(10239, 'b'), "API", "ID",
            std::string(10239, 'b') },
        ReadCase { "LongChineseCutAtCharacters", "[API]\r\nID=" + Repeat("翻", 10240), "API", "ID",
            Repeat("翻", 10239) }),
    [](const ::testing::TestParamInfo<ReadCase>& paramInfo) { return paramInfo.param.Name; });

// One write case: the input bytes, the section, key and value to set, and the exact bytes expected
// afterwards.
struct WriteCase {
    std::string Name;
    std::string Before;
    std::string Section;
    std::string Key;
    std::string Value;
    std::string After;
};

void PrintTo(const WriteCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ProfileWriteTest : public ::testing::TestWithParam<WriteCase> { };

// Checks both the exact bytes and, by parsing them again, that Find returns the written value.
TEST_P(ProfileWriteTest, WritesInPlace)
{
    const WriteCase& c = GetParam();
    ProfileText profile = ProfileText::Parse(c.Before);
    const Result<void> written = profile.Write(c.Section, c.Key, c.Value);
    // Each case here is meant to succeed, so a failed Result stops the case before the byte
    // comparison.
    ASSERT_RESULT(written);
    EXPECT_EQ(profile.Bytes(), c.After);
    EXPECT_EQ(ProfileText::Parse(profile.Bytes()).Find(c.Section, c.Key), c.Value);
}

// A changed key keeps its line's spelling and line end and loses its quotes and blanks. A new key
// goes after the last line of the first matching section, and a missing section is added at the
// end. A line without a final line end gets CR LF before anything appended after it. Unchanged
// lines, including garbage, comments and GB18030 text, stay byte for byte. A trailing half UTF-16
// unit is dropped.
INSTANTIATE_TEST_SUITE_P(TextForm, ProfileWriteTest,
    ::testing::Values(WriteCase { "NewFile", "", "API", "ID", "abc", "[API]\r\nID=abc\r\n" },
        WriteCase { "ChangedKeyKeepsItsLine", "[API]\r\nID=old\r\nKEY=k\r\n", "API", "ID", "new",
            "[API]\r\nID=new\r\nKEY=k\r\n" },
        WriteCase { "ChangedKeyKeepsSpellingAndLineEnd", "[api]\nid = old\nkey=k\n", "API", "ID",
            "new", "[api]\nid=new\nkey=k\n" },
        WriteCase {
            "ChangedLastLineWithoutEnd", "[API]\r\nID=old", "API", "ID", "new", "[API]\r\nID=new" },
        WriteCase { "NewKeyAtEndOfSection", "[API]\r\nID=1\r\n\r\n[CONFIG]\r\nSAVE=x\r\n", "API",
            "KEY", "k", "[API]\r\nID=1\r\nKEY=k\r\n\r\n[CONFIG]\r\nSAVE=x\r\n" },
        WriteCase { "NewKeyInEmptySection", "[API]\r\n[CONFIG]\r\n", "API", "ID", "1",
            "[API]\r\nID=1\r\n[CONFIG]\r\n" },
        WriteCase { "NewKeyAfterUnendedLastLine", "[API]\r\nID=1", "API", "KEY", "k",
            "[API]\r\nID=1\r\nKEY=k\r\n" },
        WriteCase { "NewKeyInFirstOfTwoSections", "[API]\r\nA=1\r\n[X]\r\n[API]\r\nB=2\r\n", "API",
            "ID", "1", "[API]\r\nA=1\r\nID=1\r\n[X]\r\n[API]\r\nB=2\r\n" },
        WriteCase { "NewSectionAtEnd", "[API]\r\nID=1\r\n", "CONFIG", "FROM", "3",
            "[API]\r\nID=1\r\n[CONFIG]\r\nFROM=3\r\n" },
        WriteCase { "NewSectionAfterUnendedLine", "; note", "API", "ID", "1",
            "; note\r\n[API]\r\nID=1\r\n" },
        WriteCase { "UnknownLinesKept",
            "junk line\r\n[API]\r\n  ; comment\r\nnoequals\n\r\nID=1\r\n", "API", "ID", "2",
            "junk line\r\n[API]\r\n  ; comment\r\nnoequals\n\r\nID=2\r\n" },
        WriteCase { "KeyBeforeSectionsKept", "ID=outside\r\n", "API", "ID", "x",
            "ID=outside\r\n[API]\r\nID=x\r\n" },
        WriteCase { "QuotedValueReplaced", "[API]\r\nID=\"old\"\r\n", "API", "ID", "new",
            "[API]\r\nID=new\r\n" },
        WriteCase { "Utf8ByteOrderMarkKept", "\xEF\xBB\xBF[API]\r\nID=1\r\n", "API", "ID", "2",
            "\xEF\xBB\xBF[API]\r\nID=2\r\n" },
        WriteCase { "Gb18030ChangedLineStaysGb18030",
            "[CONFIG]\r\nSAVE=" + Gb18030Template + "\r\n", "CONFIG", "SAVE", "{原}-{翻}",
            "[CONFIG]\r\nSAVE={\xD4\xAD}-{\xB7\xAD}\r\n" },
        WriteCase { "Gb18030OtherLinesByteForByte",
            "[API]\r\nID=\xB7\xAD\r\n[CONFIG]\r\nSAVE=" + Gb18030Template + "\r\n", "API", "KEY",
            "k", "[API]\r\nID=\xB7\xAD\r\nKEY=k\r\n[CONFIG]\r\nSAVE=" + Gb18030Template + "\r\n" },
        WriteCase { "GarbageKeptByteForByte", "\xFF\x80\xFE garbage\r\n[API]\r\nID=1\r\n", "API",
            "ID", "2", "\xFF\x80\xFE garbage\r\n[API]\r\nID=2\r\n" },
        WriteCase { "Utf16LeStaysUtf16Le", Utf16LeFile(u"[API]\r\nID=1\r\n"), "API", "KEY", "k",
            Utf16LeFile(u"[API]\r\nID=1\r\nKEY=k\r\n") },
        WriteCase { "Utf16LeNewSectionChinese", Utf16LeFile(u"[API]\r\nID=1"), "CONFIG", "SAVE",
            "{翻}_{原}", Utf16LeFile(u"[API]\r\nID=1\r\n[CONFIG]\r\nSAVE={翻}_{原}\r\n") },
        WriteCase { "Utf16LeDamagedLineKept",
            Utf16LeFile(u"[API]\r\nX=") + Utf16LeBytes(std::u16string(1, char16_t(0xDC00)))
                + Utf16LeBytes(u"\r\nID=1\r\n"),
            "API", "ID", "2",
            Utf16LeFile(u"[API]\r\nX=") + Utf16LeBytes(std::u16string(1, char16_t(0xDC00)))
                + Utf16LeBytes(u"\r\nID=2\r\n") },
        WriteCase { "Utf16LeHalfUnitLetGo", Utf16LeFile(u"[API]\r\nID=1\r\n") + "X", "API", "ID",
            "2", Utf16LeFile(u"[API]\r\nID=2\r\n") }),
    [](const ::testing::TestParamInfo<WriteCase>& paramInfo) { return paramInfo.param.Name; });

// Each value holds CR, LF or NUL, the first one trying to add a section of its own, and every one
// must be refused with an error message and no change.
TEST(ProfileWrite, RefusesLineBreaksAndLeavesTextAlone)
{
    const std::string before = "[API]\r\nID=1\r\n";
    // The NUL value is built with an explicit length of 3, since a plain literal would end at the
    // NUL.
    for (const std::string& value : { std::string("a\r\n[API]\r\nID=evil"), std::string("a\nb"),
             std::string("a\rb"), std::string("a\0b", 3) }) {
        ProfileText profile = ProfileText::Parse(before);
        const Result<void> written = profile.Write("API", "ID", value);
        EXPECT_FALSE(written);
        EXPECT_FALSE(written.Error().empty());
        // Each round parses afresh, so this shows that a refused Write changed nothing in its own
        // profile.
        EXPECT_EQ(profile.Bytes(), before);
    }
}

TEST(ProfileWrite, RefusesTextTheEncodingCannotHold)
{
    // Bytes that are no UTF-8 cannot be turned into UTF-16.
    const std::string before = Utf16LeFile(u"[API]\r\nID=1\r\n");
    // The profile is UTF-16LE, so the value must be converted, and bytes that are no UTF-8 make
    // that fail.
    ProfileText profile = ProfileText::Parse(before);
    const Result<void> written = profile.Write("API", "ID", "\xFF\xFE");
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.Error().empty());
    EXPECT_EQ(profile.Bytes(), before);
}

// Valid UTF-8 with or without its byte order mark reads as UTF-8, while the template's bytes make
// the text GB18030.
TEST(ProfileParse, DetectsEncoding)
{
    EXPECT_EQ(ProfileText::Parse("[API]\r\n").Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(
        ProfileText::Parse("[API]\r\nSAVE=" + Gb18030Template).Encoding(), TextEncoding::Gb18030);
    EXPECT_EQ(ProfileText::Parse(Utf16LeFile(u"[API]")).Encoding(), TextEncoding::Utf16Le);
    EXPECT_EQ(ProfileText::Parse("\xEF\xBB\xBF[API]").Encoding(), TextEncoding::Utf8);
}

} // namespace
} // namespace talvik
