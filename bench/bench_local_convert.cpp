// Converting a million realistic file names on one core with each local target: Traditional to
// Simplified and back through OpenCC, and Latin letters through the romanisation (Chinese read by
// words, Japanese through MeCab). ICU's own "Any-Latin; Latin-ASCII" is measured in the same run
// as the baseline, and where its time goes: opening it, its first call, Any-Latin and Latin-ASCII
// apart, and Han-Latin alone on Chinese names. The romanisation must still match it on the names
// of the other scripts. The dictionaries' load is measured first, in a process that has loaded
// none.
#include "engine/conversion/IcuTransliterator_p.h"
#include "engine/conversion/LocalConversion.h"
#include "engine/conversion/PinyinDictionary_p.h"
#include "support/BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using talvik::test::BenchClock;
using talvik::test::Median;
using talvik::test::MicrosecondsSince;

constexpr std::size_t Names = 1000000;
constexpr int Rounds = 3;
constexpr std::size_t IcuSample = 100000;

using Words = std::vector<std::string>;

const Words Traditional = { "長安十二時辰", "周杰倫", "七里香", "演唱會", "頭髮", "電影", "檔案",
    "照片", "計畫書", "鑽石項鍊", "臺灣", "風景", "國語", "經典歌曲", "學習資料", "會議記錄",
    "報告", "畢業典禮", "無間道", "鄧麗君", "夜來香", "乾燥花", "後來", "雲端備份" };
const Words Simplified = { "长安十二时辰", "周杰伦", "七里香", "演唱会", "头发", "电影", "文件",
    "照片", "计划书", "台湾", "风景", "国语", "经典歌曲", "学习资料", "会议记录", "报告",
    "重庆火锅", "理发店", "皇后", "面条", "西藏文化", "我的视频", "新建文件夹", "绿色" };
const Words Japanese = { "東京タワー", "ラーメン", "さっぽろ", "ひらがな", "日本語の本", "写真",
    "旅行", "アニメ", "第1話", "新しいフォルダー", "ちびまる子ちゃん", "おはよう", "ドラえもん",
    "京都の桜", "スクリーンショット" };
const Words Russian = { "Москва", "Война и мир", "Ольга", "документ", "фото", "отчёт", "музыка",
    "Песня", "Санкт-Петербург", "Новая папка", "лето", "Чайковский" };
const Words Latin = { "report", "IMG_", "holiday", "final", "draft", "Beyoncé", "café", "Track",
    "Vacation", "DSC", "Screenshot", "Quarterly report", "résumé", "Projekt Übersicht", "naïve",
    "backup" };
const Words Brackets
    = { "[1080p]", "(1)", "【高清】", "（完整版）", "《", "》", "[HD]", "(copy)", "「", "」" };
const Words Extensions
    = { ".mp3", ".mkv", ".jpg", ".txt", ".docx", ".pdf", ".flac", ".png", ".mp4", "" };

template <typename Random> const std::string& Pick(const Words& words, Random& random)
{
    return words[random() % words.size()];
}

// One name: one or two words of one language (now and then with a Latin word), maybe a number
// and brackets, and an extension.
template <typename Random> std::string MakeName(Random& random)
{
    static const Words* const Languages[]
        = { &Traditional, &Traditional, &Simplified, &Simplified, &Japanese, &Russian, &Latin };
    const Words& language = *Languages[random() % std::size(Languages)];
    std::string name;
    if (random() % 5 == 0)
        name += Pick(Brackets, random) + " ";
    name += Pick(language, random);
    if (random() % 3 == 0)
        name += (random() % 2 ? " " : "_") + Pick(language, random);
    if (random() % 6 == 0)
        name += " " + Pick(Latin, random);
    switch (random() % 4) {
    case 0:
        name += " " + std::to_string(random() % 100);
        break;
    case 1:
        name += "_" + std::to_string(2000 + random() % 25);
        break;
    case 2:
        name += " " + Pick(Brackets, random);
        break;
    default:
        break;
    }
    return name + Pick(Extensions, random);
}

struct Run {
    double MakeMilliseconds = 0;
    std::vector<double> MicrosecondsPerName;
    std::size_t OutputBytes = 0;
};

