#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/store/Collection.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace talvik {
namespace {

// The checks run off the window's thread while the user edits cells and the translation writes
// rows: each pass sees every row of the list, consistent in itself, and the shared facts are only
// read.
TEST(NamePreviewThreads, ChecksWhileRowsAreWritten)
{
    constexpr std::size_t Files = 400;
    test::TempFolder temp;
    for (std::size_t file = 0; file < Files; ++file)
        temp.MakeFile("top/f" + std::to_string(file) + ".txt");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    ASSERT_EQ(list.Count(), Files);
    const ListGeneration generation = list.Generation();
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, generation);

    std::atomic<bool> writing { true };
    std::thread writer([&] {
        // Every row in turn gets a name another row may have too, then one of its own.
        for (int pass = 0; pass < 4; ++pass) {
            for (std::size_t row = 1; row <= Files; ++row) {
                const std::string name
                    = pass % 2 == 0 ? "n" + std::to_string(row % 7) : "own" + std::to_string(row);
                EXPECT_TRUE(list.SetCell(generation, row, FileColumn::TranslatedName, name));
            }
        }
        writing = false;
    });
    std::size_t passes = 0;
    while (writing || passes == 0) {
        const std::optional<NamePreview> preview = PreviewNames(list, generation, "{翻}", facts);
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->Rows.size(), Files);
        for (const RowPreview& row : preview->Rows) {
            if (row.Kind == PreviewKind::Problem) {
                EXPECT_EQ(row.Error, 17) << row.Text;
                EXPECT_FALSE(ProblemText(row).empty());
            } else {
                EXPECT_FALSE(row.Text.empty());
            }
        }
        ++passes;
    }
    writer.join();
    // Once the writes are done, every row has a name of its own.
    const std::optional<NamePreview> last = PreviewNames(list, generation, "{翻}", facts);
    ASSERT_TRUE(last);
    for (std::size_t row = 1; row <= Files; ++row)
        EXPECT_EQ(last->Rows[row - 1].Text, "own" + std::to_string(row) + ".txt");
}

} // namespace
} // namespace talvik
