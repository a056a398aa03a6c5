#pragma once

#include <QTableView>

class FileGridModel;
class QHelpEvent;

// The main window's grid of the file list: a header row, the number column, 20-pixel rows that
// cannot be resized, columns that can, a thin single-line border, and editing in place. The number
// column is fixed: a second view of the same model and selection shows it over the grid's left
// edge, so it stays in place when the other columns scroll sideways. Enter
// moves the focus cell one row down (from the last row to the first row of the next column) and
// never starts an edit; Enter that ends an edit moves down as well, and Tab ends it and moves on.
// The columns fill the grid's width: the number column fits the largest row number, the status
// column its longest texts, the extension 80 pixels, and the four name columns share the rest;
// the last reaches the right edge, also when the others are dragged narrower. A cell whose text is
// cut shows the whole text as its tooltip; the header's tooltip says how the commands' menu opens.
class FileGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;
    static constexpr int NumberColumnWidth = 38;
    static constexpr int StatusColumnWidth = 78;
    static constexpr int ExtensionColumnWidth = 80;
    static constexpr int SharedColumns = 4;

    explicit FileGrid(FileGridModel* model, QWidget* parent = nullptr);

    FileGridModel* GridModel() const { return Model; }
    // The view of the fixed number column, over the grid's left edge.
    QTableView* NumberColumn() const { return FrozenNumbers; }
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

    // Sets every column's width by the rules above, for the grid's width as it is now. The window
    // calls it when it resizes the grid; the rows' area changing alone (a scroll bar that comes
    // or goes, a column the user drags) changes only the last column.
    void FitColumns();

signals:
    // The right mouse button was released over the grid: its header, its rows or the empty area
    // below them. Pressing it changes neither the focus cell nor the selection.
    void RightButtonUp();
    // The Menu key or Shift+F10 was pressed in the grid (not in a cell editor): the menu belongs
    // at `at` (global), below the focus cell, or at the grid's top left without one.
    void MenuKeyPressed(const QPoint& at);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void MoveFocusDown();
    void CreateNumberColumn();
    void ShowOnlyTheNumberColumn();
    void PlaceNumberColumn();
    // Scrolls sideways so that a cell is not hidden under the number column.
    void KeepClearOfNumberColumn(const QModelIndex& index);
    bool IsRightButton(QObject* watched, QEvent* event) const;
    // The width a column needs to show a text whole in this grid's font and style.
    int ColumnWidthFor(const QString& text) const;
    static bool IsMenuKey(const QKeyEvent* event);
    QPoint MenuPlace();
    // The number column grows to show the largest row number.
    void FitNumberColumn();
    // The last column takes what the others leave of the rows' width.
    void FillToTheRightEdge();
    // Shows a cut cell's whole text as the tooltip; false when the cell's text is not cut.
    bool ShowWholeText(const QHelpEvent* event);

    FileGridModel* Model;
    QTableView* FrozenNumbers = nullptr;
    int LastColumnMinimum = 0;
};
