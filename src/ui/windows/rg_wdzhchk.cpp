// The main window: its controls in their fixed places, the status bar, the grid's size and column
// widths on every resize, and the handlers, each of which hands its work to the job it belongs to;
// the jobs ask the arbiter, which refuses what may not run now and says why.
#include "ui/windows/rg_wdzhchk.h"

#include "app/DecimalText.h"
#include "app/ProviderSetup.h"
#include "engine/conversion/LocalConversion.h"
#include "engine/journal/JournalFolder.h"
#include "service/ServiceVocabularies.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/jobs/ListingController.h"
#include "ui/jobs/NameChecks.h"
#include "ui/jobs/RenameController.h"
#include "ui/jobs/TranslationController.h"
#include "ui/menu/rg_zhchkcch.h"
#include "ui/widgets/FileDropTarget.h"
#include "ui/widgets/LanguageList.h"
#include "ui/widgets/Notices.h"
#include "ui/widgets/PartStatusBar.h"
#include "ui/windows/MemoryWindow.h"
#include "ui/windows/rg_shzhchk.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <array>
#include <span>

namespace {

// The status bar's parts: the right edges of all but the last, and their texts at creation.
static_assert(rg_wdzhchk::StatusParts == PartStatusBar::Parts);
constexpr int StatusPartEdges[PartStatusBar::Parts - 1] = { 160, 210, 260, 360 };
const char* const StatusPartTexts[PartStatusBar::Parts]
    = { " Talvik", " V1.2", "by:Mervo", "Brackmoor", "" };

// A drop-down list is as tall as its selection field needs for the font; the other controls of
// the row are 22 pixels.
constexpr int LanguageListHeight = 20;

template <typename Control>
Control* Place(Control* control, const char* name, int x, int y, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(x, y, width, height);
    // Only the grid takes dropped files.
    control->setAcceptDrops(false);
    return control;
}

} // namespace

rg_wdzhchk::rg_wdzhchk(talvik::SettingsStore& settings, talvik::JobTiming timing)
    : Settings(settings)
    , List(std::make_shared<talvik::FileList>())
{
    setWindowTitle(QString::fromUtf8(Caption));
    setWindowIcon(QIcon(QStringLiteral(":/talvik/talvik.png")));
    setAcceptDrops(false);
    CreateControls();
    CreateJobs(std::move(timing));
}

rg_wdzhchk::~rg_wdzhchk()
{
    // Ends the workers before the grid they write to is destroyed.
    delete Checks;
    Checks = nullptr;
    delete Renaming;
    Renaming = nullptr;
    delete Translation;
    Translation = nullptr;
    delete Listing;
    Listing = nullptr;
}

void rg_wdzhchk::CreateJobs(talvik::JobTiming timing)
{
    Listing = new ListingController(List, this, Arbiter, this);
    connect(Listing, &ListingController::FolderChosen, FolderBox, &QLineEdit::setText);
    Translation = new TranslationController(List, Settings, this, Arbiter, std::move(timing), this);
    connect(Translation, &TranslationController::Started, this,
        [this] { SetStatusPart(4, QString::fromUtf8("正在翻译...")); });
    connect(Translation, &TranslationController::Progress, this, &rg_wdzhchk::PreviewMessage);
    connect(GridModel, &FileGridModel::CellEdited, Translation,
        [this](std::size_t row, talvik::FileColumn column) {
            if (column == talvik::FileColumn::TranslatedName)
                Translation->OnTranslationEdited(row, ChosenLanguages());
        });
    Renaming
        = new RenameController(List, Settings, talvik::DefaultJournalFolder(), this, Arbiter, this);
    connect(Renaming, &RenameController::StatusText, this,
        [this](const QString& text) { SetStatusPart(4, text); });

    // The column of new names: each row from its cells at once, the whole list's checks a moment
    // later, off this thread.
    Checks = new NameChecks(List, this);
    connect(GridModel, &FileGridModel::NamesChanged, Checks, [this] { Checks->NamesChanged(); });
    connect(Checks, &NameChecks::Checked, GridModel, &FileGridModel::SetNameProblems);
    connect(Renaming, &RenameController::Renamed, Checks, [this] { Checks->NamesChanged(true); });
    connect(Renaming, &RenameController::ProblemsFound, Checks, &NameChecks::TakeProblems);
    // Whatever loads the settings anew (the settings window as it opens or saves, a run as it
    // starts, another program's change taken in), the column, the checks and the apply go by it.
    SettingsWatch = Settings.OnChanged([this] { ShowNameTemplate(); });
    connect(SettingsWindow, &rg_shzhchk::MemoryAsked, this,
        [this] { MemoryWindow::Open(Translation->Memory(), SettingsWindow); });
    // A cell editor that has the focus takes Ctrl+Z for itself before the window sees it.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, this, &rg_wdzhchk::OnUndoKey);
}