Run Measure(talvik::LocalTarget target, const std::vector<std::string>& names)
{
    Run run;
    const auto madeAt = BenchClock::now();
    auto converter = talvik::LocalConverter::Make(target);
    run.MakeMilliseconds = MicrosecondsSince(madeAt) / 1000;
    if (!converter) {
        std::fprintf(stderr, "%s\n", converter.Error().c_str());
        return run;
    }
    for (int round = 0; round < Rounds; ++round) {
        std::size_t bytes = 0;
        const auto start = BenchClock::now();
        for (const std::string& name : names)
            bytes += converter.Value().Convert(name).value_or(std::string()).size();
        run.MicrosecondsPerName.push_back(
            MicrosecondsSince(start) / static_cast<double>(names.size()));
        run.OutputBytes = bytes;
    }
    return run;
}

// Whether the name has Han characters or kana (their bytes start with E3 to E9 in UTF-8; the
// benchmark's other names have none of those).
bool IsChineseOrJapanese(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xE3 && byte <= 0xE9;
    });
}

// The dictionaries' load at the first local run: the word readings and MeCab's dictionary with
// the first converter of "拼音/罗马字(本地)", OpenCC's with the first of each Chinese target.
int MeasureLoad()
{
    // Taken apart: the table of word readings first, then the rest of the first converter
    // (MeCab's dictionary, ICU's transliterators).
    const auto wordsAt = BenchClock::now();
    const talvik::PinyinDictionary& words = talvik::PinyinDictionary::Get();
    const double wordsMilliseconds = MicrosecondsSince(wordsAt) / 1000;
    const auto latinAt = BenchClock::now();
    auto latin = talvik::LocalConverter::Make(talvik::LocalTarget::Latin);
    const double latinMilliseconds = MicrosecondsSince(latinAt) / 1000;
    if (!latin || !words.Find("银行")) {
        std::fprintf(stderr, "%s\n", latin ? "no word readings" : latin.Error().c_str());
        return 1;
    }
    const auto againAt = BenchClock::now();
    auto again = talvik::LocalConverter::Make(talvik::LocalTarget::Latin);
    const double againMilliseconds = MicrosecondsSince(againAt) / 1000;
    const auto openccAt = BenchClock::now();
    auto simplified = talvik::LocalConverter::Make(talvik::LocalTarget::Simplified);
    const double openccMilliseconds = MicrosecondsSince(openccAt) / 1000;
    std::printf("pinyin_words_load_ms %.1f\n", wordsMilliseconds);
    std::printf("latin_first_make_after_words_ms %.1f\n", latinMilliseconds);
    std::printf("latin_second_make_ms %.1f\n", againMilliseconds);
    std::printf("simplified_make_ms %.1f\n", openccMilliseconds);
    std::printf(
        "RATIO local_dictionary_load_ms %.1f target 300\n", wordsMilliseconds + latinMilliseconds);
    return again && simplified ? 0 : 1;
}

std::string Icu(const icu::Transliterator& transliterator, const std::string& name)
{
    return talvik::FromIcuText(talvik::Transliterated(transliterator, talvik::ToIcuText(name)));
}

// Microseconds per name of one ICU transliterator over the names.
double IcuMicroseconds(const char* id, const std::vector<std::string>& names)
{
    auto transliterator = talvik::OpenTransliterator(id);
    if (!transliterator)
        return 0;
    Icu(*transliterator.Value(), names.front());
    std::size_t bytes = 0;
    const auto start = BenchClock::now();
    for (const std::string& name : names)
        bytes += Icu(*transliterator.Value(), name).size();
    const double microseconds = MicrosecondsSince(start) / static_cast<double>(names.size());
    return bytes > 0 ? microseconds : 0;
}

