#include "engine/store/FileList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talvik {
namespace {

// The grid reads the list one cell at a time: each column's text and colour must be the row's,
// and a cell of another generation, row or column must come back empty.
class FileListCell : public ::testing::Test {
protected:
    void SetUp() override
    {
        Generation = List.Clear();
        const std::vector<NewRow> rows {
            { "/data", "data", "", true },
            // Not valid UTF-8: the cell hands back the bytes as they were stored.
            { "/data", std::string("\xb1\xa8\xb8\xe6", 4), "txt", false },
        };
        ASSERT_TRUE(List.AppendRows(Generation, rows));
        ASSERT_TRUE(List.WriteTranslation(Generation, 2, "签名错误", TextColour::Red, "报告"));
    }

    FileList List;
    ListGeneration Generation;
};

TEST_F(FileListCell, EveryColumnGivesTheRowsTextAndColour)
{
    struct Case {
        std::size_t Row;
        std::size_t Column;
        std::string Text;
        TextColour Colour;
    };
    const std::vector<Case> cases {
        { 1, 0, "1", TextColour::Grey },
        { 1, 1, "未翻译", TextColour::Black },
        { 1, 2, "/data", TextColour::Black },
        { 1, 3, "data", TextColour::Black },
        { 1, 4, "", TextColour::Black },
        { 1, 5, "", TextColour::Black },
        { 2, 0, "2", TextColour::Black },
        { 2, 1, "签名错误", TextColour::Red },
        { 2, 2, "/data", TextColour::Black },
        { 2, 3, std::string("\xb1\xa8\xb8\xe6", 4), TextColour::Black },
        { 2, 4, "txt", TextColour::Black },
        { 2, 5, "报告", TextColour::Black },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.Row) + " column " + std::to_string(c.Column));
        const std::optional<CellRead> cell = List.ReadCell(Generation, c.Row, c.Column);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->Text, c.Text);
        EXPECT_EQ(cell->Colour, c.Colour);
    }
}

TEST_F(FileListCell, CellsOutsideTheListOrOfAnotherGenerationAreEmpty)
{
    EXPECT_FALSE(List.ReadCell(Generation, 0, 1));
    EXPECT_FALSE(List.ReadCell(Generation, 3, 1));
    EXPECT_FALSE(List.ReadCell(Generation, 1, GridColumnCount));
    EXPECT_FALSE(List.ReadCell(Generation.Next(), 1, 1));

    const ListGeneration newer = List.Clear();
    EXPECT_FALSE(List.ReadCell(Generation, 1, 1));
    EXPECT_FALSE(List.ReadCell(newer, 1, 1));
}

TEST_F(FileListCell, AnEditedCellReadsBackAsTyped)
{
    ASSERT_TRUE(List.SetCell(Generation, 2, FileColumn::OldName, "新名字"));
    ASSERT_TRUE(List.SetCell(Generation, 2, FileColumn::Status, "手写"));
    EXPECT_EQ(List.ReadCell(Generation, 2, 3)->Text, "新名字");
    // The other names of the row share its storage; they must stay as they were.
    EXPECT_EQ(List.ReadCell(Generation, 2, 4)->Text, "txt");
    EXPECT_EQ(List.ReadCell(Generation, 2, 5)->Text, "报告");
    // Editing the status keeps its colour.
    EXPECT_EQ(List.ReadCell(Generation, 2, 1)->Text, "手写");
    EXPECT_EQ(List.ReadCell(Generation, 2, 1)->Colour, TextColour::Red);
}

} // namespace
} // namespace talvik
