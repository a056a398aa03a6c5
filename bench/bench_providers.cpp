// Every translation provider through the translation job, against its stand-in on 127.0.0.1.
//
// Pace: a run of 1,000 short names at the provider's declared rate, with the program's real
// pauses, against what the rate itself costs: a pause between every two requests and the
// requests' own time (the same blocks sent through the provider without the job).
//
// Stop: the time from "停止" to the end of the run while the stand-in holds the run's request
// (it would answer after 60 s).
#include "TranslationBench.h"
#include "engine/store/FileList.h"
#include "engine/translation/JobPacing_p.h"
#include "engine/translation/TranslationBlock.h"
#include "engine/translation/TranslationJob.h"
#include "service/baidu/BaiduProvider.h"
#include "service/deepl/DeepLProvider.h"
#include "service/openai/OpenAiProvider.h"
#include "service/tencent/TencentProvider.h"
#include "support/BenchClock.h"
#include "support/JobDone.h"
#include "support/StandInDeepL.h"
#include "support/StandInOpenAi.h"
#include "support/StandInService.h"
#include "support/StandInTencent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using talvik::test::BenchClock;
using talvik::test::Median;
using talvik::test::MillisecondsSince;
using talvik::test::WaitUntilJobDone;
using namespace std::chrono_literals;

// A pace round translates 1,000 names. Pace reports the median of three rounds; stop reports the
// worst of five.
constexpr std::size_t PaceNames = 1000;
constexpr int PaceRounds = 3;
constexpr int StopRounds = 5;
// Every run, whether direct sends or the job, asks for English to Chinese.
const talvik::LanguagePair EnglishToChinese { "en", "zh" };

// One provider and its stand-in: how to make the provider, how many requests the stand-in has
// seen, and how to make the stand-in hold the next requests.
struct ProviderBench {
    // Builds a new provider on each call: MeasurePace calls it once, MeasureStop once per round.
    std::function<std::shared_ptr<const talvik::TranslationProvider>()> Make;
    std::function<std::size_t()> Requests;
    std::function<void()> HoldRequests;
    // Waits until the stand-in holds this many requests (those of earlier rounds stay held).
    std::function<bool(std::size_t)> WaitForHeld;
};

// The blocks a run sends, gathered by the run's own block.
std::vector<std::vector<talvik::ProviderName>> MakeBlocks(
    const talvik::TranslationProvider& provider, const std::vector<talvik::FileEntry>& entries)
{
    std::vector<std::vector<talvik::ProviderName>> blocks;
    talvik::TranslationBlock block(provider.Limits());
    // Replays how a run blocks its rows. Rows are prepared with 1-based numbers. The open block is
    // closed before a row that does not fit the provider's limits, or once it already holds
    // JobBlockRows rows, and that row then starts the next block.
    for (std::size_t at = 0; at < entries.size(); ++at) {
        talvik::BlockRow row = talvik::TranslationBlock::Prepare(at + 1, entries[at]);
        if (!block.Fits(row) || block.Size() == talvik::JobBlockRows) {
            blocks.push_back(block.Names());
            block.Clear();
        }
        block.Add(std::move(row));
    }
    // Adds the last, partly filled block; no entries give no blocks.
    if (block.Size() != 0)
        blocks.push_back(block.Names());
    return blocks;
}

bool MeasurePace(const char* name, const ProviderBench& bench)
{
    // One provider serves both the direct sends and the job in every round.
    const auto provider = bench.Make();
    const std::vector<talvik::FileEntry> entries = MakeEntries(MakeShortNames(PaceNames));
    const auto blocks = MakeBlocks(*provider, entries);
    // One pause falls between each two consecutive blocks, so 20 blocks carry 19 pauses. Each
    // pause is as long as RequestPause gives for the provider's declared rate.
    const double pauses = static_cast<double>(blocks.size() - 1)
        * static_cast<double>(talvik::RequestPause(provider->Limits().RequestsPerSecond).count());

    std::vector<double> ratios;
    std::vector<double> walls;
    auto list = std::make_shared<talvik::FileList>();
    // The program's own timing: nothing shortened.
    talvik::TranslationJob job;
    for (int round = 0; round < PaceRounds; ++round) {
        // The blocks are sent back to back through the provider, without the job or its pauses.
        // This round's time stands for the requests' own cost.
        const auto sendStart = BenchClock::now();
        for (const auto& block : blocks) {
            if (provider->Translate(block, EnglishToChinese).Failed()) {
                std::fprintf(stderr, "%s pace round %d: a request failed\n", name, round);
                return false;
            }
        }
        const double requests = MillisecondsSince(sendStart);

        // The rows are reset each round, so the job again finds all 1,000 names untranslated.
        list->Replace(entries);
        const std::size_t requestsBefore = bench.Requests();
        talvik::RunOrder order;
        order.Service = provider;
        order.Languages = EnglishToChinese;
        const auto start = BenchClock::now();
        // A run that does not start, or does not finish within 600 s, fails the bench.
        if (job.Start(list, std::move(order)) != talvik::JobStart::Started
            || !WaitUntilJobDone(job, 600s)) {
            std::fprintf(stderr, "%s pace round %d: the run did not start or end\n", name, round);
            return false;
        }
        const double wall = MillisecondsSince(start);
        if (TranslatedRows(*list) != PaceNames
            || bench.Requests() - requestsBefore != blocks.size()) {
            std::fprintf(stderr, "%s pace round %d: not every row was translated\n", name, round);
            return false;
        }
        walls.push_back(wall);
        // Wall time over the rate's own cost: 2,100 ms against 1,900 ms of pauses and 100 ms of
        // requests gives 1.05, the target.
        ratios.push_back(wall / (pauses + requests));
    }
    std::printf("provider_%s_requests %zu at %d a second\n", name, blocks.size(),
        provider->Limits().RequestsPerSecond);
    std::printf("provider_%s_wall_median_ms %.1f\n", name, Median(walls));
    std::printf("RATIO provider_wall_vs_rate_limit_%s %.4f target 1.05\n", name, Median(ratios));
    return true;
}

