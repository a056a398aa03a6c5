#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace talvik {

// How "拼音/罗马字(本地)" writes Chinese and Japanese words: `[CONFIG] PINYIN`.
enum class PinyinStyle {
    Spaced, // lowercase, the syllables of a Chinese word apart: "yin hang hang zhang"
    Joined, // a word's syllables together: "yinhang hangzhang"
    Title, // each word capitalised: "Yinhang Hangzhang"
    Tones, // with tone marks: "yínháng hángzhǎng"
};

struct PinyinStyleEntry {
    const char* Word;
    PinyinStyle Style;
};

// The words `[CONFIG] PINYIN` takes, the default first.
inline constexpr std::array<PinyinStyleEntry, 4> PinyinStyles { {
    { "spaced", PinyinStyle::Spaced },
    { "joined", PinyinStyle::Joined },
    { "title", PinyinStyle::Title },
    { "tones", PinyinStyle::Tones },
} };

// The style a word of PinyinStyles names; the default for any other text.
PinyinStyle PinyinStyleOf(std::string_view word);

} // namespace talvik
