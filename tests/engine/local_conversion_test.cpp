/*
 * Tests LocalConverter for the Simplified, Traditional and Latin targets. Table cases run through
 * one parameterised test that makes a converter for each case and compares the text Convert gives,
 * with "<not converted>" standing for an empty optional. Other tests check edge input: empty text,
 * every ASCII byte, an embedded NUL and bytes that are not UTF-8. A seeded random test checks that
 * Latin output is printable ASCII or the unchanged name. The rest check that Make, when OpenCC,
 * MeCab or ICU data is missing, gives an error naming the package to install and the path it
 * looked in.
 */
#include "app/ConfigFile.h"
#include "engine/conversion/IcuTransliterator_p.h"
#include "engine/conversion/LocalConversion.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {
namespace {

// Makes a converter with default options and records a test failure if Make fails. The Value call
// still runs after a failure.
LocalConverter MakeConverter(LocalTarget target)
{
    auto made = LocalConverter::Make(target);
    EXPECT_RESULT(made);
    return std::move(made).Value();
}

// One row of a parameterised case: the target, the input name and the exact UTF-8 text expected
// back.
struct ConversionCase {
    LocalTarget Target;
    std::string Name;
    std::string Converted;
};

class RealNameConversion : public testing::TestWithParam<ConversionCase> { };

// The converted text, or "<not converted>".
std::string Converted(LocalConverter& converter, std::string_view name)
{
    // An empty optional becomes a marker that no real name equals, so a refused name fails
    // EXPECT_EQ with a readable message.
    return converter.Convert(name).value_or("<not converted>");
}

TEST_P(RealNameConversion, GivesTheConvertedName)
{
    // A fresh converter per case keeps state from one conversion out of the next.
    LocalConverter converter = MakeConverter(GetParam().Target);
    EXPECT_EQ(Converted(converter, GetParam().Name), GetParam().Converted);
}

INSTANTIATE_TEST_SUITE_P(TraditionalToSimplified, RealNameConversion,
    testing::Values(ConversionCase { LocalTarget::Simplified, "長安十二時辰 第01集.mkv",
                        "长安十二时辰 第01集.mkv" },
        ConversionCase { LocalTarget::Simplified, "周杰倫 - 七里香.mp3", "周杰伦 - 七里香.mp3" },
        ConversionCase { LocalTarget::Simplified, "頭髮.jpg", "头发.jpg" },
        ConversionCase { LocalTarget::Simplified, "臺灣風景.mp4", "台湾风景.mp4" },
        ConversionCase { LocalTarget::Simplified, "無間道 (2002).mkv", "无间道 (2002).mkv" },
        // Phrases: 畫 alone is 画 and 鍊 alone is 炼.
        ConversionCase { LocalTarget::Simplified, "計畫書.docx", "计划书.docx" },
        ConversionCase { LocalTarget::Simplified, "鑽石項鍊.png", "钻石项链.png" },
        ConversionCase { LocalTarget::Simplified, "畫", "画" },
        ConversionCase { LocalTarget::Simplified, "鍊", "炼" },
        ConversionCase { LocalTarget::Simplified, "电影.mp4", "电影.mp4" }));

INSTANTIATE_TEST_SUITE_P(SimplifiedToTraditional, RealNameConversion,
    testing::Values(ConversionCase { LocalTarget::Traditional, "长安十二时辰 第01集.mkv",
                        "長安十二時辰 第01集.mkv" },
        ConversionCase { LocalTarget::Traditional, "周杰伦 - 七里香.mp3", "周杰倫 - 七里香.mp3" },
        ConversionCase { LocalTarget::Traditional, "发展计划.docx", "發展計劃.docx" },
        // Phrases: 发 alone is 發 and 后 alone is 後.
        ConversionCase { LocalTarget::Traditional, "头发.jpg", "頭髮.jpg" },
        ConversionCase { LocalTarget::Traditional, "理发店", "理髮店" },
        ConversionCase { LocalTarget::Traditional, "皇后.mp3", "皇后.mp3" },
        ConversionCase { LocalTarget::Traditional, "后来", "後來" },
        ConversionCase { LocalTarget::Traditional, "面条.jpg", "麪條.jpg" },
        ConversionCase { LocalTarget::Traditional, "发", "發" }));

// Chinese read by words (長安 chang an, not zhang an), apart from the digits beside them;
// Japanese in romaji, not as Chinese.
INSTANTIATE_TEST_SUITE_P(Latin, RealNameConversion,
    testing::Values(ConversionCase { LocalTarget::Latin, "周杰伦 - 七里香.mp3",
                        "zhou jie lun - qi li xiang.mp3" },
        ConversionCase { LocalTarget::Latin, "長安十二時辰 第01集.mkv",
            "chang an shi er shi chen di 01 ji.mkv" },
        ConversionCase { LocalTarget::Latin, "東京タワー.jpg", "toukyou tawaa.jpg" },
        ConversionCase { LocalTarget::Latin, "Война и мир.epub", "Vojna i mir.epub" }));

// Names that used to come out damaged, hidden or not plain ASCII.
INSTANTIATE_TEST_SUITE_P(LatinHostile, RealNameConversion,
    testing::Values(
        // A fullwidth dot is a dot: the name checks then warn of the hidden name.
        ConversionCase { LocalTarget::Latin, "．hidden.txt", ".hidden.txt" },
        // No modifier letter (ʿ), no C1 control, no emoji: dropped without doubling a blank.
        ConversionCase { LocalTarget::Latin, "ﷺ", "sly allh lyh wslm" },
        ConversionCase { LocalTarget::Latin, "a\u0085b\u009fc", "abc" },
        ConversionCase { LocalTarget::Latin, "猫🐱狗", "mao gou" },
        ConversionCase { LocalTarget::Latin, "照片 😀 2024", "zhao pian 2024" },
        // Nothing left: the name stays as it was.
        ConversionCase { LocalTarget::Latin, "😀😀", "😀😀" },
        ConversionCase { LocalTarget::Latin, "\u0085", "\u0085" },
        // Punctuation of other scripts as the ASCII nearest to it.
        ConversionCase { LocalTarget::Latin, "「你好」·世界—2024", "[ni hao] shi jie-2024" },
        ConversionCase { LocalTarget::Latin, "Beyoncé - Déjà vu", "Beyonce - Deja vu" }));

const std::vector<LocalTarget> AllTargets
    = { LocalTarget::Simplified, LocalTarget::Traditional, LocalTarget::Latin };

TEST(LocalConversion, EmptyTextStaysEmpty)
{
    for (const LocalTarget target : AllTargets) {
        LocalConverter converter = MakeConverter(target);
        EXPECT_EQ(Converted(converter, ""), "");
    }
}

// Only the Latin target drops control bytes. The Chinese targets must return ASCII byte for byte.
TEST(LocalConversion, AsciiStaysAsItWasButLatinDropsControls)
{
    // everyAscii gets each byte from 0x01 to 0x7F. printable keeps 0x21 to 0x7E, so the space that
    // would lead the romanised text is left out as well.
    std::string everyAscii;
    std::string printable;
    for (char c = 1; c > 0; ++c) {
        everyAscii += c;
        // Romanised, control characters are dropped, and no blank is left first.
        if (c > 0x20 && c < 0x7F)
            printable += c;
    }
    for (const LocalTarget target : AllTargets) {
        LocalConverter converter = MakeConverter(target);
        EXPECT_EQ(Converted(converter, "Report_2024-final (1).txt"), "Report_2024-final (1).txt");
        EXPECT_EQ(Converted(converter, everyAscii),
            target == LocalTarget::Latin ? printable : everyAscii);
    }
}

TEST(LocalConversion, KeepsANulAndConvertsAroundIt)
{
    LocalConverter simplified = MakeConverter(LocalTarget::Simplified);
    LocalConverter traditional = MakeConverter(LocalTarget::Traditional);
    LocalConverter latin = MakeConverter(LocalTarget::Latin);
    // The length is given so the NUL stays in the string: 頭 (3 bytes) + NUL (1) + 髮 (3) + ".txt"
    // (4) = 11.
    EXPECT_EQ(Converted(simplified, std::string("頭\0髮.txt", 11)), std::string("头\0发.txt", 11));
    // 后 (3) + NUL (1) + 来 (3) = 7 bytes, and the output has the same count.
    EXPECT_EQ(Converted(traditional, std::string("后\0来", 7)), std::string("後\0來", 7));
    // Romanised, a control character is dropped.
    EXPECT_EQ(Converted(latin, std::string("中\0国", 7)), "zhong guo");
}

// Every target must refuse invalid UTF-8 with nullopt rather than convert a name containing
// replacement characters.
TEST(LocalConversion, NoTargetConvertsANameThatIsNotUtf8)
{
    // "头发" in GB18030, as a name unpacked from an archive made on a Chinese system, and bytes
    // that are no text at all: the list shows them with U+FFFD, which must never become the name.
    const std::vector<std::string> broken
        = { "\xcd\xb7\xb7\xa2", "\xff\xfe", "\xff", "\xe4\xb8", "頭髮\xff\xfe", "\xc0\x80",
              "\xed\xa0\x80", "a\xf4\x90\x80\x80z", std::string("\xe4\0\xb8", 3), "\x80\x80\x80" };
    for (const LocalTarget target : AllTargets) {
        LocalConverter converter = MakeConverter(target);
        for (const std::string& name : broken)
            EXPECT_EQ(converter.Convert(name), std::nullopt) << name;
    }
}

// Names made of every kind of character that meets the others in real names.
std::string GeneratedName(std::mt19937& random)
{
    // Pools group scripts, punctuation, combining marks, controls, invisibles and symbols. Drawing
    // from them at random puts unusual neighbours side by side.
    static const std::vector<std::u32string> pools = { U"银行长沙重庆千尋東京頭髮乾燥〇々",
        U"ひらがなさっぽろっーゃ", U"カタカナラーメンッヴァｱｶﾞﾝｰ", U"МоскваЁёΕλλάδα가나다",
        U"abcXYZ019 .-_[]()'", U"。，、（）【】《》「」『』！？：；…—·～　１２Ａｚ．",
        U"éüçñÆßøĳÅŁ\u0301\u0308", U"\u0085\u009f\u200B\u200D\uFE0F\t\x7f\uFFFD\uE000",
        U"😀🐱ﷺʿ’“”«»©®™°±×÷€£¥אבגعربيतथไทย" };
    icu::UnicodeString name;
    // Names are 1 to 12 code points long. Each one picks a pool first and then a character, so
    // small pools are drawn as often as large ones.
    const std::size_t length = 1 + random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
        const std::u32string& pool = pools[random() % pools.size()];
        name.append(static_cast<UChar32>(pool[random() % pool.size()]));
    }
    return FromIcuText(name);
}

