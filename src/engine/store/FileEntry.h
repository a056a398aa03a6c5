#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvik {

// The colours the list's texts come in: a status in black or red, the number of a folder row in
// grey (that is how a folder row is told apart on screen). The grid turns them into the colours
// it paints.
enum class TextColour : std::uint8_t { Black, Red, Grey };
inline constexpr TextColour ColourBlack = TextColour::Black;
inline constexpr TextColour ColourRed = TextColour::Red;
inline constexpr TextColour ColourGrey = TextColour::Grey;

// The status of a row that has just been listed.
inline constexpr const char* StatusNotTranslated = "未翻译";

// One row of the file list, as a copy handed out by FileList. The texts hold the bytes the file
// system gave: a file name need not be valid UTF-8.
struct FileEntry {
    std::size_t Number = 0; // 1 for the first row added, then 2, 3, ...
    std::string Status;
    TextColour StatusColour = ColourBlack;
    std::string Directory; // a file's folder; a folder row's own full path
    std::string OldName; // a file's name without its final "." and extension
    std::string Extension; // without the dot; empty for a folder row
    std::string TranslatedName;
    bool IsFolder = false;
    // The name "重命名" gave the entry, which it has on the disk now: empty while the row's entry
    // has not been renamed (or was given back its old name).
    std::string RenamedTo;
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
