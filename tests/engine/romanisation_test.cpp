// The fast romanisation against ICU's own "Any-Latin; Latin-ASCII", called directly.
#include "engine/conversion/IcuTransliterator_p.h"
#include "engine/conversion/Romanisation_p.h"
#include "support/ResultChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <vector>

namespace talvik {
namespace {

// ICU's transliterator as any caller of ICU would use it: the reference.
class IcuLatin {
public:
    IcuLatin()
    {
        auto opened = OpenTransliterator("Any-Latin; Latin-ASCII");
        EXPECT_RESULT(opened);
        if (opened)
            Transliterator = std::move(opened).Value();
    }

    std::string Convert(const std::string& utf8) const
    {
        return FromIcuText(Transliterated(*Transliterator, ToIcuText(utf8)));
    }

private:
    IcuTransliterator Transliterator;
};

Romanisation MakeRomanisation()
{
    auto made = Romanisation::Make();
    EXPECT_RESULT(made);
    return std::move(made).Value();
}

std::string Utf8Of(const std::u32string& text)
{
    icu::UnicodeString icu;
    for (const char32_t c : text)
        icu.append(static_cast<UChar32>(c));
    return FromIcuText(icu);
}

class RomanisationAgainstIcu : public testing::Test {
protected:
    // Compares one name; returns false (after a failure naming it) when they differ.
    bool Same(const std::string& name)
    {
        const std::string expected = Icu.Convert(name);
        const std::string fast = Fast.Convert(name);
        EXPECT_EQ(fast, expected) << "name: " << name;
        return fast == expected;
    }

