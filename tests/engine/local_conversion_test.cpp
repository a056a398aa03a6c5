#include "engine/conversion/IcuTransliterator.h"
#include "engine/conversion/LocalConversion.h"
#include "platform/TextEncoding.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik {
namespace {

LocalConverter MakeConverter(LocalTarget target)
{
    auto made = LocalConverter::Make(target);
    EXPECT_RESULT(made);
    return std::move(made).Value();
}

struct ConversionCase {
    LocalTarget Target;
    std::string Name;
    std::string Converted;
};

class RealNameConversion : public testing::TestWithParam<ConversionCase> { };

TEST_P(RealNameConversion, GivesTheConvertedName)
{
    LocalConverter converter = MakeConverter(GetParam().Target);
    EXPECT_EQ(converter.Convert(GetParam().Name), GetParam().Converted);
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

INSTANTIATE_TEST_SUITE_P(Latin, RealNameConversion,
    testing::Values(ConversionCase { LocalTarget::Latin, "周杰伦 - 七里香.mp3",
                        "zhou jie lun - qi li xiang.mp3" },
        ConversionCase {
            LocalTarget::Latin, "長安十二時辰 第01集.mkv", "zhang an shi er shi chen di01ji.mkv" },
        ConversionCase { LocalTarget::Latin, "東京タワー.jpg", "dong jingtawa.jpg" },
        ConversionCase { LocalTarget::Latin, "Война и мир.epub", "Vojna i mir.epub" }));

const std::vector<LocalTarget> AllTargets
    = { LocalTarget::Simplified, LocalTarget::Traditional, LocalTarget::Latin };

TEST(LocalConversion, EmptyTextStaysEmpty)
{
    for (const LocalTarget target : AllTargets)
        EXPECT_EQ(MakeConverter(target).Convert(""), "");
}

TEST(LocalConversion, AsciiStaysAsItWas)
{
    std::string everyAscii;
    for (char c = 1; c > 0; ++c)
        everyAscii += c;
    for (const LocalTarget target : AllTargets) {
        LocalConverter converter = MakeConverter(target);
        EXPECT_EQ(converter.Convert("Report_2024-final (1).txt"), "Report_2024-final (1).txt");
        EXPECT_EQ(converter.Convert(everyAscii), everyAscii);
    }
}

TEST(LocalConversion, KeepsANulAndConvertsAroundIt)
{
    const std::string traditional("頭\0髮.txt", 11);
    EXPECT_EQ(
        MakeConverter(LocalTarget::Simplified).Convert(traditional), std::string("头\0发.txt", 11));
    EXPECT_EQ(MakeConverter(LocalTarget::Traditional).Convert(std::string("后\0来", 7)),
        std::string("後\0來", 7));
    EXPECT_EQ(MakeConverter(LocalTarget::Latin).Convert(std::string("中\0国", 7)),
        std::string("zhong\0guo", 9));
}

TEST(LocalConversion, ReadsANameInGb18030AsTheListDoes)
{
    // "头发" in GB18030, as a name unpacked from an archive made on a Chinese system.
    const std::string gb18030 = "\xcd\xb7\xb7\xa2";
    EXPECT_EQ(MakeConverter(LocalTarget::Traditional).Convert(gb18030), "頭髮");
    EXPECT_EQ(MakeConverter(LocalTarget::Latin).Convert(gb18030), "tou fa");
}

TEST(LocalConversion, NeverBreaksOnTextThatIsNotUtf8)
{
    const std::vector<std::string> broken = { "\xff", "\xe4\xb8", "頭髮\xff\xfe", "\xc0\x80",
        "\xed\xa0\x80", "a\xf4\x90\x80\x80z", std::string("\xe4\0\xb8", 3), "\x80\x80\x80" };
    for (const LocalTarget target : AllTargets) {
        LocalConverter converter = MakeConverter(target);
        for (const std::string& name : broken) {
            const std::string converted = converter.Convert(name);
            EXPECT_TRUE(IsValidUtf8(converted)) << name;
            EXPECT_EQ(converted, converter.Convert(NameToUtf8(name))) << name;
        }
    }
}

TEST(LocalConversion, MissingOpenccDataNamesThePackage)
{
    test::TempFolder empty;
    for (const LocalTarget target : { LocalTarget::Simplified, LocalTarget::Traditional }) {
        const auto made = LocalConverter::Make(target, empty.Path());
        ASSERT_FALSE(made);
        EXPECT_NE(made.Error().find("libopencc-data"), std::string::npos) << made.Error();
        EXPECT_NE(made.Error().find(empty.Path()), std::string::npos) << made.Error();
    }
    // Romanisation does not need OpenCC.
    auto latin = LocalConverter::Make(LocalTarget::Latin, empty.Path());
    ASSERT_RESULT(latin);
    EXPECT_EQ(latin.Value().Convert("头发"), "tou fa");
}

TEST(LocalConversion, MissingDictionaryNamesThePackages)
{
    test::TempFolder data;
    data.MakeFile("t2s.json",
        R"({"name": "t2s", "segmentation": {"type": "mmseg", "dict": {"type": "ocd2",)"
        R"( "file": "Missing.ocd2"}}, "conversion_chain": [{"dict": {"type": "ocd2",)"
        R"( "file": "Missing.ocd2"}}]})");
    const auto made = LocalConverter::Make(LocalTarget::Simplified, data.Path());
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
    auto made = LocalConverter::Make(LocalTarget::Simplified, data.Path());
    ASSERT_RESULT(made);
    EXPECT_EQ(made.Value().Convert("測試 頭髮"), "考试 頭髮");
    EXPECT_EQ(MakeConverter(LocalTarget::Simplified).Convert("測試 頭髮"), "测试 头发");
}

TEST(LocalConversion, MissingIcuRulesNameThePackage)
{
    const auto opened = OpenTransliterator("Han-Nowhere");
    ASSERT_FALSE(opened);
    EXPECT_NE(
        opened.Error().find("libicu" + std::to_string(U_ICU_VERSION_MAJOR_NUM)), std::string::npos)
        << opened.Error();
    EXPECT_NE(opened.Error().find("Han-Nowhere"), std::string::npos) << opened.Error();
}

TEST(LocalConversion, OpenccDataIsFoundByAnAbsolutePath)
{
    // A relative path would make OpenCC look in the working directory as well.
    EXPECT_TRUE(DefaultOpenccFolder().starts_with("/")) << DefaultOpenccFolder();
    const auto relative = LocalConverter::Make(LocalTarget::Simplified, "share/opencc");
    ASSERT_FALSE(relative);
    EXPECT_NE(relative.Error().find("libopencc-data"), std::string::npos) << relative.Error();
}

} // namespace
} // namespace talvik
