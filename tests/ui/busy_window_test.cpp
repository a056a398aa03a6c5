#include "WindowDriver.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournalFolder.h"
#include "support/IsolatedUserFolders.h"
#include "support/StandInService.h"
#include "support/TreeSnapshot.h"
#include "ui/grid/FileGrid.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QComboBox>
#include <QtTest>

#include <memory>
#include <string>

using talvik::test::AnsweredPrompts;
using talvik::test::DropUriList;
using talvik::test::IsolatedUserFolders;
using talvik::test::JournalFolderOf;
using talvik::test::ShortPauses;
using talvik::test::SnapshotTree;
using talvik::test::StandInAnswer;
using talvik::test::StandInKind;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;
using talvik::test::WindowDriver;

namespace {

const QString BusyRenaming = QString::fromUtf8("正在重命名,请稍候完成后再操作。");
const QString BusyTranslating = QString::fromUtf8("正在翻译,请先停止翻译或等待翻译完毕。");

// Files "f0.txt" ... in the folder "list", each holding its number.
void MakeFiles(const TempFolder& tree, int count)
{
    for (int file = 0; file < count; ++file)
        tree.MakeFile("list/f" + std::to_string(file) + ".txt", std::to_string(file));
}

} // namespace

// What may run at the same time. While names are applied (or undone) every command that would
// change the list or start another job is refused with one text, and the settings, the language
// lists and "停止" stay available; while a translation runs, the applies and the undo are refused.
// Closing the window during an apply ends it properly.
//
// A rename job counts as running until the window has handled its end, which happens only in the
// event loop; so commands given before the test returns to the loop meet the job for certain.
class BusyWindowTest : public talvik::test::WindowTest {
    Q_OBJECT
public:
    explicit BusyWindowTest(const IsolatedUserFolders& folders)
        : WindowTest(&folders)
    {
    }

private slots:
    void init()
    {
        PrepareTest();
        Config->Write(Credentials("[CONFIG]\r\nSAVE=新_{原}\r\n"));
        OpenWindow();
        ActivateWindow();
    }

    void cleanup() { CloseWindow(); }

    void CommandsDuringAnApplyAreRefused()
    {
        TempFolder tree;
        MakeFiles(tree, 200);
        tree.MakeFile("other/x.txt");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        const auto generation = Window->FileStore()->Generation();
        const std::size_t requests = Service->RequestCount();

        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QVERIFY(Window->IsRenaming());
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        Window->OnMenuCommand(rg_wdzhchk::SaveAsCommand);
        Window->OnMenuCommand(rg_wdzhchk::ClearCommand);
        QTest::mouseClick(Driver->Button("BrowseButton"), Qt::LeftButton);
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        Window->OnUndoKey();
        QCOMPARE(Answers->Texts(), QStringList(6, BusyRenaming));
        for (const Prompts::Prompt& prompt : Answers->Shown)
            QCOMPARE(prompt.Title, QString::fromUtf8("提示"));
        QCOMPARE(Answers->FolderTitles.size(), 1); // the folder's own choice

        // A drop is taken from the file manager and refused once it is over.
        QVERIFY(DropUriList(Driver->Grid()->viewport(), "file://" + tree / "other" + "\r\n"));
        // "停止" and the language lists work and say nothing.
        QTest::mouseClick(Driver->Button("StopButton"), Qt::LeftButton);
        QTest::keyClick(Window->findChild<QComboBox*>("TargetLanguageBox"), Qt::Key_Down);
        QVERIFY(Config->Text().find("TO=1\r\n") != std::string::npos);
        // The settings window opens.
        QVERIFY(talvik::test::OpensModal<rg_shzhchk>(
            [this] { Window->OnMenuCommand(rg_wdzhchk::SettingsCommand); }));

        QVERIFY(Driver->WaitForRenaming());
        QTRY_COMPARE(Answers->Texts(), QStringList(7, BusyRenaming));
        // The one apply renamed every entry, "停止" notwithstanding; nothing else ran.
        QCOMPARE(Window->FileStore()->Generation(), generation);
        QCOMPARE(Service->RequestCount(), requests);
        QTRY_COMPARE(Driver->Statuses().filter(QString::fromUtf8("=成功")).size(), 200);
        QVERIFY(tree.Exists("list/新_f0.txt"));
        QVERIFY(tree.Exists("list/新_f199.txt"));
        QVERIFY(!tree.Exists("list/新_新_f0.txt"));
        QCOMPARE(talvik::ListJournals(JournalFolderOf(*Folders)).size(), 1u);

        // Afterwards the same commands run again.
        Window->OnMenuCommand(rg_wdzhchk::ClearCommand);
        QTRY_COMPARE(Driver->Model()->rowCount(), 0);
        QCOMPARE(Answers->Shown.size(), 7);
    }

