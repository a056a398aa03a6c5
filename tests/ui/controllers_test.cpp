#include "WindowDriver.h"
#include "WindowTestSupport.h"
#include "engine/store/FileList.h"
#include "support/StandInDeepL.h"
#include "support/StandInService.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "ui/jobs/CommandArbiter.h"
#include "ui/jobs/ListingController.h"
#include "ui/jobs/RenameController.h"
#include "ui/jobs/TranslationController.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <system_error>

using talvik::test::AnsweredPrompts;
using talvik::test::IsolatedUserFolders;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;

namespace {

// The exact texts the arbiter refuses with; tests compare them with what Answers recorded.
const QString BusyRenaming = QString::fromUtf8("正在重命名,请稍候完成后再操作。");
const QString BusyTranslating = QString::fromUtf8("正在翻译,请先停止翻译或等待翻译完毕。");

// One entry per name, each in "/data" and marked not translated. The list's rows count from 1, so
// List->Read(1) returns the first name.
std::vector<talvik::FileEntry> Named(std::initializer_list<const char*> names)
{
    std::vector<talvik::FileEntry> entries;
    for (const char* name : names) {
        talvik::FileEntry& entry = entries.emplace_back();
        entry.Status = talvik::StatusNotTranslated;
        entry.Directory = "/data";
        entry.OldName = name;
    }
    return entries;
}

} // namespace

// The jobs' controllers on their own, without the window: each refuses what the arbiter refuses,
// runs its job off the window's thread, and says what the window would show.
class ControllersTest : public QObject {
    Q_OBJECT
public:
    // Only a reference is kept, so the folders passed in must outlive the test object.
    explicit ControllersTest(const IsolatedUserFolders& folders)
        : Folders(folders)
    {
    }

private slots:
    void init()
    {
        talvik::test::ForgetJournals(Folders);
        Arbiter = std::make_unique<CommandArbiter>();
        // A service of each test's own: a held request, once let go, lets every later one pass.
        Service = std::make_unique<StandInService>();
        Config = std::make_unique<TestConfig>(Service->Endpoint());
        Config->Write("[API]\r\nID=" + Service->AppId() + "\r\nKEY=" + Service->AppKey()
            + "\r\n[CONFIG]\r\nSAVE={翻}\r\n");
        Answers = std::make_unique<AnsweredPrompts>();
        List = std::make_shared<talvik::FileList>();
    }

    // The arbiter is not reset here; the next init replaces it.
    void cleanup()
    {
        Answers.reset();
        Config.reset();
        List.reset();
        Service.reset();
    }

