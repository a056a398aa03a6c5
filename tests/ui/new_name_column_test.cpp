#include "GridCells.h"
#include "WindowDriver.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"
#include "support/IsolatedUserFolders.h"
#include "support/StandInService.h"
#include "support/TreeSnapshot.h"
#include "ui/grid/FileGridModel.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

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
using talvik::test::Black;
using talvik::test::Grey;
using talvik::test::Red;

// The grid's column "新文件名" in the real window: what it shows for each row, how it follows the
// cells, the template and the checks of the whole list, and what the apply does with the rows it
// marks.
class NewNameColumnTest : public talvik::test::WindowTest {
    Q_OBJECT
public:
    explicit NewNameColumnTest(const IsolatedUserFolders& folders)
        : WindowTest(&folders)
    {
    }

private slots:
    void init()
    {
        PrepareTest();
        // The template of the settings at start: the default one, "{翻}_{原}".
        Config->Write(Credentials());
        OpenWindow();
    }

    void cleanup() { CloseWindow(); }

    void IsTheLastColumnAndCannotBeEdited()
    {
        TempFolder tree;
        tree.MakeFile("list/a.txt", "A");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QAbstractItemModel* model = Driver->Model();
        QCOMPARE(model->columnCount(), Column::NewName + 1);
        QCOMPARE(model->headerData(Column::NewName, Qt::Horizontal).toString(),
            QString::fromUtf8("新文件名"));
        const QModelIndex cell = model->index(0, Column::NewName);
        QVERIFY(!(model->flags(cell) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(cell, QString::fromUtf8("手写")));
        QVERIFY(!Driver->OpenEditor(0, Column::NewName));
        QCOMPARE(NewNameOf(0), QString::fromUtf8("(无译文)"));
        // The cell next to it can be edited, and the new name follows.
        QVERIFY(Driver->OpenEditor(0, Column::TranslatedName));
    }

    // An edit of a cell the name is made of shows in the row's new name at once, before any
    // check of the whole list has run.
    void FollowsAnEditAtOnce_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("文件翻译名") << Column::TranslatedName << QString::fromUtf8("报告")
                                    << QString::fromUtf8("报告_report.txt");
        QTest::newRow("文件原名") << Column::OldName << QString("summary")
                                  << QString::fromUtf8("译_summary.txt");
        QTest::newRow("扩展名") << Column::Extension << QString("md")
                                << QString::fromUtf8("译_report.md");
        QTest::newRow("translation emptied")
            << Column::TranslatedName << QString() << QString::fromUtf8("(无译文)");
    }

    void FollowsAnEditAtOnce()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        TempFolder tree;
        tree.MakeFile("list/report.txt", "R");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(Driver->SetTranslation(0, QString::fromUtf8("译")));
        QCOMPARE(NewNameOf(0), QString::fromUtf8("译_report.txt"));
        QCOMPARE(ColourOf(0), Black);

