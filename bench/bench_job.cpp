// The translation job against the local stand-in service, four ways.
//
// Throughput: a whole run over 10,000 names with every wait cut to nothing, beside plain
// libcurl GETs of the very same 100 block addresses in the same run, and beside the program's
// own request called on those blocks without the worker. The first difference is everything the
// program adds to the transfers; the second is the worker's own work: gathering the names,
// marking and writing the rows, matching the replies and reporting progress.
//
// Pace: a run of 1,000 short names at the entry plan's one request per second, with the real
// pause of 1000 ms and the service answering after 30 ms, against what the rate itself costs:
// nine pauses of a second and the ten requests' own time.
//
// Memory rerun: 10,000 names all in the translation memory, through the job against the stand-in
// at the entry plan's pace, against the same names without the memory. The run without it takes
// 100 requests a second apart, about 100 s; it is timed over its first 10 blocks and scaled to
// 100, which leaves out 9 of its 99 pauses and so makes the ratio larger, not smaller.
//
// Stop: the time from a stop to the end of the run, with the worker in a request the service
// holds, in a body that stops half-way, in a pause and in a wait before a retry; stopped by
// "停止" (StopTranslation) and by destroying the job.
#include "TranslationBench.h"
#include "engine/memory/SharedMemory.h"
#include "engine/memory/TranslationMemory.h"
#include "engine/store/FileList.h"
#include "engine/translation/JobPacing_p.h"
#include "engine/translation/TranslationBlock.h"
#include "engine/translation/TranslationJob.h"
#include "platform/ManualResetEvent.h"
#include "service/TranslateText.h"
#include "service/TranslateUrl.h"
#include "support/BenchClock.h"
#include "support/JobDone.h"
#include "support/PlainGet.h"
#include "support/StandInService.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using talvik::test::BenchClock;
using talvik::test::Median;
using talvik::test::MillisecondsSince;
using talvik::test::StandInAnswer;
using talvik::test::StandInKind;
using talvik::test::StandInService;
using talvik::test::WaitUntilJobDone;
using namespace std::chrono_literals;

constexpr std::size_t Names = 10000;
constexpr int Rounds = 7;
constexpr std::size_t PaceNames = 1000;
constexpr int PaceRounds = 3;
constexpr auto ServiceDelay = 30ms;
constexpr int StopRounds = 5;
constexpr std::size_t RerunNames = 10000;
constexpr std::size_t RerunBaselineNames = 1000;
constexpr int RerunRounds = 5;

