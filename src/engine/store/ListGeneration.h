#pragma once

#include <cstdint>

namespace talvik {

// Names one version of the file list: it changes whenever the list is cleared or replaced. A
// type of its own, so that a generation and a row number can never be passed for each other.
struct ListGeneration {
    std::uint64_t Value = 0;

    bool operator==(const ListGeneration&) const = default;
    ListGeneration Next() const { return { Value + 1 }; }
};

} // namespace talvik
