#include "GridCells.h"
#include "WindowDriver.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"
#include "engine/memory/TranslationMemory.h"
#include "support/MemoryEntries.h"
#include "support/StandInService.h"
#include "support/TempFolder.h"
#include "ui/jobs/TranslationController.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using talvik::test::AnsweredPrompts;
using talvik::test::ShortPauses;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;
using talvik::test::WindowDriver;

namespace {

using talvik::test::RunDone;
namespace Column = talvik::test::Column;
using talvik::test::Black;
const QString Translated = QString::fromUtf8("已翻译");
const QString Remembered = QString::fromUtf8("已翻译(记忆)");
const QString OwnEntry = QString::fromUtf8("已翻译(记忆·手改)");

// Closes every settings window that comes up over the main window, and counts them. The settings
// window runs its own event loop, in which the watch's timer still fires.
class SettingsWindowWatch {
public:
    SettingsWindowWatch()
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (auto* settings = qobject_cast<rg_shzhchk*>(QApplication::activeModalWidget())) {
                ++Opened;
                settings->close();
            }
        });
        Timer.start();
    }

    int Opened = 0;

private:
    QTimer Timer;
};

// The files of a list whose names the tests translate; each holds its own name.
void MakeList(const TempFolder& tree, std::initializer_list<const char*> files)
{
    for (const char* file : files)
        tree.MakeFile(std::string("list/") + file, file);
}

} // namespace

// The translation memory and the targets converted on this machine, through the real window: a
// local target with no configuration at all, a correction typed into a cell that the next run of
// the same names brings back, and a memory switched off in cfg.ini.
class MemoryAndLocalTest : public talvik::test::WindowTest {
    Q_OBJECT

private slots:
    void init() { PrepareTest(); }

    void cleanup() { CloseWindow(); }

