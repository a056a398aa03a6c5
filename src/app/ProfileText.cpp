/*
 * Holds an INI-style configuration file as lines that keep their original bytes, so a save changes
 * only the entries it writes and puts every other byte back. Parse picks the encoding (UTF-16LE or
 * UTF-8 by their byte order marks, or GB18030 for unmarked bytes that are not valid UTF-8), splits
 * the bytes at the encoded line feed and decodes each line. Locate finds a section and key by
 * case-insensitive name; Find and Read read through it, and Write replaces the found line or
 * inserts one where Locate points. Bytes joins them again.
 */
#include "app/ProfileText.h"

namespace talvik {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";

enum class LineKind { Other, Section, Entry };

struct LineParts {
    LineKind Kind = LineKind::Other;
    std::string_view Name;
    std::string_view Value;
};

std::string_view Trim(std::string_view text)
{
    // The line feed is not among the blanks, since Parse has already split the text on it.
    constexpr std::string_view blanks = " \t\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only a matching pair of single or double quotes is removed; "a' or a lone quote stays as it is.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

LineParts SplitLine(std::string_view text)
{
    const std::string_view trimmed = Trim(text);
    LineParts parts;
    // A line starting with '[' is a section only with a closing ']', and never an entry; "[API"
    // with an '=' in it counts as neither.
    if (!trimmed.empty() && trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            parts.Kind = LineKind::Section;
            parts.Name = Trim(trimmed.substr(1, close - 1));
        }
        return parts;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals != std::string_view::npos) {
        parts.Kind = LineKind::Entry;
        parts.Name = Trim(trimmed.substr(0, equals));
        parts.Value = Unquote(Trim(trimmed.substr(equals + 1)));
    }
    return parts;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, so names in other scripts must match byte for byte.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Line ends in the file's encoding. They exist in every encoding a file may come in; only a
// system without the converter has none, and then a file reads as one line that does not decode.
std::string LineEnd(std::string_view end, TextEncoding encoding)
{
    return EncodeText(end, encoding).value_or(std::string());
}

constexpr const char* UnencodableMessage = "配置项无法用文件的字符编码保存";

} // namespace

ProfileText ProfileText::Parse(std::string_view bytes)
{
    ProfileText profile;
    if (bytes.starts_with(Utf16LeBom)) {
        profile.FileEncoding = TextEncoding::Utf16Le;
        profile.ByteOrderMark = Utf16LeBom;
        bytes.remove_prefix(Utf16LeBom.size());
        // A file cut inside a code unit: the half unit is no character and is let go.
        if (bytes.size() % 2 != 0)
            bytes.remove_suffix(1);
    } else if (bytes.starts_with(Utf8Bom)) {
        profile.ByteOrderMark = Utf8Bom;
        bytes.remove_prefix(Utf8Bom.size());
    } else if (!IsValidUtf8(bytes)) {
        // Unmarked bytes that are not valid UTF-8 are read as GB18030.
        profile.FileEncoding = TextEncoding::Gb18030;
    }

    // Lines are scanned in code units, so in UTF-16LE a 0x0A byte inside another character at an
    // odd offset never splits a line.
    const std::size_t unit = profile.FileEncoding == TextEncoding::Utf16Le ? 2 : 1;
    const std::string lineFeed = LineEnd("\n", profile.FileEncoding);
    const std::string carriageReturn = LineEnd("\r", profile.FileEncoding);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes.substr(end, unit) != lineFeed)
            end += unit;
        Line line;
        line.Raw = bytes.substr(start, end - start);
        // Only a line followed by a line feed gets an ending; the last line keeps none, so Bytes
        // adds no line end the file lacked.
        if (end < bytes.size()) {
            line.Ending = lineFeed;
            // A carriage return before the line feed moves into the ending, so each line keeps its
            // own CRLF or LF.
            if (line.Raw.size() >= unit && line.Raw.ends_with(carriageReturn)) {
                line.Raw.resize(line.Raw.size() - unit);
                line.Ending = carriageReturn + lineFeed;
            }
        }
        // A line that does not decode keeps its raw bytes and is marked unreadable: Locate treats
        // it as neither section nor entry, and Bytes writes it back unchanged.
        std::optional<std::string> text = DecodeText(line.Raw, profile.FileEncoding);
        line.Readable = text.has_value();
        line.Text = std::move(text).value_or(std::string());
        profile.Lines.push_back(std::move(line));
        start = end + unit;
    }
    return profile;
}

