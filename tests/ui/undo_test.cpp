#include "GridCells.h"
#include "WindowDriver.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"
#include "support/IsolatedUserFolders.h"
#include "support/JournaledPlan.h"
#include "support/TreeSnapshot.h"
#include "ui/grid/FileGrid.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using talvik::test::AnsweredPrompts;
using talvik::test::IsolatedUserFolders;
using talvik::test::JournalFolderOf;
using talvik::test::SnapshotTree;
using talvik::test::TempFolder;
using talvik::test::TestConfig;
using talvik::test::Tree;
using talvik::test::WindowDriver;
namespace Column = talvik::test::Column;
using talvik::test::Black;
using talvik::test::Red;

namespace {

const QString NothingToUndo = QString::fromUtf8("没有可以撤销的重命名。");

// Ctrl+Z's question: when (local time) and where the apply was, and how many entries it renamed.
bool IsUndoQuestion(const QString& text, const std::string& folder, int count)
{
    const QRegularExpression question(QString::fromUtf8(
        "^撤销 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 在 %1 的重命名\\? ?\\(共 %2 个条目\\)$")
                                          .arg(QRegularExpression::escape(
                                              QString::fromStdString(folder)))
                                          .arg(count));
    return question.match(text).hasMatch();
}
const QString Undone = QString::fromUtf8("已撤销");

// Three files and the names an apply gives them.
const QStringList Listed { "list/", "list/a.txt=A", "list/b.txt=B", "list/c.txt=C" };
const QStringList Applied { "list/", "list/甲.txt=A", "list/乙.txt=B", "list/丙.txt=C" };

void MakeTree(const TempFolder& tree, const QStringList& entries)
{
    for (const auto& [path, contents] : Tree(entries)) {
        if (contents == "folder")
            tree.MakeFolder(path);
        else
            tree.MakeFile(path, contents.substr(5));
    }
}

} // namespace

// Ctrl+Z after an apply, in the same session and after a restart, and the offer at start to undo
// an apply an earlier run left unfinished: the questions, the names on the disk, the rows' marks,
// and what is said when something cannot be undone.
class UndoTest : public talvik::test::WindowTest {
    Q_OBJECT
public:
    explicit UndoTest(const IsolatedUserFolders& folders)
        : WindowTest(&folders)
    {
    }

private slots:
    void init()
    {
        PrepareTest();
        Config->Write(Credentials("[CONFIG]\r\nSAVE={翻}\r\n"));
    }

    void cleanup() { CloseWindow(); }

    void CtrlZAsksAndTakesTheApplyBack()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        // One entry renamed by hand in between fails alone and is left as it is.
        QCOMPARE(std::rename((tree / "list/乙.txt").c_str(), (tree / "list/moved.txt").c_str()), 0);

