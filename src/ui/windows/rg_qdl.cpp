#include "ui/windows/rg_qdl.h"

#include "ui/widgets/ProgramLook.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QLocale>

// The icon lives in the program's own library; a static library's resources are registered by
// hand. Outside any namespace, as the resource system asks.
static void LoadProgramResources()
{
    Q_INIT_RESOURCE(talvik);
}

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

rg_qdl::rg_qdl(int& argc, char** argv)
    : QApplication(argc, argv)
{
    LoadProgramResources();
    // The program speaks Chinese whatever locale the desktop gives it: Qt's own dialogs too,
    // with their dates and the names of file types.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    InstallChineseTranslations(*this);
    setStyle(ProgramStyle());
    setFont(ProgramFont());
    Window = std::make_unique<rg_wdzhchk>(Settings);
}

rg_qdl::~rg_qdl() = default;

bool rg_qdl::Start()
{
    // Drops reach the grid through Qt: no system function is bound here.
    return Window->CreateMainWindow();
}

std::optional<int> rg_qdl::GuardStart(const std::function<void()>& start)
{
    try {
        start();
    } catch (...) {
        ShowStartFailure(QString::fromUtf8("程序在运行时抛出了未被管理的异常"));
        return -1;
    }
    return std::nullopt;
}

int rg_qdl::Run()
{
    bool shown = false;
    if (const std::optional<int> failed = GuardStart([this, &shown] { shown = Start(); }))
        return *failed;
    // A window closed before it was ever shown ends the program at once.
    if (!shown)
        return 0;
    return exec();
}
