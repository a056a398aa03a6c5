#pragma once

#include <string_view>
#include <vector>

namespace talvik {

// The word readings the romanisation reads Chinese with, made at build time from Debian's Rime
// dictionaries (tools/pinyin_table): one line per word or character, sorted by it,
// "<word>\t<syllables with tone digits 1 to 5, apart>\t<weight>\n", where ü is written v, 5 is
// the neutral tone and the weight tells how often the word is met. In pieces that each end with
// a line.
const std::vector<std::string_view>& PinyinTableParts();

} // namespace talvik