bool rg_wdzhchk::CreateMainWindow()
{
    resize(DesignWidth, DesignHeight);
    OnMainWindowResized();
    show();
    OnMainWindowCreated();
    return isVisible();
}

void rg_wdzhchk::CreateControls()
{
    auto* client = new QWidget(this);
    client->setAcceptDrops(false);
    setCentralWidget(client);

    PathLabel
        = Place(new QLabel(QString::fromUtf8("导入/拖放:"), client), "PathLabel", 12, 15, 57, 16);
    PathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FolderBox = Place(new QLineEdit(client), "FolderBox", 74, 12, 298, 22);
    FolderBox->setReadOnly(true);
    FolderBox->setAlignment(Qt::AlignCenter);
    BrowseButton
        = Place(new QPushButton(QStringLiteral("..."), client), "BrowseButton", 495, 12, 36, 22);
    SubfoldersCheck = Place(
        new QCheckBox(QString::fromUtf8("子目录"), client), "SubfoldersCheck", 378, 15, 52, 16);
    CreateStatusBar();
    FolderNamesCheck = Place(
        new QCheckBox(QString::fromUtf8("目录名"), client), "FolderNamesCheck", 435, 15, 52, 16);
    SourceLanguageBox
        = Place(new QComboBox(client), "SourceLanguageBox", 565, 13, 83, LanguageListHeight);
    TargetLanguageBox
        = Place(new QComboBox(client), "TargetLanguageBox", 667, 13, 83, LanguageListHeight);
    FillLanguageLists();
    ArrowLabel = Place(new QLabel(QStringLiteral("->"), client), "ArrowLabel", 652, 17, 10, 13);
    ArrowLabel->setAlignment(Qt::AlignCenter);
    TranslateButton = Place(
        new QPushButton(QString::fromUtf8("翻译"), client), "TranslateButton", 765, 10, 62, 26);
    StopButton
        = Place(new QPushButton(QString::fromUtf8("停止"), client), "StopButton", 837, 10, 62, 26);

    GridModel = new FileGridModel(List, this);
    Grid = Place(new FileGrid(GridModel, client), "FileGrid", 10, 45, 920, 408);
    SettingsWindow = new rg_shzhchk(Settings, this);

    for (QPushButton* button : { BrowseButton, TranslateButton, StopButton })
        connect(button, &QPushButton::clicked, this, &rg_wdzhchk::OnButtonClicked);
    for (QComboBox* list : { SourceLanguageBox, TargetLanguageBox })
        connect(list, &QComboBox::activated, this, &rg_wdzhchk::OnLanguageChosen);
    connect(Grid, &FileGrid::RightButtonUp, this, &rg_wdzhchk::OnGridRightButtonUp);
    connect(Grid, &FileGrid::MenuKeyPressed, this, &rg_wdzhchk::ShowGridMenu);
    // The keys start in the grid, where the menu and its shortcuts are; the folder box only
    // shows the chosen folder.
    Grid->setFocus();
    // The menu's commands by their keys, from the same definition as the menu.
    rg_zhchkcch().AddShortcuts(Grid, [this](int id) { OnMenuCommand(id); });
    connect(GridModel, &FileGridModel::RowsListed, this,
        [this](std::size_t count) { SetStatusPart(4, QString::number(count)); });
}

