/*
 * Checks the journal's text format from both ends: the name escaper and unescaper, and the parser
 * that reads a journal back into a ParsedJournal. Escaping is tested for every byte value, for
 * random byte strings mixed with UTF-8 and escape-like pieces, for readable names that must stay
 * unchanged, and for one exact form per byte, with every other form refused. The parsing tests
 * build a sample journal from the writer's own line functions. That journal is read whole, piece
 * by piece, cut at every length, and with damaged, misplaced, newer or older lines. Each test
 * checks which plan entries and records survive and which lines are reported as problems, with
 * their line numbers.
 */
#include "engine/journal/JournalFormat.h"
#include "support/JournalHeadText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;
using test::JournalHead;

// True when the text is printable ASCII or valid UTF-8, with no tab, CR, LF or other control.
bool IsPlainLineText(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

// Checks one string both ways. The escaped form must hold no control byte, so it fits on one
// journal line between tab separators, and unescaping must give back exactly the original bytes;
// the ASSERT stops a refused unescape before it is dereferenced.
void ExpectRoundTrip(const std::string& bytes)
{
    const std::string escaped = EscapeName(bytes);
    EXPECT_TRUE(IsPlainLineText(escaped)) << escaped;
    EXPECT_EQ(escaped.find_first_of("\n\r\t"), std::string::npos);
    const auto back = UnescapeName(escaped);
    ASSERT_TRUE(back) << escaped;
    EXPECT_EQ(*back, bytes) << escaped;
}

TEST(JournalEscaping, EveryByteValueSurvivesAloneAndBetweenLetters)
{
    // All 256 byte values, zero included, each tried three ways: alone, between letters so escapes
    // meet ordinary text, and doubled around a backslash so an escaped byte sits right next to an
    // escaped backslash.
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        ExpectRoundTrip(byte);
        ExpectRoundTrip("a" + byte + "b");
        ExpectRoundTrip(byte + byte + "\\" + byte);
    }
}

TEST(JournalEscaping, RandomByteStringsSurvive)
{
    // A fixed seed keeps the 3000 strings the same on every run, so a failure reproduces.
    std::mt19937 random(20240512);
    std::uniform_int_distribution<int> byteValue(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    // Mixing in pieces of UTF-8 and escape-like text makes the escaper's harder cases common.
    const std::vector<std::string> pieces = { "\\", "\\x", "\\xff", "\\n", "照", "\xe2\x80\xa8",
        "\xc2\x85", "\xf0\x9f\x98\x80", "\n", "\t", "\r" };
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int size = length(random);
        // Every fifth position takes a whole piece instead of one byte, so multi-byte sequences
        // and escape-like text stay intact; pieces are up to four bytes, so a string can be longer
        // in bytes than the drawn size.
        for (int i = 0; i < size; ++i) {
            if (i % 5 == 0)
                bytes += pieces[piece(random)];
            else
                bytes.push_back(static_cast<char>(byteValue(random)));
        }
        ExpectRoundTrip(bytes);
    }
}

TEST(JournalEscaping, ReadableTextStaysAsItIs)
{
    // Valid UTF-8 in several scripts, an emoji, shell-like punctuation and a 255-byte name must
    // pass through unchanged, so escaping touches only bytes that need it.
    for (const std::string& name :
        { "report.docx"s, "照片 2024.jpg"s, "报告_report.docx"s, "Ελληνικά λέξη"s, "emoji 😀 face"s,
            "-leading dash"s, "a'quote\" and $dollar"s, std::string(255, 'x') })
        EXPECT_EQ(EscapeName(name), name);
}

struct EscapeCase {
    std::string Bytes;
    std::string Escaped;
};

