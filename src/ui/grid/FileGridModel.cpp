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

const std::array<const char*, talvik::GridColumnCount> HeaderCaptions { "序号", "状态", "目录",
    "文件原名", "扩展名", "文件翻译名" };

constexpr int NumberColumn = 0;
// The shortest time between two applications of waiting notices.
constexpr qint64 ApplyIntervalMs = 20;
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

int RowsOf(std::size_t count)
{
    // A view counts rows in int; a longer list shows its first rows.
    return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

} // namespace

FileGridModel::FileGridModel(std::shared_ptr<talvik::FileList> list, QObject* parent)
    : QAbstractTableModel(parent)
    , List(std::move(list))
    , Inbox(std::make_shared<ListChangeInbox>(this))
{
    NextApply.setSingleShot(true);
    connect(&NextApply, &QTimer::timeout, this, &FileGridModel::ApplyWaitingChanges);
    SinceApplied.start();
    List->SetListener([inbox = Inbox](const ListChange& change) { inbox->Receive(change); });
    // Read after the listener is in place: a change in between shows up as a notice as well.
    ShownGeneration = List->Generation();
    Rows = RowsOf(List->Count());
}

FileGridModel::~FileGridModel()
{
    List->SetListener({});
    Inbox->Detach();
}

int FileGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int FileGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(talvik::GridColumnCount);
}

QVariant FileGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column();
    if (role == Qt::BackgroundRole && column == NumberColumn)
        return QApplication::palette().brush(QPalette::Button);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole)
        return {};
    if (role == Qt::ForegroundRole && column != NumberColumn && column != StatusColumn)
        return {};

    const auto row = static_cast<std::size_t>(index.row()) + 1;
    const talvik::CellRead* cell = Cache.Find(row, static_cast<std::size_t>(column));
    if (!cell) {
        std::optional<talvik::CellRead> read
            = List->ReadCell(ShownGeneration, row, static_cast<std::size_t>(column));
        if (!read)
            return {};
        Cache.Store(row, static_cast<std::size_t>(column), std::move(*read));
        cell = Cache.Find(row, static_cast<std::size_t>(column));
    }
    if (role != Qt::ForegroundRole)
        return DisplayText(cell->Text);
    // The number cell keeps the grid's own text colour unless it marks a folder.
    if (column == NumberColumn && cell->Colour != talvik::ColourGrey)
        return {};
    return QBrush(ColourOf(cell->Colour));
}

QVariant FileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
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
    // The number column is fixed: it names the row and carries its folder mark.
    return index.column() == NumberColumn ? flags : flags | Qt::ItemIsEditable;
}

bool FileGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() == NumberColumn
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const auto column = static_cast<FileColumn>(index.column() - 1);
    if (!List->SetCell(ShownGeneration, static_cast<std::size_t>(index.row()) + 1, column,
            TextBytes(value.toString())))
        return false;
    ApplyWaitingChanges();
    return true;
}

void FileGridModel::ApplyWaitingChanges()
{
    NextApply.stop();
    SinceApplied.restart();
    ApplyChanges(Inbox->Take());
}

void FileGridModel::OnChangesWaiting()
{
    const qint64 since = SinceApplied.elapsed();
    if (since >= ApplyIntervalMs)
        ApplyWaitingChanges();
    else if (!NextApply.isActive())
        NextApply.start(static_cast<int>(ApplyIntervalMs - since));
}

void FileGridModel::ApplyChanges(const std::vector<ListChange>& changes)
{
    for (const ListChange& change : changes)
        ApplyChange(change);
}

bool FileGridModel::event(QEvent* event)
{
    if (event->type() == ListChangeInbox::EventType()) {
        OnChangesWaiting();
        return true;
    }
    return QAbstractTableModel::event(event);
}

void FileGridModel::ApplyChange(const ListChange& change)
{
    if (change.Kind == ListChangeKind::Reset) {
        // Generations only grow; a reset older than the list shown is news of nothing.
        if (change.Generation.Value < ShownGeneration.Value)
            return;
        beginResetModel();
        Cache.Clear();
        ShownGeneration = change.Generation;
        Rows = RowsOf(change.Count);
        endResetModel();
        return;
    }
    if (change.Generation != ShownGeneration)
        return;
    if (change.Kind == ListChangeKind::RowsAdded) {
        const int count = RowsOf(change.Count);
        if (count > Rows) {
            beginInsertRows(QModelIndex(), Rows, count - 1);
            Rows = count;
            endInsertRows();
        }
        emit RowsListed(change.Count);
        return;
    }
    Cache.ForgetRows(change.FirstRow, change.LastRow);
    const int first = RowsOf(change.FirstRow) - 1;
    const int last = std::min(RowsOf(change.LastRow), Rows) - 1;
    if (first >= 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}
