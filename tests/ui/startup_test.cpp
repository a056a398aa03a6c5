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
    void init()
    {
        Shown.clear();
        Prompts::SetAnswerer([this](const Prompts::Prompt& prompt) {
            Shown.append(prompt);
            return Prompts::Answer::Ok;
        });
    }

    void cleanup()
    {
        Prompts::SetAnswerer({});
        rg_qdl::UseConfigLocation(std::nullopt);
    }

    void GuardShowsErrorAndEndsWithMinusOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("start error") << 0
                                     << QString::fromUtf8("俘获到异常,代码值为: -1, 描述为: "
                                                          "载入运行时所需要的外部动态链接库文件"
                                                          "\"User32.dll\"失败!");
        QTest::newRow("standard exception")
            << 1 << QString::fromUtf8("程序在运行时抛出了未被管理的异常");
        QTest::newRow("anything else")
            << 2 << QString::fromUtf8("程序在运行时抛出了未被管理的异常");
    }

    void GuardShowsErrorAndEndsWithMinusOne()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        const std::optional<int> exitCode = rg_qdl::GuardStart([kind] {
            if (kind == 0)
                throw rg_qdl::StartError(
                    -1, "载入运行时所需要的外部动态链接库文件\"User32.dll\"失败!");
            if (kind == 1)
                throw std::runtime_error("boom");
            throw 42;
        });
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
        // With both credentials stored, no settings window opens over it.
        talvik::test::TestConfig config;
        config.Write("[API]\r\nID=some-id\r\nKEY=some-key\r\n");
        auto* application = static_cast<rg_qdl*>(QCoreApplication::instance());
        QVERIFY(application->Start());
        rg_wdzhchk* window = application->MainWindow();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Talvik工具"));
        QVERIFY(!QApplication::activeModalWidget());
        window->close();
    }

    void ForwardsReadAndWriteTheConfigFile()
    {
        talvik::test::TempFolder temp;
        rg_qdl::UseConfigLocation(talvik::ConfigLocation { temp / "cfg.ini", temp / "keys" });
        std::string error;
        QVERIFY(rg_qdl::SaveConfig("app-id", "the-key", "{原}", "3", "", error));
        QVERIFY(temp.ReadFile("cfg.ini").find("the-key") == std::string::npos);

        std::string fromText, toText;
        rg_qdl::LoadConfig(fromText, toText);
        QCOMPARE(rg_qdl::AppSettings.AppId, std::string("app-id"));
        QCOMPARE(rg_qdl::AppSettings.AppKey, std::string("the-key"));
        QCOMPARE(rg_qdl::AppSettings.NameTemplate, std::string("{原}"));
        QCOMPARE(fromText, std::string("3"));
        QCOMPARE(toText, std::string("zh"));

        // A run's copy stays as it was when a later load changes the shared settings.
        rg_qdl::AppSettings.FromLang = "en";
        const talvik::ServiceAccess access = rg_qdl::RunSettings();
        QVERIFY(rg_qdl::SaveConfig("other-id", "", "", "", "", error));
        rg_qdl::LoadConfig(fromText, toText);
        QCOMPARE(rg_qdl::AppSettings.AppId, std::string("other-id"));
        QCOMPARE(access.AppId, std::string("app-id"));
        QCOMPARE(access.AppKey, std::string("the-key"));
        QCOMPARE(access.FromLang, std::string("en"));

        QCOMPARE(rg_qdl::ServiceErrorMessage(54001), std::string("签名错误"));
    }

private:
    QList<Prompts::Prompt> Shown;
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<StartupTest>(argc, argv);
}

#include "startup_test.moc"
