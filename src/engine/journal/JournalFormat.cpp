/*
 * Writes and reads the journal's line format. Names pass through AppendEscaped and UnescapeName,
 * and UnescapeName accepts only the text that AppendEscaped would write, so each name has exactly
 * one written form. WriteJournalHead builds the version line, header lines and plan lines in
 * pieces of about a megabyte and hands each piece to a callback, while the small *Line functions
 * build one record line each. On the reading side, JournalParser::Reader splits incoming pieces
 * into lines and checks the first one with VersionOf. It then passes every later line to
 * JournalReader, which fills one ParsedJournal and records each line it cannot use as a problem.
 */
#include "engine/journal/JournalFormat.h"

#include <array>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

namespace talvik {

namespace {

constexpr std::string_view VersionKey = "talvik-journal";
constexpr char HexDigits[] = "0123456789abcdef";

// A byte whose top two bits are 10 can only continue a multibyte UTF-8 sequence; it never starts
// one.
bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` when it may be written as it is, else 0.
std::size_t KeptSequenceLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    // Leads C0 and C1 are left out because they can only start overlong two-byte forms; leads
    // above F4 could only encode code points past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // The length check comes before any continuation byte is read, so a sequence cut off at the
    // end of the text gives 0 instead of reading past it.
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte))
            return 0;
        // For example, é is C3 A9: the lead gives 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 =
        // 0xE9, which is at least Smallest[2] = 0x80, so the length 2 is kept.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    static constexpr char32_t Smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (codePoint < Smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        || codePoint > 0x10FFFF)
        return 0;
    // These sequences are valid UTF-8, but returning 0 makes AppendEscaped write each of their
    // bytes as \xHH. It also makes UnescapeName refuse them when they appear raw.
    if ((codePoint >= 0x80 && codePoint <= 0x9F) || codePoint == 0x2028 || codePoint == 0x2029)
        return 0;
    return length;
}

// Only lowercase digits are accepted, matching HexDigits, so "\xAB" or a handle written in
// capitals does not parse.
int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// The tab-separated fields of a line. A line with more fields than any record has counts as one
// field more than that.
class LineFields {
public:
    // Parts are views into the line passed in, so a LineFields is only good while that line's
    // buffer is unchanged.
    static constexpr std::size_t MaxFields = 8;

    explicit LineFields(std::string_view line)
    {
        for (;;) {
            // The loop only comes back here after finding a tab, so reaching eight parts with text
            // still left gives Count 9. Every caller compares the size exactly, so such a line
            // fails each check. An empty line yields one empty field.
            if (Count == MaxFields) {
                ++Count;
                return;
            }
            const std::size_t tab = line.find('\t');
            Parts[Count++] = line.substr(0, tab);
            if (tab == std::string_view::npos)
                return;
            line.remove_prefix(tab + 1);
        }
    }

    std::size_t size() const { return Count; }
    std::string_view front() const { return Parts[0]; }
    std::string_view operator[](std::size_t index) const { return Parts[index]; }

private:
    std::array<std::string_view, MaxFields> Parts {};
    std::size_t Count = 0;
};

// A decimal number exactly as the writer puts it: digits only, no leading zero.
std::optional<std::uint64_t> ParseNumber(std::string_view text)
{
    // A leading zero is refused, so "007" fails while "0" passes. from_chars takes no sign, and a
    // value past the uint64 range returns an error and gives nullopt.
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void AppendNumber(std::string& text, std::uint64_t value)
{
    // 24 characters are more than the 20 digits of the largest uint64.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

constexpr std::string_view NoIdentity = "-";

// Writes "<device>:<inode>", adding ":<hex>" only for a non-empty handle. For example, handle
// bytes 1F A0 on device 5, inode 42 give "5:42:1fa0".
void AppendIdentity(std::string& text, const EntryIdentity& identity, std::string_view handle)
{
    AppendNumber(text, identity.Device);
    text.push_back(':');
    AppendNumber(text, identity.Inode);
    if (handle.empty())
        return;
    text.push_back(':');
    for (const char byte : handle) {
        const auto value = static_cast<unsigned char>(byte);
        text.push_back(HexDigits[value >> 4]);
        text.push_back(HexDigits[value & 0x0F]);
    }
}

// Lowercase hex digits, two a byte, as the writer puts a handle.
std::optional<std::string> ParseHandle(std::string_view text)
{
    // An empty handle is refused because the writer drops the colon entirely when there is no
    // handle.
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

struct ParsedIdentity {
    EntryIdentity Identity;
    std::string Handle;
};

// "<device>:<inode>", both as the writer puts numbers, and from the third version on maybe
// ":<handle>".
std::optional<ParsedIdentity> ParseIdentity(std::string_view text, int version)
{
    // "5:42" gives device 5 and inode 42 with no handle. "5:42:1fa0" also carries a handle from
    // version 3 on, but the same text in a version-2 journal is refused.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto device = ParseNumber(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const std::size_t second = rest.find(':');
    const auto inode = ParseNumber(rest.substr(0, second));
    if (!device || !inode)
        return std::nullopt;
    ParsedIdentity parsed { { *device, *inode }, {} };
    if (second == std::string_view::npos)
        return parsed;
    const auto handle = version >= 3 ? ParseHandle(rest.substr(second + 1)) : std::nullopt;
    if (!handle)
        return std::nullopt;
    parsed.Handle = *handle;
    return parsed;
}

// The two identity fields of a plan line: both "-", or both an identity.
std::optional<std::optional<RenameIdentity>> ParseRenameIdentity(
    std::string_view folder, std::string_view entry, int version)
{
    // There are three outcomes: the outer nullopt means the fields are bad, an empty inner value
    // means both fields are "-", and otherwise both fields hold identities. A single "-" beside an
    // identity fails in ParseIdentity and is refused.
    if (folder == NoIdentity && entry == NoIdentity)
        return std::optional<RenameIdentity>();
    auto folderIdentity = ParseIdentity(folder, version);
    auto entryIdentity = ParseIdentity(entry, version);
    if (!folderIdentity || !entryIdentity)
        return std::nullopt;
    return std::optional(RenameIdentity { folderIdentity->Identity, entryIdentity->Identity,
        std::move(folderIdentity->Handle), std::move(entryIdentity->Handle) });
}

// The version a journal's first line names, or 0 when it is no journal's first line.
int VersionOf(std::string_view line)
{
    // Returning 0 also signals "not a journal", so a version line reading 0 is refused. The cap
    // keeps the cast to int in range.
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || line.substr(0, tab) != VersionKey)
        return 0;
    const auto version = ParseNumber(line.substr(tab + 1));
    return version && *version <= 1000000 ? static_cast<int>(*version) : 0;
}

std::optional<JournalKind> KindFromText(std::string_view text)
{
    // KindText is the only table of kind names, so reading accepts exactly the texts that writing
    // produces.
    for (const JournalKind kind : { JournalKind::Rename, JournalKind::Copy, JournalKind::Undo })
        if (KindText(kind) == text)
            return kind;
    return std::nullopt;
}

// Reads the lines after the version line into a ParsedJournal.
class JournalReader {
public:
    // The ParsedJournal is held by reference; JournalParser::Reader owns it and outlives this
    // reader.
    explicit JournalReader(ParsedJournal& journal)
        : Journal(journal)
    {
    }

    // LastWasPlan is cleared before any early return, so only a plan or swap line that was used
    // and came immediately before this one can be joined. Lines after "end" are all problems.
    // Header keys are read only while no plan line has been used and no record line has been seen.
    void Read(std::size_t lineNumber, std::string_view line)
    {
        Line = lineNumber;
        const bool afterPlan = LastWasPlan;
        LastWasPlan = false;
        if (Journal.Finished)
            return Skip("在结束记录之后");
        const LineFields fields(line);
        const std::string_view key = fields.front();
        const bool third = Journal.Version >= 3;
        if (key == "plan" || (third && key == "swap")) {
            LastWasPlan = afterPlan;
            return ReadPlan(fields);
        }
        if (key == "done" || key == "failed" || key == "skipped"
            || (third && (key == "back" || key == "blocked")))
            return ReadRecord(fields);
        if (third && key == "left")
            return ReadLeft(fields);
        if (key == "end") {
            // "end" followed by any extra field is not an end line and does not finish the
            // journal.
            if (fields.size() != 1)
                return Skip("无法解析");
            Journal.Finished = true;
            ++Journal.LinesUsed;
            return;
        }
        if (!Journal.Plan.empty() || SeenRecord)
            return Skip(IsKnownKey(key) ? "位置不对" : UnknownReason());
        ReadHeader(fields);
    }

    // Checks that every rename the journal announced was read.
    void Close()
    {
        // The problem is marked as not left out because the entries line itself was used; only the
        // counts disagree.
        if (Journal.Announced && *Journal.Announced != Journal.Plan.size())
            Journal.Problems.push_back({ AnnouncedLine,
                "记有 " + std::to_string(*Journal.Announced) + " 项重命名, 读出 "
                    + std::to_string(Journal.Plan.size()) + " 项",
                false });
    }

private:
    static bool IsKnownKey(std::string_view key)
    {
        return key == "kind" || key == "started" || key == "undoes" || key == "entries"
            || key == "root";
    }

    // Roots came with the second version; every other key stands once in a journal.
    static bool MayRepeat(std::string_view key) { return key == "root"; }

    std::string UnknownReason() const
    {
        // In a journal newer than this program, a line it cannot read gets a reason naming the
        // newer version instead of the plain parse failure.
        return Journal.Version > JournalVersion ? "本程序不认识的新版本记录" : "无法解析";
    }

    // A skipped line never adds to LinesUsed, so the lines used plus the problems that were left
    // out account for every whole line after the version line.
    void Skip(std::string reason) { Journal.Problems.push_back({ Line, std::move(reason) }); }

    void ReadHeader(const LineFields& fields)
    {
        const std::string_view key = fields.front();
        if (!IsKnownKey(key))
            return Skip(UnknownReason());
        // The key is marked as seen before its value is checked, so a second "kind" line is
        // refused even when the first had a value that did not parse.
        if (fields.size() != 2 || (!MayRepeat(key) && !SeenKeys.insert(std::string(key)).second))
            return Skip("无法解析");
        const auto value = UnescapeName(fields[1]);
        if (!value)
            return Skip("无法解析");
        if (key == "kind") {
            Journal.Kind = KindFromText(*value);
            if (!Journal.Kind)
                return Skip(UnknownReason());
        } else if (key == "started") {
            Journal.Started = *value;
        } else if (key == "undoes") {
            Journal.Undoes = *value;
        } else if (key == "root") {
            if (Journal.Version < 2)
                return Skip(UnknownReason());
            Journal.Roots.push_back(*value);
        } else if (const auto count = ParseNumber(*value); count) {
            Journal.Announced = static_cast<std::size_t>(*count);
            AnnouncedLine = Line;
        } else {
            return Skip("无法解析");
        }
        ++Journal.LinesUsed;
    }

    void ReadLeft(const LineFields& fields)
    {
        const auto count = fields.size() == 2 ? ParseNumber(fields[1]) : std::nullopt;
        // A second "left" line is refused, and the first one stays in effect.
        if (!count || Journal.Left)
            return Skip("无法解析");
        Journal.Left = static_cast<std::size_t>(*count);
        ++Journal.LinesUsed;
    }

    void ReadPlan(const LineFields& fields)
    {
        // A plan line after any record line, even one that was refused, is out of place.
        if (SeenRecord)
            return Skip("位置不对");
        const bool exchanged = fields.front() == "swap";
        // The first version's plan lines end with the names; later ones add the identities.
        const bool withIdentity = Journal.Version >= 2;
        // Version 1 plan lines have 6 fields; later versions have 8, the last two holding the
        // identities.
        if (fields.size() != (withIdentity ? 8u : 6u))
            return Skip("无法解析");
        const auto id = ParseNumber(fields[1]);
        const auto row = ParseNumber(fields[2]);
        auto folder = UnescapeName(fields[3]);
        auto from = UnescapeName(fields[4]);
        auto to = UnescapeName(fields[5]);
        // Starts as "no identity" so that version-1 lines, which have no identity fields, pass the
        // check below.
        std::optional<std::optional<RenameIdentity>> identity = std::optional<RenameIdentity>();
        if (withIdentity)
            identity = ParseRenameIdentity(fields[6], fields[7], Journal.Version);
        if (!id || !row || !folder || !from || !to || !identity)
            return Skip("无法解析");
        // An exchange joins a line of the plan read just before it, giving each other's names.
        if (exchanged
            && (!LastWasPlan || Journal.Plan.back().ExchangedWithPrevious
                || Journal.Plan.back().Rename.Folder != *folder
                || Journal.Plan.back().Rename.From != *to
                || Journal.Plan.back().Rename.To != *from)) {
            // For example, plan F a→b followed by swap F b→a joins. A swap cannot join a line that
            // is itself a swap, and clearing the flag keeps a following swap from joining this
            // refused line.
            LastWasPlan = false;
            return Skip("与前一行的交换不符");
        }
        // A duplicate id drops the whole line, so the earlier line with that id keeps its
        // position.
        if (!AddPosition(*id)) {
            LastWasPlan = false;
            return Skip("重复的编号 " + std::to_string(*id));
        }
        Journal.Plan.push_back({ *id,
            { static_cast<std::size_t>(*row), std::move(*folder), std::move(*from),
                std::move(*to) },
            *identity, exchanged });
        // Records grows alongside Plan, holding RecordKind::None until a record line fills it, so
        // Records[i] always belongs to Plan[i].
        Journal.Records.emplace_back();
        ++Journal.LinesUsed;
        LastWasPlan = true;
    }

    void ReadRecord(const LineFields& fields)
    {
        // This is set before the line is checked, so even a refused record line closes the plan.
        SeenRecord = true;
        const std::string_view key = fields.front();
        EntryRecord record;
        if (key == "done" && fields.size() == 2) {
            record.Kind = RecordKind::Done;
        } else if (key == "skipped" && fields.size() == 2) {
            record.Kind = RecordKind::Skipped;
        } else if ((key == "failed" || key == "back" || key == "blocked") && fields.size() == 3) {
            const auto error = ParseNumber(fields[2]);
            // Only error numbers from 1 to 4095 are accepted.
            if (!error || *error == 0 || *error > 4095)
                return Skip("无法解析");
            record.Kind = key == "failed"
                ? RecordKind::Failed
                : (key == "back" ? RecordKind::WentBack : RecordKind::Blocked);
            record.Error = static_cast<int>(*error);
        } else {
            return Skip("无法解析");
        }
        const auto id = ParseNumber(fields[1]);
        if (!id)
            return Skip("无法解析");
        const std::optional<std::size_t> position = PositionOf(*id);
        if (!position)
            return Skip("计划中没有编号 " + std::to_string(*id));
        EntryRecord& slot = Journal.Records[*position];
        // A second record for the same id is refused, and the first record stays.
        if (slot.Kind != RecordKind::None)
            return Skip("编号 " + std::to_string(*id) + " 的第二条记录");
        slot = record;
        ++Journal.LinesUsed;
    }

    // An apply numbers its renames 0, 1, 2 ...: while the ids go so, an id is its own position,
    // and the map of positions is made only for ids in any other order (an undo's).
    bool AddPosition(std::uint64_t id)
    {
        // For example, ids 0, 1, 2 leave the map empty. An id of 7 at position 3 then fills the
        // map as {0:0, 1:1, 2:2, 7:3}. While the map is empty, no duplicate is possible, because
        // every earlier id is smaller than the current position.
        const std::size_t position = Journal.Plan.size();
        if (Positions.empty() && id == position)
            return true;
        if (Positions.empty())
            for (std::size_t earlier = 0; earlier < position; ++earlier)
                Positions.emplace(earlier, earlier);
        return Positions.emplace(id, position).second;
    }

    std::optional<std::size_t> PositionOf(std::uint64_t id) const
    {
        // An empty map means every id read so far equals its own position.
        if (Positions.empty())
            return id < Journal.Plan.size() ? std::optional<std::size_t>(id) : std::nullopt;
        const auto found = Positions.find(id);
        return found == Positions.end() ? std::nullopt : std::optional(found->second);
    }

    ParsedJournal& Journal;
    std::size_t Line = 0;
    std::size_t AnnouncedLine = 0;
    bool SeenRecord = false;
    // The line before was a plan line that was used, which a swap line may join.
    bool LastWasPlan = false;
    // Stays empty as long as each id equals its position in Plan.
    std::unordered_map<std::uint64_t, std::size_t> Positions;
    // Copies: a line read a piece at a time lives in a buffer that the next line reuses.
    std::unordered_set<std::string> SeenKeys;
};

} // namespace

void AppendEscaped(std::string& text, std::string_view bytes)
{
    // For example, "a<TAB>b" becomes "a", then "\t", then "b", which takes three appends.
    for (std::size_t at = 0; at < bytes.size();) {
        // A run of bytes that stand as they are goes in one append.
        std::size_t end = at;
        while (end < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[end]);
            if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
                ++end;
            } else if (const std::size_t length = byte >= 0x80 ? KeptSequenceLength(bytes, end) : 0;
                       length != 0) {
                end += length;
            } else {
                break;
            }
        }
        text.append(bytes.substr(at, end - at));
        if (end == bytes.size())
            return;
        // This is the byte that ended the run: a control byte, DEL, a backslash, or a byte of 0x80
        // or above that does not start a kept sequence (0xFF becomes "\xff").
        const auto byte = static_cast<unsigned char>(bytes[end]);
        text.push_back('\\');
        if (byte == '\\')
            text.push_back('\\');
        else if (byte == '\t')
            text.push_back('t');
        else if (byte == '\n')
            text.push_back('n');
        else if (byte == '\r')
            text.push_back('r');
        else
            text.append({ 'x', HexDigits[byte >> 4], HexDigits[byte & 0x0F] });
        // Only one byte is consumed here, so each remaining byte of a refused multibyte sequence
        // is examined on its own in the next pass.
        at = end + 1;
    }
}

std::string EscapeName(std::string_view bytes)
{
    std::string text;
    // The reserved size is only a lower bound, since escapes make the text longer.
    text.reserve(bytes.size());
    AppendEscaped(text, bytes);
    return text;
}

std::optional<std::string> UnescapeName(std::string_view text)
{
    // With no backslash, EscapeName would leave the text unchanged exactly when every byte may
    // stand as it is, so this pass checks that without building a copy.
    if (text.find('\\') == std::string_view::npos) {
        // Without escapes the text is its own bytes, when each of them may stand as it is.
        for (std::size_t at = 0; at < text.size();) {
            const auto byte = static_cast<unsigned char>(text[at]);
            const std::size_t length = byte >= 0x20 && byte < 0x7F
                ? 1
                : (byte >= 0x80 ? KeptSequenceLength(text, at) : 0);
            if (length == 0)
                return std::nullopt;
            at += length;
        }
        return std::string(text);
    }
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            bytes.push_back(text[at]);
            continue;
        }
        // A backslash at the very end escapes nothing and is refused.
        if (++at == text.size())
            return std::nullopt;
        switch (text[at]) {
        case '\\':
            bytes.push_back('\\');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 'x': {
            // Two hex digits must follow the x.
            if (text.size() - at < 3)
                return std::nullopt;
            const int high = HexValue(text[at + 1]);
            const int low = HexValue(text[at + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(high * 16 + low));
            at += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // Only the one way of writing each name is accepted, so a damaged field that still looks
    // like text (a raw control byte, a byte that is not UTF-8, "\x41" for "A") is refused.
    if (EscapeName(bytes) != text)
        return std::nullopt;
    return bytes;
}

std::string_view KindText(JournalKind kind)
{
    switch (kind) {
    case JournalKind::Rename:
        return "rename";
    case JournalKind::Copy:
        return "copy";
    case JournalKind::Undo:
        return "undo";
    }
    // Reached only for a value outside the three enumerators. The empty text written for it would
    // fail KindFromText when read back.
    return {};
}

std::error_code WriteJournalHead(
    const JournalHeader& header, const std::vector<JournalEntry>& entries, const HeadPiece& take)
{
    // Text is handed on once it reaches 1 MiB. The extra reserve leaves room for the line that
    // crosses that mark.
    constexpr std::size_t PieceBytes = 1 << 20;
    std::string text;
    text.reserve(PieceBytes + 4096);
    text.append(VersionKey).append("\t");
    AppendNumber(text, JournalVersion);
    text.append("\nkind\t").append(KindText(header.Kind));
    text.append("\nstarted\t").append(EscapeName(header.Started));
    if (!header.Undoes.empty())
        text.append("\nundoes\t").append(EscapeName(header.Undoes));
    for (const std::string& root : header.Roots)
        text.append("\nroot\t").append(EscapeName(root));
    // The count comes before the plan lines so that the reader's Close can compare it with the
    // number of plan lines it read.
    text.append("\nentries\t");
    AppendNumber(text, entries.size());
    text.append("\n");
    // Renames of one folder follow each other: its escaped path is made once for all of them.
    const std::string* lastFolder = nullptr;
    std::string escapedFolder;
    for (const JournalEntry& entry : entries) {
        if (lastFolder == nullptr || *lastFolder != entry.Rename.Folder) {
            escapedFolder = EscapeName(entry.Rename.Folder);
            lastFolder = &entry.Rename.Folder;
        }
        // A swap line is written right after its partner, which is the position the reader
        // requires.
        text.append(entry.ExchangedWithPrevious ? "swap\t" : "plan\t");
        AppendNumber(text, entry.Id);
        text.append("\t");
        AppendNumber(text, entry.Rename.Row);
        text.append("\t").append(escapedFolder).append("\t");
        AppendEscaped(text, entry.Rename.From);
        text.push_back('\t');
        AppendEscaped(text, entry.Rename.To);
        if (entry.Identity) {
            text.append("\t");
            AppendIdentity(text, entry.Identity->Folder, entry.Identity->FolderHandle);
            text.append("\t");
            AppendIdentity(text, entry.Identity->Entry, entry.Identity->EntryHandle);
        } else {
            // Writing "-" in both fields is the only form ParseRenameIdentity reads as "no
            // identity".
            text.append("\t").append(NoIdentity).append("\t").append(NoIdentity);
        }
        text.append("\n");
        // Each piece ends just after a line feed, so it holds whole lines. On an error the loop
        // stops, and no later lines are handed on.
        if (text.size() >= PieceBytes) {
            if (const std::error_code error = take(text))
                return error;
            text.clear();
        }
    }
    // The last part is handed on only if it is non-empty, which happens unless the last plan line
    // just completed a piece.
    return text.empty() ? std::error_code() : take(text);
}

// Record lines hold only numbers, so nothing in them needs escaping.
void DoneLine(std::string& line, std::uint64_t id)
{
    line.assign("done\t");
    AppendNumber(line, id);
    line.push_back('\n');
}

void FailedLine(std::string& line, std::uint64_t id, int error)
{
    line.assign("failed\t");
    AppendNumber(line, id);
    line.push_back('\t');
    AppendNumber(line, static_cast<std::uint64_t>(error));
    line.push_back('\n');
}

void SkippedLine(std::string& line, std::uint64_t id)
{
    line.assign("skipped\t");
    AppendNumber(line, id);
    line.push_back('\n');
}

namespace {

// Shared by "back" and "blocked", which have the same three-field shape as "failed".
void ErrorLine(std::string& line, std::string_view key, std::uint64_t id, int error)
{
    line.assign(key).push_back('\t');
    AppendNumber(line, id);
    line.push_back('\t');
    AppendNumber(line, static_cast<std::uint64_t>(error));
    line.push_back('\n');
}

} // namespace

void WentBackLine(std::string& line, std::uint64_t id, int error)
{
    ErrorLine(line, "back", id, error);
}

void BlockedLine(std::string& line, std::uint64_t id, int error)
{
    ErrorLine(line, "blocked", id, error);
}

void LeftLine(std::string& line, std::size_t count)
{
    line.assign("left\t");
    AppendNumber(line, count);
    line.push_back('\n');
}

// The lines of a journal as they come: the first must be its version line.
class JournalParser::Reader {
public:
    // Whole lines inside a piece are passed as views without copying; only a line that spans
    // pieces is gathered in Partial. Once the first line has been refused, further input is
    // ignored.
    void Feed(std::string_view piece)
    {
        while (!piece.empty() && !IsRefused) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                Partial.append(piece);
                return;
            }
            if (Partial.empty()) {
                Take(piece.substr(0, end));
            } else {
                Partial.append(piece.substr(0, end));
                Take(Partial);
                Partial.clear();
            }
            piece.remove_prefix(end + 1);
        }
    }

    bool Refused() const { return IsRefused; }

    Result<ParsedJournal> Finish()
    {
        // Input with no complete line, even a version line missing its line feed, fails here
        // because no reader was ever made.
        if (IsRefused || !Lines)
            return Result<ParsedJournal>::Failure("不是重命名日志");
        Lines->Close();
        // Leftover text had no line feed, so it is reported under the next line number and left
        // out.
        if (!Partial.empty())
            Journal.Problems.push_back({ LineNumber + 1, "不完整 (被截断), 未使用" });
        Lines.reset();
        return std::move(Journal);
    }

private:
    // The first line goes only to VersionOf. The JournalReader is made after a good version line,
    // so Journal.Version is always set by the time it reads.
    void Take(std::string_view line)
    {
        ++LineNumber;
        if (Lines) {
            Lines->Read(LineNumber, line);
            return;
        }
        const int version = VersionOf(line);
        if (version == 0) {
            IsRefused = true;
            return;
        }
        Journal.Version = version;
        // The version line itself is still used, so this problem is marked as not left out.
        if (Journal.Version > JournalVersion)
            Journal.Problems.push_back({ 1,
                "日志版本 " + std::to_string(Journal.Version) + " 比本程序的版本 "
                    + std::to_string(JournalVersion) + " 新, 不认识的记录不使用",
                false });
        Lines = std::make_unique<JournalReader>(Journal);
    }

    ParsedJournal Journal;
    std::unique_ptr<JournalReader> Lines;
    std::string Partial;
    std::size_t LineNumber = 0;
    bool IsRefused = false;
};

// Keeping Reader behind a pointer lets the header leave JournalReader and its members undeclared.
JournalParser::JournalParser()
    : Lines(std::make_unique<Reader>())
{
}

JournalParser::~JournalParser() = default;

void JournalParser::Feed(std::string_view piece)
{
    Lines->Feed(piece);
}

bool JournalParser::Refused() const
{
    return Lines->Refused();
}

Result<ParsedJournal> JournalParser::Finish()
{
    return Lines->Finish();
}

// The whole text is fed as one piece, so only a final line without a line feed gets copied into
// Partial.
Result<ParsedJournal> ParseJournal(std::string_view text)
{
    JournalParser parser;
    parser.Feed(text);
    return parser.Finish();
}

} // namespace talvik
