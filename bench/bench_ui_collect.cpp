// The user-interface thread's longest stall while the main window lists a folder of 1,000,000
// files into its grid (1,000 folders of 1,000 files, with "子目录" ticked). The baselines are the
// same meter over an idle window, and the collection of the same tree into a bare list.
#include "UiBench.h"
#include "app/SettingsStore.h"
#include "engine/store/Collection.h"
#include "engine/store/FileList.h"
#include "support/TempFolder.h"
#include "ui/grid/FileGrid.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr int Folders = 1000;
constexpr int FilesPerFolder = 1000;
constexpr std::size_t Rows = std::size_t(Folders) * FilesPerFolder;

} // namespace

int main(int argc, char** argv)
{
    const BenchApplication application(argc, argv);

    talvik::test::TempFolder temp;
    if (!MakeLinkedTree(temp / "big", Folders, FilesPerFolder)) {
        std::fprintf(stderr, "the tree could not be made\n");
        return 1;
    }
    const std::string tree = temp / "big/tree";
    BenchSettings settings(temp.Path());
    if (!settings.Save("bench-id", "bench-key", ""))
        return 1;
    Prompts::SetFolderAnswerer(
        [&tree](const Prompts::FolderRequest&) { return QString::fromStdString(tree); });

    // The bare collection, which also brings the tree into the cache for the window's run.
    talvik::FileList bare;
    QElapsedTimer clock;
    clock.start();
    talvik::ChooseSourceFolder(bare, tree, true, false);
    const double bareMs = static_cast<double>(clock.elapsed());

    rg_wdzhchk window(settings.Store);
    window.CreateMainWindow();
    window.findChild<QCheckBox*>("SubfoldersCheck")->setChecked(true);
    auto* grid = window.findChild<FileGrid*>("FileGrid");

    UiStallMeter meter;
    const double idle = IdleLongestGapMs(meter);

    clock.restart();
    meter.Start();
    window.findChild<QPushButton*>("BrowseButton")->click();
    const bool ended = RunUntil(
        [&] {
            return !window.IsCollecting() && grid->model()->rowCount() == static_cast<int>(Rows);
        },
        600s);
    meter.Stop();
    const double windowMs = static_cast<double>(clock.elapsed());
    if (!ended || bare.Count() != Rows || window.StatusPartText(4) != QString::number(Rows)) {
        std::fprintf(stderr, "the collection did not end as it should (%d rows shown)\n",
            grid->model()->rowCount());
        return 1;
    }

    std::printf("rows %zu\n", Rows);
    std::printf("bare_collection_ms %.0f\n", bareMs);
    std::printf("window_collection_ms %.0f\n", windowMs);
    std::printf("event_loop_turns %ld\n", meter.Turns());
    std::printf("idle_longest_gap_ms %.2f\n", idle);
    std::printf("collect_longest_gap_ms %.2f\n", meter.LongestGapMs());
    std::printf("RATIO ui_stall_ms_collect %.2f target 50\n", meter.LongestGapMs());
    Prompts::SetFolderAnswerer({});
    return 0;
}
