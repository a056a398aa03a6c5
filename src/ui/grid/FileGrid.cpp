#include "ui/grid/FileGrid.h"

#include "ui/grid/FileGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr int NumberColumnIndex = 0;

// What the grid and its number column share: rows of a fixed height, a header row as tall, cells
// that do not wrap, one cell at a time or several selected.
void SetUpRowsAndHeader(QTableView& view)
{
    view.setWordWrap(false);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView* rows = view.verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(FileGrid::RowHeight);
    rows->setDefaultSectionSize(FileGrid::RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = view.horizontalHeader();
    columns->setHighlightSections(false);
    columns->setFixedHeight(FileGrid::RowHeight);
}

} // namespace

FileGrid::FileGrid(FileGridModel* model, QWidget* parent)
    : QTableView(parent)
    , Model(model)
{
    setModel(model);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    SetUpRowsAndHeader(*this);
    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    columns->viewport()->installEventFilter(this);
    // Sideways by pixels, so that a column can come out whole from under the number column.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    CreateNumberColumn();
}

void FileGrid::CreateNumberColumn()
{
    FrozenNumbers = new QTableView(this);
    FrozenNumbers->setObjectName(QStringLiteral("NumberColumn"));
    FrozenNumbers->setModel(Model);
    FrozenNumbers->setSelectionModel(selectionModel());
    FrozenNumbers->setFocusPolicy(Qt::NoFocus);
    FrozenNumbers->setFrameStyle(QFrame::NoFrame);
    FrozenNumbers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FrozenNumbers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FrozenNumbers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetUpRowsAndHeader(*FrozenNumbers);
    QHeaderView* caption = FrozenNumbers->horizontalHeader();
    caption->setSectionResizeMode(QHeaderView::Fixed);

    // Right clicks on it are the grid's.
    FrozenNumbers->viewport()->installEventFilter(this);
    caption->viewport()->installEventFilter(this);

    ShowOnlyTheNumberColumn();
    connect(Model, &QAbstractItemModel::modelReset, this, &FileGrid::ShowOnlyTheNumberColumn);
    connect(Model, &QAbstractItemModel::columnsInserted, this, &FileGrid::ShowOnlyTheNumberColumn);
    connect(
        horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (column == NumberColumnIndex) {
                FrozenNumbers->setColumnWidth(NumberColumnIndex, width);
                PlaceNumberColumn();
            }
        });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FrozenNumbers->verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(FrozenNumbers->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);

    viewport()->stackUnder(FrozenNumbers);
    FrozenNumbers->show();
    PlaceNumberColumn();
}

void FileGrid::ShowOnlyTheNumberColumn()
{
    for (int column = 0; column < Model->columnCount(); ++column)
        FrozenNumbers->setColumnHidden(column, column != NumberColumnIndex);
    FrozenNumbers->setColumnWidth(NumberColumnIndex, columnWidth(NumberColumnIndex));
}

void FileGrid::PlaceNumberColumn()
{
    if (!FrozenNumbers)
        return;
    FrozenNumbers->setGeometry(frameWidth(), frameWidth(), columnWidth(NumberColumnIndex),
        viewport()->height() + horizontalHeader()->height());
}

void FileGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    PlaceNumberColumn();
}

void FileGrid::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceNumberColumn();
}

QModelIndex FileGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    KeepClearOfNumberColumn(next);
    return next;
}

void FileGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    KeepClearOfNumberColumn(index);
}

void FileGrid::KeepClearOfNumberColumn(const QModelIndex& index)
{
    if (!index.isValid() || index.column() == NumberColumnIndex)
        return;
    const int hiddenBy = columnWidth(NumberColumnIndex) - visualRect(index).left();
    if (hiddenBy > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hiddenBy);
}

bool FileGrid::IsRightButton(QObject* watched, QEvent* event) const
{
    const bool overGrid = watched == horizontalHeader()->viewport()
        || (FrozenNumbers
            && (watched == FrozenNumbers->viewport()
                || watched == FrozenNumbers->horizontalHeader()->viewport()));
    return overGrid
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
}

void FileGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !IsEditing()) {
        MoveFocusDown();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileGrid::mousePressEvent(QMouseEvent* event)
{
    // The right button only opens the menu, which acts on the whole list.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

bool FileGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (IsRightButton(watched, event)) {
        if (event->type() == QEvent::MouseButtonRelease)
            emit RightButtonUp();
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void FileGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        emit RightButtonUp();
}

void FileGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The item delegate ends an edit with Enter by asking to submit the model's cache; Tab and
    // Backtab would open the next cell's edit, but here they end the edit and only move on.
    const bool byEnter = hint == QAbstractItemDelegate::SubmitModelCache;
    const bool byTab = hint == QAbstractItemDelegate::EditNextItem;
    const bool byBacktab = hint == QAbstractItemDelegate::EditPreviousItem;
    const bool moves = byEnter || byTab || byBacktab;
    QTableView::closeEditor(editor, moves ? QAbstractItemDelegate::NoHint : hint);
    if (byEnter)
        MoveFocusDown();
    else if (byTab || byBacktab)
        setCurrentIndex(moveCursor(byTab ? MoveNext : MovePrevious, Qt::NoModifier));
}

void FileGrid::MoveFocusDown()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QModelIndex next = current.siblingAtRow(current.row() + 1);
    if (!next.isValid())
        next = model()->index(0, current.column() + 1);
    if (next.isValid())
        setCurrentIndex(next);
}