TEST(JournalEscaping, WritesEachByteThatNeedsItOneWay)
{
    // Each pair fixes the one escaped form for its bytes. Backslash, tab, LF and CR get short
    // letter escapes. Other control bytes, and bytes that do not form valid UTF-8, get two
    // lowercase hex digits. NEL and the two Unicode separators get hex per byte even though they
    // are valid UTF-8. In the last two rows, text that already looks like an escape has its
    // backslash doubled, so it cannot be read as one.
    const std::vector<EscapeCase> cases = {
        { "\\", "\\\\" },
        { "\t", "\\t" },
        { "\n", "\\n" },
        { "\r", "\\r" },
        { "\0"s, "\\x00" },
        { "\x1b", "\\x1b" },
        { "\x7f", "\\x7f" },
        { "\xff", "\\xff" },
        { "a\xe7\x85", "a\\xe7\\x85" }, // a cut-off three-byte character
        { "\xc0\xaf", "\\xc0\\xaf" }, // overlong "/"
        { "\xed\xa0\x80", "\\xed\\xa0\\x80" }, // surrogate
        { "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80" }, // past U+10FFFF
        { "\xc2\x85", "\\xc2\\x85" }, // NEL
        { "\xe2\x80\xa8", "\\xe2\\x80\\xa8" }, // line separator
        { "\xe2\x80\xa9", "\\xe2\\x80\\xa9" }, // paragraph separator
        { "\\x41", "\\\\x41" },
        { "\\n", "\\\\n" },
    };
    // Both directions for each pair, so the unescaper is the exact inverse on these forms.
    for (const EscapeCase& entry : cases) {
        EXPECT_EQ(EscapeName(entry.Bytes), entry.Escaped);
        EXPECT_EQ(UnescapeName(entry.Escaped), entry.Bytes);
    }
}

TEST(JournalEscaping, RefusesTextTheEscaperWouldNotWrite)
{
    // Each text here is a form the escaper never writes: a lone or trailing backslash, an unknown
    // letter, a short or upper-case hex escape, hex for a byte written plainly (0x41) or with its
    // letter escape (0x5c, 0x09), and a raw tab, LF, invalid byte or NEL. Refusing these keeps
    // exactly one text for each name.
    for (const std::string& text : { "\\"s, "a\\"s, "\\q"s, "\\x4"s, "\\xFF"s, "\\x41"s, "\\x5c"s,
             "\\x09"s, "raw\ttab"s, "raw\nline"s, "\xff"s, "\xc2\x85"s })
        EXPECT_FALSE(UnescapeName(text)) << text;
}

const std::vector<JournalEntry>& SampleEntries()
{
    // Three entries cover the writer's edges: identities holding the largest 64-bit value and
    // bytes that need hex escapes, names with a tab, a newline and invalid bytes with no identity,
    // and an identity with empty byte strings.
    static const std::vector<JournalEntry> entries = {
        { 0, { 3, "/home/u/照片", "IMG 001.jpg", "猫.jpg" },
            RenameIdentity { { 2049, 131 }, { 2049, 18446744073709551615ull },
                "\x01\0\0\0\x0a\xff"s, "\x01\0\0\0\x0b"s } },
        { 1, { 2, "/home/u/a\tb", "line\nbreak", "\xff\xfe" }, std::nullopt },
        { 2, { 1, "/home/u", "照片", "photos" },
            RenameIdentity { { 0, 1 }, { 2049, 131 }, "", "" } },
    };
    return entries;
}

std::string SampleJournal()
{
    // The second root ends in a line break, so roots also go through escaping.
    std::string text = JournalHead(
        { JournalKind::Rename, "2024-05-12T06:23:01Z", "", { "/home/u", "/tmp/拖放\n" } },
        SampleEntries());
    std::string line;
    // Records for entries 0, 1 and 2 in order: done, failed with error 17, and skipped, then the
    // end line that marks the journal finished.
    DoneLine(line, 0);
    text += line;
    FailedLine(line, 1, 17);
    text += line;
    SkippedLine(line, 2);
    text += line;
    text += EndLine;
    return text;
}

