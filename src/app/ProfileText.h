#pragma once

#include "platform/Result.h"
#include "platform/TextEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// The text of a private-profile (INI) file: "[section]" lines and "key=value" lines, names
// matched without regard to letter case. Every line keeps the bytes it was read with, so lines
// we do not change, or do not understand, are written back exactly as they were; only changed
// and new lines are encoded, in the encoding the file came in (UTF-8 for a new file), with CR LF.
class ProfileText {
public:
    // A value is returned with at most this many characters (a buffer of 10,240 with room for
    // the terminator), so files shared with other readers of this format read the same here.
    static constexpr std::size_t MaxValueCharacters = 10239;

    // Reads any bytes without failing: a UTF-8 or UTF-16LE byte-order mark selects that encoding;
    // otherwise valid UTF-8 is UTF-8 and anything else is taken as GB18030. Lines that do not
    // decode are kept but never matched.
    static ProfileText Parse(std::string_view bytes);

    TextEncoding Encoding() const { return FileEncoding; }

    // The value of the key, blanks and one pair of enclosing quotes removed, cut to
    // MaxValueCharacters; nothing when the section or the key is missing. A key present with an
    // empty value gives the empty text.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string Read(
        std::string_view section, std::string_view key, std::string_view fallback) const;

    // Replaces the value on the key's own line, or adds the key at the end of its section, or
    // adds the section at the end of the text. Fails with an error text when the value cannot
    // be stored (a line break would split it, or the file's encoding cannot hold it).
    [[nodiscard]] Result<void> Write(
        std::string_view section, std::string_view key, std::string_view value);

    std::string Bytes() const;

private:
    struct Line {
        std::string Raw; // the line's bytes without its end
        std::string Ending; // the bytes that ended it: CR LF, LF, or nothing for the last line
        std::string Text; // the decoded line, UTF-8
        bool Readable = false;
    };

    struct Position {
        std::optional<std::size_t> KeyLine;
        std::optional<std::size_t> SectionEnd; // the line a new key goes after
    };

    Position Locate(std::string_view section, std::string_view key) const;
    // The line for a text in the file's encoding; nothing when the encoding cannot hold it.
    [[nodiscard]] std::optional<Line> MakeLine(std::string_view text, std::string ending) const;
    void EndLastLine();

    TextEncoding FileEncoding = TextEncoding::Utf8;
    std::string ByteOrderMark;
    std::vector<Line> Lines;
};

} // namespace talvik
