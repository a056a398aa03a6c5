#include "engine/applying/NamePreview.h"

#include "engine/applying/NameFold_p.h"
#include "engine/applying/RenamePlan.h"
#include "platform/NameIndex.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace talvik {

namespace {

constexpr std::uint32_t NoRow = NameIndex::None;

// A row's part in the checks of its folder.
enum class Part : std::uint8_t {
    None, // no name in any folder the facts could name (no usable folder, an invalid own name)
    Holds, // its entry keeps its name
    Keeps, // its entry keeps its name, which is also its new name
    Moves, // its entry is renamed, unless the checks find a problem
};

RowPreview Problem(std::string text, PreviewProblem problem, int error)
{
    return { std::move(text), PreviewKind::Problem, problem, static_cast<std::uint16_t>(error), 0,
        LeftAlone::No };
}

RowPreview Cell(PreviewKind kind, std::string text, int error = 0, LeftAlone why = LeftAlone::No)
{
    return { std::move(text), kind, PreviewProblem::None, static_cast<std::uint16_t>(error), 0,
        why };
}

RowPreview FromPlan(RenamePlan&& plan)
{
    switch (plan.Next) {
    case RenamePlan::Step::Skip:
        // Neither template nor translation: the apply leaves the row as it is, unmarked.
        return Cell(PreviewKind::NotRenamed, PreviewNoTranslation);
    case RenamePlan::Step::Refuse:
        return Problem(std::move(plan.To),
            plan.Hides ? PreviewProblem::Hides : PreviewProblem::Invalid, plan.Error.value());
    case RenamePlan::Step::Leave:
        if (plan.Why == LeftAlone::NoTranslation)
            return Cell(PreviewKind::NotRenamed, PreviewNoTranslation, 0, plan.Why);
        return Cell(PreviewKind::Unchanged, std::move(plan.To), 0, plan.Why);
    case RenamePlan::Step::Rename:
        break;
    }
    return Cell(PreviewKind::NewName, std::move(plan.To));
}

// Why the apply will not rename a row whose site it refuses.
RowPreview FromRefusal(std::string text, std::error_code refusal)
{
    switch (refusal.value()) {
    case EEXIST:
        return Problem(std::move(text), PreviewProblem::Taken, EEXIST);
    case EINVAL:
        return Problem(std::move(text), PreviewProblem::Invalid, EINVAL);
    case ENOENT:
        return Cell(PreviewKind::NotRenamed, PreviewNoFolder, ENOENT);
    default:
        return Cell(PreviewKind::NotRenamed, PreviewNotCopied, refusal.value());
    }
}

// The rows of the list as the checks see them, filled row by row and then checked folder by
// folder.
class ListCheck {
public:
    ListCheck(
        const FileList& list, ListGeneration generation, const FolderFacts& facts, std::size_t rows)
        : List(list)
        , Generation(generation)
        , Facts(facts)
        , FolderOfRow(rows, 0)
        , PartOf(rows, Part::None)
        , FromHash(rows, 0)
        , ToHash(rows, 0)
    {
    }

    // Adds the next row, whose preview is appended to `previews`.
    void AddRow(
        const FileEntry& entry, std::string_view nameTemplate, std::vector<RowPreview>& previews)
    {
        const auto row = static_cast<std::uint32_t>(previews.size());
        RenamePlan plan = PlanRename(entry, nameTemplate);
        const RenamePlan::Step step = plan.Next;
        // PlanRename has found the old name valid when it gives a new one.
        const bool keeps = step == RenamePlan::Step::Leave && plan.Why != LeftAlone::NoTranslation;
        const bool validFrom = step == RenamePlan::Step::Rename || IsEntryName(plan.From);
        RowPreview& preview = previews.emplace_back();
        const Site& site = SiteOf(entry, plan.From);
        // The copy's own refusals come before the row's; in place a row without a new name is
        // left before its folder is looked at.
        const bool placed = !site.Refusal;
        if (!placed && (Facts.IntoCopy() || keeps || step == RenamePlan::Step::Rename)) {
            preview = FromRefusal(std::move(plan.To), site.Refusal);
            return;
        }
        const std::string from = std::move(plan.From);
        preview = FromPlan(std::move(plan));
        if (!placed || !validFrom)
            return;
        const std::uint32_t folder = site.Folder;
        FolderOfRow[row] = folder;
        UnknownRows += folder >= Facts.FolderCount() ? 1 : 0;
        Key(folder, from, FromHash[row]);
        PartOf[row] = Part::Holds;
        if (Facts.IntoCopy() && (Facts.Blocked(folder) || Facts.CopyFails(folder, from))) {
            preview = Problem(std::move(preview.Text), PreviewProblem::Taken, EEXIST);
            return;
        }
        if (keeps) {
            PartOf[row] = Part::Keeps;
            ToHash[row] = FromHash[row];
        } else if (step == RenamePlan::Step::Rename) {
            if (preview.Text.size() > Facts.NamingOf(folder).NameMax) {
                preview = Problem(std::move(preview.Text), PreviewProblem::TooLong, ENAMETOOLONG);
                return;
            }
            PartOf[row] = Part::Moves;
            Key(folder, preview.Text, ToHash[row]);
        }
    }

