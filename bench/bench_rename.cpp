// Renaming 100,000 files in place through the list ("重命名": the checks, the order, the journal
// and the renames), against a plain loop of renameat2 calls giving the same files the same new
// names. Rounds alternate which goes first, each starts from a disk with nothing left to write
// back, and the medians are compared, so neither side pays for the other's writes or meets a warmer
// cache.
#include "engine/applying/Renaming.h"
#include "engine/journal/UndoApply.h"
#include "engine/journal/UndoMarks.h"
#include "engine/store/Collection.h"
#include "support/BenchClock.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Folders = 100;
constexpr int FilesPerFolder = 1000;
constexpr int Rounds = 5;

using talvik::test::BenchClock;
using talvik::test::MillisecondsSince;

int RenameAll(const std::vector<std::string>& from, const std::vector<std::string>& to)
{
    int failures = 0;
    for (std::size_t i = 0; i < from.size(); ++i)
        failures
            += renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0;
    return failures;
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    for (int folder = 0; folder < Folders; ++folder)
        for (int file = 0; file < FilesPerFolder; ++file)
            temp.MakeFile(
                "tree/folder" + std::to_string(folder) + "/file " + std::to_string(file) + ".txt");
    talvik::FileList list;
    talvik::ChooseSourceFolder(list, temp / "tree", true, false);
    const talvik::ListGeneration generation = list.Generation();
    std::vector<std::string> paths;
    std::vector<std::string> renamed;
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(row);
        if (!list.WriteTranslation(
                generation, row, "已翻译", talvik::TextColour::Black, "译 " + entry->OldName)) {
            std::fprintf(stderr, "row %zu could not be given its translation\n", row);
            return 1;
        }
        paths.push_back(entry->Directory + "/" + entry->OldName + ".txt");
        renamed.push_back(entry->Directory + "/译 " + entry->OldName + ".txt");
    }

    std::vector<double> plain;
    std::vector<double> applied;
    int failures = 0;
    std::size_t succeeded = 0;
    // The apply journals its renames, as the program's always do, into the bench's own folder.
    talvik::ApplyOptions options;
    options.JournalFolder = temp / "journals";
    for (int round = 0; round < Rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            sync();
            if ((turn + round) % 2 == 0) {
                const auto start = BenchClock::now();
                failures += RenameAll(paths, renamed);
                plain.push_back(MillisecondsSince(start));
                failures += RenameAll(renamed, paths);
                continue;
            }
            const auto start = BenchClock::now();
            const talvik::ApplyResult result = talvik::ApplyNamesInPlace(list, "{翻}", options);
            applied.push_back(MillisecondsSince(start));
            if (result.Status != talvik::ApplyStatus::Applied)
                std::printf("apply_error %s\n", result.Error.c_str());
            succeeded = 0;
            for (std::size_t row = 1; row <= list.Count(); ++row)
                succeeded += list.Read(row)->Status == talvik::StatusRenamed;
            // The names go back for the next round, and the rows become plannable again, as the
            // window's undo makes them.
            const auto undone = talvik::UndoApply(result.Journal);
            if (!undone)
                ++failures;
            else
                talvik::WriteUndoOutcomes(list, generation, undone.Value());
        }
    }
    const double plainMedian = talvik::test::Median(plain);
    const double appliedMedian = talvik::test::Median(applied);
    for (int round = 0; round < Rounds; ++round)
        std::printf("round %d: renameat2_loop_ms %.1f apply_names_ms %.1f\n", round,
            plain[static_cast<std::size_t>(round)], applied[static_cast<std::size_t>(round)]);
    std::printf("renames %zu\n", paths.size());
    std::printf("succeeded %zu\n", succeeded);
    std::printf("failures %d\n", failures);
    std::printf("apply_names_ms %.1f\n", appliedMedian);
    std::printf("renameat2_loop_ms %.1f\n", plainMedian);
    std::printf("RATIO rename_vs_renameat2 %.3f target 1.15\n", appliedMedian / plainMedian);
    return failures == 0 ? 0 : 1;
}
