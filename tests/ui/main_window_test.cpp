#include "GridCells.h"
#include "WindowDriver.h"
#include "WindowTestSupport.h"
#include "engine/store/FileList.h"
#include "support/IsolatedUserFolders.h"
#include "support/NumberedEntries.h"
#include "support/StandInService.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/jobs/TranslationController.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using talvik::test::AnsweredPrompts;
using talvik::test::DropUriList;
using talvik::test::ShortPauses;
using talvik::test::StandInAnswer;
using talvik::test::StandInKind;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;
using namespace std::chrono_literals;

namespace {

// The new name of a row without a translation.
const QString NoTranslation = QString::fromUtf8("(无译文)");

using talvik::test::RunDone;
namespace Column = talvik::test::Column;
using talvik::test::Black;
using talvik::test::Grey;
using talvik::test::Red;
// Text expected as the only box once a running translation is stopped.
const QString Stopped = QString::fromUtf8("已停止翻译");

// Records the progress a window's translation runs report.
class ProgressRecorder : public QObject {
public:
    // Must be built after the window's CreateMainWindow call, so that the TranslationController
    // child can be found. The recorder is the connection's context object, so the connection ends
    // when the recorder goes out of scope.
    explicit ProgressRecorder(QWidget* window)
    {
        connect(window->findChild<TranslationController*>(), &TranslationController::Progress, this,
            [this](const talvik::JobProgressMessage& progress) {
                // Narrowed to int so the list compares directly with int literals.
                Rows.append(static_cast<int>(progress.LastRow));
            });
    }
    // LastRow of every report, in arrival order; with 250 rows sent 100 at a time, this holds 100,
    // 200, 250.
    QList<int> Rows;
};

} // namespace