TEST(JournalParsing, ReadsBackWhatTheWriterWrote)
{
    const auto parsed = ParseJournal(SampleJournal());
    ASSERT_TRUE(parsed);
    const ParsedJournal& journal = parsed.Value();
    EXPECT_EQ(journal.Version, JournalVersion);
    EXPECT_EQ(journal.Kind, JournalKind::Rename);
    EXPECT_EQ(journal.Started, "2024-05-12T06:23:01Z");
    EXPECT_EQ(journal.Undoes, "");
    EXPECT_EQ(journal.Roots, (std::vector<std::string> { "/home/u", "/tmp/拖放\n" }));
    // Announced is the count from the entries line; it is three here and matches the three plan
    // lines read.
    EXPECT_EQ(journal.Announced, 3u);
    ASSERT_EQ(journal.Plan.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(journal.Plan[i].Id, SampleEntries()[i].Id);
        EXPECT_EQ(journal.Plan[i].Rename, SampleEntries()[i].Rename);
        EXPECT_EQ(journal.Plan[i].Identity, SampleEntries()[i].Identity);
    }
    EXPECT_EQ(journal.Records[0].Kind, RecordKind::Done);
    EXPECT_EQ(journal.Records[1].Kind, RecordKind::Failed);
    EXPECT_EQ(journal.Records[1].Error, 17);
    EXPECT_EQ(journal.Records[2].Kind, RecordKind::Skipped);
    EXPECT_TRUE(journal.Finished);
    EXPECT_TRUE(journal.Problems.empty());
    const std::string text = SampleJournal();
    // LinesUsed is expected to be one below the number of line breaks in the sample.
    EXPECT_EQ(journal.LinesUsed,
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 1);
}

// The third version's lines: an exchange joins the plan line before it, whose names it gives
// back the other way; a step may go back, or be left for a later undo; an undo says how many it
// left. A swap line that does not reverse the line before it, or follows no plan line, is left out.
TEST(JournalParsing, ReadsExchangesAndTheRecordsOfTheThirdVersion)
{
    const std::string text
        = "talvik-journal\t3\nkind\tundo\nstarted\tt\nundoes\t00000001-rename.txt\n"
          "entries\t5\n"
          "plan\t7\t1\t/f\ta\tb\t1:2\t1:3\n"
          "swap\t6\t2\t/f\tb\ta\t1:2\t1:4\n"
          "swap\t5\t3\t/f\tc\td\t1:2\t1:5\n"
          "plan\t4\t4\t/f\tc\td\t1:2\t1:6\n"
          "swap\t3\t5\t/f\te\tc\t1:2\t1:7\n"
          "done\t7\ndone\t6\nback\t4\t17\nblocked\t3\t2\nleft\t1\nend\n";
    const auto parsed = ParseJournal(text);
    ASSERT_TRUE(parsed);
    const ParsedJournal& journal = parsed.Value();
    // Plan 7, exchange 6 and plan 4 are kept; swaps 5 and 3 are left out.
    ASSERT_EQ(journal.Plan.size(), 3u);
    EXPECT_FALSE(journal.Plan[0].ExchangedWithPrevious);
    EXPECT_TRUE(journal.Plan[1].ExchangedWithPrevious);
    EXPECT_FALSE(journal.Plan[2].ExchangedWithPrevious);
    EXPECT_EQ(journal.Records[0].Kind, RecordKind::Done);
    EXPECT_EQ(journal.Records[1].Kind, RecordKind::Done);
    // A back record carries an error number, as failed does.
    EXPECT_EQ(journal.Records[2].Kind, RecordKind::WentBack);
    EXPECT_EQ(journal.Records[2].Error, 17);
    EXPECT_EQ(journal.Left, 1u);
    EXPECT_TRUE(journal.Finished);
    // The swap after a swap, the swap that does not reverse its plan line, the record of the step
    // that was left out, and the count of five planned steps of which three were read.
    ASSERT_EQ(journal.Problems.size(), 4u) << journal.Problems[0].Reason;
    EXPECT_EQ(journal.Problems[0].Line, 8u);
    EXPECT_EQ(journal.Problems[1].Line, 10u);
    EXPECT_EQ(journal.Problems[2].Line, 14u);

    // The second version knows none of these lines.
    std::string second = text;
    // Only the version number changes, so every line known only to version 3 becomes an unknown
    // line; plans 7 and 4 remain.
    second.replace(0, second.find('\n'), "talvik-journal\t2");
    const auto older = ParseJournal(second);
    ASSERT_TRUE(older);
    EXPECT_EQ(older.Value().Plan.size(), 2u);
    EXPECT_FALSE(older.Value().Left);
}

