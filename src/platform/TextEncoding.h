#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace talvik {

// Character encodings a configuration file may come in. Utf8 is what we write to new files;
// the others are kept when such a file is updated, so its untouched lines stay readable.
enum class TextEncoding { Utf8, Utf16Le, Gb18030 };

// Well-formed UTF-8: no overlong forms, no UTF-16 surrogates, nothing above U+10FFFF, no
// sequence cut short.
bool IsValidUtf8(std::string_view text);

// The characters (code points) of a valid UTF-8 text.
std::size_t CountCharacters(std::string_view utf8);

// Converts between UTF-8 and the given encoding. Nothing when the input is not valid in its
// encoding (including a truncated last character) or the system has no converter for it.
[[nodiscard]] std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding);
[[nodiscard]] std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding);

// Keeps at most maxCharacters characters of a UTF-8 text, never splitting one.
std::string CutToCharacters(std::string_view utf8, std::size_t maxCharacters);

// A file name as text, for the translation request and the grid alike: UTF-8 as it is; else
// GB18030 (the legacy Chinese encoding, common in names unpacked from archives made on Chinese
// systems) where the whole name decodes as that; else UTF-8 with every ill-formed part replaced by
// U+FFFD. The result is always valid UTF-8; the name itself keeps its bytes.
std::string NameToUtf8(std::string_view bytes);

} // namespace talvik
