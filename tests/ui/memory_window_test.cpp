#include "WindowDriver.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"
#include "engine/memory/SharedMemory.h"
#include "engine/memory/TranslationMemory.h"
#include "support/MemoryEntries.h"
#include "support/RawSqlite.h"
#include "support/TempFolder.h"
#include "ui/windows/MemoryEntryModel.h"
#include "ui/windows/MemoryWindow.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using talvik::test::MemoryEntries;
using talvik::test::WaitUntil;

namespace {

// What the memory holds before each test: the line service's translations, DeepL's of two of
// the same names in another pair of languages, and one of the user's own.
const MemoryEntries BaiduEntries { { "IMG_2041", "图片 2041" }, { "cat", "猫" },
    { "report 2023", "报告 2023" } };
// "cat" is also among the first set, so it appears under two language pairs; "dog" is the entry
// whose last use `init` rewrites.
const MemoryEntries DeepLEntries { { "cat", "ねこ" }, { "dog", "いぬ" } };

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// 2024-05-12 14:23:00 UTC.
constexpr std::time_t DogUsed = 1715523780;

// A time as the window lists it: the local time of this machine, as the C library reads it.
QString LocalMinute(std::time_t time)
{
    // `localtime_r` applies this machine's time zone, so the expected text follows the zone the
    // test runs in; "YYYY-MM-DD HH:MM" is 16 characters, well inside the 32-byte buffer.
    std::tm local {};
    localtime_r(&time, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return QString::fromLatin1(text);
}

} // namespace

// The window "翻译记忆" over a memory of the test's own, driven through its controls: what it
// lists, its filter, its pages, the deletion after a question; and how the popup menu and the
// settings window open it.
class MemoryWindowTest : public talvik::test::WindowTest {
    Q_OBJECT

private slots:
    void init()
    {
        PrepareTest();
        {
            // The block closes this connection before `RawSqlite` opens the same file.
            talvik::TranslationMemory memory = talvik::test::OpenedMemory(MemoryPath());
            QVERIFY_RESULT(memory.StoreService({ "auto", "zh", "baidu" }, BaiduEntries));
            QVERIFY_RESULT(memory.StoreService({ "en", "ja", "deepl" }, DeepLEntries));
            // The user's own "cat" sits beside the service's one for the same pair, so the list
            // shows two "auto → zh" rows for "cat".
            QVERIFY_RESULT(memory.StoreHand({ "auto", "zh", "baidu" }, "cat", "我的猫"));
        }
        // "dog" was last used at a time of its own.
        talvik::test::RawSqlite raw(MemoryPath());
        // Only the "dog" row matches; the source is compared as a blob.
        QVERIFY(raw.Execute("UPDATE entry SET last_used = " + std::to_string(DogUsed)
            + " WHERE source = CAST('dog' AS BLOB)"));
    }

    void cleanup()
    {
        // The window goes before the test's own reference to the shared memory it was built over;
        // the main window is closed last.
        Shown.reset();
        Memory.reset();
        CloseWindow();
    }

    void ListsEveryEntryWithWhatItIsAndWhereItCameFrom()
    {
        MemoryWindow& window = Show();
        // The tester checks the model's consistency for as long as it lives; `const_cast` is
        // needed because `Entries()` hands out a const model.
        QAbstractItemModelTester tester(const_cast<MemoryEntryModel*>(&window.Entries()));
        QCOMPARE(Headers(window),
            (QStringList {
                Utf8("原文"), Utf8("译文"), Utf8("语言"), Utf8("来源"), Utf8("最后使用") }));
        // Rows are ordered by source text, so "IMG_2041" comes before "cat" ('I' sorts before 'c'
        // in byte order). The three "cat" rows are indices 1 to 3.
        QCOMPARE(Rows(window),
            (QStringList { Utf8("IMG_2041|图片 2041|auto → zh|服务(baidu)"),
                Utf8("cat|我的猫|auto → zh|手改"), Utf8("cat|猫|auto → zh|服务(baidu)"),
                Utf8("cat|ねこ|en → ja|服务(deepl)"), Utf8("dog|いぬ|en → ja|服务(deepl)"),
                Utf8("report 2023|报告 2023|auto → zh|服务(baidu)") }));
        // The last use in local time, to the minute.
        QCOMPARE(Cell(window, 4, MemoryEntryModel::LastUseColumn), LocalMinute(DogUsed));
        // Six entries: three from the first service, two from the second, one of the user's own.
        QCOMPARE(State(window), Utf8("共 6 条"));
        // Everything fits on one page, so there is nothing more to load; nothing is selected yet,
        // so deletion is off.
        QVERIFY(!window.findChild<QPushButton*>("MoreButton")->isEnabled());
        QVERIFY(!window.findChild<QPushButton*>("DeleteButton")->isEnabled());
        QVERIFY(talvik::test::SaveScreenshot(window, "memory_window"));
    }

