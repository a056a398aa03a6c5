// Memory of the file list at 1,000,000 rows: bytes per row besides the names' own bytes, against
// a plain vector of FileEntry holding the same rows.
#include "engine/store/FileList.h"

#include <cstdio>
#include <malloc.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t Rows = 1000000;
constexpr std::size_t Folders = 1000;

// Heap bytes in use: uordblks counts blocks handed out from the arenas, and hblkhd counts blocks
// malloc mapped on their own. malloc_trim(0) first returns free memory to the system.
std::size_t Allocated()
{
    malloc_trim(0);
    // Blocks in use in the heap, and the large ones malloc maps on their own.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Row i falls in folder i % 1000, so 1,000 distinct directories recur; i = 1,234 gives folder234
// and "document 1234".
talvik::NewRow RowNumber(std::size_t i)
{
    return { "/home/user/Documents/archive/folder" + std::to_string(i % Folders),
        "document " + std::to_string(i), "txt", false };
}

std::string TranslationOf(std::size_t i)
{
    return "文件 " + std::to_string(i);
}

} // namespace

int main()
{
    // The bytes the names need at the least: each row's old name, extension and translation, each
    // directory once, and the two status texts once. Row 0 adds 10 + 3 + 8, plus 36 for its
    // directory, 57 in all.
    std::size_t nameBytes = 0;
    std::unordered_set<std::string> folders;
    for (std::size_t i = 0; i < Rows; ++i) {
        const talvik::NewRow row = RowNumber(i);
        nameBytes += row.OldName.size() + row.Extension.size() + TranslationOf(i).size();
        if (folders.insert(row.Directory).second)
            nameBytes += row.Directory.size();
    }
    nameBytes += std::string("已翻译").size() + std::string(talvik::StatusNotTranslated).size();
    folders.clear();

    const std::size_t before = Allocated();
    std::size_t storeBytes = 0;
    bool written = true;
    {
        talvik::FileList list;
        // The generation returned by Clear is used for every append and write.
        const talvik::ListGeneration generation = list.Clear();
        std::vector<talvik::NewRow> block;
        for (std::size_t i = 0; i < Rows; ++i) {
            block.push_back(RowNumber(i));
            if (block.size() == 4096 || i + 1 == Rows) {
                // After the first refusal, && skips every later append and write.
                written = written && list.AppendRows(generation, block);
                block.clear();
            }
        }
        // The block's capacity is released so it does not count as store memory.
        block.shrink_to_fit();
        for (std::size_t row = 1; row <= Rows; ++row)
            written = written
                && list.WriteTranslation(
                    generation, row, "已翻译", talvik::TextColour::Black, TranslationOf(row - 1));
        // Measured while the list is still alive. The list is destroyed at the end of this scope,
        // before the plain vector's baseline is taken.
        storeBytes = Allocated() - before;
        std::printf("store_rows %zu\n", list.Count());
    }
    if (!written) {
        std::fprintf(stderr, "the store refused rows of its own generation\n");
        return 1;
    }

    const std::size_t plainBefore = Allocated();
    std::size_t plainBytes = 0;
    {
        // Each row here is a full FileEntry with its own copy of the directory, and any spare
        // capacity the vector holds counts too.
        std::vector<talvik::FileEntry> plain;
        for (std::size_t i = 0; i < Rows; ++i) {
            talvik::NewRow row = RowNumber(i);
            plain.push_back({ i + 1, "已翻译", talvik::TextColour::Black, std::move(row.Directory),
                std::move(row.OldName), std::move(row.Extension), TranslationOf(i), false, {} });
        }
        plainBytes = Allocated() - plainBefore;
    }

    // Store bytes beyond the names' own bytes, per row: 200,000,000 bytes minus 40,000,000 name
    // bytes over 1,000,000 rows gives 160.
    const double perRow = (static_cast<double>(storeBytes) - static_cast<double>(nameBytes)) / Rows;
    const double plainPerRow
        = (static_cast<double>(plainBytes) - static_cast<double>(nameBytes)) / Rows;
    std::printf("name_bytes %zu\n", nameBytes);
    std::printf("store_bytes %zu\n", storeBytes);
    std::printf("plain_vector_bytes %zu\n", plainBytes);
    std::printf("store_bytes_per_row_besides_names %.1f\n", perRow);
    std::printf("plain_vector_bytes_per_row_besides_names %.1f\n", plainPerRow);
    std::printf("RATIO store_bytes_per_row %.1f target 160\n", perRow);
    return 0;
}
