/*
 * Shows the file list with its number column held in place while the other columns scroll
 * sideways. A second QTableView, FrozenNumbers, lies over the grid's left edge. It shares the
 * model and the selection model, shows only column 0, and follows the grid's vertical scrolling,
 * column 0 width and geometry. The status column fits the longest statuses and the extension
 * column has a fixed width. The middle name columns share the rest, and the last one fills out to
 * the right edge. Right clicks and the menu key raise signals for the menu, and cells whose text
 * is cut off get it as a tooltip.
 */
#include "ui/grid/FileGrid.h"

#include "ui/grid/FileGridModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace {

// These are the model column positions the layout relies on. FitColumns leaves the widths alone
// when the model has no column 4.
constexpr int NumberColumnIndex = 0;
constexpr int StatusColumnIndex = 1;
constexpr int ExtensionColumnIndex = 4;

// Nothing on screen shows that the grid has a menu, so its header says so.
const char* const HeaderTip = "单击鼠标右键或按菜单键(Shift+F10)打开命令菜单";

// The longest texts a row's status says, from a translation, a conversion or an apply.
constexpr std::array LongestStatuses { "网络访问错误:503", "已翻译(记忆·手改)",
    "未改名:译文与原名相同", "未转换:名称不是UTF-8", "撤销失败:116" };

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
    // The model is set first, because that makes the selection model which the number column
    // shares.
    setModel(model);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    SetUpRowsAndHeader(*this);
    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    // Right clicks on the header are filtered at its viewport, which receives the mouse events.
    columns->viewport()->installEventFilter(this);
    columns->setToolTip(QString::fromUtf8(HeaderTip));
    // Sideways by pixels, so that a column can come out whole from under the number column.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The number column is made last, so it takes the grid's settled model, selection model and
    // column 0 width.
    CreateNumberColumn();
}

