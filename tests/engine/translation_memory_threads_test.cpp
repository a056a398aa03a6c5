/*
 * Checks that a translation memory stays consistent while a worker thread and the window's thread
 * write at once, first through one shared memory and then through two memories opened on one
 * database file. The worker stores service texts for the names it misses, and the window stores a
 * hand text for every seventh name. Neither side may report an error, and every hand text must
 * win.
 */
#include "engine/memory/TranslationMemory.h"
#include "support/MemoryEntries.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

namespace talvik {
namespace {

using test::MemoryEntries;

// 40 blocks of 100 give 4000 entries. RunBlocks needs a multiple of BlockSize, so that
// subspan(first, BlockSize) for the last block, starting at 3900, stays inside the entries.
constexpr std::size_t Blocks = 40;
constexpr std::size_t BlockSize = 100;
// Every so many names the user corrects by hand, while the worker stores the service's texts.
constexpr std::size_t EditEvery = 7;

std::string HandText(const std::string& source)
{
    return "hand: " + source;
}

// The worker's side of a run: looks each block up, then stores the service's answer for the
// names it did not find.
std::vector<std::string> RunBlocks(TranslationMemory& memory, const MemoryEntries& entries)
{
    std::vector<std::string> failures;
    for (std::size_t first = 0; first < entries.size(); first += BlockSize) {
        const auto part = std::span(entries).subspan(first, BlockSize);
        const MemoryEntries block(part.begin(), part.end());
        // Answers come in block order, so found.Value()[i] belongs to block[i]. A name already
        // edited by hand is found here, so it never enters unknown and the worker does not
        // overwrite it.
        const auto found = memory.Lookup(talvik::test::Scope("auto", "en"), test::SourcesOf(block));
        if (!found) {
            failures.push_back(found.Error());
            continue;
        }
        MemoryEntries unknown;
        for (std::size_t i = 0; i < block.size(); ++i)
            if (!found.Value()[i])
                unknown.push_back(block[i]);
        if (const Result<void> stored
            = memory.StoreService(talvik::test::Scope("auto", "en"), unknown);
            !stored)
            failures.push_back(stored.Error());
    }
    return failures;
}

std::vector<std::string> EditByHand(TranslationMemory& memory, const MemoryEntries& entries)
{
    std::vector<std::string> failures;
    // Entries 0, 7, 14 and so on get hand texts. The two threads' pace is not fixed, so a hand
    // text may land before or after the service text for the same name.
    for (std::size_t i = 0; i < entries.size(); i += EditEvery) {
        const std::string& source = entries[i].first;
        if (const Result<void> stored
            = memory.StoreHand(talvik::test::Scope("auto", "en"), source, HandText(source));
            !stored)
            failures.push_back(stored.Error());
    }
    return failures;
}

void ExpectHandWins(TranslationMemory& memory, const MemoryEntries& entries)
{
    const auto found = memory.Lookup(talvik::test::Scope("auto", "en"), test::SourcesOf(entries));
    ASSERT_RESULT(found);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string expected
            = i % EditEvery == 0 ? HandText(entries[i].first) : entries[i].second;
        // The flag marks a hand answer: i = 14 expects "hand: " plus the source with true, and i =
        // 15 expects the entry's own text with false.
        ASSERT_EQ(found.Value()[i], (MemoryAnswer { expected, i % EditEvery == 0 }))
            << entries[i].first;
    }
}

TEST(MemoryThreads, OneMemoryServesTheWorkerAndTheWindowAtOnce)
{
    test::TempFolder temp;
    auto opened = TranslationMemory::Open(temp / "talvik/memory.sqlite");
    ASSERT_RESULT(opened);
    TranslationMemory& memory = opened.Value();
    const MemoryEntries entries = test::NumberedEntries("name", 0, Blocks * BlockSize);

    std::vector<std::string> workerFailures;
    // workerFailures is read only after join, so it needs no lock.
    std::thread worker([&] { workerFailures = RunBlocks(memory, entries); });
    const std::vector<std::string> windowFailures = EditByHand(memory, entries);
    worker.join();

    EXPECT_EQ(workerFailures, std::vector<std::string>());
    EXPECT_EQ(windowFailures, std::vector<std::string>());
    ExpectHandWins(memory, entries);
}

TEST(MemoryThreads, TwoMemoriesOnOneDatabaseWriteAtOnce)
{
    test::TempFolder temp;
    const std::string path = temp / "talvik/memory.sqlite";
    auto first = TranslationMemory::Open(path);
    auto second = TranslationMemory::Open(path);
    ASSERT_RESULT(first);
    ASSERT_RESULT(second);
    const MemoryEntries entries = test::NumberedEntries("name", 0, Blocks * BlockSize);

    std::vector<std::string> workerFailures;
    std::thread worker([&] { workerFailures = RunBlocks(first.Value(), entries); });
    const std::vector<std::string> windowFailures = EditByHand(second.Value(), entries);
    worker.join();

    EXPECT_EQ(workerFailures, std::vector<std::string>());
    EXPECT_EQ(windowFailures, std::vector<std::string>());
    // Both handles are checked, so each must see what the other wrote.
    ExpectHandWins(first.Value(), entries);
    ExpectHandWins(second.Value(), entries);
}

} // namespace
} // namespace talvik
