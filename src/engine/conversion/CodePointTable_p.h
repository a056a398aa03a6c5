#pragma once

#include <cstdint>
#include <deque>
#include <unicode/umachine.h>
#include <unordered_map>
#include <vector>

namespace talvik {

// What the romanisation learnt about single characters, filled in as characters first appear:
// a name is mostly characters seen before, so each is worked out once. Characters of the Basic
// Multilingual Plane are found by index, the others through a map.
template <typename Value> class CodePointTable {
public:
    CodePointTable()
        : BmpSlots(0x10000, 0)
    {
    }

    // The value for the character, or nullptr while it has none.
    const Value* Find(UChar32 c) const
    {
        std::uint32_t slot = 0;
        if (c >= 0 && c < 0x10000) {
            slot = BmpSlots[static_cast<std::size_t>(c)];
        } else {
            const auto found = OtherSlots.find(c);
            slot = found == OtherSlots.end() ? 0 : found->second;
        }
        return slot == 0 ? nullptr : &Values[slot - 1];
    }

    const Value& Add(UChar32 c, Value value)
    {
        Values.push_back(std::move(value));
        const auto slot = static_cast<std::uint32_t>(Values.size());
        if (c >= 0 && c < 0x10000)
            BmpSlots[static_cast<std::size_t>(c)] = slot;
        else
            OtherSlots[c] = slot;
        return Values.back();
    }

private:
    std::vector<std::uint32_t> BmpSlots;
    std::unordered_map<UChar32, std::uint32_t> OtherSlots;
    // A deque, so that a value found stays where it is while others are added.
    std::deque<Value> Values;
};

} // namespace talvik