void rg_wdzhchk::CreateStatusBar()
{
    StatusBar = new PartStatusBar(StatusPartEdges, this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int part = 0; part < PartStatusBar::Parts; ++part)
        StatusBar->SetPartText(part, QString::fromUtf8(StatusPartTexts[part]));
    setStatusBar(StatusBar);
}

void rg_wdzhchk::FillLanguageLists()
{
    FillLanguageList(SourceLanguageBox, talvik::SourceLanguages);
    // The conversions made on this machine follow the service's languages, so that every stored
    // position keeps its meaning.
    std::vector<talvik::LanguageEntry> targets(
        talvik::TargetLanguages.begin(), talvik::TargetLanguages.end());
    for (const talvik::LocalTargetEntry& local : talvik::LocalTargets)
        targets.push_back({ local.Caption, local.Code });
    FillLanguageList(TargetLanguageBox, targets);
}

void rg_wdzhchk::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    OnMainWindowResized();
}

void rg_wdzhchk::OnMainWindowResized()
{
    const int width = this->width();
    const int height = this->height();
    Grid->setGeometry(10, 45, std::max(width - 20, 0), std::max(height - 80, 0));
    // Widths the user dragged give way to the grid's own.
    Grid->FitColumns();
}

QString rg_wdzhchk::StatusPartText(int part) const
{
    return StatusBar->PartText(part);
}

void rg_wdzhchk::SetStatusPart(int part, const QString& text)
{
    StatusBar->SetPartText(part, text);
}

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

    Settings.Load();
    SelectStoredLanguage(SourceLanguageBox, Settings.Values().FromText);
    SelectStoredLanguage(TargetLanguageBox, Settings.Values().ToText);
    ShowNameTemplate();

    // The settings window opens while the chosen service lacks a setting it cannot run without;
    // someone who converts names on this machine alone needs no service's settings.
    const talvik::ConfigValues& values = Settings.Values();
    const bool localTarget
        = talvik::LocalTargetOf(talvik::TargetCodeAt(talvik::ReadDecimal(values.ToText)))
              .has_value();
    if (!localTarget && talvik::MissingProviderSetting(values))
        OpenSettings();
    Renaming->OfferInterruptedUndos();
}

void rg_wdzhchk::ShowNameTemplate()
{
    GridModel->SetNameTemplate(Settings.Values().NameTemplate);
    Checks->SetNameTemplate(Settings.Values().NameTemplate);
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
    case MemoryCommand:
        MemoryWindow::Open(Translation->Memory(), this);
        break;
    default:
        break;
    }
}

void rg_wdzhchk::OnGridRightButtonUp()
{
    ShowGridMenu(QCursor::pos() + QPoint(3, 3));
}

void rg_wdzhchk::ShowGridMenu(const QPoint& at)
{
    // Built anew each time and gone when it closes.
    rg_zhchkcch menu;
    if (!isVisible() || !menu.Build() || menu.FirstPopup() == nullptr)
        return;
    const QAction* chosen = menu.FirstPopup()->exec(at);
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
    Translation->StartTranslation(ChosenLanguages());
}

void rg_wdzhchk::StopTranslation()
{
    Translation->StopTranslation();
}

LanguageCodes rg_wdzhchk::ChosenLanguages() const
{
    return { talvik::SourceLanguageCode(ChosenPosition(SourceLanguageBox)),
        talvik::TargetCodeAt(ChosenPosition(TargetLanguageBox)) };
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
    return Arbiter.IsBusy(Job::Translating);
}

bool rg_wdzhchk::IsRenaming() const
{
    return Arbiter.IsBusy(Job::Renaming);
}

bool rg_wdzhchk::IsCheckingNames() const
{
    return Checks != nullptr && Checks->Busy();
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