    void ALocalTargetNeedsNoConfigurationAtAll_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        // Chosen in the list, which saves the position into a new cfg.ini of its own.
        QTest::newRow("chosen with the keyboard") << true;
        // Selected without saving: no cfg.ini is ever written.
        QTest::newRow("never saved") << false;
    }

    void ALocalTargetNeedsNoConfigurationAtAll()
    {
        QFETCH(bool, byKeyboard);
        TempFolder tree;
        MakeList(tree, { "頭髮.txt", "臺灣風景.jpg", "無間道 (2002).mkv" });
        QVERIFY(!QFile::exists(QString::fromStdString(Config->Path())));
        SettingsWindowWatch settings;
        // The program's own timing: a local run has no pauses to shorten.
        OpenWindow({});
        // Without credentials the settings window comes up once at the start, as always.
        QCOMPARE(settings.Opened, 1);
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));

        auto* target = Window->findChild<QComboBox*>("TargetLanguageBox");
        if (byKeyboard) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_End);
            QTest::keyClick(target, Qt::Key_Up);
            QTest::keyClick(target, Qt::Key_Up);
        } else {
            target->setCurrentIndex(28);
        }
        QCOMPARE(target->currentIndex(), 28);
        QCOMPARE(target->currentText(), QString::fromUtf8("简体(本地)"));

        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(3) });
        QCOMPARE(settings.Opened, 1);
        QCOMPARE(Service->RequestCount(), 0u);
        const QList<std::pair<const char*, const char*>> converted {
            { "頭髮.txt", "头发" },
            { "臺灣風景.jpg", "台湾风景" },
            { "無間道 (2002).mkv", "无间道 (2002)" },
        };
        for (const auto& [name, translation] : converted) {
            const int row = Driver->RowOf(QString::fromUtf8(name));
            QVERIFY2(row >= 0, name);
            QTRY_COMPARE(Driver->RowTexts(row)[Column::Status], Translated);
            QCOMPARE(Driver->RowTexts(row)[Column::TranslatedName], QString::fromUtf8(translation));
            QCOMPARE(Driver->StatusColour(row), Black);
        }
        QCOMPARE(Window->StatusPartText(4), QString("3"));

        // Nothing asked for credentials, and nothing was kept: a local run uses no memory.
        if (byKeyboard) {
            QVERIFY(Config->Text().find("TO=28\r\n") != std::string::npos);
            QVERIFY(Config->Text().find("[API]") == std::string::npos);
        } else {
            QVERIFY(!QFile::exists(QString::fromStdString(Config->Path())));
        }
        QVERIFY(!Config->Folder.Exists("memory.sqlite"));
    }

    void ACorrectionComesBackForTheSameNames()
    {
        TempFolder tree;
        MakeList(tree, { "report.txt", "photo.jpg", "notes.md" });
        Config->Write(Credentials());
        OpenWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(3) });
        QCOMPARE(SentNames(), (QStringList { "notes", "photo", "report" }));

        // The name corrected in the cell's own editor.
        const int photo = Driver->RowOf("photo.jpg");
        QTRY_COMPARE(
            Driver->RowTexts(photo)[Column::TranslatedName], QString::fromUtf8("译:photo"));
        QLineEdit* editor = Driver->OpenEditor(photo, Column::TranslatedName);
        QVERIFY(editor);
        editor->selectAll();
        talvik::test::TypeText(editor, QString::fromUtf8("猫的照片"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(
            Driver->RowTexts(photo)[Column::TranslatedName], QString::fromUtf8("猫的照片"));
        QTRY_VERIFY(Window->findChild<TranslationController*>()->CorrectionsStored());
        QCOMPARE(InMemory({ "photo", "report" }),
            (QStringList { QString::fromUtf8("猫的照片"), QString::fromUtf8("译:report") }));

        // The same folder listed afresh: every name comes from the memory, the corrected one as
        // the user typed it, and nothing is sent.
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QCOMPARE(Driver->RowTexts(Driver->RowOf("photo.jpg"))[Column::Status],
            QString::fromUtf8("未翻译"));
        const std::size_t requests = Service->RequestCount();
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), (QStringList { RunDone(3), RunDone(0, 3) }));
        QCOMPARE(Service->RequestCount(), requests);
        const QList<std::tuple<const char*, QString, QString>> rows {
            { "photo.jpg", QString::fromUtf8("猫的照片"), OwnEntry },
            { "report.txt", QString::fromUtf8("译:report"), Remembered },
            { "notes.md", QString::fromUtf8("译:notes"), Remembered },
        };
        for (const auto& [name, translation, status] : rows) {
            const int row = Driver->RowOf(QString::fromUtf8(name));
            QTRY_COMPARE(Driver->RowTexts(row)[Column::Status], status);
            QCOMPARE(Driver->RowTexts(row)[Column::TranslatedName], translation);
            QCOMPARE(Driver->StatusColour(row), Black);
        }
    }

    // "翻译" pressed at once after an edit: the run finds the correction, however far the
    // writing of it has got.
    void ACorrectionTypedJustBeforeARunIsTheOneItUses()
    {
        TempFolder tree;
        MakeList(tree, { "report.txt", "photo.jpg" });
        Config->Write(Credentials());
        OpenWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(2) });
        const int photo = Driver->RowOf("photo.jpg");
        QTRY_COMPARE(Driver->RowTexts(photo)[Column::Status], Translated);

        for (int round = 0; round < 20; ++round) {
            const QString typed = QString::fromUtf8("照片%1").arg(round);
            QVERIFY(Driver->SetTranslation(photo, typed));
            QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
            QTRY_VERIFY(!Window->IsTranslating());
            QTRY_COMPARE(Answers->Texts().size(), round + 2);
            // The list as the run left it; the grid follows once the notices are applied.
            const auto row = Window->FileStore()->Read(static_cast<std::size_t>(photo) + 1);
            QVERIFY(row);
            QCOMPARE(QString::fromStdString(row->TranslatedName), typed);
            QCOMPARE(QString::fromStdString(row->Status), OwnEntry);
            QCOMPARE(Answers->Texts().last(), RunDone(0, 2));
        }
        QCOMPARE(SentNames(), (QStringList { "photo", "report" }));
    }

    void WithTheMemoryOffNothingIsKeptAndEveryNameIsSent()
    {
        TempFolder tree;
        MakeList(tree, { "report.txt", "photo.jpg", "notes.md" });
        // What the memory would answer if it were asked.
        const QStringList seeded = QString::fromUtf8("记:notes 记:photo 记:report").split(' ');
        {
            auto memory = talvik::TranslationMemory::Open(MemoryPath());
            QVERIFY_RESULT(memory);
            QVERIFY_RESULT(memory.Value().StoreService(talvik::test::Scope("auto", "zh"),
                std::vector<std::pair<std::string, std::string>> {
                    { "notes", "记:notes" }, { "photo", "记:photo" }, { "report", "记:report" } }));
        }
        Config->Write(Credentials() + "[CONFIG]\r\nMEMORY=0\r\n");
        OpenWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(3) });
        const int photo = Driver->RowOf("photo.jpg");
        QTRY_COMPARE(Driver->RowTexts(photo)[Column::Status], Translated);
        QCOMPARE(Driver->RowTexts(photo)[Column::TranslatedName], QString::fromUtf8("译:photo"));
        QVERIFY(Driver->SetTranslation(photo, QString::fromUtf8("猫的照片")));
        QTRY_VERIFY(Window->findChild<TranslationController*>()->CorrectionsStored());

        // A second run sends every name again.
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), (QStringList { RunDone(3), RunDone(3) }));
        QCOMPARE(
            SentNames(), (QStringList { "notes", "photo", "report", "notes", "photo", "report" }));
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE(Driver->RowTexts(row)[Column::Status], Translated);
        QCOMPARE(InMemory({ "notes", "photo", "report" }), seeded);
    }

    // Text typed into "文件翻译名" is kept as the user's own only where it corrects what the
    // service or the memory gave the row; typed into a row without such a translation, it is for
    // the list alone, and a later "1.txt" anywhere is not given "2".
    void ScratchTextIsForTheListAloneACorrectionIsKept_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("kept");
        const QString ownTwo = QString::fromUtf8("1|2|手改");
        const QStringList remembered { QString::fromUtf8("1|一|服务(baidu)"),
            QString::fromUtf8("狗|犬|服务(baidu)") };
        QTest::newRow("never translated")
            << "listed" << QString::fromUtf8("未翻译") << QStringList();
        QTest::newRow("its block failed")
            << "failed" << QString::fromUtf8("签名错误") << QStringList();
        QTest::newRow("converted here") << "converted" << Translated << QStringList();
        QTest::newRow("from the service")
            << "service" << Translated
            << QStringList { ownTwo, QString::fromUtf8("1|译:1|服务(baidu)"),
                   QString::fromUtf8("狗|译:狗|服务(baidu)") };
        QTest::newRow("from the memory")
            << "memory" << Remembered << (QStringList { ownTwo } + remembered);
        QTest::newRow("from the user's own entry")
            << "own" << OwnEntry << (QStringList { ownTwo } + remembered);
    }

    void ScratchTextIsForTheListAloneACorrectionIsKept()
    {
        QFETCH(QString, before);
        QFETCH(QString, status);
        QFETCH(QStringList, kept);
        TempFolder tree;
        MakeList(tree, { "1.txt", "狗.txt" });
        if (before == "memory" || before == "own") {
            talvik::TranslationMemory memory = talvik::test::OpenedMemory(MemoryPath());
            QVERIFY_RESULT(memory.StoreService(talvik::test::Scope("auto", "zh"),
                talvik::test::MemoryEntries { { "1", "一" }, { "狗", "犬" } }));
            if (before == "own")
                QVERIFY_RESULT(memory.StoreHand(talvik::test::Scope("auto", "zh"), "1", "壹"));
        }
        Config->Write(Credentials());
        OpenWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        if (before == "failed") {
            Service->Script({ talvik::test::StandInAnswer::Error("54001", false) });
            QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
            // Every row failed: the box says so, and not "翻译完毕".
            QTRY_COMPARE(Answers->Texts(),
                QStringList { QString::fromUtf8("翻译失败\n成功 0,记忆 0,失败 2") });
            QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("错误"));
        } else if (before != "listed") {
            if (before == "converted")
                Window->findChild<QComboBox*>("TargetLanguageBox")->setCurrentIndex(28);
            QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
            const bool fromMemory = before == "memory" || before == "own";
            QTRY_COMPARE(Answers->Texts(), QStringList { fromMemory ? RunDone(0, 2) : RunDone(2) });
        }
        const int one = Driver->RowOf("1.txt");
        QTRY_COMPARE(Driver->RowTexts(one)[Column::Status], status);

        QVERIFY(Driver->SetTranslation(one, QString("2")));
        QTRY_VERIFY(Window->findChild<TranslationController*>()->CorrectionsStored());
        QCOMPARE(Driver->RowTexts(one)[Column::TranslatedName], QString("2"));
        QCOMPARE(Kept(), kept);
    }

    // Typing the service's own text back over a correction forgets the correction.
    void CorrectingBackToTheServicesTextForgetsTheCorrection()
    {
        TempFolder tree;
        MakeList(tree, { "1.txt" });
        Config->Write(Credentials());
        OpenWindow();
        QVERIFY(Driver->ListFolder(*Answers, tree / "list"));
        QTest::mouseClick(Driver->Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(1) });
        QVERIFY(Driver->SetTranslation(0, QString("2")));
        QTRY_VERIFY(Window->findChild<TranslationController*>()->CorrectionsStored());
        QCOMPARE(Kept(),
            (QStringList {
                QString::fromUtf8("1|2|手改"), QString::fromUtf8("1|译:1|服务(baidu)") }));
        QVERIFY(Driver->SetTranslation(0, QString::fromUtf8("译:1")));
        QTRY_VERIFY(Window->findChild<TranslationController*>()->CorrectionsStored());
        QCOMPARE(Kept(), QStringList { QString::fromUtf8("1|译:1|服务(baidu)") });
    }