    void TheFilterFindsTheTextInAnyColumn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sources");
        // Each data row holds the typed text, read as UTF-8, and the sources expected in the
        // listed order.
        const auto row = [](const char* name, const char* typed, QStringList sources) {
            QTest::newRow(name) << Utf8(typed) << sources;
        };
        // Lowercase "img" must find "IMG_2041", so the match ignores case.
        row("source, in another case", "img", { "IMG_2041" });
        row("translation", "猫", { "cat", "cat" });
        row("languages", "en → ja", { "cat", "dog" });
        row("the user's own", "手改", { "cat" });
        row("provider", "deepl", { "cat", "dog" });
        // The `qPrintable` buffer lives until the end of this full expression, which includes the
        // call that adds the row.
        row("last use", qPrintable(LocalMinute(DogUsed)), { "dog" });
        // Typed text is matched literally: an SQL fragment, or the pattern signs "%" and "_", must
        // find nothing rather than everything.
        row("text that is SQL", "' OR 1=1 --", {});
        row("a pattern's signs", "%_", {});
    }

    void TheFilterFindsTheTextInAnyColumn()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, sources);
        MemoryWindow& window = Show();
        auto* filter = window.findChild<QLineEdit*>("FilterEdit");
        filter->setFocus();
        talvik::test::TypeText(filter, typed);
        // Typing waits for a pause before it reads, then lists what the memory finds.
        QVERIFY(window.IsBusy());
        QVERIFY(WaitUntil([&window] { return !window.IsBusy(); }));
        QCOMPARE(Sources(window), sources);
        QCOMPARE(State(window), Utf8("共 %1 条").arg(sources.size()));

        // Emptied, the box lists everything again.
        filter->clear();
        QVERIFY(WaitUntil([&window] { return !window.IsBusy(); }));
        // All six seeded entries are back.
        QCOMPARE(window.Entries().Count(), std::size_t(6));
    }

    void DeletesTheSelectedEntriesAfterTheQuestion()
    {
        MemoryWindow& window = Show();
        // In the listed order, row 1 is the user's own "cat" and row 4 is the second service's
        // "dog".
        Select(window, { 1, 4 });
        auto* deleteButton = window.findChild<QPushButton*>("DeleteButton");
        QVERIFY(deleteButton->isEnabled());
        // The answer is set before the click, because the question is put and answered during the
        // click itself.
        Answers->NextAnswer = Prompts::Answer::Yes;
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QCOMPARE(Answers->Texts(), QStringList { Utf8("从翻译记忆中删除选中的 2 个条目?") });
        QCOMPARE(Answers->Shown[0].Choice, Prompts::Buttons::YesNo);
        // "No" is the default, so a stray Enter deletes nothing.
        QVERIFY(Answers->Shown[0].Default == Prompts::Answer::No);
        QCOMPARE(Answers->Shown[0].Owner, &window);
        QVERIFY(WaitUntil([&window] { return !window.IsBusy(); }));
        QCOMPARE(Sources(window), (QStringList { "IMG_2041", "cat", "cat", "report 2023" }));
        // Six less two leaves four.
        QCOMPARE(State(window), Utf8("已删除 2 个条目,共 4 条"));

        // Gone from the memory: the user's own "cat" and DeepL's "dog"; the rest answers as
        // before.
        talvik::TranslationMemory memory = talvik::test::OpenedMemory(MemoryPath());
        const auto baidu
            = memory.Lookup({ "auto", "zh", "baidu" }, talvik::test::SourcesOf(BaiduEntries));
        QVERIFY_RESULT(baidu);
        // With the user's own entry gone, "cat" answers with the service's "猫" again.
        QVERIFY(baidu.Value()
            == (std::vector<std::optional<talvik::MemoryAnswer>> {
                talvik::MemoryAnswer { "图片 2041", false }, talvik::MemoryAnswer { "猫", false },
                talvik::MemoryAnswer { "报告 2023", false } }));
        const auto deepl
            = memory.Lookup({ "en", "ja", "deepl" }, talvik::test::SourcesOf(DeepLEntries));
        QVERIFY_RESULT(deepl);
        // "cat" still answers for the other pair, while "dog" is gone.
        QCOMPARE(talvik::test::TranslationsOf(deepl.Value()),
            (std::vector<std::optional<std::string>> { "ねこ", std::nullopt }));
    }

    void DecliningTheQuestionDeletesNothing()
    {
        MemoryWindow& window = Show();
        Select(window, { 0, 1, 2 });
        Answers->NextAnswer = Prompts::Answer::No;
        // The Delete key asks the same as the button.
        window.findChild<QTableView*>("EntryView")->setFocus();
        QTest::keyClick(window.findChild<QTableView*>("EntryView"), Qt::Key_Delete);
        QCOMPARE(Answers->Texts(), QStringList { Utf8("从翻译记忆中删除选中的 3 个条目?") });
        QVERIFY(WaitUntil([&window] { return !window.IsBusy(); }));
        QCOMPARE(window.Entries().Count(), std::size_t(6));
        // A second window over the same shared memory lists afresh, so it shows what the store
        // holds and not just what the first window's model kept.
        MemoryWindow again(Memory);
        again.ListEntries();
        QVERIFY(WaitUntil([&again] { return !again.IsBusy(); }));
        QCOMPARE(Rows(again), Rows(window));
    }

    void AMemoryOfManyEntriesIsListedAPageAtATime()
    {
        {
            talvik::TranslationMemory memory = talvik::test::OpenedMemory(MemoryPath());
            // 1194 more entries on top of the six seeded make 1200; pages of 500 give 500, then
            // 1000, then all 1200.
            QVERIFY_RESULT(memory.StoreService(
                { "auto", "zh", "baidu" }, talvik::test::NumberedEntries("photo", 0, 1194)));
        }
        MemoryWindow& window = Show();
        auto* more = window.findChild<QPushButton*>("MoreButton");
        QCOMPARE(window.Entries().Count(), std::size_t(500));
        QCOMPARE(State(window), Utf8("已列出 500 条,还有更多"));
        QVERIFY(more->isEnabled());
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(WaitUntil([&window] { return !window.IsBusy(); }));
        QCOMPARE(window.Entries().Count(), std::size_t(1000));
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(WaitUntil([&window] { return !window.IsBusy(); }));
        QCOMPARE(State(window), Utf8("共 1200 条"));
        QVERIFY(!more->isEnabled());
        // Page after page, each entry once, in the order of the memory's keys.
        QStringList listed = Rows(window);
        QStringList sorted = listed;
        // The count stays at 1200 after duplicates are removed, so no entry was listed twice
        // across a page boundary.
        sorted.removeDuplicates();
        QCOMPARE(sorted.size(), 1200);
        // The first and last rows follow the source order seen in the first test.
        QCOMPARE(Cell(window, 0, MemoryEntryModel::SourceColumn), QString("IMG_2041"));
        QCOMPARE(Cell(window, 1199, MemoryEntryModel::SourceColumn), QString("report 2023"));
    }

    void AMemoryThatCannotBeOpenedSaysWhy()
    {
        talvik::test::TempFolder other;
        // A folder in place of the database file makes the memory unusable; the test's own seeded
        // file is left untouched.
        other.MakeFolder("memory.sqlite");
        Memory = std::make_shared<talvik::SharedMemory>(other / "memory.sqlite");
        Shown = std::make_unique<MemoryWindow>(Memory);
        Shown->show();
        Shown->ListEntries();
        QVERIFY(WaitUntil([this] { return !Shown->IsBusy(); }));
        QVERIFY2(State(*Shown).startsWith(Utf8("翻译记忆库无法使用:")), qPrintable(State(*Shown)));
        QVERIFY2(State(*Shown).contains(QString::fromStdString(other / "memory.sqlite")),
            qPrintable(State(*Shown)));
        // The window states the reason and the path in its label, and lists nothing.
        QCOMPARE(Shown->Entries().Count(), std::size_t(0));
    }

    void ThePopupMenuAndTheSettingsWindowOpenIt()
    {
        Config->Write(Credentials());
        OpenWindow();
        // The watch must exist before the command, because the memory window is modal and the
        // command returns only after it has closed.
        ModalWatch watch;
        Window->OnMenuCommand(rg_wdzhchk::MemoryCommand);
        // "6" is what the window listed; "over" names the class of its parent widget.
        QCOMPARE(watch.Seen, (QStringList { "MemoryWindow 6 over rg_wdzhchk" }));

        // From the settings window: over it, and back to it when closed.
        watch.Seen.clear();
        // The watch presses this button the first time the settings window comes up; the memory
        // window then opens over it.
        watch.PressInSettings = "MemoryButton";
        Window->OpenSettings();
        // When the memory window closes, the settings window is active again. `PressInSettings`
        // has been cleared by then, so this time it is recorded and closed.
        QCOMPARE(watch.Seen,
            (QStringList { "rg_shzhchk", "MemoryWindow 6 over rg_shzhchk", "rg_shzhchk" }));
    }

