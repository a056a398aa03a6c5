/*
 * Stores the list's rows behind one mutex, with folder and status texts interned into two pools
 * and each row's three names packed into one string that two lengths slice. Every writer checks
 * the generation under the lock, changes rows, copies the listener pointer, and calls the listener
 * only after the lock is released. Clear and Replace both go through ResetLocked, which advances
 * the generation so that writers still holding the older one are refused. Renamed names live in a
 * side map keyed by row number, and each root records only the first row it gave.
 */
#include "engine/store/FileList.h"

#include "platform/PathText.h"

#include <algorithm>
#include <limits>
#include <string>

namespace talvik {

namespace {

// Name lengths are kept as uint32_t in StoredRow, so texts longer than this are refused by
// FitsInRow before SetNames casts their sizes.
constexpr std::size_t MaxNameLength = std::numeric_limits<std::uint32_t>::max();

bool FitsInRow(std::string_view text)
{
    return text.size() <= MaxNameLength;
}

} // namespace

FileList::FileList()
{
    // The pool is empty here, so this text takes id 0, the default StatusId of a StoredRow;
    // ResetLocked interns it again for the same reason.
    Statuses.Intern(StatusNotTranslated);
}

FileList::~FileList() = default;

void FileList::SetListener(Listener listener)
{
    // The listener is built into a shared pointer outside the lock. Writers copy the pointer under
    // the lock and call it afterwards, so replacing the listener meanwhile does not destroy one
    // that is running. An empty function stores null.
    auto shared = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
    std::lock_guard guard(Lock);
    ChangeListener = std::move(shared);
}

ListGeneration FileList::Generation() const
{
    std::lock_guard guard(Lock);
    return CurrentGeneration;
}

std::size_t FileList::Count() const
{
    std::lock_guard guard(Lock);
    return Rows.size();
}

std::optional<FileEntry> FileList::Read(std::size_t row) const
{
    std::lock_guard guard(Lock);
    // Rows are numbered from 1, so 0 is out of range; this overload checks the range only, not the
    // generation.
    if (row == 0 || row > Rows.size())
        return std::nullopt;
    return Copy(row);
}

std::optional<FileEntry> FileList::Read(ListGeneration generation, std::size_t row) const
{
    std::lock_guard guard(Lock);
    if (!Valid(generation, row))
        return std::nullopt;
    return Copy(row);
}

std::optional<CellRead> FileList::ReadCell(
    ListGeneration generation, std::size_t row, std::size_t column) const
{
    std::lock_guard guard(Lock);
    if (!Valid(generation, row))
        return std::nullopt;
    const StoredRow& stored = Rows[row - 1];
    const std::string_view names = stored.Names;
    switch (column) {
    case 0:
        return CellRead { std::to_string(row),
            stored.IsFolder ? TextColour::Grey : TextColour::Black };
    case 1:
        return CellRead { Statuses.Text(stored.StatusId), stored.StatusColour };
    case 2:
        return CellRead { Directories.Text(stored.DirectoryId) };
    case 3:
        // Names holds old name, extension and translation back to back: "reporttxtBericht" with
        // lengths 6 and 3 gives "report" here, "txt" for column 4 and "Bericht" from offset 9 to
        // the end for column 5.
        return CellRead { std::string(names.substr(0, stored.OldNameLength)) };
    case 4:
        return CellRead { std::string(names.substr(stored.OldNameLength, stored.ExtensionLength)) };
    case 5:
        return CellRead { std::string(
            names.substr(stored.OldNameLength + stored.ExtensionLength)) };
    default:
        return std::nullopt;
    }
}

bool FileList::WriteStatus(
    ListGeneration generation, std::size_t row, std::string_view status, TextColour colour)
{
    // Without a translation StoreUpdate changes only the status and its colour; the row's Origin
    // is left as it is.
    const RowUpdate update { row, std::string(status), colour, std::nullopt };
    return WriteRows(generation, std::span(&update, 1));
}

bool FileList::WriteTranslation(ListGeneration generation, std::size_t row, std::string_view status,
    TextColour colour, std::string_view translatedName)
{
    // The update's Origin stays at its default, so writing a translation this way sets the row's
    // Origin to None.
    const RowUpdate update { row, std::string(status), colour, std::string(translatedName) };
    return WriteRows(generation, std::span(&update, 1));
}

bool FileList::WriteRows(ListGeneration generation, std::span<const RowUpdate> updates)
{
    // An empty block succeeds and sends no notice.
    if (updates.empty())
        return true;
    ListChange change { ListChangeKind::RowsChanged, generation, updates.front().Row,
        updates.front().Row, 0 };
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(Lock);
        // Every update is checked before any is stored, so a refused block leaves all rows
        // unchanged.
        for (const RowUpdate& update : updates) {
            if (!Valid(generation, update.Row))
                return false;
            if (update.TranslatedName && !FitsInRow(*update.TranslatedName))
                return false;
        }
        for (const RowUpdate& update : updates) {
            StoreUpdate(update);
            // Updates may come in any order; the notice's range starts at the first update's row
            // and widens to cover every row written.
            change.FirstRow = std::min(change.FirstRow, update.Row);
            change.LastRow = std::max(change.LastRow, update.Row);
        }
        change.Count = Rows.size();
        listener = ChangeListener;
    }
    if (listener)
        (*listener)(change);
    return true;
}