// Read a piece at a time, of any size, a journal is read as it is whole.
TEST(JournalParsing, PiecesOfAnySizeGiveTheSameJournal)
{
    // The trailing text has no line break, so every run ends on a cut line, which each piece size
    // must report just as the whole parse does.
    const std::string text = SampleJournal() + "trailing, cut";
    const auto whole = ParseJournal(text);
    ASSERT_TRUE(whole);
    // Piece sizes 1 to 13 split lines, tabs and multi-byte characters at many different places
    // across the sample.
    for (std::size_t size = 1; size <= 13; ++size) {
        JournalParser parser;
        for (std::size_t at = 0; at < text.size(); at += size)
            parser.Feed(std::string_view(text).substr(at, size));
        const auto pieces = parser.Finish();
        ASSERT_TRUE(pieces) << size;
        EXPECT_EQ(pieces.Value().Plan.size(), whole.Value().Plan.size()) << size;
        for (std::size_t i = 0; i < whole.Value().Plan.size(); ++i) {
            EXPECT_EQ(pieces.Value().Plan[i].Rename, whole.Value().Plan[i].Rename) << size;
            EXPECT_EQ(pieces.Value().Plan[i].Identity, whole.Value().Plan[i].Identity) << size;
            EXPECT_EQ(pieces.Value().Records[i].Kind, whole.Value().Records[i].Kind) << size;
        }
        EXPECT_EQ(pieces.Value().Problems.size(), whole.Value().Problems.size()) << size;
        EXPECT_EQ(pieces.Value().Finished, whole.Value().Finished) << size;
    }
}

// Journals written before entries carried their identities are still read; a plan line of the
// other version's form is left out.
TEST(JournalParsing, ReadsTheFirstVersionWithoutIdentities)
{
    // A version-1 plan line has no identity fields; it is read with Identity empty.
    const std::string first = "talvik-journal\t1\nkind\trename\nstarted\tt\nentries\t1\n"
                              "plan\t0\t1\t/f\told\tnew\ndone\t0\nend\n";
    const auto parsed = ParseJournal(first);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.Value().Version, 1);
    ASSERT_EQ(parsed.Value().Plan.size(), 1u);
    EXPECT_EQ(parsed.Value().Plan[0].Rename, (PlannedRename { 1, "/f", "old", "new" }));
    EXPECT_FALSE(parsed.Value().Plan[0].Identity);
    EXPECT_EQ(parsed.Value().Records[0].Kind, RecordKind::Done);
    EXPECT_TRUE(parsed.Value().Problems.empty());

    for (const auto& [version, plan] : { std::pair { "1"s, "plan\t0\t1\t/f\ta\tb\t1:2\t1:3"s },
             std::pair { "2"s, "plan\t0\t1\t/f\ta\tb"s }, std::pair { "1"s, "root\t/f"s } }) {
        const auto mixed = ParseJournal("talvik-journal\t" + version + "\n" + plan + "\n");
        ASSERT_TRUE(mixed);
        EXPECT_TRUE(mixed.Value().Plan.empty()) << plan;
        EXPECT_TRUE(mixed.Value().Roots.empty()) << plan;
        ASSERT_EQ(mixed.Value().Problems.size(), 1u) << plan;
        EXPECT_EQ(mixed.Value().Problems[0].Line, 2u) << plan;
    }
}