        Answers->NextAnswer = Prompts::Answer::Yes;
        QTest::keyClick(Driver->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Shown.size(), 1);
        const Prompts::Prompt& question = Answers->Shown[0];
        QCOMPARE(question.Title, QString::fromUtf8("提示"));
        QVERIFY2(IsUndoQuestion(question.Text, tree / "list", 3), qPrintable(question.Text));
        QVERIFY(question.Choice == Prompts::Buttons::YesNo);
        QVERIFY(question.Default == Prompts::Answer::Yes);
        QCOMPARE(question.Owner, Window.get());

        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()),
            Tree({ "list/", "list/a.txt=A", "list/moved.txt=B", "list/c.txt=C" }));
        QTRY_COMPARE(Driver->Statuses(),
            QStringList(
                { "a.txt=" + Undone, QString::fromUtf8("b.txt=撤销失败:2"), "c.txt=" + Undone }));
        QCOMPARE(Driver->StatusColour(0), Black);
        QCOMPARE(Driver->StatusColour(1), Red);
        QCOMPARE(Window->StatusPartText(4), QString("3"));
        // The failure is on its row: no box besides the question.
        QCOMPARE(Answers->Shown.size(), 1);

        // Undone already: there is nothing left to undo.
        QTest::keyClick(Driver->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Texts().last(), NothingToUndo);
        QCOMPARE(Answers->Shown.last().Title, QString::fromUtf8("提示"));
        QVERIFY(Answers->Shown.last().Choice == Prompts::Buttons::Ok);
    }

    // A cycle of six names goes through a temporary name or exchanges: the question and the
    // status bar count the six entries, never the steps.
    void ASwapIsCountedInEntries()
    {
        TempFolder tree;
        CreateWindow();
        const QStringList names { "a", "b", "c", "d", "e", "f" };
        QStringList listed { "list/" };
        for (const QString& name : names)
            listed.append("list/" + name + ".txt=" + name.toUpper());
        MakeTree(tree, listed);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        for (qsizetype at = 0; at < names.size(); ++at)
            QVERIFY(Driver->SetTranslation(
                Driver->RowOf(names[at] + ".txt"), names[(at + 1) % names.size()]));
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QVERIFY(Answers->Shown.isEmpty());
        QCOMPARE(SnapshotTree(tree / "list"),
            Tree({ "a.txt=F", "b.txt=A", "c.txt=B", "d.txt=C", "e.txt=D", "f.txt=E" }));
        QCOMPARE(Window->StatusPartText(4), QString("6"));

        Answers->NextAnswer = Prompts::Answer::Yes;
        QTest::keyClick(Driver->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Shown.size(), 1);
        QVERIFY2(IsUndoQuestion(Answers->Shown[0].Text, tree / "list", 6),
            qPrintable(Answers->Shown[0].Text));
        QCOMPARE(SnapshotTree(tree.Path()), Tree(listed));
        QCOMPARE(Window->StatusPartText(4), QString("6"));
    }

    void NoKeepsTheNamesAndTheApplyUndoable()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        Answers->NextAnswer = Prompts::Answer::No;
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Shown.size(), 1);
        QVERIFY(!Window->IsRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Applied));

        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Listed));
    }

    void TheQuestionsBoxAnswersYesToEnter()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        // The real message box, answered with the keyboard once it is up.
        Answers.reset();
        QString text;
        bool yesIsDefault = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            look.stop();
            // The box breaks its text between words itself; a break stands for a blank or nothing.
            text = box->text().replace('\n', ' ');
            yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
            QTest::keyClick(box, Qt::Key_Return);
        });
        look.start(10);
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        Answers = std::make_unique<AnsweredPrompts>();
        QVERIFY2(IsUndoQuestion(text, tree / "list", 3), qPrintable(text));
        QVERIFY(yesIsDefault);
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Listed));
    }

    void CtrlZInACellEditorIsTheEditorsOwn()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        QLineEdit* editor = Driver->OpenEditor(0, Column::TranslatedName);
        QVERIFY(editor && editor->hasFocus());
        QTest::keyClicks(editor, "xyz");
        const QString typed = editor->text();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(editor->text() != typed);
        // The key never reached the window: no undo was looked for.
        QVERIFY(!Window->IsRenaming());
        QVERIFY(Answers->Shown.isEmpty());
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Applied));
    }

    void NothingToUndoSaysSo()
    {
        CreateWindow();
        QTest::keyClick(Driver->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Texts(), QStringList { NothingToUndo });
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("提示"));
    }

    void AfterARestartTheJournalAloneIsUndone()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        Driver.reset();
        Window.reset();

        // A new window lists the renamed folder: rows 1 to 3 again, but not the apply's rows.
        CreateWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        Answers->NextAnswer = Prompts::Answer::Yes;
        QTest::keyClick(Driver->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Texts().size(), 1);
        QVERIFY2(
            IsUndoQuestion(Answers->Texts()[0], tree / "list", 3), qPrintable(Answers->Texts()[0]));
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Listed));
        QCOMPARE(Driver->StoredStatuses(),
            QStringList({ "丙.txt=未翻译", "乙.txt=未翻译", "甲.txt=未翻译" }));
        QCOMPARE(Answers->Shown.size(), 1);
    }

    void AFreshListIsNotMarked()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        // The same folder listed again: a new list, which the undo does not touch.
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Listed));
        QCOMPARE(Driver->StoredStatuses(),
            QStringList({ "丙.txt=未翻译", "乙.txt=未翻译", "甲.txt=未翻译" }));
    }

    void WhatCannotBeUndoneIsListed()
    {
        // A journal from an earlier run: one rename it did is there to take back, the other's
        // entry is gone, and one of its lines cannot be read.
        TempFolder tree;
        MakeTree(tree, { "list/", "list/甲.txt=A" });
        QVERIFY(QDir().mkpath(QString::fromStdString(JournalFolderOf(*Folders))));
        const std::string folder = tree / "list";
        std::ofstream(JournalFolderOf(*Folders) + "/00000001-rename.txt", std::ios::binary)
            << "talvik-journal\t1\nkind\trename\nstarted\t2024-05-12T06:23:01Z\nentries\t2\n"
            << "plan\t0\t1\t" << folder << "\ta.txt\t甲.txt\n"
            << "plan\t1\t2\t" << folder << "\tb.txt\t乙.txt\n"
            << "done\t0\ndone\t1\nno such record\nend\n";
        CreateWindow();
        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        QVERIFY2(IsUndoQuestion(Answers->Texts().value(0), folder, 2),
            qPrintable(Answers->Texts().value(0)));
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree({ "list/", "list/a.txt=A" }));
        QCOMPARE(Answers->Shown.size(), 2);
        const QString report = Answers->Shown[1].Text;
        QVERIFY2(report.contains(
                     QString::fromStdString(folder) + QString::fromUtf8("/乙.txt (撤销失败:2)")),
            qPrintable(report));
        QVERIFY2(
            report.contains(QString::fromUtf8("00000001-rename.txt 第 9 行")), qPrintable(report));
    }

    void AnUnfinishedApplyIsOfferedAtStart_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void AnUnfinishedApplyIsOfferedAtStart()
    {
        QFETCH(bool, yes);
        TempFolder tree;
        MakeTree(tree, Listed);
        CutOffApply(tree);
        const QStringList cutOff { "list/", "list/a.txt=A", "list/乙.txt=B", "list/丙.txt=C" };
        QCOMPARE(SnapshotTree(tree.Path()), Tree(cutOff));

        Answers->NextAnswer = yes ? Prompts::Answer::Yes : Prompts::Answer::No;
        CreateWindow();
        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("提示"));
        QCOMPARE(Answers->Shown[0].Text,
            QString::fromUtf8(
                "上次的重命名没有完成(已完成 2/3 个条目)。\n是否撤销已完成的重命名?"));
        QVERIFY(Answers->Shown[0].Choice == Prompts::Buttons::YesNo);
        QVERIFY(Answers->Shown[0].Default == Prompts::Answer::Yes);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(yes ? Listed : cutOff));
        QCOMPARE(Answers->Shown.size(), 1);
        const auto interrupted = talvik::FindInterruptedJournals(JournalFolderOf(*Folders));
        QVERIFY(interrupted && interrupted.Value().Journals.empty());

        // Not offered again at the next start.
        Driver.reset();
        Window.reset();
        CreateWindow();
        QCOMPARE(Answers->Shown.size(), 1);
        // Declined, it is still the last apply, which Ctrl+Z takes back.
        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        if (yes) {
            QCOMPARE(Answers->Texts().last(), NothingToUndo);
            return;
        }
        QVERIFY2(IsUndoQuestion(Answers->Texts().last(), tree / "list", 2),
            qPrintable(Answers->Texts().last()));
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Listed));
    }

    void AnUnfinishedUndoIsOfferedToBeFinished()
    {
        TempFolder tree;
        CreateWindow();
        ApplyToList(tree);
        Driver.reset();
        Window.reset();
        // The undo took back the first of the three renames, then the program was killed.
        const auto journals = talvik::ListJournals(JournalFolderOf(*Folders));
        QCOMPARE(journals.size(), 1u);
        const std::string folder = tree / "list";
        {
            auto undo
                = talvik::RenameJournal::BeginUndo(JournalFolderOf(*Folders), journals[0].Name,
                    { { 2, { 1, folder, "甲.txt", "a.txt" }, std::nullopt },
                        { 1, { 2, folder, "乙.txt", "b.txt" }, std::nullopt },
                        { 0, { 3, folder, "丙.txt", "c.txt" }, std::nullopt } });
            QVERIFY_RESULT(undo);
            QCOMPARE(std::rename((folder + "/甲.txt").c_str(), (folder + "/a.txt").c_str()), 0);
            QVERIFY_RESULT(undo.Value().Done(0));
        }

        Answers->NextAnswer = Prompts::Answer::Yes;
        CreateWindow();
        QCOMPARE(Answers->Texts(),
            QStringList {
                QString::fromUtf8("上次的撤销没有完成(已完成 1/3 个条目)。\n是否完成撤销?") });
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Listed));
        QCOMPARE(Answers->Shown.size(), 1);
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(Answers->Texts().last(), NothingToUndo);
    }

    // Two windows share the journal folder: Ctrl+Z in either names the apply it would take back,
    // the newest first, then the one before it, and each is taken back in its own folder.
    void TwoWindowsEachCtrlZNamesTheApplyItTakesBack()
    {
        TempFolder first;
        TempFolder second;
        CreateWindow();
        ApplyToList(first);
        rg_wdzhchk other(Config->Settings());
        WindowDriver otherDriver(other);
        QVERIFY(other.CreateMainWindow());
        QVERIFY(otherDriver.WaitForStartOffers());
        MakeTree(second, Listed);
        QVERIFY(otherDriver.ListFolder(*Answers, second / "list"));
        for (int row = 0; row < 3; ++row)
            QVERIFY(otherDriver.SetTranslation(row, QString::fromUtf8("译%1").arg(row)));
        other.OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(otherDriver.WaitForRenaming());
        const auto secondApplied = SnapshotTree(second.Path());
        QVERIFY(secondApplied != Tree(Listed));

        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnUndoKey();
        QVERIFY(Driver->WaitForRenaming());
        QVERIFY(Driver->WaitForRenaming());
        QVERIFY2(IsUndoQuestion(Answers->Texts().value(0), second / "list", 3),
            qPrintable(Answers->Texts().value(0)));
        QCOMPARE(SnapshotTree(second.Path()), Tree(Listed));
        QCOMPARE(SnapshotTree(first.Path()), Tree(Applied));

        other.OnUndoKey();
        QVERIFY(otherDriver.WaitForRenaming());
        QVERIFY(otherDriver.WaitForRenaming());
        QVERIFY2(IsUndoQuestion(Answers->Texts().value(1), first / "list", 3),
            qPrintable(Answers->Texts().value(1)));
        QCOMPARE(SnapshotTree(first.Path()), Tree(Listed));
        QCOMPARE(Answers->Shown.size(), 2);
    }

    // Closing the window during a long undo stops it after the entry it is renaming; the next
    // start offers to finish it, and finishing it gives back every name.
    void ClosingDuringAnUndoStopsItToBeFinishedLater()
    {
        constexpr int Count = 20000;
        TempFolder tree;
        tree.MakeFolder("many");
        for (int i = 0; i < Count; ++i)
            tree.MakeFile("many/f" + std::to_string(i), std::to_string(i));
        const auto listed = SnapshotTree(tree.Path());
        CreateWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "many"));
        for (int row = 0; row < Count; ++row)
            QVERIFY(Driver->SetTranslation(row, QString::fromUtf8("译%1").arg(row)));
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QVERIFY(SnapshotTree(tree.Path()) != listed);

        Answers->NextAnswer = Prompts::Answer::Yes;
        Window->OnUndoKey();
        // The question is answered at once, and the undo starts with the answer.
        QTRY_COMPARE(Answers->Shown.size(), 1);
        QVERIFY(Window->IsRenaming());
        Driver.reset();
        Window.reset();

        const auto interrupted = talvik::FindInterruptedJournals(JournalFolderOf(*Folders));
        QVERIFY_RESULT(interrupted);
        QCOMPARE(interrupted.Value().Journals.size(), std::size_t(1));
        QVERIFY(interrupted.Value().Journals[0].Kind == talvik::JournalKind::Undo);
        QVERIFY(interrupted.Value().Journals[0].Done < std::size_t(Count));
        CreateWindow();
        QCOMPARE(Answers->Shown.size(), 2);
        QVERIFY(Answers->Texts()[1].startsWith(QString::fromUtf8("上次的撤销没有完成")));
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), listed);
    }

