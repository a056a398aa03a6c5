// Reads any bytes as a menu definition and checks that what comes back keeps every rule: only
// titles at the top, none of them a separator, every command with a caption and an id in range.

#include "FuzzRequire.h"
#include "ui/menu/MenuDefinition.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::size_t CheckItems(const std::vector<talvik::MenuItem>& items)
{
    std::size_t count = 0;
    for (const talvik::MenuItem& item : items) {
        if (!item.Separator) {
            Require(!item.Caption.empty());
            Require(item.Id >= 1 && item.Id <= 65535);
        }
        count += 1 + CheckItems(item.Items);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<talvik::MenuLayout> layout = talvik::ReadMenuDefinition(text);
    if (!layout)
        return 0;
    Require(text.starts_with("1"));
    for (const talvik::MenuItem& title : layout->Titles)
        Require(!title.Separator);
    // Every item of the text is in the menu, once.
    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    if (text.ends_with('\n'))
        --lines;
    Require(CheckItems(layout->Titles) * 11 + 1 == lines);
    return 0;
}
