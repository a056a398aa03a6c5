/*
 * Parses a menu definition text into a tree of menu items. ReadMenuDefinition splits the text into
 * lines, checks the version line and the line count, then has ReadOne turn each run of 11 lines
 * into an item. The item's level places it under the last open item of the level above. Any broken
 * rule ends the parse with no layout.
 */
#include "ui/menu/MenuDefinition.h"

#include <charconv>

namespace talvik {

namespace {

constexpr std::size_t LinesPerItem = 11;

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A text that ends with a line feed ends its last line; it does not begin another.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Only plain decimal digits: no blanks, signs or other characters.
std::optional<int> ReadNumber(std::string_view text)
{
    int value = 0;
    // from_chars would accept a leading minus, so this check is what keeps levels and ids from
    // ever being negative.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // from_chars fails on a value too large for int, and the end check refuses trailing
    // characters: "12x" stops at 'x'.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> ReadFlag(std::string_view text)
{
    if (text == "0")
        return false;
    if (text == "1")
        return true;
    return std::nullopt;
}

struct ReadItem {
    int Level = 0;
    MenuItem Item;
};

std::optional<ReadItem> ReadOne(const std::string_view* line)
{
    ReadItem read;
    const std::optional<int> level = ReadNumber(line[0]);
    const std::optional<int> id = ReadNumber(line[3]);
    const std::optional<bool> ctrl = ReadFlag(line[6]);
    const std::optional<bool> shift = ReadFlag(line[7]);
    const std::optional<bool> separator = ReadFlag(line[8]);
    const std::optional<bool> ticked = ReadFlag(line[9]);
    const std::optional<bool> disabled = ReadFlag(line[10]);
    if (!level || !ctrl || !shift || !separator || !ticked || !disabled)
        return std::nullopt;
    MenuItem& item = read.Item;
    item.Separator = *separator;
    // A separator needs neither a caption nor an id; its id stays 0 when its line holds no number.
    if (!item.Separator && (line[1].empty() || !id || *id < 1 || *id > 65535))
        return std::nullopt;
    read.Level = *level;
    item.Caption = line[1];
    item.SecondName = line[2];
    item.Id = item.Separator ? id.value_or(0) : *id;
    item.StoredText = line[4];
    item.AcceleratorKey = line[5];
    item.AcceleratorCtrl = *ctrl;
    item.AcceleratorShift = *shift;
    item.Ticked = *ticked;
    item.Disabled = *disabled;
    // The caption carries the key text after a tab: "另存为" with key S, Ctrl and Shift becomes
    // "另存为\tCtrl+Shift+S".
    if (!item.AcceleratorKey.empty())
        item.Caption += "\t" + AcceleratorText(item);
    return read;
}

} // namespace

std::string AcceleratorText(const MenuItem& item)
{
    if (item.AcceleratorKey.empty())
        return {};
    return std::string(item.AcceleratorCtrl ? "Ctrl+" : "")
        + (item.AcceleratorShift ? "Shift+" : "") + item.AcceleratorKey;
}

std::optional<MenuLayout> ReadMenuDefinition(std::string_view text)
{
    const std::vector<std::string_view> lines = SplitLines(text);
    // SplitLines always yields at least one line, so front() exists. The count must be 1 + 11·n:
    // 12 lines hold one item, and 13 fail.
    if (lines.front() != "1" || (lines.size() - 1) % LinesPerItem != 0)
        return std::nullopt;

    MenuLayout layout;
    // The items that can still take a popup item: path[k] is the open item of level k.
    std::vector<MenuItem*> path;
    for (std::size_t at = 1; at < lines.size(); at += LinesPerItem) {
        std::optional<ReadItem> read = ReadOne(&lines[at]);
        if (!read)
            return std::nullopt;
        const auto level = static_cast<std::size_t>(read->Level);
        // An item may go at most one level deeper than the item before it. After a level 0 title,
        // path holds one entry, so level 1 passes and level 2 is refused.
        if (level > path.size() || (level == 0 && read->Item.Separator))
            return std::nullopt;
        // Resizing first drops the open items of this level and deeper. Then pushing into
        // siblings, which may reallocate it, leaves no pointer in path to its old storage.
        path.resize(level);
        std::vector<MenuItem>& siblings = level == 0 ? layout.Titles : path.back()->Items;
        siblings.push_back(std::move(read->Item));
        path.push_back(&siblings.back());
    }
    return layout;
}

} // namespace talvik
