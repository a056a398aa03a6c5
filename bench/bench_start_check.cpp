// The check at start over a journal folder holding an apply of 1,000,000 renames that was cut off
// (half of them recorded as done): the memory it takes beyond the same check over an empty folder,
// and how long it takes. Each check runs in a new process of this program, whose peak resident size
// is its memory.
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/RenameJournal.h"
#include "support/BenchClock.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t Entries = 1000000;

struct CheckRun {
    double PeakMb = 0;
    double Milliseconds = 0;
    std::size_t Offered = 0;
};

// The check in this process: prints its peak resident size in KiB, its time and what it offered.
int CheckHere(const std::string& folder)
{
    const auto start = talvik::test::BenchClock::now();
    const auto found = talvik::FindInterruptedJournals(folder);
    const double milliseconds = talvik::test::MillisecondsSince(start);
    // The peak of this process image alone: getrusage's figure would count the parent's too.
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peakKb = std::stol(line.substr(6));
    std::printf("%ld %f %zu\n", peakKb, milliseconds,
        found ? found.Value().Journals.size() : std::size_t(0));
    return 0;
}

// Runs the check in a new process of this program, so nothing this one holds counts.
CheckRun CheckInNewProcess(const std::string& folder)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execl("/proc/self/exe", "bench_start_check", "--check", folder.c_str(), nullptr);
        _exit(127);
    }
    close(ends[1]);
    char text[256] = {};
    const ssize_t count = read(ends[0], text, sizeof text - 1);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    CheckRun run;
    long peakKb = 0;
    if (count <= 0
        || std::sscanf(text, "%ld %lf %zu", &peakKb, &run.Milliseconds, &run.Offered) != 3)
        return {};
    run.PeakMb = static_cast<double>(peakKb) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--check")
        return CheckHere(argv[2]);
    talvik::test::TempFolder temp;
    const std::string empty = temp.MakeFolder("empty");
    const std::string state = temp / "state";
    {
        // The entries are not on the disk: the plan is written all the same, without identities.
        std::vector<talvik::JournalEntry> steps(Entries);
        for (std::size_t i = 0; i < Entries; ++i)
            steps[i].Rename = { i + 1, "/home/user/照片/folder " + std::to_string(i / 1000),
                "IMG_" + std::to_string(i) + ".jpg", "照片 " + std::to_string(i) + ".jpg" };
        auto journal
            = talvik::RenameJournal::Begin(state, talvik::JournalKind::Rename, std::move(steps));
        if (!journal) {
            std::fprintf(stderr, "%s\n", journal.Error().c_str());
            return 1;
        }
        for (std::size_t i = 0; i < Entries / 2; ++i)
            if (!journal.Value().Done(i))
                return 1;
        // Dropped without its end, as a killed program leaves it.
    }
    const CheckRun baseline = CheckInNewProcess(empty);
    const CheckRun checked = CheckInNewProcess(state);
    std::printf("entries %zu\n", Entries);
    std::printf("offered %zu\n", checked.Offered);
    std::printf("empty_check_peak_mb %.1f\n", baseline.PeakMb);
    std::printf("check_peak_mb %.1f\n", checked.PeakMb);
    std::printf("check_ms %.1f\n", checked.Milliseconds);
    std::printf("RATIO start_check_mb_per_million_entries %.1f target 64\n",
        (checked.PeakMb - baseline.PeakMb) * 1000000.0 / static_cast<double>(Entries));
    return checked.Offered == 1 ? 0 : 1;
}
