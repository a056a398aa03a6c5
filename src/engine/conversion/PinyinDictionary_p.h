#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace talvik {

// The Chinese words the romanisation reads by, with their readings (PinyinTable.h), built once
// per process from the table the program carries, when the first local run needs it. Read-only
// after that, so that every thread may use it.
class PinyinDictionary {
public:
    struct Word {
        // "yin2 hang2": the syllables apart, each with its tone (5 neutral), ü written v.
        std::string_view Reading;
        std::uint32_t Weight = 0;
    };

    // What Find gives: a word's reading, valid while the dictionary is (the whole process).

    // The process's dictionary; the first call builds it.
    static const PinyinDictionary& Get();

    // The word's reading; nothing for text that is no word of the dictionary.
    std::optional<Word> Find(std::string_view utf8) const;
    // The word's reading, and whether some longer word starts with the text, in one look.
    struct Lookup {
        std::optional<Word> Known;
        bool StartsLonger = false;
    };
    Lookup Look(std::string_view utf8) const;

private:
    // One place of an open-addressing table: a word, or the start of a longer one, or nothing
    // (no text).
    struct Slot {
        const char* Text = nullptr;
        const char* Reading = nullptr;
        std::uint32_t Weight = 0;
        std::uint8_t TextLength = 0;
        std::uint8_t ReadingLength = 0;
        bool HasReading = false;
        bool StartsLonger = false;
    };

    PinyinDictionary();

    Slot& Place(std::string_view utf8);
    const Slot* SlotOf(std::string_view utf8) const;

    std::vector<Slot> Slots;
    std::size_t Mask = 0;
};

} // namespace talvik
