#pragma once

#include "WindowDriver.h"
#include "WindowTestSupport.h"
#include "support/StandInService.h"

#include <QObject>
#include <QTest>

#include <memory>
#include <string>

namespace talvik::test {

// The base of a test of the whole main window: what each test holds (a stand-in service of its
// own, settings of its own, the answers to its boxes, the window and a driver of it) and the
// steps that make and drop them. A test's init() calls PrepareTest, writes the configuration it
// needs and calls OpenWindow when it wants the window at once; its cleanup() calls CloseWindow.
class WindowTest : public QObject {
public:
    // With the user's folders of the run, each test starts without the journals of the ones
    // before.
    explicit WindowTest(const IsolatedUserFolders* folders = nullptr)
        : Folders(folders)
    {
    }

protected:
    void PrepareTest()
    {
        if (Folders != nullptr)
            ForgetJournals(*Folders);
        Service = std::make_unique<StandInService>();
        Config = std::make_unique<TestConfig>(Service->Endpoint());
        Answers = std::make_unique<AnsweredPrompts>();
    }

    // The service's credentials as cfg.ini holds them, then `more`.
    std::string Credentials(const std::string& more = {}) const
    {
        return "[API]\r\nID=" + Service->AppId() + "\r\nKEY=" + Service->AppKey() + "\r\n" + more;
    }

    // Makes and shows the main window over the test's settings, and waits until it has looked
    // for applies an earlier run left unfinished.
    void OpenWindow(JobTiming timing = ShortPauses())
    {
        Window = std::make_unique<rg_wdzhchk>(Config->Settings(), std::move(timing));
        Driver = std::make_unique<WindowDriver>(*Window);
        QVERIFY(Window->CreateMainWindow());
        QVERIFY(Driver->WaitForStartOffers());
    }

    // Ctrl+Z is the active window's.
    void ActivateWindow()
    {
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    }

    // The window first, then what it was given.
    void CloseWindow()
    {
        Driver.reset();
        Window.reset();
        Answers.reset();
        Config.reset();
        Service.reset();
    }

    const IsolatedUserFolders* Folders;
    std::unique_ptr<StandInService> Service;
    std::unique_ptr<TestConfig> Config;
    std::unique_ptr<AnsweredPrompts> Answers;
    std::unique_ptr<rg_wdzhchk> Window;
    std::unique_ptr<WindowDriver> Driver;
};

} // namespace talvik::test
