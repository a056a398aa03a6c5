#pragma once

#include "app/SettingsStore.h"
#include "engine/translation/TranslationJob.h"
#include "service/Network.h"
#include "support/IsolatedUserFolders.h"
#include "support/TempFolder.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_qdl.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>

// Checks that a talvik::Result holds a value, printing its error text when it does not. The
// expression is evaluated once, so a call that saves or stores is made once.
#define QVERIFY_RESULT(expression)                                                                 \
    do {                                                                                           \
        const auto& verifiedResult = (expression);                                                 \
        QVERIFY2(static_cast<bool>(verifiedResult),                                                \
            ::talvik::test::FailureText(verifiedResult).c_str());                                  \
    } while (false)

namespace talvik::test {

// What a failed QVERIFY_RESULT prints: the result's error, or nothing when it holds a value.
template <typename T> std::string FailureText(const Result<T>& result)
{
    return result ? std::string() : result.Error();
}

// Answers everything the program asks of the person at the desk, and keeps what it was asked.
// Message boxes get NextAnswer; folder pickers get FolderAnswer (empty: cancelled).
class AnsweredPrompts {
public:
    AnsweredPrompts()
    {
        Prompts::SetAnswerer([this](const Prompts::Prompt& prompt) {
            Shown.append(prompt);
            if (WhenAsked)
                WhenAsked(prompt);
            return NextAnswer;
        });
        Prompts::SetFolderAnswerer([this](const Prompts::FolderRequest& request) {
            FolderTitles.append(request.Title);
            FolderOwners.append(request.Owner);
            return FolderAnswer;
        });
        Prompts::SetAddressOpener([this](const QString& address) { Opened.append(address); });
    }

    ~AnsweredPrompts()
    {
        Prompts::SetAnswerer({});
        Prompts::SetFolderAnswerer({});
        Prompts::SetAddressOpener({});
    }

    AnsweredPrompts(const AnsweredPrompts&) = delete;
    AnsweredPrompts& operator=(const AnsweredPrompts&) = delete;

    // The texts of the message boxes shown so far, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const Prompts::Prompt& prompt : Shown)
            texts.append(prompt.Text);
        return texts;
    }

    QList<Prompts::Prompt> Shown;
    Prompts::Answer NextAnswer = Prompts::Answer::Ok;
    // Looks at the window while a box is open, before it is answered.
    std::function<void(const Prompts::Prompt&)> WhenAsked;
    QStringList FolderTitles;
    QList<QWidget*> FolderOwners;
    QString FolderAnswer;
    QStringList Opened;
};

// Settings of the test's own, handed to the windows it makes: a cfg.ini, key folder and
// translation memory in a temporary folder, and the translate endpoint (a stand-in service's, or
// the built-in one).
class TestConfig {
public:
    explicit TestConfig(std::string endpoint = TranslateEndpoint)
        : Store(ConfigLocation { Folder / "cfg.ini", Folder / "keys" }, std::move(endpoint))
    {
        Store.UseMemoryFile(Folder / "memory.sqlite");
    }

    TestConfig(const TestConfig&) = delete;
    TestConfig& operator=(const TestConfig&) = delete;

    std::string Path() const { return Folder / "cfg.ini"; }
    std::string Text() const { return Folder.ReadFile("cfg.ini"); }
    void Write(const std::string& text) const { Folder.MakeFile("cfg.ini", text); }

    SettingsStore& Settings() { return Store; }

    TempFolder Folder;
    SettingsStore Store;
};

// The box at the end of a run that came to its end: "翻译完毕" and what its rows came to.
inline QString RunDone(int translated, int remembered = 0, int failed = 0)
{
    return QString::fromUtf8("翻译完毕\n成功 %1,记忆 %2,失败 %3")
        .arg(translated)
        .arg(remembered)
        .arg(failed);
}

// Translation runs without their pauses, so tests and pictures need not wait for them.
inline JobTiming ShortPauses()
{
    JobTiming timing;
    timing.AdjustWait = [](std::chrono::milliseconds) { return std::chrono::milliseconds(0); };
    return timing;
}

// Writes a picture of a window into the build folder's screenshots folder, for a person to look
// at; nothing compares it.
inline bool SaveScreenshot(QWidget& window, const QString& name)
{
    const QString folder = QStringLiteral(TALVIK_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return false;
    return window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The main of a window test: the user's folders set aside for the run, the network library set
// up, the program's application object that stays when its last window closes, then the test,
// given the folders when it asks for them.
template <typename Test> int RunWindowTest(int argc, char** argv)
{
    const IsolatedUserFolders userFolders;
    NetworkScope network;
    rg_qdl application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    if constexpr (std::is_constructible_v<Test, const IsolatedUserFolders&>) {
        Test test(userFolders);
        return QTest::qExec(&test, argc, argv);
    } else {
        Test test;
        return QTest::qExec(&test, argc, argv);
    }
}

} // namespace talvik::test