        QVERIFY(Driver->Model()->setData(Driver->Model()->index(0, column), text));
        QCOMPARE(NewNameOf(0), shown);
    }

    // Typed into the cell's own editor, as the person at the desk does.
    void FollowsTheEditorOfTheTranslation()
    {
        TempFolder tree;
        tree.MakeFile("list/photo.jpg", "P");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QLineEdit* editor = Driver->OpenEditor(0, Column::TranslatedName);
        QVERIFY(editor);
        talvik::test::TypeText(editor, QString::fromUtf8("猫的照片"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Driver->RowTexts(0)[Column::TranslatedName], QString::fromUtf8("猫的照片"));
        QCOMPARE(NewNameOf(0), QString::fromUtf8("猫的照片_photo.jpg"));
    }

    void AFinishedTranslationRunFillsIt()
    {
        TempFolder tree;
        tree.MakeFile("list/a.txt", "A");
        tree.MakeFile("list/notes", "N");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        const int a = Driver->RowOf("a.txt");
        const int notes = Driver->RowOf("notes");
        QCOMPARE(NewNameOf(a), QString::fromUtf8("(无译文)"));
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { talvik::test::RunDone(2) });
        QTRY_COMPARE(NewNameOf(a), QString::fromUtf8("译:a_a.txt"));
        QCOMPARE(NewNameOf(notes), QString::fromUtf8("译:notes_notes"));
        QCOMPARE(ColourOf(a), Black);
        QCOMPARE(ColourOf(notes), Black);
    }

    // A template saved in the settings window changes every row's new name; one saved elsewhere
    // is taken up when a translation starts.
    void ATemplateChangeChangesEveryRow()
    {
        TempFolder tree;
        for (const char* name : { "a.txt", "b.md", "c" })
            tree.MakeFile("list/" + std::string(name), name);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        const QString done = talvik::test::RunDone(3);
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { done });
        QTRY_COMPARE(NewNames(), (QStringList { "译:a_a.txt", "译:b_b.md", "译:c_c" }));

        QVERIFY(SaveTemplateInTheSettingsWindow(QString::fromUtf8("{原}-{翻}")));
        QVERIFY(Config->Text().find("{原}-{翻}") != std::string::npos);
        QCOMPARE(NewNames(), (QStringList { "a-译:a.txt", "b-译:b.md", "c-译:c" }));

        const talvik::Result<void> saved
            = Config->Settings().Save({ Service->AppId(), Service->AppKey(), "新{翻}", "", "" });
        QVERIFY_RESULT(saved);
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        // Every name is known by now.
        QTRY_COMPARE(Answers->Texts(), (QStringList { done, talvik::test::RunDone(0, 3) }));
        QTRY_COMPARE(NewNames(), (QStringList { "新译:a.txt", "新译:b.md", "新译:c" }));
    }

    // Another program changes the template in cfg.ini while the window runs; the settings window
    // is opened and left with Esc, saving nothing. The column shows the template the file now
    // holds, and the apply gives exactly the names the column shows.
    void ATemplateChangedOnDiskIsWhatTheColumnAndTheApplyUse()
    {
        TempFolder tree;
        tree.MakeFile("list/a.txt", "a");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(Driver->SetTranslation(0, QString::fromUtf8("甲")));
        QTRY_COMPARE(NewNames(), QStringList { QString::fromUtf8("甲_a.txt") });

        Config->Write(Credentials() + "[CONFIG]\r\nSAVE={翻}\r\n");
        QTimer::singleShot(0, this, [] {
            if (QWidget* settings = QApplication::activeModalWidget())
                QTest::keyClick(settings, Qt::Key_Escape);
        });
        Window->OnMenuCommand(rg_wdzhchk::SettingsCommand);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(NewNames(), QStringList { QString::fromUtf8("甲.txt") });

        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree / "list"), Tree(QStringList { QString::fromUtf8("甲.txt=a") }));
    }

    // The checks of the whole list run a moment after a change, off the window's thread: rows
    // that get one name in one folder, or a name an entry that stays has, turn red, with what is
    // wrong as their tooltip; a row that is fixed turns back.
    void RowsWithAProblemTurnRedWithTheirReason()
    {
        TempFolder tree;
        for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt", "keep.txt" })
            tree.MakeFile("list/" + std::string(name), name);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(SaveTemplateInTheSettingsWindow(QString::fromUtf8("{翻}")));
        const int a = Driver->RowOf("a.txt");
        const int b = Driver->RowOf("b.txt");
        const int c = Driver->RowOf("c.txt");
        const int d = Driver->RowOf("d.txt");
        QVERIFY(Driver->SetTranslation(a, QString::fromUtf8("同")));
        QVERIFY(Driver->SetTranslation(b, QString::fromUtf8("同")));
        QVERIFY(Driver->SetTranslation(c, QString("keep")));
        QVERIFY(Driver->SetTranslation(d, QString::fromUtf8("丁")));

        QTRY_COMPARE(ColourOf(a), Red);
        QTRY_COMPARE(ColourOf(b), Red);
        QTRY_COMPARE(ColourOf(c), Red);
        QCOMPARE(NewNameOf(a), QString::fromUtf8("同.txt"));
        QCOMPARE(ToolTipOf(a), QString::fromUtf8("与第 %1 行重名").arg(b + 1));
        QCOMPARE(ToolTipOf(b), QString::fromUtf8("与第 %1 行重名").arg(a + 1));
        QCOMPARE(ToolTipOf(c), QString::fromUtf8("已存在同名条目"));
        QCOMPARE(ColourOf(d), Black);
        QCOMPARE(ToolTipOf(d), QString());
        // "keep.txt" has no translation: it is not renamed, so its name stays taken.
        QCOMPARE(NewNameOf(Driver->RowOf("keep.txt")), QString::fromUtf8("(无译文)"));
        QVERIFY(talvik::test::SaveScreenshot(*Window, "new_names_with_problems"));

        // Fixed, the row shows its new name in black at once, and the other one is cleared by the
        // next check.
        QVERIFY(Driver->SetTranslation(b, QString::fromUtf8("乙")));
        QCOMPARE(ColourOf(b), Black);
        QCOMPARE(ToolTipOf(b), QString());
        QTRY_COMPARE(ColourOf(a), Black);
        QCOMPARE(ToolTipOf(a), QString());
        QCOMPARE(ColourOf(c), Red);
    }

    // Rows the apply leaves as they are show why, or their name, in grey; the checks of the whole
    // list leave them so.
    void RowsThatAreNotRenamedAreGrey()
    {
        TempFolder tree;
        for (const char* name : { "a.txt", "same.txt", "t.txt" })
            tree.MakeFile("list/" + std::string(name), name);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(SaveTemplateInTheSettingsWindow(QString::fromUtf8("{翻}")));
        const int a = Driver->RowOf("a.txt");
        const int same = Driver->RowOf("same.txt");
        const int t = Driver->RowOf("t.txt");
        QVERIFY(Driver->SetTranslation(same, QString("same")));
        QCOMPARE(NewNameOf(a), QString::fromUtf8("(无译文)"));
        QCOMPARE(ColourOf(a), Grey);
        QCOMPARE(NewNameOf(same), QString("same.txt"));
        QCOMPARE(ColourOf(same), Grey);
        QVERIFY(Driver->SetTranslation(a, QString::fromUtf8("甲")));
        QCOMPARE(NewNameOf(a), QString::fromUtf8("甲.txt"));
        QCOMPARE(ColourOf(a), Black);

        // A row given the name of one that keeps it: once the check has marked it, the others
        // are as they were.
        QVERIFY(Driver->SetTranslation(t, QString("same")));
        QTRY_COMPARE(ColourOf(t), Red);
        QCOMPARE(ToolTipOf(t), QString::fromUtf8("与第 %1 行重名").arg(same + 1));
        QCOMPARE(ColourOf(a), Black);
        QCOMPARE(ColourOf(same), Grey);
        QCOMPARE(ToolTipOf(same), QString());
    }

    // Before an apply of rows marked red the window asks once. No renames nothing; yes renames the
    // others, and the red rows fail with 17 untouched.
    void TheQuestionBeforeAnApply_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("no") << false
                            << QStringList { "a.txt=未翻译", "b.txt=未翻译", "c.txt=未翻译" }
                            << QStringList { "list/", "list/a.txt=A", "list/b.txt=B",
                                   "list/c.txt=C" };
        QTest::newRow("yes") << true
                             << QStringList { "a.txt=失败:17", "b.txt=失败:17", "c.txt=成功" }
                             << QStringList { "list/", "list/a.txt=A", "list/b.txt=B",
                                    "list/丙.txt=C" };
    }

    void TheQuestionBeforeAnApply()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, after);
        TempFolder tree;
        tree.MakeFile("list/a.txt", "A");
        tree.MakeFile("list/b.txt", "B");
        tree.MakeFile("list/c.txt", "C");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(SaveTemplateInTheSettingsWindow(QString::fromUtf8("{翻}")));
        QVERIFY(Driver->SetTranslation(Driver->RowOf("a.txt"), QString::fromUtf8("同")));
        QVERIFY(Driver->SetTranslation(Driver->RowOf("b.txt"), QString::fromUtf8("同")));
        QVERIFY(Driver->SetTranslation(Driver->RowOf("c.txt"), QString::fromUtf8("丙")));
        QTRY_COMPARE(ColourOf(Driver->RowOf("a.txt")), Red);
        // The translations were typed: the rows still say they were never translated.
        const QStringList before = Driver->StoredStatuses();

        Answers->NextAnswer = yes ? Prompts::Answer::Yes : Prompts::Answer::No;
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Shown.size(), 1);
        const Prompts::Prompt& asked = Answers->Shown[0];
        QCOMPARE(asked.Title, QString::fromUtf8("提示"));
        QCOMPARE(asked.Text,
            QString::fromUtf8(
                "2 个条目的新名称有问题(已标红),这些条目不会重命名。是否重命名其余条目?"));
        QCOMPARE(asked.Choice, Prompts::Buttons::YesNo);
        QVERIFY(asked.Default == Prompts::Answer::Yes);
        QCOMPARE(Driver->StoredStatuses(), yes ? statuses : before);
        QTRY_COMPARE(Driver->Statuses(), statuses);
        QCOMPARE(SnapshotTree(tree.Path()), Tree(after));
    }

    // A row "重命名" renamed is done: it shows the name it has now in grey, the checks pass it
    // over (its name is on the disk now, and is its own), and a second "重命名" leaves it alone
    // without a question. The undo makes it a row to rename again.
    void ARenamedRowIsDoneUntilItsUndo()
    {
        TempFolder tree;
        ListTranslatedPair(tree);
        if (QTest::currentTestFailed())
            return;
        const int a = Driver->RowOf("a.txt");
        const int b = Driver->RowOf("b.txt");
        const QStringList renamed { "list/", "list/甲.txt=A", "list/乙.txt=B" };
        const QStringList done { "a.txt=成功", "b.txt=成功" };

        for (int apply = 0; apply < 2; ++apply) {
            Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
            QVERIFY(Driver->WaitForRenaming());
            QVERIFY(Driver->WaitForNameChecks());
            QCOMPARE(Answers->Texts(), QStringList());
            QCOMPARE(SnapshotTree(tree.Path()), Tree(renamed));
            QCOMPARE(Driver->StoredStatuses(), done);
            QCOMPARE(NewNames(),
                QStringList({ QString::fromUtf8("甲.txt"), QString::fromUtf8("乙.txt") }));
            QCOMPARE(ColourOf(a), Grey);
            QCOMPARE(ColourOf(b), Grey);
        }

        Answers->NextAnswer = Prompts::Answer::Yes;
        // Ctrl+Z, without the key: the settings window closed last keeps the offscreen focus.
        emit Window->findChild<QShortcut*>()->activated();
        QVERIFY(Driver->WaitForRenaming());
        QVERIFY(Driver->WaitForNameChecks());
        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(SnapshotTree(tree.Path()), Tree({ "list/", "list/a.txt=A", "list/b.txt=B" }));
        QCOMPARE(NewNameOf(a), QString::fromUtf8("甲.txt"));
        QCOMPARE(ColourOf(a), Black);
        QCOMPARE(ColourOf(b), Black);
    }

    // Another program makes and removes entries in a listed folder: the row whose new name they
    // take turns red, and back.
    void AnEntryMadeAfterListingTurnsItsRowRed()
    {
        TempFolder tree;
        tree.MakeFile("list/a.txt", "A");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(SaveTemplateInTheSettingsWindow(QString::fromUtf8("{翻}")));
        const int a = Driver->RowOf("a.txt");
        QVERIFY(Driver->SetTranslation(a, QString::fromUtf8("甲")));
        QVERIFY(Driver->WaitForNameChecks());
        QCOMPARE(ColourOf(a), Black);

        const std::string made = tree.MakeFile("list/甲.txt", "other");
        QTRY_COMPARE(ColourOf(a), Red);
        QCOMPARE(ToolTipOf(a), QString::fromUtf8("已存在同名条目"));
        QCOMPARE(std::remove(made.c_str()), 0);
        QTRY_COMPARE(ColourOf(a), Black);
    }

    // The folders are listed again before the question: the rows it counts are the rows shown
    // red while it is open, even when the disk changed a moment before "重命名".
    void TheQuestionCountsTheRowsShownRed()
    {
        TempFolder tree;
        ListTranslatedPair(tree);
        if (QTest::currentTestFailed())
            return;
        const int a = Driver->RowOf("a.txt");
        const std::string taken = tree.MakeFile("list/甲.txt", "other");
        QTRY_COMPARE(ColourOf(a), Red);

        // "甲.txt" is gone and "乙.txt" is there, with no event handled in between.
        QCOMPARE(std::remove(taken.c_str()), 0);
        tree.MakeFile("list/乙.txt", "other");
        QStringList redWhenAsked;
        Answers->WhenAsked = [&](const Prompts::Prompt&) {
            for (int row = 0; row < Driver->Model()->rowCount(); ++row) {
                if (ColourOf(row) == Red)
                    redWhenAsked.append(Driver->RowTexts(row)[Column::OldName]);
            }
        };
        Answers->NextAnswer = Prompts::Answer::No;
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Texts(),
            QStringList(QString::fromUtf8(
                "1 个条目的新名称有问题(已标红),这些条目不会重命名。是否重命名其余条目?")));
        QCOMPARE(redWhenAsked, QStringList("b"));
    }

