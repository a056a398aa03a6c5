// The main window's handlers: creation, the buttons, the language lists, drops, the popup
// menu's commands and the progress events seen on their way to the grid.
#include "ui/rg_wdzhchk.h"

#include "app/DecimalText.h"
#include "engine/Collection.h"
#include "engine/Renaming.h"
#include "ui/DisplayText.h"
#include "ui/FileDropTarget.h"
#include "ui/FileGrid.h"
#include "ui/FolderCollector.h"
#include "ui/JobProgressEvent.h"
#include "ui/Prompts.h"
#include "ui/SaveFailure.h"
#include "ui/rg_qdl.h"
#include "ui/rg_shzhchk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Status part 2: a blank, then who made the program (its community of contributors).
const char* const CreditText = " by:社区";

} // namespace

void rg_wdzhchk::OnMainWindowCreated()
{
    if (!DropTarget) {
        DropTarget = new FileDropTarget(Grid->viewport());
        connect(DropTarget, &FileDropTarget::FilesDropped, this, &rg_wdzhchk::OnFilesDropped);
    }
    setWindowTitle(QString::fromUtf8(Caption));
    SetStatusPart(2, QString::fromUtf8(CreditText));
    OnMainWindowResized();

    std::string fromText, toText;
    rg_qdl::LoadConfig(fromText, toText);
    SelectStoredLanguage(SourceLanguageBox, fromText);
    SelectStoredLanguage(TargetLanguageBox, toText);

    if (rg_qdl::AppSettings.AppId.empty() || rg_qdl::AppSettings.AppKey.empty())
        OpenSettings();
}

void rg_wdzhchk::SelectStoredLanguage(QComboBox* list, const std::string& storedIndex)
{
    // Selected by the program, so it is not the user's choice: only activated() saves.
    const int index = talvik::ReadDecimal(storedIndex);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void rg_wdzhchk::OnButtonClicked()
{
    const QObject* button = sender();
    if (button == BrowseButton)
        ChooseSourceFolder();
    else if (button == TranslateButton)
        StartTranslation();
    else if (button == StopButton)
        StopTranslation();
}

void rg_wdzhchk::OnLanguageChosen()
{
    auto* list = qobject_cast<QComboBox*>(sender());
    if (list != SourceLanguageBox && list != TargetLanguageBox)
        return;
    const std::string index = std::to_string(list->currentIndex());
    const bool source = list == SourceLanguageBox;
    std::string error;
    if (!rg_qdl::SaveConfig("", "", "", source ? index : "", source ? "" : index, error))
        ShowSaveFailure(this, error);
}

void rg_wdzhchk::OnFilesDropped(const std::vector<std::string>& paths)
{
    if (sender() != DropTarget)
        return;
    ImportDroppedPaths(paths);
}

void rg_wdzhchk::ChooseSourceFolder()
{
    const QString folder = Prompts::ChooseFolder({ this, QString::fromUtf8("选择文件目录") });
    // A cancelled picker empties the box and leaves the list as it is.
    FolderBox->setText(folder);
    if (!folder.isEmpty())
        Collect({ TextBytes(folder) });
}

void rg_wdzhchk::ImportDroppedPaths(const std::vector<std::string>& paths)
{
    Collect(paths);
}

void rg_wdzhchk::Collect(std::vector<std::string> paths)
{
    Collector->Collect(
        std::move(paths), SubfoldersCheck->isChecked(), FolderNamesCheck->isChecked());
}

bool rg_wdzhchk::IsCollecting() const
{
    return Collector->IsCollecting();
}

void rg_wdzhchk::OnMenuCommand(int id)
{
    switch (id) {
    case RenameCommand:
        ShowApplyOutcome(talvik::ApplyNamesInPlace(*List, rg_qdl::AppSettings.NameTemplate));
        break;
    case SaveAsCommand: {
        const QString chosen = Prompts::ChooseFolder({ this, QString::fromUtf8("选择另存文件夹") });
        if (!chosen.isEmpty())
            ShowApplyOutcome(talvik::ApplyNamesToCopy(*List, TextBytes(chosen),
                SubfoldersCheck->isChecked(), rg_qdl::AppSettings.NameTemplate));
        break;
    }
    case SettingsCommand:
        OpenSettings();
        break;
    case ClearCommand:
        talvik::ClearList(*List);
        break;
    default:
        break;
    }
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
    Prompts::Prompt prompt;
    prompt.Owner = this;
    prompt.Title = QString::fromUtf8("错误");
    prompt.Text = text;
    prompt.Kind = Prompts::Icon::Error;
    Prompts::Show(prompt);
}

void rg_wdzhchk::OpenSettings()
{
    Settings->Open();
}

bool rg_wdzhchk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid)
        return PreviewMessage(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

bool rg_wdzhchk::PreviewMessage(QObject*, QEvent* event)
{
    if (event->type() == JobProgressEvent::EventType()) {
        const talvik::JobProgressMessage& progress = static_cast<JobProgressEvent*>(event)->Message;
        // The progress of a list that has been replaced since says nothing about this one.
        if (progress.Generation == List->Generation())
            SetStatusPart(4, QString::number(progress.LastRow));
    }
    // Every event goes on to the grid as well.
    return false;
}