    // Checks the names of every folder's rows against each other and the folder's entries.
    void Check(std::vector<RowPreview>& previews)
    {
        std::vector<std::uint32_t> stopped;
        if (!CheckRuns(previews, stopped)) {
            stopped.clear();
            CheckGroups(previews, stopped);
        }
        CarryProblems(stopped, previews);
    }

    std::size_t RowsInUnknownFolders() const { return UnknownRows; }

private:
    // The common list, whose rows of one folder all follow each other, checked run by run without
    // sorting the rows. False, having checked nothing, when a folder comes back after another.
    bool CheckRuns(std::vector<RowPreview>& previews, std::vector<std::uint32_t>& stopped)
    {
        std::vector<bool> ended(Facts.FolderCount() + UnknownFolders.size(), false);
        std::uint32_t current = NoRow;
        for (std::size_t row = 0; row < PartOf.size(); ++row) {
            if (PartOf[row] == Part::None || FolderOfRow[row] == current)
                continue;
            if (ended[FolderOfRow[row]])
                return false;
            if (current != NoRow)
                ended[current] = true;
            current = FolderOfRow[row];
        }
        std::vector<std::uint32_t> run;
        for (std::size_t row = 0; row <= PartOf.size(); ++row) {
            const bool takesPart = row < PartOf.size() && PartOf[row] != Part::None;
            if (takesPart && (run.empty() || FolderOfRow[run.front()] == FolderOfRow[row])) {
                run.push_back(static_cast<std::uint32_t>(row));
                continue;
            }
            if (!run.empty())
                CheckFolder(run.data(), run.data() + run.size(), previews, stopped);
            run.clear();
            if (takesPart)
                run.push_back(static_cast<std::uint32_t>(row));
        }
        return true;
    }

    void CheckGroups(std::vector<RowPreview>& previews, std::vector<std::uint32_t>& stopped)
    {
        const std::vector<std::uint32_t> order = RowsByFolder();
        std::size_t begin = 0;
        while (begin < order.size()) {
            std::size_t end = begin;
            while (end < order.size() && FolderOfRow[order[end]] == FolderOfRow[order[begin]])
                ++end;
            CheckFolder(order.data() + begin, order.data() + end, previews, stopped);
            begin = end;
        }
    }

    struct Site {
        std::uint32_t Folder = FolderFacts::Unknown;
        std::error_code Refusal;
    };

    // The row's folder, from the row before when it has the same one: rows of one folder follow
    // each other. In a copy the row's root decides too, so there every row asks. A folder the
    // facts do not know gets a number of its own after theirs.
    const Site& SiteOf(const FileEntry& entry, const std::string& from)
    {
        if (!Facts.IntoCopy() && HasPrevious && entry.IsFolder == PreviousIsFolder
            && entry.Directory == Previous)
            return PreviousSite;
        RenameSite site = Facts.SiteOf(entry, from);
        PreviousSite = { site.Folder, site.Refusal };
        if (!site.Refusal && site.Folder == FolderFacts::Unknown) {
            const auto [found, added] = UnknownFolders.try_emplace(
                site.Path, static_cast<std::uint32_t>(Facts.FolderCount() + UnknownFolders.size()));
            PreviousSite.Folder = found->second;
        }
        HasPrevious = true;
        Previous = entry.Directory;
        PreviousIsFolder = entry.IsFolder;
        return PreviousSite;
    }

    void Note(std::vector<std::uint32_t>& rows, std::uint32_t row, std::uint32_t other)
    {
        if (rows.empty())
            rows.assign(PartOf.size(), NoRow);
        rows[row] = other;
    }

    static std::uint32_t Noted(const std::vector<std::uint32_t>& rows, std::uint32_t row)
    {
        return rows.empty() ? NoRow : rows[row];
    }

    // A row's own name, read again: only two names with the same hash are compared, so keeping
    // a million of them would cost more than reading the few that are.
    std::string FromOf(std::uint32_t row) const
    {
        const std::optional<FileEntry> entry = List.Read(Generation, row + 1);
        return entry ? EntryNameOf(*entry) : std::string();
    }

