#pragma once

#include "engine/store/FileList.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The cells the grid has read lately, so that repainting rows that did not change never waits
// for the list's lock while a collection or a worker holds it. Only the rows on screen are ever
// read, so the cache stays small; past its bound it starts afresh. The user-interface thread
// alone uses it.
class CellCache {
public:
    const talvik::CellRead* Find(std::size_t row, std::size_t column) const;
    void Store(std::size_t row, std::size_t column, talvik::CellRead cell);
    // Rows first..last (numbered from 1) changed in the list.
    void ForgetRows(std::size_t first, std::size_t last);
    void ForgetColumn(std::size_t column);
    void Clear() { Cells.clear(); }

private:
    static constexpr std::size_t MaxCells = 16384;

    // The list's columns and the grid's own column of new names.
    static constexpr std::size_t Columns = talvik::GridColumnCount + 1;

    static std::uint64_t Key(std::size_t row, std::size_t column)
    {
        return static_cast<std::uint64_t>(row) * Columns + column;
    }

    std::unordered_map<std::uint64_t, talvik::CellRead> Cells;
};
