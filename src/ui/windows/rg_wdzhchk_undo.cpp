// Undoing an apply from the main window: Ctrl+Z offers to take back the newest apply, and at start
// the window offers to take back an apply that an earlier run of the program left unfinished.
// The undo works from the journal alone and runs on a thread of its own, like the apply. When the
// apply was made in this session on the list the grid still shows, its rows say what became of
// each entry; failures that no row can show, and lines of the journal that could not be used, are
// listed in a box.
#include "ui/windows/rg_wdzhchk.h"

#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/UndoMarks.h"
#include "platform/PathText.h"
#include "ui/jobs/BackgroundTask.h"
#include "ui/jobs/RenameRunner.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Prompts.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

namespace {

const char* const NothingToUndoText = "没有可以撤销的重命名。";
// A box lists this many lines of one kind at most, then how many there are in all.
constexpr std::size_t ListedAtMost = 10;

// What an undo run hands back to the window.
struct UndoRun {
    std::optional<talvik::Result<talvik::UndoReport>> Report;
    // The failures no row of the grid shows.
    std::vector<talvik::EntryUndo> Unshown;
};

// The heading, then the lines, at most ListedAtMost of them.
QString Listed(const char* heading, const QStringList& lines)
{
    QString text = QString::fromUtf8(heading);
    for (qsizetype line = 0; line < lines.size() && line < qsizetype(ListedAtMost); ++line)
        text += QLatin1Char('\n') + lines[line];
    if (lines.size() > qsizetype(ListedAtMost))
        text += QString::fromUtf8("\n……(共 %1 项)").arg(lines.size());
    return text;
}

// What the person at the desk needs to know of an undo that ran: why it stopped, the journal
// lines it could not use, the entries it could not take back that no row shows. Empty when
// all went well.
QString UndoProblems(
    const talvik::UndoReport& report, const std::vector<talvik::EntryUndo>& unshown)
{
    QStringList parts;
    if (!report.JournalError.empty())
        parts.append(QString::fromUtf8("撤销没有完成:\n") + DisplayText(report.JournalError));
    if (!unshown.empty()) {
        QStringList lines;
        for (const talvik::EntryUndo& entry : unshown)
            lines.append(DisplayText(talvik::JoinPath(entry.Rename.Folder, entry.Rename.To))
                + QString::fromUtf8(" (撤销失败:%1)").arg(entry.Error));
        parts.append(Listed("以下条目没有撤销:", lines));
    }
    if (!report.Problems.empty()) {
        QStringList lines;
        for (const std::string& problem : report.Problems)
            lines.append(DisplayText(problem));
        parts.append(Listed("重命名日志中有无法使用的行:", lines));
    }
    return parts.join(QStringLiteral("\n\n"));
}

// "撤销 <time> 在 <folder> 的重命名?(共 N 个条目)": which apply, of which list, when, so that an
// apply made in another window is never taken back unawares.
QString UndoQuestion(const talvik::ApplyToUndo& apply)
{
    const QDateTime started
        = QDateTime::fromString(QString::fromStdString(apply.Started), Qt::ISODate);
    const QString when = started.isValid()
        ? started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        : DisplayText(apply.Started);
    QString where = apply.Folders.empty() ? QString() : DisplayText(apply.Folders.front());
    if (apply.Folders.size() > 1)
        where += QString::fromUtf8(" 等 %1 个文件夹").arg(apply.Folders.size());
    return QString::fromUtf8("撤销 %1 在 %2 的重命名?(共 %3 个条目)")
        .arg(when, where)
        .arg(apply.Done);
}

QString InterruptedQuestion(const talvik::InterruptedJournal& journal)
{
    const char* text = journal.Kind == talvik::JournalKind::Undo
        ? "上次的撤销没有完成(已完成 %1/%2 个条目)。\n是否完成撤销?"
        : "上次的重命名没有完成(已完成 %1/%2 个条目)。\n是否撤销已完成的重命名?";
    return QString::fromUtf8(text).arg(journal.Done).arg(journal.Planned);
}

bool AskYesNo(QWidget* owner, const QString& text)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8("提示");
    prompt.Text = text;
    prompt.Kind = Prompts::Icon::Information;
    prompt.Choice = Prompts::Buttons::YesNo;
    prompt.Default = Prompts::Answer::Yes;
    return Prompts::Show(prompt) == Prompts::Answer::Yes;
}

} // namespace

