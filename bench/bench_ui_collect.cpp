// The user-interface thread's longest stall while the main window lists a folder of 1,000,000
// files into its grid (1,000 folders of 1,000 files, with "子目录" ticked). The baselines are the
// same meter over an idle window, and the collection of the same tree into a bare list.
#include "UiStallMeter.h"
#include "engine/Collection.h"
#include "engine/FileList.h"
#include "support/TempFolder.h"
#include "ui/FileGrid.h"
#include "ui/Prompts.h"
#include "ui/rg_qdl.h"
#include "ui/rg_wdzhchk.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int Folders = 1000;
constexpr int FilesPerFolder = 1000;
constexpr std::size_t Rows = std::size_t(Folders) * FilesPerFolder;

// The files of a folder are hard links to one empty file kept outside the tree: a million
// names without a million inodes, and within the file system's limit of links per file.
bool MakeTree(const std::string& root)
{
    if (mkdir(root.c_str(), 0777) != 0 || mkdir((root + "/tree").c_str(), 0777) != 0)
        return false;
    for (int folder = 0; folder < Folders; ++folder) {
        const std::string original = root + "/original " + std::to_string(folder);
        FILE* file = std::fopen(original.c_str(), "w");
        if (!file)
            return false;
        std::fclose(file);
        const std::string path = root + "/tree/folder " + std::to_string(folder);
        if (mkdir(path.c_str(), 0777) != 0)
            return false;
        for (int name = 0; name < FilesPerFolder; ++name) {
            const std::string link = path + "/Document " + std::to_string(name) + ".txt";
            if (::link(original.c_str(), link.c_str()) != 0)
                return false;
        }
    }
    return true;
}

template <typename Condition> bool RunUntil(Condition done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    rg_qdl application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    talvik::test::TempFolder temp;
    if (!MakeTree(temp / "big")) {
        std::fprintf(stderr, "the tree could not be made\n");
        return 1;
    }
    const std::string tree = temp / "big/tree";
    rg_qdl::UseConfigLocation(talvik::ConfigLocation { temp / "cfg.ini", temp / "keys" });
    std::string error;
    if (!rg_qdl::SaveConfig("bench-id", "bench-key", "", "", "", error)) {
        std::fprintf(stderr, "cfg.ini: %s\n", error.c_str());
        return 1;
    }
    Prompts::SetFolderAnswerer(
        [&tree](const Prompts::FolderRequest&) { return QString::fromStdString(tree); });

    // The bare collection, which also brings the tree into the cache for the window's run.
    talvik::FileList bare;
    QElapsedTimer clock;
    clock.start();
    talvik::ChooseSourceFolder(bare, tree, true, false);
    const double bareMs = static_cast<double>(clock.elapsed());

    rg_wdzhchk window;
    window.CreateMainWindow();
    window.findChild<QCheckBox*>("SubfoldersCheck")->setChecked(true);
    auto* grid = window.findChild<FileGrid*>("FileGrid");

    UiStallMeter meter;
    meter.Start();
    RunUntil([] { return false; }, 1000ms);
    meter.Stop();
    const double idle = meter.LongestGapMs();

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