int IcuBaseline(const std::vector<std::string>& names, double& microsecondsPerName)
{
    const std::vector<std::string> sample(names.begin(), names.begin() + IcuSample);
    const auto openedAt = BenchClock::now();
    auto icu = talvik::OpenTransliterator("Any-Latin; Latin-ASCII");
    const double openMilliseconds = MicrosecondsSince(openedAt) / 1000;
    if (!icu) {
        std::fprintf(stderr, "%s\n", icu.Error().c_str());
        return 1;
    }
    const auto firstAt = BenchClock::now();
    Icu(*icu.Value(), "长安十二时辰");
    const double firstMilliseconds = MicrosecondsSince(firstAt) / 1000;

    auto latin = talvik::LocalConverter::Make(talvik::LocalTarget::Latin);
    if (!latin) {
        std::fprintf(stderr, "%s\n", latin.Error().c_str());
        return 1;
    }
    std::size_t differing = 0;
    std::size_t compared = 0;
    const auto start = BenchClock::now();
    for (const std::string& name : sample) {
        const std::string expected = Icu(*icu.Value(), name);
        const std::string romanised = latin.Value().Convert(name).value_or(std::string());
        // Chinese and Japanese are read by words now; the other scripts as ICU writes them.
        if (!IsChineseOrJapanese(name)) {
            ++compared;
            differing += romanised != expected;
        }
    }
    const double total = MicrosecondsSince(start);
    // Taken apart: the romanisation's own time on the same names, measured now.
    const auto fastAt = BenchClock::now();
    std::size_t bytes = 0;
    for (const std::string& name : sample)
        bytes += latin.Value().Convert(name).value_or(std::string()).size();
    const double fast = MicrosecondsSince(fastAt);
    microsecondsPerName = (total - fast) / static_cast<double>(sample.size());

    // A transliterator opened for each name, as a caller that keeps none would do.
    const std::size_t opened = 200;
    const auto eachAt = BenchClock::now();
    for (std::size_t i = 0; i < opened; ++i) {
        auto once = talvik::OpenTransliterator("Any-Latin; Latin-ASCII");
        if (once)
            bytes += Icu(*once.Value(), sample[i]).size();
    }
    const double openedEach = MicrosecondsSince(eachAt) / static_cast<double>(opened);

    std::vector<std::string> chinese;
    for (const std::string& name : sample) {
        if (chinese.size() < 20000 && !name.empty() && static_cast<unsigned char>(name[0]) >= 0xE4
            && static_cast<unsigned char>(name[0]) <= 0xE9)
            chinese.push_back(name);
    }
    std::printf("icu_open_ms %.1f\n", openMilliseconds);
    std::printf("icu_first_call_ms %.1f\n", firstMilliseconds);
    std::printf("icu_opened_for_each_name_us %.1f\n", openedEach);
    std::printf("icu_any_latin_latin_ascii_us_per_name %.2f\n", microsecondsPerName);
    std::printf("icu_any_latin_alone_us_per_name %.2f\n", IcuMicroseconds("Any-Latin", sample));
    std::printf("icu_latin_ascii_alone_us_per_name %.2f\n", IcuMicroseconds("Latin-ASCII", sample));
    std::printf("chinese_names %zu\n", chinese.size());
    std::printf(
        "icu_han_latin_on_chinese_us_per_name %.2f\n", IcuMicroseconds("Hani-Latin", chinese));
    std::printf("icu_any_latin_latin_ascii_on_chinese_us_per_name %.2f\n",
        IcuMicroseconds("Any-Latin; Latin-ASCII", chinese));
    std::printf("icu_sample_names %zu\n", sample.size());
    std::printf("icu_compared_names_of_other_scripts %zu\n", compared);
    std::printf("romanised_unlike_icu %zu\n", differing);
    return differing == 0 && bytes > 0 ? 0 : 1;
}

} // namespace

int main()
{
    int failed = MeasureLoad();
    std::mt19937 random(20240512);
    std::vector<std::string> names;
    names.reserve(Names);
    for (std::size_t i = 0; i < Names; ++i)
        names.push_back(MakeName(random));
    std::printf("names %zu\n", names.size());
    for (std::size_t i = 0; i < 8; ++i)
        std::printf("example %s\n", names[i * 1000].c_str());

    double icuMicroseconds = 0;
    failed |= IcuBaseline(names, icuMicroseconds);

    struct Target {
        talvik::LocalTarget Which;
        const char* Name;
    };
    for (const Target& target : { Target { talvik::LocalTarget::Simplified, "simplified" },
             Target { talvik::LocalTarget::Traditional, "traditional" },
             Target { talvik::LocalTarget::Latin, "pinyin" } }) {
        const Run run = Measure(target.Which, names);
        if (run.MicrosecondsPerName.empty()) {
            failed = 1;
            continue;
        }
        for (std::size_t round = 0; round < run.MicrosecondsPerName.size(); ++round)
            std::printf("round %zu: %s_us_per_name %.3f\n", round, target.Name,
                run.MicrosecondsPerName[round]);
        const double median = Median(run.MicrosecondsPerName);
        std::printf("%s_make_ms %.1f\n", target.Name, run.MakeMilliseconds);
        std::printf("%s_output_bytes %zu\n", target.Name, run.OutputBytes);
        std::printf("%s_us_per_name %.3f\n", target.Name, median);
        if (target.Which == talvik::LocalTarget::Latin && median > 0)
            std::printf("icu_vs_romanisation %.1f\n", icuMicroseconds / median);
        std::printf("RATIO offline_convert_us_per_name_%s %.3f target 10\n", target.Name, median);
    }
    return failed;
}
