/*
 * Reduces UTF-8 to printable ASCII by copying printable ASCII and mapping every other character by
 * its Unicode general category.
 */
#include "engine/conversion/PrintableAscii_p.h"

#include "engine/conversion/Utf8Steps_p.h"

#include <unicode/uchar.h>

namespace talvik {

void AppendPrintableAscii(std::string_view utf8, std::string& out)
{
    for (std::size_t at = 0; at < utf8.size();) {
        const UChar32 c = NextCharacter(utf8, at);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        // ASCII control characters and DEL are dropped.
        if (c < 0x80)
            continue;
        // Example: "「」" become "[]", "—" becomes "-", and "、" and an ideographic space each become
        // a blank; letters, symbols and marks are dropped.
        switch (u_charType(c)) {
        case U_START_PUNCTUATION:
            out += '[';
            break;
        case U_END_PUNCTUATION:
            out += ']';
            break;
        case U_DASH_PUNCTUATION:
            out += '-';
            break;
        case U_SPACE_SEPARATOR:
        case U_OTHER_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
        case U_CONNECTOR_PUNCTUATION:
            out += ' ';
            break;
        default:
            break;
        }
    }
}

} // namespace talvik
