#include "ui/jobs/RenameController.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/UndoMarks.h"
#include "ui/jobs/RenameTexts.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Notices.h"
#include "ui/widgets/Prompts.h"

#include <utility>

namespace {

const char* const NothingToUndoText = "没有可以撤销的重命名。";

} // namespace

RenameController::RenameController(std::shared_ptr<talvik::FileList> list,
    talvik::SettingsStore& settings, std::string journals, QWidget* owner, CommandArbiter& arbiter,
    QObject* parent)
    : QObject(parent)
    , List(std::move(list))
    , Settings(settings)
    , Journals(std::move(journals))
    , Owner(owner)
    , Arbiter(arbiter)
{
}

RenameController::~RenameController()
{
    StopAndWait();
}

void RenameController::StartJob(JobWork job)
{
    if (Running)
        return;
    Running = true;
    Arbiter.Begin(Job::Renaming);
    Stop->Reset();
    // The previous job has ended: its end was delivered, so its thread is all but gone.
    Task.reset();
    const std::uint64_t number = ++CurrentJob;
    Task = std::make_unique<BackgroundTask>(
        this, [this, job = std::move(job), stop = Stop, number](const BackgroundTask::Post& post) {
            PacedCount progress(
                post, [this](std::size_t done) { emit StatusText(QString::number(done)); });
            BackgroundTask::Call ended = job(*stop, progress);
            progress.Flush();
            post([this, number, ended = std::move(ended)] {
                // A job waited for by StopAndWait has its end reported by no one.
                if (!Running || number != CurrentJob)
                    return;
                // Taken first: the end may start the next job.
                JobOver();
                ended();
            });
        });
}

void RenameController::StopAndWait()
{
    Stop->Set();
    Task.reset();
    if (Running)
        JobOver();
    Scan.reset();
}

void RenameController::JobOver()
{
    Running = false;
    Arbiter.End(Job::Renaming);
}

void RenameController::ApplyNamesInPlace()
{
    if (!Arbiter.MayRun(Command::RenameInPlace, Owner))
        return;
    // The template as it is now: the settings window may change it while the apply runs.
    CheckThenApply(
        Command::RenameInPlace,
        [list = List, nameTemplate = Settings.Values().NameTemplate](
            talvik::ListGeneration generation) {
            return talvik::ProblemRowsInPlace(*list, generation, nameTemplate);
        },
        [list = List, nameTemplate = Settings.Values().NameTemplate](
            const talvik::ApplyOptions& options) {
            return talvik::ApplyNamesInPlace(*list, nameTemplate, options);
        });
}

void RenameController::ApplyNamesToCopy(bool includeSubfolders)
{
    if (!Arbiter.MayRun(Command::SaveAs, Owner))
        return;
    const QString chosen = Prompts::ChooseFolder({ Owner, QString::fromUtf8("选择另存文件夹") });
    if (chosen.isEmpty())
        return;
    const std::string chosenFolder = TextBytes(chosen);
    CheckThenApply(
        Command::SaveAs,
        [list = List, chosenFolder, includeSubfolders,
            nameTemplate = Settings.Values().NameTemplate](talvik::ListGeneration generation) {
            return talvik::ProblemRowsInCopy(
                *list, generation, chosenFolder, includeSubfolders, nameTemplate);
        },
        [list = List, chosenFolder, includeSubfolders,
            nameTemplate = Settings.Values().NameTemplate](const talvik::ApplyOptions& options) {
            return talvik::ApplyNamesToCopy(
                *list, chosenFolder, includeSubfolders, nameTemplate, options);
        });
}

void RenameController::CheckThenApply(Command command, FindProblems find, ApplyStep apply)
{
    if (List->Count() == 0)
        return;
    // Listing the folders of a large list takes longer than a frame lasts. The folders are listed
    // afresh: another program may have made or removed entries since the list's checks last ran.
    StartJob([this, command, find = std::move(find), apply = std::move(apply), list = List](
                 const talvik::ManualResetEvent&, PacedCount&) {
        const talvik::ListGeneration generation = list->Generation();
        auto problems = std::make_shared<const talvik::RowProblems>(find(generation));
        return [this, command, generation, problems, apply] {
            // The rows counted are the rows shown red while the question is open.
            emit ProblemsFound(generation, problems);
            if (!problems->empty()
                && !AskYesNo(Owner,
                    QString::fromUtf8("%1 个条目的新名称有问题(已标红),这些条目不会重命名。"
                                      "是否重命名其余条目?")
                        .arg(problems->size())))
                return;
            // Something else may have started while the question was open.
            if (!Arbiter.MayRun(command, Owner))
                return;
            StartApply(apply);
        };
    });
}

