#pragma once

#include <QTableView>

class FileGridModel;

// The main window's grid of the file list: a header row, the number column, 20-pixel rows that
// cannot be resized, columns that can, a thin single-line border, and editing in place. The number
// column is fixed: a second view of the same model and selection shows it over the grid's left
// edge, so it stays in place when the other columns scroll sideways. Enter
// moves the focus cell one row down (from the last row to the first row of the next column) and
// never starts an edit; Enter that ends an edit moves down as well, and Tab ends it and moves on.
class FileGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;

    explicit FileGrid(FileGridModel* model, QWidget* parent = nullptr);

    FileGridModel* GridModel() const { return Model; }
    // The view of the fixed number column, over the grid's left edge.
    QTableView* NumberColumn() const { return FrozenNumbers; }
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The right mouse button was released over the grid: its header, its rows or the empty area
    // below them. Pressing it changes neither the focus cell nor the selection.
    void RightButtonUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent* event) override;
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

    FileGridModel* Model;
    QTableView* FrozenNumbers = nullptr;
};
