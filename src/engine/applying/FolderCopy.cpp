#include "engine/applying/FolderCopy_p.h"

#include "platform/FileCopy.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <vector>

namespace talvik {

namespace {

// The pairs of open folders (source and target) from the top down to the folder being copied.
// Only the deepest levels keep their descriptors, so a deep tree cannot run out of them; a level
// whose descriptors were given up is opened again from the top, one component at a time.
class FolderChain {
public:
    FolderChain(int source, int target)
        : TopSource(source)
        , TopTarget(target)
    {
        Levels.push_back({ {}, FileDescriptor(), FileDescriptor() });
    }

    // Steps back up to the folder `relative`, which must be one of the levels.
    void ReturnTo(const std::string& relative)
    {
        while (Levels.size() > 1 && Levels.back().Relative != relative)
            Levels.pop_back();
    }

    // Enters the subfolder `name` of the current level: opens it in the source and makes or
    // opens it in the target.
    std::error_code Enter(
        const std::string& name, const std::set<EntryIdentity>& skipped, bool& isSkipped)
    {
        isSkipped = false;
        if (const std::error_code error = Reopen(Levels.back()))
            return error;
        Level next { JoinRelativePath(Levels.back().Relative, name), {}, {} };
        if (const std::error_code error = OpenFolderAt(SourceOf(Levels.back()), name, next.Source))
            return error;
        EntryInfo info;
        if (const std::error_code error = QueryOpenEntry(next.Source.Get(), info))
            return error;
        if (skipped.contains(info.Identity)) {
            isSkipped = true;
            return {};
        }
        if (const std::error_code error
            = OpenOrCreateFolderAt(TargetOf(Levels.back()), name, next.Target))
            return error;
        Levels.push_back(std::move(next));
        if (Levels.size() > KeptLevels + 1) {
            Level& old = Levels[Levels.size() - 1 - KeptLevels];
            old.Source = FileDescriptor();
            old.Target = FileDescriptor();
        }
        return {};
    }

    int Source() const { return SourceOf(Levels.back()); }
    int Target() const { return TargetOf(Levels.back()); }
    const std::string& Relative() const { return Levels.back().Relative; }

private:
    struct Level {
        std::string Relative;
        FileDescriptor Source; // not valid at the top, and where given up
        FileDescriptor Target;
    };

    static constexpr std::size_t KeptLevels = 64;

    bool IsTop(const Level& level) const { return &level == &Levels.front(); }
    int SourceOf(const Level& level) const { return IsTop(level) ? TopSource : level.Source.Get(); }
    int TargetOf(const Level& level) const { return IsTop(level) ? TopTarget : level.Target.Get(); }

    std::error_code Reopen(Level& level)
    {
        if (IsTop(level) || level.Source.Valid())
            return {};
        if (const std::error_code error = OpenFolderBelow(TopSource, level.Relative, level.Source))
            return error;
        return OpenFolderBelow(TopTarget, level.Relative, level.Target);
    }

    int TopSource;
    int TopTarget;
    std::vector<Level> Levels;
};

std::error_code CopyEntry(
    const FolderEntry& entry, int source, int target, const ManualResetEvent* stop)
{
    switch (entry.Kind) {
    case EntryKind::File:
        return CopyFileAt(source, entry.Name, target, entry.Name, stop);
    case EntryKind::Link:
        return CopyLinkAt(source, entry.Name, target, entry.Name);
    case EntryKind::Special:
    case EntryKind::Folder:
        break;
    }
    return SystemError(EINVAL);
}

} // namespace

void CopyRecord::Note(std::string path, std::error_code outcome)
{
    Outcomes.insert_or_assign(std::move(path), outcome.value());
}

std::error_code CopyRecord::OutcomeOf(std::string_view path) const
{
    if (const auto found = Outcomes.find(path); found != Outcomes.end())
        return SystemError(found->second);
    for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos;
         slash = path.rfind('/', slash - 1)) {
        const auto folder = Outcomes.find(path.substr(0, slash));
        if (folder != Outcomes.end())
            return SystemError(folder->second != 0 ? folder->second : ENOENT);
        if (slash == 0)
            break;
    }
    return SystemError(ENOENT);
}

void CopyFolderContents(int source, int target, const std::string& key, bool includeSubfolders,
    const std::set<EntryIdentity>& skipped, CopyRecord& record, const ManualResetEvent* stop)
{
    FolderChain chain(source, target);
    // Folders still to copy, by their path below `source`, the next one last. An explicit stack,
    // so that a deep tree cannot exhaust the call stack.
    std::vector<std::string> pending { std::string() };
    std::vector<FolderEntry> entries;
    std::vector<std::string> subfolders;
    while (!pending.empty() && !IsSet(stop)) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        if (!relative.empty()) {
            chain.ReturnTo(RelativeFolderOf(relative));
            bool isSkipped = false;
            const std::error_code error = chain.Enter(LastPathPart(relative), skipped, isSkipped);
            if (isSkipped)
                continue;
            record.Note(JoinRelativePath(key, relative), error);
            if (error)
                continue;
        }
        // A folder that cannot be listed (or only in part) failed its copy.
        if (const std::error_code error = ListOpenFolder(chain.Source(), entries))
            record.Note(JoinRelativePath(key, relative), error);
        subfolders.clear();
        for (const FolderEntry& entry : entries) {
            if (IsSet(stop))
                return;
            if (entry.Kind == EntryKind::Folder) {
                if (includeSubfolders)
                    subfolders.push_back(JoinRelativePath(relative, entry.Name));
                continue;
            }
            record.Note(JoinRelativePath(key, JoinRelativePath(relative, entry.Name)),
                CopyEntry(entry, chain.Source(), chain.Target(), stop));
        }
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder)
            pending.push_back(std::move(*subfolder));
    }
}

} // namespace talvik