    void Key(std::uint32_t folder, std::string_view name, NameHash& hash)
    {
        if (Facts.NamingOf(folder).Case == NameCase::Exact) {
            hash = HashName(name);
            return;
        }
        FoldName(name, Folded);
        hash = HashName(Folded);
    }

    bool SameKey(std::uint32_t folder, std::string_view a, std::string_view b) const
    {
        if (Facts.NamingOf(folder).Case == NameCase::Exact)
            return a == b;
        return FoldName(a) == FoldName(b);
    }

    // The rows that take part, grouped by folder, each group in the order of the rows.
    std::vector<std::uint32_t> RowsByFolder() const
    {
        std::vector<std::uint32_t> starts(Facts.FolderCount() + UnknownFolders.size() + 1, 0);
        for (std::size_t row = 0; row < PartOf.size(); ++row) {
            if (PartOf[row] != Part::None)
                ++starts[FolderOfRow[row] + 1];
        }
        for (std::size_t folder = 1; folder < starts.size(); ++folder)
            starts[folder] += starts[folder - 1];
        std::vector<std::uint32_t> order(starts.back());
        for (std::size_t row = 0; row < PartOf.size(); ++row) {
            if (PartOf[row] != Part::None)
                order[starts[FolderOfRow[row]]++] = static_cast<std::uint32_t>(row);
        }
        return order;
    }

    void CheckFolder(const std::uint32_t* begin, const std::uint32_t* end,
        std::vector<RowPreview>& previews, std::vector<std::uint32_t>& stopped)
    {
        const std::uint32_t folder = FolderOfRow[*begin];
        const auto sameFrom = [&](std::uint32_t a, std::uint32_t b) {
            return SameKey(folder, FromOf(a), FromOf(b));
        };
        const auto sameTo = [&](std::uint32_t a, std::uint32_t b) {
            return SameKey(folder, previews[a].Text, previews[b].Text);
        };
        const auto size = static_cast<std::size_t>(end - begin);
        Sources.Reset(size);
        Targets.Reset(size);
        for (const std::uint32_t* row = begin; row != end; ++row) {
            static_cast<void>(Sources.Insert(
                FromHash[*row], *row, [&](std::uint32_t other) { return sameFrom(other, *row); }));
        }
        // Two rows that end with one name: the row that moves onto it cannot.
        for (const std::uint32_t* row = begin; row != end; ++row) {
            if (PartOf[*row] != Part::Moves && PartOf[*row] != Part::Keeps)
                continue;
            const std::uint32_t first = Targets.Insert(
                ToHash[*row], *row, [&](std::uint32_t other) { return sameTo(other, *row); });
            if (first == NoRow)
                continue;
            Note(SameName, *row, first);
            if (Noted(SameName, first) == NoRow)
                Note(SameName, first, *row);
        }
        for (const std::uint32_t* row = begin; row != end; ++row) {
            if (PartOf[*row] == Part::Moves && Noted(SameName, *row) != NoRow) {
                PartOf[*row] = Part::Holds;
                RowPreview& preview = previews[*row];
                preview = Problem(std::move(preview.Text), PreviewProblem::SameAsRow, EEXIST);
                preview.SameAsRow = Noted(SameName, *row) + 1;
            }
        }
        // A name is free when no entry has it, or the entry that has it is renamed away.
        std::string key;
        for (const std::uint32_t* row = begin; row != end; ++row) {
            if (PartOf[*row] != Part::Moves)
                continue;
            const std::string_view to = previews[*row].Text;
            if (ToHash[*row] == FromHash[*row] && SameKey(folder, to, FromOf(*row)))
                continue; // only its case changes, on a file system that folds case
            const std::uint32_t holder = Sources.Find(ToHash[*row],
                [&](std::uint32_t other) { return SameKey(folder, FromOf(other), to); });
            bool taken = false;
            if (holder != NoRow) {
                taken = PartOf[holder] != Part::Moves;
                if (!taken)
                    Note(Waits, *row, holder);
            } else if (folder < Facts.FolderCount()) {
                Facts.KeyOf(folder, to, key);
                taken = Facts.Holds(folder, key, ToHash[*row]);
            }
            if (taken)
                Stop(*row, previews, stopped);
        }
    }

    void Stop(
        std::uint32_t row, std::vector<RowPreview>& previews, std::vector<std::uint32_t>& stopped)
    {
        PartOf[row] = Part::Holds;
        RowPreview& preview = previews[row];
        preview = Problem(std::move(preview.Text), PreviewProblem::Taken, EEXIST);
        stopped.push_back(row);
    }