// A key is sought in every section of the name and the first match wins; SectionEnd is set only in
// the first such section, to its header or last non-blank line, where Write inserts a new key. For
// "[API]\nID=1\n\n[X]", SectionEnd is 1.
ProfileText::Position ProfileText::Locate(std::string_view section, std::string_view key) const
{
    Position position;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const LineParts parts = Lines[i].Readable ? SplitLine(Lines[i].Text) : LineParts {};
        if (parts.Kind == LineKind::Section) {
            inSection = SameName(parts.Name, section);
            inFirstSection = inSection && !position.SectionEnd;
            if (inFirstSection)
                position.SectionEnd = i;
            continue;
        }
        if (!inSection)
            continue;
        if (parts.Kind == LineKind::Entry && SameName(parts.Name, key)) {
            position.KeyLine = i;
            return position;
        }
        // Blank lines at a section's end separate it from the next; new keys go before them.
        if (inFirstSection && !(Lines[i].Readable && Trim(Lines[i].Text).empty()))
            position.SectionEnd = i;
    }
    return position;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const
{
    const Position position = Locate(section, key);
    if (!position.KeyLine)
        return std::nullopt;
    const LineParts parts = SplitLine(Lines[*position.KeyLine].Text);
    return CutToCharacters(parts.Value, MaxValueCharacters);
}

std::string ProfileText::Read(
    std::string_view section, std::string_view key, std::string_view fallback) const
{
    // A key present with an empty value gives "", so the fallback applies only when the key is
    // absent.
    return Find(section, key).value_or(std::string(fallback));
}

std::optional<ProfileText::Line> ProfileText::MakeLine(
    std::string_view text, std::string ending) const
{
    std::optional<std::string> raw = EncodeText(text, FileEncoding);
    if (!raw)
        return std::nullopt;
    return Line { std::move(*raw), std::move(ending), std::string(text), true };
}

void ProfileText::EndLastLine()
{
    // Gives a final line without an ending one before lines are appended, so a new header does not
    // join it.
    if (!Lines.empty() && Lines.back().Ending.empty())
        Lines.back().Ending = LineEnd("\r\n", FileEncoding);
}

Result<void> ProfileText::Write(
    std::string_view section, std::string_view key, std::string_view value)
{
    // A line break would split the written line on the next parse; NUL is refused with them,
    // before anything changes.
    for (const std::string_view text : { section, key, value }) {
        if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            return Result<void>::Failure("配置项中不能含有换行符");
    }
    const Position position = Locate(section, key);
    if (position.KeyLine) {
        Line& existing = Lines[*position.KeyLine];
        // The key keeps the spelling it has in the file, and the line its ending.
        const std::string name(SplitLine(existing.Text).Name);
        std::optional<Line> line = MakeLine(name + "=" + std::string(value), existing.Ending);
        if (!line)
            return Result<void>::Failure(UnencodableMessage);
        existing = std::move(*line);
        return {};
    }
    const std::string ending = LineEnd("\r\n", FileEncoding);
    std::optional<Line> line = MakeLine(std::string(key) + "=" + std::string(value), ending);
    if (!line)
        return Result<void>::Failure(UnencodableMessage);
    // A section's last line that ends the file without an ending gets one first, so the new entry
    // starts its own line.
    if (position.SectionEnd) {
        Line& last = Lines[*position.SectionEnd];
        if (last.Ending.empty())
            last.Ending = ending;
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(*position.SectionEnd + 1),
            std::move(*line));
        return {};
    }
    // With no such section, a header and the entry are appended at the end.
    std::optional<Line> header = MakeLine("[" + std::string(section) + "]", ending);
    if (!header)
        return Result<void>::Failure(UnencodableMessage);
    EndLastLine();
    Lines.push_back(std::move(*header));
    Lines.push_back(std::move(*line));
    return {};
}

std::string ProfileText::Bytes() const
{
    // The byte order mark read by Parse comes first, then each line's raw bytes and ending.
    std::string bytes = ByteOrderMark;
    for (const Line& line : Lines)
        bytes += line.Raw + line.Ending;
    return bytes;
}

} // namespace talvik
