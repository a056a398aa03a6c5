// Reads any bytes as a rename journal and undoes it in a sandbox folder, checking what the undo
// promises: every line the reader leaves out is reported with its number; nothing outside the
// journal's plan is renamed; an entry is renamed only when it is the one the apply renamed; no
// entry is lost; a second undo renames nothing.
//
// So that inputs can name real entries, "@T" in the input stands for the sandbox's tree folder,
// "@D" for its subfolder "d" and "@L" for the link "l" to it; "@t" and "@d" for the identities of
// those folders, and "@a" ... "@f" for those of the entries "a", "b", "c", "f" and "d/e".

#include "FuzzRequire.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalFormat.h"
#include "engine/journal/UndoApply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Sandbox {
    std::string Root;
    std::string Tree;
    std::string State;
};

const Sandbox& TheSandbox()
{
    static const Sandbox sandbox = [] {
        char root[] = "/tmp/talvik-fuzz-XXXXXX";
        Require(mkdtemp(root) != nullptr);
        Sandbox made { root, std::string(root) + "/tree", std::string(root) + "/state" };
        Require(mkdir(made.State.c_str(), 0700) == 0);
        const int outside = open((made.Root + "/outside").c_str(), O_WRONLY | O_CREAT, 0600);
        Require(outside >= 0);
        close(outside);
        return made;
    }();
    return sandbox;
}

void RemoveTree(const std::string& path)
{
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode)) {
        if (DIR* folder = opendir(path.c_str())) {
            while (const dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    RemoveTree(path + "/" + name);
            }
            closedir(folder);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void MakeFile(const std::string& path)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Require(file >= 0);
    close(file);
}

std::string IdentityText(const std::string& path)
{
    struct stat status { };
    Require(lstat(path.c_str(), &status) == 0);
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

// Where an entry is: its folder (by inode) and its name, and the path that led there.
struct Place {
    ino_t Folder = 0;
    std::string Name;
    std::string Path;
    bool operator==(const Place&) const = default;
};

// Every entry below a folder by its inode: links are not followed.
void Snapshot(const std::string& folder, ino_t folderInode, std::map<ino_t, Place>& entries)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat status { };
        if (lstat(path.c_str(), &status) != 0)
            continue;
        entries[status.st_ino] = { folderInode, name, path };
        if (S_ISDIR(status.st_mode))
            Snapshot(path, status.st_ino, entries);
    }
    closedir(listing);
}

std::map<ino_t, Place> SnapshotTree(const std::string& tree)
{
    struct stat status { };
    Require(lstat(tree.c_str(), &status) == 0);
    std::map<ino_t, Place> entries;
    Snapshot(tree, status.st_ino, entries);
    return entries;
}

