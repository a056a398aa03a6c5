// The main window's construction and layout: its controls in their fixed places, the status bar,
// the language lists, and the grid's size and column widths on every resize.
#include "ui/windows/rg_wdzhchk.h"

#include "engine/journal/JournalFolder.h"
#include "service/ServiceVocabularies.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/jobs/ListingController.h"
#include "ui/jobs/RenameController.h"
#include "ui/jobs/TranslationController.h"
#include "ui/widgets/PartStatusBar.h"
#include "ui/widgets/TallerItemDelegate.h"
#include "ui/windows/rg_shzhchk.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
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

// A language list opens about 160 pixels tall, its field included.
constexpr int LanguageListVisibleItems = 8;
// A drop-down list is as tall as its selection field needs for the font; the other controls of
// the row are 22 pixels.
constexpr int LanguageListHeight = 20;
// Room beside an entry of the opened list for its padding and the scroll bar.
constexpr int LanguageListPopupMargin = 32;

constexpr int GridColumnWidths[] = { 38, 78, -1, -1, 80, -1 }; // -1: the shared width D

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
    , Arbiter([this] { return IsRenaming(); }, [this] { return IsTranslating(); })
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
    Translation = new TranslationController(
        List, Settings, [this] { ResolveLanguageCodes(); }, this, Arbiter, std::move(timing), this);
    connect(Translation, &TranslationController::Started, this,
        [this] { SetStatusPart(4, QString::fromUtf8("正在翻译...")); });
    connect(Translation, &TranslationController::Progress, this, &rg_wdzhchk::PreviewMessage);
    Renaming
        = new RenameController(List, Settings, talvik::DefaultJournalFolder(), this, Arbiter, this);
    connect(Renaming, &RenameController::StatusText, this,
        [this](const QString& text) { SetStatusPart(4, text); });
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
    const auto fill = [](QComboBox* list, std::span<const talvik::LanguageEntry> languages) {
        int widest = 0;
        for (const talvik::LanguageEntry& language : languages) {
            const QString caption = QString::fromUtf8(language.Caption);
            list->addItem(caption, 0);
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(caption));
        }
        list->setItemDelegate(new TallerItemDelegate(list));
        list->setMaxVisibleItems(LanguageListVisibleItems);
        // The opened list shows every name whole, also those longer than the closed list.
        list->view()->setMinimumWidth(widest + LanguageListPopupMargin);
        // Filled, but nothing chosen until the stored positions are read.
        list->setCurrentIndex(-1);
    };
    fill(SourceLanguageBox, talvik::SourceLanguages);
    fill(TargetLanguageBox, talvik::TargetLanguages);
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
    const int gridWidth = Grid->width();
    const int shared = std::max((gridWidth - 220) / 12 * 4, 0);
    const int columns = Grid->model()->columnCount();
    for (int column = 0; column < columns && column < std::ssize(GridColumnWidths); ++column) {
        const int fixed = GridColumnWidths[column];
        Grid->setColumnWidth(column, fixed < 0 ? shared : fixed);
    }
}

QString rg_wdzhchk::StatusPartText(int part) const
{
    return StatusBar->PartText(part);
}

void rg_wdzhchk::SetStatusPart(int part, const QString& text)
{
    StatusBar->SetPartText(part, text);
}
