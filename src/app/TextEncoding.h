#pragma once

#include <string>
#include <string_view>

namespace talvik {

// Character encodings a configuration file may come in. Utf8 is what we write to new files;
// the others are kept when such a file is updated, so its untouched lines stay readable.
enum class TextEncoding { Utf8, Utf16Le, Gb18030 };

bool IsValidUtf8(std::string_view text);

// Converts between UTF-8 and the given encoding. False, with output undefined, when the input is
// not valid in its encoding (including a truncated last character).
bool DecodeText(std::string_view bytes, TextEncoding encoding, std::string& utf8);
bool EncodeText(std::string_view utf8, TextEncoding encoding, std::string& bytes);

// Keeps at most maxCharacters characters of a UTF-8 text, never splitting one.
std::string CutToCharacters(std::string_view utf8, std::size_t maxCharacters);

} // namespace talvik
