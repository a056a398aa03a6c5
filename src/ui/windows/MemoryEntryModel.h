#pragma once

#include "engine/memory/MemoryPages.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <span>
#include <vector>

// The entries the memory window lists, as a table: source text, translation, languages, origin
// and last use, one row each, in the order the memory gave them. It holds only the pages read so
// far, never the whole memory.
class MemoryEntryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SourceColumn, TranslationColumn, LanguagesColumn, OriginColumn, LastUseColumn };
    static constexpr int Columns = LastUseColumn + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A new list, or one page more after those listed.
    void Replace(std::vector<talvik::MemoryEntry> entries);
    void Append(std::vector<talvik::MemoryEntry> entries);
    // Drops the rows of these entries, which are gone from the memory.
    void Remove(std::span<const talvik::MemoryEntryKey> keys);

    const talvik::MemoryEntry& Entry(int row) const
    {
        return Entries[static_cast<std::size_t>(row)];
    }
    std::size_t Count() const { return Entries.size(); }

private:
    std::vector<talvik::MemoryEntry> Entries;
};