private:
    // Watches the modal windows that come up: presses a button of the settings window the first
    // time it comes, writes down what a memory window lists once it has read, and closes the
    // windows.
    class ModalWatch {
    public:
        ModalWatch()
        {
            Timer.setInterval(10);
            QObject::connect(&Timer, &QTimer::timeout, [this] { Look(); });
            Timer.start();
        }

        QStringList Seen;
        const char* PressInSettings = nullptr;

    private:
        void Look()
        {
            QWidget* modal = QApplication::activeModalWidget();
            // `Last` keeps one window from being recorded on every tick while it stays up.
            if (modal == nullptr || modal == Last)
                return;
            if (auto* memory = qobject_cast<MemoryWindow*>(modal)) {
                // A memory window that is still reading is left for a later tick, so the count it
                // records is final.
                if (memory->IsBusy())
                    return;
                Last = modal;
                Seen.append(QStringLiteral("MemoryWindow %1 over %2")
                                .arg(memory->Entries().Count())
                                .arg(memory->parentWidget()->metaObject()->className()));
                memory->close();
            } else if (auto* settings = qobject_cast<rg_shzhchk*>(modal)) {
                Seen.append(QStringLiteral("rg_shzhchk"));
                Last = modal;
                if (PressInSettings != nullptr) {
                    auto* button = settings->findChild<QPushButton*>(PressInSettings);
                    // Cleared so that the settings window's next appearance closes it instead of
                    // pressing again.
                    PressInSettings = nullptr;
                    // Pressed from the event loop: the memory window's own loop runs inside.
                    QTimer::singleShot(0, button, [button] { button->click(); });
                } else {
                    settings->close();
                }
            }
        }

        QTimer Timer;
        QWidget* Last = nullptr;
    };

    std::string MemoryPath() const { return Config->Folder / "memory.sqlite"; }

    // A memory window over the test's memory, shown, once it has listed its first page.
    MemoryWindow& Show()
    {
        // Each call opens a fresh `SharedMemory` over the test's file; the window shares it.
        Memory = std::make_shared<talvik::SharedMemory>(MemoryPath());
        Shown = std::make_unique<MemoryWindow>(Memory);
        Shown->show();
        Shown->ListEntries();
        // `QVERIFY` returns on failure, which cannot compile in a function returning a reference,
        // so it runs inside a void lambda; a failure is still recorded for the test.
        [&] { QVERIFY(WaitUntil([this] { return !Shown->IsBusy(); })); }();
        return *Shown;
    }

    static QString Cell(const MemoryWindow& window, int row, int column)
    {
        const MemoryEntryModel& model = window.Entries();
        // The default role is the display role, so this is the text the view shows.
        return model.data(model.index(row, column)).toString();
    }

    static QStringList Headers(const MemoryWindow& window)
    {
        QStringList headers;
        for (int column = 0; column < MemoryEntryModel::Columns; ++column)
            headers.append(
                window.Entries().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        return headers;
    }

    // Each row as "<source>|<translation>|<languages>|<origin>".
    static QStringList Rows(const MemoryWindow& window)
    {
        QStringList rows;
        for (int row = 0; row < static_cast<int>(window.Entries().Count()); ++row) {
            QStringList cells;
            // The last-use column is left out; it is checked on its own and depends on when
            // entries were stored.
            for (int column = 0; column < MemoryEntryModel::LastUseColumn; ++column)
                cells.append(Cell(window, row, column));
            rows.append(cells.join('|'));
        }
        return rows;
    }

    static QStringList Sources(const MemoryWindow& window)
    {
        QStringList sources;
        for (int row = 0; row < static_cast<int>(window.Entries().Count()); ++row)
            sources.append(Cell(window, row, MemoryEntryModel::SourceColumn));
        return sources;
    }

    static QString State(const MemoryWindow& window)
    {
        return window.findChild<QLabel*>("StateLabel")->text();
    }

    static void Select(MemoryWindow& window, std::initializer_list<int> rows)
    {
        auto* view = window.findChild<QTableView*>("EntryView");
        // `Select` adds to what is already selected, and `Rows` widens each index to its whole
        // row.
        for (int row : rows)
            view->selectionModel()->select(view->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Shared with the window being tested, and reset after it in `cleanup`.
    std::shared_ptr<talvik::SharedMemory> Memory;
    std::unique_ptr<MemoryWindow> Shown;
};

int main(int argc, char** argv)
{
    // Runs this test class through the shared window-test runner.
    return talvik::test::RunWindowTest<MemoryWindowTest>(argc, argv);
}

#include "memory_window_test.moc"