bool FileList::SetCell(
    ListGeneration generation, std::size_t row, FileColumn column, std::string_view text)
{
    // The length does not depend on the list, so it is checked before taking the lock.
    if (!FitsInRow(text))
        return false;
    ListChange change { ListChangeKind::RowsChanged, generation, row, row, 0 };
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(Lock);
        if (!Valid(generation, row))
            return false;
        StoredRow& stored = Rows[row - 1];
        // These views point into stored.Names, which SetNames replaces; it builds the new text
        // aside so the views are still readable while it copies them.
        const std::string_view names = stored.Names;
        const std::string_view oldName = names.substr(0, stored.OldNameLength);
        const std::string_view extension
            = names.substr(stored.OldNameLength, stored.ExtensionLength);
        const std::string_view translated
            = names.substr(stored.OldNameLength + stored.ExtensionLength);
        switch (column) {
        case FileColumn::Status:
            // Only the status text changes; StatusColour keeps its value.
            stored.StatusId = Statuses.Intern(text);
            break;
        case FileColumn::Directory:
            stored.DirectoryId = Directories.Intern(text);
            break;
        case FileColumn::OldName:
            SetNames(stored, text, extension, translated);
            // A new old name drops the origin to None, while edits of the extension or the
            // translation keep it.
            stored.Origin = TranslationOrigin::None;
            break;
        case FileColumn::Extension:
            SetNames(stored, oldName, text, translated);
            break;
        case FileColumn::TranslatedName:
            SetNames(stored, oldName, extension, text);
            break;
        }
        change.Count = Rows.size();
        listener = ChangeListener;
    }
    if (listener)
        (*listener)(change);
    return true;
}

ListGeneration FileList::Clear()
{
    // A default ListChange is a Reset with no rows; only the generation is filled in below.
    ListChange change;
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(Lock);
        ResetLocked();
        change.Generation = CurrentGeneration;
        listener = ChangeListener;
    }
    if (listener)
        (*listener)(change);
    return change.Generation;
}