    void AppliesAndUndoDuringATranslationAreRefused()
    {
        TempFolder tree;
        MakeFiles(tree, 3);
        tree.MakeFile("other/x.txt");
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        Service->Script({ StandInAnswer::Of(StandInKind::Hold) });
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Service->HeldCount(), 1u);

        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        Window->OnMenuCommand(rg_wdzhchk::SaveAsCommand);
        QTest::keyClick(Driver->Grid(), Qt::Key_Z, Qt::ControlModifier);
        Window->OnUndoKey();
        QCOMPARE(Answers->Texts(), QStringList(4, BusyTranslating));
        QCOMPARE(Answers->FolderTitles.size(), 1); // the folder's own choice
        QVERIFY(!Window->IsRenaming());
        QVERIFY(tree.Exists("list/f0.txt"));

        // The folder button, drops and "清空" work as ever; the run lets the new list be.
        QVERIFY(DropUriList(Driver->Grid()->viewport(), "file://" + tree / "other" + "\r\n"));
        QVERIFY(Driver->WaitForList());
        QCOMPARE(Driver->StoredStatuses(), QStringList { QString::fromUtf8("x.txt=未翻译") });
        Window->OnMenuCommand(rg_wdzhchk::ClearCommand);
        QTRY_COMPARE(Driver->Model()->rowCount(), 0);
        QCOMPARE(Answers->Shown.size(), 4);
        Service->ReleaseHeld();
        // The run's list was replaced before its rows were all translated.
        QTRY_COMPARE(Answers->Texts().last(), QString::fromUtf8("列表已更换,翻译未完成"));
        QVERIFY(talvik::ListJournals(JournalFolderOf(*Folders)).empty());
    }

    void ClosingDuringAnApplyEndsItsJournal()
    {
        constexpr int Files = 20000;
        TempFolder tree;
        MakeFiles(tree, Files);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        // Closed once the apply has begun (its journal is written before the first rename), most
        // likely long before its end; any moment must do.
        QVERIFY(talvik::test::WaitUntil(
            [this] { return !talvik::ListJournals(JournalFolderOf(*Folders)).empty(); }));
        QVERIFY(Window->close());
        QVERIFY(!Window->IsRenaming());
        Driver.reset();
        Window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(Answers->Shown.isEmpty());

        // The journal came to its end, with a record for every rename that was done.
        const auto journals = talvik::ListJournals(JournalFolderOf(*Folders));
        QCOMPARE(journals.size(), 1u);
        const auto journal = talvik::ReadJournal({ JournalFolderOf(*Folders), journals[0].Name });
        QVERIFY_RESULT(journal);
        QVERIFY(journal.Value().Finished);
        const auto interrupted = talvik::FindInterruptedJournals(JournalFolderOf(*Folders));
        QVERIFY(interrupted && interrupted.Value().Journals.empty());
        std::size_t recorded = 0;
        for (const talvik::EntryRecord& record : journal.Value().Records)
            recorded += record.Kind == talvik::RecordKind::Done ? 1 : 0;
        // Every file is there under one of its two names, with its contents.
        std::size_t renamed = 0;
        const auto files = SnapshotTree(tree / "list");
        QCOMPARE(files.size(), std::size_t(Files));
        for (int file = 0; file < Files; ++file) {
            const std::string name = "f" + std::to_string(file) + ".txt";
            const auto found = files.find(name);
            const auto renamedFile = files.find("新_" + name);
            QVERIFY((found != files.end()) != (renamedFile != files.end()));
            renamed += renamedFile != files.end() ? 1 : 0;
            QCOMPARE((found != files.end() ? found : renamedFile)->second,
                "file:" + std::to_string(file));
        }
        QCOMPARE(recorded, renamed);
    }

private:
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<BusyWindowTest>(argc, argv);
}

#include "busy_window_test.moc"