void FileGrid::CreateNumberColumn()
{
    // A child of the grid, so it is deleted with the grid and drawn inside its area.
    FrozenNumbers = new QTableView(this);
    FrozenNumbers->setObjectName(QStringLiteral("NumberColumn"));
    FrozenNumbers->setModel(Model);
    // With one selection model, both views always show the same selection and the same current
    // cell.
    FrozenNumbers->setSelectionModel(selectionModel());
    // NoFocus keeps the keyboard with the grid.
    FrozenNumbers->setFocusPolicy(Qt::NoFocus);
    FrozenNumbers->setFrameStyle(QFrame::NoFrame);
    // The numbers cannot be edited here, whatever flags the model gives them.
    FrozenNumbers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without scroll bars of its own, this view scrolls only through the connection to the grid's
    // vertical bar below.
    FrozenNumbers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FrozenNumbers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetUpRowsAndHeader(*FrozenNumbers);
    QHeaderView* caption = FrozenNumbers->horizontalHeader();
    caption->setSectionResizeMode(QHeaderView::Fixed);
    caption->setToolTip(QString::fromUtf8(HeaderTip));

    // Right clicks on it are the grid's.
    FrozenNumbers->viewport()->installEventFilter(this);
    // Mouse events over its header arrive at the header's viewport.
    caption->viewport()->installEventFilter(this);

    // Hiding is kept per column index, and new columns start shown. It is therefore redone when
    // the model resets or gains columns.
    ShowOnlyTheNumberColumn();
    connect(Model, &QAbstractItemModel::modelReset, this, &FileGrid::ShowOnlyTheNumberColumn);
    connect(Model, &QAbstractItemModel::columnsInserted, this, &FileGrid::ShowOnlyTheNumberColumn);
    // The widest row number changes with the count of rows.
    for (const auto rowsChanged :
        { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(Model, rowsChanged, this, &FileGrid::FitNumberColumn);
    connect(Model, &QAbstractItemModel::modelReset, this, &FileGrid::FitNumberColumn);
    // Keeps the number column's overlay as wide as the grid's column 0. When any column except the
    // last is resized, the last column then gets whatever width remains.
    connect(
        horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (column == NumberColumnIndex) {
                FrozenNumbers->setColumnWidth(NumberColumnIndex, width);
                PlaceNumberColumn();
            }
            // A resize of the last column itself is left alone. Refilling would undo the drag,
            // from inside the very signal the drag raised.
            if (column != Model->columnCount() - 1)
                FillToTheRightEdge();
        });
    // Each bar sets the other. setValue with an unchanged value emits nothing, so the pair settles
    // instead of looping.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FrozenNumbers->verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(FrozenNumbers->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);

    // The overlay must lie above the grid's viewport to cover the cells that scroll underneath it.
    viewport()->stackUnder(FrozenNumbers);
    FrozenNumbers->show();
    PlaceNumberColumn();
}

void FileGrid::ShowOnlyTheNumberColumn()
{
    // The count is the model's at this moment. The function runs again on a reset or when columns
    // are inserted.
    for (int column = 0; column < Model->columnCount(); ++column)
        FrozenNumbers->setColumnHidden(column, column != NumberColumnIndex);
    FrozenNumbers->setColumnWidth(NumberColumnIndex, columnWidth(NumberColumnIndex));
}

void FileGrid::PlaceNumberColumn()
{
    // There is nothing to place until CreateNumberColumn has made the overlay.
    if (!FrozenNumbers)
        return;
    // Placed inside the frame at the top left, as wide as column 0 and as tall as the header plus
    // the rows, so it also covers column 0's header cell.
    FrozenNumbers->setGeometry(frameWidth(), frameWidth(), columnWidth(NumberColumnIndex),
        viewport()->height() + horizontalHeader()->height());
}

void FileGrid::resizeEvent(QResizeEvent* event)
{
    // The rows' area comes here too, when a scroll bar comes or goes.
    QTableView::resizeEvent(event);
    // A wider or narrower viewport changes how much width the last column must take.
    FillToTheRightEdge();
    PlaceNumberColumn();
}

int FileGrid::ColumnWidthFor(const QString& text) const
{
    // As the item delegate asks the style for a cell's size; the grid line takes a pixel more.
    QStyleOptionViewItem option;
    // initViewItemOption fills in the view's font, palette and item settings, as a real cell gets
    // them.
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width()
        + (showGrid() ? 1 : 0);
}

void FileGrid::FitColumns()
{
    // Starts from StatusColumnWidth and widens to the widest listed status in the current font and
    // style.
    int status = StatusColumnWidth;
    for (const char* text : LongestStatuses)
        status = std::max(status, ColumnWidthFor(QString::fromUtf8(text)));
    const int columns = Model->columnCount();
    // Without an extension column none of this layout applies, and the widths stay as they are.
    if (columns <= ExtensionColumnIndex)
        return;
    setColumnWidth(StatusColumnIndex, status);
    setColumnWidth(ExtensionColumnIndex, ExtensionColumnWidth);
    FitNumberColumn();
    // Say the viewport is 900 pixels wide and number, status and extension take 50, 150 and 60.
    // The other 640 are split by SharedColumns; if that were 4, each shared column would get 160
    // and LastColumnMinimum would be 80.
    const int fixed = columnWidth(NumberColumnIndex) + status + ExtensionColumnWidth;
    const int shared = std::max((viewport()->width() - fixed) / SharedColumns, 0);
    LastColumnMinimum = shared / 2;
    // These are the columns after status and before the last, skipping the extension column. The
    // last is left to FillToTheRightEdge.
    for (int column = StatusColumnIndex + 1; column < columns - 1; ++column)
        if (column != ExtensionColumnIndex)
            setColumnWidth(column, shared);
    FillToTheRightEdge();
}

void FileGrid::FillToTheRightEdge()
{
    const int last = Model->columnCount() - 1;
    // With one column or none, nothing but the number column, if anything, is there to size.
    if (last <= 0)
        return;
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += columnWidth(column);
    // Never much narrower than the other name columns were made: dragged wider, they scroll
    // sideways.
    const int width = std::max(viewport()->width() - others, LastColumnMinimum);
    if (columnWidth(last) != width)
        setColumnWidth(last, width);
}

void FileGrid::FitNumberColumn()
{
    // The count is at least 1, so an empty list still makes room for one digit. For 12345 rows,
    // the advance of the five digits plus 10 is weighed against NumberColumnWidth.
    const QString largest = QString::number(std::max(Model->rowCount(), 1));
    const int width = std::max(NumberColumnWidth, fontMetrics().horizontalAdvance(largest) + 10);
    // The sectionResized connection then passes the new width on to the overlay.
    if (columnWidth(NumberColumnIndex) != width)
        setColumnWidth(NumberColumnIndex, width);
}

void FileGrid::updateGeometries()
{
    // The base class lays out the headers and scroll bars first. The overlay is placed after them,
    // so it matches the new header height and viewport.
    QTableView::updateGeometries();
    PlaceNumberColumn();
}

QModelIndex FileGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // A cursor move and a scroll both end by pulling the target cell out from under the overlay.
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
    // Column 0 belongs to the overlay itself and is never hidden by it.
    if (!index.isValid() || index.column() == NumberColumnIndex)
        return;
    // Say column 0 is 60 pixels wide and a cell's left edge sits at 20 in the viewport. Then
    // hiddenBy is 40, and the view scrolls 40 pixels left, which per-pixel scrolling makes exact.
    const int hiddenBy = columnWidth(NumberColumnIndex) - visualRect(index).left();
    if (hiddenBy > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hiddenBy);
}