bool FileList::AppendRows(ListGeneration generation, std::span<const NewRow> rows)
{
    if (rows.empty())
        return true;
    ListChange change { ListChangeKind::RowsAdded, generation, 0, 0, 0 };
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(Lock);
        if (generation != CurrentGeneration)
            return false;
        change.FirstRow = Rows.size() + 1;
        // Interned once for the whole block, since every appended row starts with this status.
        const std::uint32_t status = Statuses.Intern(StatusNotTranslated);
        for (const NewRow& row : rows) {
            // A row with a name too long to store is skipped without failing the block, so the
            // rows after it take the next numbers.
            if (!FitsInRow(row.OldName) || !FitsInRow(row.Extension))
                continue;
            StoredRow& stored = Rows.emplace_back();
            SetNames(stored, row.OldName, row.Extension, {});
            stored.DirectoryId = Directories.Intern(row.Directory);
            stored.StatusId = status;
            stored.IsFolder = row.IsFolder;
        }
        change.LastRow = Rows.size();
        change.Count = Rows.size();
        listener = ChangeListener;
    }
    // When every row was skipped, LastRow stays below FirstRow (10 rows before gives FirstRow 11,
    // LastRow 10) and no notice goes out, though the call still returns true.
    if (listener && change.LastRow >= change.FirstRow)
        (*listener)(change);
    return true;
}

ListGeneration FileList::Replace(std::span<const FileEntry> entries)
{
    ListChange change;
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(Lock);
        // The new list is numbered from 1 again; the entries' own Number fields are not read, and
        // a skipped entry moves the later ones down by one.
        ResetLocked();
        for (const FileEntry& entry : entries) {
            if (!FitsInRow(entry.OldName) || !FitsInRow(entry.Extension)
                || !FitsInRow(entry.TranslatedName))
                continue;
            StoredRow& stored = Rows.emplace_back();
            SetNames(stored, entry.OldName, entry.Extension, entry.TranslatedName);
            stored.DirectoryId = Directories.Intern(entry.Directory);
            stored.StatusId = Statuses.Intern(entry.Status);
            stored.StatusColour = entry.StatusColour;
            stored.IsFolder = entry.IsFolder;
            if (!entry.RenamedTo.empty())
                Renamed[Rows.size()] = entry.RenamedTo;
            stored.Origin = entry.Origin;
        }
        // The notice keeps the Reset kind and carries the new generation and the new row count.
        change.Generation = CurrentGeneration;
        change.Count = Rows.size();
        listener = ChangeListener;
    }
    if (listener)
        (*listener)(change);
    return change.Generation;
}

bool FileList::AddRoot(ListGeneration generation, std::string_view path)
{
    std::lock_guard guard(Lock);
    if (generation != CurrentGeneration)
        return false;
    // FirstRow is the number the next appended row will take; a root that gets no rows before the
    // next root shares its FirstRow with that one.
    CollectedRoots.push_back({ std::string(path), Rows.size() + 1 });
    return true;
}

std::optional<std::vector<ListRoot>> FileList::Roots(ListGeneration generation) const
{
    std::lock_guard guard(Lock);
    if (generation != CurrentGeneration)
        return std::nullopt;
    return CollectedRoots;
}

bool FileList::Valid(ListGeneration generation, std::size_t row) const
{
    // Callers hold the lock while calling this.
    return generation == CurrentGeneration && row >= 1 && row <= Rows.size();
}

FileEntry FileList::Copy(std::size_t row) const
{
    const StoredRow& stored = Rows[row - 1];
    FileEntry entry;
    entry.Number = row;
    entry.Status = Statuses.Text(stored.StatusId);
    entry.StatusColour = stored.StatusColour;
    entry.Directory = Directories.Text(stored.DirectoryId);
    entry.OldName = stored.Names.substr(0, stored.OldNameLength);
    entry.Extension = stored.Names.substr(stored.OldNameLength, stored.ExtensionLength);
    entry.TranslatedName = stored.Names.substr(stored.OldNameLength + stored.ExtensionLength);
    entry.IsFolder = stored.IsFolder;
    // Renamed names are kept aside, so RenamedTo stays empty unless the row has an entry in that
    // map.
    if (const auto renamed = Renamed.find(row); renamed != Renamed.end())
        entry.RenamedTo = renamed->second;
    entry.Origin = stored.Origin;
    return entry;
}

