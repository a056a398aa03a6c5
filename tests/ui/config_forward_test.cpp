#include "support/IsolatedUserFolders.h"
#include "support/TempFolder.h"
#include "ui/windows/rg_qdl.h"

#include <QtTest>

// rg_qdl::LoadConfig hands the service plan's values from cfg.ini to the shared settings, replacing
// what an earlier load gave, and a translation run takes them into its own copy.
class ConfigForwardTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { rg_qdl::UseConfigLocation(std::nullopt); }

    void LoadFillsThePlanValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("requestsPerSecond");
        QTest::addColumn<int>("charactersPerRequest");
        QTest::newRow("higher plan")
            << QByteArray("[CONFIG]\r\nQPS=10\r\nCHARS=6000\r\n") << 10 << 6000;
        QTest::newRow("out of range and not a number")
            << QByteArray("[CONFIG]\r\nQPS=500\r\nCHARS=abc\r\n") << 100 << 1000;
        QTest::newRow("no plan keys") << QByteArray("[API]\r\nID=x\r\n") << 1 << 1000;
        QTest::newRow("no file") << QByteArray() << 1 << 1000;
    }

    void LoadFillsThePlanValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, requestsPerSecond);
        QFETCH(int, charactersPerRequest);
        talvik::test::TempFolder temp;
        if (!file.isEmpty())
            temp.MakeFile("cfg.ini", file.toStdString());
        rg_qdl::UseConfigLocation(talvik::ConfigLocation { temp / "cfg.ini", temp / "keys" });
        // Values an earlier load left behind must not survive this one.
        rg_qdl::AppSettings.RequestsPerSecond = 55;
        rg_qdl::AppSettings.CharactersPerRequest = 5555;

        std::string fromText, toText;
        rg_qdl::LoadConfig(fromText, toText);
        QCOMPARE(rg_qdl::AppSettings.RequestsPerSecond, requestsPerSecond);
        QCOMPARE(rg_qdl::AppSettings.CharactersPerRequest, charactersPerRequest);

        const talvik::ServiceAccess run = rg_qdl::RunSettings();
        QCOMPARE(run.RequestsPerSecond, requestsPerSecond);
        QCOMPARE(run.CharactersPerRequest, charactersPerRequest);
    }
};

int main(int argc, char** argv)
{
    const talvik::test::IsolatedUserFolders userFolders;
    rg_qdl application(argc, argv);
    ConfigForwardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "config_forward_test.moc"