// The main window driven through its real controls: start with and without credentials, the
// language lists and their saving, folder choice and drops, translation runs against the
// stand-in service with their statuses, progress, stop, a second press and closing, the menu
// commands and the layout on resize.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each case. The service must exist first, because the configuration
    // is written against its endpoint.
    void init()
    {
        // A service of each test's own: a held request, once let go, lets every later one pass.
        Service = std::make_unique<StandInService>();
        Config = std::make_unique<TestConfig>(Service->Endpoint());
        Answers = std::make_unique<AnsweredPrompts>();
    }

    // The tester watches the grid's model, so it goes before the window that owns that model. The
    // window goes before the configuration and service it was built against.
    void cleanup()
    {
        Tester.reset();
        Window.reset();
        Answers.reset();
        Config.reset();
        Service.reset();
    }

    // An empty file means nothing is written, so no configuration exists at start. "opens" says
    // whether the settings window must appear.
    void StartOpensTheSettingsWindowWhenACredentialIsMissing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no file") << "" << true;
        QTest::newRow("id only") << "[API]\r\nID=some-id\r\n" << true;
        QTest::newRow("key only") << "[API]\r\nKEY=some-key\r\n" << true;
        QTest::newRow("empty values") << "[API]\r\nID=\r\nKEY=\r\n" << true;
        QTest::newRow("both") << "[API]\r\nID=some-id\r\nKEY=some-key\r\n" << false;
        // The chosen service decides what is needed; the default service's credentials are not
        // enough for another.
        const std::string baidu = "[API]\r\nID=some-id\r\nKEY=some-key\r\n";
        // Each row gets the default service's complete [API] block, then a [CONFIG] PROVIDER line
        // and the provider's own section. For example, "deepl" yields the [API] block followed by
        // "[CONFIG]\r\nPROVIDER=deepl\r\n[DEEPL]\r\nKEY=d-key\r\n".
        const auto chosen = [&baidu](const char* name, const char* provider, const char* more,
                                bool opens) {
            QTest::newRow(name) << QString::fromStdString(baidu + "[CONFIG]\r\nPROVIDER=" + provider
                + "\r\n" + more) << opens;
        };
        chosen("baidu chosen", "baidu", "", false);
        chosen("openai, nothing set", "openai", "", true);
        chosen("openai without a model", "openai", "[OPENAI]\r\nURL=http://127.0.0.1:8080/v1\r\n",
            true);
        chosen("openai with an ftp address", "openai",
            "[OPENAI]\r\nURL=ftp://127.0.0.1/v1\r\nMODEL=m\r\n", true);
        chosen("openai without a key", "openai",
            "[OPENAI]\r\nURL=http://127.0.0.1:8080/v1\r\nMODEL=m\r\n", false);
        chosen("tencent without SecretKey", "tencent", "[TENCENT]\r\nID=t-id\r\n", true);
        chosen("tencent with a wrong address", "tencent",
            "[TENCENT]\r\nID=t-id\r\nKEY=t-key\r\nURL=tmt.example.com\r\n", true);
        chosen("tencent", "tencent", "[TENCENT]\r\nID=t-id\r\nKEY=t-key\r\n", false);
        chosen("deepl without a key", "deepl", "[DEEPL]\r\nKEY=\r\n", true);
        chosen("deepl", "deepl", "[DEEPL]\r\nKEY=d-key\r\n", false);
        // This row has no [API] section at all, so the chosen provider's own key is enough on its
        // own.
        QTest::newRow("deepl without the default's credentials")
            << "[CONFIG]\r\nPROVIDER=deepl\r\n[DEEPL]\r\nKEY=d-key\r\n"
            << false;
    }

    // TO=30 stores the last target position, the on-machine romanisation entry.
    void StartWithALocalTargetNeedsNoCredentials_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("default service") << "[CONFIG]\r\nTO=30\r\n";
        QTest::newRow("openai without its settings") << "[CONFIG]\r\nTO=30\r\nPROVIDER=openai\r\n";
        QTest::newRow("tencent without its settings")
            << "[CONFIG]\r\nTO=30\r\nPROVIDER=tencent\r\n";
    }

    // Someone who converts names on this machine alone is not asked for a service's credentials
    // at every start.
    void StartWithALocalTargetNeedsNoCredentials()
    {
        QFETCH(QString, file);
        Config->Write(file.toStdString());
        Window = std::make_unique<rg_wdzhchk>(Config->Settings());
        bool looked = false;
        QWidget* modal = nullptr;
        // A zero timer fires at the first event processing. That happens either inside a modal
        // dialog's loop during CreateMainWindow or in QTRY_VERIFY afterwards. Either way it
        // records the modal active then and closes it, so the case cannot block.
        QTimer::singleShot(0, this, [&] {
            looked = true;
            modal = QApplication::activeModalWidget();
            if (modal)
                modal->close();
        });
        QVERIFY(Window->CreateMainWindow());
        QTRY_VERIFY(looked);
        QVERIFY(!modal);
        QCOMPARE(List("TargetLanguageBox")->currentText(), QString::fromUtf8("拼音/罗马字(本地)"));
    }

    void StartOpensTheSettingsWindowWhenACredentialIsMissing()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        // For the "no file" row nothing is written, so the window starts without a configuration
        // file.
        if (!file.isEmpty())
            Config->Write(file.toStdString());
        Window = std::make_unique<rg_wdzhchk>(Config->Settings());
        bool looked = false;
        QWidget* modal = nullptr;
        bool mainShown = false;
        QTimer::singleShot(0, this, [&] {
            looked = true;
            modal = QApplication::activeModalWidget();
            // Read inside the timer, while any settings window is still open, to show that the
            // main window was shown first.
            mainShown = Window->isVisible();
            if (modal)
                modal->close();
        });
        QVERIFY(Window->CreateMainWindow());
        QTRY_VERIFY(looked);
        QCOMPARE(modal != nullptr, opens);
        if (opens) {
            QVERIFY(qobject_cast<rg_shzhchk*>(modal));
            QCOMPARE(modal->parentWidget(), Window.get());
            // It opens over the main window, which is up already.
            QVERIFY(mainShown);
        }
        QVERIFY(Window->isVisible());
        QCOMPARE(Window->windowTitle(), QString::fromUtf8("Talvik工具"));
        // The design size, which is also the first row of the resize case.
        QCOMPARE(Window->size(), QSize(940, 490));
        QVERIFY(!Window->windowIcon().isNull());
        // Without stored positions both lists show their first entry.
        QCOMPARE(List("SourceLanguageBox")->currentText(), QString::fromUtf8("自动检测"));
        QCOMPARE(List("TargetLanguageBox")->currentText(), QString::fromUtf8("中文"));
    }

    void ControlsAndStatusBarAtCreation()
    {
        CreateWindow();
        // Expected geometry and caption of each named control. Widgets without a "text" property,
        // such as FileGrid, give an invalid QVariant, whose string is empty.
        const QList<std::tuple<const char*, QRect, QString>> controls {
            { "PathLabel", QRect(12, 15, 57, 16), QString::fromUtf8("导入/拖放:") },
            { "FolderBox", QRect(74, 12, 298, 22), QString() },
            { "BrowseButton", QRect(495, 12, 36, 22), QStringLiteral("...") },
            { "SubfoldersCheck", QRect(378, 15, 52, 16), QString::fromUtf8("子目录") },
            { "FolderNamesCheck", QRect(435, 15, 52, 16), QString::fromUtf8("目录名") },
            { "ArrowLabel", QRect(652, 17, 10, 13), QStringLiteral("->") },
            { "TranslateButton", QRect(765, 10, 62, 26), QString::fromUtf8("翻译") },
            { "StopButton", QRect(837, 10, 62, 26), QString::fromUtf8("停止") },
            { "FileGrid", QRect(10, 45, 920, 410), QString() },
        };
        for (const auto& [name, place, caption] : controls) {
            auto* control = Window->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            QCOMPARE(control->geometry(), place);
            QCOMPARE(control->property("text").toString(), caption);
            QVERIFY2(control->isEnabled() && control->isVisible(), name);
        }
        QVERIFY(Window->findChild<QLineEdit*>("FolderBox")->isReadOnly());
        QVERIFY(!Check("SubfoldersCheck")->isChecked());
        QVERIFY(!Check("FolderNamesCheck")->isChecked());
        // The first letter tells the two list names apart.
        for (const char* name : { "SourceLanguageBox", "TargetLanguageBox" })
            QCOMPARE(List(name)->geometry().topLeft(),
                name[0] == 'S' ? QPoint(565, 13) : QPoint(667, 13));
        // Positions 0 to 28 exist, so 28 is the last stored source position that selects anything.
        QCOMPARE(List("SourceLanguageBox")->count(), 29);
        QCOMPARE(List("SourceLanguageBox")->itemText(28), QString::fromUtf8("越南语"));
        // The service's 28 targets, then the three converted on this machine.
        QCOMPARE(List("TargetLanguageBox")->count(), 31);
        QCOMPARE(List("TargetLanguageBox")->itemText(28), QString::fromUtf8("简体(本地)"));
        QCOMPARE(List("TargetLanguageBox")->itemText(30), QString::fromUtf8("拼音/罗马字(本地)"));
        QCOMPARE(List("TargetLanguageBox")->itemText(0), QString::fromUtf8("中文"));

        // Part 2 is compared with itself here; its content is only checked by shape just below.
        // The loop indexes this list up to StatusParts, so it needs one entry per part. Part 4 is
        // the one later cases read for row counts and run states.
        const QStringList parts { " Talvik", " V1.2", Window->StatusPartText(2), "Brackmoor", "" };
        for (int part = 0; part < rg_wdzhchk::StatusParts; ++part)
            QCOMPARE(Window->StatusPartText(part), parts[part]);
        QVERIFY(Window->StatusPartText(2).startsWith(QLatin1Char(' ')));
        QVERIFY(Window->StatusPartText(2).size() > 1);
        // A rect's bottom is y + height - 1, so this puts the status bar flush with the window's
        // bottom edge.
        QVERIFY(Window->statusBar()->geometry().bottom() == Window->height() - 1);

        // Only the first six headers are checked, although the model has seven columns.
        const QStringList headers { "序号", "状态", "目录", "文件原名", "扩展名", "文件翻译名" };
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(
                Grid()->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        QCOMPARE(Grid()->verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(Grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(Grid()->horizontalHeader()->sectionResizeMode(Column::Number),
            QHeaderView::Interactive);

        // Esc does not close the main window.
        QTest::keyClick(Window.get(), Qt::Key_Escape);
        QVERIFY(Window->isVisible());
    }

    // Each row maps stored FROM/TO text to the positions selected. Out-of-range and negative
    // values give -1, meaning no selection. Text after leading digits is ignored, as in " 7x"
    // giving 7. Text without digits, such as "abc", gives 0.
    void StoredLanguagePositionsAreSelectedWithoutSaving_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::newRow("numbers") << "3"
                                 << "5" << 3 << 5;
        QTest::newRow("defaults") << "auto"
                                  << "zh" << 0 << 0;
        QTest::newRow("last entries") << "28"
                                      << "27" << 28 << 27;
        QTest::newRow("past the end") << "29"
                                      << "99" << -1 << -1;
        QTest::newRow("negative") << "-1"
                                  << "-5" << -1 << -1;
        QTest::newRow("digits then text") << " 7x"
                                          << "abc" << 7 << 0;
    }

    void StoredLanguagePositionsAreSelectedWithoutSaving()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, source);
        QFETCH(int, target);
        Config->Write(Credentials() + "[CONFIG]\r\nFROM=" + from.toStdString()
            + "\r\nTO=" + to.toStdString() + "\r\n");
        // Taken after the write, so the comparison below proves that building the window does not
        // rewrite the file.
        const std::string before = Config->Text();
        CreateWindow();
        QCOMPARE(List("SourceLanguageBox")->currentIndex(), source);
        QCOMPARE(List("TargetLanguageBox")->currentIndex(), target);
        QCOMPARE(Config->Text(), before);
    }

    void ChoosingALanguageSavesItAtOnce()
    {
        Config->Write(Credentials() + "[CONFIG]\r\nFROM=2\r\nTO=4\r\n");
        CreateWindow();
        // Down from position 2 moves to 3. A key press emits activated, which saves at once, while
        // TO keeps its stored 4.
        QTest::keyClick(List("SourceLanguageBox"), Qt::Key_Down);
        QCOMPARE(List("SourceLanguageBox")->currentIndex(), 3);
        QVERIFY(Config->Text().find("FROM=3\r\n") != std::string::npos);
        QVERIFY(Config->Text().find("TO=4\r\n") != std::string::npos);

        // Up from 4 moves to 3. The checks after it show that the save keeps FROM and the [API]
        // block.
        QTest::keyClick(List("TargetLanguageBox"), Qt::Key_Up);
        QVERIFY(Config->Text().find("TO=3\r\n") != std::string::npos);
        QVERIFY(Config->Text().find("FROM=3\r\n") != std::string::npos);
        QVERIFY(Config->Text().find("ID=" + Service->AppId() + "\r\n") != std::string::npos);

        // Choosing the entry that is already chosen saves it again.
        Config->Write("[CONFIG]\r\nFROM=9\r\n");
        // Emitted directly because a key press would move off the current entry. The file now
        // holds FROM=9, so finding FROM=3 proves a fresh save, and an empty Shown proves it raised
        // no box.
        emit List("SourceLanguageBox")->activated(3);
        QVERIFY(Config->Text().find("FROM=3\r\n") != std::string::npos);
        QVERIFY(Answers->Shown.isEmpty());
    }

    void AFailedLanguageSaveIsShown()
    {
        CreateWindow();
        // The window's cfg.ini becomes a folder: no save can replace it.
        const std::string folder = Config->Path();
        QFile::remove(QString::fromStdString(folder));
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        QTest::keyClick(List("TargetLanguageBox"), Qt::Key_Down);
        // Exactly one box, owned by the window, naming the path that could not be written.
        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("错误"));
        QVERIFY(Answers->Shown[0].Text.contains(QString::fromStdString(folder)));
        QCOMPARE(Answers->Shown[0].Owner, Window.get());
    }

    void AChosenFolderFillsTheGrid()
    {
        TempFolder tree;
        // Both boxes are ticked below, so the expected rows are the top folder, a.txt,
        // archive.tar.gz, the sub folder and sub/c.md. The hidden file gives no row.
        tree.MakeFile("top/a.txt");
        tree.MakeFile("top/archive.tar.gz");
        tree.MakeFile("top/.hidden");
        tree.MakeFile("top/sub/c.md");
        CreateWindow();
        Check("SubfoldersCheck")->setChecked(true);
        Check("FolderNamesCheck")->setChecked(true);
        Answers->FolderAnswer = QString::fromStdString(tree / "top");
        QTest::mouseClick(Button("BrowseButton"), Qt::LeftButton);
        QCOMPARE(Answers->FolderTitles, QStringList { QString::fromUtf8("选择文件目录") });
        QCOMPARE(Answers->FolderOwners.value(0), Window.get());
        // Five rows: two folder rows and three files.
        WaitForRows(5);

        const QString top = QString::fromStdString(tree / "top");
        // Every fresh row reads: number, status, directory, name, extension, an empty sixth cell,
        // then NoTranslation. Only the last dot splits the extension, so archive.tar.gz becomes
        // "archive.tar" plus "gz".
        QCOMPARE(RowTexts(0), (QStringList { "1", "未翻译", top, "top", "", "", NoTranslation }));
        QCOMPARE(RowTexts(1), (QStringList { "2", "未翻译", top, "a", "txt", "", NoTranslation }));
        QCOMPARE(RowTexts(2),
            (QStringList { "3", "未翻译", top, "archive.tar", "gz", "", NoTranslation }));
        QCOMPARE(RowTexts(3),
            (QStringList { "4", "未翻译", top + "/sub", "sub", "", "", NoTranslation }));
        QCOMPARE(RowTexts(4),
            (QStringList { "5", "未翻译", top + "/sub", "c", "md", "", NoTranslation }));
        // Folder rows carry a grey number; other numbers keep the grid's own colour.
        QCOMPARE(Colour(0, Column::Number), Grey);
        // A file row's number has no foreground role at all, so the view's palette colours it.
        QVERIFY(!Grid()
                     ->model()
                     ->data(Grid()->model()->index(1, Column::Number), Qt::ForegroundRole)
                     .isValid());
        QCOMPARE(Colour(1, Column::Status), Black);
        QCOMPARE(Window->findChild<QLineEdit*>("FolderBox")->text(), top);
        // Once a collection ends, part 4 shows the row count.
        QCOMPARE(Window->StatusPartText(4), QString("5"));

        // A cancelled picker empties the folder box and keeps the list.
        Answers->FolderAnswer.clear();
        QTest::mouseClick(Button("BrowseButton"), Qt::LeftButton);
        QCOMPARE(Window->findChild<QLineEdit*>("FolderBox")->text(), QString());
        QCOMPARE(Grid()->model()->rowCount(), 5);
        // Count is unsigned, hence the u suffix.
        QCOMPARE(Window->FileStore()->Count(), 5u);
    }

    void ADropOnTheGridReplacesTheList()
    {
        TempFolder tree;
        const std::string odd = std::string("\xb1\xa8\xb8\xe6", 4); // GB18030, not UTF-8
        tree.MakeFile(odd + "/inner.txt");
        tree.MakeFile("second/one.txt");
        tree.MakeFile("second/two.txt");
        const std::string file = tree.MakeFile("a-file.txt");
        CreateWindow();
        // A list already in place and a folder box text of "kept" show that a drop replaces the
        // list but leaves the box alone.
        ReplaceList(3);
        Window->findChild<QLineEdit*>("FolderBox")->setText("kept");

        // The drop holds a comment line, the GB18030-named folder (one file), an http URL, a file
        // URL with another host, a "localhost" URL for "second" (two files), the plain file and a
        // missing path. Only the two folders yield rows: inner, one and two.
        const std::string list = "# a comment\r\nfile://" + Encoded(tree / odd)
            + "\r\nhttp://example.com/x\r\nfile://otherhost/tmp\r\nfile://localhost"
            + Encoded(tree / "second") + "\r\nfile://" + Encoded(file) + "\r\nfile://"
            + Encoded(tree / "missing") + "\r\n";
        QVERIFY(DropUriList(Grid()->viewport(), list));
        WaitForRows(3);

        // FileStore reads are numbered from 1, while grid rows start at 0, so Read(1) is row 0.
        const auto first = Window->FileStore()->Read(1);
        QVERIFY(first);
        // The stored directory keeps the raw bytes; only the grid shows them converted to text.
        QCOMPARE(first->Directory, tree / odd);
        QCOMPARE(first->OldName, std::string("inner"));
        // Shown as text: these bytes are GB18030 for "报告".
        QCOMPARE(RowTexts(0)[Column::Directory],
            QString::fromStdString(tree.Path()) + QString::fromUtf8("/报告"));
        QCOMPARE(RowTexts(1)[Column::OldName], QString("one"));
        QCOMPARE(RowTexts(2)[Column::OldName], QString("two"));
        QCOMPARE(Window->findChild<QLineEdit*>("FolderBox")->text(), QString("kept"));
        QCOMPARE(Window->StatusPartText(4), QString("3"));

        // A drop of nothing local changes nothing.
        QVERIFY(DropUriList(Grid()->viewport(), "http://example.com/a\r\n"));
        QCOMPARE(Window->FileStore()->Count(), 3u);
    }

    void ADropOnTheNumberColumnIsTheGrids()
    {
        TempFolder tree;
        tree.MakeFile("dropped/one.txt");
        tree.MakeFile("dropped/two.txt");
        CreateWindow();
        // The number column is a separate view, so its own viewport must take drops too.
        QVERIFY(DropUriList(
            Grid()->NumberColumn()->viewport(), "file://" + Encoded(tree / "dropped") + "\r\n"));
        WaitForRows(2);
        QCOMPARE(RowTexts(0)[Column::OldName], QString("one"));
    }

    void ThousandsOfDroppedPathsAreWalkedInTurn()
    {
        TempFolder tree;
        tree.MakeFile("one/only.txt");
        CreateWindow();
        // A folder dropped twice is listed twice; paths that do not exist add nothing.
        std::string list;
        // Every third path, 1000 of 3000, is the real folder, which holds one file. Folder names
        // are unticked, so each yields one row, 1000 in all. The other 2000 "gone N" paths do not
        // exist.
        for (int path = 0; path < 3000; ++path)
            list += "file://"
                + Encoded(path % 3 == 0 ? tree / "one" : tree / ("gone " + std::to_string(path)))
                + "\r\n";
        QVERIFY(DropUriList(Grid()->viewport(), list));
        WaitForRows(1000);
        QCOMPARE(RowTexts(999)[Column::OldName], QString("only"));
        QCOMPARE(Window->StatusPartText(4), QString("1000"));
    }

    void DropsElsewhereAreNotTaken()
    {
        TempFolder tree;
        tree.MakeFile("folder/a.txt");
        CreateWindow();
        const std::string list = "file://" + Encoded(tree / "folder") + "\r\n";
        // Every control here except the grid must refuse the drop, both by acceptDrops and by the
        // simulated drop's result.
        for (QWidget* target : std::initializer_list<QWidget*> { Window->centralWidget(),
                 Window->findChild<QLineEdit*>("FolderBox"), Button("BrowseButton"),
                 Button("TranslateButton"), List("SourceLanguageBox"), Check("SubfoldersCheck"),
                 Window->statusBar(), Window.get() }) {
            QVERIFY2(!target->acceptDrops(), qPrintable(target->objectName()));
            QVERIFY2(!DropUriList(target, list), qPrintable(target->objectName()));
        }
        // A refused drop starts no collection and leaves the store empty.
        QVERIFY(!Window->IsCollecting());
        QCOMPARE(Window->FileStore()->Count(), 0u);
    }

    void ATranslationShowsStatusesAndProgress()
    {
        CreateWindow(ShortPauses());
        ReplaceList(250);
        ProgressRecorder progress(Window.get());
        const std::size_t before = Service->RequestCount();
        // The 250 rows go out in three requests. Rows 1-100 are translated, rows 101-200 get error
        // 54001, and rows 201-250 are translated. That gives 150 translated and 100 failed rows,
        // the figures passed to RunDone.
        Service->Script({ StandInAnswer::Of(StandInKind::Translate),
            StandInAnswer::Error("54001", false), StandInAnswer::Of(StandInKind::Translate) });

        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        // Part 4 switches to the running text as soon as the button is clicked.
        QCOMPARE(Window->StatusPartText(4), QString::fromUtf8("正在翻译..."));
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(150, 0, 100) });
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("提示"));
        QCOMPARE(Answers->Shown[0].Owner, Window.get());
        QCOMPARE(Service->RequestCount() - before, 3u);
        QCOMPARE(progress.Rows, (QList<int> { 100, 200, 250 }));
        QCOMPARE(Window->StatusPartText(4), QString("250"));

        // Polled, because cell updates may land after the box is recorded.
        QTRY_COMPARE(RowTexts(0)[Column::Status], QString::fromUtf8("已翻译"));
        for (int row : { 0, 99, 200, 249 }) {
            const QString name = QStringLiteral("file %1").arg(row + 1);
            QCOMPARE(RowTexts(row)[Column::Status], QString::fromUtf8("已翻译"));
            QCOMPARE(RowTexts(row)[Column::TranslatedName], QString::fromUtf8("译:") + name);
            QCOMPARE(Colour(row, Column::Status), Black);
        }
        for (int row : { 100, 199 }) {
            QCOMPARE(RowTexts(row)[Column::Status], QString::fromUtf8("签名错误"));
            QCOMPARE(RowTexts(row)[Column::TranslatedName], QString());
            QCOMPARE(Colour(row, Column::Status), Red);
        }
        // With both lists on their first entries, the last request carries the default pair.
        const auto sent = Service->Requests().back();
        QCOMPARE(sent.Param("from"), std::string("auto"));
        QCOMPARE(sent.Param("to"), std::string("zh"));
    }

    void TranslationNeedsBothCredentials()
    {
        CreateWindow(ShortPauses());
        ReplaceList(2);
        // Written after the window was built, so the press itself must reread the configuration.
        // It sends no request and leaves the rows untouched.
        Config->Write("[API]\r\nID=only-the-id\r\n");
        const std::size_t before = Service->RequestCount();
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QCOMPARE(Answers->Texts(), QStringList { QString::fromUtf8("翻译API未设置") });
        QCOMPARE(Answers->Shown[0].Title, QString::fromUtf8("错误"));
        QVERIFY(!Window->IsTranslating());
        QCOMPARE(Service->RequestCount(), before);
        QCOMPARE(RowTexts(0)[Column::Status], QString::fromUtf8("未翻译"));
    }

    void ListsWithoutSelectionTranslateFromAutoToChinese()
    {
        // FROM=99 and TO=-1 both select nothing at start, as the position rows show.
        Config->Write(Credentials() + "[CONFIG]\r\nFROM=99\r\nTO=-1\r\n");
        CreateWindow(ShortPauses());
        QCOMPARE(List("SourceLanguageBox")->currentIndex(), -1);
        ReplaceList(1);
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(1) });
        // The press put both lists on their first entries, and that pair was sent.
        QCOMPARE(List("SourceLanguageBox")->currentText(), QString::fromUtf8("自动检测"));
        QCOMPARE(List("TargetLanguageBox")->currentText(), QString::fromUtf8("中文"));
        QCOMPARE(Service->Requests().back().Param("from"), std::string("auto"));
        QCOMPARE(Service->Requests().back().Param("to"), std::string("zh"));
        // The program's own selection is not a choice to save.
        QVERIFY(Config->Text().find("FROM=99") != std::string::npos);

        // Traditional Chinese on both sides is "cht" at its two positions.
        List("SourceLanguageBox")->setCurrentIndex(27);
        List("TargetLanguageBox")->setCurrentIndex(26);
        const LanguageCodes chosen = Window->ChosenLanguages();
        QCOMPARE(chosen.From, std::string("cht"));
        QCOMPARE(chosen.To, std::string("cht"));
    }

    void StopEndsTheRunAtOnce()
    {
        CreateWindow(ShortPauses());
        ReplaceList(250);
        // The first request is held open. HeldCount reaching 1 proves it arrived, and row 99, the
        // last of that first 100-row request, shows the in-progress status.
        Service->Script({ StandInAnswer::Of(StandInKind::Hold) });
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Service->HeldCount(), 1u);
        QTRY_COMPARE(RowTexts(99)[Column::Status], QString::fromUtf8("翻译..."));

        // The request in flight is cut short; its rows show what they showed before.
        QTest::mouseClick(Button("StopButton"), Qt::LeftButton);
        // Stopping is synchronous: the window is no longer translating when the click returns.
        QVERIFY(!Window->IsTranslating());
        QTRY_COMPARE(Answers->Texts(), QStringList { Stopped });
        QTRY_COMPARE(RowTexts(0)[Column::Status], QString::fromUtf8("未翻译"));
        QCOMPARE(RowTexts(99)[Column::Status], QString::fromUtf8("未翻译"));
        QCOMPARE(RowTexts(249)[Column::Status], QString::fromUtf8("未翻译"));
        // Only the held request was ever sent; no later batch followed the stop.
        QCOMPARE(Service->RequestCount(), 1u);

        // "停止" with no run shows nothing.
        QTest::mouseClick(Button("StopButton"), Qt::LeftButton);
        // Runs everything still queued, so any late box would be caught by the count below.
        DeliverPostedEvents();
        QCOMPARE(Answers->Shown.size(), 1);
    }

    void ASecondPressStartsNoSecondWorker()
    {
        CreateWindow(ShortPauses());
        ReplaceList(150);
        const std::size_t before = Service->RequestCount();
        Service->Script({ StandInAnswer::Of(StandInKind::Hold) });
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Service->HeldCount(), 1u);
        // The second press comes while the first request is still held. It shows no box at once
        // and starts no second request series.
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QVERIFY(Answers->Shown.isEmpty());
        Service->ReleaseHeld();
        // One box for every press, once the one run has ended.
        QTRY_COMPARE(Answers->Texts(), (QStringList { RunDone(150), RunDone(150) }));
        // 150 rows take two requests, 100 then 50, made by the single run.
        QCOMPARE(Service->RequestCount() - before, 2u);
        QCOMPARE(RowTexts(149)[Column::Status], QString::fromUtf8("已翻译"));
    }

    void TheWindowStaysUsableDuringARun()
    {
        TempFolder tree;
        tree.MakeFile("new/x.txt");
        tree.MakeFile("new/y.txt");
        talvik::JobTiming timing = ShortPauses();
        CreateWindow(timing);
        ReplaceList(150);
        Service->Script({ StandInAnswer::Of(StandInKind::Hold) });
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Service->HeldCount(), 1u);

        // A language choice, a new folder and the settings window, all while the run works.
        QTest::keyClick(List("TargetLanguageBox"), Qt::Key_Down);
        // Down from position 0 saves TO=1 while the run is still held.
        QVERIFY(Config->Text().find("TO=1\r\n") != std::string::npos);
        Answers->FolderAnswer = QString::fromStdString(tree / "new");
        QTest::mouseClick(Button("BrowseButton"), Qt::LeftButton);
        WaitForRows(2);
        // The settings command opens a modal. This timer closes it so OnMenuCommand returns.
        QTimer::singleShot(0, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        Window->OnMenuCommand(rg_wdzhchk::SettingsCommand);
        QVERIFY(Window->IsTranslating());

        // Releasing the held request lets the run end, on a list the folder pick has already
        // replaced.
        Service->ReleaseHeld();
        // The run ended on a list that was replaced: its box says so.
        QTRY_COMPARE(Answers->Texts(), QStringList { QString::fromUtf8("列表已更换,翻译未完成") });
        // The run's rows are gone; the new list was never touched by it.
        QCOMPARE(RowTexts(0),
            (QStringList { "1", "未翻译", QString::fromStdString(tree / "new"), "x", "txt", "",
                NoTranslation }));
        QCOMPARE(Window->StatusPartText(4), QString("2"));
    }

    void ClosingDuringARunEndsIt()
    {
        CreateWindow(ShortPauses());
        ReplaceList(250);
        const std::size_t before = Service->RequestCount();
        Service->Script({ StandInAnswer::Of(StandInKind::Hold) });
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Service->HeldCount(), 1u);

        QVERIFY(Window->close());
        // The tester goes before the window because it watches the window's grid model.
        Tester.reset();
        Window.reset();
        // The worker ended with the window, in the middle of its first request.
        QCOMPARE(Service->RequestCount() - before, 1u);
        DeliverPostedEvents();
        QVERIFY(Answers->Shown.isEmpty());
    }

    void ProgressOfAReplacedListIsDropped()
    {
        CreateWindow();
        ReplaceList(5);
        // Generation stamps each list. A message carrying the stamp of a replaced list is dropped,
        // so part 4 keeps the current list's "4" even when the old stamp arrives afterwards.
        const talvik::ListGeneration old = Window->FileStore()->Generation();
        ReplaceList(5);
        Window->PreviewMessage({ old, 3 });
        Window->PreviewMessage({ Window->FileStore()->Generation(), 4 });
        QCOMPARE(Window->StatusPartText(4), QString("4"));
        Window->PreviewMessage({ old, 3 });
        QCOMPARE(Window->StatusPartText(4), QString("4"));
    }

    void MenuCommands()
    {
        TempFolder tree;
        tree.MakeFile("list/report.txt");
        CreateWindow(ShortPauses());
        // Every command on an empty list.
        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        Window->OnMenuCommand(rg_wdzhchk::SaveAsCommand);
        QCOMPARE(Answers->FolderTitles, QStringList { QString::fromUtf8("选择另存文件夹") });
        Window->OnMenuCommand(rg_wdzhchk::ClearCommand);
        Window->OnMenuCommand(12345);
        QVERIFY(Answers->Shown.isEmpty());

        Answers->FolderAnswer = QString::fromStdString(tree / "list");
        QTest::mouseClick(Button("BrowseButton"), Qt::LeftButton);
        WaitForRows(1);
        QTest::mouseClick(Button("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(), QStringList { RunDone(1) });
        // "另存为" into the folder that holds the list's own folder would copy it onto itself.
        Answers->FolderAnswer = QString::fromStdString(tree.Path());
        Window->OnMenuCommand(rg_wdzhchk::SaveAsCommand);
        // Polled, because the error box may come after the command returns. No rename is left
        // running, and the source file is untouched.
        QTRY_COMPARE(Answers->Shown.size(), 2);
        QVERIFY(!Window->IsRenaming());
        QCOMPARE(Answers->Shown[1].Title, QString::fromUtf8("错误"));
        QVERIFY(Answers->Shown[1].Text.contains(QString::fromUtf8("源文件夹")));
        QVERIFY(tree.Exists("list/report.txt"));

        Window->OnMenuCommand(rg_wdzhchk::RenameCommand);
        QTRY_VERIFY(!Window->IsRenaming());
        QTRY_COMPARE(RowTexts(0)[Column::Status], QString::fromUtf8("成功"));
        QVERIFY(tree.Exists("list/译:report_report.txt"));

        // "清空" empties the list; the status bar keeps its last count.
        Window->OnMenuCommand(rg_wdzhchk::ClearCommand);
        // The row count drops to 0 while part 4 still shows the previous count of 1.
        QTRY_COMPARE(Grid()->model()->rowCount(), 0);
        QCOMPARE(Window->StatusPartText(4), QString("1"));

        QVERIFY(talvik::test::OpensModal<rg_shzhchk>(
            [this] { Window->OnMenuCommand(rg_wdzhchk::SettingsCommand); }));
    }

    void ResizingLaysOutTheGridAndItsColumns_data()
    {
        // Window sizes to try, and whether all seven columns should fit without sideways
        // scrolling.
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("fits");
        QTest::newRow("design size") << QSize(940, 490) << true;
        QTest::newRow("larger") << QSize(1200, 700) << true;
        QTest::newRow("truncating") << QSize(500, 300) << false;
        QTest::newRow("narrower than the fixed columns") << QSize(230, 200) << false;
    }

    void ResizingLaysOutTheGridAndItsColumns()
    {
        QFETCH(QSize, client);
        QFETCH(bool, fits);
        CreateWindow();
        // Resizing first to another size makes the next resize a real change; a resize to the
        // current size does nothing in Qt. That is what lets the dragged width set next be
        // overwritten.
        Window->resize(client + QSize(7, 3));
        // Widths the user dragged are overwritten by the next resize.
        Grid()->horizontalHeader()->resizeSection(Column::Directory, 15);
        Window->resize(client);
        QCOMPARE(Window->size(), client);
        // The grid keeps 10 pixels at each side, starts at y 45 and ends 35 pixels above the
        // bottom. At 940 by 490 that is 920 by 410, as in the controls table.
        QCOMPARE(Grid()->geometry(), QRect(10, 45, client.width() - 20, client.height() - 80));
        QCOMPARE(Grid()->model()->columnCount(), 7);
        const int status = Grid()->columnWidth(Column::Status);
        QVERIFY(status >= 78);
        const int rows = Grid()->viewport()->width();
        // The viewport width, minus the fixed number (38) and extension (80) columns and the
        // status width, is split four ways and floored at 0. For example, a viewport of 900 with
        // status 78 gives (900-38-78-80)/4 = 176. In the narrowest row the floor gives 0.
        const int shared = std::max((rows - 38 - status - 80) / 4, 0);
        const QList<int> widths { 38, status, shared, shared, 80, shared };
        for (int column = 0; column < widths.size(); ++column)
            QCOMPARE(Grid()->columnWidth(column), widths[column]);
        // At the designed size and above, all seven columns show without scrolling sideways, and
        // the last one reaches the grid's right edge.
        if (fits) {
            // Polled, because the scroll range is set after the layout pass.
            QTRY_COMPARE(Grid()->horizontalScrollBar()->maximum(), 0);
            QVERIFY(Grid()->columnWidth(Column::NewName) >= shared);
            // The header's full length equals the viewport width, so the last column stretches to
            // the right edge.
            QCOMPARE(Grid()->horizontalHeader()->length(), rows);
        }
        QCOMPARE(Window->statusBar()->width(), client.width());
    }

private:
    // The stand-in's credentials, in the clear, as a user may write them by hand.
    std::string Credentials() const
    {
        return "[API]\r\nID=" + Service->AppId() + "\r\nKEY=" + Service->AppKey() + "\r\n";
    }

    // A window whose configuration holds the stand-in's credentials (unless the test wrote a file
    // of its own), so no settings window opens.
    void CreateWindow(talvik::JobTiming timing = {})
    {
        if (Config->Text().empty())
            Config->Write(Credentials());
        Window = std::make_unique<rg_wdzhchk>(Config->Settings(), std::move(timing));
        // Made before CreateMainWindow, so every model change from the start is checked. QtTest
        // reporting makes a model contract breach fail the current case.
        Tester = std::make_unique<QAbstractItemModelTester>(
            Grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(Window->CreateMainWindow());
        // No modal here proves the settings window did not open.
        QVERIFY(!QApplication::activeModalWidget());
    }

    FileGrid* Grid() const { return Window->findChild<FileGrid*>("FileGrid"); }
    QComboBox* List(const char* name) const
    {
        return Window->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    QCheckBox* Check(const char* name) const
    {
        return Window->findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    QPushButton* Button(const char* name) const
    {
        return Window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Hands every event posted so far to its receiver, so a test can see that nothing came of it.
    static void DeliverPostedEvents()
    {
        // Posted events are sent first, then whatever they queued is processed.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Replaces the list by numbered rows, as a collection would, and waits until the grid shows
    // them.
    void ReplaceList(int rows)
    {
        // Row names run "file 1", "file 2" and so on, so row 0 is named "file 1".
        Window->FileStore()->Replace(talvik::test::NumberedEntries(rows, "file "));
        WaitForRows(rows);
    }

    // Waits until the collection has ended and the grid shows the whole list as it is now.
    void WaitForRows(int rows)
    {
        // The generation check keeps a case from reading an older list that happens to have the
        // same row count.
        QTRY_VERIFY(!Window->IsCollecting());
        QTRY_VERIFY(Grid()->GridModel()->Generation() == Window->FileStore()->Generation());
        QTRY_COMPARE(Grid()->model()->rowCount(), rows);
    }

    QStringList RowTexts(int row) const
    {
        QStringList texts;
        for (int column = 0; column < Grid()->model()->columnCount(); ++column)
            texts.append(Grid()->model()->index(row, column).data().toString());
        return texts;
    }

    QColor Colour(int row, int column) const
    {
        // A missing foreground role gives a default QBrush, whose colour is black. So this cannot
        // tell an absent colour from black, which is why the folder-fill case checks one cell's
        // role for validity directly.
        return Grid()->model()->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
    }

    static std::string Encoded(const std::string& path)
    {
        // Every byte outside the unreserved set is percent-encoded, except "/", so path separators
        // stay. For example, "gone 1" becomes "gone%201", and each GB18030 byte is encoded one by
        // one.
        return QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
    }

    // All five are set in init and reset in cleanup; the window and tester are set per case by
    // CreateWindow or directly.
    std::unique_ptr<StandInService> Service;
    std::unique_ptr<TestConfig> Config;
    std::unique_ptr<AnsweredPrompts> Answers;
    std::unique_ptr<rg_wdzhchk> Window;
    std::unique_ptr<QAbstractItemModelTester> Tester;
};

int main(int argc, char** argv)
{
    // Startup is left to the shared runner for window tests.
    return talvik::test::RunWindowTest<MainWindowTest>(argc, argv);
}

#include "main_window_test.moc"
