/*
 * Tests a list store whose contents belong to a generation handed out by each Clear or Replace,
 * with rows numbered from 1 and read back by number, with or without a generation. Every writer
 * (append, status, translation, block, single cell) takes a generation and must be refused,
 * changing nothing, once a newer one exists. Accepted changes reach a listener as notices that
 * carry a kind, a row range and the row count. The last test runs a writer thread against clears
 * and replaces to check that a row never holds text tagged with another generation.
 */
#include "engine/store/FileList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvik {
namespace {

// Built fresh on each call, so a test can compare read-back rows against a second, independent
// copy.
std::vector<NewRow> ThreeRows()
{
    return {
        { "/data", "data", "", true },
        { "/data", "report", "docx", false },
        // Not valid UTF-8: the bytes must come back as they went in.
        { "/data", std::string("\xb1\xa8\xb8\xe6", 4), "txt", false },
    };
}

// Freshly appended rows carry status "未翻译" in Black with an empty translated name, and each is
// numbered by its position.
TEST(FileList, AppendedRowsAreNumberedAndKeepTheirBytes)
{
    FileList list;
    const ListGeneration generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));
    ASSERT_EQ(list.Count(), 3u);

    // The expected values come from a second call, so they do not depend on the vector that was
    // handed to AppendRows.
    const auto rows = ThreeRows();
    for (std::size_t row = 1; row <= 3; ++row) {
        const auto entry = list.Read(row);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Number, row);
        EXPECT_EQ(entry->Status, "未翻译");
        EXPECT_EQ(entry->StatusColour, TextColour::Black);
        EXPECT_EQ(entry->Directory, rows[row - 1].Directory);
        EXPECT_EQ(entry->OldName, rows[row - 1].OldName);
        EXPECT_EQ(entry->Extension, rows[row - 1].Extension);
        EXPECT_EQ(entry->TranslatedName, "");
        EXPECT_EQ(entry->IsFolder, rows[row - 1].IsFolder);
    }
    // Rows are numbered from 1, so both 0 and Count()+1 (here 4) fall outside the list.
    EXPECT_FALSE(list.Read(0));
    EXPECT_FALSE(list.Read(4));
}

// Each Clear or Replace returns a generation unlike the one before it; Count() drops to zero and
// Generation() reports the newest.
TEST(FileList, ClearAndReplaceStartANewGeneration)
{
    FileList list;
    const ListGeneration first = list.Clear();
    ASSERT_TRUE(list.AppendRows(first, ThreeRows()));

    const ListGeneration second = list.Clear();
    EXPECT_NE(second, first);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Generation(), second);

    FileEntry entry;
    entry.Status = "成功";
    entry.Directory = "/x";
    entry.OldName = "a";
    entry.Extension = "b";
    entry.TranslatedName = "甲";
    // Replace ignores the Number it is given: the second of the two copies reads back as 2, not
    // 99.
    entry.Number = 99; // renumbered by the store
    const std::vector<FileEntry> entries(2, entry);
    const ListGeneration third = list.Replace(entries);
    EXPECT_NE(third, second);
    ASSERT_EQ(list.Count(), 2u);
    const auto second_row = list.Read(third, 2);
    ASSERT_TRUE(second_row);
    EXPECT_EQ(second_row->Number, 2u);
    EXPECT_EQ(second_row->Status, "成功");
    EXPECT_EQ(second_row->TranslatedName, "甲");
    EXPECT_EQ(second_row->Directory, "/x");
}

// Two clears leave old_generation stale while the current list holds the same three rows. Each
// writer handed the stale value returns false and the current rows keep their fresh values.
TEST(FileList, WritersOfAnOlderGenerationAreRefusedAndChangeNothing)
{
    FileList list;
    const ListGeneration old_generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(old_generation, ThreeRows()));
    const ListGeneration generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));

    EXPECT_FALSE(list.AppendRows(old_generation, ThreeRows()));
    EXPECT_FALSE(list.WriteStatus(old_generation, 1, "失败:2", TextColour::Red));
    EXPECT_FALSE(list.WriteTranslation(old_generation, 2, "已翻译", TextColour::Black, "报告"));
    EXPECT_FALSE(list.SetCell(old_generation, 2, FileColumn::OldName, "x"));
    // A stale Read is empty even though row 2 exists, while a Read without a generation sees the
    // current list.
    EXPECT_FALSE(list.Read(old_generation, 2));

    EXPECT_EQ(list.Count(), 3u);
    const auto entry = list.Read(2);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Status, "未翻译");
    EXPECT_EQ(entry->OldName, "report");
    EXPECT_EQ(entry->TranslatedName, "");
    ASSERT_TRUE(list.Read(generation, 2));
    EXPECT_EQ(list.Read(generation, 2)->OldName, "report");
}

