// Composing and checking the new names of a million translated rows in a thousand folders, against
// composing them alone as the apply does (each row read from the list, its name planned). The
// folders' facts are gathered once per list and measured on their own.
#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/RenameOrder_p.h"
#include "engine/applying/RenamePlan.h"
#include "engine/store/Collection.h"
#include "platform/FileDescriptor.h"
#include "support/BenchClock.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <vector>

namespace {

using talvik::test::BenchClock;

// Seven rounds per measurement, and every figure Measure reports is the median of those seven.
constexpr int Folders = 1000;
constexpr int FilesPerFolder = 1000;
constexpr int Rounds = 7;
// PlanRename and PreviewNames both get this one template, so the two sides compose the same names
// and differ only in the checks.
constexpr const char* Template = "{翻}_{原}";

// Names of the kinds a photo, office or music folder holds, each unique in its folder.
std::string FileName(int folder, int file)
{
    // The longest pattern fits in 128 bytes; snprintf cuts a longer name rather than writing past
    // the buffer.
    char name[128];
    // The five patterns take turns. Each prints the file number in full, which keeps names unique
    // within a folder. For folder 3, file 10, case 0 gives month 3 % 12 + 1 = 4 and day 10 % 28 +
    // 1 = 11, so the name is IMG_20230411_000010.jpg.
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

// Even rows get a fixed text followed by the row number, so row 4 ends in " 4". Odd rows get
// "Translated " plus the first half of the old name's bytes: a 10-byte name contributes its first
// 5.
std::string Translation(const std::string& oldName, std::size_t row)
{
    return row % 2 == 0 ? "翻译后的名字 " + std::to_string(row)
                        : "Translated " + oldName.substr(0, oldName.size() / 2);
}

// Creates folders "folder 0000" to "folder 0999" under root, each filled with empty files named by
// FileName. It stops at the first failure and leaves behind whatever it made. Because mkdir and
// O_EXCL both fail on names that already exist, root must start empty.
bool MakeTree(const std::string& root)
{
    for (int folder = 0; folder < Folders; ++folder) {
        char name[32];
        std::snprintf(name, sizeof name, "/folder %04d", folder);
        const std::string path = root + name;
        if (mkdir(path.c_str(), 0755) != 0)
            return false;
        // Files are created relative to this descriptor, so each openat resolves only the file
        // name. If this open fails, every openat fails too and the check below ends the tree.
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

// The processor time this thread has used, in milliseconds. The machine is shared: time on the
// wall also counts the rounds in which others had the processor, and varied twofold from run to
// run, where the work done did not.
double ThreadMilliseconds()
{
    // Seconds and nanoseconds become milliseconds: 2 s and 500,000,000 ns give 2,500.
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Medians of composing alone and of composing with the checks, in rounds that alternate so that
// neither gets a warmer machine; in processor time, and on the wall.
struct Figures {
    // Medians of processor time, in milliseconds, for composing alone and for PreviewNames.
    double ComposeMs = 0;
    double PreviewMs = 0;
    // The same two medians on the wall clock.
    double ComposeWallMs = 0;
    double PreviewWallMs = 0;
    // Counts of preview rows of the NewName and Problem kinds. Measure resets them each round, so
    // they hold the last round's counts; rows of any other kind count in neither.
    std::size_t NewNames = 0;
    std::size_t Problems = 0;
};

// Each round times the plain compose loop and then PreviewNames over the same list. Returns false
// when PreviewNames gives nothing or a row count other than the number of composed names; in that
// case the medians are never stored.
bool Measure(const talvik::FileList& list, const talvik::FolderFacts& facts, Figures& figures)
{
    // The generation is read once, and every Read and PreviewNames call in all rounds names it.
    const talvik::ListGeneration generation = list.Generation();
    std::vector<double> composeTimes;
    std::vector<double> previewTimes;
    std::vector<double> composeWall;
    std::vector<double> previewWall;
    for (int round = 0; round < Rounds; ++round) {
        auto start = BenchClock::now();
        // The compose time includes reserving and filling the names vector, not only the calls to
        // PlanRename.
        double processor = ThreadMilliseconds();
        std::vector<std::string> names;
        names.reserve(list.Count());
        for (std::size_t row = 1; row <= list.Count(); ++row)
            names.push_back(talvik::PlanRename(*list.Read(generation, row), Template).To);
        composeTimes.push_back(ThreadMilliseconds() - processor);
        composeWall.push_back(talvik::test::MillisecondsSince(start));

        start = BenchClock::now();
        processor = ThreadMilliseconds();
        const std::optional<talvik::NamePreview> preview
            = talvik::PreviewNames(list, generation, Template, facts);
        previewTimes.push_back(ThreadMilliseconds() - processor);
        previewWall.push_back(talvik::test::MillisecondsSince(start));
        // Equal sizes show that the preview gave exactly one row per composed name.
        if (!preview || names.size() != preview->Rows.size())
            return false;
        figures.NewNames = 0;
        figures.Problems = 0;
        for (const talvik::RowPreview& row : preview->Rows) {
            // Each bool adds as 0 or 1.
            figures.Problems += row.Kind == talvik::PreviewKind::Problem;
            figures.NewNames += row.Kind == talvik::PreviewKind::NewName;
        }
    }
    figures.ComposeMs = talvik::test::Median(composeTimes);
    figures.PreviewMs = talvik::test::Median(previewTimes);
    figures.ComposeWallMs = talvik::test::Median(composeWall);
    figures.PreviewWallMs = talvik::test::Median(previewWall);
    return true;
}

// Writes a translation into every row, in blocks of up to 4,096 updates. All blocks use the
// generation read at the start, and the function returns false as soon as one block is refused.
bool Translate(talvik::FileList& list)
{
    const talvik::ListGeneration generation = list.Generation();
    std::vector<talvik::RowUpdate> block;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        // Each update sets a status text, black colour and the row's translation. The translation
        // is built from OldName, read without a generation.
        block.push_back({ row, "已翻译", talvik::TextColour::Black,
            Translation(list.Read(row)->OldName, row) });
        // A block is sent when it reaches 4,096 updates or at the last row: 1,000,000 rows make
        // 244 full blocks and a final one of 576. An empty list sends nothing and returns true.
        if (block.size() == 4096 || row == list.Count()) {
            if (!list.WriteRows(generation, block))
                return false;
            block.clear();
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
    // MillisecondsSince gives milliseconds; dividing by 1,000 prints seconds.
    std::printf("make_tree_seconds %.2f\n", talvik::test::MillisecondsSince(start) / 1000);

    talvik::FileList list;
    talvik::ChooseSourceFolder(list, root, true, false);
    if (!Translate(list)) {
        std::fprintf(stderr, "the translations could not be written\n");
        return 1;
    }
    std::printf("rows %zu\n", list.Count());

    start = BenchClock::now();
    // Folder facts are gathered once and timed on their own. Both Measure's previews and
    // OrderRenames below reuse them, so neither measured time includes the gathering.
    const talvik::FolderFacts facts
        = talvik::FolderFacts::ForRenameInPlace(list, list.Generation());
    std::printf("facts_gather_ms %.1f\n", talvik::test::MillisecondsSince(start));
    std::printf("facts_folders %zu\n", facts.FolderCount());

    Figures files;
    // Measure fails whether PreviewNames gave nothing or its row count differs; either case ends
    // the run with status 1.
    if (!Measure(list, facts, files)) {
        std::fprintf(stderr, "the list moved on\n");
        return 1;
    }
    std::printf("preview_new_names %zu\n", files.NewNames);
    std::printf("preview_problems %zu\n", files.Problems);
    std::printf("compose_cpu_ms %.1f\n", files.ComposeMs);
    std::printf("compose_and_check_cpu_ms %.1f\n", files.PreviewMs);
    std::printf("compose_wall_ms %.1f\n", files.ComposeWallMs);
    std::printf("compose_and_check_wall_ms %.1f\n", files.PreviewWallMs);

    // Rows are taken from last to first, so OrderRenames receives the renames in reverse row
    // order. Only the ordering is timed, not this planning.
    std::vector<talvik::PlannedRename> renames;
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const talvik::FileEntry entry = *list.Read(row);
        const talvik::RenamePlan plan = talvik::PlanRename(entry, Template);
        renames.push_back({ row, entry.Directory, plan.From, plan.To });
    }
    start = BenchClock::now();
    const std::vector<talvik::RenameStep> steps = talvik::OrderRenames(std::move(renames), facts);
    std::printf("order_renames_ms %.1f\n", talvik::test::MillisecondsSince(start));
    std::printf("order_steps %zu\n", steps.size());

    // With "目录名" each folder's row sits among its parent's rows, so the rows of a folder no
    // longer all follow each other.
    talvik::ChooseSourceFolder(list, root, true, true);
    Figures withFolders;
    // The list from the second ChooseSourceFolder call is translated again and gets new facts for
    // its new generation. Gathering those facts is not timed.
    if (!Translate(list)
        || !Measure(
            list, talvik::FolderFacts::ForRenameInPlace(list, list.Generation()), withFolders)) {
        std::fprintf(stderr, "the list with folder rows could not be measured\n");
        return 1;
    }
    std::printf("folder_rows_compose_cpu_ms %.1f\n", withFolders.ComposeMs);
    std::printf("folder_rows_compose_and_check_cpu_ms %.1f\n", withFolders.PreviewMs);
    std::printf("folder_rows_compose_wall_ms %.1f\n", withFolders.ComposeWallMs);
    std::printf("folder_rows_compose_and_check_wall_ms %.1f\n", withFolders.PreviewWallMs);

    // Ratios of the processor-time medians against a target of 1.5: a check of 300 ms where
    // composing alone takes 200 ms gives 1.50.
    std::printf(
        "RATIO preview_check_vs_compose %.2f target 1.5\n", files.PreviewMs / files.ComposeMs);
    std::printf("RATIO preview_check_vs_compose_folder_rows %.2f target 1.5\n",
        withFolders.PreviewMs / withFolders.ComposeMs);
    return 0;
}
