// Composing and checking the new names of a million translated rows in a thousand folders, against
// composing them alone as the apply does (each row read from the list, its name planned). The
// folders' facts are gathered once per list and measured on their own.
#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/RenameOrder.h"
#include "engine/applying/RenamePlan.h"
#include "engine/store/Collection.h"
#include "platform/FileDescriptor.h"
#include "support/BenchClock.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using talvik::test::BenchClock;

constexpr int Folders = 1000;
constexpr int FilesPerFolder = 1000;
constexpr int Rounds = 5;
constexpr const char* Template = "{翻}_{原}";

// Names of the kinds a photo, office or music folder holds, each unique in its folder.
std::string FileName(int folder, int file)
{
    char name[128];
    switch (file % 5) {
    case 0:
        std::snprintf(
            name, sizeof name, "IMG_2023%02d%02d_%06d.jpg", folder % 12 + 1, file % 28 + 1, file);
        break;
    case 1:
        std::snprintf(name, sizeof name, "会议记录 第%d版 (%d).docx", file, folder);
        break;
    case 2:
        std::snprintf(name, sizeof name, "Report Q%d final %d.pdf", file % 4 + 1, file);
        break;
    case 3:
        std::snprintf(name, sizeof name, "设计稿-v%d.psd", file);
        break;
    default:
        std::snprintf(name, sizeof name, "track %04d - Artist Name.mp3", file);
        break;
    }
    return name;
}

std::string Translation(const std::string& oldName, std::size_t row)
{
    return row % 2 == 0 ? "翻译后的名字 " + std::to_string(row)
                        : "Translated " + oldName.substr(0, oldName.size() / 2);
}

bool MakeTree(const std::string& root)
{
    for (int folder = 0; folder < Folders; ++folder) {
        char name[32];
        std::snprintf(name, sizeof name, "/folder %04d", folder);
        const std::string path = root + name;
        if (mkdir(path.c_str(), 0755) != 0)
            return false;
        const talvik::FileDescriptor opened(open(path.c_str(), O_RDONLY | O_DIRECTORY));
        for (int file = 0; file < FilesPerFolder; ++file) {
            const talvik::FileDescriptor made(openat(opened.Get(), FileName(folder, file).c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (!made.Valid())
                return false;
        }
    }
    return true;
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    const std::string root = temp.MakeFolder("tree");
    auto start = BenchClock::now();
    if (!MakeTree(root)) {
        std::fprintf(stderr, "the tree could not be made\n");
        return 1;
    }
    std::printf("make_tree_seconds %.2f\n", talvik::test::MillisecondsSince(start) / 1000);

    talvik::FileList list;
    talvik::ChooseSourceFolder(list, root, true, false);
    const talvik::ListGeneration generation = list.Generation();
    std::vector<talvik::RowUpdate> block;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        block.push_back({ row, "已翻译", 0, Translation(list.Read(row)->OldName, row) });
        if (block.size() == 4096 || row == list.Count()) {
            if (!list.WriteRows(generation, block)) {
                std::fprintf(stderr, "the translations could not be written\n");
                return 1;
            }
            block.clear();
        }
    }
    std::printf("rows %zu\n", list.Count());

    start = BenchClock::now();
    const talvik::FolderFacts facts = talvik::FolderFacts::ForRenameInPlace(list, generation);
    std::printf("facts_gather_ms %.1f\n", talvik::test::MillisecondsSince(start));
    std::printf("facts_folders %zu\n", facts.FolderCount());

    // Rounds alternate, so that neither gets a warmer machine.
    std::vector<double> composeTimes;
    std::vector<double> previewTimes;
    std::size_t composed = 0;
    std::size_t problems = 0;
    std::size_t renamed = 0;
    for (int round = 0; round < Rounds; ++round) {
        start = BenchClock::now();
        std::vector<std::string> names;
        names.reserve(list.Count());
        for (std::size_t row = 1; row <= list.Count(); ++row)
            names.push_back(talvik::PlanRename(*list.Read(generation, row), Template).To);
        composeTimes.push_back(talvik::test::MillisecondsSince(start));
        composed = names.size();

        start = BenchClock::now();
        const std::optional<talvik::NamePreview> preview
            = talvik::PreviewNames(list, generation, Template, facts);
        previewTimes.push_back(talvik::test::MillisecondsSince(start));
        if (!preview) {
            std::fprintf(stderr, "the list moved on\n");
            return 1;
        }
        problems = 0;
        renamed = 0;
        for (const talvik::RowPreview& row : preview->Rows) {
            problems += row.Kind == talvik::PreviewKind::Problem;
            renamed += row.Kind == talvik::PreviewKind::NewName;
        }
    }

    std::vector<talvik::PlannedRename> renames;
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const talvik::FileEntry entry = *list.Read(generation, row);
        const talvik::RenamePlan plan = talvik::PlanRename(entry, Template);
        renames.push_back({ row, entry.Directory, plan.From, plan.To });
    }
    start = BenchClock::now();
    const std::vector<talvik::RenameStep> steps = talvik::OrderRenames(std::move(renames), facts);
    const double orderMs = talvik::test::MillisecondsSince(start);

    const double compose = talvik::test::Median(composeTimes);
    const double preview = talvik::test::Median(previewTimes);
    std::printf("composed %zu\n", composed);
    std::printf("preview_new_names %zu\n", renamed);
    std::printf("preview_problems %zu\n", problems);
    std::printf("compose_ms %.1f\n", compose);
    std::printf("compose_and_check_ms %.1f\n", preview);
    std::printf("order_renames_ms %.1f\n", orderMs);
    std::printf("order_steps %zu\n", steps.size());
    std::printf("RATIO preview_check_vs_compose %.2f target 1.5\n", preview / compose);
    return 0;
}