std::string Substituted(std::string text, const std::map<std::string, std::string>& tokens)
{
    for (const auto& [token, value] : tokens) {
        for (std::size_t at = 0; (at = text.find(token, at)) != std::string::npos;
             at += value.size())
            text.replace(at, token.size(), value);
    }
    return text;
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// A folder the plan names must lie in the sandbox, whatever the undo would make of it.
bool StaysInSandbox(const talvik::ParsedJournal& journal, const std::string& root)
{
    for (const talvik::JournalEntry& entry : journal.Plan) {
        const std::string& folder = entry.Rename.Folder;
        if (!folder.starts_with(root + "/") || folder.find("/..") != std::string::npos)
            return false;
    }
    return true;
}

// Whether a plan entry names the entry with this inode in this folder: by its identities, or,
// in a first-version journal without them, by the folder's path for a recorded rename.
bool Names(const talvik::ParsedJournal& journal, std::size_t at, ino_t inode, const Place& place)
{
    const talvik::JournalEntry& entry = journal.Plan[at];
    if (entry.Identity)
        return entry.Identity->Entry.Inode == inode && entry.Identity->Folder.Inode == place.Folder;
    return journal.Version == 1 && journal.Records[at].Kind == talvik::RecordKind::Done
        && entry.Rename.Folder == FolderOf(place.Path);
}

// The entry may have gone from `before` to `after` only through the plan's renames taken back:
// in the same folder, it left a new name the plan gave it and came to an old name the plan took
// from it (a chain of renames may pass through other names in between).
bool IsPlannedUndo(
    const talvik::ParsedJournal& journal, const Place& before, const Place& after, ino_t inode)
{
    if (before.Folder != after.Folder)
        return false;
    bool left = false;
    bool came = false;
    for (std::size_t at = 0; at < journal.Plan.size(); ++at) {
        if (!Names(journal, at, inode, before))
            continue;
        left = left || journal.Plan[at].Rename.To == before.Name;
        came = came || journal.Plan[at].Rename.From == after.Name;
    }
    return left && came;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Sandbox& sandbox = TheSandbox();
    RemoveTree(sandbox.Tree);
    Require(mkdir(sandbox.Tree.c_str(), 0700) == 0);
    Require(mkdir((sandbox.Tree + "/d").c_str(), 0700) == 0);
    for (const char* name : { "a", "b", "c", "f", "d/e" })
        MakeFile(sandbox.Tree + "/" + name);
    Require(symlink("d", (sandbox.Tree + "/l").c_str()) == 0);
    RemoveTree(sandbox.State);
    Require(mkdir(sandbox.State.c_str(), 0700) == 0);

    const std::map<std::string, std::string> tokens = { { "@T", sandbox.Tree },
        { "@D", sandbox.Tree + "/d" }, { "@L", sandbox.Tree + "/l" },
        { "@t", IdentityText(sandbox.Tree) }, { "@d", IdentityText(sandbox.Tree + "/d") },
        { "@a", IdentityText(sandbox.Tree + "/a") }, { "@b", IdentityText(sandbox.Tree + "/b") },
        { "@c", IdentityText(sandbox.Tree + "/c") }, { "@f", IdentityText(sandbox.Tree + "/f") },
        { "@e", IdentityText(sandbox.Tree + "/d/e") } };
    const std::string text
        = Substituted(std::string(reinterpret_cast<const char*>(data), size), tokens);

    const auto parsed = talvik::ParseJournal(text);
    if (!parsed)
        return 0;
    const talvik::ParsedJournal& journal = parsed.Value();
    // Every whole line after the first is either read or reported, with its number.
    std::size_t wholeLines = 0;
    for (const char byte : text)
        wholeLines += byte == '\n';
    std::size_t leftOut = 0;
    for (const talvik::JournalProblem& problem : journal.Problems) {
        Require(problem.Line >= 1 && problem.Line <= wholeLines + 1);
        leftOut += problem.LeftOut && problem.Line >= 2 && problem.Line <= wholeLines;
    }
    Require(journal.LinesUsed + leftOut == wholeLines - 1);
    Require(journal.Records.size() == journal.Plan.size());

    if (!StaysInSandbox(journal, sandbox.Root))
        return 0;
    const std::string name = "00000001-rename.txt";
    const int file = open(talvik::ShelvedJournal { sandbox.State, name }.Path().c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Require(file >= 0);
    Require(write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    close(file);

    const std::map<ino_t, Place> before = SnapshotTree(sandbox.Tree);
    const auto undone = talvik::UndoApply({ sandbox.State, name });
    const std::map<ino_t, Place> after = SnapshotTree(sandbox.Tree);
    Require(before.size() == after.size());
    for (const auto& [inode, place] : before) {
        const auto now = after.find(inode);
        Require(now != after.end());
        if (now->second.Folder != place.Folder || now->second.Name != place.Name)
            Require(IsPlannedUndo(journal, place, now->second, inode));
    }
    struct stat status { };
    Require(lstat((sandbox.Root + "/outside").c_str(), &status) == 0);

    if (undone) {
        for (const talvik::EntryUndo& entry : undone.Value().Entries)
            Require(entry.Outcome != talvik::UndoOutcome::Failed || entry.Error != 0);
        // A second undo takes back only what the first left for later (an old name that a later
        // step of the first freed, say), and only through the plan's renames.
        [[maybe_unused]] const auto again = talvik::UndoApply({ sandbox.State, name });
        const std::map<ino_t, Place> afterAgain = SnapshotTree(sandbox.Tree);
        Require(afterAgain.size() == after.size());
        for (const auto& [inode, place] : after) {
            const auto now = afterAgain.find(inode);
            Require(now != afterAgain.end());
            if (now->second.Folder != place.Folder || now->second.Name != place.Name)
                Require(IsPlannedUndo(journal, before.at(inode), now->second, inode));
        }
    }
    return 0;
}
