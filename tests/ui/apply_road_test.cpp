#include "GridCells.h"
#include "WindowDriver.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"
#include "engine/journal/JournalFolder.h"
#include "platform/FileErrorText.h"
#include "support/EnvironmentVariable.h"
#include "support/IsolatedUserFolders.h"
#include "support/StandInService.h"
#include "support/TreeSnapshot.h"
#include "ui/grid/FileGrid.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QLineEdit>
#include <QtTest>

#include <cstring>
#include <memory>
#include <string>

using talvik::test::AnsweredPrompts;
using talvik::test::IsolatedUserFolders;
using talvik::test::ShortPauses;
using talvik::test::SnapshotTree;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;
using talvik::test::Tree;
using talvik::test::WindowDriver;
namespace Column = talvik::test::Column;

namespace {

// Both lists are four rows the stand-in translates.
const QString Done = talvik::test::RunDone(4);
// The question asked before an apply of rows whose new names cannot be given.
const QString Problems = QString::fromUtf8("新名称有问题(已标红)");

} // namespace

// The road of one action through the real window, from the folder picker to the files on the
// disk: list a folder, translate it with the stand-in service, correct a name by hand, and apply
// the names in place or to a copy. Then what the menu commands do with input that cannot be
// applied as it stands, and an apply whose journal cannot be written.
class ApplyRoadTest : public talvik::test::WindowTest {
    Q_OBJECT
public:
    // RunWindowTest passes the run's user folders because this constructor accepts them;
    // WindowTest keeps them so that PrepareTest can clear the journals of earlier tests.
    explicit ApplyRoadTest(const IsolatedUserFolders& folders)
        : WindowTest(&folders)
    {
    }

private slots:
    void init()
    {
        PrepareTest();
        // The credentials are written before OpenWindow, so they are already in cfg.ini when the
        // window is made over these settings.
        Config->Write(Credentials());
        OpenWindow();
    }

    // QtTest calls this after every test function, also a failed one, so the next init starts
    // without the previous test's window, service or answers.
    void cleanup() { CloseWindow(); }

    void FromTheFolderPickerToRenamedFiles()
    {
        TempFolder tree;
        MakeDocuments(tree);
        // With subfolders checked, sub/inner.md is listed as well, which gives the four rows
        // counted below.
        Driver->Check("SubfoldersCheck")->setChecked(true);
        QVERIFY(Driver->ListFolder(*Answers, tree / "docs"));
        QCOMPARE(Driver->Model()->rowCount(), 4);
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { Done });