// Short Latin, CJK and mixed names, numbered; short enough that a block of 100 stays within
// the stand-in's limit on the request line.
std::vector<std::string> MakeNames(std::size_t count)
{
    static const char* const Patterns[] = {
        "IMG_2023_",
        "报告 ",
        "notes (old) ",
        "照片_",
        "plan v",
        "发票 no.",
        "scan ",
        "会议 ",
        "song - live ",
        "backup ",
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(Patterns[i % 10] + std::to_string(i / 10 + 1));
    return names;
}

// The blocks the run sends: 100 names each, every name followed by CR LF.
std::vector<std::string> MakeBlocks(const std::vector<std::string>& names)
{
    std::vector<std::string> blocks;
    for (std::size_t first = 0; first < names.size(); first += talvik::JobBlockRows) {
        std::string& block = blocks.emplace_back();
        const std::size_t end = std::min(names.size(), first + talvik::JobBlockRows);
        for (std::size_t i = first; i < end; ++i)
            block += names[i] + "\r\n";
    }
    return blocks;
}

std::optional<std::vector<std::string>> MakeUrls(
    const talvik::ServiceAccess& access, const std::vector<std::string>& blocks)
{
    std::vector<std::string> urls;
    for (const std::string& block : blocks) {
        std::optional<std::string> url = talvik::BuildTranslateUrl(access, block);
        if (!url)
            return std::nullopt;
        urls.push_back(std::move(*url));
    }
    return urls;
}

// The same blocks through the program's request alone, without the worker around it.
bool RequestCalls(const talvik::ServiceAccess& access, const std::vector<std::string>& blocks)
{
    for (const std::string& block : blocks) {
        const talvik::TranslationReply reply = talvik::TranslateLines(access, block);
        if (!reply.IsTranslated() || reply.Lines.size() != talvik::JobBlockRows)
            return false;
    }
    return true;
}

bool MeasureThroughput()
{
    StandInService service;
    talvik::ServiceAccess access = service.Access("auto", "zh");
    // Blocks of 100 of these names pass the entry plan's 1,000 characters; a higher plan's
    // limit keeps them whole, as the plain requests send them.
    access.CharactersPerRequest = 6000;
    const std::vector<std::string> names = MakeNames(Names);
    const std::vector<std::string> blocks = MakeBlocks(names);
    const std::optional<std::vector<std::string>> built = MakeUrls(access, blocks);
    if (!built) {
        std::fprintf(stderr, "the request addresses could not be built\n");
        return false;
    }
    const std::vector<std::string>& urls = *built;

    talvik::JobTiming timing;
    timing.AdjustWait = [](std::chrono::milliseconds) { return 0ms; };
    std::atomic<std::size_t> progress = 0;
    talvik::TranslationJob job(
        [&](const talvik::JobProgressMessage&) { progress.fetch_add(1); }, timing);
    auto list = std::make_shared<talvik::FileList>();

    std::vector<double> plain;
    std::vector<double> calls;
    std::vector<double> run;
    for (int round = 0; round < Rounds; ++round) {
        // Interleaved, so that both see the same state of the machine.
        auto start = BenchClock::now();
        for (const std::string& url : urls) {
            const std::optional<std::string> body = talvik::test::PlainGet(url);
            if (!body || body->find("trans_result") == std::string::npos) {
                std::fprintf(stderr, "round %d: a plain request failed\n", round);
                return false;
            }
        }
        plain.push_back(MillisecondsSince(start));

        start = BenchClock::now();
        if (!RequestCalls(access, blocks)) {
            std::fprintf(stderr, "round %d: a request call failed\n", round);
            return false;
        }
        calls.push_back(MillisecondsSince(start));

        list->Replace(MakeEntries(names));
        const std::size_t requestsBefore = service.RequestCount();
        progress = 0;
        start = BenchClock::now();
        if (job.Start(list, access) != talvik::JobStart::Started || !WaitUntilJobDone(job, 600s)) {
            std::fprintf(stderr, "round %d: the run did not start or end\n", round);
            return false;
        }
        run.push_back(MillisecondsSince(start));

        const std::size_t translated = TranslatedRows(*list);
        const std::size_t requests = service.RequestCount() - requestsBefore;
        if (translated != Names || requests != urls.size() || progress != urls.size()) {
            std::fprintf(stderr, "round %d: %zu rows translated, %zu requests, %zu progress\n",
                round, translated, requests, progress.load());
            return false;
        }
    }

    const double plainMedian = Median(plain);
    const double callsMedian = Median(calls);
    const double runMedian = Median(run);
    std::printf("names %zu\n", Names);
    std::printf("requests %zu\n", urls.size());
    std::printf("rounds %d\n", Rounds);
    std::printf("plain_requests_median_ms %.1f\n", plainMedian);
    std::printf("request_calls_median_ms %.1f\n", callsMedian);
    std::printf("job_median_ms %.1f\n", runMedian);
    // The worker's own share, the request's cost set aside.
    std::printf("job_vs_request_calls %.3f\n", runMedian / callsMedian);
    std::printf("job_per_row_us %.2f\n", runMedian * 1000.0 / Names);
    std::printf("RATIO job_vs_plain_requests %.3f target 1.2\n", runMedian / plainMedian);
    return true;
}

// The ten blocks of the pace run, each sent on its own: what the requests cost without pauses.
bool RequestsOwnTime(const talvik::ServiceAccess& access, const std::vector<std::string>& blocks,
    double& milliseconds)
{
    const auto start = BenchClock::now();
    for (const std::string& block : blocks) {
        if (!talvik::TranslateLines(access, block).IsTranslated())
            return false;
    }
    milliseconds = MillisecondsSince(start);
    return true;
}

bool MeasurePace()
{
    StandInService service;
    StandInAnswer slow = StandInAnswer::Of(StandInKind::Translate);
    slow.Delay = ServiceDelay;
    service.SetAnswer(slow);
    talvik::ServiceAccess access = service.Access("auto", "zh");
    access.RequestsPerSecond = 1;
    const std::vector<std::string> names = MakeShortNames(PaceNames);
    const std::vector<std::string> blocks = MakeBlocks(names);
    const double pauses = static_cast<double>(blocks.size() - 1)
        * static_cast<double>(talvik::RequestPause(access.RequestsPerSecond).count());

    std::vector<double> ratios;
    std::vector<double> walls;
    std::vector<double> requestTimes;
    auto list = std::make_shared<talvik::FileList>();
    // The program's own timing: nothing shortened.
    talvik::TranslationJob job;
    for (int round = 0; round < PaceRounds; ++round) {
        double requests = 0;
        if (!RequestsOwnTime(access, blocks, requests)) {
            std::fprintf(stderr, "pace round %d: a request failed\n", round);
            return false;
        }
        list->Replace(MakeEntries(names));
        const std::size_t requestsBefore = service.RequestCount();
        const auto start = BenchClock::now();
        if (job.Start(list, access) != talvik::JobStart::Started || !WaitUntilJobDone(job, 600s)) {
            std::fprintf(stderr, "pace round %d: the run did not start or end\n", round);
            return false;
        }
        const double wall = MillisecondsSince(start);
        if (TranslatedRows(*list) != PaceNames
            || service.RequestCount() - requestsBefore != blocks.size()) {
            std::fprintf(stderr, "pace round %d: not every row was translated\n", round);
            return false;
        }
        walls.push_back(wall);
        requestTimes.push_back(requests);
        ratios.push_back(wall / (pauses + requests));
    }
    std::printf("pace_names %zu\n", PaceNames);
    std::printf("pace_requests %zu\n", blocks.size());
    std::printf("pace_service_delay_ms %lld\n", static_cast<long long>(ServiceDelay.count()));
    std::printf("pace_requests_own_median_ms %.1f\n", Median(requestTimes));
    std::printf("pace_wall_median_ms %.1f\n", Median(walls));
    std::printf("RATIO job_wall_vs_rate_limit %.4f target 1.05\n", Median(ratios));
    return true;
}

std::size_t RowsWithStatus(const talvik::FileList& list, const char* status)
{
    std::size_t rows = 0;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const auto entry = list.Read(row);
        if (entry && entry->Status == status && !entry->TranslatedName.empty())
            ++rows;
    }
    return rows;
}

