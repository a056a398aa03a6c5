// Copying the source tree for "另存为", against `cp -a` of the same tree.
#include "engine/FolderCopy.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int Folders = 100;
constexpr int FilesPerFolder = 100;
constexpr int Runs = 3;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    const std::string small(4096, 's');
    const std::string large(4 << 20, 'l');
    for (int folder = 0; folder < Folders; ++folder) {
        const std::string path = "source/folder" + std::to_string(folder) + "/";
        for (int file = 0; file < FilesPerFolder; ++file)
            temp.MakeFile(path + "file " + std::to_string(file) + ".txt", small);
        if (folder % 10 == 0)
            temp.MakeFile(path + "large.bin", large);
    }
    const std::string source = temp / "source";

    double ours = 1e9;
    double baseline = 1e9;
    bool complete = true;
    for (int run = 0; run < Runs; ++run) {
        const std::string ourCopy = temp / ("ours" + std::to_string(run));
        const std::string theirCopy = temp / ("cp" + std::to_string(run));
        auto start = std::chrono::steady_clock::now();
        talvik::CreateFolderPath(ourCopy);
        complete = talvik::CopyFolderTree(source, ourCopy, true) && complete;
        ours = std::min(ours, Seconds(start));

        const std::string cp = "cp -a '" + source + "' '" + theirCopy + "'";
        start = std::chrono::steady_clock::now();
        if (std::system(cp.c_str()) != 0)
            return 1;
        baseline = std::min(baseline, Seconds(start));
        std::system(("rm -rf '" + ourCopy + "' '" + theirCopy + "'").c_str());
    }
    std::printf("files %d\n", Folders * FilesPerFolder + Folders / 10);
    std::printf("copy_complete %d\n", complete ? 1 : 0);
    std::printf("copy_folder_tree_seconds %.4f\n", ours);
    std::printf("cp_a_seconds %.4f\n", baseline);
    std::printf("RATIO copy_vs_cp_a %.2f target 1.3\n", ours / baseline);
    return 0;
}
