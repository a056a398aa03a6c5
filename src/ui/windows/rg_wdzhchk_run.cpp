// Starting and stopping a translation run from the main window. The run works on a thread of
// its own; the window stays fully usable meanwhile (the stop button, the folder button, drops,
// the language lists, the settings window). It learns of the run's end by looking at the job
// every 50 ms while one runs, and then shows one message box for every "翻译" pressed during it.
#include "ui/windows/rg_wdzhchk.h"

#include "service/ServiceVocabularies.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_qdl.h"

#include <QComboBox>
#include <QTimer>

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

// Selects entry 0 of a list without a selection, and gives the list's position.
int ChosenPosition(QComboBox* list)
{
    if (list->currentIndex() < 0)
        list->setCurrentIndex(0);
    return list->currentIndex();
}

} // namespace

void rg_wdzhchk::StartTranslation()
{
    // A file edited by hand since the last load takes effect now.
    std::string fromText, toText;
    rg_qdl::LoadConfig(fromText, toText);
    if (rg_qdl::AppSettings.AppId.empty() || rg_qdl::AppSettings.AppKey.empty()) {
        ShowRunMessage(this, "错误", "翻译API未设置");
        return;
    }
    ResolveLanguageCodes();
    StopRequested = false;
    SetStatusPart(4, QString::fromUtf8("正在翻译..."));
    // The run takes its own copy of the settings; a second press while it works starts no
    // second worker.
    Job->Start(List, rg_qdl::RunSettings());
    ++EndBoxesOwed;
    EndWatch->start();
}

void rg_wdzhchk::StopTranslation()
{
    StopRequested = true;
    Job->StopTranslation();
}

void rg_wdzhchk::ResolveLanguageCodes()
{
    rg_qdl::AppSettings.FromLang = talvik::SourceLanguageCode(ChosenPosition(SourceLanguageBox));
    rg_qdl::AppSettings.ToLang = talvik::TargetLanguageCode(ChosenPosition(TargetLanguageBox));
}

bool rg_wdzhchk::IsTranslating() const
{
    return Job->IsRunning();
}

void rg_wdzhchk::WatchTranslationEnd()
{
    if (Job->IsRunning())
        return;
    EndWatch->stop();
    // Taken before the first box: a run started while a box is open owes boxes of its own.
    const int owed = std::exchange(EndBoxesOwed, 0);
    const char* text = StopRequested ? "已停止翻译" : "翻译完毕";
    for (int box = 0; box < owed; ++box)
        ShowRunMessage(this, "提示", text);
}
