/*
 * A table view over FileGridModel with rows of fixed height and a selection of one or several
 * cells. Enter outside an edit moves down the column; past the last row it goes to the top of the
 * next column. Right clicks on the cells or the header select nothing, and their release raises
 * RightButtonUp so the menu can open. Edits that Enter, Tab or Backtab end are closed without Qt's
 * own follow-up, and the cursor is then moved here.
 */
#include "ui/FileGrid.h"

#include "ui/FileGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

FileGrid::FileGrid(FileGridModel* model, QWidget* parent)
    : QTableView(parent)
    , Model(model)
{
    setModel(model);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(RowHeight);
    rows->setDefaultSectionSize(RowHeight);
    // With Fixed mode every row takes RowHeight and cannot be dragged to another height.
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setFixedHeight(RowHeight);
    // Mouse events over the header reach its viewport, not the header widget, so the filter is
    // installed on the viewport.
    columns->viewport()->installEventFilter(this);
}

void FileGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // This applies only outside an edit. While a cell is being edited, Enter goes to the editor
    // and comes back through closeEditor.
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
    // The press is swallowed as well as the release, so the header never acts on a right click
    // itself.
    if (watched == horizontalHeader()->viewport()
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (event->type() == QEvent::MouseButtonRelease)
            emit RightButtonUp();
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
