/*
 * Tests the grid's popup command menu and the grid's editing rules with Qt Test, using simulated
 * keys and mouse. Table-driven cases feed hand-built definition texts both to
 * talvik::ReadMenuDefinition and to a DefinedMenu, so the parser and the built menu are checked
 * against the same rules. Window cases build a fresh rg_wdzhchk through ShowWindow. A popup runs
 * its own nested event loop, so AnswerNextMenu and KeysOpenModal queue zero-delay timers that
 * inspect and answer the popup or modal window from inside that loop. init and cleanup give every
 * test function its own config, prompt answers and window.
 */
#include "GridCells.h"
#include "WindowTestSupport.h"
#include "engine/store/FileList.h"
#include "support/IsolatedUserFolders.h"
#include "support/NumberedEntries.h"
#include "support/TempFolder.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/menu/MenuDefinition.h"
#include "ui/menu/rg_zhchkcch.h"
#include "ui/windows/MemoryWindow.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using talvik::test::AnsweredPrompts;
using talvik::test::TestConfig;
namespace Column = talvik::test::Column;

namespace {

// One item of a definition text, in its 11 lines.
std::string Item(const std::string& level, const std::string& caption, const std::string& id,
    const std::string& flags = "0\n0\n0\n0\n0")
{
    // Lays out the 11 lines as level, caption twice, id, two empty lines and five flag lines; the
    // second empty line is the accelerator key name, left blank here. For example, Item("1",
    // "重命名", "20001") gives "1\n重命名\n重命名\n20001\n\n\n0\n0\n0\n0\n0\n".
    return level + "\n" + caption + "\n" + caption + "\n" + id + "\n\n\n" + flags + "\n";
}

// Flags in their order: Ctrl, Shift, separator, ticked, disabled.
const std::string Separator = "0\n0\n1\n0\n0";

// A menu object built from another definition, as a derived menu class gives its own.
class DefinedMenu : public rg_zhchkcch {
public:
    // Takes the text by value and moves it in, so a temporary string is not copied twice.
    explicit DefinedMenu(std::string definition)
        : Definition(std::move(definition))
    {
    }

protected:
    // Answers with the stored text, so the base class's Build and AddShortcuts work from this
    // definition instead of the program's own.
    std::string MenuDefinition() const override { return Definition; }

private:
    std::string Definition;
};

// What an open popup menu looked like when it was found.
struct SeenMenu {
    // Set only when the timer found an active popup; a missing popup leaves it false and the
    // caller's QTRY_VERIFY times out.
    bool Shown = false;
    // The popup's pos(), in global coordinates, to compare with the point the grid asked for.
    QPoint Position;
    // Item texts in menu order, with each separator written as "-".
    QStringList Captions;
    // Each action's data as an int; separators carry no id, so they read as 0.
    QList<int> Ids;
};

// Once the event loop runs again (inside the menu's own loop), looks at the open popup menu and
// chooses the item with `chooseId`, or closes it without a choice for 0.
void AnswerNextMenu(SeenMenu& seen, int chooseId)
{
    // A zero-delay timer fires only once control is back in an event loop, which here is the
    // popup's own loop. The lambda keeps a reference to `seen`, so the caller's SeenMenu must
    // outlive the menu.
    QTimer::singleShot(0, [&seen, chooseId] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup open: nothing is recorded and no choice is made.
        if (popup == nullptr)
            return;
        seen.Shown = true;
        seen.Position = popup->pos();
        QAction* chosen = nullptr;
        for (QAction* action : popup->actions()) {
            seen.Captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            seen.Ids.append(action->data().toInt());
            // Separators read as id 0, so a chooseId of 0 can never match and means "choose
            // nothing".
            if (chooseId != 0 && action->data().toInt() == chooseId)
                chosen = action;
        }
        if (chosen != nullptr) {
            // Making the action active and pressing Return triggers it as a keyboard choice, the
            // same path a person's key press takes.
            popup->setActiveAction(chosen);
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            // Closing without a triggered action ends the menu with no command.
            popup->close();
        }
    });
}

} // namespace