// Puts every name into the memory with the stand-in's translation, as an earlier run would have.
bool FillMemory(const std::string& path, const std::vector<std::string>& names)
{
    auto memory = talvik::TranslationMemory::Open(path);
    if (!memory) {
        std::fprintf(stderr, "the memory could not be opened: %s\n", memory.Error().c_str());
        return false;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : names)
        entries.emplace_back(name, StandInService::TranslationOf(name));
    const talvik::Result<void> stored
        = memory.Value().StoreService(talvik::MemoryScope { "auto", "zh", "baidu" }, entries);
    if (!stored) {
        std::fprintf(stderr, "the memory could not be filled: %s\n", stored.Error().c_str());
        return false;
    }
    return true;
}

bool MeasureMemoryRerun()
{
    StandInService service;
    talvik::ServiceAccess access = service.Access("auto", "zh");
    access.RequestsPerSecond = 1;
    access.CharactersPerRequest = 1000;
    const std::vector<std::string> names = MakeShortNames(RerunNames);
    talvik::test::TempFolder temp;
    const std::string path = temp / "talvik/memory.sqlite";
    if (!FillMemory(path, names))
        return false;

    // The program's own timing: nothing shortened.
    talvik::TranslationJob job;
    auto list = std::make_shared<talvik::FileList>();
    std::vector<double> walls;
    for (int round = 0; round < RerunRounds; ++round) {
        // A memory not yet opened, as the window's first run finds it: opening reads the whole
        // file once, and that is timed with the run.
        const auto memory = std::make_shared<talvik::SharedMemory>(path);
        list->Replace(MakeEntries(names));
        const std::size_t requestsBefore = service.RequestCount();
        const auto start = BenchClock::now();
        if (job.Start(list, talvik::LineServiceOrder(access, memory)) != talvik::JobStart::Started
            || !WaitUntilJobDone(job, 600s)) {
            std::fprintf(stderr, "rerun round %d: the run did not start or end\n", round);
            return false;
        }
        walls.push_back(MillisecondsSince(start));
        const std::size_t remembered = RowsWithStatus(*list, talvik::StatusRemembered);
        if (remembered != RerunNames || service.RequestCount() != requestsBefore
            || !memory->TakeNotes().empty()) {
            std::fprintf(stderr, "rerun round %d: %zu rows from the memory, %zu requests\n", round,
                remembered, service.RequestCount() - requestsBefore);
            return false;
        }
    }

    // The same names without the memory: the first blocks, at the plan's pace.
    const std::vector<std::string> firstNames(
        names.begin(), names.begin() + static_cast<std::ptrdiff_t>(RerunBaselineNames));
    list->Replace(MakeEntries(firstNames));
    const std::size_t requestsBefore = service.RequestCount();
    const auto start = BenchClock::now();
    if (job.Start(list, access) != talvik::JobStart::Started || !WaitUntilJobDone(job, 600s)) {
        std::fprintf(stderr, "rerun baseline: the run did not start or end\n");
        return false;
    }
    const double baseline = MillisecondsSince(start);
    const std::size_t requests = service.RequestCount() - requestsBefore;
    if (RowsWithStatus(*list, talvik::StatusTranslated) != RerunBaselineNames
        || requests != RerunBaselineNames / talvik::JobBlockRows) {
        std::fprintf(
            stderr, "rerun baseline: not every row was translated (%zu requests)\n", requests);
        return false;
    }
    const double scaled = baseline * static_cast<double>(RerunNames / RerunBaselineNames);

    std::printf("rerun_names %zu\n", RerunNames);
    std::printf("rerun_rounds %d\n", RerunRounds);
    std::printf("rerun_memory_median_ms %.1f\n", Median(walls));
    std::printf("rerun_memory_max_ms %.1f\n", *std::max_element(walls.begin(), walls.end()));
    std::printf("rerun_service_%zu_blocks_ms %.1f\n", requests, baseline);
    std::printf(
        "rerun_service_scaled_to_%zu_blocks_ms %.1f\n", RerunNames / talvik::JobBlockRows, scaled);
    // Without the memory: 10 blocks timed, scaled to 100 (9 of the 99 pauses left out).
    std::printf("RATIO memory_rerun_vs_service %.4f target 0.01\n", Median(walls) / scaled);
    return true;
}

