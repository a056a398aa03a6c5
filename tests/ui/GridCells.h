#pragma once

#include "ui/grid/FileGridModel.h"

#include <QColor>

namespace talvik::test {

// The grid's columns by name, in the order the window shows them.
namespace Column {
inline constexpr int Number = 0;
inline constexpr int Status = 1;
inline constexpr int Directory = 2;
inline constexpr int OldName = 3;
inline constexpr int Extension = 4;
inline constexpr int TranslatedName = 5;
inline constexpr int NewName = 6;
} // namespace Column

static_assert(Column::NewName == FileGridModel::NewNameColumn, "the new names come last");

// The colours the grid paints its texts in: black (the default), grey for a folder's number and a
// name that stays as it is, red for a failure and a new name that cannot be given.
inline const QColor Black(0, 0, 0);
inline const QColor Grey(128, 128, 128);
inline const QColor Red(255, 0, 0);

} // namespace talvik::test
