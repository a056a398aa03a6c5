/*
 * Tests FileGridModel over a shared FileList, and the FileGrid view drawn on it. init builds the
 * list, the model and a QAbstractItemModelTester, which checks every model signal and fails the
 * running test on any inconsistency. Writers on other threads call FileList methods tagged with a
 * list generation; the model receives the resulting notices later on the test thread, merged into
 * few signals, so tests wait with QTRY. Further tests cover notices with an old generation being
 * dropped, cell text and colour roles, edit flags, setData writing back to the store, Enter and
 * typing in the grid, and the number column that stays fixed while the other columns scroll
 * sideways.
 */
#include "GridCells.h"
#include "WindowTestSupport.h"
#include "engine/store/FileList.h"
#include "support/IsolatedUserFolders.h"
#include "support/NumberedEntries.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/windows/rg_qdl.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using talvik::FileEntry;
using talvik::FileList;
using talvik::ListChange;
using talvik::ListChangeKind;
using talvik::ListGeneration;
using talvik::RowUpdate;
using talvik::test::Black;
using talvik::test::Grey;
using talvik::test::Red;
namespace Column = talvik::test::Column;

// The grid and its model over the file list: notices from other threads merged into few
// signals and applied on the user-interface thread, notices of a replaced list dropped, cells
// and colours read from the store, edits written back as typed, and the grid's keys.
class FileGridTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        List = std::make_shared<FileList>();
        Model = std::make_unique<FileGridModel>(List);
        // The tester is attached before any change, so every signal from the first Replace onward
        // is checked.
        Tester = std::make_unique<QAbstractItemModelTester>(
            Model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester goes first because it watches the model, and the model goes before the list
        // it reads.
        Tester.reset();
        Model.reset();
        List.reset();
    }

    // Store rows 101 to 200 correspond to model rows 100 to 199. The worker makes 100 status
    // writes and then one block write, and these must arrive as a single dataChanged covering the
    // corner (100, Number) to (199, NewName). Row 150 ends with status "已翻译" and translation "译".
    void AWorkersBlockOfRowsIsOneUpdate()
    {
        List->Replace(talvik::test::NumberedEntries(300));
        QTRY_COMPARE(Model->rowCount(), 300);
        QSignalSpy changed(Model.get(), &QAbstractItemModel::dataChanged);
        const ListGeneration generation = List->Generation();
        // Read once before the worker writes: what was read must not be shown after the change.
        QCOMPARE(Model->index(150, Column::Status).data().toString(), QString::fromUtf8("未翻译"));
        QCOMPARE(Model->index(150, Column::TranslatedName).data().toString(), QString());

        // As the translation worker does: every row marked, then the block's results.
        bool written = true;
        // written is captured by reference and read only after join, so the worker and the test
        // never touch it at the same time. Each write returns false if the generation is no longer
        // current.
        std::thread worker([this, generation, &written] {
            std::vector<RowUpdate> results;
            for (std::size_t row = 101; row <= 200; ++row) {
                written = List->WriteStatus(generation, row, "翻译...", talvik::TextColour::Black)
                    && written;
                results.push_back({ row, "已翻译", talvik::TextColour::Black, "译" });
            }
            written = List->WriteRows(generation, results) && written;
        });
        // Join before waiting, so every notice has been posted before the model is expected to
        // merge them.
        worker.join();
        QVERIFY(written);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>(), Model->index(100, Column::Number));
        QCOMPARE(changed[0][1].value<QModelIndex>(), Model->index(199, Column::NewName));
        QCOMPARE(Model->index(150, Column::Status).data().toString(), QString::fromUtf8("已翻译"));
        QCOMPARE(
            Model->index(150, Column::TranslatedName).data().toString(), QString::fromUtf8("译"));
    }

    void RowsAddedOnAnotherThreadAppearAsOneInsertion()
    {
        QSignalSpy inserted(Model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy listed(Model.get(), &FileGridModel::RowsListed);
        // Clear returns the new generation that the collector's appends must carry to be accepted.
        const ListGeneration generation = List->Clear();
        bool appended = true;
        std::thread collector([this, generation, &appended] {
            for (int block = 0; block < 10; ++block) {
                std::vector<talvik::NewRow> rows(100, { "/data", "a", "txt", false });
                appended = List->AppendRows(generation, rows) && appended;
            }
        });
        collector.join();
        QVERIFY(appended);
        // Ten blocks of 100 rows become one rowsInserted and one RowsListed reporting 1000.
        QTRY_COMPARE(Model->rowCount(), 1000);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(listed.count(), 1);
        QCOMPARE(listed[0][0].value<std::size_t>(), std::size_t(1000));
    }

    void NoticesOfAReplacedListAreDropped()
    {
        List->Replace(talvik::test::NumberedEntries(5));
        QTRY_COMPARE(Model->rowCount(), 5);
        // Taken before the second Replace, so it identifies a list that no longer exists.
        const ListGeneration old = Model->Generation();
        List->Replace(talvik::test::NumberedEntries(3));
        QTRY_COMPARE(Model->rowCount(), 3);

        QSignalSpy changed(Model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(Model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(Model.get(), &QAbstractItemModel::modelReset);
        // Notices of every kind tagged with the old generation are given straight to ApplyChanges.
        // None may emit a signal or change the three rows, and the model's generation must stay
        // the list's current one.
        Model->ApplyChanges({
            { ListChangeKind::RowsChanged, old, 1, 5, 5 },
            { ListChangeKind::RowsAdded, old, 6, 9, 9 },
            { ListChangeKind::Reset, old, 0, 0, 5 },
        });
        QCOMPARE(changed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(Model->rowCount(), 3);
        QVERIFY(Model->Generation() == List->Generation());
    }

    void CellsShowTheStoreWithItsColours()
    {
        std::vector<FileEntry> entries = talvik::test::NumberedEntries(3);
        // Row 0 is a folder, and the checks below show a folder gets a grey number. Row 1 gets a
        // red status. Row 2 gets name and extension bytes that are not UTF-8.
        entries[0].IsFolder = true;
        entries[1].Status = "签名错误";
        entries[1].StatusColour = talvik::TextColour::Red;
        entries[2].OldName = std::string("\xb1\xa8\xb8\xe6", 4);
        entries[2].Extension = std::string("\xff\xfe", 2);
        List->Replace(entries);
        QTRY_COMPARE(Model->rowCount(), 3);

        QCOMPARE(Model->columnCount(), 7);
        QCOMPARE(Model->index(0, Column::Number).data().toString(), QString("1"));
        QCOMPARE(Foreground(0, Column::Number), Grey);
        // Plain rows leave the number's foreground unset, while their number cell still has a
        // background. The status column always carries a colour, black by default.
        QVERIFY(!Model->index(1, Column::Number).data(Qt::ForegroundRole).isValid());
        QCOMPARE(Foreground(1, Column::Status), Red);
        QCOMPARE(Foreground(0, Column::Status), Black);
        QVERIFY(!Model->index(1, Column::OldName).data(Qt::ForegroundRole).isValid());
        QVERIFY(Model->index(1, Column::Number).data(Qt::BackgroundRole).isValid());
        QCOMPARE(Model->index(1, Column::Status).data().toString(), QString::fromUtf8("签名错误"));
        // Bytes that are GB18030 show as its text; bytes that are neither show as replacements.
        QCOMPARE(Model->index(2, Column::OldName).data().toString(), QString::fromUtf8("报告"));
        const QString shown = Model->index(2, Column::Extension).data().toString();
        QVERIFY(!shown.isEmpty());
        // Every character shown must be the replacement character, and the non-empty check keeps
        // an empty string from passing.
        QCOMPARE(shown.count(QChar(0xFFFD)), shown.size());

        // The number column is read-only. The columns from Status up to, but not including,
        // NewName are editable.
        QVERIFY(!(Model->flags(Model->index(0, Column::Number)) & Qt::ItemIsEditable));
        for (int column = Column::Status; column < Column::NewName; ++column)
            QVERIFY(Model->flags(Model->index(0, column)) & Qt::ItemIsEditable);
    }

    // Model row 0 is store row 1. Writing the translated name stores its UTF-8 bytes, and the
    // number cell refuses the edit. The raw name and extension bytes must come through untouched,
    // so an edit re-encodes only its own cell.
    void AnEditChangesOnlyItsCell()
    {
        std::vector<FileEntry> entries = talvik::test::NumberedEntries(1);
        entries[0].OldName = std::string("\xb1\xa8\xb8\xe6", 4);
        entries[0].Extension = std::string("\xff", 1);
        List->Replace(entries);
        QTRY_COMPARE(Model->rowCount(), 1);

        QCOMPARE(Model->index(0, Column::TranslatedName).data().toString(), QString());
        QVERIFY(Model->setData(Model->index(0, Column::TranslatedName), QString::fromUtf8("报告")));
        QVERIFY(!Model->setData(Model->index(0, Column::Number), QString("9")));
        const auto entry = List->Read(1);
        QCOMPARE(entry->TranslatedName, std::string("报告"));
        QCOMPARE(entry->OldName, std::string("\xb1\xa8\xb8\xe6", 4));
        QCOMPARE(entry->Extension, std::string("\xff", 1));
        QCOMPARE(
            Model->index(0, Column::TranslatedName).data().toString(), QString::fromUtf8("报告"));

        // The edited cell now holds what was typed.
        QVERIFY(Model->setData(Model->index(0, Column::OldName), QString::fromUtf8("新名")));
        QCOMPARE(List->Read(1)->OldName, std::string("新名"));
        QCOMPARE(List->Read(1)->Extension, std::string("\xff", 1));
    }

    // Points are read as (row, column). From row 0 of the Directory column, Enter goes to rows 1
    // and 2, then wraps to row 0 of the next column. No cell editor is opened at any step.
    void EnterMovesDownAndOnToTheNextColumn()
    {
        List->Replace(talvik::test::NumberedEntries(3));
        FileGrid grid(Model.get());
        grid.show();
        QTRY_COMPARE(grid.model()->rowCount(), 3);
        grid.setCurrentIndex(Model->index(0, Column::Directory));
        for (const QPoint expected : { QPoint(1, 2), QPoint(2, 2), QPoint(0, 3) }) {
            QTest::keyClick(&grid, Qt::Key_Return);
            QCOMPARE(grid.currentIndex().row(), expected.x());
            QCOMPARE(grid.currentIndex().column(), expected.y());
            QVERIFY(!grid.IsEditing());
        }
    }

    void TypingReplacesTheCellAndEnterStoresIt()
    {
        List->Replace(talvik::test::NumberedEntries(3));
        FileGrid grid(Model.get());
        grid.show();
        QTRY_COMPARE(grid.model()->rowCount(), 3);
        grid.setCurrentIndex(Model->index(0, Column::TranslatedName));
        // The first character typed on the grid opens the edit with it; the rest go to the edit.
        QTest::keyClick(&grid, 'n');
        auto* editor = grid.findChild<QLineEdit*>();
        QVERIFY(editor);
        QVERIFY(grid.IsEditing());
        QTest::keyClicks(editor, "ew");
        QCOMPARE(editor->text(), QString("new"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(List->Read(1)->TranslatedName, std::string("new"));
        QTRY_COMPARE(grid.currentIndex().row(), 1);

        // Esc ends an edit and leaves the cell as it was.
        grid.setCurrentIndex(Model->index(1, Column::OldName));
        QTest::keyClick(&grid, 'x');
        editor = grid.findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!grid.IsEditing());
        // Model row 1 is store row 2, whose numbered name "name 2" must be unchanged after Esc.
        QCOMPARE(List->Read(2)->OldName, std::string("name 2"));
    }

    // Only a release of the right button emits RightButtonUp; a left click adds nothing.
    void TheRightButtonIsReported()
    {
        FileGrid grid(Model.get());
        grid.show();
        QSignalSpy released(&grid, &FileGrid::RightButtonUp);
        QTest::mouseClick(grid.viewport(), Qt::RightButton);
        QCOMPARE(released.count(), 1);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton);
        QCOMPARE(released.count(), 1);
    }

    // The number column stays at the grid's left edge when the other columns scroll sideways, and
    // a cell reached by the keyboard comes out whole from under it.
    void TheNumberColumnStaysWhenTheGridScrollsSideways()
    {
        List->Replace(talvik::test::NumberedEntries(60));
        FileGrid grid(Model.get());
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_COMPARE(grid.model()->rowCount(), 60);
        // A 38-pixel number column plus columns of 150 pixels is much wider than the 400-pixel
        // grid, so the horizontal scroll range exceeds 200.
        grid.setColumnWidth(Column::Number, 38);
        for (int column = Column::Status; column < Column::NewName; ++column)
            grid.setColumnWidth(column, 150);
        // The number column is a separate table view. It shares the grid's selection model, so a
        // selection made in either view shows in both.
        QTableView* numbers = grid.NumberColumn();
        QVERIFY(numbers && numbers->isVisible());
        QCOMPARE(numbers->columnWidth(Column::Number), 38);
        QCOMPARE(numbers->width(), 38);
        QCOMPARE(numbers->selectionModel(), grid.selectionModel());

        // The grid takes in new column widths a moment later.
        QTRY_VERIFY(grid.horizontalScrollBar()->maximum() > 200);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QVERIFY(grid.horizontalScrollBar()->value() > 200);
        // Even when fully scrolled right, the number column stays at the frame's corner, and the
        // Status column has scrolled out to the left beneath it.
        QCOMPARE(numbers->geometry().topLeft(), QPoint(grid.frameWidth(), grid.frameWidth()));
        QVERIFY(
            grid.visualRect(Model->index(0, Column::Status)).right() < 0); // scrolled away under it
        QCOMPARE(numbers->indexAt(QPoint(5, 5)), Model->index(0, Column::Number));
        QVERIFY(talvik::test::SaveScreenshot(grid, "grid_scrolled_sideways"));

        // Rows scroll together.
        grid.verticalScrollBar()->setValue(20);
        QCOMPARE(numbers->verticalScrollBar()->value(), 20);
        QCOMPARE(numbers->indexAt(QPoint(5, 5)).row(), grid.indexAt(QPoint(200, 5)).row());

        // Moving left onto the first editable column shows it beside the number column.
        grid.setFocus();
        // Pressing Left from Directory reaches Status, which scrolls back until its left edge is
        // at 38, just right of the number column.
        grid.setCurrentIndex(Model->index(20, Column::Directory));
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentIndex(), Model->index(20, Column::Status));
        QCOMPARE(grid.visualRect(grid.currentIndex()).left(), 38);
    }

    // A click of the right button on the number column or its caption is the grid's, and leaves
    // the selection as it was.
    void TheRightButtonOnTheNumberColumnIsReported()
    {
        // Right clicks on the number column's cells and on its header both count as the grid's and
        // leave the current cell at (1, OldName). A left click on the number column moves the
        // current cell to (0, Number).
        List->Replace(talvik::test::NumberedEntries(3));
        FileGrid grid(Model.get());
        grid.show();
        QTRY_COMPARE(grid.model()->rowCount(), 3);
        grid.setCurrentIndex(Model->index(1, Column::OldName));
        QSignalSpy released(&grid, &FileGrid::RightButtonUp);
        QTest::mouseClick(
            grid.NumberColumn()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseClick(grid.NumberColumn()->horizontalHeader()->viewport(), Qt::RightButton,
            Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(released.count(), 2);
        QCOMPARE(grid.currentIndex(), Model->index(1, Column::OldName));
        QTest::mouseClick(
            grid.NumberColumn()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(released.count(), 2);
        QCOMPARE(grid.currentIndex(), Model->index(0, Column::Number));
    }

private:
    // Returns the colour of the foreground brush. When the role is unset this is a default
    // QBrush's colour, so it is used only where a colour is expected.
    QColor Foreground(int row, int column) const
    {
        return Model->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
    }

    // Shared so that the model and the test, and the worker threads they start, all write to the
    // same store.
    std::shared_ptr<FileList> List;
    std::unique_ptr<FileGridModel> Model;
    std::unique_ptr<QAbstractItemModelTester> Tester;
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<FileGridTest>(argc, argv);
}

#include "file_grid_test.moc"