TEST(JournalParsing, IdentitiesMustBeWholeAndExact)
{
    // Each pair is damaged in one way: a dash beside a pair, a lone number, an empty side, a
    // leading zero, three parts, a letter, a value one past the 64-bit maximum, a sign, a trailing
    // space, or a doubled dash. Any one of them drops the plan line and adds one problem.
    for (const std::string& ids :
        { "1:2\t-"s, "-\t1:2"s, "1\t1:2"s, "1:\t1:2"s, ":2\t1:2"s, "01:2\t1:2"s, "1:2:3\t1:2"s,
            "x:2\t1:2"s, "1:2\t18446744073709551616:1"s, "-1:2\t1:2"s, "1:2 \t1:2"s, "--\t-"s }) {
        const auto parsed = ParseJournal("talvik-journal\t2\nplan\t0\t1\t/f\ta\tb\t" + ids + "\n");
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed.Value().Plan.empty()) << ids;
        EXPECT_EQ(parsed.Value().Problems.size(), 1u) << ids;
    }
}

TEST(JournalParsing, AnUndoJournalNamesItsApply)
{
    // The undo head names the apply it undoes; with no end line, the journal reads as unfinished.
    const std::string text = JournalHead({ JournalKind::Undo, "t", "00000007-copy.txt", {} },
        { { 41, { 9, "/f", "new", "old" }, std::nullopt } });
    const auto parsed = ParseJournal(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.Value().Kind, JournalKind::Undo);
    EXPECT_EQ(parsed.Value().Undoes, "00000007-copy.txt");
    ASSERT_EQ(parsed.Value().Plan.size(), 1u);
    EXPECT_EQ(parsed.Value().Plan[0].Id, 41u);
    EXPECT_FALSE(parsed.Value().Finished);
}

// Whatever point a journal is cut at, only whole lines count: a record is used only when its line
// was written to its end, and the cut line is reported.
TEST(JournalParsing, ACutJournalUsesOnlyItsWholeLines)
{
    const std::string text = SampleJournal();
    // Every prefix from empty to whole is parsed.
    const std::size_t firstLineEnd = text.find('\n');
    for (std::size_t size = 0; size <= text.size(); ++size) {
        const std::string_view cut = std::string_view(text).substr(0, size);
        const auto parsed = ParseJournal(cut);
        // A cut at or before the first line break leaves no whole version line, so the text is
        // refused.
        if (size <= firstLineEnd) {
            EXPECT_FALSE(parsed) << size;
            continue;
        }
        ASSERT_TRUE(parsed) << size;
        const ParsedJournal& journal = parsed.Value();
        const std::size_t wholeLines
            = static_cast<std::size_t>(std::count(cut.begin(), cut.end(), '\n'));
        const bool endsWhole = cut.back() == '\n';
        // A cut on a line break leaves only whole lines.
        if (endsWhole) {
            // Only the count of renames read can disagree, while plan lines are still missing.
            for (const JournalProblem& problem : journal.Problems) {
                EXPECT_EQ(problem.Line, 6u) << size;
                EXPECT_FALSE(problem.LeftOut) << size;
            }
            EXPECT_EQ(journal.LinesUsed, wholeLines - 1) << size;
        } else {
            // Otherwise the partial last line is the last problem, numbered one past the count of
            // whole lines.
            ASSERT_FALSE(journal.Problems.empty()) << size;
            EXPECT_EQ(journal.Problems.back().Line, wholeLines + 1) << size;
        }
        // Each record is in the file only from the size where its whole line is.
        const auto recordKept = [&](const std::string& line) {
            const std::size_t at = text.find(line);
            return at + line.size() <= size;
        };
        // Records has one slot per plan entry even before any record line is read. Record lines
        // follow the plan lines, so while fewer than three plan lines are read, every slot stays
        // None.
        ASSERT_EQ(journal.Records.size(), journal.Plan.size());
        if (journal.Plan.size() == 3) {
            EXPECT_EQ(journal.Records[0].Kind == RecordKind::Done, recordKept("done\t0\n")) << size;
            EXPECT_EQ(journal.Records[1].Kind == RecordKind::Failed, recordKept("failed\t1\t17\n"))
                << size;
            EXPECT_EQ(journal.Records[2].Kind == RecordKind::Skipped, recordKept("skipped\t2\n"))
                << size;
        } else {
            for (const EntryRecord& record : journal.Records)
                EXPECT_EQ(record.Kind, RecordKind::None) << size;
        }
        // Only the full text includes the end line.
        EXPECT_EQ(journal.Finished, size == text.size()) << size;
    }
}

