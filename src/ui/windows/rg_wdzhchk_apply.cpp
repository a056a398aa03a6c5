// Applying the new names from the main window. "重命名" and "另存为" run on a thread of their own
// (RenameRunner), so the window stays fluid while 100,000 entries are renamed: the rows show
// their outcomes as they are written, status part 4 the count of rows done. Meanwhile every
// command that would change the list or start another job is refused with a word on why; the
// settings, the language lists and "停止" stay available. Closing the window stops the apply
// after the row it is working on and waits for it, so its journal comes to a proper end.
#include "ui/windows/rg_wdzhchk.h"

#include "engine/journal/JournalFolder.h"
#include "ui/jobs/RenameRunner.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_qdl.h"

#include <QCheckBox>
#include <QCloseEvent>

#include <memory>

namespace {

// One text for every command refused while names are applied or undone.
const char* const BusyRenamingText = "正在重命名,请稍候完成后再操作。";
const char* const BusyTranslatingText = "正在翻译,请先停止翻译或等待翻译完毕。";

} // namespace

bool rg_wdzhchk::IsRenaming() const
{
    return Renamer->IsRunning();
}

const char* rg_wdzhchk::RefusalReason(Clash clash) const
{
    if (IsRenaming())
        return BusyRenamingText;
    if (clash == Clash::RenamingOrTranslating && IsTranslating())
        return BusyTranslatingText;
    return nullptr;
}

bool rg_wdzhchk::RefusedNow(Clash clash)
{
    const char* reason = RefusalReason(clash);
    if (reason)
        ShowNotice(QString::fromUtf8(reason));
    return reason != nullptr;
}

void rg_wdzhchk::ShowNotice(const QString& text, bool error)
{
    Prompts::Prompt prompt;
    prompt.Owner = this;
    prompt.Title = QString::fromUtf8(error ? "错误" : "提示");
    prompt.Text = text;
    prompt.Kind = error ? Prompts::Icon::Error : Prompts::Icon::None;
    Prompts::Show(prompt);
}

void rg_wdzhchk::ApplyNamesInPlace()
{
    // The template as it is now: the settings window may change it while the apply runs.
    StartApply([list = List, nameTemplate = rg_qdl::AppSettings.NameTemplate](
                   const talvik::ApplyOptions& options) {
        return talvik::ApplyNamesInPlace(*list, nameTemplate, options);
    });
}

void rg_wdzhchk::ApplyNamesToCopy(const std::string& chosenFolder)
{
    StartApply(
        [list = List, chosenFolder, includeSubfolders = SubfoldersCheck->isChecked(),
            nameTemplate = rg_qdl::AppSettings.NameTemplate](const talvik::ApplyOptions& options) {
            return talvik::ApplyNamesToCopy(
                *list, chosenFolder, includeSubfolders, nameTemplate, options);
        });
}

void rg_wdzhchk::StartApply(ApplyStep apply)
{
    // Nothing listed, nothing to apply: no job, and the window is not busy for a moment.
    if (List->Count() == 0)
        return;
    const talvik::ListGeneration generation = List->Generation();
    auto result = std::make_shared<talvik::ApplyResult>();
    SetStatusPart(4, QStringLiteral("0"));
    static_cast<void>(Renamer->Start(
        [apply = std::move(apply), result, journals = talvik::DefaultJournalFolder()](
            const RenameRunner::Control& control) {
            talvik::ApplyOptions options;
            options.JournalFolder = journals;
            options.Progress = [&done = control.Done](std::size_t rows) { done.store(rows); };
            options.Stop = &control.Stop;
            *result = apply(options);
        },
        [this, result, generation] { OnApplyEnded(*result, generation); }));
}

void rg_wdzhchk::OnApplyEnded(const talvik::ApplyResult& result, talvik::ListGeneration generation)
{
    // An apply that renamed nothing leaves the one before it the last, on the disk as here.
    if (!result.Journal.empty())
        LastApply = AppliedJournal { result.Journal, generation };
    ShowApplyOutcome(result);
    // Offers of unfinished applies that came while this one ran.
    OfferNextInterruptedUndo();
}

void rg_wdzhchk::ShowApplyOutcome(const talvik::ApplyResult& result)
{
    // The rows say what became of each entry; these outcomes also need a word on the whole.
    QString text;
    switch (result.Status) {
    case talvik::ApplyStatus::DestinationIsSource:
        text = QString::fromUtf8(
            "所选文件夹是列表中的源文件夹或包含源文件夹:没有复制,也没有重命名。");
        break;
    case talvik::ApplyStatus::ChosenFolderFailed:
        text = QString::fromUtf8("无法使用所选文件夹,原因见各行的状态。");
        break;
    case talvik::ApplyStatus::JournalRefused:
        text = QString::fromUtf8("无法写入重命名日志,没有重命名任何条目:\n")
            + QString::fromStdString(result.Error);
        break;
    case talvik::ApplyStatus::JournalBroken:
        text = QString::fromUtf8("无法继续写入重命名日志,重命名已停止:\n")
            + QString::fromStdString(result.Error);
        break;
    default:
        return;
    }
    ShowNotice(text, true);
}

void rg_wdzhchk::closeEvent(QCloseEvent* event)
{
    // Each rename takes microseconds, so the wait is short; the journal then ends as it should.
    Renamer->StopAndWait();
    QMainWindow::closeEvent(event);
}
