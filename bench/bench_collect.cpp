// Collecting a tree of 100,000 files in 1,000 folders, against `find` walking the same tree.
#include "engine/store/Collection.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int Folders = 1000;
constexpr int FilesPerFolder = 100;
constexpr int Runs = 5;

template <typename Job> double BestSeconds(Job job)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        job();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    for (int folder = 0; folder < Folders; ++folder) {
        // Ten folders at the top, a hundred below each, so the walk goes more than one level deep.
        const std::string path
            = "tree/group" + std::to_string(folder % 10) + "/folder" + std::to_string(folder);
        for (int file = 0; file < FilesPerFolder; ++file)
            temp.MakeFile(path + "/Document " + std::to_string(file) + ".txt");
    }
    const std::string root = temp / "tree";
    const std::string find = "find '" + root + "' > /dev/null";
    if (std::system(find.c_str()) != 0) // warms the cache for both
        return 1;

    talvik::FileList list;
    const double ours = BestSeconds([&] { talvik::ChooseSourceFolder(list, root, true, true); });
    const double baseline = BestSeconds([&] { std::system(find.c_str()); });
    std::printf("rows %zu\n", list.Count());
    std::printf("collect_seconds %.4f\n", ours);
    std::printf("find_seconds %.4f\n", baseline);
    std::printf("RATIO collect_vs_find %.2f target 1.5\n", ours / baseline);
    return 0;
}
