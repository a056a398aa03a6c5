#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace talvik {

// The hash of a name as the indexes below file it. Thirty-two bits are plenty: names are told
// apart within one folder, and two with the same hash are compared in full anyway.
using NameHash = std::uint32_t;

inline NameHash HashName(std::string_view name)
{
    const std::uint64_t hash = std::hash<std::string_view> {}(name);
    return static_cast<NameHash>(hash ^ (hash >> 32));
}

// Finds names by their hash among a set of numbered names that the caller keeps: it holds only
// the hash and the number of each, eight bytes, in one open-addressed array at most half full, so
// a look-up touches one or two cache lines. The caller says whether two numbers stand for the
// same name, which is asked only when their hashes are equal.
class NameIndex {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    // Empties the index and makes room for `expected` names without growing.
    void Reset(std::size_t expected)
    {
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        if (Slots.size() == size)
            std::fill(Slots.begin(), Slots.end(), Slot {});
        else
            Slots.assign(size, Slot {});
        Count = 0;
    }

    // The number of a name with this hash for which same(number) holds; None when there is none.
    template <typename Same> std::uint32_t Find(NameHash hash, const Same& same) const
    {
        if (Slots.empty())
            return None;
        const std::size_t mask = Slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = Slots[at];
            if (slot.Number == None)
                return None;
            if (slot.Hash == hash && same(slot.Number))
                return slot.Number;
        }
    }

    // Files `number` under `hash` unless a name for which same(number) holds is there already:
    // gives that one's number, or None when `number` was filed.
    template <typename Same>
    std::uint32_t Insert(NameHash hash, std::uint32_t number, const Same& same)
    {
        if ((Count + 1) * 2 > Slots.size())
            Grow();
        const std::size_t mask = Slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = Slots[at];
            if (slot.Number == None) {
                slot = { hash, number };
                ++Count;
                return None;
            }
            if (slot.Hash == hash && same(slot.Number))
                return slot.Number;
        }
    }

private:
    struct Slot {
        NameHash Hash = 0;
        std::uint32_t Number = None;
    };

    void Grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(Slots.size() * 2, 16));
        old.swap(Slots);
        const std::size_t mask = Slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.Number == None)
                continue;
            std::size_t at = slot.Hash & mask;
            while (Slots[at].Number != None)
                at = (at + 1) & mask;
            Slots[at] = slot;
        }
    }

    std::vector<Slot> Slots;
    std::size_t Count = 0;
};

} // namespace talvik