// Accented pinyin vowels are the only non-ASCII letters accepted, and only for the Tones style.
bool IsPinyinLetter(UChar32 c)
{
    static const icu::UnicodeString letters
        = icu::UnicodeString::fromUTF8("āáǎàēéěèīíǐìōóǒòūúǔùüǖǘǚǜ");
    return letters.indexOf(c) >= 0;
}

TEST(LocalConversion, LatinIsPrintableAsciiOrTheNameItself)
{
    // A fixed seed makes every run generate the same names, so a failure can be repeated.
    std::mt19937 random(27);
    for (const PinyinStyle style :
        { PinyinStyle::Spaced, PinyinStyle::Joined, PinyinStyle::Title, PinyinStyle::Tones }) {
        auto made = LocalConverter::Make(LocalTarget::Latin, { .Style = style });
        ASSERT_RESULT(made);
        std::size_t wrong = 0;
        // Stops after 10 bad names so a broken style does not flood the log with thousands of
        // failures.
        for (int i = 0; i < 5000 && wrong < 10; ++i) {
            const std::string name = GeneratedName(random);
            const std::string latin = Converted(made.Value(), name);
            // An unchanged name is the allowed outcome when nothing convertible is left, as with
            // "😀😀".
            if (latin == name)
                continue;
            const icu::UnicodeString text = ToIcuText(latin);
            // Output must be non-empty, with no leading or trailing blank and no double blank, as
            // dropped characters must not leave gaps.
            bool fine = !latin.empty() && latin.front() != ' ' && latin.back() != ' '
                && latin.find("  ") == std::string::npos;
            // Steps by code point, so a surrogate pair is checked as one character rather than two
            // halves.
            for (int32_t at = 0; fine && at < text.length(); at = text.moveIndex32(at, 1)) {
                const UChar32 c = text.char32At(at);
                fine
                    = (c >= 0x20 && c < 0x7F) || (style == PinyinStyle::Tones && IsPinyinLetter(c));
            }
            if (!fine) {
                ++wrong;
                ADD_FAILURE() << "style " << static_cast<int>(style) << ": " << name << " -> "
                              << latin;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(LocalConversion, MissingOpenccDataNamesThePackage)
{
    test::TempFolder empty;
    for (const LocalTarget target : { LocalTarget::Simplified, LocalTarget::Traditional }) {
        // An empty folder has no OpenCC configuration, so Make must fail for both Chinese targets.
        const auto made = LocalConverter::Make(target, { .OpenccFolder = empty.Path() });
        ASSERT_FALSE(made);
        // The error must name both the package to install and the folder searched.
        EXPECT_NE(made.Error().find("libopencc-data"), std::string::npos) << made.Error();
        EXPECT_NE(made.Error().find(empty.Path()), std::string::npos) << made.Error();
    }
    // Romanisation does not need OpenCC.
    auto latin = LocalConverter::Make(LocalTarget::Latin, { .OpenccFolder = empty.Path() });
    ASSERT_RESULT(latin);
    EXPECT_EQ(Converted(latin.Value(), "头发"), "tou fa");
}

TEST(LocalConversion, MissingDictionaryNamesThePackages)
{
    test::TempFolder data;
    // The configuration is valid but points at a dictionary file that does not exist. The error
    // must name the library package and the missing file.
    data.MakeFile("t2s.json",
        R"({"name": "t2s", "segmentation": {"type": "mmseg", "dict": {"type": "ocd2",)"
        R"( "file": "Missing.ocd2"}}, "conversion_chain": [{"dict": {"type": "ocd2",)"
        R"( "file": "Missing.ocd2"}}]})");
    const auto made
        = LocalConverter::Make(LocalTarget::Simplified, { .OpenccFolder = data.Path() });
    ASSERT_FALSE(made);
    EXPECT_NE(made.Error().find("libopencc1.1"), std::string::npos) << made.Error();
    EXPECT_NE(made.Error().find("Missing.ocd2"), std::string::npos) << made.Error();
}

TEST(LocalConversion, ReadsOpenccDataFromTheFolderGiven)
{
    // A configuration of our own with a text dictionary: only this folder's data knows 測試.
    test::TempFolder data;
    data.MakeFile("Own.txt", "測試\t考试\n");
    data.MakeFile("t2s.json",
        R"({"name": "own", "segmentation": {"type": "mmseg", "dict": {"type": "text",)"
        R"( "file": "Own.txt"}}, "conversion_chain": [{"dict": {"type": "text",)"
        R"( "file": "Own.txt"}}]})");
    auto made = LocalConverter::Make(LocalTarget::Simplified, { .OpenccFolder = data.Path() });
    ASSERT_RESULT(made);
    // Only 測試 is in the folder's dictionary, so 頭髮 passes through untouched. The default converter
    // below changes both words.
    EXPECT_EQ(Converted(made.Value(), "測試 頭髮"), "考试 頭髮");
    LocalConverter standard = MakeConverter(LocalTarget::Simplified);
    EXPECT_EQ(Converted(standard, "測試 頭髮"), "测试 头发");
}

TEST(LocalConversion, MissingJapaneseDictionaryNamesThePackage)
{
    test::TempFolder empty;
    // Both an empty folder and a relative path must be refused, each with the package name and the
    // path in the error.
    for (const std::string& folder :
        { empty.Path(), std::string("var/lib/mecab/dic/ipadic-utf8") }) {
        const auto made = LocalConverter::Make(LocalTarget::Latin, { .MecabFolder = folder });
        ASSERT_FALSE(made);
        EXPECT_NE(made.Error().find("mecab-ipadic-utf8"), std::string::npos) << made.Error();
        EXPECT_NE(made.Error().find(folder), std::string::npos) << made.Error();
    }
    // The Chinese targets do not need it.
    EXPECT_RESULT(LocalConverter::Make(LocalTarget::Simplified, { .MecabFolder = empty.Path() }));
}

TEST(LocalConversion, EveryStyleWordOfTheConfigurationNamesItsOwnStyle)
{
    // PinyinStyleChoices and PinyinStyles are parallel arrays: entry N of each must describe the
    // same style.
    ASSERT_EQ(PinyinStyleChoices.size(), PinyinStyles.size());
    for (std::size_t at = 0; at < PinyinStyles.size(); ++at) {
        EXPECT_STREQ(PinyinStyleChoices[at], PinyinStyles[at].Word);
        EXPECT_EQ(PinyinStyleOf(PinyinStyleChoices[at]), PinyinStyles[at].Style);
    }
    // Unknown and empty words both fall back to Spaced instead of failing.
    EXPECT_EQ(PinyinStyleOf("unknown"), PinyinStyle::Spaced);
    EXPECT_EQ(PinyinStyleOf(""), PinyinStyle::Spaced);
}

TEST(LocalConversion, TheRomanisingTargetKeepsItsPlaceAndCode)
{
    // Index 2 is fixed, and so are the caption and code stored in configuration, so reordering
    // LocalTargets would break saved settings.
    EXPECT_STREQ(LocalTargets[2].Caption, "拼音/罗马字(本地)");
    EXPECT_STREQ(LocalTargets[2].Code, "local-latin");
    EXPECT_EQ(LocalTargetOf("local-latin"), LocalTarget::Latin);
}

TEST(LocalConversion, MissingIcuRulesNameThePackage)
{
    // No ICU transliterator has this ID, so opening it must fail.
    const auto opened = OpenTransliterator("Han-Nowhere");
    ASSERT_FALSE(opened);
    // The package hint carries ICU's major version, so with major version N the error must contain
    // "libicuN".
    EXPECT_NE(
        opened.Error().find("libicu" + std::to_string(U_ICU_VERSION_MAJOR_NUM)), std::string::npos)
        << opened.Error();
    EXPECT_NE(opened.Error().find("Han-Nowhere"), std::string::npos) << opened.Error();
}

TEST(LocalConversion, OpenccDataIsFoundByAnAbsolutePath)
{
    // A relative path would make OpenCC look in the working directory as well.
    EXPECT_TRUE(DefaultOpenccFolder().starts_with("/")) << DefaultOpenccFolder();
    // A relative OpenCC folder is refused outright with the same package hint, rather than
    // searched.
    const auto relative
        = LocalConverter::Make(LocalTarget::Simplified, { .OpenccFolder = "share/opencc" });
    ASSERT_FALSE(relative);
    EXPECT_NE(relative.Error().find("libopencc-data"), std::string::npos) << relative.Error();
}

} // namespace
} // namespace talvik
