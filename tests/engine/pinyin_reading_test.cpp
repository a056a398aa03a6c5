// Chinese read by words in "拼音/罗马字(本地)", and the styles it writes them in.
#include "engine/conversion/LocalConversion.h"
#include "support/Romanised.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

using test::Romanised;

struct Reading {
    std::string Name;
    std::string Latin;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading)
{
    return out << reading.Name;
}

// Each row a reading of a character that has several, as its word wants it; the character is
// named after the row.
class WordReadings : public testing::TestWithParam<Reading> { };

TEST_P(WordReadings, ReadEachCharacterAsItsWordDoes)
{
    EXPECT_EQ(Romanised(GetParam().Name), GetParam().Latin);
}

INSTANTIATE_TEST_SUITE_P(Polyphonic, WordReadings,
    testing::Values(Reading { "银行行长", "yin hang hang zhang" }, // 行 háng, 长 zhǎng
        Reading { "行业", "hang ye" }, Reading { "一行", "yi hang" }, // 行 háng
        Reading { "长沙", "chang sha" }, Reading { "长大", "zhang da" }, // 长
        Reading { "重庆", "chong qing" }, Reading { "重新", "chong xin" },
        Reading { "重要", "zhong yao" }, // 重
        Reading { "音乐", "yin yue" }, Reading { "快乐", "kuai le" }, // 乐
        Reading { "还是", "hai shi" }, Reading { "还钱", "huan qian" }, // 还
        Reading { "觉得", "jue de" }, Reading { "睡觉", "shui jiao" }, // 觉, 得
        Reading { "得到", "de dao" }, // 得
        Reading { "地方", "di fang" }, // 地
        Reading { "朝阳", "chao yang" }, // 朝
        Reading { "首都", "shou du" }, Reading { "都是", "dou shi" }, // 都
        Reading { "暖和", "nuan huo" }, Reading { "和平", "he ping" }, // 和
        Reading { "调整", "tiao zheng" }, Reading { "调查", "diao cha" }, // 调
        Reading { "着急", "zhao ji" }, Reading { "看着", "kan zhe" }, // 着
        Reading { "了解", "liao jie" }, Reading { "好了", "hao le" }, // 了
        Reading { "数数", "shu shu" })); // 数

// Characters outside any word keep their most common reading.
INSTANTIATE_TEST_SUITE_P(Alone, WordReadings,
    testing::Values(Reading { "行 长 重 乐 还 得 觉 地 朝 都 着 了 调",
        "xing chang zhong le hai de jue di chao dou zhe le tiao" }));

// Names in traditional characters are read by the same words.
INSTANTIATE_TEST_SUITE_P(Traditional, WordReadings,
    testing::Values(Reading { "銀行行長", "yin hang hang zhang" }, Reading { "長沙", "chang sha" },
        Reading { "長安十二時辰", "chang an shi er shi chen" }));

// Words with the letters, digits and punctuation of a real name around them.
INSTANTIATE_TEST_SUITE_P(InNames, WordReadings,
    testing::Values(Reading { "周杰伦 - 七里香", "zhou jie lun - qi li xiang" },
        Reading { "我的照片2023", "wo de zhao pian 2023" },
        Reading { "README中文版", "README zhong wen ban" },
        Reading { "[周杰倫] 晴天", "[zhou jie lun] qing tian" },
        Reading { "（完整版）演唱会", "(wan zheng ban) yan chang hui" },
        Reading { "【高清】新闻联播", "[gao qing] xin wen lian bo" },
        Reading { "你好，世界", "ni hao, shi jie" }, Reading { "银行　报告", "yin hang bao gao" }));

// Readings that differ in their tone alone, and how tone marks sit.
class TonedReadings : public testing::TestWithParam<Reading> { };

TEST_P(TonedReadings, CarryTheToneOfTheWord)
{
    EXPECT_EQ(Romanised(GetParam().Name, PinyinStyle::Tones), GetParam().Latin);
}

INSTANTIATE_TEST_SUITE_P(Tones, TonedReadings,
    testing::Values(Reading { "银行行长", "yínháng hángzhǎng" }, Reading { "为了", "wèile" },
        Reading { "因为", "yīnwèi" }, // 为
        Reading { "中国", "zhōngguó" }, Reading { "中奖", "zhòngjiǎng" }, // 中
        Reading { "好人", "hǎorén" }, Reading { "爱好", "àihào" }, // 好
        Reading { "多少", "duōshǎo" }, Reading { "少年", "shàonián" }, // 少
        Reading { "发现", "fāxiàn" }, // 发
        Reading { "数学", "shùxué" }, // 数
        Reading { "觉得", "juéde" }, Reading { "着急", "zháojí" }, // the neutral tone
        Reading { "绿色", "lǜsè" }, // ü
        Reading { "刘欧", "liú ōu" }, Reading { "手", "shǒu" })); // the o of ou

// One name in each style.
struct Styled {
    std::string Name;
    PinyinStyle Style;
    std::string Latin;
};

class Styles : public testing::TestWithParam<Styled> { };

TEST_P(Styles, WriteTheWordsAsTheStyleSays)
{
    EXPECT_EQ(Romanised(GetParam().Name, GetParam().Style), GetParam().Latin);
}

INSTANTIATE_TEST_SUITE_P(EachStyle, Styles,
    testing::Values(Styled { "银行行长", PinyinStyle::Spaced, "yin hang hang zhang" },
        Styled { "银行行长", PinyinStyle::Joined, "yinhang hangzhang" },
        Styled { "银行行长", PinyinStyle::Title, "Yinhang Hangzhang" },
        Styled { "银行行长", PinyinStyle::Tones, "yínháng hángzhǎng" },
        // A syllable that starts with a vowel inside a joined word gets an apostrophe.
        Styled { "西安", PinyinStyle::Spaced, "xi an" },
        Styled { "西安", PinyinStyle::Joined, "xi'an" },
        Styled { "西安", PinyinStyle::Title, "Xi'an" },
        Styled { "西安", PinyinStyle::Tones, "xī'ān" },
        Styled { "绿色", PinyinStyle::Joined, "luse" },
        // Latin letters of the name keep their case.
        Styled { "README中文版", PinyinStyle::Title, "README Zhongwenban" }));

} // namespace
} // namespace talvik