void rg_wdzhchk::OnUndoKey()
{
    if (!RefusedNow(Clash::RenamingOrTranslating))
        OfferUndo();
}

void rg_wdzhchk::OfferUndo()
{
    // The apply's journal is read on the job's thread too: a journal of 100,000 renames takes
    // longer to read than a frame lasts.
    const std::string folder = talvik::DefaultJournalFolder();
    auto found = std::make_shared<std::optional<UndoLookup>>();
    static_cast<void>(Renamer->Start(
        [folder, found](const RenameRunner::Control&) { *found = talvik::FindApplyToUndo(folder); },
        [this, folder, found] { AskToUndo(folder, **found); }));
}

void rg_wdzhchk::AskToUndo(const std::string& folder, const UndoLookup& found)
{
    if (!found) {
        ShowNotice(QString::fromUtf8("无法撤销上次的重命名:\n") + DisplayText(found.Error()), true);
        return;
    }
    if (!found.Value()) {
        ShowNotice(QString::fromUtf8(NothingToUndoText));
        return;
    }
    if (AskYesNo(this, UndoQuestion(*found.Value())))
        StartUndo(folder, found.Value()->Journal);
}

void rg_wdzhchk::StartUndo(const std::string& folder, const std::string& apply)
{
    // Only the rows of the list this session's apply worked on belong to it.
    std::optional<talvik::ListGeneration> rows;
    if (LastApply && LastApply->Journal == apply)
        rows = LastApply->Generation;
    auto run = std::make_shared<UndoRun>();
    SetStatusPart(4, QStringLiteral("0"));
    static_cast<void>(Renamer->Start(
        [list = List, folder, apply, rows, run](const RenameRunner::Control& control) {
            // A close stops the undo after the entry it is renaming; its journal stays without
            // an end, so the next start offers to finish it.
            run->Report = talvik::UndoApply(
                folder, apply,
                [&done = control.Done](std::size_t finished, std::size_t) { done.store(finished); },
                &control.Stop);
            if (*run->Report)
                run->Unshown = talvik::WriteUndoOutcomes(*list, rows, run->Report->Value());
        },
        [this, run] {
            if (!*run->Report) {
                ShowNotice(QString::fromUtf8("无法撤销上次的重命名:\n")
                        + DisplayText(run->Report->Error()),
                    true);
            } else if (const QString problems = UndoProblems(run->Report->Value(), run->Unshown);
                       !problems.isEmpty()) {
                ShowNotice(problems);
            }
            OfferNextInterruptedUndo();
        }));
}

void rg_wdzhchk::OfferInterruptedUndos()
{
    // The journals are read off the window's thread: a cut-off journal of millions of entries
    // takes seconds to read. Meanwhile every command works; an apply started before the offers
    // come puts them after its own end.
    InterruptedFolder = talvik::DefaultJournalFolder();
    LookingForUnfinished = true;
    InterruptedScan = std::make_unique<BackgroundTask>(
        this, [this, folder = InterruptedFolder](const BackgroundTask::Post& post) {
            auto found = std::make_shared<talvik::Result<std::vector<talvik::InterruptedJournal>>>(
                talvik::FindInterruptedJournals(folder));
            post([this, found] {
                LookingForUnfinished = false;
                if (!*found) {
                    ShowNotice(QString::fromUtf8("无法查看上次没有完成的重命名:\n")
                            + DisplayText(found->Error()),
                        true);
                    return;
                }
                InterruptedOffers.assign(found->Value().begin(), found->Value().end());
                OfferNextInterruptedUndo();
            });
        });
}

void rg_wdzhchk::OfferNextInterruptedUndo()
{
    while (!InterruptedOffers.empty() && !IsRenaming()) {
        const talvik::InterruptedJournal journal = InterruptedOffers.front();
        InterruptedOffers.pop_front();
        if (AskYesNo(this, InterruptedQuestion(journal))) {
            // The next offer follows when this undo has ended.
            StartUndo(InterruptedFolder, journal.Apply);
            return;
        }
        // Not offered again; Ctrl+Z can still take it back.
        if (const auto kept = talvik::KeepWithoutUndo(InterruptedFolder, journal.Journal); !kept)
            ShowNotice(DisplayText(kept.Error()), true);
    }
}