// WriteTranslation sets status, colour and translated name in one step and leaves the old name and
// extension alone.
TEST(FileList, WriteTranslationSetsStatusColourAndNameTogether)
{
    FileList list;
    const ListGeneration generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));

    ASSERT_TRUE(list.WriteTranslation(generation, 2, "已翻译", TextColour::Black, "报告"));
    auto entry = list.Read(2);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Status, "已翻译");
    EXPECT_EQ(entry->TranslatedName, "报告");
    EXPECT_EQ(entry->OldName, "report");
    EXPECT_EQ(entry->Extension, "docx");

    // A status alone keeps the translation.
    ASSERT_TRUE(list.WriteStatus(generation, 2, "失败:17", TextColour::Red));
    entry = list.Read(2);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Status, "失败:17");
    EXPECT_EQ(entry->StatusColour, TextColour::Red);
    EXPECT_EQ(entry->TranslatedName, "报告");
    // Row 4 lies past the three rows, so the write is refused.
    EXPECT_FALSE(list.WriteStatus(generation, 4, "成功", TextColour::Black));
}

// WriteRows checks the whole block first: row 7 does not exist, so row 1, listed before it, must
// stay untouched.
TEST(FileList, ABlockIsWrittenWholeOrNotAtAll)
{
    FileList list;
    const ListGeneration generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));

    const std::vector<RowUpdate> with_missing_row {
        { 1, "已翻译", TextColour::Black, "数据" },
        { 7, "已翻译", TextColour::Black, "七" },
    };
    EXPECT_FALSE(list.WriteRows(generation, with_missing_row));
    EXPECT_EQ(list.Read(1)->Status, "未翻译");
    EXPECT_EQ(list.Read(1)->TranslatedName, "");

    const std::vector<RowUpdate> block {
        { 1, "已翻译", TextColour::Black, "数据" },
        { 3, "54003 签名错误", TextColour::Red, std::nullopt },
    };
    ASSERT_TRUE(list.WriteRows(generation, block));
    EXPECT_EQ(list.Read(1)->TranslatedName, "数据");
    EXPECT_EQ(list.Read(3)->Status, "54003 签名错误");
    EXPECT_EQ(list.Read(3)->StatusColour, TextColour::Red);
    // A std::nullopt name leaves the translated name as it was, here still empty.
    EXPECT_EQ(list.Read(3)->TranslatedName, "");
    EXPECT_EQ(list.Read(2)->Status, "未翻译");
}

struct CellCase {
    FileColumn Column;
    std::string Text;
};

// Each parameter edits one column of row 2; the suite is instantiated with every editable column
// below.
class FileListCellEdit : public testing::TestWithParam<CellCase> { };

TEST_P(FileListCellEdit, ChangesOnlyThatCell)
{
    FileList list;
    const ListGeneration generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));
    ASSERT_TRUE(list.WriteTranslation(generation, 2, "已翻译", TextColour::Red, "报告"));
    // A snapshot taken after a Red translation, so the check also shows that an edit keeps the
    // status colour.
    FileEntry expected = *list.Read(2);

    const CellCase& edit = GetParam();
    ASSERT_TRUE(list.SetCell(generation, 2, edit.Column, edit.Text));
    // Only the edited field is patched in the snapshot; every other field must read back as
    // before.
    switch (edit.Column) {
    case FileColumn::Status:
        expected.Status = edit.Text;
        break;
    case FileColumn::Directory:
        expected.Directory = edit.Text;
        break;
    case FileColumn::OldName:
        expected.OldName = edit.Text;
        break;
    case FileColumn::Extension:
        expected.Extension = edit.Text;
        break;
    case FileColumn::TranslatedName:
        expected.TranslatedName = edit.Text;
        break;
    }
    const auto entry = list.Read(2);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Status, expected.Status);
    EXPECT_EQ(entry->StatusColour, expected.StatusColour);
    EXPECT_EQ(entry->Directory, expected.Directory);
    EXPECT_EQ(entry->OldName, expected.OldName);
    EXPECT_EQ(entry->Extension, expected.Extension);
    EXPECT_EQ(entry->TranslatedName, expected.TranslatedName);
    EXPECT_EQ(entry->IsFolder, expected.IsFolder);
    // Neighbours are untouched.
    EXPECT_EQ(list.Read(1)->OldName, "data");
    EXPECT_EQ(list.Read(3)->Extension, "txt");
}

// Cases cover empty values, a name longer than the sixteen bytes named in its text, and raw
// non-UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(EveryEditableCell, FileListCellEdit,
    testing::Values(CellCase { FileColumn::Status, "手改" },
        CellCase { FileColumn::Directory, "/elsewhere" },
        CellCase { FileColumn::OldName, "a much longer old name than the sixteen bytes inline" },
        CellCase { FileColumn::OldName, "" }, CellCase { FileColumn::Extension, "tar.gz" },
        CellCase { FileColumn::Extension, "" },
        CellCase { FileColumn::TranslatedName, std::string("\xff\xfe", 2) },
        CellCase { FileColumn::TranslatedName, "" }));