void RenameController::StartApply(ApplyStep apply)
{
    // Nothing listed, nothing to apply: no job, and the window is not busy for a moment.
    if (List->Count() == 0)
        return;
    const talvik::ListGeneration generation = List->Generation();
    emit StatusText(QStringLiteral("0"));
    StartJob([this, apply = std::move(apply), generation, journals = Journals](
                 const talvik::ManualResetEvent& stop, PacedCount& progress) {
        talvik::ApplyOptions options;
        options.JournalFolder = journals;
        options.Progress = [&progress](std::size_t rows) { progress.Report(rows); };
        options.Stop = &stop;
        auto result = std::make_shared<talvik::ApplyResult>(apply(options));
        return [this, result, generation] { OnApplyEnded(*result, generation); };
    });
}

void RenameController::OnApplyEnded(
    const talvik::ApplyResult& result, talvik::ListGeneration generation)
{
    // An apply that renamed nothing leaves the one before it the last, on the disk as here.
    if (!result.Journal.Name.empty())
        LastApply = AppliedJournal { result.Journal, generation };
    emit Renamed();
    if (const QString text = ApplyOutcomeText(result); !text.isEmpty())
        ShowNotice(Owner, text, true);
    // Offers of unfinished applies that came while this one ran.
    OfferNextInterruptedUndo();
}

void RenameController::OfferUndo()
{
    if (!Arbiter.MayRun(Command::Undo, Owner))
        return;
    // The apply's journal is read on the job's thread too: a journal of 100,000 renames takes
    // longer to read than a frame lasts.
    StartJob([this, journals = Journals](const talvik::ManualResetEvent&, PacedCount&) {
        auto found = std::make_shared<UndoLookup>(talvik::FindApplyToUndo(journals));
        return [this, found] { AskToUndo(*found); };
    });
}

void RenameController::AskToUndo(const UndoLookup& found)
{
    if (!found) {
        ShowNotice(
            Owner, QString::fromUtf8("无法撤销上次的重命名:\n") + DisplayText(found.Error()), true);
        return;
    }
    if (!found.Value()) {
        ShowNotice(Owner, QString::fromUtf8(NothingToUndoText));
        return;
    }
    if (AskYesNo(Owner, UndoQuestion(*found.Value())))
        StartUndo(found.Value()->Journal);
}

void RenameController::StartUndo(const talvik::ShelvedJournal& apply)
{
    // Only the rows of the list this session's apply worked on belong to it.
    std::optional<talvik::ListGeneration> rows;
    if (LastApply && LastApply->Journal == apply)
        rows = LastApply->Generation;
    emit StatusText(QStringLiteral("0"));
    StartJob([this, list = List, apply, rows](
                 const talvik::ManualResetEvent& stop, PacedCount& progress) {
        // A close stops the undo after the entry it is renaming; its journal stays without an
        // end, so the next start offers to finish it.
        auto report = std::make_shared<talvik::Result<talvik::UndoReport>>(talvik::UndoApply(
            apply, [&progress](std::size_t finished, std::size_t) { progress.Report(finished); },
            &stop));
        auto unshown = std::make_shared<std::vector<talvik::EntryUndo>>();
        if (*report)
            *unshown = talvik::WriteUndoOutcomes(*list, rows, report->Value());
        return [this, report, unshown] {
            emit Renamed();
            if (!*report) {
                ShowNotice(Owner,
                    QString::fromUtf8("无法撤销上次的重命名:\n") + DisplayText(report->Error()),
                    true);
            } else if (const QString problems = UndoProblems(report->Value(), *unshown);
                       !problems.isEmpty()) {
                ShowNotice(Owner, problems);
            }
            OfferNextInterruptedUndo();
        };
    });
}

void RenameController::OfferInterruptedUndos()
{
    // The journals are read off the window's thread: a cut-off journal of millions of entries
    // takes seconds to read. Meanwhile every command works; an apply started before the offers
    // come puts them after its own end.
    Scanning = true;
    Scan = std::make_unique<BackgroundTask>(
        this, [this, journals = Journals](const BackgroundTask::Post& post) {
            auto found = std::make_shared<talvik::Result<talvik::InterruptedScan>>(
                talvik::FindInterruptedJournals(journals));
            post([this, found] {
                Scanning = false;
                if (!*found) {
                    ShowNotice(Owner,
                        QString::fromUtf8("无法查看上次没有完成的重命名:\n")
                            + DisplayText(found->Error()),
                        true);
                    return;
                }
                const talvik::InterruptedScan& scan = found->Value();
                if (!scan.PassedOver.empty())
                    ShowNotice(Owner, PassedOverText(scan.PassedOver));
                InterruptedOffers.assign(scan.Journals.begin(), scan.Journals.end());
                OfferNextInterruptedUndo();
            });
        });
}

void RenameController::OfferNextInterruptedUndo()
{
    while (!InterruptedOffers.empty() && !Running) {
        const talvik::InterruptedJournal journal = InterruptedOffers.front();
        InterruptedOffers.pop_front();
        if (AskYesNo(Owner, InterruptedQuestion(journal))) {
            // The next offer follows when this undo has ended.
            StartUndo(journal.Apply);
            return;
        }
        // Not offered again; Ctrl+Z can still take it back.
        if (const auto kept = talvik::KeepWithoutUndo(journal.Journal); !kept)
            ShowNotice(Owner, DisplayText(kept.Error()), true);
    }
}
