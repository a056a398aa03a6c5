#pragma once

#include <string>
#include <string_view>

namespace talvik {

// Appends what is left of romanised text (UTF-8) in printable ASCII: printable ASCII as it is;
// what is still punctuation of another script as the ASCII nearest to it (an opening bracket
// "[", a closing one "]", a dash "-", other punctuation and blanks " "); control characters and
// anything else without an ASCII form (an emoji, a modifier letter, a lone accent) dropped.
void AppendPrintableAscii(std::string_view utf8, std::string& out);

} // namespace talvik