    // Each row gives a command, which jobs are running, and the expected refusal, where empty
    // means allowed. A rename blocks the folder picker, drops, translate, save-as and undo. A
    // translation blocks renaming in place but lets the folder picker, drops, clear and another
    // translate through. With both jobs running, undo reports the rename.
    void TheArbiterAnswersFromOneTable_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("renaming");
        QTest::addColumn<bool>("translating");
        QTest::addColumn<QString>("refusal");
        // Commands are stored as int because the QTest column is declared as int.
        const auto row = [](const char* name, Command command, bool renaming, bool translating,
                             const QString& refusal) {
            QTest::newRow(name) << int(command) << renaming << translating << refusal;
        };
        row("folder, idle", Command::ChooseFolder, false, false, {});
        row("folder, renaming", Command::ChooseFolder, true, false, BusyRenaming);
        row("folder, translating", Command::ChooseFolder, false, true, {});
        row("drop, renaming", Command::DropFiles, true, false, BusyRenaming);
        row("drop, translating", Command::DropFiles, false, true, {});
        row("clear, translating", Command::ClearList, false, true, {});
        row("translate, renaming", Command::Translate, true, false, BusyRenaming);
        row("translate, translating", Command::Translate, false, true, {});
        row("rename, translating", Command::RenameInPlace, false, true, BusyTranslating);
        row("save as, renaming", Command::SaveAs, true, false, BusyRenaming);
        row("undo, both", Command::Undo, true, true, BusyRenaming);
        row("undo, idle", Command::Undo, false, false, {});
    }

    void TheArbiterAnswersFromOneTable()
    {
        QFETCH(int, command);
        QFETCH(bool, renaming);
        QFETCH(bool, translating);
        QFETCH(QString, refusal);
        if (renaming)
            Arbiter->Begin(Job::Renaming);
        if (translating)
            Arbiter->Begin(Job::Translating);
        // RefusalReason returns null when the command is allowed, which is compared as an empty
        // QString.
        const char* reason = Arbiter->RefusalReason(static_cast<Command>(command));
        QCOMPARE(reason == nullptr ? QString() : QString::fromUtf8(reason), refusal);

        // The one call a controller makes says the refusal itself (a drop's once it is over).
        QCOMPARE(Arbiter->MayRun(static_cast<Command>(command), nullptr), refusal.isEmpty());
        const QStringList said = refusal.isEmpty() ? QStringList() : QStringList { refusal };
        QTRY_COMPARE(Answers->Texts(), said);

        // Once the jobs have ended, everything runs.
        Arbiter->End(Job::Renaming);
        Arbiter->End(Job::Translating);
        QVERIFY(Arbiter->MayRun(static_cast<Command>(command), nullptr));
        QTest::qWait(10);
        QCOMPARE(Answers->Texts(), said);
    }

    void ListingFillsTheListOffTheWindowsThread()
    {
        TempFolder tree;
        tree.MakeFile("top/a.txt");
        tree.MakeFile("top/sub/b.txt");
        ListingController listing(List, nullptr, *Arbiter);
        QSignalSpy chosen(&listing, &ListingController::FolderChosen);
        QSignalSpy finished(&listing, &ListingController::Finished);
        Answers->FolderAnswer = QString::fromStdString(tree / "top");
        listing.ChooseSourceFolder(true, false);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), QString::fromStdString(tree / "top"));
        QVERIFY(listing.IsCollecting() || finished.size() == 1);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!listing.IsCollecting());
        QCOMPARE(List->Count(), std::size_t(2));
        QCOMPARE(List->Roots(List->Generation())->front().Path, tree / "top");

        // A cancelled picker leaves the list as it is.
        Answers->FolderAnswer.clear();
        listing.ChooseSourceFolder(true, false);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen[1][0].toString(), QString());
        QCOMPARE(List->Count(), std::size_t(2));

        listing.ClearList();
        QCOMPARE(List->Count(), std::size_t(0));
    }

    // An empty FolderTitles shows the picker was never opened. The drop's refusal is not there
    // when ImportDroppedPaths returns (still 2 boxes) and appears later (3). The list keeps "kept"
    // throughout.
    void ListingIsRefusedWhileNamesAreApplied()
    {
        TempFolder tree;
        tree.MakeFile("top/a.txt");
        List->Replace(Named({ "kept" }));
        ListingController listing(List, nullptr, *Arbiter);
        Arbiter->Begin(Job::Renaming);
        Answers->FolderAnswer = QString::fromStdString(tree / "top");
        listing.ChooseSourceFolder(false, false);
        listing.ClearList();
        QCOMPARE(Answers->Texts(), (QStringList { BusyRenaming, BusyRenaming }));
        QVERIFY(Answers->FolderTitles.isEmpty());
        // A drop's refusal is said once the drop is over.
        listing.ImportDroppedPaths({ tree / "top" }, false, false);
        QCOMPARE(Answers->Shown.size(), 2);
        QTRY_COMPARE(Answers->Shown.size(), 3);
        QCOMPARE(List->Read(1)->OldName, std::string("kept"));
    }

    void ARunTranslatesAndSaysSo()
    {
        List->Replace(Named({ "a", "b" }));
        Run([](TranslationController&) {});
        QCOMPARE(Answers->Texts(), QStringList { talvik::test::RunDone(2) });
        QCOMPARE(List->Read(2)->TranslatedName, std::string("译:b"));
    }

    // The provider the file names takes the run: the line service hears nothing of it.
    void ARunGoesToTheChosenProvider()
    {
        talvik::test::StandInDeepL deepL;
        Config->Write(std::string("[CONFIG]\r\nPROVIDER=deepl\r\n[DEEPL]\r\nURL=") + deepL.BaseUrl()
            + "\r\nKEY=" + talvik::test::StandInDeepL::FreeKey + "\r\n");
        List->Replace(Named({ "a", "b" }));
        Run([](TranslationController&) {});
        QCOMPARE(Answers->Texts(), QStringList { talvik::test::RunDone(2) });
        QCOMPARE(List->Read(2)->TranslatedName, std::string("译:b"));
        QCOMPARE(deepL.Server().RequestCount(), 1u);
        QCOMPARE(Service->RequestCount(), 0u);
    }

    // A provider that lacks a setting it needs is not run; the box names the setting.
    void AProviderWithoutItsSettingsIsNotRun()
    {
        // The openai section has a URL but no MODEL. StartTranslation therefore emits no Started,
        // shows one error box naming the missing key, and leaves the row not translated.
        Config->Write("[CONFIG]\r\nPROVIDER=openai\r\n[OPENAI]\r\nURL=http://127.0.0.1:9/v1\r\n");
        List->Replace(Named({ "a" }));
        TranslationController translation(List, Config->Settings(), nullptr, *Arbiter);
        QSignalSpy started(&translation, &TranslationController::Started);
        translation.StartTranslation(AutoToChinese);
        QCOMPARE(started.size(), 0);
        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("错误"));
        QCOMPARE(Answers->Shown[0].Text, QString::fromUtf8("翻译服务未设置:模型 [OPENAI] MODEL"));
        QCOMPARE(List->Read(1)->Status, std::string(talvik::StatusNotTranslated));
    }

    void ARunOnAReplacedListSaysItDidNotFinish()
    {
        List->Replace(Named({ "a", "b" }));
        // The scripted Hold keeps the first request waiting. While it waits, the list is replaced,
        // so when the request is released the run ends with "list replaced" and the new row stays
        // untouched.
        Service->Script({ talvik::test::StandInAnswer::Of(talvik::test::StandInKind::Hold) });
        Run([this](TranslationController&) {
            QTRY_COMPARE(Service->HeldCount(), 1u);
            List->Replace(Named({ "new" }));
            Service->ReleaseHeld();
        });
        QCOMPARE(Answers->Texts(), QStringList { QString::fromUtf8("列表已更换,翻译未完成") });
        QCOMPARE(List->Read(1)->Status, std::string(talvik::StatusNotTranslated));
    }

    void AStoppedRunSaysSo()
    {
        List->Replace(Named({ "a", "b" }));
        Service->Script({ talvik::test::StandInAnswer::Of(talvik::test::StandInKind::Hold) });
        Run([this](TranslationController& translation) {
            QTRY_COMPARE(Service->HeldCount(), 1u);
            // Stopping frees the arbiter before the held request is released, which shows the
            // job's end does not wait for the worker's request.
            translation.StopTranslation();
            // No worker runs any more: the commands it held back may run again at once.
            QVERIFY(!Arbiter->IsBusy(Job::Translating));
            Service->ReleaseHeld();
        });
        QCOMPARE(Answers->Texts(), QStringList { QString::fromUtf8("已停止翻译") });
    }

    void ARunWithoutAThreadSaysWhyAndLeavesTheRows()
    {
        List->Replace(Named({ "a" }));
        // The last constructor argument starts the worker. This one returns
        // resource_unavailable_try_again, so the run never begins: no Started, no busy job, one
        // error box and the row left as it was. The 50 ms wait checks that no second box follows.
        TranslationController translation(List, Config->Settings(), nullptr, *Arbiter, {}, nullptr,
            [](talvik::WorkerThread&, std::function<void()>) {
                return std::make_error_code(std::errc::resource_unavailable_try_again);
            });
        QSignalSpy started(&translation, &TranslationController::Started);
        translation.StartTranslation(AutoToChinese);
        QCOMPARE(started.size(), 0);
        QVERIFY(!translation.IsTranslating());
        QVERIFY(!Arbiter->IsBusy(Job::Translating));
        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("错误"));
        QVERIFY(Answers->Shown[0].Text.contains(QString::fromUtf8("无法开始翻译")));
        QCOMPARE(List->Read(1)->Status, std::string(talvik::StatusNotTranslated));
        QTest::qWait(50);
        QCOMPARE(Answers->Shown.size(), 1);
    }

    void RenamingAppliesAndUndoesOffTheWindowsThread()
    {
        TempFolder tree;
        tree.MakeFile("top/a.txt", "A");
        tree.MakeFile("top/b.txt", "B");
        // Fills the list from the folder, then writes translations 甲 and 乙 into rows 1 and 2. With
        // the "{翻}" template these become 甲.txt and 乙.txt. Load brings the template into the
        // settings the controller reads.
        talvik::ChooseSourceFolder(*List, tree / "top", false, false);
        QVERIFY(List->WriteTranslation(
            List->Generation(), 1, "已翻译", talvik::TextColour::Black, "甲"));
        QVERIFY(List->WriteTranslation(
            List->Generation(), 2, "已翻译", talvik::TextColour::Black, "乙"));
        Config->Settings().Load();
        RenameController renaming(List, Config->Settings(), JournalFolder(), nullptr, *Arbiter);
        QSignalSpy status(&renaming, &RenameController::StatusText);

        // ApplyNamesInPlace returns while the job is still running, with the arbiter marked busy.
        // QTRY waits for the worker's end, after which the arbiter is free again. The last status
        // text is "2" for the two files.
        renaming.ApplyNamesInPlace();
        QVERIFY(renaming.IsRenaming());
        QVERIFY(Arbiter->IsBusy(Job::Renaming));
        QTRY_VERIFY(!renaming.IsRenaming());
        QVERIFY(!Arbiter->IsBusy(Job::Renaming));
        QCOMPARE(talvik::test::SnapshotTree(tree / "top"),
            (talvik::test::TreeSnapshot { { "甲.txt", "file:A" }, { "乙.txt", "file:B" } }));
        QCOMPARE(status.last()[0].toString(), QString("2"));
        QCOMPARE(List->Read(1)->Status, std::string("成功"));

        // NextAnswer answers "yes" to the undo box, whose text starts with "撤销 ". The undo then
        // runs as a rename job, restores both files with their contents and marks the rows "已撤销".
        Answers->NextAnswer = Prompts::Answer::Yes;
        renaming.OfferUndo();
        QTRY_COMPARE(Answers->Shown.size(), 1);
        QVERIFY(Answers->Shown[0].Text.startsWith(QString::fromUtf8("撤销 ")));
        QTRY_VERIFY(!renaming.IsRenaming());
        QCOMPARE(talvik::test::SnapshotTree(tree / "top"),
            (talvik::test::TreeSnapshot { { "a.txt", "file:A" }, { "b.txt", "file:B" } }));
        QCOMPARE(List->Read(1)->Status, std::string("已撤销"));
    }

    // While a translation is marked busy, both the apply and the undo offer are refused with the
    // translation text, and no rename starts.
    void RenamingIsRefusedDuringATranslation()
    {
        List->Replace(Named({ "a" }));
        RenameController renaming(List, Config->Settings(), JournalFolder(), nullptr, *Arbiter);
        Arbiter->Begin(Job::Translating);
        renaming.ApplyNamesInPlace();
        renaming.OfferUndo();
        QCOMPARE(Answers->Texts(), (QStringList { BusyTranslating, BusyTranslating }));
        QVERIFY(!renaming.IsRenaming());
    }