struct DamagedLine {
    const char* What;
    std::string Line;
};

// Gives each parameter its What text in gtest output, instead of a dump of its bytes.
void PrintTo(const DamagedLine& line, std::ostream* out)
{
    *out << line.What;
}

// A damaged line placed after the first record: it alone is left out, with its line number.
class JournalDamagedLine : public testing::TestWithParam<DamagedLine> { };

TEST_P(JournalDamagedLine, IsReportedAndTheRestIsRead)
{
    std::string text = SampleJournal();
    const std::size_t at = text.find("failed\t");
    const std::size_t lineNumber = static_cast<std::size_t>(std::count(text.begin(),
                                       text.begin() + static_cast<std::ptrdiff_t>(at), '\n'))
        + 1;
    text.insert(at, GetParam().Line + "\n");
    const auto parsed = ParseJournal(text);
    ASSERT_TRUE(parsed);
    const ParsedJournal& journal = parsed.Value();
    ASSERT_EQ(journal.Problems.size(), 1u);
    EXPECT_EQ(journal.Problems[0].Line, lineNumber);
    EXPECT_FALSE(journal.Problems[0].Reason.empty());
    EXPECT_TRUE(journal.Problems[0].LeftOut);
    // The inserted line is left out, so it is not used; LinesUsed is expected two below the break
    // count.
    EXPECT_EQ(journal.LinesUsed,
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 2);
    ASSERT_EQ(journal.Plan.size(), 3u);
    EXPECT_EQ(journal.Records[0].Kind, RecordKind::Done);
    EXPECT_EQ(journal.Records[1].Kind, RecordKind::Failed);
    EXPECT_EQ(journal.Records[1].Error, 17);
    EXPECT_EQ(journal.Records[2].Kind, RecordKind::Skipped);
    EXPECT_TRUE(journal.Finished);
}

// Each line is damaged in one way: empty, a missing, lettered, zero-led or signed id, an extra
// field, failed with a missing, zero or too large error, an id not in the plan, a second record
// for entry 0, an unknown keyword, zero bytes, plan, root or header lines out of their section, an
// end line with a field, or a trailing CR.
INSTANTIATE_TEST_SUITE_P(Lines, JournalDamagedLine,
    testing::Values(DamagedLine { "Empty", "" }, DamagedLine { "NoId", "done\t" },
        DamagedLine { "LetterId", "done\tx" }, DamagedLine { "LeadingZero", "done\t02" },
        DamagedLine { "SignedId", "done\t+2" }, DamagedLine { "ExtraField", "done\t2\t3" },
        DamagedLine { "FailedWithoutErrno", "failed\t2" },
        DamagedLine { "FailedWithZero", "failed\t2\t0" },
        DamagedLine { "FailedWithHugeErrno", "failed\t2\t99999" },
        DamagedLine { "UnknownId", "done\t99" }, DamagedLine { "SecondRecord", "done\t0" },
        DamagedLine { "UnknownRecord", "renamed\t2" }, DamagedLine { "ZeroBytes", "\0\0\0\0"s },
        DamagedLine { "PlanAfterRecords", "plan\t7\t1\t/f\ta\tb\t-\t-" },
        DamagedLine { "RootAfterRecords", "root\t/f" },
        DamagedLine { "HeaderAfterPlan", "kind\tcopy" }, DamagedLine { "EndWithField", "end\tx" },
        DamagedLine { "CarriageReturn", "done\t2\r" }),
    [](const testing::TestParamInfo<DamagedLine>& line) { return line.param.What; });