        // The name corrected by typing into the cell's own editor.
        const int photo = Driver->RowOf("photo.jpg");
        QTRY_COMPARE(
            Driver->RowTexts(photo)[Column::TranslatedName], QString::fromUtf8("译:photo"));
        QLineEdit* editor = Driver->OpenEditor(photo, Column::TranslatedName);
        QVERIFY(editor);
        editor->selectAll();
        talvik::test::TypeText(editor, QString::fromUtf8("猫的照片"));
        // The editor hands its text to the grid once the key's event is over.
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits for the grid to take the edited text.
        QTRY_COMPARE(
            Driver->RowTexts(photo)[Column::TranslatedName], QString::fromUtf8("猫的照片"));

        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        // The statuses follow the order the rows were listed in, with the subfolder's file last.
        QTRY_COMPARE(Driver->Statuses(),
            QStringList(
                { "annual report.txt=成功", "notes=成功", "photo.jpg=成功", "inner.md=成功" }));
        // Part 4 of the status bar is expected to read 4, the same as the number of rows in this
        // run.
        QCOMPARE(Window->StatusPartText(4), QString("4"));
        // The default template {翻}_{原} puts the translation, "_" and the whole old name together,
        // so photo.jpg with "猫的照片" becomes "猫的照片_photo.jpg". The contents show that each file was
        // renamed, not rewritten.
        QCOMPARE(SnapshotTree(tree / "docs"),
            Tree({ "译:annual report_annual report.txt=annual figures",
                "译:notes_notes=plain notes", "猫的照片_photo.jpg=PNG\x01\x02 picture", "sub/",
                "sub/译:inner_inner.md=# inner" }));
        // The apply adds no box of its own: the only box is still the one from the translate run.
        QVERIFY(Answers->Texts() == QStringList { Done });
        // The rows still name the entries as they were listed.
        QCOMPARE(Driver->RowTexts(photo)[Column::OldName], QString("photo"));
    }

    void SaveAsRenamesTheCopyAndLeavesTheSource()
    {
        TempFolder tree;
        MakeDocuments(tree);
        // Taken before anything runs, so it can show later that save-as left the source exactly as
        // it was.
        const auto source = SnapshotTree(tree / "docs");
        Driver->Check("SubfoldersCheck")->setChecked(true);
        QVERIFY(Driver->ListFolder(*Answers, tree / "docs"));
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { Done });
        QTRY_COMPARE(
            Driver->RowTexts(Driver->RowOf("notes"))[Column::Status], QString::fromUtf8("已翻译"));
        QVERIFY(Driver->SetTranslation(Driver->RowOf("notes"), QString::fromUtf8("笔记")));

        // The picker is answered with "out", and the copy lands in out/docs, keeping the listed
        // folder's own name.
        Answers->FolderAnswer = QString::fromStdString(tree / "out");
        Window->OnMenuCommand(rg_wdzhchk::SaveAsCommand);
        // The title shows that the picker that opened was the save-as one.
        QCOMPARE(Answers->FolderTitles.last(), QString::fromUtf8("选择另存文件夹"));
        QVERIFY(Driver->WaitForRenaming());
        QTRY_COMPARE(Driver->Statuses(),
            QStringList(
                { "annual report.txt=成功", "notes=成功", "photo.jpg=成功", "inner.md=成功" }));
        QCOMPARE(SnapshotTree(tree / "docs"), source);
        QCOMPARE(SnapshotTree(tree / "out"),
            Tree({ "docs/", "docs/译:annual report_annual report.txt=annual figures",
                "docs/笔记_notes=plain notes", "docs/译:photo_photo.jpg=PNG\x01\x02 picture",
                "docs/sub/", "docs/sub/译:inner_inner.md=# inner" }));
        QCOMPARE(Answers->Texts(), QStringList { Done });
    }

    // Each case lists the folder "list" (unless its list stays empty), sets the translations and
    // the template, runs one command, and then finds the rows' results, the boxes and the tree.
    void InputThatCannotBeAppliedAsItStands_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QStringList>("translations"); // "<row name>=<translation>"
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("picked"); // below the tree; empty: the picker is cancelled
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("box"); // a part of the one box expected; empty: none
        QTest::addColumn<QStringList>("after");

        const int rename = rg_wdzhchk::RenameCommand;
        const int saveAs = rg_wdzhchk::SaveAsCommand;
        // Tree entries are "path=contents" for a file and "path/" for a folder. Most cases expect
        // this tree back unchanged.
        const QStringList two { "list/", "list/a.txt=A", "list/b.txt=B" };
        const QString standard = QString::fromUtf8("{翻}_{原}");

        // With nothing listed there are no rows, so the command changes nothing and asks nothing.
        QTest::newRow("rename, empty list") << two << false << standard << QStringList() << rename
                                            << "" << QStringList() << "" << two;
        QTest::newRow("save as, empty list") << two << false << standard << QStringList() << saveAs
                                             << "out" << QStringList() << "" << two;
        // A cancelled picker ends the save-as: the rows keep their untranslated status even though
        // translations were set.
        QTest::newRow("save as, picker cancelled")
            << two << true << standard << QStringList { "a.txt=甲", "b.txt=乙" } << saveAs << ""
            << QStringList { "a.txt=未翻译", "b.txt=未翻译" } << "" << two;
        // "." picks the temporary root, which holds "list" itself, and both rows fail with a
        // warning about the source folder.
        QTest::newRow("save as, into the folder that holds the source")
            << two << true << standard << QStringList { "a.txt=甲", "b.txt=乙" } << saveAs << "."
            << QStringList { "a.txt=失败:22", "b.txt=失败:22" } << "源文件夹" << two;
        // A target inside the source is accepted: the copy goes to list/in/list/甲_a.txt.
        QTest::newRow("save as, into a folder inside the source")
            << QStringList { "list/", "list/a.txt=A", "list/in/" } << true << standard
            << QStringList { "a.txt=甲" } << saveAs << "list/in" << QStringList { "a.txt=成功" }
            << ""
            << QStringList { "list/", "list/a.txt=A", "list/in/", "list/in/list/",
                   "list/in/list/甲_a.txt=A" };
        // The row whose name contains a slash fails, and the single box is answered Yes, so b.txt
        // is still renamed to 乙_b.txt.
        QTest::newRow("a slash in the translation")
            << two << true << standard << QStringList { "a.txt=x/y", "b.txt=乙" } << rename << ""
            << QStringList { "a.txt=失败:22", "b.txt=成功" } << Problems
            << QStringList { "list/", "list/a.txt=A", "list/乙_b.txt=B" };
        // With the template {翻}, the translation ".." would be the whole new name, so the row
        // fails and README stays.
        QTest::newRow("a translation that names the parent")
            << QStringList { "list/", "list/README=R" } << true << QString::fromUtf8("{翻}")
            << QStringList { "README=.." } << rename << "" << QStringList { "README=失败:22" }
            << Problems << QStringList { "list/", "list/README=R" };
        // An empty translation leaves its row unrenamed without asking anything. The other row is
        // renamed.
        QTest::newRow("an empty translation")
            << two << true << standard << QStringList { "a.txt=", "b.txt=乙" } << rename << ""
            << QStringList { "a.txt=未改名:无译文", "b.txt=成功" } << ""
            << QStringList { "list/", "list/a.txt=A", "list/乙_b.txt=B" };
        // With {翻}, both rows would become "b". b.txt's row is left alone because its translation
        // matches its old name, a.txt's row fails, and the tree stays as it was.
        QTest::newRow("a name that exists already")
            << two << true << QString::fromUtf8("{翻}") << QStringList { "a.txt=b", "b.txt=b" }
            << rename << "" << QStringList { "a.txt=失败:17", "b.txt=未改名:译文与原名相同" }
            << Problems << two;
        // An empty template is written as "SAVE=" with nothing after it. The row is then named by
        // its translation plus its extension, so a.txt with 甲 becomes 甲.txt, and b.txt, which has
        // no translation, stays.
        QTest::newRow("an empty template")
            << two << true << QString() << QStringList { "a.txt=甲", "b.txt=" } << rename << ""
            << QStringList { "a.txt=成功", "b.txt=未翻译" } << ""
            << QStringList { "list/", "list/甲.txt=A", "list/b.txt=B" };
        // {原} gives each row its old name back, so nothing is renamed and no box appears.
        QTest::newRow("a template that gives the old name back")
            << two << true << QString::fromUtf8("{原}") << QStringList { "a.txt=甲", "b.txt=乙" }
            << rename << "" << QStringList { "a.txt=未改名:名称不变", "b.txt=未改名:名称不变" }
            << "" << two;
    }

    void InputThatCannotBeAppliedAsItStands()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, listed);
        QFETCH(QString, nameTemplate);
        QFETCH(QStringList, translations);
        QFETCH(int, command);
        QFETCH(QString, picked);
        QFETCH(QStringList, statuses);
        QFETCH(QString, box);
        QFETCH(QStringList, after);

        TempFolder tree;
        // Folders come back with the contents "folder". A file's contents carry five leading
        // characters before its text, and substr(5) drops them.
        for (const auto& [path, contents] : Tree(files)) {
            if (contents == "folder")
                tree.MakeFolder(path);
            else
                tree.MakeFile(path, contents.substr(5));
        }
        // Cases that are not listed keep the grid empty, and the command then finds no rows.
        if (listed)
            QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        for (const QString& translation : translations) {
            // The split is at the first "=", so "a.txt=" sets an empty translation and "a.txt=x/y"
            // keeps its slash.
            const qsizetype equals = translation.indexOf('=');
            QVERIFY(Driver->SetTranslation(
                Driver->RowOf(translation.left(equals)), translation.mid(equals + 1)));
        }
        // As another program or a hand would write it: a save leaves an empty value out.
        Config->Write(Credentials() + "[CONFIG]\r\nSAVE=" + nameTemplate.toStdString() + "\r\n");
        // Rereads cfg.ini, so the window uses the template written after it opened.
        Config->Settings().Load();
        // An empty value cancels the picker, "." picks the temporary root, and any other value
        // names a folder below the root.
        Answers->FolderAnswer = picked.isEmpty() ? QString()
            : picked == "."                      ? QString::fromStdString(tree.Path())
                            : QString::fromStdString(tree / picked.toStdString());

        // Rows whose new names cannot be given are asked about once; the rest are renamed.
        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnMenuCommand(command);
        QVERIFY(Driver->WaitForRenaming());
        // The statuses the rows store are checked at once. The grid shows them later, so it is
        // polled.
        QCOMPARE(Driver->StoredStatuses(), statuses);
        QTRY_COMPARE(Driver->Statuses(), statuses);
        if (box.isEmpty()) {
            QCOMPARE(Answers->Texts(), QStringList());
        } else {
            // At most one box is expected in any case, and it must contain the expected text.
            QCOMPARE(Answers->Shown.size(), 1);
            QVERIFY2(Answers->Shown[0].Text.contains(box), qPrintable(Answers->Shown[0].Text));
        }
        QCOMPARE(SnapshotTree(tree.Path()), Tree(after));
    }

    // Makes the journal folder impossible to create by placing it below a file, then checks that
    // the apply is refused before any file is touched.
    void AJournalFolderThatCannotBeMadeRefusesTheApply()
    {
        TempFolder tree;
        tree.MakeFile("list/a.txt", "A");
        // MakeFile returns the file's full path, and the journal folder below it is named in the
        // error text.
        const std::string blocker = tree.MakeFile("not-a-folder", "x");
        {
            // A window whose journal folder would be below a file.
            const talvik::test::EnvironmentVariable state(
                "XDG_STATE_HOME", (blocker + "/state").c_str());
            // The driver is dropped before the window is replaced, because the driver was made
            // over the old window.
            Driver.reset();
            Window = std::make_unique<rg_wdzhchk>(Config->Settings(), ShortPauses());
            Driver = std::make_unique<WindowDriver>(*Window);
            // The window is made inside the scope, so it starts while XDG_STATE_HOME points below
            // the blocker. The variable is restored when the scope ends.
            QVERIFY(Window->CreateMainWindow());
            QVERIFY(Driver->WaitForStartOffers());
        }
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        // The folder holds only a.txt, so row 0 is that file.
        QVERIFY(Driver->SetTranslation(0, QString::fromUtf8("甲")));
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Shown.size(), 1);
        // The single box is an error box. It names the journal folder and gives the
        // not-a-directory reason.
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("错误"));
        const QString text = Answers->Shown[0].Text;
        QVERIFY2(text.contains(QString::fromStdString(blocker + "/state")), qPrintable(text));
        QVERIFY2(text.contains(
                     QString::fromStdString(talvik::ErrorReason(talvik::SystemError(ENOTDIR)))),
            qPrintable(text));
        // a.txt keeps its name and its row keeps its untranslated status, because no entry was
        // renamed.
        QVERIFY(tree.Exists("list/a.txt"));
        QCOMPARE(Driver->StoredStatuses(), QStringList { "a.txt=未翻译" });
    }

private:
    // Four files for the whole road: one name with a blank, one without an extension, and one in a
    // subfolder that is listed only when subfolders are checked.
    static void MakeDocuments(const TempFolder& tree)
    {
        tree.MakeFile("docs/annual report.txt", "annual figures");
        tree.MakeFile("docs/photo.jpg", "PNG\x01\x02 picture");
        tree.MakeFile("docs/notes", "plain notes");
        tree.MakeFile("docs/sub/inner.md", "# inner");
    }
};

int main(int argc, char** argv)
{
    // The test type takes the user folders, so RunWindowTest constructs it with them.
    return talvik::test::RunWindowTest<ApplyRoadTest>(argc, argv);
}

#include "apply_road_test.moc"
