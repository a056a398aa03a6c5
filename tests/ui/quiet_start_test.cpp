#include "WindowTestSupport.h"
#include "platform/RuntimeFolder.h"
#include "support/EnvironmentVariable.h"
#include "support/IsolatedUserFolders.h"
#include "support/TempFolder.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What Qt said, from the start of the program on.
QStringList& Said()
{
    static QStringList messages;
    return messages;
}

void Keep(QtMsgType, const QMessageLogContext&, const QString& message)
{
    Said().append(message);
}

// All Qt said but the offscreen platform's notes on what it cannot do with windows, which a
// desktop's platform never prints.
QStringList Warnings()
{
    QStringList warnings;
    for (const QString& message : Said())
        if (!message.startsWith(QStringLiteral("This plugin does not support")))
            warnings.append(message);
    return warnings;
}

} // namespace

// A start where no login session named a runtime folder prints nothing: the program gives Qt a
// private folder of the user's own.
class QuietStartTest : public QObject {
    Q_OBJECT

private slots:
    void TheApplicationStartsWithoutAWord()
    {
        QCOMPARE(Warnings(), QStringList());
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QCOMPARE(folder, QString::fromStdString(talvik::PrivateRuntimeFolder()));
        struct stat status { };
        QCOMPARE(lstat(folder.toLocal8Bit().constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, geteuid());
        QCOMPARE(status.st_mode & 07777, 0700u);
        QCOMPARE(Warnings(), QStringList());
    }

    void TheMainWindowOpensWithoutAWord()
    {
        talvik::test::TestConfig config;
        config.Write("[API]\r\nID=id\r\nKEY=key\r\n");
        const talvik::test::AnsweredPrompts answers;
        const QtMessageHandler testLog = qInstallMessageHandler(Keep);
        {
            rg_wdzhchk window(config.Settings());
            const bool created = window.CreateMainWindow();
            const bool shown = QTest::qWaitForWindowExposed(&window);
            QTest::qWait(200);
            qInstallMessageHandler(testLog);
            QVERIFY(created && shown);
        }
        QVERIFY(answers.Shown.isEmpty());
        QCOMPARE(Warnings(), QStringList());
    }
};

int main(int argc, char** argv)
{
    // As where no login session exists: no runtime folder named.
    const talvik::test::IsolatedUserFolders userFolders;
    const talvik::test::TempFolder cache;
    const talvik::test::EnvironmentVariable cacheHome("XDG_CACHE_HOME", cache.Path().c_str());
    const talvik::test::EnvironmentVariable noSession("XDG_RUNTIME_DIR", nullptr);
    qInstallMessageHandler(Keep);
    // What the program's main does, in its order.
    static_cast<void>(talvik::ProvideRuntimeFolder());
    talvik::NetworkScope network;
    rg_qdl application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    QuietStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "quiet_start_test.moc"
