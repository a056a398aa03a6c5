#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// One item of a menu read from a definition text: a title of the menu bar (level 0, always with a
// popup of its own), a command, a separator, or an item with a popup of deeper items.
struct MenuItem {
    std::string Caption; // with a tab and the accelerator's text when it has one
    std::string SecondName;
    int Id = 0;
    std::string StoredText;
    std::string AcceleratorKey; // empty when the item has no accelerator
    bool AcceleratorCtrl = false;
    bool AcceleratorShift = false;
    bool Separator = false;
    bool Ticked = false;
    bool Disabled = false;
    std::vector<MenuItem> Items; // the item's popup
};

// A menu bar and its accelerators, as a definition text describes them.
struct MenuLayout {
    std::vector<MenuItem> Titles;
};

// The accelerator as a key sequence's text: "Ctrl+", "Shift+" as its flags say, then the key's
// name ("Ctrl+Shift+S"); empty when the item has none.
std::string AcceleratorText(const MenuItem& item);

// Reads a menu definition: lines separated by line feeds, the version "1" first, then 11 lines per
// item: level, caption, second name, command id, stored text, accelerator key name, the
// accelerator's Ctrl and Shift flags, and the separator, ticked and disabled flags. An item whose
// level is greater than the one before it opens that item's popup. Nothing is built from a
// definition that breaks a rule: another version, an item cut short, a flag other than "0" or
// "1", a level that is negative, no number or deeper than the item above allows, an empty caption
// or an id outside 1..65535 on anything but a separator, or a separator at the top level.
std::optional<MenuLayout> ReadMenuDefinition(std::string_view text);

} // namespace talvik
