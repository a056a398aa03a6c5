// The main window's handlers: creation, the buttons, the language lists, drops, the popup menu
// and its commands, Ctrl+Z, and the progress of a translation. Each hands its work to the job it
// belongs to; the jobs refuse what may not run now and say why.
#include "ui/windows/rg_wdzhchk.h"

#include "app/DecimalText.h"
#include "service/ServiceVocabularies.h"
#include "ui/grid/FileGrid.h"
#include "ui/jobs/ListingController.h"
#include "ui/jobs/RenameController.h"
#include "ui/jobs/TranslationController.h"
#include "ui/menu/rg_zhchkcch.h"
#include "ui/widgets/FileDropTarget.h"
#include "ui/widgets/Notices.h"
#include "ui/windows/rg_shzhchk.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QPushButton>

namespace {

// Status part 2: a blank, then who made the program (its community of contributors).
const char* const CreditText = " by:社区";

// Selects entry 0 of a list without a selection, and gives the list's position.
int ChosenPosition(QComboBox* list)
{
    if (list->currentIndex() < 0)
        list->setCurrentIndex(0);
    return list->currentIndex();
}

} // namespace

void rg_wdzhchk::OnMainWindowCreated()
{
    if (!DropTarget) {
        // The whole grid takes drops: its rows, its fixed number column and its header.
        DropTarget = new FileDropTarget(Grid->viewport());
        DropTarget->AddArea(Grid->NumberColumn()->viewport());
        DropTarget->AddArea(Grid->horizontalHeader()->viewport());
        DropTarget->AddArea(Grid->NumberColumn()->horizontalHeader()->viewport());
        connect(DropTarget, &FileDropTarget::FilesDropped, this, &rg_wdzhchk::OnFilesDropped);
    }
    setWindowTitle(QString::fromUtf8(Caption));
    SetStatusPart(2, QString::fromUtf8(CreditText));
    OnMainWindowResized();

    std::string fromText, toText;
    Settings.Load(fromText, toText);
    SelectStoredLanguage(SourceLanguageBox, fromText);
    SelectStoredLanguage(TargetLanguageBox, toText);

    if (Settings.Values().AppId.empty() || Settings.Values().AppKey.empty())
        OpenSettings();
    Renaming->OfferInterruptedUndos();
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
    talvik::ConfigValues values;
    (list == SourceLanguageBox ? values.FromText : values.ToText) = index;
    if (const talvik::Result<void> saved = Settings.Save(values); !saved)
        ShowSaveFailure(this, saved.Error());
}

void rg_wdzhchk::OnFilesDropped(const std::vector<std::string>& paths)
{
    if (sender() == DropTarget)
        ImportDroppedPaths(paths);
}

void rg_wdzhchk::OnMenuCommand(int id)
{
    switch (id) {
    case RenameCommand:
        ApplyNamesInPlace();
        break;
    case SaveAsCommand:
        ApplyNamesToCopy();
        break;
    case SettingsCommand:
        OpenSettings();
        break;
    case ClearCommand:
        Listing->ClearList();
        break;
    default:
        break;
    }
}

void rg_wdzhchk::OnGridRightButtonUp()
{
    // Built anew for every right-click and gone when it closes.
    rg_zhchkcch menu;
    if (!isVisible() || !menu.Build() || menu.FirstPopup() == nullptr)
        return;
    const QAction* chosen = menu.FirstPopup()->exec(QCursor::pos() + QPoint(3, 3));
    if (chosen == nullptr || chosen->data().toInt() == 0)
        return;
    // The command runs from the window's event queue, after the menu has gone.
    const int id = chosen->data().toInt();
    QMetaObject::invokeMethod(
        this, [this, id] { OnMenuCommand(id); }, Qt::QueuedConnection);
}

void rg_wdzhchk::OnUndoKey()
{
    Renaming->OfferUndo();
}

void rg_wdzhchk::PreviewMessage(const talvik::JobProgressMessage& progress)
{
    // The progress of a list that has been replaced since says nothing about this one.
    if (progress.Generation == List->Generation())
        SetStatusPart(4, QString::number(progress.LastRow));
}

void rg_wdzhchk::ChooseSourceFolder()
{
    Listing->ChooseSourceFolder(SubfoldersCheck->isChecked(), FolderNamesCheck->isChecked());
}

void rg_wdzhchk::ImportDroppedPaths(const std::vector<std::string>& paths)
{
    Listing->ImportDroppedPaths(paths, SubfoldersCheck->isChecked(), FolderNamesCheck->isChecked());
}

void rg_wdzhchk::StartTranslation()
{
    Translation->StartTranslation();
}

void rg_wdzhchk::StopTranslation()
{
    Translation->StopTranslation();
}

void rg_wdzhchk::ResolveLanguageCodes()
{
    talvik::AppSettings& values = Settings.Values();
    values.FromLang = talvik::SourceLanguageCode(ChosenPosition(SourceLanguageBox));
    values.ToLang = talvik::TargetLanguageCode(ChosenPosition(TargetLanguageBox));
}

void rg_wdzhchk::OpenSettings()
{
    SettingsWindow->Open();
}

void rg_wdzhchk::ApplyNamesInPlace()
{
    Renaming->ApplyNamesInPlace();
}

void rg_wdzhchk::ApplyNamesToCopy()
{
    Renaming->ApplyNamesToCopy(SubfoldersCheck->isChecked());
}

bool rg_wdzhchk::IsCollecting() const
{
    return Listing != nullptr && Listing->IsCollecting();
}

bool rg_wdzhchk::IsTranslating() const
{
    return Translation != nullptr && Translation->IsTranslating();
}

bool rg_wdzhchk::IsRenaming() const
{
    return Renaming != nullptr && Renaming->IsRenaming();
}

bool rg_wdzhchk::IsLookingForUnfinishedApplies() const
{
    return Renaming != nullptr && Renaming->IsLookingForUnfinishedApplies();
}

void rg_wdzhchk::closeEvent(QCloseEvent* event)
{
    // Each rename takes microseconds, so the wait is short; the journal then ends as it should.
    Renaming->StopAndWait();
    QMainWindow::closeEvent(event);
}
