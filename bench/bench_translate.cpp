// One translation request of 100 realistic names against the local stand-in service, beside a
// plain libcurl GET of the very same address in the same run. Both open a new connection every
// time, as the program does; the difference is what the program adds: signing, encoding, its
// transfer settings and reading the reply.
#include "TranslationBench.h"
#include "service/HttpGet.h"
#include "service/ReplyReader.h"
#include "service/TranslateText.h"
#include "service/TranslateUrl.h"
#include "support/BenchClock.h"
#include "support/PlainGet.h"
#include "support/StandInService.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using talvik::test::BenchClock;
using talvik::test::Median;
using talvik::test::MicrosecondsSince;

constexpr int Names = 100;
constexpr int WarmUp = 20;
constexpr int Rounds = 400;

// Names as they turn up in download and photo folders: Latin with spaces and symbols, CJK, and
// both mixed; 20 patterns, numbered to make 100.
std::string NameBlock()
{
    static const char* const Patterns[] = {
        "Quarterly report (final) v",
        "会议纪要 2024-03-",
        "IMG_20230514_1830",
        "旅行照片 京都 #",
        "résumé & cover letter ",
        "Project Plan [draft] 50%+",
        "家庭相册_春节_",
        "Song - Artist (Live) ",
        "新建文件夹 (",
        "backup 2024-01-01 part ",
        "Meeting notes: budget/plan ",
        "年度预算 Q",
        "scan_0001 copy ",
        "发票 invoice no. ",
        "Screenshot 2024-05-06 at 10.42.",
        "readme (old) ",
        "课程表 第",
        "holiday_video~edit ",
        "Übersicht Straßen ",
        "照片 😀 ",
    };
    std::string block;
    for (int i = 0; i < Names; ++i)
        block += Patterns[i % 20] + std::to_string(i / 20 + 1) + "\r\n";
    return block;
}

} // namespace

int main()
{
    const BenchNetwork network;
    if (!network.Ready())
        return 1;
    talvik::test::StandInService service;
    const talvik::ServiceAccess access = service.Access("auto", "zh");
    const std::string block = NameBlock();
    const std::optional<std::string> built = talvik::BuildTranslateUrl(access, block);
    if (!built) {
        std::fprintf(stderr, "the request address could not be built\n");
        return 1;
    }
    const std::string& url = *built;

    std::vector<double> plain;
    std::vector<double> translate;
    std::vector<std::string> results;
    for (int round = 0; round < WarmUp + Rounds; ++round) {
        // Interleaved, with the order swapped every round, so that both see the same machine.
        double plainTime = 0;
        double translateTime = 0;
        bool plainOk = false;
        bool translateOk = false;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = BenchClock::now();
            if ((turn + round) % 2 == 0) {
                plainOk = talvik::test::PlainGet(url).has_value();
                plainTime = MicrosecondsSince(start);
            } else {
                translateOk = talvik::TranslateText(access, block, results);
                translateTime = MicrosecondsSince(start);
            }
        }
        if (!plainOk || !translateOk || results.size() != Names) {
            std::fprintf(stderr, "round %d failed: plain %d, translate %d (%s)\n", round, plainOk,
                translateOk, results.empty() ? "" : results.back().c_str());
            return 1;
        }
        if (round >= WarmUp) {
            plain.push_back(plainTime);
            translate.push_back(translateTime);
        }
    }

    // Reading the reply on its own, to show how much of the difference it accounts for.
    const talvik::HttpReply reply = talvik::HttpGet(url, talvik::HttpLimits());
    std::vector<double> reading;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = BenchClock::now();
        const talvik::TranslationReply read = talvik::ReadReply(reply.Body);
        reading.push_back(MicrosecondsSince(start));
        if (!read.IsTranslated()) {
            std::fprintf(stderr, "the reply could not be read: %s\n", read.Failure.c_str());
            return 1;
        }
    }

    const double plainMedian = Median(plain);
    const double translateMedian = Median(translate);
    std::printf("names %d\n", Names);
    std::printf("block_bytes %zu\n", block.size());
    std::printf("url_bytes %zu\n", url.size());
    std::printf("rounds %d\n", Rounds);
    std::printf("plain_curl_median_us %.1f\n", plainMedian);
    std::printf("translate_median_us %.1f\n", translateMedian);
    std::printf("reply_bytes %zu\n", reply.Body.size());
    std::printf("read_reply_median_us %.1f\n", Median(reading));
    std::printf("RATIO translate_vs_plain_curl %.3f target 1.1\n", translateMedian / plainMedian);
    return 0;
}