    // A row that waits for another to free its new name cannot move once that one cannot.
    void CarryProblems(std::vector<std::uint32_t>& stopped, std::vector<RowPreview>& previews)
    {
        if (Waits.empty())
            return;
        std::vector<std::uint32_t> starts(Waits.size() + 1, 0);
        bool any = false;
        for (const std::uint32_t holder : Waits) {
            if (holder != NoRow) {
                ++starts[holder + 1];
                any = true;
            }
        }
        if (!any)
            return;
        for (std::size_t row = 1; row < starts.size(); ++row)
            starts[row] += starts[row - 1];
        std::vector<std::uint32_t> waiters(starts.back());
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t row = 0; row < Waits.size(); ++row) {
            if (Waits[row] != NoRow)
                waiters[next[Waits[row]]++] = static_cast<std::uint32_t>(row);
        }
        while (!stopped.empty()) {
            const std::uint32_t holder = stopped.back();
            stopped.pop_back();
            for (std::uint32_t at = starts[holder]; at < starts[holder + 1]; ++at) {
                const std::uint32_t waiter = waiters[at];
                if (PartOf[waiter] == Part::Moves)
                    Stop(waiter, previews, stopped);
            }
        }
    }

    const FileList& List;
    ListGeneration Generation;
    const FolderFacts& Facts;
    std::vector<std::uint32_t> FolderOfRow;
    std::vector<Part> PartOf;
    std::vector<NameHash> FromHash;
    std::vector<NameHash> ToHash;
    // Made only for a list that needs them, as most lists have no clash and no chain.
    std::vector<std::uint32_t> SameName; // another row that ends with the same name
    std::vector<std::uint32_t> Waits; // the row whose entry has this row's new name now
    std::unordered_map<std::string, std::uint32_t> UnknownFolders;
    std::size_t UnknownRows = 0;
    NameIndex Sources;
    NameIndex Targets;
    std::string Folded;
    bool HasPrevious = false;
    std::string Previous;
    bool PreviousIsFolder = false;
    Site PreviousSite;
};

} // namespace

std::string ProblemText(const RowPreview& preview)
{
    switch (preview.Problem) {
    case PreviewProblem::None:
        break;
    case PreviewProblem::SameAsRow:
        return "与第 " + std::to_string(preview.SameAsRow) + " 行重名";
    case PreviewProblem::Taken:
        return "已存在同名条目";
    case PreviewProblem::Invalid:
        return "名称无效";
    case PreviewProblem::TooLong:
        return "名称过长";
    case PreviewProblem::Hides:
        return "新名称以.开头,将成为隐藏文件";
    }
    return {};
}

RowPreview PreviewRow(const FileEntry& entry, std::string_view nameTemplate)
{
    return FromPlan(PlanRename(entry, nameTemplate));
}

std::optional<NamePreview> PreviewNames(const FileList& list, ListGeneration generation,
    std::string_view nameTemplate, const FolderFacts& facts)
{
    if (facts.IntoCopy() && !(facts.Generation() == generation))
        return std::nullopt;
    const std::size_t count = list.Count();
    NamePreview preview;
    preview.Rows.reserve(count);
    ListCheck check(list, generation, facts, count);
    for (std::size_t row = 1; row <= count; ++row) {
        const std::optional<FileEntry> entry = list.Read(generation, row);
        if (!entry)
            return std::nullopt;
        check.AddRow(*entry, nameTemplate, preview.Rows);
    }
    check.Check(preview.Rows);
    // Names read again during the checks came from this list only if it is still there.
    if (!(list.Generation() == generation))
        return std::nullopt;
    preview.RowsInUnknownFolders = check.RowsInUnknownFolders();
    return preview;
}

CheckedNames CheckNamesInPlace(const FileList& list, ListGeneration generation,
    std::string_view nameTemplate, std::shared_ptr<const FolderFacts> known)
{
    CheckedNames checked;
    checked.Facts = std::move(known);
    for (;;) {
        const bool fresh = !checked.Facts || checked.Facts->Generation() != generation;
        if (fresh)
            checked.Facts = std::make_shared<const FolderFacts>(
                FolderFacts::ForRenameInPlace(list, generation));
        checked.Preview = PreviewNames(list, generation, nameTemplate, *checked.Facts);
        if (!checked.Preview || checked.Preview->RowsInUnknownFolders == 0 || fresh)
            return checked;
        checked.Facts = nullptr;
    }
}

RowProblems TakeProblems(NamePreview&& preview)
{
    RowProblems problems;
    for (std::size_t at = 0; at < preview.Rows.size(); ++at) {
        if (preview.Rows[at].Kind == PreviewKind::Problem)
            problems.emplace(at + 1, std::move(preview.Rows[at]));
    }
    return problems;
}

} // namespace talvik