// Five accepted changes give five notices: a Reset with Count 0, two RowsAdded for rows 1..3 and
// 4..6 (Count 6 after the second), and two RowsChanged.
TEST(FileList, NoticesNameTheGenerationAndTheRows)
{
    FileList list;
    std::vector<ListChange> notices;
    // The listener reads Count() from inside the callback, which only works if the store calls it
    // without holding its lock.
    list.SetListener([&](const ListChange& change) {
        // Called outside the lock: reading back from the listener must not deadlock.
        EXPECT_EQ(list.Count(), change.Count);
        notices.push_back(change);
    });

    const ListGeneration generation = list.Clear();
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));
    ASSERT_TRUE(list.AppendRows(generation, ThreeRows()));
    ASSERT_TRUE(list.WriteRows(generation,
        std::vector<RowUpdate> {
            { 5, "已翻译", TextColour::Black, "x" }, { 2, "已翻译", TextColour::Black, "y" } }));
    ASSERT_TRUE(list.SetCell(generation, 4, FileColumn::Extension, "md"));
    // Next() of the current generation has not been issued yet, so the write is refused and sends
    // no notice.
    EXPECT_FALSE(list.WriteStatus(generation.Next(), 1, "成功", TextColour::Black));

    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[0].Kind, ListChangeKind::Reset);
    EXPECT_EQ(notices[0].Generation, generation);
    EXPECT_EQ(notices[0].Count, 0u);
    EXPECT_EQ(notices[1].Kind, ListChangeKind::RowsAdded);
    EXPECT_EQ(notices[1].FirstRow, 1u);
    EXPECT_EQ(notices[1].LastRow, 3u);
    EXPECT_EQ(notices[2].FirstRow, 4u);
    EXPECT_EQ(notices[2].LastRow, 6u);
    EXPECT_EQ(notices[2].Count, 6u);
    EXPECT_EQ(notices[3].Kind, ListChangeKind::RowsChanged);
    // The block names rows 5 then 2; the notice spans 2..5, from the lowest row to the highest,
    // including rows 3 and 4 that it did not update.
    EXPECT_EQ(notices[3].FirstRow, 2u);
    EXPECT_EQ(notices[3].LastRow, 5u);
    EXPECT_EQ(notices[4].Kind, ListChangeKind::RowsChanged);
    EXPECT_EQ(notices[4].FirstRow, 4u);
    EXPECT_EQ(notices[4].LastRow, 4u);
}

// A worker writes translations tagged with the generation it started on while the main thread
// clears, replaces, appends and edits. A row must never carry a tag of another generation.
TEST(FileList, AWriterNeverTouchesRowsOfAnotherList)
{
    FileList list;
    ListGeneration generation = list.Clear();
    std::vector<NewRow> rows(64, NewRow { "/d", "name", "ext", false });
    ASSERT_TRUE(list.AppendRows(generation, rows));

    std::atomic<bool> stop { false };
    std::atomic<int> accepted { 0 };
    std::mutex wake_lock;
    std::condition_variable wake;
    // Each pass takes the generation once, tags its writes with that generation's Value, and ends
    // early once a Read under that generation fails.
    std::thread writer([&] {
        while (!stop) {
            const ListGeneration started_on = list.Generation();
            const std::string tag = "W" + std::to_string(started_on.Value);
            for (std::size_t row = 1; row <= 64 && !stop; ++row) {
                if (!list.Read(started_on, row))
                    break;
                // The list may be cleared between the Read and this write, and the store must then
                // refuse it rather than tag a row of the newer list.
                if (list.WriteTranslation(started_on, row, "已翻译", TextColour::Black, tag)) {
                    std::lock_guard guard(wake_lock);
                    ++accepted;
                    wake.notify_one();
                }
            }
        }
    });

    // Each group of three rounds clears and appends, replaces, then edits one cell, so the writer
    // races every kind of change.
    for (std::size_t round = 0; round < 300; ++round) {
        switch (round % 3) {
        case 0:
            generation = list.Clear();
            ASSERT_TRUE(list.AppendRows(generation, rows));
            break;
        case 1: {
            std::vector<FileEntry> entries(64);
            for (FileEntry& entry : entries)
                entry.OldName = "replaced";
            generation = list.Replace(entries);
            break;
        }
        default:
            // 1 + round % 64 keeps the row within 1..64; for round 2 it edits row 3.
            ASSERT_TRUE(list.SetCell(generation, 1 + round % 64, FileColumn::OldName, "edited"));
            break;
        }
        // After each step, any non-empty translated name must carry the tag of the generation that
        // is current now.
        for (std::size_t row = 1; row <= 64; ++row) {
            const auto entry = list.Read(generation, row);
            ASSERT_TRUE(entry);
            if (!entry->TranslatedName.empty()) {
                ASSERT_EQ(entry->TranslatedName, "W" + std::to_string(generation.Value));
            }
        }
    }
    // Make sure the writer got through at least once before stopping it.
    {
        std::unique_lock guard(wake_lock);
        // The predicate re-checks accepted under the lock, so a notify sent before this wait is
        // not lost.
        wake.wait(guard, [&] { return accepted > 0; });
    }
    // Both writer loops test stop, so join returns once the current write finishes.
    stop = true;
    writer.join();
    EXPECT_GT(accepted.load(), 0);
}

} // namespace
} // namespace talvik