void FileList::SetNames(StoredRow& stored, std::string_view oldName, std::string_view extension,
    std::string_view translatedName)
{
    // The views may point into stored.Names itself, so build the new text aside first.
    std::string names;
    names.reserve(oldName.size() + extension.size() + translatedName.size());
    names.append(oldName).append(extension).append(translatedName);
    // Callers have checked the lengths with FitsInRow, so the casts keep their full value.
    stored.OldNameLength = static_cast<std::uint32_t>(oldName.size());
    stored.ExtensionLength = static_cast<std::uint32_t>(extension.size());
    stored.Names = std::move(names);
}

void FileList::StoreUpdate(const RowUpdate& update)
{
    // The caller holds the lock and has already checked the row with Valid.
    StoredRow& stored = Rows[update.Row - 1];
    stored.StatusId = Statuses.Intern(update.Status);
    stored.StatusColour = update.StatusColour;
    if (update.TranslatedName) {
        const std::string_view names = stored.Names;
        // The old name and extension are passed as views into the row's own Names, which SetNames
        // copies before replacing.
        SetNames(stored, names.substr(0, stored.OldNameLength),
            names.substr(stored.OldNameLength, stored.ExtensionLength), *update.TranslatedName);
        stored.Origin = update.Origin;
    }
    // An absent RenamedTo leaves the map alone; an empty one forgets the row's rename; any other
    // text records it.
    if (update.RenamedTo) {
        if (update.RenamedTo->empty())
            Renamed.erase(update.Row);
        else
            Renamed[update.Row] = *update.RenamedTo;
    }
}

bool FileList::MoveFolder(ListGeneration generation, const std::string& from, const std::string& to)
{
    ListChange change { ListChangeKind::RowsChanged, generation, 0, 0, 0 };
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(Lock);
        if (generation != CurrentGeneration)
            return false;
        // Folders are few next to rows: each is looked at once, then the rows take their new
        // numbers.
        std::unordered_map<std::uint32_t, std::uint32_t> moved;
        // The count is taken before the loop, so paths that Intern adds for the new names are not
        // visited themselves; old ids stay in the pool, and only rows are pointed at new ones.
        const std::size_t folders = Directories.Count();
        for (std::uint32_t id = 0; id < folders; ++id) {
            // Each pooled folder for which RelativePathUnder gives a part relative to `from` is
            // mapped to that part joined onto `to`.
            const std::optional<std::string> below = RelativePathUnder(Directories.Text(id), from);
            if (below)
                moved.emplace(id, Directories.Intern(JoinRelativePath(to, *below)));
        }
        // One pass over the rows; the notice spans the first to the last moved row, and may
        // include unmoved rows between them.
        for (std::size_t row = 1; row <= Rows.size(); ++row) {
            const auto found = moved.find(Rows[row - 1].DirectoryId);
            if (found == moved.end())
                continue;
            Rows[row - 1].DirectoryId = found->second;
            if (change.FirstRow == 0)
                change.FirstRow = row;
            change.LastRow = row;
        }
        change.Count = Rows.size();
        listener = ChangeListener;
        // No row named a moved folder, so no notice is sent; the lock is released when the guard
        // leaves the block.
        if (change.LastRow == 0)
            return true;
    }
    if (listener)
        (*listener)(change);
    return true;
}

void FileList::ResetLocked()
{
    // Swap the storage out so that a million rows really give their memory back.
    std::deque<StoredRow>().swap(Rows);
    Renamed.clear();
    CollectedRoots.clear();
    Directories.Clear();
    Statuses.Clear();
    // Re-interned after the pool is cleared so the listed status takes id 0 again, matching a new
    // row's default.
    Statuses.Intern(StatusNotTranslated);
    // The generation goes up by one on every reset, so any writer still naming the old value is
    // refused by Valid or the generation checks.
    CurrentGeneration = CurrentGeneration.Next();
}

} // namespace talvik
