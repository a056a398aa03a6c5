#include "ui/jobs/TranslationController.h"

#include "ui/widgets/Notices.h"
#include "ui/widgets/Prompts.h"

#include <utility>

namespace {

void ShowRunMessage(QWidget* owner, const char* title, const char* text)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8(title);
    prompt.Text = QString::fromUtf8(text);
    Prompts::Show(prompt);
}

} // namespace

talvik::ServiceAccess ServiceAccessOf(const talvik::SettingsStore& settings)
{
    const talvik::AppSettings& values = settings.Values();
    talvik::ServiceAccess access;
    access.AppId = values.AppId;
    access.AppKey = values.AppKey;
    access.FromLang = values.FromLang;
    access.ToLang = values.ToLang;
    access.RequestsPerSecond = values.RequestsPerSecond;
    access.CharactersPerRequest = values.CharactersPerRequest;
    access.Endpoint = settings.Endpoint();
    return access;
}

TranslationController::TranslationController(std::shared_ptr<talvik::FileList> list,
    talvik::SettingsStore& settings, std::function<void()> chooseLanguageCodes, QWidget* owner,
    const CommandArbiter& arbiter, talvik::JobTiming timing, QObject* parent,
    talvik::WorkerStarter startWorker)
    : QObject(parent)
    , List(std::move(list))
    , Store(settings)
    , ChooseLanguageCodes(std::move(chooseLanguageCodes))
    , Owner(owner)
    , Arbiter(arbiter)
{
    const BackgroundTask::Post post = BackgroundTask::PostTo(this);
    Job = std::make_unique<talvik::TranslationJob>(
        [this, post](const talvik::JobProgressMessage& message) {
            post([this, message] { emit Progress(message); });
        },
        std::move(timing), std::move(startWorker),
        [this, post](talvik::JobEnd end) { post([this, end] { OnRunEnded(end); }); });
}

TranslationController::~TranslationController()
{
    // The worker's calls are dropped once this is gone; the worker itself must end first.
    Job.reset();
}

void TranslationController::StartTranslation()
{
    if (const char* reason = Arbiter.RefusalReason(Command::Translate)) {
        ShowNotice(Owner, QString::fromUtf8(reason));
        return;
    }
    // A file edited by hand since the last load takes effect now.
    std::string fromText, toText;
    Store.Load(fromText, toText);
    if (Store.Values().AppId.empty() || Store.Values().AppKey.empty()) {
        ShowRunMessage(Owner, "错误", "翻译API未设置");
        return;
    }
    ChooseLanguageCodes();
    // The run takes its own copy of the settings; a second press while it works starts no
    // second worker.
    if (Job->Start(List, ServiceAccessOf(Store)) == talvik::JobStart::NoThread) {
        ShowRunMessage(Owner, "错误", "无法开始翻译:系统没有为翻译分配线程。");
        return;
    }
    StopRequested = false;
    emit Started();
    ++EndBoxesOwed;
}

void TranslationController::StopTranslation()
{
    StopRequested = true;
    Job->StopTranslation();
}

bool TranslationController::IsTranslating() const
{
    return Job->IsRunning();
}

void TranslationController::OnRunEnded(talvik::JobEnd end)
{
    // A run started since this one ended owes the boxes; its own end will come.
    if (Job->IsRunning())
        return;
    // Taken before the first box: a run started while a box is open owes boxes of its own.
    const int owed = std::exchange(EndBoxesOwed, 0);
    const char* text = "翻译完毕";
    if (StopRequested)
        text = "已停止翻译";
    else if (end == talvik::JobEnd::ListReplaced)
        text = "列表已更换,翻译未完成";
    for (int box = 0; box < owed; ++box)
        ShowRunMessage(Owner, "提示", text);
}