// Where the worker is when the stop comes.
enum class StopScene { HeldRequest, StalledBody, Pause, RetryWait };

const char* SceneName(StopScene scene)
{
    switch (scene) {
    case StopScene::HeldRequest:
        return "held_request";
    case StopScene::StalledBody:
        return "stalled_body";
    case StopScene::Pause:
        return "pause";
    case StopScene::RetryWait:
        return "retry_wait";
    }
    return "";
}

// One run brought into the scene and stopped: the milliseconds from the stop to the end of the
// run, or a negative value when the scene could not be set up.
double StopLatency(StopScene scene, bool destroy)
{
    StandInService service;
    service.SetHoldLimit(60s);
    switch (scene) {
    case StopScene::HeldRequest:
        service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
        break;
    case StopScene::StalledBody:
        service.SetAnswer(StandInAnswer::Of(StandInKind::StallBody));
        break;
    case StopScene::Pause:
        break;
    case StopScene::RetryWait:
        service.SetAnswer(StandInAnswer::Error("54003", true));
        break;
    }
    auto list = std::make_shared<talvik::FileList>();
    list->Replace(MakeEntries(MakeShortNames(250)));
    talvik::ManualResetEvent written;
    list->SetListener([&](const talvik::ListChange& change) {
        if (change.Kind == talvik::ListChangeKind::RowsChanged && change.FirstRow == 1
            && change.LastRow == talvik::JobBlockRows)
            written.Set();
    });
    talvik::ServiceAccess access = service.Access("auto", "zh");
    access.Limits.TransferTimeoutMs = 60000;
    auto job = std::make_unique<talvik::TranslationJob>();
    if (job->Start(list, access) != talvik::JobStart::Started)
        return -1;

    bool ready = false;
    switch (scene) {
    case StopScene::HeldRequest:
    case StopScene::StalledBody:
        ready = service.WaitForHeld(1, 60s);
        break;
    case StopScene::Pause:
        // Well inside the pause of a second that follows the first block.
        ready = written.WaitFor(60s);
        std::this_thread::sleep_for(100ms);
        break;
    case StopScene::RetryWait:
        // Well inside the wait of a second before the block is sent again.
        ready = service.WaitForRequests(1, 60s);
        std::this_thread::sleep_for(100ms);
        break;
    }
    const auto start = BenchClock::now();
    if (destroy)
        job.reset();
    else
        job->StopTranslation();
    const double latency = MillisecondsSince(start);
    list->SetListener(nullptr);
    return ready ? latency : -1;
}

bool MeasureStop()
{
    double worst = 0;
    for (const StopScene scene : { StopScene::HeldRequest, StopScene::StalledBody, StopScene::Pause,
             StopScene::RetryWait }) {
        for (const bool destroy : { false, true }) {
            std::vector<double> latencies;
            for (int round = 0; round < StopRounds; ++round) {
                const double latency = StopLatency(scene, destroy);
                if (latency < 0) {
                    std::fprintf(
                        stderr, "stop in %s: the scene could not be set up\n", SceneName(scene));
                    return false;
                }
                latencies.push_back(latency);
            }
            const double most = *std::max_element(latencies.begin(), latencies.end());
            worst = std::max(worst, most);
            std::printf("stop_%s_%s_median_ms %.2f max_ms %.2f\n", SceneName(scene),
                destroy ? "destroy" : "stop", Median(latencies), most);
        }
    }
    std::printf("RATIO stop_latency_ms %.2f target 100\n", worst);
    return true;
}

} // namespace

int main()
{
    const BenchNetwork network;
    if (!network.Ready())
        return 1;
    return MeasureThroughput() && MeasurePace() && MeasureMemoryRerun() && MeasureStop() ? 0 : 1;
}