// The grid's popup menu: its definition's rules, its items and ids, where and when it opens, and
// how a chosen command reaches the window; and the grid's editing rules.
class GridMenuTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, so each test starts with a new config file
    // holding an [API] section and with no recorded prompts.
    void init()
    {
        Config = std::make_unique<TestConfig>();
        Config->Write("[API]\r\nID=id\r\nKEY=key\r\n");
        Answers = std::make_unique<AnsweredPrompts>();
    }

    // The window goes first, before the config whose settings it was built with and the prompt
    // answers it was shown with.
    void cleanup()
    {
        Window.reset();
        Answers.reset();
        Config.reset();
    }

    // Each row pairs a whole definition text with whether its rules accept it. The first line of
    // each text is the format version.
    void DefinitionRules_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<bool>("valid");
        const std::string title = Item("0", "编辑", "20000");
        const std::string item = Item("1", "重命名", "20001");
        const auto row = [](const char* name, const std::string& text, bool valid) {
            QTest::newRow(name) << QString::fromStdString(text) << valid;
        };
        // The program's own shape: version 1, a level-0 title, a level-1 command, then a separator
        // with id 0.
        row("the program's own", "1\n" + title + item + Item("1", "", "0", Separator), true);
        // Dropping only the final line feed still leaves all 11 lines of the item, so it stays
        // valid.
        row("ends without a line feed", "1\n" + title + item.substr(0, item.size() - 1), true);
        row("version 2", "2\n" + title + item, false);
        row("no version", title + item, false);
        row("empty", "", false);
        // rfind finds the last "0\n", which is the disabled flag, so the item ends one line short
        // at 10 lines.
        row("an item cut short", "1\n" + title + item.substr(0, item.rfind("0\n")), false);
        row("a flag of 2", "1\n" + title + Item("1", "重命名", "20001", "0\n0\n0\n2\n0"), false);
        row("an empty flag", "1\n" + title + Item("1", "重命名", "20001", "0\n0\n0\n\n0"), false);
        row("a negative level", "1\n" + title + Item("-1", "重命名", "20001"), false);
        row("a level that is no number", "1\n" + title + Item("x", "重命名", "20001"), false);
        // A level may go only one deeper than the item before it; compare "a nested popup", where
        // a level 2 follows a level 1.
        row("a level two deeper", "1\n" + title + Item("2", "重命名", "20001"), false);
        row("no title first", "1\n" + item, false);
        row("an empty caption", "1\n" + title + Item("1", "", "20001"), false);
        // A command needs a non-zero id, while a separator may have 0 or no id at all (see "a
        // separator without id").
        row("id 0", "1\n" + title + Item("1", "重命名", "0"), false);
        // With 65535 accepted and 65536 rejected, ids must fit in 16 bits.
        row("id 65535", "1\n" + title + Item("1", "重命名", "65535"), true);
        row("id 65536", "1\n" + title + Item("1", "重命名", "65536"), false);
        row("a separator without id", "1\n" + title + Item("1", "", "", Separator), true);
        // A separator must sit under a title, not at level 0.
        row("a separator at the top", "1\n" + title + Item("0", "", "0", Separator), false);
        row("a nested popup",
            "1\n" + title + Item("1", "更多", "20010") + Item("2", "子项", "20011") + item, true);
        row("two titles",
            "1\n" + title + item + Item("0", "帮助", "30000") + Item("1", "关于", "30001"), true);
    }

    // Checks that the parser and the menu builder agree on every row.
    void DefinitionRules()
    {
        QFETCH(QString, definition);
        QFETCH(bool, valid);
        const std::string text = definition.toStdString();
        QCOMPARE(talvik::ReadMenuDefinition(text).has_value(), valid);
        // An invalid definition builds no menu at all.
        DefinedMenu menu(text);
        // Build reports the same verdict, and FirstPopup is null whenever it fails.
        QCOMPARE(menu.Build(), valid);
        QCOMPARE(menu.FirstPopup() != nullptr, valid);
    }

    // Uses the program's own definition rather than a DefinedMenu.
    void TheMenuHoldsItsCommandsInOrderWithTheirIds()
    {
        rg_zhchkcch menu;
        QVERIFY(menu.Build());
        QMenu* popup = menu.FirstPopup();
        QVERIFY(popup);
        QCOMPARE(popup->title(), QString::fromUtf8("编辑"));
        QStringList captions;
        QList<int> ids;
        QStringList keys;
        for (const QAction* action : popup->actions()) {
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            ids.append(action->data().toInt());
            keys.append(action->shortcut().toString());
            // No command here is tickable or disabled, since all their flags are 0.
            QVERIFY(!action->isCheckable());
            QVERIFY(action->isEnabled());
        }
        // Each command shows its shortcut after a tab, as the key sequence writes it.
        QCOMPARE(captions,
            QStringList({ QString::fromUtf8("重命名\tCtrl+R"),
                QString::fromUtf8("另存为\tCtrl+Shift+S"),
                QString::fromUtf8("清空\tCtrl+Shift+Del"), "-", QString::fromUtf8("设置\tCtrl+,"),
                QString::fromUtf8("翻译记忆\tCtrl+Shift+M") }));
        // The separator has no shortcut, so its entry is empty.
        QCOMPARE(keys,
            QStringList(
                { "Ctrl+R", "Ctrl+Shift+S", "Ctrl+Shift+Del", "", "Ctrl+,", "Ctrl+Shift+M" }));
        // Ids follow the definition's order, not their numbers: 20004 comes before 20003.
        QCOMPARE(ids, QList<int>({ 20001, 20002, 20004, 0, 20003, 20005 }));
    }

    // The local struct exposes the protected MenuDefinition through a using-declaration so the
    // text can be read directly.
    void TheFuzzersSeedIsTheProgramsDefinition()
    {
        struct ProgramMenu : rg_zhchkcch {
            using rg_zhchkcch::MenuDefinition;
        };
        // QT_TESTCASE_SOURCEDIR points at the test sources, so the seed file is read from the
        // source tree, not the build tree.
        QFile seed(
            QStringLiteral(QT_TESTCASE_SOURCEDIR "/fuzz/corpus/menu_definition/program.menu"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        // The seed must match the program's definition byte for byte.
        QCOMPARE(seed.readAll().toStdString(), ProgramMenu().MenuDefinition());
    }

    void AnAcceleratorOfTheDefinitionIsShownAndMadeAShortcut_data()
    {
        QTest::addColumn<QString>("flags"); // key name, Ctrl, Shift
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("keys");
        // With no key name, the caption has no tab and the key sequence is empty.
        QTest::newRow("none") << "\n0\n0" << QString::fromUtf8("甲") << QKeySequence();
        QTest::newRow("a key alone")
            << "F5\n0\n0" << QString::fromUtf8("甲\tF5") << QKeySequence(Qt::Key_F5);
        QTest::newRow("with Ctrl")
            << "M\n1\n0" << QString::fromUtf8("甲\tCtrl+M") << QKeySequence(Qt::CTRL | Qt::Key_M);
        QTest::newRow("with Shift") << "F9\n0\n1" << QString::fromUtf8("甲\tShift+F9")
                                    << QKeySequence(Qt::SHIFT | Qt::Key_F9);
        QTest::newRow("with both") << "Del\n1\n1" << QString::fromUtf8("甲\tCtrl+Shift+Del")
                                   << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete);
    }

    void AnAcceleratorOfTheDefinitionIsShownAndMadeAShortcut()
    {
        QFETCH(QString, flags);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, keys);
        // Built by hand because Item always leaves the key line blank. The three trailing zeros
        // are the separator, ticked and disabled flags.
        const std::string item = "1\n甲\n甲\n20010\n\n" + flags.toStdString() + "\n0\n0\n0\n";
        DefinedMenu menu("1\n" + Item("0", "编辑", "20000") + item);
        QVERIFY(menu.Build());
        const QAction* action = menu.FirstPopup()->actions().value(0);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), keys);

        QWidget target;
        QList<int> run;
        // AddShortcuts creates QShortcut children of the target, and each one calls the callback
        // with its item's id.
        QVERIFY(menu.AddShortcuts(&target, [&run](int id) { run.append(id); }));
        const QList<QShortcut*> shortcuts = target.findChildren<QShortcut*>();
        // One shortcut when the item has a key, none otherwise.
        QCOMPARE(shortcuts.size(), keys.isEmpty() ? 0 : 1);
        for (QShortcut* shortcut : shortcuts) {
            QCOMPARE(shortcut->key(), keys);
            // WidgetShortcut fires only while the target itself has focus. This is what keeps the
            // commands out of a cell editor in the next test.
            QCOMPARE(shortcut->context(), Qt::WidgetShortcut);
            // Emitting activated directly checks the id wiring without needing focus or real key
            // events.
            emit shortcut->activated();
        }
        QCOMPARE(run, keys.isEmpty() ? QList<int>() : QList<int>({ 20010 }));
        // A definition that breaks a rule makes no shortcut.
        QWidget other;
        // Version 2 breaks a rule, so AddShortcuts fails, adds nothing to `other` and never
        // touches `run`.
        QVERIFY(!DefinedMenu("2\n" + Item("0", "编辑", "20000") + item)
                     .AddShortcuts(&other, [&run](int id) { run.append(id); }));
        QVERIFY(other.findChildren<QShortcut*>().isEmpty());
    }

    void EveryCommandsShortcutWorksFromTheGridAndNotInAnEditor_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("重命名") << 20001 << QKeySequence(QStringLiteral("Ctrl+R"));
        QTest::newRow("另存为") << 20002 << QKeySequence(QStringLiteral("Ctrl+Shift+S"));
        QTest::newRow("清空") << 20004 << QKeySequence(QStringLiteral("Ctrl+Shift+Del"));
        QTest::newRow("设置") << 20003 << QKeySequence(QStringLiteral("Ctrl+,"));
        QTest::newRow("翻译记忆") << 20005 << QKeySequence(QStringLiteral("Ctrl+Shift+M"));
    }

    // Each row runs one command through its shortcut, first inside a cell editor and then from the
    // grid.
    void EveryCommandsShortcutWorksFromTheGridAndNotInAnEditor()
    {
        QFETCH(int, id);
        QFETCH(QKeySequence, keys);
        talvik::test::TempFolder folder;
        folder.MakeFile("list/a.txt");
        ShowWindow(0);
        FileGrid* grid = Grid();
        Answers->FolderAnswer = QString::fromStdString(folder / "list");
        // Browsing answers the folder prompt with the temp folder, which fills the list and counts
        // one FolderTitles entry as the baseline.
        QTest::mouseClick(Window->findChild<QPushButton*>("BrowseButton"), Qt::LeftButton);
        Answers->FolderAnswer.clear();
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        // A translated name of "甲" gives the rename something to do; a rename is expected to
        // produce "甲_a.txt".
        QVERIFY(grid->model()->setData(
            grid->model()->index(0, Column::TranslatedName), QString::fromUtf8("甲")));
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));

        // Typed into an open cell editor, the keys are the editor's: no command runs.
        grid->setFocus();
        // F2 on the old-name cell opens a QLineEdit, which then owns the focus.
        grid->setCurrentIndex(grid->model()->index(0, Column::OldName));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor && editor->hasFocus());
        QVERIFY(!KeysOpenModal(editor, keys));
        QVERIFY(grid->IsEditing());
        // Gives any wrongly queued command a moment to start before the checks below.
        QTest::qWait(50);
        QVERIFY(!Window->IsRenaming());
        QVERIFY(folder.Exists("list/a.txt"));
        // Still one folder prompt, so "另存为" did not ask for a folder.
        QVERIFY(Answers->FolderTitles.size() == 1);
        QCOMPARE(Window->FileStore()->Count(), 1u);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!grid->IsEditing());

        // From the grid, each runs its command.
        QVERIFY(grid->hasFocus());
        // Only "设置" (20003) and "翻译记忆" (20005) open a modal window; KeysOpenModal closes it and
        // records its class.
        const bool opened = KeysOpenModal(grid, keys);
        QCOMPARE(opened, id == 20003 || id == 20005);
        if (opened)
            QCOMPARE(LastModalClass,
                id == 20003 ? rg_shzhchk::staticMetaObject.className()
                            : MemoryWindow::staticMetaObject.className());
        // "重命名" runs for a while, so the checks below wait until renaming has stopped.
        QVERIFY(WaitUntilIdle());
        // Each command shows in exactly one of these: the renamed file, a second folder prompt, or
        // an emptied store.
        QCOMPARE(folder.Exists("list/甲_a.txt"), id == 20001);
        QCOMPARE(Answers->FolderTitles.size(), id == 20002 ? 2 : 1);
        QCOMPARE(Window->FileStore()->Count(), id == 20004 ? 0u : 1u);
    }

    void TheMenuKeyAndShiftF10OpenTheMenuBelowTheFocusCell_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    // 200 rows, so row 150 lies far below the visible part of the grid.
    void TheMenuKeyAndShiftF10OpenTheMenuBelowTheFocusCell()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ShowWindow(200);
        FileGrid* grid = Grid();
        // The keys start in the grid.
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        // Activating the window puts focus in the grid, so the keys go there.
        QCOMPARE(QApplication::focusWidget(), grid);
        grid->setCurrentIndex(grid->model()->index(1, Column::OldName));
        SeenMenu seen;
        AnswerNextMenu(seen, 0);
        QTest::keyClick(grid, Qt::Key(key), modifiers);
        QTRY_VERIFY(seen.Shown);
        const QRect cell = grid->visualRect(grid->currentIndex());
        // Opened at the current cell's bottom-left corner, mapped from viewport to global
        // coordinates.
        QCOMPARE(seen.Position, grid->viewport()->mapToGlobal(cell.bottomLeft()));
        QCOMPARE(seen.Ids, QList<int>({ 20001, 20002, 20004, 0, 20003, 20005 }));
        // Opening the menu does not move the focus cell.
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, Column::OldName));

        // A focus cell out of sight is brought into view first.
        grid->setCurrentIndex(grid->model()->index(150, Column::TranslatedName));
        // Scrolling to the top takes row 150 out of sight while it stays current.
        grid->scrollToTop();
        SeenMenu far;
        AnswerNextMenu(far, 0);
        QTest::keyClick(grid, Qt::Key(key), modifiers);
        QTRY_VERIFY(far.Shown);
        // The grid scrolled the cell back into view before the menu opened.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));

        // A command chosen with the keyboard runs as a clicked one does.
        SeenMenu chosen;
        AnswerNextMenu(chosen, 20004);
        QTest::keyClick(grid, Qt::Key(key), modifiers);
        QTRY_VERIFY(chosen.Shown);
        // Choosing 20004 ("清空") empties the store, through the same path as a click.
        QTRY_COMPARE(Window->FileStore()->Count(), 0u);

        // With no focus cell, at the top left of the rows.
        QTRY_COMPARE(grid->model()->rowCount(), 0);
        SeenMenu empty;
        AnswerNextMenu(empty, 0);
        QTest::keyClick(grid, Qt::Key(key), modifiers);
        QTRY_VERIFY(empty.Shown);
        // With no cell to place it under, the menu opens at the viewport's origin.
        QCOMPARE(empty.Position, grid->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    void TheHeaderSaysHowTheMenuOpens()
    {
        ShowWindow(3);
        FileGrid* grid = Grid();
        // The grid's header beside the number column, and the number column's own.
        const QList<QPair<QWidget*, QPoint>> places {
            { grid->horizontalHeader()->viewport(), QPoint(300, 5) },
            { grid->NumberColumn()->horizontalHeader()->viewport(), QPoint(5, 5) },
        };
        // Hiding any earlier tooltip first means the visible check can only pass for this event.
        for (const auto& [area, at] : places) {
            QToolTip::hideText();
            QTRY_VERIFY(!QToolTip::isVisible());
            // Sends a ToolTip help event straight to the area instead of hovering, so no hover
            // delay is involved.
            QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
            QApplication::sendEvent(area, &help);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(),
                QString::fromUtf8("单击鼠标右键或按菜单键(Shift+F10)打开命令菜单"));
        }
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // Over the rows it says nothing.
        QHelpEvent help(
            QEvent::ToolTip, QPoint(300, 5), grid->viewport()->mapToGlobal(QPoint(300, 5)));
        QApplication::sendEvent(grid->viewport(), &help);
        // Lets any tooltip the viewport might show be handled before checking that none appeared.
        QCoreApplication::processEvents();
        QVERIFY(!QToolTip::isVisible());
    }

    void ARightClickOpensTheMenuAtThePointer_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("header") << "header";
        QTest::newRow("number column") << "number";
        QTest::newRow("a file row") << "row";
        QTest::newRow("below the rows") << "empty";
    }

    // Right-clicks in four places; each opens the same menu a little below and to the right of the
    // pointer.
    void ARightClickOpensTheMenuAtThePointer()
    {
        QFETCH(QString, where);
        ShowWindow(3);
        FileGrid* grid = Grid();
        grid->setCurrentIndex(grid->model()->index(1, Column::OldName));
        QWidget* target
            = where == "header" ? grid->horizontalHeader()->viewport() : grid->viewport();
        QPoint at(200, 10);
        if (where == "number")
            at = grid->visualRect(grid->model()->index(0, Column::Number)).center();
        else if (where == "row")
            at = grid->visualRect(grid->model()->index(2, Column::Directory)).center();
        else if (where == "empty")
            at = QPoint(300, grid->viewport()->height() - 5);
        // The pointer is placed first; the check below proves the menu uses the click point even
        // if the grid fitted its columns after the pointer moved.
        QCursor::setPos(target->mapToGlobal(at));

        SeenMenu seen;
        AnswerNextMenu(seen, 0);
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        QTRY_VERIFY(seen.Shown);
        // Where the click was, also when the grid fitted its columns after the pointer was put.
        QCOMPARE(seen.Position, target->mapToGlobal(at) + QPoint(3, 3));
        QCOMPARE(seen.Ids, QList<int>({ 20001, 20002, 20004, 0, 20003, 20005 }));
        // The right button changes neither the focus cell nor the selection.
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, Column::OldName));
        // Exactly one index stays selected, as it was before the click.
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
        // The menu was closed without a choice, so all three entries remain.
        QCOMPARE(Window->FileStore()->Count(), 3u);
    }

    void AChosenCommandRunsAfterTheMenuHasGone()
    {
        ShowWindow(3);
        SeenMenu seen;
        AnswerNextMenu(seen, 20004);
        // Calling the handler directly runs the menu's nested loop. The timer fires inside it, so
        // Shown is already true when the call returns.
        Window->OnGridRightButtonUp();
        QVERIFY(seen.Shown);
        // "清空" arrives through the window's event queue, not inside the handler.
        QCOMPARE(Window->FileStore()->Count(), 3u);
        QTRY_COMPARE(Window->FileStore()->Count(), 0u);
    }

    // The menu offers the same items whether or not there are rows.
    void TheMenuIsTheSameOnAnEmptyList()
    {
        ShowWindow(0);
        SeenMenu seen;
        AnswerNextMenu(seen, 20001);
        Window->OnGridRightButtonUp();
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Ids, QList<int>({ 20001, 20002, 20004, 0, 20003, 20005 }));
        // "重命名" on an empty list does nothing and says nothing.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        // No prompt of any kind was recorded.
        QCOMPARE(Answers->Shown.size(), 0);
    }

    // Opens an editor on the translated-name cell of row 0, then checks that neither the mouse nor
    // the menu keys reach the grid's menu.
    void TheMenuButtonAndKeysInAnOpenEditorAreTheEditorsOwn()
    {
        ShowWindow(2);
        FileGrid* grid = Grid();
        grid->setCurrentIndex(grid->model()->index(0, Column::TranslatedName));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QSignalSpy released(grid, &FileGrid::RightButtonUp);
        // The editor's own context menu would open here; close it if it does.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        QTest::mouseClick(editor, Qt::RightButton);
        // The right click went to the editor, so the grid never signalled RightButtonUp.
        QCOMPARE(released.count(), 0);
        QVERIFY(grid->IsEditing());
        QSignalSpy pressed(grid, &FileGrid::MenuKeyPressed);
        QTest::keyClick(editor, Qt::Key_Menu);
        QTest::keyClick(editor, Qt::Key_F10, Qt::ShiftModifier);
        // Neither the Menu key nor Shift+F10 reached the grid's MenuKeyPressed signal.
        QCOMPARE(pressed.count(), 0);
        // No popup is left open and the edit goes on.
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(grid->IsEditing());
    }

    // Crosses four ways of starting an edit with every column from Number up to, but not
    // including, NewName. Only the Number column refuses.
    void EditsStartOnlyWhereAndHowTheyMay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("starts");
        const QStringList ways { "double-click", "F2", "typed character",
            "click on the focus cell" };
        for (const QString& way : ways) {
            for (int column = Column::Number; column < Column::NewName; ++column) {
                const QByteArray name = (way + " in column " + QString::number(column)).toUtf8();
                QTest::newRow(name.constData()) << way << column << (column != Column::Number);
            }
        }
        // Enter on an editable cell must not open its editor.
        QTest::newRow("Enter never starts an edit") << "Enter" << Column::TranslatedName << false;
    }

    void EditsStartOnlyWhereAndHowTheyMay()
    {
        QFETCH(QString, how);
        QFETCH(int, column);
        QFETCH(bool, starts);
        ShowWindow(3);
        FileGrid* grid = Grid();
        const QModelIndex cell = grid->model()->index(1, column);
        const QPoint at = grid->visualRect(cell).center();
        grid->setCurrentIndex(cell);
        // Moving focus to row 0 first means a single click cannot have opened the edit, so the
        // double-click alone is tested.
        if (how == "double-click") {
            // As a person does it: the focus elsewhere, then press, release, press again.
            grid->setCurrentIndex(grid->model()->index(0, Column::Number));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        } else if (how == "F2") {
            QTest::keyClick(grid, Qt::Key_F2);
        } else if (how == "typed character") {
            // A printable key opens the editor and becomes its first character.
            QTest::keyClick(grid, 'q');
        } else if (how == "click on the focus cell") {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        } else {
            // The Enter row.
            QTest::keyClick(grid, Qt::Key_Return);
        }
        if (starts) {
            QTRY_VERIFY(grid->IsEditing());
        } else {
            // A click on the focus cell opens its edit only once the double-click interval has
            // passed without a second click; every other way opens it at once.
            if (how == "click on the focus cell")
                QTest::qWait(QApplication::doubleClickInterval() + 50);
            QCoreApplication::processEvents();
            QVERIFY(!grid->IsEditing());
        }
        // The editor holds the typed character, not the cell's previous text.
        if (how == "typed character" && starts) {
            auto* editor = grid->findChild<QLineEdit*>();
            QVERIFY(editor);
            QCOMPARE(editor->text(), QString("q"));
        }
    }

    void AnEditIsStoredByTabByMovingAwayAndByEnter_data()
    {
        QTest::addColumn<QString>("how");
        // The row is kept in x and the column in y. Tab moves to the next column of row 0, Enter
        // to row 1, and the click to the clicked cell of row 2.
        QTest::addColumn<QPoint>("focusAfter"); // row, column
        QTest::newRow("Tab") << "Tab" << QPoint(0, 4);
        QTest::newRow("a click elsewhere") << "click" << QPoint(2, 1);
        QTest::newRow("Enter") << "Enter" << QPoint(1, 3);
    }

    void AnEditIsStoredByTabByMovingAwayAndByEnter()
    {
        QFETCH(QString, how);
        QFETCH(QPoint, focusAfter);
        ShowWindow(3);
        FileGrid* grid = Grid();
        grid->setCurrentIndex(grid->model()->index(0, Column::OldName));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Chinese text comes from an input method, not key by key.
        editor->selectAll();
        editor->insert(QString::fromUtf8("新名字"));
        if (how == "Tab")
            QTest::keyClick(editor, Qt::Key_Tab);
        else if (how == "Enter")
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                grid->visualRect(grid->model()->index(2, Column::Status)).center());
        // Each way closes the editor and writes the text back to the store.
        QTRY_VERIFY(!grid->IsEditing());
        QCOMPARE(Window->FileStore()->Read(1)->OldName, std::string("新名字"));
        QCOMPARE(grid->currentIndex().row(), focusAfter.x());
        QCOMPARE(grid->currentIndex().column(), focusAfter.y());
    }

