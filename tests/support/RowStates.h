#pragma once

#include "engine/store/FileList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace talvik::test {

// What a row shows of a translation run: its status, the status's colour and the translation.
struct RowState {
    std::string Status;
    TextColour Colour = TextColour::Black;
    std::string Translation;

    bool operator==(const RowState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RowState& state)
{
    return out << "{" << state.Status << ", " << static_cast<int>(state.Colour) << ", \""
               << state.Translation << "\"}";
}

// A row no run has touched.
inline const RowState Fresh { StatusNotTranslated, TextColour::Black, "" };

// The row's state; a missing row fails the test.
inline RowState StateOfRow(const FileList& list, std::size_t row)
{
    const std::optional<FileEntry> entry = list.Read(row);
    if (!entry) {
        ADD_FAILURE() << "row " << row << " is missing";
        return {};
    }
    return { entry->Status, entry->StatusColour, entry->TranslatedName };
}

// Every row's state, first row first.
inline std::vector<RowState> StatesOfRows(const FileList& list)
{
    std::vector<RowState> rows;
    for (std::size_t row = 1; row <= list.Count(); ++row)
        rows.push_back(StateOfRow(list, row));
    return rows;
}

} // namespace talvik::test
