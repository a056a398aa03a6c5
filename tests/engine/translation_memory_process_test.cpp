#include "engine/memory/TranslationMemory.h"
#include "support/KilledChild.h"
#include "support/MemoryEntries.h"
#include "support/RawSqlite.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using test::CountRemembered;
using test::MemoryEntries;

// In a child process: opens the memory and stores the entries in blocks of `blockSize`, one
// transaction each, calling `afterEach` after each commit. Ends the child with 0 when all were
// stored; a failure is printed and ends it with 1.
[[noreturn]] void StoreInChild(const std::string& path, const MemoryEntries& entries,
    std::size_t blockSize, void (*afterEach)())
{
    auto memory = TranslationMemory::Open(path);
    if (!memory) {
        std::fprintf(stderr, "child %d: %s\n", getpid(), memory.Error().c_str());
        _exit(1);
    }
    for (std::size_t first = 0; first < entries.size(); first += blockSize) {
        const std::size_t count = std::min(blockSize, entries.size() - first);
        const auto block = std::span(entries).subspan(first, count);
        const Result<void> stored
            = memory.Value().StoreService(talvik::test::Scope("auto", "en"), block);
        if (!stored) {
            std::fprintf(stderr, "child %d: %s\n", getpid(), stored.Error().c_str());
            _exit(1);
        }
        afterEach();
    }
    _exit(0);
}

TEST(MemoryProcesses, TwoStoringAtOnceKeepEverythingBothStored)
{
    // Several rounds, each on a memory neither has made yet, so both also make it at once.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::TempFolder temp;
        const std::string path = temp / "data/talvik/memory.sqlite";
        const MemoryEntries sets[2]
            = { test::NumberedEntries("first", 0, 1000), test::NumberedEntries("second", 0, 1000) };
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t children[2];
        for (int child = 0; child < 2; ++child) {
            children[child] = fork();
            ASSERT_GE(children[child], 0);
            if (children[child] == 0) {
                close(start[1]);
                char go = 0;
                // Both begin when the parent closes its end.
                while (read(start[0], &go, 1) > 0) { }
                StoreInChild(path, sets[child], 1, [] {});
            }
        }
        close(start[0]);
        close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        auto memory = TranslationMemory::Open(path);
        ASSERT_RESULT(memory);
        EXPECT_EQ(memory.Value().SetAside(), "");
        for (const MemoryEntries& set : sets)
            EXPECT_EQ(CountRemembered(memory.Value(), "auto", "en", set), long(set.size()));
    }
}

constexpr std::size_t KilledEntries = 10000;
constexpr std::size_t KilledBlock = 10;
constexpr std::size_t KilledCommits = KilledEntries / KilledBlock;
constexpr int KillRoundsPerBatch = 5;

class MemoryKilled : public testing::TestWithParam<int> {
protected:
    std::mt19937 Random { static_cast<std::mt19937::result_type>(
        testing::UnitTest::GetInstance()->random_seed() * 100 + GetParam()) };
};

// Twenty children killed while storing, in four batches of five, each on a memory of its own.
TEST_P(MemoryKilled, KeepsEveryCommitMadeBeforeTheKill)
{
    const MemoryEntries entries = test::NumberedEntries("killed", 0, KilledEntries);
    std::uniform_int_distribution<std::size_t> killPoint(1, KilledCommits);
    for (int round = 0; round < KillRoundsPerBatch; ++round) {
        const std::size_t killAfter = killPoint(Random);
        SCOPED_TRACE("seed " + std::to_string(testing::UnitTest::GetInstance()->random_seed())
            + ", batch " + std::to_string(GetParam()) + ", round " + std::to_string(round)
            + ", killed after " + std::to_string(killAfter) + " commits");
        test::TempFolder temp;
        const std::string path = temp / "data/talvik/memory.sqlite";
        const test::KilledChild child(KilledCommits, killAfter,
            [&] { StoreInChild(path, entries, KilledBlock, test::KilledChild::Step); });
        ASSERT_TRUE(child.Killed);
        ASSERT_EQ(child.Seen, killAfter);

        {
            test::RawSqlite raw(path);
            EXPECT_EQ(raw.Rows("PRAGMA integrity_check"), std::vector<std::string> { "ok" });
        }
        auto memory = TranslationMemory::Open(path);
        ASSERT_RESULT(memory);
        EXPECT_EQ(memory.Value().SetAside(), "");
        const auto found
            = memory.Value().Lookup(talvik::test::Scope("auto", "en"), test::SourcesOf(entries));
        ASSERT_RESULT(found);
        // Blocks were committed in order and whole: what is there is the first `kept` entries,
        // each with its own translation, and at least every block the parent saw committed.
        std::size_t kept = 0;
        const auto translations = test::TranslationsOf(found.Value());
        while (kept < entries.size() && translations[kept] == entries[kept].second)
            ++kept;
        EXPECT_GE(kept, killAfter * KilledBlock);
        EXPECT_EQ(kept % KilledBlock, 0u);
        for (std::size_t i = kept; i < entries.size(); ++i)
            ASSERT_EQ(translations[i], std::nullopt) << entries[i].first;
        // And it goes on taking entries.
        ASSERT_TRUE(memory.Value().StoreService(
            talvik::test::Scope("auto", "en"), test::NumberedEntries("after", 0, 5)));
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, MemoryKilled, testing::Range(0, 4));

} // namespace
} // namespace talvik