bool MeasureStop(const char* name, const ProviderBench& bench)
{
    std::vector<double> latencies;
    for (int round = 0; round < StopRounds; ++round) {
        bench.HoldRequests();
        auto list = std::make_shared<talvik::FileList>();
        list->Replace(MakeEntries(MakeShortNames(250)));
        talvik::TranslationJob job;
        talvik::RunOrder order;
        order.Service = bench.Make();
        order.Languages = EnglishToChinese;
        if (job.Start(list, std::move(order)) != talvik::JobStart::Started
            || !bench.WaitForHeld(static_cast<std::size_t>(round) + 1)) {
            std::fprintf(stderr, "%s stop round %d: no request was held\n", name, round);
            return false;
        }
        // Only the StopTranslation call is timed, starting from the moment the request is known to
        // be held.
        const auto start = BenchClock::now();
        job.StopTranslation();
        latencies.push_back(MillisecondsSince(start));
    }
    // The worst of the five rounds is what gets measured against the 100 ms target; the median is
    // printed beside it.
    const double most = *std::max_element(latencies.begin(), latencies.end());
    std::printf("provider_%s_stop_median_ms %.2f\n", name, Median(latencies));
    std::printf("RATIO provider_stop_latency_ms_%s %.2f target 100\n", name, most);
    return true;
}

} // namespace

int main()
{
    const BenchNetwork network;
    if (!network.Ready())
        return 1;

    talvik::test::StandInService baidu;
    talvik::test::StandInOpenAi openAi;
    talvik::test::StandInTencent tencent;
    talvik::test::StandInDeepL deepL;
    // Held requests are answered after 60 s at most, so a stop that waited for the answer would
    // take about that long.
    for (talvik::test::StandInHost* host : { &openAi.Server(), &tencent.Server(), &deepL.Server() })
        host->SetHoldLimit(60s);
    baidu.SetHoldLimit(60s);

    const std::pair<const char*, ProviderBench> benches[] = {
        { "baidu",
            { [&] {
                 talvik::ServiceAccess access = baidu.Access("en", "zh");
                 // A higher plan: 10 requests a second of up to 6,000 characters.
                 access.RequestsPerSecond = 10;
                 access.CharactersPerRequest = 6000;
                 return std::make_shared<talvik::BaiduProvider>(access);
             },
                [&] { return baidu.RequestCount(); },
                [&] {
                    baidu.SetAnswer(
                        talvik::test::StandInAnswer::Of(talvik::test::StandInKind::Hold));
                },
                [&](std::size_t held) { return baidu.WaitForHeld(held, 60s); } } },
        { "openai",
            { [&] {
                 talvik::OpenAiSettings settings;
                 settings.Url = openAi.BaseUrl();
                 settings.Model = talvik::test::StandInOpenAi::Model;
                 settings.Key = openAi.Key();
                 settings.RequestsPerSecond = 10;
                 return std::make_shared<talvik::OpenAiProvider>(settings);
             },
                [&] { return openAi.Server().RequestCount(); },
                [&] {
                    openAi.Answers().Set(
                        talvik::test::OpenAiAnswer::Of(talvik::test::OpenAiAnswerKind::Hold));
                },
                [&](std::size_t held) { return openAi.Server().WaitForHeld(held, 60s); } } },
        { "tencent",
            { [&] {
                 // Tencent and DeepL set no rate here, so their pace uses whatever rate their
                 // providers' Limits give.
                 talvik::TencentSettings settings;
                 settings.SecretId = talvik::test::StandInTencent::SecretId;
                 settings.SecretKey = talvik::test::StandInTencent::SecretKey;
                 settings.Url = tencent.Url();
                 return std::make_shared<talvik::TencentProvider>(settings);
             },
                [&] { return tencent.Server().RequestCount(); },
                [&] {
                    tencent.Answers().Set(
                        talvik::test::TencentAnswer::Of(talvik::test::TencentAnswerKind::Hold));
                },
                [&](std::size_t held) { return tencent.Server().WaitForHeld(held, 60s); } } },
        { "deepl",
            { [&] {
                 talvik::DeepLSettings settings;
                 settings.Key = talvik::test::StandInDeepL::FreeKey;
                 settings.Url = deepL.BaseUrl();
                 return std::make_shared<talvik::DeepLProvider>(settings);
             },
                [&] { return deepL.Server().RequestCount(); },
                [&] {
                    deepL.Answers().Set(
                        talvik::test::DeepLAnswer::Of(talvik::test::DeepLAnswerKind::Hold));
                },
                [&](std::size_t held) { return deepL.Server().WaitForHeld(held, 60s); } } },
    };
    for (const auto& [name, bench] : benches) {
        if (!MeasurePace(name, bench))
            return 1;
    }
    // The first failing provider ends the bench with status 1.
    for (const auto& [name, bench] : benches) {
        if (!MeasureStop(name, bench))
            return 1;
    }
    return 0;
}
