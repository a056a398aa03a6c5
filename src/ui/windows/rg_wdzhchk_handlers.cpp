// The main window's handlers: creation, the buttons, the language lists, drops, the popup
// menu's commands and the progress events seen on their way to the grid. A command that would
// disturb the job that runs is refused here, before anything is asked or changed.
#include "ui/windows/rg_wdzhchk.h"

#include "app/DecimalText.h"
#include "engine/store/Collection.h"
#include "ui/grid/FileGrid.h"
#include "ui/jobs/FolderCollector.h"
#include "ui/jobs/JobProgressEvent.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/FileDropTarget.h"
#include "ui/widgets/Prompts.h"
#include "ui/widgets/SaveFailure.h"
#include "ui/windows/rg_qdl.h"
#include "ui/windows/rg_shzhchk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Status part 2: a blank, then who made the program (its community of contributors).
const char* const CreditText = " by:社区";

} // namespace

void rg_wdzhchk::OnMainWindowCreated()
{
    if (!DropTarget) {
        DropTarget = new FileDropTarget(Grid->viewport());
        DropTarget->AddArea(Grid->NumberColumn()->viewport());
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
    OfferInterruptedUndos();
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
    if (button == BrowseButton) {
        if (!RefusedNow(Clash::Renaming))
            ChooseSourceFolder();
    } else if (button == TranslateButton) {
        if (!RefusedNow(Clash::Renaming))
            StartTranslation();
    } else if (button == StopButton) {
        // Stops a translation only; an apply runs to its end.
        StopTranslation();
    }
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
    if (const char* reason = RefusalReason(Clash::Renaming)) {
        // Said once the drop is over, so the program the paths came from is not kept waiting;
        // the job may have ended by then, but this drop was refused all the same.
        QTimer::singleShot(0, this, [this, reason] { ShowNotice(QString::fromUtf8(reason)); });
        return;
    }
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
        if (!RefusedNow(Clash::RenamingOrTranslating))
            ApplyNamesInPlace();
        break;
    case SaveAsCommand: {
        if (RefusedNow(Clash::RenamingOrTranslating))
            break;
        const QString chosen = Prompts::ChooseFolder({ this, QString::fromUtf8("选择另存文件夹") });
        if (!chosen.isEmpty())
            ApplyNamesToCopy(TextBytes(chosen));
        break;
    }
    case SettingsCommand:
        OpenSettings();
        break;
    case ClearCommand:
        if (!RefusedNow(Clash::Renaming))
            talvik::ClearList(*List);
        break;
    default:
        break;
    }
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
