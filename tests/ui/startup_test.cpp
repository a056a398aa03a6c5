/*
 * Checks how the application object starts, using Qt Test. Each test starts from init, which puts
 * a recording answerer on Prompts: every prompt is added to Shown and answered Ok, so no real box
 * ever appears. The guard tests pass rg_qdl::GuardStart a start function that either throws or
 * returns. The last test stores credentials, calls Start on the running application and checks the
 * main window.
 */
#include "WindowTestSupport.h"
#include "support/IsolatedUserFolders.h"
#include "support/TempFolder.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_qdl.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QtTest>

#include <stdexcept>

// The application object's start: the error guard's boxes and exit code, the main window, and
// the class-wide operations that reach the configuration file.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so Shown holds only the prompts of the current test.
    void init()
    {
        Shown.clear();
        Prompts::SetAnswerer([this](const Prompts::Prompt& prompt) {
            Shown.append(prompt);
            return Prompts::Answer::Ok;
        });
    }

    void cleanup() { Prompts::SetAnswerer({}); }

    // Both rows expect the same text, so a standard exception and a thrown non-exception value
    // must be reported alike.
    void GuardShowsErrorAndEndsWithMinusOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("standard exception")
            << 1 << QString::fromUtf8("程序在运行时抛出了未被管理的异常");
        QTest::newRow("anything else")
            << 2 << QString::fromUtf8("程序在运行时抛出了未被管理的异常");
    }

    void GuardShowsErrorAndEndsWithMinusOne()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Kind 1 throws a std::runtime_error and any other kind throws the int 42, which covers
        // both exception paths of the guard.
        const std::optional<int> exitCode = rg_qdl::GuardStart([kind] {
            if (kind == 1)
                throw std::runtime_error("boom");
            throw 42;
        });
        // A failed start gives -1 as the exit code; a start that returns gives no exit code (see
        // the next test).
        QCOMPARE(exitCode, std::optional<int>(-1));
        QCOMPARE(Shown.size(), 1);
        QCOMPARE(Shown[0].Title, QString::fromUtf8("运行时异常"));
        QCOMPARE(Shown[0].Text, text);
        QVERIFY(Shown[0].Kind == Prompts::Icon::Error);
        QVERIFY(Shown[0].Choice == Prompts::Buttons::Ok);
        QVERIFY(Shown[0].Owner == nullptr);
    }

    void GuardIsSilentWhenStartReturns()
    {
        bool ran = false;
        QCOMPARE(rg_qdl::GuardStart([&ran] { ran = true; }), std::nullopt);
        QVERIFY(ran);
        QVERIFY(Shown.isEmpty());
    }

    void StartOpensTheCaptionedMainWindow()
    {
        // With both credentials stored in the program's own cfg.ini, no settings window opens over
        // it.
        auto* application = static_cast<rg_qdl*>(QCoreApplication::instance());
        talvik::SettingsStore& settings = application->ProgramSettings();
        const std::string config = settings.Location().FilePath;
        // The config file must not exist yet. Once Save succeeds, the scope guard deletes it and
        // its .lock file even if a later check fails.
        QVERIFY(!QFile::exists(QString::fromStdString(config)));
        talvik::ConfigValues values;
        values.AppId = "some-id";
        values.AppKey = "some-key";
        QVERIFY_RESULT(settings.Save(values));
        const auto removeConfig = qScopeGuard([&config] {
            QFile::remove(QString::fromStdString(config));
            QFile::remove(QString::fromStdString(config + ".lock"));
        });
        QVERIFY(application->Start());
        rg_wdzhchk* window = application->MainWindow();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Talvik工具"));
        // With no active modal widget, nothing was opened over the main window.
        QVERIFY(!QApplication::activeModalWidget());
        window->close();
    }

private:
    QList<Prompts::Prompt> Shown;
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<StartupTest>(argc, argv);
}

#include "startup_test.moc"
