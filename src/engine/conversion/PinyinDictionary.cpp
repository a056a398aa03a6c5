/*
 * Builds one process-wide open-addressing hash table over the pinyin table text. Each line's word
 * gets a slot with its reading and weight, and every shorter start of the word gets a slot marked
 * StartsLonger. Look can therefore tell a caller both whether text is a word and whether reading
 * further may find a longer one. Slots point into the table text rather than holding copies of it.
 */
#include "engine/conversion/PinyinDictionary_p.h"

#include "engine/conversion/PinyinTable_p.h"
#include "engine/conversion/Utf8Steps_p.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace talvik {

namespace {

std::string_view NextField(std::string_view& line, char end)
{
    // With no separator, the rest of the line is the field and the line becomes empty.
    const std::size_t at = line.find(end);
    const std::string_view field = line.substr(0, at);
    line.remove_prefix(at == std::string_view::npos ? line.size() : at + 1);
    return field;
}

} // namespace

const PinyinDictionary& PinyinDictionary::Get()
{
    static const PinyinDictionary dictionary;
    return dictionary;
}

PinyinDictionary::PinyinDictionary()
{
    // Room for every word and every start of one at most half full: a look-up then meets few
    // other texts.
    std::size_t lines = 0;
    for (const std::string_view part : PinyinTableParts())
        lines += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
    // The size is the smallest power of two that is at least four times the line count, and never
    // below 1024; 300000 lines give 2097152. A power of two lets Mask take the place of a modulo.
    std::size_t size = 1024;
    while (size < 4 * lines)
        size *= 2;
    Slots.resize(size);
    Mask = size - 1;
    for (std::string_view part : PinyinTableParts()) {
        while (!part.empty()) {
            std::string_view line = NextField(part, '\n');
            const std::string_view word = NextField(line, '\t');
            const std::string_view reading = NextField(line, '\t');
            // Lengths are stored in one byte, so longer words or readings are skipped; blank lines
            // are skipped too.
            if (word.empty() || word.size() > 255 || reading.size() > 255)
                continue;
            std::uint32_t weight = 0;
            // A missing or unreadable weight leaves 0.
            std::from_chars(line.data(), line.data() + line.size(), weight);
            // A word already placed as the start of a longer one gets its reading in that same
            // slot; a repeated word keeps the last line's reading.
            Slot& slot = Place(word);
            slot.Reading = reading.data();
            slot.ReadingLength = static_cast<std::uint8_t>(reading.size());
            slot.Weight = weight;
            slot.HasReading = true;
            // Every shorter start of the word leads on to it.
            for (std::size_t length = Utf8CharacterLength(word.front()); length < word.size();
                 length += Utf8CharacterLength(word[length]))
                Place(word.substr(0, length)).StartsLonger = true;
        }
    }
}

PinyinDictionary::Slot& PinyinDictionary::Place(std::string_view utf8)
{
    // Linear probing from the hash stops at an empty slot, which it claims, or at the slot that
    // already holds the same text.
    for (std::size_t at = std::hash<std::string_view>()(utf8) & Mask;; at = (at + 1) & Mask) {
        Slot& slot = Slots[at];
        if (slot.Text == nullptr) {
            slot.Text = utf8.data();
            slot.TextLength = static_cast<std::uint8_t>(utf8.size());
            return slot;
        }
        if (std::string_view(slot.Text, slot.TextLength) == utf8)
            return slot;
    }
}

const PinyinDictionary::Slot* PinyinDictionary::SlotOf(std::string_view utf8) const
{
    // No stored text is longer than 255 bytes, so the probe is skipped.
    if (utf8.size() > 255)
        return nullptr;
    for (std::size_t at = std::hash<std::string_view>()(utf8) & Mask;; at = (at + 1) & Mask) {
        const Slot& slot = Slots[at];
        // An empty slot ends the chain: the text was never placed.
        if (slot.Text == nullptr)
            return nullptr;
        if (std::string_view(slot.Text, slot.TextLength) == utf8)
            return &slot;
    }
}

std::optional<PinyinDictionary::Word> PinyinDictionary::Find(std::string_view utf8) const
{
    return Look(utf8).Known;
}

PinyinDictionary::Lookup PinyinDictionary::Look(std::string_view utf8) const
{
    const Slot* slot = SlotOf(utf8);
    if (slot == nullptr)
        return {};
    Lookup found;
    // A slot placed only as a start has no reading, so Known stays empty while StartsLonger is
    // true.
    if (slot->HasReading)
        found.Known = Word { std::string_view(slot->Reading, slot->ReadingLength), slot->Weight };
    found.StartsLonger = slot->StartsLonger;
    return found;
}

} // namespace talvik
