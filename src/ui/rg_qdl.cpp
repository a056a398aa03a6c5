/*
 * Starts the program under a guard that turns an exception into an error prompt and exit code -1,
 * then runs Qt's event loop while the main window shows.
 */
#include "ui/rg_qdl.h"

#include "ui/Prompts.h"
#include "ui/rg_wdzhchk.h"

talvik::AppSettings rg_qdl::AppSettings;

namespace {

void ShowStartFailure(const QString& text)
{
    Prompts::Prompt prompt;
    prompt.Title = QString::fromUtf8("运行时异常");
    prompt.Text = text;
    prompt.Kind = Prompts::Icon::Error;
    Prompts::Show(prompt);
}

} // namespace

// The QApplication base is built before the window member, as any widget needs, and it outlives
// the window on destruction.
rg_qdl::rg_qdl(int& argc, char** argv) : QApplication(argc, argv), Window(std::make_unique<rg_wdzhchk>()) {}

rg_qdl::~rg_qdl() = default;

bool rg_qdl::Start()
{
    // Linux has no system function to bind here; drops reach the grid through Qt.
    Window->CreateMainWindow();
    return true;
}

int rg_qdl::Run()
{
    try {
        Start();
    } catch (const StartError& error) {
        ShowStartFailure(QString::fromUtf8("俘获到异常,代码值为: %1, 描述为: %2")
                             .arg(error.Code)
                             .arg(QString::fromUtf8(error.what())));
        return -1;
    } catch (...) {
        ShowStartFailure(QString::fromUtf8("程序在运行时抛出了未被管理的异常"));
        return -1;
    }
    // A window that did not show ends the process with 0, without an event loop.
    if (!Window->isVisible())
        return 0;
    return exec();
}
