/*
 * Keeps the cells it has read in a hash map whose key is row times Columns plus column. With that
 * key, a row's cells have neighbouring keys, and division or remainder recovers the row or the
 * column.
 */
#include "ui/grid/CellCache.h"

const talvik::CellRead* CellCache::Find(std::size_t row, std::size_t column) const
{
    const auto found = Cells.find(Key(row, column));
    return found == Cells.end() ? nullptr : &found->second;
}

void CellCache::Store(std::size_t row, std::size_t column, talvik::CellRead cell)
{
    // A full cache is emptied as a whole rather than losing one cell. The new cell is then stored.
    if (Cells.size() >= MaxCells)
        Cells.clear();
    Cells.insert_or_assign(Key(row, column), std::move(cell));
}

void CellCache::ForgetRows(std::size_t first, std::size_t last)
{
    if (last < first)
        return;
    // A block of a few hundred rows: forgetting them key by key is cheaper than a full scan.
    if ((last - first + 1) * Columns < Cells.size()) {
        for (std::size_t row = first; row <= last; ++row)
            for (std::size_t column = 0; column < Columns; ++column)
                Cells.erase(Key(row, column));
        return;
    }
    std::erase_if(Cells, [first, last](const auto& cell) {
        // Dividing the key by Columns gives back the row that Key multiplied in.
        const std::size_t row = cell.first / Columns;
        return row >= first && row <= last;
    });
}

void CellCache::ForgetColumn(std::size_t column)
{
    std::erase_if(Cells, [column](const auto& cell) { return cell.first % Columns == column; });
}
