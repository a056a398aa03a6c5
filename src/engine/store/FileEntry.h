#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvik {

// The colours the list's texts come in: a status in black or red, the number of a folder row in
// grey (that is how a folder row is told apart on screen). The grid turns them into the colours
// it paints.
enum class TextColour : std::uint8_t { Black, Red, Grey };

// What gave a row its translation. Text typed over a translation that a provider or the memory
// gave corrects it; text typed into a row without one is the user's own for this list alone.
enum class TranslationOrigin : std::uint8_t {
    None, // none yet, or one no provider gave: a failed block, a blank name, a local conversion
    Service, // a provider's answer
    Remembered, // a provider's answer kept in the translation memory
    RememberedHand, // the user's own translation kept in the translation memory
};

// The status of a row that has just been listed.
inline constexpr const char* StatusNotTranslated = "未翻译";

// One row of the file list, as a copy handed out by FileList. The texts hold the bytes the file
// system gave: a file name need not be valid UTF-8.
struct FileEntry {
    std::size_t Number = 0; // 1 for the first row added, then 2, 3, ...
    std::string Status;
    TextColour StatusColour = TextColour::Black;
    std::string Directory; // a file's folder; a folder row's own full path
    std::string OldName; // a file's name without its final "." and extension
    std::string Extension; // without the dot; empty for a folder row
    std::string TranslatedName;
    bool IsFolder = false;
    // The name "重命名" gave the entry, which it has on the disk now: empty while the row's entry
    // has not been renamed (or was given back its old name).
    std::string RenamedTo;
    // What gave TranslatedName; typing into the cell leaves it as it is.
    TranslationOrigin Origin = TranslationOrigin::None;
};

// A row to append: the fields a collection knows. It starts as "未翻译" in black.
struct NewRow {
    std::string Directory;
    std::string OldName;
    std::string Extension;
    bool IsFolder = false;
};

// The cells of a row the user may edit.
enum class FileColumn { Status, Directory, OldName, Extension, TranslatedName };

} // namespace talvik
