#pragma once

#include "engine/store/FileEntry.h"
#include "engine/store/ListGeneration.h"
#include "engine/store/TextPool.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talvik {

// What a change notice reports.
enum class ListChangeKind {
    Reset, // the list was cleared or replaced as a whole; Count is its new size
    RowsAdded, // rows FirstRow..LastRow were appended
    RowsChanged, // cells of rows FirstRow..LastRow changed
};

struct ListChange {
    ListChangeKind Kind = ListChangeKind::Reset;
    ListGeneration Generation;
    std::size_t FirstRow = 0;
    std::size_t LastRow = 0;
    std::size_t Count = 0; // rows in the list after the change
};

// One cell of the grid as it is shown: its text and its text colour.
struct CellRead {
    std::string Text;
    TextColour Colour = TextColour::Black;
};

// The grid's columns, in order: "序号", "状态", "目录", "文件原名", "扩展名", "文件翻译名".
inline constexpr std::size_t GridColumnCount = 6;

// One result the translation worker writes into a row.
struct RowUpdate {
    std::size_t Row = 0;
    std::string Status;
    TextColour StatusColour = TextColour::Black;
    std::optional<std::string> TranslatedName; // left as it is when absent
    // What gave the translation; with it, and only with it.
    TranslationOrigin Origin = TranslationOrigin::None;
    // The name the row's entry was given, empty when it was given back its old one; left as it
    // is when absent.
    std::optional<std::string> RenamedTo = std::nullopt;
};

// A folder or file the list was collected from: the folder the user picked, or one path of a
// drop. The rows from FirstRow up to the next root's FirstRow (or the end) came from it.
struct ListRoot {
    std::string Path;
    std::size_t FirstRow = 1;
};

// The file list: the one store of rows that the grid shows, the collection fills, the translation
// worker and the renaming read and write. Rows are numbered 1..Count() and never move.
//
// Every method takes the store's own lock and hands out copies, never references, so the worker
// thread and the user-interface thread can share it. The generation changes whenever the list is
// cleared or replaced; writers name the generation they work on and are refused (false) once it
// has changed, so a row of a newer list is never touched by a step that started on an older one.
//
// The list also knows its roots, the paths it was collected from, so that a copy of the listed
// entries can be made and renamed without ever touching the originals.
//
// The listener is called after each change, outside the lock, on the thread that made the change.
// It must not block and must not call back into the store's writers.
class FileList {
public:
    using Listener = std::function<void(const ListChange&)>;

    FileList();
    ~FileList();
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    void SetListener(Listener listener);

    ListGeneration Generation() const;
    std::size_t Count() const;

    std::optional<FileEntry> Read(std::size_t row) const;
    // The row as it is in the given generation; empty when the list changed or the row is gone.
    std::optional<FileEntry> Read(ListGeneration generation, std::size_t row) const;
    // One cell of the grid, so that painting copies a cell and never a whole row. Column 0 is the
    // row's number, grey for a folder row; column 1 the status in its colour; columns 2 to 5 the
    // directory, old name, extension and translation, in black. Empty when the list changed, or
    // the row or the column does not exist.
    std::optional<CellRead> ReadCell(
        ListGeneration generation, std::size_t row, std::size_t column) const;

    [[nodiscard]] bool WriteStatus(
        ListGeneration generation, std::size_t row, std::string_view status, TextColour colour);
    // Status, colour and translation in one step, so a row never shows the new status with the
    // old translation.
    [[nodiscard]] bool WriteTranslation(ListGeneration generation, std::size_t row,
        std::string_view status, TextColour colour, std::string_view translatedName);
    // A block of results: all written, or none when the generation changed or a row is missing.
    [[nodiscard]] bool WriteRows(ListGeneration generation, std::span<const RowUpdate> updates);

    // A user's edit of one cell. Editing Status keeps the row's colour; editing the translation
    // keeps what gave the one it replaces, and a new old name has no translation of its own yet.
    [[nodiscard]] bool SetCell(
        ListGeneration generation, std::size_t row, FileColumn column, std::string_view text);

    // Empties the list and starts a new generation, which it returns; appends name it.
    ListGeneration Clear();
    // Appends rows as "未翻译" in black with one notice for the block. Returns false (and appends
    // nothing) when the generation changed.
    [[nodiscard]] bool AppendRows(ListGeneration generation, std::span<const NewRow> rows);
    // Replaces the whole list; the entries are renumbered 1..N. Returns the new generation. The
    // new list has no roots.
    ListGeneration Replace(std::span<const FileEntry> entries);

    // A folder of the list was renamed from `from` to `to` (full paths): the rows in it, and in
    // the folders below it, and the folder's own row, name it by its new path. Returns false when
    // the generation changed.
    [[nodiscard]] bool MoveFolder(
        ListGeneration generation, const std::string& from, const std::string& to);

    // Records that the rows appended from now on come from `path`. Returns false when the
    // generation changed; every later append for that generation then fails as well.
    [[nodiscard]] bool AddRoot(ListGeneration generation, std::string_view path);
    // The roots of the given generation in the order they were added; empty (no value) when the
    // list has moved on.
    std::optional<std::vector<ListRoot>> Roots(ListGeneration generation) const;

private:
    // A row in 56 bytes: folders and statuses are numbers into pools, and the three names of the
    // row share one text (old name, extension, translation, one after the other).
    struct StoredRow {
        std::string Names;
        std::uint32_t OldNameLength = 0;
        std::uint32_t ExtensionLength = 0;
        std::uint32_t DirectoryId = 0;
        std::uint32_t StatusId = 0;
        TextColour StatusColour = TextColour::Black;
        bool IsFolder = false;
        TranslationOrigin Origin = TranslationOrigin::None;
    };

    bool Valid(ListGeneration generation, std::size_t row) const;
    FileEntry Copy(std::size_t row) const;
    void SetNames(StoredRow& stored, std::string_view oldName, std::string_view extension,
        std::string_view translatedName);
    void StoreUpdate(const RowUpdate& update);
    void ResetLocked();

    mutable std::mutex Lock;
    // A deque, not a vector: appending to a million rows never moves the ones already there, so
    // an append holds the lock for the new rows only.
    std::deque<StoredRow> Rows;
    // The names rows' entries were given by "重命名", by row: few lists have any.
    std::unordered_map<std::size_t, std::string> Renamed;
    TextPool Directories;
    TextPool Statuses;
    // Roots cost nothing per row: each names the first row it gave, and rows never move.
    std::vector<ListRoot> CollectedRoots;
    ListGeneration CurrentGeneration { 1 };
    std::shared_ptr<const Listener> ChangeListener;
};

} // namespace talvik