    IcuLatin Icu;
    Romanisation Fast = MakeRomanisation();
};

// Real file names, with what ICU makes of them (checked here against ICU too).
struct NameCase {
    std::string Name;
    std::string Latin;
};

class RealNames : public testing::TestWithParam<NameCase> { };

TEST_P(RealNames, ComeOutAsIcuWritesThem)
{
    IcuLatin icu;
    Romanisation fast = MakeRomanisation();
    EXPECT_EQ(icu.Convert(GetParam().Name), GetParam().Latin);
    EXPECT_EQ(fast.Convert(GetParam().Name), GetParam().Latin);
}

INSTANTIATE_TEST_SUITE_P(Chinese, RealNames,
    testing::Values(NameCase { "周杰伦 - 七里香.mp3", "zhou jie lun - qi li xiang.mp3" },
        NameCase { "[周杰倫] 晴天.flac", "[zhou jie lun] qing tian.flac" },
        NameCase { "长安十二时辰 第01集.mkv", "zhang an shi er shi chen di01ji.mkv" },
        NameCase { "我的照片2023.jpg", "wo de zhao pian2023.jpg" },
        NameCase { "重庆火锅.png", "chong qing huo guo.png" },
        NameCase { "重要文件.docx", "zhong yao wen jian.docx" },
        NameCase { "西藏文化.pdf", "xi zang wen hua.pdf" },
        NameCase { "（完整版）演唱会.mp4", "(wan zheng ban) yan chang hui.mp4" },
        // Latin-ASCII has no ASCII for these brackets: they stay.
        NameCase { "【高清】新闻联播.ts", "【gao qing】 xin wen lian bo.ts" },
        NameCase { "README中文版.md", "README zhong wen ban.md" }, NameCase { "绿色", "lu se" }));

INSTANTIATE_TEST_SUITE_P(Japanese, RealNames,
    testing::Values(NameCase { "東京タワー.jpg", "dong jingtawa.jpg" },
        NameCase { "ラーメン.txt", "ramen.txt" }, NameCase { "さっぽろ 2019", "sapporo 2019" },
        NameCase { "ひらがなとカタカナ", "hiraganatokatakana" },
        // Small tsu, long vowels, n before a vowel.
        NameCase { "ちょっと", "chotto" }, NameCase { "シャッター", "shatta" },
        NameCase { "コーヒー", "kohi" }, NameCase { "ほんや", "hon'ya" }));

INSTANTIATE_TEST_SUITE_P(Other, RealNames,
    testing::Values(NameCase { "Москва.txt", "Moskva.txt" },
        NameCase { "Война и мир.epub", "Vojna i mir.epub" }, NameCase { "Ольга.doc", "Ol'ga.doc" },
        NameCase { "Щука.txt", "Suka.txt" }, NameCase { "Чайковский", "Cajkovskij" },
        NameCase { "ЁЛКА", "ELKA" }, NameCase { "Ελλάδα.jpg", "Ellada.jpg" },
        NameCase { "서울 여행.mov", "seoul yeohaeng.mov" },
        NameCase { "Beyoncé - Déjà vu.mp3", "Beyonce - Deja vu.mp3" },
        NameCase { "plain name-01 (copy).txt", "plain name-01 (copy).txt" }));

TEST_F(RomanisationAgainstIcu, TakesTheFastWayForHanWithThisIcu)
{
    EXPECT_TRUE(Fast.FastHan());
}

TEST_F(RomanisationAgainstIcu, AgreesOnEveryCharacterAloneAndBetweenOthers)
{
    // Every character of the first three planes alone, after Han and between Latin letters:
    // whatever table the fast way builds, it must build it right.
    std::size_t differing = 0;
    for (UChar32 c = 0x80; c < 0x30000 && differing < 10; ++c) {
        if (U_IS_SURROGATE(c) || u_charType(c) == U_UNASSIGNED)
            continue;
        const std::string one = Utf8Of(std::u32string(1, static_cast<char32_t>(c)));
        for (const std::string& name : { one, "中" + one, "a" + one + "b" }) {
            if (!Same(name))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}

// Characters the generated names are made of: each pool is one kind of character that meets
// the others in real names.
const std::vector<std::u32string>& Pools()
{
    static const std::vector<std::u32string> pools = {
        U"中国重庆藏文沈阳秘鲁頭髮乾燥的了一二三長安時辰第集周杰倫七里香东京庆鲁阳绿呣欸",
        U"ひらがなさっぽろっーゃゅょぁんをゑゔ",
        U"カタカナラーメンッヴァィンヲヶヵ・",
        U"МоскваОльгаЩукаьъЁёЙй",
        U"abcXYZ019 .-_[]()'",
        U"。，、（）【】《》「」『』！？：；…—·～　１２Ａｚ",
        U"éüçñÆßøĳÅŁ",
        U"Ελλάδαάΐ",
        U"가나다한국어각",
        U"\u0301\u0308\u0304\u200B\u200D\uFE0F",
        U"々〆〇〻豈兀⼀⺀㈠㊀㍻㋀\U00020000\U0002A6D6",
        U"ｱｶﾞﾝｰﾟｯ",
        U"אבגعربيतथไทย😀",
        U"’“”«»¿¡©®™°±×÷€£¥",
        U"\t\x7f\uFFFD\uE000\u0378\U0001F600",
    };
    return pools;
}

std::string GeneratedName(std::mt19937& random)
{
    const std::vector<std::u32string>& pools = Pools();
    std::u32string name;
    const std::size_t length = 1 + random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
        const std::u32string& pool = pools[random() % pools.size()];
        // Runs of one pool now and then, as real names have words.
        const std::size_t run = 1 + (random() % 4 == 0 ? random() % 4 : 0);
        for (std::size_t j = 0; j < run; ++j)
            name += pool[random() % pool.size()];
    }
    return Utf8Of(name);
}

TEST_F(RomanisationAgainstIcu, AgreesOnGeneratedNames)
{
    for (const std::uint32_t seed : { 1u, 2u, 3u }) {
        std::mt19937 random(seed);
        std::size_t differing = 0;
        for (int i = 0; i < 20000 && differing < 10; ++i) {
            if (!Same(GeneratedName(random)))
                ++differing;
        }
        EXPECT_EQ(differing, 0u) << "seed " << seed;
    }
}

TEST_F(RomanisationAgainstIcu, AgreesWhateverTheOrderOfNames)
{
    // The fast way learns as it goes: a fresh object and one that has seen many names agree.
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back(GeneratedName(random));
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        Fast.Convert(*name);
    Romanisation fresh = MakeRomanisation();
    for (const std::string& name : names)
        ASSERT_EQ(fresh.Convert(name), Fast.Convert(name)) << "name: " << name;
}

} // namespace
} // namespace talvik
