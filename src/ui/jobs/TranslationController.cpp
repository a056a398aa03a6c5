#include "ui/jobs/TranslationController.h"

#include "app/ProviderSetup.h"
#include "engine/conversion/LocalConversion.h"
#include "engine/memory/MemoryFile.h"
#include "engine/translation/Corrections.h"
#include "ui/jobs/ProviderFromSettings.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Prompts.h"

#include <QStringList>

#include <utility>

namespace {

void ShowRunMessage(QWidget* owner, const char* title, const QString& text)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8(title);
    prompt.Text = text;
    Prompts::Show(prompt);
}

void ShowRunMessage(QWidget* owner, const char* title, const char* text)
{
    ShowRunMessage(owner, title, QString::fromUtf8(text));
}

// "成功 N,记忆 M,失败 K": the rows the service translated, those the memory answered, those
// shown in red.
QString CountsLine(const talvik::RunCounts& counts)
{
    return QString::fromUtf8("成功 %1,记忆 %2,失败 %3")
        .arg(counts.Translated)
        .arg(counts.Remembered)
        .arg(counts.Failed);
}

// Why a run of the chosen provider cannot start: the line service's own words when its id or key
// is missing, else the provider and the setting it lacks.
QString MissingSettingText(
    const talvik::ConfigValues& values, const talvik::MissingSetting& missing)
{
    if (talvik::ChosenProvider(values.Provider) == talvik::ProviderChoice::Baidu)
        return QString::fromUtf8("翻译API未设置");
    return QString::fromUtf8("翻译服务未设置:%1 [%2] %3")
        .arg(QString::fromUtf8(missing.Caption), QString::fromUtf8(missing.Section),
            QString::fromUtf8(missing.Key));
}

} // namespace

TranslationController::TranslationController(std::shared_ptr<talvik::FileList> list,
    talvik::SettingsStore& settings, QWidget* owner, CommandArbiter& arbiter,
    talvik::JobTiming timing, QObject* parent, talvik::WorkerStarter startWorker)
    : QObject(parent)
    , List(std::move(list))
    , Store(settings)
    , Owner(owner)
    , Arbiter(arbiter)
    , Back(this)
    , MemoryInUse(std::make_shared<talvik::SharedMemory>(
          settings.MemoryFile().empty() ? talvik::DefaultMemoryPath() : settings.MemoryFile()))
{
    const CallPost post = Back.Post();
    Job = std::make_unique<talvik::TranslationJob>(
        [this, post](const talvik::JobProgressMessage& message) {
            post([this, message] { emit Progress(message); });
        },
        std::move(timing), std::move(startWorker),
        [this, post](
            const talvik::JobOutcome& outcome) { post([this, outcome] { OnRunEnded(outcome); }); });
}

TranslationController::~TranslationController()
{
    // The worker's calls are dropped once this is gone; the worker itself must end first.
    Job.reset();
    CorrectionTask.reset();
}

void TranslationController::StartTranslation(const LanguageCodes& languages)
{
    if (!Arbiter.MayRun(Command::Translate, Owner))
        return;
    // A file edited by hand since the last load takes effect now.
    Store.Load();
    const talvik::ConfigValues& values = Store.Values();
    // A conversion on this machine needs no credentials; a service run does.
    const std::optional<talvik::LocalTarget> local = talvik::LocalTargetOf(languages.To);
    if (!local) {
        if (const auto missing = talvik::MissingProviderSetting(values)) {
            ShowRunMessage(Owner, "错误", MissingSettingText(values, *missing));
            return;
        }
    }
    talvik::RunOrder order;
    order.Languages = { languages.From, languages.To };
    if (local) {
        order.Local = talvik::LocalOrder { *local, talvik::PinyinStyleOf(values.PinyinStyle) };
    } else {
        order.Service = ProviderFromSettings(Store);
        LastRun = RunLanguages { List->Generation(),
            { languages.From, languages.To, order.Service->Keyword() } };
    }
    if (!local && values.UseMemory != 0)
        order.Memory = MemoryInUse;
    // The run takes its own copy of the settings; a second press while it works starts no
    // second worker.
    if (Job->Start(List, std::move(order)) == talvik::JobStart::NoThread) {
        ShowRunMessage(Owner, "错误", "无法开始翻译:系统没有为翻译分配线程。");
        return;
    }
    StopRequested = false;
    Arbiter.Begin(Job::Translating);
    emit Started();
    ++EndBoxesOwed;
}

void TranslationController::StopTranslation()
{
    StopRequested = true;
    Job->StopTranslation();
    // No worker runs any more; its end, with the box, is on its way.
    Arbiter.End(Job::Translating);
}

bool TranslationController::IsTranslating() const
{
    return Job->IsRunning();
}

void TranslationController::OnRunEnded(const talvik::JobOutcome& outcome)
{
    // A run started since this one ended owes the boxes; its own end will come.
    if (Job->IsRunning())
        return;
    Arbiter.End(Job::Translating);
    // Taken before the first box: a run started while a box is open owes boxes of its own.
    const int owed = std::exchange(EndBoxesOwed, 0);
    const char* title = "提示";
    QString text;
    const talvik::RunCounts& counts = outcome.Counts;
    if (!outcome.Failure.empty()) {
        title = "错误";
        text = DisplayText(outcome.Failure);
    } else if (StopRequested) {
        text = QString::fromUtf8("已停止翻译");
    } else if (outcome.End == talvik::JobEnd::ListReplaced) {
        text = QString::fromUtf8("列表已更换,翻译未完成");
    } else if (counts.Failed > 0 && counts.Translated == 0 && counts.Remembered == 0) {
        // Not a word of "完毕" when no row got a translation.
        title = "错误";
        text = QString::fromUtf8("翻译失败\n") + CountsLine(counts);
    } else {
        text = QString::fromUtf8("翻译完毕\n") + CountsLine(counts);
    }
    // What went wrong with the memory is said once, with the first box.
    QStringList notes;
    for (const std::string& note : MemoryInUse->TakeNotes())
        notes.append(DisplayText(note));
    const QString withNotes = notes.isEmpty()
        ? text
        : text + QString::fromUtf8("\n\n翻译记忆库:\n") + notes.join(QLatin1Char('\n'));
    for (int box = 0; box < owed; ++box)
        ShowRunMessage(Owner, title, box == 0 ? withNotes : text);
}

void TranslationController::OnTranslationEdited(std::size_t row, const LanguageCodes& shown)
{
    const std::optional<talvik::FileEntry> entry = List->Read(row);
    if (!entry || Store.Values().UseMemory == 0)
        return;
    talvik::MemoryScope scope;
    if (LastRun && LastRun->Generation == List->Generation())
        scope = LastRun->Scope;
    else
        scope = { shown.From, shown.To,
            talvik::ProviderKeyword(talvik::ChosenProvider(Store.Values().Provider)) };
    if (talvik::QueueCorrection(*MemoryInUse, std::move(scope), row, *entry))
        StoreCorrections();
}

void TranslationController::StoreCorrections()
{
    if (MemoryInUse->CorrectionsStored() || (CorrectionTask && !CorrectionTask->Returned()))
        return;
    CorrectionTask.reset();
    CorrectionTask = std::make_unique<BackgroundTask>(
        this, [this, memory = MemoryInUse](const BackgroundTask::Post& post) {
            memory->StoreCorrections();
            // Corrections typed meanwhile are written by the next task.
            post([this] { StoreCorrections(); });
        });
}

bool TranslationController::CorrectionsStored() const
{
    return MemoryInUse->CorrectionsStored();
}