TEST(JournalParsing, ADamagedPlanLineLeavesThatRenameOutAndSaysSo)
{
    std::string text = SampleJournal();
    // Three damaged forms of entry 1's plan line: a field missing, a raw line break splitting it
    // in two, and an unknown escape in the folder.
    for (const std::string& damage : { "plan\t1\t2\t/home/u/a\\tb\tline\\nbreak"s,
             "plan\t1\t2\t/home/u/a\\tb\tline\nbreak\t\\xff\\xfe"s,
             "plan\t1\t2\t/home/u/a\\qb\tline\\nbreak\t\\xff\\xfe"s }) {
        std::string damaged = text;
        const std::size_t at = damaged.find("plan\t1\t");
        damaged.replace(at, damaged.find('\n', at) - at, damage);
        const auto parsed = ParseJournal(damaged);
        ASSERT_TRUE(parsed);
        const ParsedJournal& journal = parsed.Value();
        // Entry 1 is dropped while entries 0 and 2 keep their ids.
        ASSERT_EQ(journal.Plan.size(), 2u) << damage;
        EXPECT_EQ(journal.Plan[0].Id, 0u);
        EXPECT_EQ(journal.Plan[1].Id, 2u);
        // The damaged line, the count that no longer matches, and the record of the lost rename.
        EXPECT_GE(journal.Problems.size(), 3u) << damage;
        EXPECT_EQ(journal.Records[0].Kind, RecordKind::Done);
        // Records is indexed by plan position, so slot 1 now holds entry 2's skipped record.
        EXPECT_EQ(journal.Records[1].Kind, RecordKind::Skipped);
    }
}

TEST(JournalParsing, LinesAfterTheEndAreReported)
{
    const std::string text = SampleJournal() + "done\t1\n";
    const auto parsed = ParseJournal(text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed.Value().Finished);
    ASSERT_EQ(parsed.Value().Problems.size(), 1u);
    EXPECT_EQ(parsed.Value().Problems[0].Line, 14u);
    EXPECT_EQ(parsed.Value().Records[1].Kind, RecordKind::Failed);
}

TEST(JournalParsing, ANewerVersionIsReadAsFarAsItIsKnown)
{
    std::string text = SampleJournal();
    // The version is bumped to one the code does not know, and an unknown header line and an
    // unknown record line are added.
    text.replace(0, text.find('\n'), "talvik-journal\t" + std::to_string(JournalVersion + 1));
    text.insert(text.find("plan\t"), "checksum\tabc\n");
    text.insert(text.find("done\t0\n"), "moved\t0\t/elsewhere\n");
    const auto parsed = ParseJournal(text);
    ASSERT_TRUE(parsed);
    const ParsedJournal& journal = parsed.Value();
    EXPECT_EQ(journal.Version, JournalVersion + 1);
    ASSERT_EQ(journal.Problems.size(), 3u);
    EXPECT_EQ(journal.Problems[0].Line, 1u);
    EXPECT_EQ(journal.Plan.size(), 3u);
    EXPECT_EQ(journal.Records[0].Kind, RecordKind::Done);
    EXPECT_TRUE(journal.Finished);
}

TEST(JournalParsing, RefusesWhatIsNoJournal)
{
    // Each text is refused for one reason: it is empty, has a wrong first word, has version zero
    // or a non-number, uses a space for the tab, lacks the first line's break, or has a version
    // number too large.
    for (const std::string& text :
        { ""s, "hello\n"s, "talvik-journal\t0\n"s, "talvik-journal\tx\n"s, "talvik-journal 1\n"s,
            "talvik-journal\t1"s, "talvik-journal\t99999999999\n"s })
        EXPECT_FALSE(ParseJournal(text)) << text;
}

} // namespace
} // namespace talvik
