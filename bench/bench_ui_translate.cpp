// The user-interface thread's longest stall while the main window translates 10,000 names
// against the local stand-in service, with the run's pauses set to zero so that the worker's
// notices come as fast as they can. The baseline is the same meter over an idle window.
#include "UiBench.h"
#include "app/SettingsStore.h"
#include "engine/store/FileList.h"
#include "service/Network.h"
#include "support/StandInService.h"
#include "support/TempFolder.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Ten thousand names, each translated in the run and counted in the final message box.
constexpr int Names = 10000;

// Ten prefixes in turn, each numbered from 1 to 1,000 by i / 10 + 1. Every index gives its own
// pair, so the names are distinct. For example, i = 23 gives "照片_3". Every entry sits in "/bench"
// with extension "jpg" and starts untranslated.
std::vector<talvik::FileEntry> MakeEntries()
{
    static const char* const Patterns[] = { "IMG_2023_", "报告 ", "notes (old) ", "照片_", "plan v",
        "发票 no.", "scan ", "会议 ", "song - live ", "backup " };
    std::vector<talvik::FileEntry> entries;
    for (int i = 0; i < Names; ++i) {
        talvik::FileEntry& entry = entries.emplace_back();
        entry.Status = talvik::StatusNotTranslated;
        entry.Directory = "/bench";
        entry.OldName = Patterns[i % 10] + std::to_string(i / 10 + 1);
        entry.Extension = "jpg";
    }
    return entries;
}

// Runs the event loop until done() holds or the limit has passed; false on the limit.

} // namespace

int main(int argc, char** argv)
{
    // The HTTP library is set up before the application and before any worker thread can exist.
    talvik::NetworkScope network;
    const BenchApplication application(argc, argv);

    talvik::test::StandInService service;
    talvik::test::TempFolder config;
    // The settings point at the test service's endpoint and use its own id and key; the template
    // is left empty.
    BenchSettings settings(config.Path(), service.Endpoint());
    if (!settings.Save(service.AppId(), service.AppKey(), ""))
        return 1;
    QStringList boxes;
    // Every prompt's text is recorded; the first one marks the end of the run.
    Prompts::SetAnswerer([&boxes](const Prompts::Prompt& prompt) {
        boxes.append(prompt.Text);
        return Prompts::Answer::Ok;
    });

    talvik::JobTiming timing;
    // Every wait the run asks for becomes zero, so progress notices arrive as fast as the worker
    // can send them.
    timing.AdjustWait = [](std::chrono::milliseconds) { return 0ms; };
    rg_wdzhchk window(settings.Store, timing);
    window.CreateMainWindow();
    // The rows go straight into the store, with no folder collected.
    window.FileStore()->Replace(MakeEntries());

    UiStallMeter meter;
    const double idle = IdleLongestGapMs(meter);

    QElapsedTimer clock;
    clock.start();
    meter.Start();
    window.findChild<QPushButton*>("TranslateButton")->click();
    const bool ended = RunUntil([&boxes] { return !boxes.isEmpty(); }, 600s);
    meter.Stop();
    const double runMs = static_cast<double>(clock.elapsed());
    const QString lastStatus = window.StatusPartText(4);
    const QString done = QString::fromUtf8("翻译完毕\n成功 %1,记忆 0,失败 0").arg(Names);
    // Exactly one box must have appeared, naming 10,000 successes and no failures, and status part
    // 4 must read 10,000.
    if (!ended || boxes != QStringList { done } || lastStatus != QString::number(Names)) {
        std::fprintf(stderr, "the run did not end as it should (status part 4: %s)\n",
            qPrintable(lastStatus));
        return 1;
    }
    // Rows are numbered from 1, so row Names is the last one.
    const auto last = window.FileStore()->Read(Names);
    if (!last || last->Status != "已翻译") {
        std::fprintf(stderr, "the last row was not translated\n");
        return 1;
    }

    std::printf("names %d\n", Names);
    std::printf("requests %zu\n", service.RequestCount());
    std::printf("run_ms %.0f\n", runMs);
    std::printf("event_loop_turns %ld\n", meter.Turns());
    std::printf("idle_longest_gap_ms %.2f\n", idle);
    std::printf("run_longest_gap_ms %.2f\n", meter.LongestGapMs());
    std::printf("RATIO ui_stall_ms_translate %.2f target 50\n", meter.LongestGapMs());
    Prompts::SetAnswerer({});
    return 0;
}
