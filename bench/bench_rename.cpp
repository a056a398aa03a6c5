// Renaming 100,000 files in place through the list, against a plain loop of renameat2 calls over
// the same names.
#include "engine/applying/Renaming.h"
#include "engine/store/Collection.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

constexpr int Folders = 100;
constexpr int FilesPerFolder = 1000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
                generation, row, "已翻译", talvik::ColourBlack, "译 " + entry->OldName)) {
            std::fprintf(stderr, "row %zu could not be given its translation\n", row);
            return 1;
        }
        paths.push_back(entry->Directory + "/" + entry->OldName + ".txt");
        renamed.push_back(entry->Directory + "/b " + entry->OldName + ".txt");
    }

    // The baseline renames every file away and, untimed, back again.
    auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (std::size_t i = 0; i < paths.size(); ++i)
        failures
            += renameat2(AT_FDCWD, paths[i].c_str(), AT_FDCWD, renamed[i].c_str(), RENAME_NOREPLACE)
            != 0;
    const double baseline = Seconds(start);
    for (std::size_t i = 0; i < paths.size(); ++i)
        failures += rename(renamed[i].c_str(), paths[i].c_str()) != 0;

    // The apply journals its renames, as the program's always do, into the bench's own folder.
    talvik::ApplyOptions options;
    options.JournalFolder = temp / "journals";
    start = std::chrono::steady_clock::now();
    const talvik::ApplyResult result = talvik::ApplyNamesInPlace(list, "{翻}", options);
    const double ours = Seconds(start);
    if (result.Status != talvik::ApplyStatus::Applied)
        std::printf("apply_error %s\n", result.Error.c_str());
    std::size_t succeeded = 0;
    for (std::size_t row = 1; row <= list.Count(); ++row)
        succeeded += list.Read(row)->Status == talvik::StatusRenamed;

    std::printf("renames %zu\n", paths.size());
    std::printf("succeeded %zu\n", succeeded);
    std::printf("baseline_failures %d\n", failures);
    std::printf("apply_names_seconds %.4f\n", ours);
    std::printf("renameat2_loop_seconds %.4f\n", baseline);
    std::printf("RATIO rename_vs_renameat2 %.2f target 1.3\n", ours / baseline);
    return 0;
}
