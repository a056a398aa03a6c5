// A whole translation run over 10,000 names against the local stand-in service, with the pauses
// and the per-row stop wait set to zero, beside plain libcurl GETs of the very same 100 block
// addresses in the same run, and beside the program's own request called on those blocks
// without the worker. The first difference is everything the program adds to the transfers;
// the second is the worker's own work: gathering the names, marking and writing the rows,
// matching the replies and reporting progress.
#include "engine/FileList.h"
#include "engine/TranslateRows.h"
#include "engine/TranslationBlock.h"
#include "engine/TranslationJob.h"
#include "service/Network.h"
#include "service/TranslateText.h"
#include "service/TranslateUrl.h"
#include "support/BenchClock.h"
#include "support/PlainGet.h"
#include "support/StandInService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using talvik::test::BenchClock;
using talvik::test::Median;
using talvik::test::MillisecondsSince;
using namespace std::chrono_literals;

constexpr std::size_t Names = 10000;
constexpr int Rounds = 7;

// Short Latin, CJK and mixed names, numbered; short enough that a block of 100 stays within
// the stand-in's limit on the request line.
std::vector<std::string> MakeNames()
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
    for (std::size_t i = 0; i < Names; ++i)
        names.push_back(Patterns[i % 10] + std::to_string(i / 10 + 1));
    return names;
}

std::vector<talvik::FileEntry> MakeEntries(const std::vector<std::string>& names)
{
    std::vector<talvik::FileEntry> entries;
    for (const std::string& name : names) {
        talvik::FileEntry& entry = entries.emplace_back();
        entry.Status = talvik::StatusNotTranslated;
        entry.Directory = "/bench";
        entry.OldName = name;
        entry.Extension = "jpg";
    }
    return entries;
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

bool MakeUrls(const talvik::ServiceAccess& access, const std::vector<std::string>& blocks,
    std::vector<std::string>& urls)
{
    for (const std::string& block : blocks) {
        std::string url;
        if (!talvik::BuildTranslateUrl(access, block, url))
            return false;
        urls.push_back(std::move(url));
    }
    return true;
}

// The same blocks through the program's request alone, without the worker around it.
bool RequestCalls(const talvik::ServiceAccess& access, const std::vector<std::string>& blocks)
{
    std::vector<talvik::TranslatedLine> lines;
    std::string failure;
    for (const std::string& block : blocks) {
        if (!talvik::TranslateLines(access, block, lines, failure)
            || lines.size() != talvik::JobBlockRows)
            return false;
    }
    return true;
}

std::size_t TranslatedRows(const talvik::FileList& list)
{
    std::size_t translated = 0;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const auto entry = list.Read(row);
        if (entry && entry->Status == talvik::StatusTranslated && !entry->TranslatedName.empty())
            ++translated;
    }
    return translated;
}

} // namespace

int main()
{
    talvik::NetworkScope network;
    if (!network.Ready()) {
        std::fprintf(stderr, "the HTTP library could not be set up\n");
        return 1;
    }
    talvik::test::StandInService service;
    const talvik::ServiceAccess access = service.Access("auto", "zh");
    const std::vector<std::string> names = MakeNames();
    const std::vector<std::string> blocks = MakeBlocks(names);
    std::vector<std::string> urls;
    if (!MakeUrls(access, blocks, urls)) {
        std::fprintf(stderr, "the request addresses could not be built\n");
        return 1;
    }

    talvik::JobTiming timing;
    timing.PauseBetweenRequests = 0ms;
    timing.PauseAfterLastRequest = 0ms;
    timing.StopCheckWait = 0ms;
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
        std::string body;
        for (const std::string& url : urls) {
            if (!talvik::test::PlainGet(url, body)
                || body.find("trans_result") == std::string::npos) {
                std::fprintf(stderr, "round %d: a plain request failed\n", round);
                return 1;
            }
        }
        plain.push_back(MillisecondsSince(start));

        start = BenchClock::now();
        if (!RequestCalls(access, blocks)) {
            std::fprintf(stderr, "round %d: a request call failed\n", round);
            return 1;
        }
        calls.push_back(MillisecondsSince(start));

        list->Replace(MakeEntries(names));
        const std::size_t requestsBefore = service.RequestCount();
        progress = 0;
        start = BenchClock::now();
        if (job.Start(list, access) != talvik::JobStart::Started || !job.WaitUntilDone(600s)) {
            std::fprintf(stderr, "round %d: the run did not start or end\n", round);
            return 1;
        }
        run.push_back(MillisecondsSince(start));

        const std::size_t translated = TranslatedRows(*list);
        const std::size_t requests = service.RequestCount() - requestsBefore;
        if (translated != Names || requests != urls.size() || progress != urls.size()) {
            std::fprintf(stderr, "round %d: %zu rows translated, %zu requests, %zu progress\n",
                round, translated, requests, progress.load());
            return 1;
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
    return 0;
}
