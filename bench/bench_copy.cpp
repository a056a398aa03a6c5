// Copying the source tree for "另存为", against `cp -a` of the same tree.
#include "engine/applying/FolderCopy_p.h"
#include "engine/applying/RootCopies.h"
#include "platform/FolderCreation.h"
#include "platform/FolderOpening.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every folder gets 100 small files, and every tenth folder also gets a large one: 100 × 100 + 10
// = 10,010 files. The best of the three runs is kept for each side.
constexpr int Folders = 100;
constexpr int FilesPerFolder = 100;
constexpr int Runs = 3;

// Returns the seconds since `start` as a fraction, taken when the call is made.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The copy "另存为" makes: the root copied into the chosen folder under its own name.
talvik::CopyRecord CopyInto(const std::string& source, const std::string& chosenFolder)
{
    // If the chosen folder cannot be made or opened, this record comes back with nothing copied
    // into it.
    talvik::CopyRecord record;
    talvik::FileDescriptor chosen;
    // Both calls give a result that is false on success. The copy goes ahead only when both are
    // false.
    if (talvik::CreateFolderPath(chosenFolder)
        || talvik::OpenFolder(chosenFolder, talvik::FinalLink::Follow, chosen))
        return record;
    const talvik::RootCopies roots({ { source, 1 } });
    roots.Copy(chosen.Get(), true, record);
    return record;
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    const std::string small(4096, 's');
    // 4 << 20 is 4,194,304 bytes, which is 4 MiB.
    const std::string large(4 << 20, 'l');
    std::vector<std::string> files;
    for (int folder = 0; folder < Folders; ++folder) {
        const std::string path = "source/folder" + std::to_string(folder) + "/";
        for (int file = 0; file < FilesPerFolder; ++file)
            files.push_back(temp.MakeFile(path + "file " + std::to_string(file) + ".txt", small)
                                .substr(temp.Path().size() + 1));
        // Folders 0, 10, …, 90 get the 4 MiB file.
        if (folder % 10 == 0)
            files.push_back(
                temp.MakeFile(path + "large.bin", large).substr(temp.Path().size() + 1));
    }
    const std::string source = temp / "source";

    double ours = 1e9;
    double baseline = 1e9;
    bool complete = true;
    for (int run = 0; run < Runs; ++run) {
        // Each run copies into new folder names, so no run meets a copy left by an earlier one.
        const std::string ourCopy = temp / ("ours" + std::to_string(run));
        const std::string theirCopy = temp / ("cp" + std::to_string(run));
        auto start = std::chrono::steady_clock::now();
        const talvik::CopyRecord record = CopyInto(source, ourCopy);
        ours = std::min(ours, Seconds(start));
        for (const std::string& file : files)
            complete = !record.OutcomeOf(file) && complete;

        // The target does not exist yet, so `cp -a` makes it as the copy of `source` itself.
        const std::string cp = "cp -a '" + source + "' '" + theirCopy + "'";
        start = std::chrono::steady_clock::now();
        if (std::system(cp.c_str()) != 0)
            return 1;
        baseline = std::min(baseline, Seconds(start));
        // The removal is not timed, and its result is ignored.
        std::system(("rm -rf '" + ourCopy + "' '" + theirCopy + "'").c_str());
    }
    std::printf("files %zu\n", files.size());
    std::printf("copy_complete %d\n", complete ? 1 : 0);
    std::printf("copy_folder_tree_seconds %.4f\n", ours);
    std::printf("cp_a_seconds %.4f\n", baseline);
    // Ratio of the two best times. For example, 0.65 s against 0.50 s prints 1.30.
    std::printf("RATIO copy_vs_cp_a %.2f target 1.3\n", ours / baseline);
    return 0;
}