private:
    QString NewNameOf(int row) const { return Driver->RowTexts(row)[Column::NewName]; }

    // "a.txt" and "b.txt" listed, translated "甲" and "乙", with the template "{翻}".
    void ListTranslatedPair(const TempFolder& tree)
    {
        tree.MakeFile("list/a.txt", "A");
        tree.MakeFile("list/b.txt", "B");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QVERIFY(SaveTemplateInTheSettingsWindow(QString::fromUtf8("{翻}")));
        QVERIFY(Driver->SetTranslation(Driver->RowOf("a.txt"), QString::fromUtf8("甲")));
        QVERIFY(Driver->SetTranslation(Driver->RowOf("b.txt"), QString::fromUtf8("乙")));
    }

    QStringList NewNames() const
    {
        QStringList names;
        for (int row = 0; row < Driver->Model()->rowCount(); ++row)
            names.append(NewNameOf(row));
        return names;
    }

    // The cell's text colour; black where the grid keeps its own.
    QColor ColourOf(int row) const
    {
        const QVariant colour
            = Driver->Model()->index(row, Column::NewName).data(Qt::ForegroundRole);
        return colour.isValid() ? colour.value<QBrush>().color() : Black;
    }

    QString ToolTipOf(int row) const
    {
        return Driver->Model()->index(row, Column::NewName).data(Qt::ToolTipRole).toString();
    }

    // Opens the settings window from the menu, types the template and confirms, as the person
    // at the desk does.
    bool SaveTemplateInTheSettingsWindow(const QString& nameTemplate)
    {
        bool saved = false;
        QTimer::singleShot(0, this, [&] {
            auto* settings = qobject_cast<rg_shzhchk*>(QApplication::activeModalWidget());
            if (!settings) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            auto* edit = settings->findChild<QLineEdit*>("TemplateEdit");
            edit->setText(nameTemplate);
            QTest::mouseClick(settings->findChild<QPushButton*>("ConfirmButton"), Qt::LeftButton);
            saved = !settings->isVisible();
            if (!saved)
                settings->close();
        });
        Window->OnMenuCommand(rg_wdzhchk::SettingsCommand);
        return saved && Config->Settings().Values().NameTemplate == nameTemplate.toStdString();
    }
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<NewNameColumnTest>(argc, argv);
}

#include "new_name_column_test.moc"
