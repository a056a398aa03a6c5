// The user-interface thread's longest stall while the main window shows the new names of
// 1,000,000 translated rows (1,000 folders of 1,000 files) and a change of the template, saved in
// the settings window, makes every row's new name change and the whole list be checked again, off
// the window's thread, until its problems are marked. The baseline is the same meter over an idle
// window.
#include "UiBench.h"
#include "app/SettingsStore.h"
#include "engine/store/FileList.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/jobs/NameChecks.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QBrush>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int Folders = 1000;
constexpr int FilesPerFolder = 1000;
constexpr std::size_t Rows = std::size_t(Folders) * FilesPerFolder;
// Each hundredth row and the one after it share a translation: under "{翻}" alone the two get one
// name in one folder.
constexpr std::size_t SharedEvery = 100;
constexpr std::size_t ProblemRows = Rows / SharedEvery * 2;
constexpr const char* FirstTemplate = "{翻}_{原}";
constexpr const char* SecondTemplate = "{翻}";

std::string TranslationOf(std::size_t row)
{
    if (row % SharedEvery == 2)
        --row;
    return (row % SharedEvery == 1 ? "同 " : "译 ") + std::to_string(row);
}

// Writes every row's translation as a translation run does, in blocks.
bool Translate(talvik::FileList& list)
{
    const talvik::ListGeneration generation = list.Generation();
    std::vector<talvik::RowUpdate> block;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        block.push_back({ row, "已翻译", talvik::TextColour::Black, TranslationOf(row) });
        if (block.size() == 4096 || row == list.Count()) {
            if (!list.WriteRows(generation, block))
                return false;
            block.clear();
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    talvik::test::TempFolder temp;
    // The window looks for unfinished applies at start: in a folder of the benchmark's own.
    const talvik::test::EnvironmentVariable state("XDG_STATE_HOME", (temp / "state").c_str());
    const BenchApplication application(argc, argv);

    if (!MakeLinkedTree(temp / "big", Folders, FilesPerFolder)) {
        std::fprintf(stderr, "the tree could not be made\n");
        return 1;
    }
    const std::string tree = temp / "big/tree";
    BenchSettings settings(temp.Path());
    if (!settings.Save("bench-id", "bench-key", FirstTemplate))
        return 1;
    Prompts::SetFolderAnswerer(
        [&tree](const Prompts::FolderRequest&) { return QString::fromStdString(tree); });

    rg_wdzhchk window(settings.Store);
    window.CreateMainWindow();
    window.findChild<QCheckBox*>("SubfoldersCheck")->setChecked(true);
    auto* grid = window.findChild<FileGrid*>("FileGrid");
    FileGridModel* model = grid->GridModel();
    auto* checks = window.findChild<NameChecks*>();
    auto* settingsWindow = window.findChild<rg_shzhchk*>();
    if (!checks || !settingsWindow) {
        std::fprintf(stderr, "the window has no checks or no settings window\n");
        return 1;
    }
    std::size_t checksEnded = 0;
    std::size_t problemsFound = 0;
    QObject::connect(checks, &NameChecks::Checked,
        [&](talvik::ListGeneration, const std::shared_ptr<const NameChecks::Problems>& problems) {
            ++checksEnded;
            problemsFound = problems ? problems->size() : 0;
        });

    window.findChild<QPushButton*>("BrowseButton")->click();
    if (!RunUntil(
            [&] {
                return !window.IsCollecting()
                    && grid->model()->rowCount() == static_cast<int>(Rows);
            },
            600s)) {
        std::fprintf(stderr, "the folder was not listed\n");
        return 1;
    }
    const std::shared_ptr<talvik::FileList>& list = window.FileStore();
    if (!Translate(*list)) {
        std::fprintf(stderr, "the translations could not be written\n");
        return 1;
    }
    model->ApplyWaitingChanges();
    // The checks of the translated list under the first template, which finds nothing wrong.
    if (!RunUntil([&] { return checksEnded > 0 && !checks->Busy(); }, 600s) || problemsFound != 0) {
        std::fprintf(
            stderr, "the first checks did not end as they should (%zu problems)\n", problemsFound);
        return 1;
    }

    UiStallMeter meter;
    const double idle = IdleLongestGapMs(meter);

    // The template changed in the settings window, as the person at the desk does it.
    const std::size_t checksBefore = checksEnded;
    QElapsedTimer clock;
    clock.start();
    meter.Start();
    settingsWindow->OnSettingsCreated();
    settingsWindow->findChild<QLineEdit*>("TemplateEdit")
        ->setText(QString::fromUtf8(SecondTemplate));
    settingsWindow->OnConfirm();
    // The part the change itself takes on the window's thread, before the checks run.
    const double changeCallMs = static_cast<double>(clock.elapsed());
    // The column shows the new names once the grid has painted its rows under the new template.
    const QModelIndex firstNewName = model->index(0, FileGridModel::NewNameColumn);
    const bool columnShown = RunUntil(
        [&] {
            grid->viewport()->repaint();
            return firstNewName.data().toString().startsWith(QString::fromUtf8("同 1.txt"));
        },
        60s);
    const double columnMs = static_cast<double>(clock.elapsed());
    const bool checked
        = RunUntil([&] { return checksEnded > checksBefore && !checks->Busy(); }, 600s);
    meter.Stop();
    const double checkedMs = static_cast<double>(clock.elapsed());

    const QModelIndex first = model->index(0, FileGridModel::NewNameColumn);
    const QString shown = first.data().toString();
    const QColor colour = first.data(Qt::ForegroundRole).value<QBrush>().color();
    if (!columnShown || !checked || problemsFound != ProblemRows
        || shown != QString::fromUtf8("同 1.txt") || colour != QColor(255, 0, 0)) {
        std::fprintf(stderr, "the change of template did not end as it should (%zu problems, %s)\n",
            problemsFound, qPrintable(shown));
        return 1;
    }

    std::printf("rows %zu\n", Rows);
    std::printf("problem_rows %zu\n", problemsFound);
    std::printf("template_change_call_ms %.0f\n", changeCallMs);
    std::printf("template_change_to_checked_ms %.0f\n", checkedMs);
    std::printf("event_loop_turns %ld\n", meter.Turns());
    std::printf("idle_longest_gap_ms %.2f\n", idle);
    std::printf("preview_longest_gap_ms %.2f\n", meter.LongestGapMs());
    std::printf("RATIO ui_stall_ms_preview %.2f target 8\n", meter.LongestGapMs());
    std::printf("RATIO template_change_to_column_ms %.0f target 500\n", columnMs);
    Prompts::SetFolderAnswerer({});
    return 0;
}
