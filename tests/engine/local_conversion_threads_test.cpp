// Converters made and used on several threads at once, one per thread.
#include "engine/conversion/LocalConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace talvik {
namespace {

const std::vector<std::string> Names = { "長安十二時辰 第01集.mkv", "头发.jpg", "東京タワー.jpg",
    "Война и мир.epub", "Beyoncé.mp3", "（完整版）演唱会.mp4", "plain.txt", "서울 여행.mov" };

// Each call makes its own converter, so no converter is shared between threads. A failed Make
// returns its error as a one-element list, which then fails the comparison with that message.
std::vector<std::string> ConvertAll(LocalTarget target, int rounds)
{
    std::vector<std::string> converted;
    auto converter = LocalConverter::Make(target);
    if (!converter)
        return { converter.Error() };
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& name : Names)
            converted.push_back(converter.Value().Convert(name).value_or("<not converted>"));
    }
    return converted;
}

TEST(LocalConversionThreads, ConvertersOnSeveralThreadsGiveWhatOneGives)
{
    const std::vector<LocalTarget> targets = { LocalTarget::Simplified, LocalTarget::Traditional,
        LocalTarget::Latin, LocalTarget::Latin, LocalTarget::Simplified, LocalTarget::Traditional };
    std::vector<std::vector<std::string>> results(targets.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < targets.size(); ++i)
        threads.emplace_back([&, i] { results[i] = ConvertAll(targets[i], 50); });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(results[i], ConvertAll(targets[i], 50)) << "thread " << i;
    // results[2] is a Latin run, and its first entry is the first name in Names.
    EXPECT_EQ(results[2].at(0), "chang an shi er shi chen di 01 ji.mkv");
    EXPECT_EQ(results[3].at(2), "toukyou tawaa.jpg");
    // results[1] is a Traditional run, and entry 1 is 头发.jpg.
    EXPECT_EQ(results[1].at(1), "頭髮.jpg");
}

} // namespace
} // namespace talvik
