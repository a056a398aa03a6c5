#pragma once

#include "GridCells.h"
#include "WindowTestSupport.h"
#include "support/IsolatedUserFolders.h"
#include "support/TreeSnapshot.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <utility>

namespace talvik::test {

// Runs the event loop until `done` holds. The bound is far beyond what any of these jobs takes;
// only a fault reaches it, and then the test fails instead of hanging.
template <typename Condition> [[nodiscard]] bool WaitUntil(Condition done)
{
    return QTest::qWaitFor(done, 120000);
}

// One main window under test, reached through its controls and its grid's model.
class WindowDriver {
public:
    explicit WindowDriver(rg_wdzhchk& window)
        : Window(window)
    {
    }

    FileGrid* Grid() const { return Window.findChild<FileGrid*>("FileGrid"); }
    QAbstractItemModel* Model() const { return Grid()->model(); }
    QPushButton* Button(const char* name) const
    {
        return Window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QCheckBox* Check(const char* name) const
    {
        return Window.findChild<QCheckBox*>(QString::fromLatin1(name));
    }

    QStringList RowTexts(int row) const
    {
        QStringList texts;
        for (int column = 0; column < Model()->columnCount(); ++column)
            texts.append(Model()->index(row, column).data().toString());
        return texts;
    }

    QColor StatusColour(int row) const
    {
        return Model()->index(row, Column::Status).data(Qt::ForegroundRole).value<QBrush>().color();
    }

    // Every row the grid shows as "<old name>[.<extension>]=<status>", in its order.
    QStringList Statuses() const
    {
        QStringList statuses;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            const QStringList texts = RowTexts(row);
            statuses.append(
                texts[3] + (texts[4].isEmpty() ? QString() : "." + texts[4]) + "=" + texts[1]);
        }
        return statuses;
    }

    // The same for every row of the list itself, which the grid follows a moment later: what a
    // job that has ended wrote is there at once, and what it did not write is not.
    QStringList StoredStatuses() const
    {
        QStringList statuses;
        const std::shared_ptr<talvik::FileList>& list = Window.FileStore();
        for (std::size_t row = 1; row <= list->Count(); ++row) {
            const std::optional<talvik::FileEntry> entry = list->Read(row);
            if (!entry)
                break;
            const std::string name = entry->OldName
                + (entry->Extension.empty() ? std::string() : "." + entry->Extension);
            statuses.append(DisplayText(name) + "=" + DisplayText(entry->Status));
        }
        return statuses;
    }

    // The row (from 0) that lists this name ("<old name>[.<extension>]"); -1 when none does.
    int RowOf(const QString& name) const
    {
        for (int row = 0; row < Model()->rowCount(); ++row) {
            const QStringList texts = RowTexts(row);
            if (texts[3] + (texts[4].isEmpty() ? QString() : "." + texts[4]) == name)
                return row;
        }
        return -1;
    }

    // Lists a folder through the folder button, as the person at the desk does, with the picker
    // answered by `answers`, and waits until the grid shows all of it.
    [[nodiscard]] bool ListFolder(AnsweredPrompts& answers, const std::string& folder) const
    {
        const auto previous = Window.FileStore()->Generation();
        const QString answer = std::exchange(answers.FolderAnswer, QString::fromStdString(folder));
        QTest::mouseClick(Button("BrowseButton"), Qt::LeftButton);
        answers.FolderAnswer = answer;
        return Window.FileStore()->Generation() != previous && WaitForList();
    }

    // Waits until the collection has ended and the grid shows the whole list as it is now.
    [[nodiscard]] bool WaitForList() const
    {
        return WaitUntil([this] {
            return !Window.IsCollecting()
                && Grid()->GridModel()->Generation() == Window.FileStore()->Generation()
                && Model()->rowCount() == static_cast<int>(Window.FileStore()->Count());
        });
    }

    // Waits until the apply or undo that runs has ended and its end has been handled.
    [[nodiscard]] bool WaitForRenaming() const
    {
        return WaitUntil([this] { return !Window.IsRenaming(); });
    }

    [[nodiscard]] bool WaitForNameChecks() const
    {
        return WaitUntil([this] { return !Window.IsCheckingNames(); });
    }

    // Until the offers of applies an earlier run left unfinished have been made, if any.
    [[nodiscard]] bool WaitForStartOffers() const
    {
        return WaitUntil([this] { return !Window.IsLookingForUnfinishedApplies(); });
    }

    // Opens the editor of a cell as F2 does; the editor, or nothing when none opened.
    QLineEdit* OpenEditor(int row, int column) const
    {
        Grid()->setFocus();
        Grid()->setCurrentIndex(Model()->index(row, column));
        QTest::keyClick(Grid(), Qt::Key_F2);
        auto* editor = Grid()->findChild<QLineEdit*>();
        return editor && editor->isVisible() ? editor : nullptr;
    }

    // Sets a row's "文件翻译名" as an edit of the cell does.
    [[nodiscard]] bool SetTranslation(int row, const QString& text) const
    {
        return Model()->setData(Model()->index(row, Column::TranslatedName), text);
    }

private:
    rg_wdzhchk& Window;
};

// The journal folder the applies of a test program write to: inside its own state folder.
inline std::string JournalFolderOf(const IsolatedUserFolders& folders)
{
    return folders.StateFolder() + "/talvik";
}

// Empties the test program's own journal folder, so that a test starts without a last apply.
inline void ForgetJournals(const IsolatedUserFolders& folders)
{
    std::error_code ignored;
    std::filesystem::remove_all(JournalFolderOf(folders), ignored);
}

// Drags a uri-list over a widget and drops it, as a file manager does; true when the widget took
// the drop, as a copy.
inline bool DropUriList(QWidget* target, const std::string& list)
{
    QMimeData data;
    data.setData("text/uri-list", QByteArray::fromStdString(list));
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Runs `command` and tells whether it opened a modal window of the given kind, which is closed
// again at once.
template <typename Modal, typename Command> bool OpensModal(Command command)
{
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        opened = qobject_cast<Modal*>(modal) != nullptr;
        if (modal)
            modal->close();
    });
    command();
    return opened;
}

// Types text into a widget as an input method does: Chinese is typed through one.
inline void TypeText(QWidget* target, const QString& text)
{
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(target, &typed);
}

// A snapshot written as a table: "<path>=<contents>" for a file, "<path>/" for a folder.
inline TreeSnapshot Tree(const QStringList& entries)
{
    TreeSnapshot snapshot;
    for (const QString& entry : entries) {
        if (entry.endsWith('/')) {
            snapshot[entry.chopped(1).toStdString()] = "folder";
            continue;
        }
        const qsizetype equals = entry.indexOf('=');
        snapshot[entry.left(equals).toStdString()] = "file:" + entry.mid(equals + 1).toStdString();
    }
    return snapshot;
}

} // namespace talvik::test
