/*
 * A flat table model over a vector of memory entries: rows are entries in stored order, and
 * columns are the five fields turned into display text. Replace and Remove reset the whole model,
 * and Append inserts rows at the end. Entry and Count give the window direct access to the rows by
 * index.
 */
#include "ui/windows/MemoryEntryModel.h"

#include "ui/widgets/DisplayText.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Kept in the order of the Column enum, since headerData indexes it by section.
const std::array<const char*, MemoryEntryModel::Columns> HeaderCaptions { "原文", "译文", "语言",
    "来源", "最后使用" };

} // namespace

int MemoryEntryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Entries.size());
}

int MemoryEntryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant MemoryEntryModel::data(const QModelIndex& index, int role) const
{
    // The tooltip shows the same text as the cell, so a text cut off by a narrow column can still
    // be read whole.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const talvik::MemoryEntry& entry = Entry(index.row());
    switch (index.column()) {
    case SourceColumn:
        return DisplayText(entry.Key.Source);
    case TranslationColumn:
        return DisplayText(entry.Translation);
    case LanguagesColumn:
        return DisplayText(entry.Languages);
    case OriginColumn:
        return DisplayText(entry.Origin);
    case LastUseColumn:
        return DisplayText(entry.LastUse);
    default:
        return {};
    }
}

QVariant MemoryEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= Columns)
        return {};
    return QString::fromUtf8(HeaderCaptions[static_cast<std::size_t>(section)]);
}

void MemoryEntryModel::Replace(std::vector<talvik::MemoryEntry> entries)
{
    beginResetModel();
    Entries = std::move(entries);
    endResetModel();
}

void MemoryEntryModel::Append(std::vector<talvik::MemoryEntry> entries)
{
    // An empty page returns here because beginInsertRows needs last to be at least first.
    if (entries.empty())
        return;
    const int first = rowCount();
    // With 50 rows and 20 new ones, rows 50 to 69 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
    Entries.insert(Entries.end(), std::make_move_iterator(entries.begin()),
        std::make_move_iterator(entries.end()));
    endInsertRows();
}

void MemoryEntryModel::Remove(std::span<const talvik::MemoryEntryKey> keys)
{
    std::vector<talvik::MemoryEntryKey> gone(keys.begin(), keys.end());
    // Sorted once so each entry costs one binary search; the key type's ordering decides the
    // match.
    std::sort(gone.begin(), gone.end());
    beginResetModel();
    std::erase_if(Entries, [&gone](const talvik::MemoryEntry& entry) {
        return std::binary_search(gone.begin(), gone.end(), entry.Key);
    });
    endResetModel();
}