private:
    void CreateWindow()
    {
        OpenWindow({});
        ActivateWindow();
    }

    // Lists the three files, gives them their translations and applies them in place.
    void ApplyToList(const TempFolder& tree)
    {
        MakeTree(tree, Listed);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        const std::pair<const char*, const char*> translations[]
            = { { "a.txt", "甲" }, { "b.txt", "乙" }, { "c.txt", "丙" } };
        for (const auto& [name, translation] : translations)
            QVERIFY(Driver->SetTranslation(
                Driver->RowOf(QString::fromUtf8(name)), QString::fromUtf8(translation)));
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Driver->WaitForRenaming());
        QCOMPARE(SnapshotTree(tree.Path()), Tree(Applied));
        QVERIFY(Answers->Shown.isEmpty());
    }

    // An apply of three renames cut off after the second, as a program that was killed leaves it:
    // the journal has no end and no lock.
    void CutOffApply(const TempFolder& tree)
    {
        const std::string folder = tree / "list";
        const std::vector<talvik::PlannedRename> plan { { 3, folder, "c.txt", "丙.txt" },
            { 2, folder, "b.txt", "乙.txt" }, { 1, folder, "a.txt", "甲.txt" } };
        auto journal = talvik::RenameJournal::Begin(
            JournalFolderOf(*Folders), talvik::JournalKind::Rename, talvik::test::Steps(plan));
        QVERIFY_RESULT(journal);
        for (const std::size_t position : { 0u, 1u }) {
            const talvik::PlannedRename& rename = plan[position];
            QCOMPARE(std::rename(
                         (folder + "/" + rename.From).c_str(), (folder + "/" + rename.To).c_str()),
                0);
            QVERIFY_RESULT(journal.Value().Done(position));
        }
    }
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<UndoTest>(argc, argv);
}

#include "undo_test.moc"
