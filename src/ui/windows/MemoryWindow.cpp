/*
 * A modal dialog that pages through the translation memory on a background task, filters it, and
 * deletes selected entries. Each read or delete is stored as Work in WaitingRead or WaitingDelete.
 * StartWaiting runs one at a time on a BackgroundTask, deletes first, and the task's last posted
 * call lowers Outstanding and starts the next. Only the newest pending read is kept, and
 * ListNumber lets ShowPage drop pages of a list that has since been replaced.
 */
#include "ui/windows/MemoryWindow.h"

#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Notices.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/MemoryEntryModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int DesignWidth = 760;
constexpr int DesignHeight = 460;
// The source and translation columns share what the three narrow ones leave.
constexpr int NarrowColumnWidths[] = { 96, 110, 120 };

QString ListedText(std::size_t count, bool more)
{
    // With more to read, the count is of the rows listed so far; otherwise it is the total.
    return QString::fromUtf8(more ? "已列出 %1 条,还有更多" : "共 %1 条").arg(count);
}

} // namespace

MemoryWindow::MemoryWindow(std::shared_ptr<talvik::SharedMemory> memory, QWidget* owner)
    : QDialog(owner)
    , Memory(std::move(memory))
{
    setWindowTitle(QString::fromUtf8("翻译记忆"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);
    resize(DesignWidth, DesignHeight);
    CreateControls();
    // Each edit restarts this single-shot timer, so a list is read only once typing pauses for
    // FilterPauseMs.
    FilterPause.setSingleShot(true);
    FilterPause.setInterval(FilterPauseMs);
    connect(&FilterPause, &QTimer::timeout, this, &MemoryWindow::ListEntries);
}

MemoryWindow::~MemoryWindow()
{
    // Ends the background task in the destructor's body, before any member or child widget is
    // destroyed.
    Running.reset();
}

void MemoryWindow::Open(std::shared_ptr<talvik::SharedMemory> memory, QWidget* owner)
{
    // The window lives on the stack for the modal exec, and its first list is requested before it
    // is shown.
    MemoryWindow window(std::move(memory), owner);
    window.ListEntries();
    window.exec();
}

void MemoryWindow::CreateControls()
{
    auto* filterLabel = new QLabel(QString::fromUtf8("筛选:"), this);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QString::fromUtf8("原文、译文、语言、来源或最后使用中的文字"));
    FilterEdit->setClearButtonEnabled(true);
    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { FilterPause.start(); });
    // Enter lists at once instead of closing the window.
    connect(FilterEdit, &QLineEdit::returnPressed, this, &MemoryWindow::ListEntries);

    Model = new MemoryEntryModel(this);
    EntryView = new QTableView(this);
    EntryView->setObjectName(QStringLiteral("EntryView"));
    EntryView->setModel(Model);
    EntryView->setSelectionBehavior(QAbstractItemView::SelectRows);
    EntryView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EntryView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EntryView->setWordWrap(false);
    EntryView->verticalHeader()->hide();
    EntryView->verticalHeader()->setDefaultSectionSize(EntryView->fontMetrics().height() + 6);
    QHeaderView* header = EntryView->horizontalHeader();
    header->setSectionResizeMode(MemoryEntryModel::SourceColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(MemoryEntryModel::TranslationColumn, QHeaderView::Stretch);
    // Languages, origin and last use get 96, 110 and 120 pixels from NarrowColumnWidths, indexed
    // from LanguagesColumn.
    for (int column = MemoryEntryModel::LanguagesColumn; column < MemoryEntryModel::Columns;
         ++column)
        header->resizeSection(
            column, NarrowColumnWidths[column - MemoryEntryModel::LanguagesColumn]);
    connect(EntryView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &MemoryWindow::UpdateButtons);
    // The Delete key acts only while the table has focus, so pressing it while editing the filter
    // deletes nothing.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, EntryView);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &MemoryWindow::OnDeleteClicked);

    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    MoreButton = new QPushButton(QString::fromUtf8("更多"), this);
    MoreButton->setObjectName(QStringLiteral("MoreButton"));
    connect(MoreButton, &QPushButton::clicked, this, &MemoryWindow::OnMoreClicked);
    DeleteButton = new QPushButton(QString::fromUtf8("删除"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    connect(DeleteButton, &QPushButton::clicked, this, &MemoryWindow::OnDeleteClicked);
    CloseButton = new QPushButton(QString::fromUtf8("关闭"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* button : { MoreButton, DeleteButton, CloseButton })
        button->setAutoDefault(false);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(FilterEdit, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(StateLabel, 1);
    buttonRow->addWidget(MoreButton);
    buttonRow->addWidget(DeleteButton);
    buttonRow->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(EntryView, 1);
    layout->addLayout(buttonRow);
    UpdateButtons();
}

void MemoryWindow::ListEntries()
{
    // Stopped so that a pending pause does not read the same list again, and so that IsBusy stops
    // reporting it.
    FilterPause.stop();
    talvik::MemoryPageRequest request;
    request.Filter = TextBytes(FilterEdit->text());
    // Kept so that More continues the list with the filter it was read with, even after the field
    // changes.
    ShownFilter = request.Filter;
    ReadPage(std::move(request), false);
}

void MemoryWindow::OnMoreClicked()
{
    // Pages continue after the last listed key; with no rows there is no key to start from.
    if (!MoreToList || Model->Count() == 0)
        return;
    talvik::MemoryPageRequest request;
    request.Filter = ShownFilter;
    request.After = Model->Entry(static_cast<int>(Model->Count()) - 1).Key;
    ReadPage(std::move(request), true);
}

void MemoryWindow::OnDeleteClicked()
{
    const QModelIndexList rows = EntryView->selectionModel()->selectedRows();
    if (rows.isEmpty() || WaitingDelete)
        return;
    std::vector<talvik::MemoryEntryKey> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows)
        keys.push_back(Model->Entry(row.row()).Key);
    Prompts::Prompt prompt;
    prompt.Owner = this;
    prompt.Title = QString::fromUtf8("提示");
    prompt.Text = QString::fromUtf8("从翻译记忆中删除选中的 %1 个条目?").arg(keys.size());
    prompt.Kind = Prompts::Icon::Information;
    prompt.Choice = Prompts::Buttons::YesNo;
    // Nothing is lost by a stray Enter.
    prompt.Default = Prompts::Answer::No;
    if (Prompts::Show(prompt) == Prompts::Answer::Yes)
        Delete(std::move(keys));
}

bool MemoryWindow::IsBusy() const
{
    // Busy from a keystroke until every queued or running task has posted its last call.
    return FilterPause.isActive() || WaitingRead || WaitingDelete || Outstanding > 0;
}

void MemoryWindow::ReadPage(talvik::MemoryPageRequest request, bool append)
{
    if (!append) {
        // The list being read is not wanted any more: its read gives up, whatever it has read.
        if (ListStop)
            ListStop->Set();
        ListStop = std::make_shared<talvik::ManualResetEvent>();
        // Advancing ListNumber marks pages still coming for older lists as stale for ShowPage.
        ++ListNumber;
        ShowState(QString::fromUtf8("正在读取..."));
    }
    const std::uint64_t list = ListNumber;
    // Assigning replaces any read still waiting, so only the newest request runs. An append
    // captures the current ListNumber and stop event, so it belongs to the list it extends.
    WaitingRead = [this, request = std::move(request), append, list, stop = ListStop](
                      talvik::TranslationMemory& memory, const BackgroundTask::Post& post) mutable {
        // Set on the worker thread from the captured event, which the shared pointer keeps alive
        // even after ListStop moves on to a newer list.
        request.Stop = stop.get();
        auto page
            = std::make_shared<talvik::Result<talvik::MemoryPage>>(memory.ListEntries(request));
        post([this, list, append, page] { ShowPage(list, append, std::move(*page)); });
    };
    StartWaiting();
}

void MemoryWindow::ShowPage(
    std::uint64_t list, bool append, talvik::Result<talvik::MemoryPage> page)
{
    // A page of a list that has been replaced since says nothing about the one shown.
    if (list != ListNumber)
        return;
    if (!page) {
        ShowState(DisplayText(page.Error()));
        return;
    }
    // Example: with 100 rows listed, a page of 50 appended with More false shows the total text
    // for 150 rows.
    MoreToList = page.Value().More;
    if (append)
        Model->Append(std::move(page.Value().Entries));
    else
        Model->Replace(std::move(page.Value().Entries));
    ShowState(ListedText(Model->Count(), MoreToList));
}

void MemoryWindow::Delete(std::vector<talvik::MemoryEntryKey> keys)
{
    WaitingDelete = [this, keys = std::move(keys)](
                        talvik::TranslationMemory& memory, const BackgroundTask::Post& post) {
        auto deleted = std::make_shared<talvik::Result<std::size_t>>(memory.DeleteEntries(keys));
        post([this, keys, deleted] { ShowDeleted(keys, std::move(*deleted)); });
    };
    StartWaiting();
}

void MemoryWindow::ShowDeleted(
    const std::vector<talvik::MemoryEntryKey>& keys, talvik::Result<std::size_t> deleted)
{
    if (!deleted) {
        // A failed delete leaves the rows listed and tells the user in an error box.
        ShowNotice(this, QString::fromUtf8("未能删除:\n") + DisplayText(deleted.Error()), true);
        return;
    }
    // Rows are removed by key rather than by the selected row numbers, which may have shifted
    // while the delete waited.
    Model->Remove(keys);
    ShowState(QString::fromUtf8("已删除 %1 个条目,").arg(deleted.Value())
        + ListedText(Model->Count(), MoreToList));
}

void MemoryWindow::StartWaiting()
{
    // Only one task runs at a time: the running one's last posted call comes back here and starts
    // the next.
    if (Outstanding > 0) {
        UpdateButtons();
        return;
    }
    // A waiting delete runs before a waiting read.
    std::optional<Work>& next = WaitingDelete ? WaitingDelete : WaitingRead;
    if (!next) {
        UpdateButtons();
        return;
    }
    Work work = std::move(*next);
    next.reset();
    // Counted up before the task starts and down by its final posted call, so Outstanding stays
    // above zero until that call runs.
    ++Outstanding;
    // The task before has returned: its last call brought the window here.
    Running.reset();
    Running = std::make_unique<BackgroundTask>(
        this, [this, memory = Memory, work = std::move(work)](const BackgroundTask::Post& post) {
            // Get gives null when the memory cannot be used; the work is then skipped and the
            // reason is shown instead.
            if (talvik::TranslationMemory* opened = memory->Get())
                work(*opened, post);
            else
                post([this, why = memory->WhyUnusable()] {
                    ShowState(QString::fromUtf8("翻译记忆库无法使用:") + DisplayText(why));
                });
            post([this] {
                --Outstanding;
                StartWaiting();
            });
        });
    UpdateButtons();
}

void MemoryWindow::ShowState(const QString& text)
{
    StateLabel->setText(text);
}

void MemoryWindow::UpdateButtons()
{
    // More waits for any pending read and for the running task, so two pages cannot ask for
    // entries after the same last key.
    MoreButton->setEnabled(MoreToList && !WaitingRead && Outstanding == 0);
    // Delete stays enabled while a read runs, since a waiting delete takes its turn ahead of
    // waiting reads.
    DeleteButton->setEnabled(EntryView->selectionModel()->hasSelection() && !WaitingDelete);
}
