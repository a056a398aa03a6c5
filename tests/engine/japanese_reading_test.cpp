// Japanese names in "拼音/罗马字(本地)": read with MeCab's dictionary, written in Hepburn romaji.
#include "engine/conversion/LocalConversion.h"
#include "support/Romanised.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

using test::Romanised;

struct Title {
    std::string Name;
    std::string Romaji;
};

std::ostream& operator<<(std::ostream& out, const Title& title)
{
    return out << title.Name;
}

class JapaneseTitles : public testing::TestWithParam<Title> { };

TEST_P(JapaneseTitles, AreReadInRomajiWordByWord)
{
    EXPECT_EQ(Romanised(GetParam().Name), GetParam().Romaji);
}

INSTANTIATE_TEST_SUITE_P(KanjiAndKana, JapaneseTitles,
    testing::Values(Title { "千と千尋の神隠し", "sen to chihiro no kamigakushi" },
        Title { "東京タワー夜景", "toukyou tawaa yakei" },
        Title { "魔女の宅急便", "majo no takkyuubin" },
        // The particle は is read wa; an auxiliary verb belongs to its verb.
        Title { "君の名は。", "kimi no na wa." }, Title { "食べました", "tabemashita" },
        Title { "ドラゴンボール第1話", "doragon booru dai 1 wa" }));

// Hepburn's spelling: long vowels doubled, small tsu, palatal syllables, halfwidth katakana.
INSTANTIATE_TEST_SUITE_P(Kana, JapaneseTitles,
    testing::Values(Title { "ラーメン", "raamen" }, Title { "ちょっと", "chotto" },
        Title { "シャッター", "shattaa" }, Title { "ヴァイオリン", "vaiorin" },
        Title { "ｶﾀｶﾅ", "katakana" }));

// Without kana, the same characters are Chinese.
INSTANTIATE_TEST_SUITE_P(
    NoKana, JapaneseTitles, testing::Values(Title { "東京夜景", "dong jing ye jing" }));

TEST(JapaneseStyles, CapitaliseEachWordForTitleAndChangeNothingElse)
{
    EXPECT_EQ(Romanised("千と千尋の神隠し", PinyinStyle::Title), "Sen To Chihiro No Kamigakushi");
    for (const PinyinStyle style : { PinyinStyle::Joined, PinyinStyle::Tones })
        EXPECT_EQ(Romanised("千と千尋の神隠し", style), "sen to chihiro no kamigakushi");
}

} // namespace
} // namespace talvik
