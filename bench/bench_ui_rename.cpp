// The user-interface thread's longest stall while the main window renames 100,000 entries in place
// through its menu command "重命名" (100 folders of 1,000 files), and while it undoes them again
// through Ctrl+Z. The baselines are the same meter over an idle window, and the same apply and
// undo on a bare list without a window.
#include "UiBench.h"
#include "app/SettingsStore.h"
#include "engine/applying/Renaming.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/UndoApply.h"
#include "engine/store/Collection.h"
#include "engine/store/FileList.h"
#include "support/EnvironmentVariable.h"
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
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// The tree is 100 folders of 1,000 files, so Rows is 100,000; it is compared below with the grid's
// row count and with the text of status part 4.
constexpr int Folders = 100;
constexpr int FilesPerFolder = 1000;
constexpr std::size_t Rows = std::size_t(Folders) * FilesPerFolder;
// A template without the translation, so the list needs none.
constexpr const char* Template = "{原}_新";

// True only when two renamed names both exist, one in "folder 0" and one in "folder 99". It serves
// twice: true confirms an apply, and false after an undo confirms that at least one of the two is
// back. lstat looks at the entry itself and does not follow a link.
bool AllRenamed(const std::string& tree)
{
    struct stat status { };
    return lstat((tree + "/folder 0/Document 0_新.txt").c_str(), &status) == 0
        && lstat((tree + "/folder 99/Document 999_新.txt").c_str(), &status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    talvik::test::TempFolder temp;
    // The journals of these applies go to a folder of the benchmark's own, never the user's.
    const talvik::test::EnvironmentVariable state("XDG_STATE_HOME", (temp / "state").c_str());
    const BenchApplication application(argc, argv);

    if (!MakeLinkedTree(temp / "big", Folders, FilesPerFolder)) {
        std::fprintf(stderr, "the tree could not be made\n");
        return 1;
    }
    const std::string tree = temp / "big/tree";
    BenchSettings settings(temp.Path());
    if (!settings.Save("bench-id", "bench-key", Template))
        return 1;
    // Browse gets the tree from this answerer instead of opening a folder dialog.
    Prompts::SetFolderAnswerer(
        [&tree](const Prompts::FolderRequest&) { return QString::fromStdString(tree); });
    // Yes/no prompts are answered Yes and all others Ok, so the window's confirmations let the
    // rename go on without anyone at the desk.
    Prompts::SetAnswerer([](const Prompts::Prompt& prompt) {
        return prompt.Choice == Prompts::Buttons::YesNo ? Prompts::Answer::Yes
                                                        : Prompts::Answer::Ok;
    });
    const std::string journals = talvik::DefaultJournalFolder();

    // The bare apply and undo, which also bring the tree into the cache for the window's run.
    talvik::FileList bare;
    // The list is collected before the clock starts, so bare_apply_ms counts only the apply.
    talvik::ChooseSourceFolder(bare, tree, true, false);
    QElapsedTimer clock;
    clock.start();
    // The journal in the result is what UndoApply reverts below.
    const talvik::ApplyResult bareApply = talvik::ApplyNamesInPlace(bare, Template);
    const double bareApplyMs = static_cast<double>(clock.elapsed());
    // This must be checked before the undo, which puts the old names back.
    const bool bareRenamed = AllRenamed(tree);
    clock.restart();
    const auto bareUndo = talvik::UndoApply(bareApply.Journal);
    const double bareUndoMs = static_cast<double>(clock.elapsed());
    if (bareApply.Status != talvik::ApplyStatus::Applied || !bareRenamed || !bareUndo
        || AllRenamed(tree)) {
        // When the undo succeeded the apply's error is printed, otherwise the undo's error.
        std::fprintf(stderr, "the bare apply and undo did not work (%s)\n",
            bareUndo ? bareApply.Error.c_str() : bareUndo.Error().c_str());
        return 1;
    }

    rg_wdzhchk window(settings.Store);
    window.CreateMainWindow();
    window.findChild<QCheckBox*>("SubfoldersCheck")->setChecked(true);
    auto* grid = window.findChild<FileGrid*>("FileGrid");
    window.findChild<QPushButton*>("BrowseButton")->click();
    // The wait ends only when collecting has stopped and all 100,000 rows are in the grid; after
    // 600 seconds it gives up.
    if (!RunUntil(
            [&] {
                return !window.IsCollecting()
                    && grid->model()->rowCount() == static_cast<int>(Rows);
            },
            600s)) {
        std::fprintf(stderr, "the folder was not listed\n");
        return 1;
    }

    UiStallMeter meter;
    // The idle baseline is taken on the same window with all rows loaded, so the only difference
    // is the rename itself.
    const double idle = IdleLongestGapMs(meter);

    clock.restart();
    meter.Start();
    window.OnMenuCommand(rg_wdzhchk::RenameCommand);
    // The rename is over once IsRenaming turns false, whether it succeeded or not; the checks
    // below tell which.
    const bool applied = RunUntil([&] { return !window.IsRenaming(); }, 600s);
    meter.Stop();
    const double windowApplyMs = static_cast<double>(clock.elapsed());
    // The meter is started again for the undo, and its later readings are printed as the undo's,
    // so the apply's gap and turns are kept now.
    const double applyGap = meter.LongestGapMs();
    const long applyTurns = meter.Turns();
    if (!applied || !AllRenamed(tree) || window.StatusPartText(4) != QString::number(Rows)) {
        std::fprintf(stderr, "the window's apply did not end as it should (%s)\n",
            qPrintable(window.StatusPartText(4)));
        return 1;
    }

    clock.restart();
    meter.Start();
    // The undo reuses the same meter and must end within the same 600-second limit.
    window.OnUndoKey();
    const bool undone = RunUntil([&] { return !window.IsRenaming(); }, 600s);
    meter.Stop();
    const double windowUndoMs = static_cast<double>(clock.elapsed());
    if (!undone || AllRenamed(tree)) {
        std::fprintf(stderr, "the window's undo did not end as it should\n");
        return 1;
    }

    std::printf("rows %zu\n", Rows);
    std::printf("bare_apply_ms %.0f\n", bareApplyMs);
    std::printf("bare_undo_ms %.0f\n", bareUndoMs);
    std::printf("window_apply_ms %.0f\n", windowApplyMs);
    std::printf("window_undo_ms %.0f\n", windowUndoMs);
    std::printf("apply_event_loop_turns %ld\n", applyTurns);
    std::printf("idle_longest_gap_ms %.2f\n", idle);
    std::printf("apply_longest_gap_ms %.2f\n", applyGap);
    std::printf("undo_longest_gap_ms %.2f\n", meter.LongestGapMs());
    // Only the apply's gap is set against the target of 50; the undo's gap is printed for
    // information.
    std::printf("RATIO ui_stall_ms_rename %.2f target 50\n", applyGap);
    // The answerers are cleared again before the window is destroyed.
    Prompts::SetFolderAnswerer({});
    Prompts::SetAnswerer({});
    return 0;
}
