/*
 * Serves the file list to Qt views, one model row per store row (model row 0 is store row 1), with
 * the new-name column after the list's own columns. Reads go through a per-cell cache filled from
 * the store at ShownGeneration on a miss. Edits are sent to the store with setData. The store's
 * notices reach this model through the shared inbox, whose paced count posts ApplyWaitingChanges
 * back to this object's thread. ApplyChange resets, inserts rows or invalidates a row range, and
 * emits NamesChanged so the new names are recomposed.
 */
#include "ui/grid/FileGridModel.h"

#include "ui/grid/ListChangeInbox.h"
#include "ui/widgets/DisplayText.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPalette>

#include <array>
#include <limits>

using talvik::FileColumn;
using talvik::ListChange;
using talvik::ListChangeKind;

namespace {

// One caption per model column in column order, the last for the new-name column; headerData gives
// nothing for a section past the end.
const std::array<const char*, talvik::GridColumnCount + 1> HeaderCaptions { "序号", "状态", "目录",
    "文件原名", "扩展名", "文件翻译名", "新文件名" };

constexpr int NumberColumn = 0;
constexpr int StatusColumn = 1;

QColor ColourOf(talvik::TextColour colour)
{
    switch (colour) {
    case talvik::TextColour::Red:
        return QColor(255, 0, 0);
    case talvik::TextColour::Grey:
        return QColor(128, 128, 128);
    case talvik::TextColour::Black:
        break;
    }
    return QColor(0, 0, 0);
}

// For example, a count of three billion gives the largest int.
int RowsOf(std::size_t count)
{
    // A view counts rows in int; a longer list shows its first rows.
    return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

} // namespace

// The paced count's argument, the number of waiting notices, is ignored: each report just asks for
// the waiting notices to be applied on this object's thread.
FileGridModel::FileGridModel(std::shared_ptr<talvik::FileList> list, QObject* parent)
    : QAbstractTableModel(parent)
    , List(std::move(list))
    , Back(this)
    , Inbox(std::make_shared<ListChangeInbox>(
          PacedCount(Back.Post(), [this](std::size_t) { ApplyWaitingChanges(); })))
{
    // The listener holds the shared inbox rather than the model, so a notice received while the
    // model is being destroyed still has an inbox to land in.
    List->SetListener([inbox = Inbox](const ListChange& change) { inbox->Receive(change); });
    // Read after the listener is in place: a change in between shows up as a notice as well.
    ShownGeneration = List->Generation();
    Rows = RowsOf(List->Count());
}

FileGridModel::~FileGridModel()
{
    // A notice still on its way is dropped with the channel.
    List->SetListener({});
}

int FileGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int FileGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NewNameColumn + 1;
}

QVariant FileGridModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes out of range or belonging to another model before any row is converted to a
    // store row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column();
    if (column == NewNameColumn)
        return NewNameData(static_cast<std::size_t>(index.row()) + 1, role);
    // The number column's background comes from the palette and is never cached or read from the
    // store.
    if (role == Qt::BackgroundRole && column == NumberColumn)
        return QApplication::palette().brush(QPalette::Button);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole)
        return {};
    // Other columns carry no colour of their own, so the view uses its default text colour.
    if (role == Qt::ForegroundRole && column != NumberColumn && column != StatusColumn)
        return {};

    const auto row = static_cast<std::size_t>(index.row()) + 1;
    const talvik::CellRead* cell = Cache.Find(row, static_cast<std::size_t>(column));
    // On a miss the cell is read at the shown generation; an empty result shows an empty cell and
    // is not cached, so the next request reads the store again.
    if (!cell) {
        std::optional<talvik::CellRead> read
            = List->ReadCell(ShownGeneration, row, static_cast<std::size_t>(column));
        if (!read)
            return {};
        Cache.Store(row, static_cast<std::size_t>(column), std::move(*read));
        // Looked up again because Store takes the read by move; the pointer refers to the cached
        // copy.
        cell = Cache.Find(row, static_cast<std::size_t>(column));
    }
    if (role != Qt::ForegroundRole)
        return DisplayText(cell->Text);
    // The number cell keeps the grid's own text colour unless it marks a folder.
    if (column == NumberColumn && cell->Colour != talvik::TextColour::Grey)
        return {};
    return QBrush(ColourOf(cell->Colour));
}

talvik::RowPreview FileGridModel::NewNameOf(std::size_t row) const
{
    const std::optional<talvik::FileEntry> entry = List->Read(ShownGeneration, row);
    if (!entry)
        return {};
    talvik::RowPreview preview = talvik::PreviewRow(*entry, Template);
    // A problem is used only if it was found for the generation shown, and never for a row that is
    // not renamed.
    if (Problems && ProblemsGeneration == ShownGeneration
        && preview.Kind != talvik::PreviewKind::NotRenamed) {
        // A problem found before the row's name changed again is not shown.
        if (const auto found = Problems->find(row);
            found != Problems->end() && found->second.Text == preview.Text)
            return found->second;
    }
    return preview;
}

