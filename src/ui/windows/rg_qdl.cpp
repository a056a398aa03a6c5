#include "ui/windows/rg_qdl.h"

#include "service/ServiceVocabularies.h"
#include "ui/jobs/TranslationController.h"
#include "ui/widgets/ProgramLook.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QLocale>

talvik::AppSettings rg_qdl::AppSettings;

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
    Window = std::make_unique<rg_wdzhchk>(ProgramSettings());
}

rg_qdl::~rg_qdl() = default;

bool rg_qdl::Start()
{
    // Linux has no system function to bind here; drops reach the grid through Qt.
    Window->CreateMainWindow();
    return true;
}

std::optional<int> rg_qdl::GuardStart(const std::function<void()>& start)
{
    try {
        start();
    } catch (const StartError& error) {
        ShowStartFailure(QString::fromUtf8("俘获到异常,代码值为: %1, 描述为: %2")
                             .arg(error.Code)
                             .arg(QString::fromUtf8(error.what())));
        return -1;
    } catch (...) {
        ShowStartFailure(QString::fromUtf8("程序在运行时抛出了未被管理的异常"));
        return -1;
    }
    return std::nullopt;
}

int rg_qdl::Run()
{
    if (const std::optional<int> failed = GuardStart([this] { Start(); }))
        return *failed;
    if (!Window->isVisible())
        return 0;
    return exec();
}

talvik::SettingsStore& rg_qdl::ProgramSettings()
{
    static talvik::SettingsStore settings(AppSettings);
    return settings;
}

void rg_qdl::LoadConfig(std::string& fromText, std::string& toText)
{
    ProgramSettings().Load(fromText, toText);
}

talvik::Result<void> rg_qdl::SaveConfig(const std::string& appId, const std::string& appKey,
    const std::string& nameTemplate, const std::string& fromText, const std::string& toText)
{
    return ProgramSettings().Save({ appId, appKey, nameTemplate, fromText, toText });
}

std::string rg_qdl::ServiceErrorMessage(std::int32_t code)
{
    return talvik::ServiceErrorMessage(code);
}

bool rg_qdl::TranslateText(const std::string& sourceText, std::vector<std::string>& results)
{
    return talvik::TranslateText(RunSettings(), sourceText, results);
}

talvik::ServiceAccess rg_qdl::RunSettings()
{
    return ServiceAccessOf(ProgramSettings());
}