private:
    std::string MemoryPath() const { return Config->Folder / "memory.sqlite"; }

    // Every entry of the test's memory file as "<source>|<translation>|<origin>", read through a
    // connection of its own.
    QStringList Kept() const
    {
        talvik::TranslationMemory memory = talvik::test::OpenedMemory(MemoryPath());
        const auto page = memory.ListEntries({});
        if (!page)
            return { QString::fromStdString("cannot list: " + page.Error()) };
        QStringList entries;
        for (const talvik::MemoryEntry& entry : page.Value().Entries)
            entries.append(QString::fromStdString(
                entry.Key.Source + "|" + entry.Translation + "|" + entry.Origin));
        return entries;
    }

    // What the test's memory file holds for the names, from "自动检测" to "中文", read through a
    // connection of its own; "-" for a name it does not know.
    QStringList InMemory(const std::vector<std::string>& names) const
    {
        auto memory = talvik::TranslationMemory::Open(MemoryPath());
        if (!memory)
            return { QString::fromStdString("cannot open: " + memory.Error()) };
        auto found = memory.Value().Lookup(talvik::test::Scope("auto", "zh"), names);
        if (!found)
            return { QString::fromStdString("cannot look up: " + found.Error()) };
        QStringList texts;
        for (const std::optional<std::string>& text : talvik::test::TranslationsOf(found.Value()))
            texts.append(text ? QString::fromStdString(*text) : QStringLiteral("-"));
        return texts;
    }

    // Every name the stand-in was sent, request after request, in the order of each request.
    QStringList SentNames() const
    {
        QStringList names;
        for (const talvik::test::RecordedRequest& request : Service->Requests())
            for (const QString& line : QString::fromStdString(request.Param("q"))
                                           .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                names.append(line);
        return names;
    }
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<MemoryAndLocalTest>(argc, argv);
}

#include "memory_and_local_test.moc"