bool FileGrid::IsRightButton(QObject* watched, QEvent* event) const
{
    // Right clicks on the grid's own cells go to mousePressEvent and mouseReleaseEvent instead.
    // The filter covers the grid's header and both parts of the overlay.
    const bool overGrid = watched == horizontalHeader()->viewport()
        || (FrozenNumbers
            && (watched == FrozenNumbers->viewport()
                || watched == FrozenNumbers->horizontalHeader()->viewport()));
    return overGrid
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
}

bool FileGrid::IsMenuKey(const QKeyEvent* event)
{
    // The keypad flag is ignored, and any other modifier makes it a different key. Only Menu alone
    // or Shift+F10 alone counts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

void FileGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !IsEditing()) {
        MoveFocusDown();
        event->accept();
        return;
    }
    // A key a cell editor leaves alone comes here too; the editor's own menu is its own.
    if (IsMenuKey(event) && !IsEditing()) {
        event->accept();
        emit MenuKeyPressed(MenuPlace());
        return;
    }
    QTableView::keyPressEvent(event);
}

QPoint FileGrid::MenuPlace()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return viewport()->mapToGlobal(QPoint(0, 0));
    // The current cell is first scrolled into view. It is then clipped to the viewport, and if
    // nothing of it remains, the menu goes to the viewport's top left.
    scrollTo(current);
    const QRect cell = visualRect(current).intersected(viewport()->rect());
    return viewport()->mapToGlobal(cell.isEmpty() ? QPoint(0, 0) : cell.bottomLeft());
}

bool FileGrid::viewportEvent(QEvent* event)
{
    // The event is taken only when ShowWholeText showed a tip. Otherwise the base class handles
    // it, and with it any tooltip the cell has.
    if (event->type() == QEvent::ToolTip && ShowWholeText(static_cast<QHelpEvent*>(event)))
        return true;
    return QTableView::viewportEvent(event);
}

bool FileGrid::ShowWholeText(const QHelpEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect cell = visualRect(index);
    // A tip is shown only for text the cell cannot show whole, judged by the delegate's wanted
    // width against the cell's own.
    if (text.isEmpty()
        || itemDelegateForIndex(index)->sizeHint(option, index).width() <= cell.width())
        return false;
    // A cell's own tooltip (why a new name is red) follows the text.
    QString tip = text;
    if (const QString own = index.data(Qt::ToolTipRole).toString(); !own.isEmpty())
        tip += QLatin1Char('\n') + own;
    // A name is shown as the characters it has, never read as markup.
    if (Qt::mightBeRichText(tip))
        tip = Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap);
    // Passing the cell's rectangle keeps the tip up only while the pointer stays within that cell.
    QToolTip::showText(event->globalPos(), tip, viewport(), cell);
    return true;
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
        // Press, release and double click are all swallowed, so neither the header nor the overlay
        // acts on them. Only the release asks for the menu.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void FileGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first. A release over a cell then raises RightButtonUp, and
    // mousePressEvent has already swallowed the matching press.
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
    // NoHint keeps the base class from opening another cell's editor or calling the model's
    // submit. The move is made below, once the editor is closed.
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
    // At the last row the cursor goes to row 0 of the next column. From the last row of the last
    // column, index() is invalid, and the cursor stays where it is.
    if (!next.isValid())
        next = model()->index(0, current.column() + 1);
    if (next.isValid())
        setCurrentIndex(next);
}
