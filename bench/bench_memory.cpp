// Looking up 100,000 names, in blocks of 100 as a run sends them, in a translation memory of
// 1,000,000 entries; against the same point queries run straight through SQLite on the same
// table, and a hash map holding the same entries in memory. Also shown: the first pass after
// opening (a cold cache), names not stored, and names found the first time on a new day, whose
// "last used" the run then renews in one write at its end (timed with the pass). Then the reads
// of the memory window over the same million entries (a page, a page far in, filters), and the
// opening of a memory of the first layout, which migrates it.
#include "engine/memory/TranslationMemory.h"
#include "support/BenchClock.h"
#include "support/FirstMemoryLayout.h"
#include "support/RawSqlite.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <span>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using talvik::test::BenchClock;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t Stored = 1000000;
constexpr std::size_t LookedUp = 100000;
constexpr std::size_t Block = 100;
constexpr std::size_t StoreBlock = 1000;
constexpr int Rounds = 5;

// Names of the kind a photo or document folder holds, and their translations.
std::string SourceOf(std::size_t i)
{
    static const char* const Words[] = { "家庭照片", "旅行", "会议记录", "IMG", "报告", "草稿" };
    return std::string(Words[i % 6]) + "_" + std::to_string(2000 + i % 25) + "_" + std::to_string(i)
        + (i % 3 == 0 ? ".jpg" : ".docx");
}

std::string TranslationOf(std::size_t i)
{
    static const char* const Words[]
        = { "Family photo", "Travel", "Minutes", "IMG", "Report", "Draft" };
    return std::string(Words[i % 6]) + " " + std::to_string(2000 + i % 25) + " "
        + std::to_string(i);
}

// One pass over the names, block by block: microseconds per name for each block, and for the
// whole pass in wall time and in this thread's processor time (which a busy machine disturbs
// less).
struct Pass {
    std::vector<double> Blocks;
    double Wall = 0;
    double Processor = 0;
};

double ThreadMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

template <typename LookUpBlock, typename Finish = void (*)()>
Pass TimePass(
    std::span<const std::string> names, LookUpBlock lookUp, Finish finish = [] {})
{
    Pass pass;
    const double processorStart = ThreadMicroseconds();
    const auto start = BenchClock::now();
    for (std::size_t first = 0; first < names.size(); first += Block) {
        const auto blockStart = BenchClock::now();
        const auto block = names.subspan(first, std::min(Block, names.size() - first));
        lookUp(block);
        pass.Blocks.push_back(
            talvik::test::MicrosecondsSince(blockStart) / static_cast<double>(block.size()));
    }
    finish();
    const auto count = static_cast<double>(names.size());
    pass.Wall = talvik::test::MicrosecondsSince(start) / count;
    pass.Processor = (ThreadMicroseconds() - processorStart) / count;
    return pass;
}

// The median over the blocks of all passes given.
double BlockMedian(const std::vector<Pass>& passes)
{
    std::vector<double> blocks;
    for (const Pass& pass : passes)
        blocks.insert(blocks.end(), pass.Blocks.begin(), pass.Blocks.end());
    return talvik::test::Median(blocks);
}

double Median(const std::vector<Pass>& passes, double Pass::*figure)
{
    std::vector<double> values;
    for (const Pass& pass : passes)
        values.push_back(pass.*figure);
    return talvik::test::Median(values);
}

// The same point query through SQLite alone: one statement, one read transaction per block.
class PlainQuery {
public:
    explicit PlainQuery(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &Connection, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(Connection,
            "SELECT translation FROM entry WHERE source_language = 'auto' AND target_language "
            "= 'en' AND source = ?1 AND (origin = 'hand' OR provider = 'baidu') "
            "ORDER BY origin LIMIT 1",
            -1, &Statement, nullptr);
    }
    ~PlainQuery()
    {
        sqlite3_finalize(Statement);
        sqlite3_close_v2(Connection);
    }
    PlainQuery(const PlainQuery&) = delete;
    PlainQuery& operator=(const PlainQuery&) = delete;