QVariant FileGridModel::NewNameData(std::size_t row, int role) const
{
    if (role == Qt::ToolTipRole) {
        // Asked for only while the pointer rests on a cell: not worth a cache.
        const talvik::RowPreview preview = NewNameOf(row);
        // Only a row with a problem has a tooltip; its text explains the problem.
        if (preview.Kind != talvik::PreviewKind::Problem)
            return {};
        return DisplayText(talvik::ProblemText(preview));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole)
        return {};
    const auto column = static_cast<std::size_t>(NewNameColumn);
    const talvik::CellRead* cell = Cache.Find(row, column);
    if (!cell) {
        talvik::RowPreview preview = NewNameOf(row);
        talvik::CellRead read { std::move(preview.Text), talvik::TextColour::Black };
        // Colour by kind: a problem is red, a real new name black, any other kind grey.
        if (preview.Kind == talvik::PreviewKind::Problem) {
            read.Colour = talvik::TextColour::Red;
            // An empty new name shows what is wrong with it.
            if (read.Text.empty())
                read.Text = "(" + talvik::ProblemText(preview) + ")";
        } else if (preview.Kind != talvik::PreviewKind::NewName) {
            read.Colour = talvik::TextColour::Grey;
        }
        Cache.Store(row, column, std::move(read));
        cell = Cache.Find(row, column);
    }
    // Black gives no brush, so the view's default text colour applies.
    if (role == Qt::ForegroundRole)
        return cell->Colour == talvik::TextColour::Black ? QVariant()
                                                         : QBrush(ColourOf(cell->Colour));
    return DisplayText(cell->Text);
}

void FileGridModel::SetNameTemplate(const std::string& nameTemplate)
{
    // An unchanged template keeps the cached new names and emits nothing.
    if (nameTemplate == Template)
        return;
    Template = nameTemplate;
    NewNamesChanged();
    emit NamesChanged();
}

void FileGridModel::SetNameProblems(talvik::ListGeneration generation,
    std::shared_ptr<const std::unordered_map<std::size_t, talvik::RowPreview>> problems)
{
    const bool before = Problems && !Problems->empty();
    ProblemsGeneration = generation;
    Problems = std::move(problems);
    // Repaints only when the old or the new map has entries; going from none to none skips
    // clearing the column.
    if (before || !Problems->empty())
        NewNamesChanged();
}

void FileGridModel::NewNamesChanged()
{
    // The whole column is forgotten, since one template or problem set affects every row's new
    // name.
    Cache.ForgetColumn(static_cast<std::size_t>(NewNameColumn));
    if (Rows > 0)
        emit dataChanged(index(0, NewNameColumn), index(Rows - 1, NewNameColumn));
}

QVariant FileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    // Row headers count from 1, like the store's rows.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section >= static_cast<int>(HeaderCaptions.size()))
        return {};
    return QString::fromUtf8(HeaderCaptions[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags FileGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The number column is fixed: it names the row and carries its folder mark. The new name is
    // what the other cells make of the row.
    if (index.column() == NumberColumn || index.column() == NewNameColumn)
        return flags;
    return flags | Qt::ItemIsEditable;
}

bool FileGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() == NumberColumn || index.column() == NewNameColumn
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Model columns are one ahead of the list's columns because of the number column: model column
    // 1 is FileColumn 0.
    const auto column = static_cast<FileColumn>(index.column() - 1);
    const auto row = static_cast<std::size_t>(index.row()) + 1;
    // A refused write returns false, and CellEdited is not emitted.
    if (!List->SetCell(ShownGeneration, row, column, TextBytes(value.toString())))
        return false;
    // Applies notices already waiting, which may include the one for this edit, so the cache is up
    // to date before CellEdited listeners read the row.
    ApplyWaitingChanges();
    emit CellEdited(row, column);
    return true;
}

void FileGridModel::ApplyWaitingChanges()
{
    ApplyChanges(Inbox->Take());
}

void FileGridModel::ApplyChanges(const std::vector<ListChange>& changes)
{
    for (const ListChange& change : changes)
        ApplyChange(change);
}

void FileGridModel::ApplyChange(const ListChange& change)
{
    // A reset of the same generation as the one shown still resets the view.
    if (change.Kind == ListChangeKind::Reset) {
        // Generations only grow; a reset older than the list shown is news of nothing.
        if (change.Generation.Value < ShownGeneration.Value)
            return;
        beginResetModel();
        Cache.Clear();
        ShownGeneration = change.Generation;
        Rows = RowsOf(change.Count);
        endResetModel();
        emit NamesChanged();
        return;
    }
    // Additions and row changes must match the shown generation exactly.
    if (change.Generation != ShownGeneration)
        return;
    if (change.Kind == ListChangeKind::RowsAdded) {
        const int count = RowsOf(change.Count);
        // Count is the list's total, so rows only grow: with Rows 100 and count 150, rows 100 to
        // 149 are inserted. RowsListed is emitted even when nothing new was inserted.
        if (count > Rows) {
            beginInsertRows(QModelIndex(), Rows, count - 1);
            Rows = count;
            endInsertRows();
        }
        emit RowsListed(change.Count);
        emit NamesChanged();
        return;
    }
    // The store's rows are 1-based: FirstRow 5 and LastRow 8 repaint model rows 4 to 7, with the
    // last row limited to Rows - 1. A FirstRow of 0 gives -1, and nothing is repainted.
    Cache.ForgetRows(change.FirstRow, change.LastRow);
    const int first = RowsOf(change.FirstRow) - 1;
    const int last = std::min(RowsOf(change.LastRow), Rows) - 1;
    if (first >= 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    emit NamesChanged();
}
