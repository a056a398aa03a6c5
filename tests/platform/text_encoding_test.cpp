/*
 * Checks the text-encoding helpers through table-driven and plain tests: IsValidUtf8 against
 * boundary byte sequences, NameToUtf8 turning any bytes into valid UTF-8 text, DecodeText and
 * EncodeText round-tripping through UTF-8, UTF-16LE and GB18030, and CountCharacters counting code
 * points. Each parameterised suite pairs a case struct with an operator<< that prints only the
 * case name, and names each generated test after that same field. A failing case is therefore
 * reported by name rather than by raw bytes. The NameToUtf8 cases also run every result through
 * IsValidUtf8, so the two functions are checked against each other.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

// One byte sequence and the verdict IsValidUtf8 must give for it; Name is also the generated test
// name, so gtest needs it unique within the suite and made only of letters, digits and
// underscores.
struct Utf8Case {
    std::string Name;
    std::string Bytes;
    bool Valid;
};

// Printing only the name keeps gtest from dumping a case's raw, possibly ill-formed, bytes when it
// fails.
std::ostream& operator<<(std::ostream& out, const Utf8Case& c)
{
    return out << c.Name;
}

class Utf8ValidityTest : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8ValidityTest, AcceptsOnlyWellFormedCharacters)
{
    // The whole string is judged at once, so one bad sequence anywhere, as in
    // TruncatedInTheMiddle, must make the result false.
    EXPECT_EQ(IsValidUtf8(GetParam().Bytes), GetParam().Valid);
}

// The first and last character of every sequence length, and the forms just beyond them.
INSTANTIATE_TEST_SUITE_P(Boundaries, Utf8ValidityTest,
    ::testing::Values(Utf8Case { "Empty", "", true }, Utf8Case { "Ascii", "a.txt", true },
        Utf8Case { "FirstTwoByte", "\xC2\x80", true }, Utf8Case { "LastTwoByte", "\xDF\xBF", true },
        Utf8Case { "OverlongNul", "\xC0\x80", false },
        Utf8Case { "OverlongTwoByte", "\xC1\xBF", false },
        Utf8Case { "FirstThreeByte", "\xE0\xA0\x80", true },
        Utf8Case { "OverlongThreeByte", "\xE0\x9F\xBF", false },
        Utf8Case { "BelowSurrogates", "\xED\x9F\xBF", true },
        Utf8Case { "FirstSurrogate", "\xED\xA0\x80", false },
        Utf8Case { "LastSurrogate", "\xED\xBF\xBF", false },
        Utf8Case { "AboveSurrogates", "\xEE\x80\x80", true },
        Utf8Case { "LastThreeByte", "\xEF\xBF\xBF", true },
        Utf8Case { "FirstFourByte", "\xF0\x90\x80\x80", true },
        Utf8Case { "OverlongFourByte", "\xF0\x8F\xBF\xBF", false },
        Utf8Case { "LastCharacter", "\xF4\x8F\xBF\xBF", true },
        Utf8Case { "AboveLastCharacter", "\xF4\x90\x80\x80", false },
        Utf8Case { "LeadAboveF4", "\xF5\x80\x80\x80", false }, Utf8Case { "ByteFF", "\xFF", false },
        Utf8Case { "LoneContinuation", "\x80", false },
        Utf8Case { "TruncatedTwoByte", "\xC2", false },
        Utf8Case { "TruncatedThreeByte", "\xE6\x96", false },
        Utf8Case { "TruncatedFourByte", "\xF0\x9F\x98", false },
        Utf8Case { "TruncatedInTheMiddle", "a\xE6\x96z", false }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// Bytes of a file name, and the UTF-8 text NameToUtf8 must make of them.
struct NameCase {
    std::string Name;
    std::string Bytes;
    std::string Text;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.Name;
}

class NameToUtf8Test : public ::testing::TestWithParam<NameCase> { };

TEST_P(NameToUtf8Test, GivesValidTextForAnyBytes)
{
    // Two checks are needed: a matching Text proves which decoding was chosen, and IsValidUtf8
    // proves the result is usable even when it holds replacement characters.
    const std::string text = NameToUtf8(GetParam().Bytes);
    EXPECT_EQ(text, GetParam().Text);
    EXPECT_TRUE(IsValidUtf8(text));
}

// Expected GB18030 decodings as iconv gives them.
const std::string Replacement = "\xEF\xBF\xBD";

// TruncatedAtTheEnd shows the choice is made for the whole name: the two bytes that decode as
// GB18030 on their own get one replacement once they follow a UTF-8 character, and that character
// is kept.
INSTANTIATE_TEST_SUITE_P(Names, NameToUtf8Test,
    ::testing::Values(NameCase { "Empty", "", "" },
        NameCase { "Utf8StaysAsItIs", "文件 (1) 😀", "文件 (1) 😀" },
        NameCase { "Gb18030TwoByte", "\xD5\xD5\xC6\xAC_01", "照片_01" },
        NameCase { "Gb18030FourByte", "\x81\x30\x81\x30", "\xC2\x80" },
        NameCase { "Gb18030OutsideTheBasicPlane", "\x90\x30\x81\x30", "\xF0\x90\x80\x80" },
        // Not UTF-8, but GB18030: an overlong form, or a truncated sequence, can be a character.
        NameCase { "OverlongIsGb18030", "\xC0\x80", "\xE7\xBA\xAE" },
        NameCase { "OverlongFourByteIsGb18030", "\xF0\x8F\xBF\xBF", "\xE9\xA5\x9B\xE9\x9D\xA0" },
        NameCase { "TruncatedIsGb18030", "\xE6\x96", "\xE9\x8F\x82" },
        // Neither: each ill-formed part becomes one replacement character.
        NameCase { "Surrogate", "\xED\xA0\x80", Replacement + Replacement + Replacement },
        NameCase { "AboveLastCharacter", "\xF4\x90\x80\x80",
            Replacement + Replacement + Replacement + Replacement },
        NameCase { "OverlongThreeByte", "\xE0\x9F\xBF", Replacement + Replacement + Replacement },
        NameCase { "TruncatedAtTheEnd", "文\xE6\x96", "文" + Replacement },
        NameCase { "ByteFF",
            "a\xFF"
            "b",
            "a" + Replacement + "b" },
        NameCase { "LoneContinuation", "a\x80", "a" + Replacement }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// An encoding, bytes in it, and the UTF-8 text they stand for; the pair is checked in both
// directions.
struct ConversionCase {
    std::string Name;
    TextEncoding Encoding;
    std::string Bytes;
    std::string Text;
};

std::ostream& operator<<(std::ostream& out, const ConversionCase& c)
{
    return out << c.Name;
}

class TextConversionTest : public ::testing::TestWithParam<ConversionCase> { };

TEST_P(TextConversionTest, DecodesAndEncodesBack)
{
    // Because the same pair must hold both ways, each case needs bytes that are the only encoding
    // of its text; otherwise EncodeText could return a different valid form.
    EXPECT_EQ(DecodeText(GetParam().Bytes, GetParam().Encoding), GetParam().Text);
    EXPECT_EQ(EncodeText(GetParam().Text, GetParam().Encoding), GetParam().Bytes);
}

// The Utf16Le bytes are built with an explicit length because they contain a zero byte, at which a
// plain literal would end; the first case is six bytes, the last of them zero.
INSTANTIATE_TEST_SUITE_P(Encodings, TextConversionTest,
    ::testing::Values(ConversionCase { "Empty", TextEncoding::Utf8, "", "" },
        ConversionCase { "Utf8", TextEncoding::Utf8, "照片 1", "照片 1" },
        ConversionCase {
            "Utf16Le", TextEncoding::Utf16Le, std::string("\x67\x71\x47\x72 \0", 6), "照片 " },
        ConversionCase { "Utf16LeSurrogatePair", TextEncoding::Utf16Le,
            std::string("\x3D\xD8\x00\xDE", 4), "😀" },
        ConversionCase { "Gb18030", TextEncoding::Gb18030, "\xD5\xD5\xC6\xAC_01", "照片_01" }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST(TextConversion, RefusesWhatTheEncodingCannotHold)
{
    // Bytes that are not valid in their encoding, a last character cut short among them.
    EXPECT_EQ(DecodeText("a\xFF", TextEncoding::Utf8), std::nullopt);
    // Three bytes are an odd count, so the last UTF-16 unit is incomplete.
    EXPECT_EQ(DecodeText(std::string("a\0b", 3), TextEncoding::Utf16Le), std::nullopt);
    // The first half of the pair from Utf16LeSurrogatePair without its second half is refused,
    // even though the byte count is even.
    EXPECT_EQ(DecodeText("\x3D\xD8", TextEncoding::Utf16Le), std::nullopt);
    // Only the lead byte of the first two-byte sequence from the Gb18030 case.
    EXPECT_EQ(DecodeText("\xD5", TextEncoding::Gb18030), std::nullopt);
    // A text that is not UTF-8 has no characters to encode.
    for (const TextEncoding encoding :
        { TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Gb18030 })
        EXPECT_EQ(EncodeText("a\xFF", encoding), std::nullopt);
}

TEST(CountCharactersTest, CountsCodePointsNotBytes)
{
    EXPECT_EQ(CountCharacters(""), 0u);
    // Blanks and control characters count too: CR and LF are two of the five.
    EXPECT_EQ(CountCharacters("a b\r\n"), 5u);
    EXPECT_EQ(CountCharacters("文件"), 2u);
    // The emoji counts once although it takes four bytes.
    EXPECT_EQ(CountCharacters("😀x"), 2u);
}

} // namespace
} // namespace talvik
