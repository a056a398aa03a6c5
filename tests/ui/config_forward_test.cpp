/*
 * Checks how SettingsStore turns cfg.ini into plan limits, a provider choice and a ServiceAccess
 * copy for a run. Each test either writes cfg.ini into a TempFolder or leaves it out, points a
 * SettingsStore at that file and a keys path, and then calls Load or Save. It then compares the
 * store's Values() with what LineServiceAccess and ProviderFromSettings build from the same store.
 * The tests take only values and copies, so they need no window; main builds the isolated user
 * folders and the rg_qdl application before running them.
 */
#include "WindowTestSupport.h"
#include "app/SettingsStore.h"
#include "support/IsolatedUserFolders.h"
#include "support/TempFolder.h"
#include "ui/jobs/ProviderFromSettings.h"
#include "ui/windows/rg_qdl.h"

#include <QtTest>

// The settings a window is given hand the service plan's values from cfg.ini to their values,
// replacing what an earlier load gave, and a translation run takes them into its own copy, which
// later loads and saves leave as it was.
class ConfigForwardTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the bytes of cfg.ini and the two limits expected after Load. Values in range
    // pass through: QPS=10 and CHARS=6000 give 10 and 6000. QPS=500 is expected back as 100, and
    // CHARS=abc falls back to 1000. A file without the keys, or no file at all, gives 1 and 1000.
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
        // An empty byte array means no cfg.ini at all, so the "no file" row runs Load against a
        // missing file rather than an empty one.
        if (!file.isEmpty())
            temp.MakeFile("cfg.ini", file.toStdString());
        // The endpoint given here is the one the run's ServiceAccess must report, which shows that
        // the constructor argument reaches the copy.
        talvik::SettingsStore settings(
            talvik::ConfigLocation { temp / "cfg.ini", temp / "keys" }, "http://127.0.0.1:9/t");
        settings.Load();
        QCOMPARE(settings.Values().RequestsPerSecond, requestsPerSecond);
        QCOMPARE(settings.Values().CharactersPerRequest, charactersPerRequest);

        // The same two limits must appear in three places: the store's values, the run's access
        // copy and the provider's Limits(). None of these files names a provider, so the keyword
        // stays "baidu".
        const talvik::ServiceAccess run = LineServiceAccess(settings);
        QCOMPARE(run.RequestsPerSecond, requestsPerSecond);
        QCOMPARE(run.CharactersPerRequest, charactersPerRequest);
        QCOMPARE(run.Endpoint, std::string("http://127.0.0.1:9/t"));
        const auto provider = ProviderFromSettings(settings);
        QCOMPARE(provider->Keyword(), "baidu");
        QCOMPARE(provider->Limits().RequestsPerSecond, requestsPerSecond);
        QCOMPARE(provider->Limits().CharactersPerRequest, std::size_t(charactersPerRequest));
    }

    // The keyword match ignores case ("OpenAI" picks openai), and an unknown word such as "bing"
    // falls back to baidu. For openai, BATCH and QPS under [OPENAI] replace its defaults of 50
    // names and 1 request per second. A value of -1 skips that check.
    void TheFileChoosesTheProvider_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("namesPerRequest");
        QTest::addColumn<int>("requestsPerSecond");
        QTest::newRow("none named") << QByteArray("[API]\r\nID=x\r\n") << "baidu" << 100 << 1;
        QTest::newRow("unknown word")
            << QByteArray("[CONFIG]\r\nPROVIDER=bing\r\n") << "baidu" << 100 << 1;
        QTest::newRow("openai with its pace")
            << QByteArray("[CONFIG]\r\nPROVIDER=openai\r\n[OPENAI]\r\nBATCH=20\r\nQPS=4\r\n")
            << "openai" << 20 << 4;
        QTest::newRow("openai by default")
            << QByteArray("[CONFIG]\r\nPROVIDER=OpenAI\r\n") << "openai" << 50 << 1;
        QTest::newRow("tencent") << QByteArray("[CONFIG]\r\nPROVIDER=tencent\r\n") << "tencent"
                                 << -1 << 5;
        QTest::newRow("deepl") << QByteArray("[CONFIG]\r\nPROVIDER=deepl\r\n") << "deepl" << 50
                               << -1;
    }

    // -1: whatever the provider declares.
    void TheFileChoosesTheProvider()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, keyword);
        QFETCH(int, namesPerRequest);
        QFETCH(int, requestsPerSecond);
        talvik::test::TempFolder temp;
        temp.MakeFile("cfg.ini", file.toStdString());
        // No endpoint is passed here, since these rows check only the provider and its limits.
        talvik::SettingsStore settings(talvik::ConfigLocation { temp / "cfg.ini", temp / "keys" });
        settings.Load();

        const auto provider = ProviderFromSettings(settings);
        QCOMPARE(QString::fromUtf8(provider->Keyword()), keyword);
        if (namesPerRequest >= 0)
            QCOMPARE(provider->Limits().NamesPerRequest, std::size_t(namesPerRequest));
        if (requestsPerSecond >= 0)
            QCOMPARE(provider->Limits().RequestsPerSecond, requestsPerSecond);
    }

    // Save stores all five fields. The key must not appear in cfg.ini, yet Values() still returns
    // it. An empty fifth field comes back as ToText "zh".
    void ARunsCopyStaysAsItWas()
    {
        talvik::test::TempFolder temp;
        talvik::SettingsStore settings(talvik::ConfigLocation { temp / "cfg.ini", temp / "keys" });
        QVERIFY_RESULT(settings.Save({ "app-id", "the-key", "{原}", "3", "" }));
        QVERIFY(temp.ReadFile("cfg.ini").find("the-key") == std::string::npos);
        QCOMPARE(settings.Values().AppId, std::string("app-id"));
        QCOMPARE(settings.Values().AppKey, std::string("the-key"));
        QCOMPARE(settings.Values().NameTemplate, std::string("{原}"));
        QCOMPARE(settings.Values().FromText, std::string("3"));
        QCOMPARE(settings.Values().ToText, std::string("zh"));

        // Taken before the second Save: the copy must keep "app-id" and the key afterwards. Its
        // endpoint is TranslateEndpoint because the store was built without one.
        const talvik::ServiceAccess access = LineServiceAccess(settings);
        QVERIFY_RESULT(settings.Save({ "other-id", "", "", "", "" }));
        QCOMPARE(settings.Values().AppId, std::string("other-id"));
        QCOMPARE(access.AppId, std::string("app-id"));
        QCOMPARE(access.AppKey, std::string("the-key"));
        QCOMPARE(access.Endpoint, std::string(talvik::TranslateEndpoint));
    }
};

int main(int argc, char** argv)
{
    const talvik::test::IsolatedUserFolders userFolders;
    // The isolated folders are built before the application object and live until qExec returns,
    // so every test runs inside them.
    rg_qdl application(argc, argv);
    ConfigForwardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "config_forward_test.moc"