    std::size_t Found(std::span<const std::string> names)
    {
        std::size_t found = 0;
        sqlite3_exec(Connection, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& name : names) {
            sqlite3_bind_blob(
                Statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            found += sqlite3_step(Statement) == SQLITE_ROW;
            sqlite3_reset(Statement);
        }
        sqlite3_exec(Connection, "COMMIT", nullptr, nullptr, nullptr);
        return found;
    }

private:
    sqlite3* Connection = nullptr;
    sqlite3_stmt* Statement = nullptr;
};

// The median of a few reads of one page of the memory window, in milliseconds.
double PageMilliseconds(talvik::TranslationMemory& memory, const talvik::MemoryPageRequest& request,
    std::size_t& failures)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = BenchClock::now();
        const auto page = memory.ListEntries(request);
        times.push_back(talvik::test::MillisecondsSince(start));
        failures += !page;
    }
    return talvik::test::Median(times);
}

// Turns the memory back into the first layout, without providers, as an older program left it.
bool MakeFirstLayout(const std::string& path)
{
    talvik::test::RawSqlite raw(path);
    return raw.Execute(
        "BEGIN IMMEDIATE;\n" + talvik::test::FirstLayoutEntryTable("entry_first") + R"sql(
INSERT INTO entry_first SELECT source_language, target_language, source, origin, translation,
    last_used FROM entry;
DROP TABLE entry;
ALTER TABLE entry_first RENAME TO entry;
UPDATE version SET number = 1;
COMMIT;
)sql");
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    const std::string path = temp / "talvik/memory.sqlite";

    double storeSeconds = 0;
    {
        auto memory = talvik::TranslationMemory::Open(path);
        if (!memory) {
            std::fprintf(stderr, "%s\n", memory.Error().c_str());
            return 1;
        }
        const auto start = BenchClock::now();
        Entries block;
        for (std::size_t i = 0; i < Stored; ++i) {
            block.emplace_back(SourceOf(i), TranslationOf(i));
            if (block.size() == StoreBlock || i + 1 == Stored) {
                if (const auto stored = memory.Value().StoreService(
                        talvik::MemoryScope { "auto", "en", "baidu" }, block);
                    !stored) {
                    std::fprintf(stderr, "%s\n", stored.Error().c_str());
                    return 1;
                }
                block.clear();
            }
        }
        storeSeconds = talvik::test::MillisecondsSince(start) / 1000;
    }
    struct stat status { };
    stat(path.c_str(), &status);

    const auto openStart = BenchClock::now();
    auto opened = talvik::TranslationMemory::Open(path);
    const double openMilliseconds = talvik::test::MillisecondsSince(openStart);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.Error().c_str());
        return 1;
    }
    talvik::TranslationMemory& memory = opened.Value();

    // Sets of 100,000 distinct stored names in random order: one looked up first, on a cold
    // cache, and one for each round; and 100,000 never stored.
    std::mt19937 random(7);
    std::vector<std::size_t> numbers(Stored);
    for (std::size_t i = 0; i < Stored; ++i)
        numbers[i] = i;
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::vector<std::string> names;
    std::vector<std::string> unknown;
    for (std::size_t i = 0; i < LookedUp * (Rounds + 1); ++i)
        names.push_back(SourceOf(numbers[i]));
    for (std::size_t i = 0; i < LookedUp; ++i)
        unknown.push_back(SourceOf(Stored + numbers[i]));
    std::unordered_map<std::string, std::string> map;
    for (std::size_t i = 0; i < Stored; ++i)
        map.emplace(SourceOf(i), TranslationOf(i));
    auto set = [&](int index) {
        return std::span(names).subspan(static_cast<std::size_t>(index) * LookedUp, LookedUp);
    };

    std::size_t found = 0;
    std::size_t wrong = 0;
    std::size_t failures = 0;
    auto lookUp = [&](std::span<const std::string> block) {
        const auto result = memory.Lookup(talvik::MemoryScope { "auto", "en", "baidu" }, block);
        if (!result) {
            ++failures;
            return;
        }
        for (const auto& translation : result.Value())
            found += translation.has_value();
    };
    // Every stored name is found, none of the unknown ones.
    // A run ends by saving the "last used" of what it found.
    auto saveLastUse = [&] { failures += !memory.SaveLastUse(); };
    auto memoryPass = [&](std::span<const std::string> asked, std::size_t expected) {
        found = 0;
        Pass pass = TimePass(asked, lookUp, saveLastUse);
        wrong += found != expected;
        return pass;
    };

    const Pass cold = memoryPass(set(0), LookedUp);
    // From here on every entry was last used long ago: the first lookup of a name on a new day
    // also renews its time.
    {
        talvik::test::RawSqlite raw(path);
        raw.Execute("UPDATE entry SET last_used = 0");
    }
    PlainQuery plain(path);
    std::vector<Pass> recent;
    std::vector<Pass> firstToday;
    std::vector<Pass> misses;
    std::vector<Pass> plainQuery;
    std::vector<Pass> hashMap;
    for (int round = 0; round < Rounds; ++round) {
        firstToday.push_back(memoryPass(set(round + 1), LookedUp));
        recent.push_back(memoryPass(set(round + 1), LookedUp));
        misses.push_back(memoryPass(unknown, 0));
        plainQuery.push_back(TimePass(set(round + 1), [&](std::span<const std::string> block) {
            wrong += block.size() - plain.Found(block);
        }));
        hashMap.push_back(TimePass(set(round + 1), [&](std::span<const std::string> block) {
            for (const std::string& name : block)
                wrong += map.find(name) == map.end();
        }));
    }

    for (int round = 0; round < Rounds; ++round) {
        const auto r = static_cast<std::size_t>(round);
        std::printf("round %d: lookup_us %.2f (processor %.2f) lookup_first_today_us %.2f "
                    "lookup_miss_us %.2f plain_sqlite_us %.2f hash_map_us %.3f\n",
            round, recent[r].Wall, recent[r].Processor, firstToday[r].Wall, misses[r].Wall,
            plainQuery[r].Wall, hashMap[r].Wall);
    }
    std::printf("entries %zu\n", Stored);
    std::printf("database_bytes %lld\n", static_cast<long long>(status.st_size));
    std::printf("store_entries_per_s %.0f\n", static_cast<double>(Stored) / storeSeconds);
    std::printf("open_with_integrity_check_ms %.0f\n", openMilliseconds);
    std::printf("failures %zu\n", failures);
    std::printf("wrong %zu\n", wrong);
    std::printf("lookup_cold_us %.2f (processor %.2f)\n", cold.Wall, cold.Processor);
    std::printf("lookup_pass_us %.2f (processor %.2f)\n", Median(recent, &Pass::Wall),
        Median(recent, &Pass::Processor));
    std::printf("lookup_first_today_us %.2f (processor %.2f)\n", Median(firstToday, &Pass::Wall),
        Median(firstToday, &Pass::Processor));
    std::printf("lookup_miss_us %.2f\n", BlockMedian(misses));
    std::printf("plain_sqlite_us %.2f\n", BlockMedian(plainQuery));
    std::printf("hash_map_us %.3f\n", BlockMedian(hashMap));
    // The median over every block of 100 names of the rounds' lookups.
    std::printf("RATIO memory_lookup_us %.2f target 5\n", BlockMedian(recent));

    // The memory window: a page wherever it begins is a range of the table's key; a filter reads
    // the entries until it has found a page, the whole table when it finds nothing.
    talvik::MemoryPageRequest farIn;
    farIn.After = talvik::MemoryEntryKey { "auto", "en", SourceOf(Stored / 2), false, "baidu" };
    talvik::MemoryPageRequest common;
    common.Filter = "img";
    talvik::MemoryPageRequest nowhere;
    nowhere.Filter = "no such name";
    const double firstPage = PageMilliseconds(memory, {}, failures);
    const double pageFarIn = PageMilliseconds(memory, farIn, failures);
    const double commonFilter = PageMilliseconds(memory, common, failures);
    const double nowhereFilter = PageMilliseconds(memory, nowhere, failures);
    std::printf("window_first_page_ms %.2f\n", firstPage);
    std::printf("window_page_far_in_ms %.2f\n", pageFarIn);
    std::printf("window_filter_common_ms %.2f\n", commonFilter);
    std::printf("window_filter_found_nowhere_ms %.0f\n", nowhereFilter);

    // Closed, so that the file can be turned back.
    opened = talvik::Result<talvik::TranslationMemory>::Failure("closed");
    if (!MakeFirstLayout(path)) {
        std::fprintf(stderr, "could not make the first layout\n");
        return 1;
    }
    const auto migrateStart = BenchClock::now();
    auto migrated = talvik::TranslationMemory::Open(path);
    const double migrateMilliseconds = talvik::test::MillisecondsSince(migrateStart);
    failures += !migrated;
    std::printf("open_and_migrate_first_layout_ms %.0f\n", migrateMilliseconds);
    std::printf("failures_in_all %zu\n", failures);
    std::printf("RATIO memory_window_page_ms %.2f target 50\n",
        std::max({ firstPage, pageFarIn, commonFilter }));
    std::printf("RATIO memory_window_filter_found_nowhere_ms %.0f target 1500\n", nowhereFilter);
    return failures == 0 && wrong == 0 ? 0 : 1;
}