private:
    // Sends keys to a widget; true when they opened a modal window, which is closed at once; its
    // class is kept in LastModalClass.
    bool KeysOpenModal(QWidget* target, const QKeySequence& keys)
    {
        // A QObject as the timer's context drops the call if the function returns first, because
        // the lambda holds references to locals here.
        QObject guard;
        bool opened = false;
        LastModalClass.clear();
        // Fires inside a modal window's own loop if one opened; otherwise during the processEvents
        // call below.
        QTimer::singleShot(0, &guard, [this, &opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                // The class name is copied before closing, because the window may be deleted
                // afterwards.
                LastModalClass = modal->metaObject()->className();
                modal->close();
            }
        });
        QTest::keySequence(target, keys);
        // Runs the timer when no modal loop did, so `opened` is settled before returning.
        QCoreApplication::processEvents();
        return opened;
    }

    // Until a command the keys started has come to its end.
    bool WaitUntilIdle() const
    {
        QCoreApplication::processEvents();
        // Polls for up to 60 seconds; false if renaming never stops.
        return QTest::qWaitFor([this] { return !Window->IsRenaming(); }, 60000);
    }

    void ShowWindow(int rows)
    {
        // Each call builds a new window, which replaces and destroys any earlier one.
        Window = std::make_unique<rg_wdzhchk>(Config->Settings());
        QVERIFY(Window->CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        // With 0 rows the store is left as created.
        if (rows > 0)
            Window->FileStore()->Replace(talvik::test::NumberedEntries(rows));
        // Waits until the model has caught up with the store.
        QTRY_COMPARE(Grid()->model()->rowCount(), rows);
    }

    // The first FileGrid under the window; valid only after ShowWindow.
    FileGrid* Grid() const { return Window->findChild<FileGrid*>(); }

    std::unique_ptr<TestConfig> Config;
    std::unique_ptr<AnsweredPrompts> Answers;
    std::unique_ptr<rg_wdzhchk> Window;
    QByteArray LastModalClass; // a window closed may be gone
};

int main(int argc, char** argv)
{
    // Runs the test class through the shared window-test entry point and returns its exit code.
    return talvik::test::RunWindowTest<GridMenuTest>(argc, argv);
}

#include "grid_menu_test.moc"