private:
    // Starts a translation of the list, does `during` while it runs, and waits for its box.
    void Run(const std::function<void(TranslationController&)>& during)
    {
        // Built with the short pauses from the test support; Started must have fired by the time
        // StartTranslation returns.
        TranslationController translation(
            List, Config->Settings(), nullptr, *Arbiter, talvik::test::ShortPauses());
        QSignalSpy started(&translation, &TranslationController::Started);
        translation.StartTranslation(AutoToChinese);
        QCOMPARE(started.size(), 1);
        during(translation);
        // The run must stop translating first, and only then is its single end box expected.
        QTRY_VERIFY(!translation.IsTranslating());
        QTRY_COMPARE(Answers->Shown.size(), 1);
        // The box comes with the end, which the arbiter has heard of by then.
        QVERIFY(!Arbiter->IsBusy(Job::Translating));
    }

    // The languages the window's lists give when nothing is chosen.
    const LanguageCodes AutoToChinese { "auto", "zh" };

    // The journal folder inside the isolated user folders, which the rename controller writes to.
    std::string JournalFolder() const { return talvik::test::JournalFolderOf(Folders); }

    const IsolatedUserFolders& Folders;
    // Each test's own service, so a Hold scripted in one test cannot affect another.
    std::unique_ptr<StandInService> Service;
    std::unique_ptr<CommandArbiter> Arbiter;
    std::unique_ptr<TestConfig> Config;
    std::unique_ptr<AnsweredPrompts> Answers;
    // Shared because every controller built in a test holds the same list that the test reads and
    // replaces.
    std::shared_ptr<talvik::FileList> List;
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<ControllersTest>(argc, argv);
}

#include "controllers_test.moc"
