/*
 * Tests the language and error-code vocabularies. SourceLanguageCode and TargetLanguageCode clamp
 * any index into their tables. The target table is the source table without its auto-detection
 * head, and codes do not repeat. ServiceErrorMessage maps the service's refusal codes to texts.
 * Each parameterised suite names its cases through PrintTo or a name generator, so failures point
 * at a readable case.
 */
#include "service/ServiceVocabularies.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

namespace talvik {
namespace {

struct CodeCase {
    const char* Name;
    int Index;
    const char* Expected;
};

void PrintTo(const CodeCase& value, std::ostream* out)
{
    *out << value.Name;
}

class SourceCodeTest : public ::testing::TestWithParam<CodeCase> { };
class TargetCodeTest : public ::testing::TestWithParam<CodeCase> { };

TEST_P(SourceCodeTest, MapsBoundedIndex)
{
    EXPECT_EQ(SourceLanguageCode(GetParam().Index), GetParam().Expected);
}

TEST_P(TargetCodeTest, MapsBoundedIndex)
{
    EXPECT_EQ(TargetLanguageCode(GetParam().Index), GetParam().Expected);
}

std::string CaseName(const ::testing::TestParamInfo<CodeCase>& info)
{
    return info.param.Name;
}

// Index 29 and INT_MAX lie past the last of the 29 entries and give the last code, "vie". Index
// -1, used for no selection, and INT_MIN give the first, "auto". The target suite clamps its 28
// entries the same way, to "vie" and "zh".
INSTANTIATE_TEST_SUITE_P(Edges, SourceCodeTest,
    ::testing::Values(CodeCase { "First", 0, "auto" }, CodeCase { "Chinese", 1, "zh" },
        CodeCase { "English", 2, "en" }, CodeCase { "Traditional", 27, "cht" },
        CodeCase { "Last", 28, "vie" }, CodeCase { "OnePastEnd", 29, "vie" },
        CodeCase { "FarPastEnd", INT_MAX, "vie" }, CodeCase { "NoSelection", -1, "auto" },
        CodeCase { "FarBelow", INT_MIN, "auto" }),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Edges, TargetCodeTest,
    ::testing::Values(CodeCase { "First", 0, "zh" }, CodeCase { "English", 1, "en" },
        CodeCase { "Traditional", 26, "cht" }, CodeCase { "Last", 27, "vie" },
        CodeCase { "OnePastEnd", 28, "vie" }, CodeCase { "FarPastEnd", INT_MAX, "vie" },
        CodeCase { "NoSelection", -1, "zh" }, CodeCase { "FarBelow", INT_MIN, "zh" }),
    CaseName);

TEST(LanguageTables, TargetIsSourceWithoutAutoDetection)
{
    ASSERT_EQ(SourceLanguages.size(), 29u);
    ASSERT_EQ(TargetLanguages.size(), 28u);
    EXPECT_STREQ(SourceLanguages[0].Caption, "自动检测");
    for (std::size_t i = 0; i < TargetLanguages.size(); ++i) {
        // Target entry i must equal source entry i + 1. A language added to one table but not the
        // other would shift every later index and fail here.
        EXPECT_STREQ(TargetLanguages[i].Caption, SourceLanguages[i + 1].Caption) << i;
        EXPECT_STREQ(TargetLanguages[i].Code, SourceLanguages[i + 1].Code) << i;
    }
}

TEST(LanguageTables, EveryCodeAppearsOnce)
{
    // Only the source table is searched for repeats; the target table is covered because the test
    // above proves it copies the source from index 1.
    for (std::size_t i = 0; i < SourceLanguages.size(); ++i) {
        for (std::size_t j = i + 1; j < SourceLanguages.size(); ++j)
            EXPECT_STRNE(SourceLanguages[i].Code, SourceLanguages[j].Code) << i << " " << j;
    }
}

struct ErrorCase {
    std::int32_t Code;
    const char* Expected;
};

void PrintTo(const ErrorCase& value, std::ostream* out)
{
    *out << value.Code;
}

class ServiceErrorMessageTest : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(ServiceErrorMessageTest, GivesTableMessageOrEmpty)
{
    EXPECT_EQ(ServiceErrorMessage(GetParam().Code), GetParam().Expected) << GetParam().Code;
}

// Neighbours of known codes such as 54002 and 90108, the success code 52000, zero, a negated code
// and the int32 extremes all give the empty text rather than a message.
INSTANTIATE_TEST_SUITE_P(AllCodesAndNeighbours, ServiceErrorMessageTest,
    ::testing::Values(ErrorCase { 52001, "请求超时" }, ErrorCase { 52002, "系统错误" },
        ErrorCase { 52003, "未授权用户" }, ErrorCase { 54000, "必填参数为空" },
        ErrorCase { 54001, "签名错误" }, ErrorCase { 54003, "访问频率受限" },
        ErrorCase { 54004, "账户余额不足" }, ErrorCase { 54005, "长query请求频繁" },
        ErrorCase { 58000, "客户端IP非法" }, ErrorCase { 58001, "译文语言方向不支持" },
        ErrorCase { 58002, "服务当前已关闭" }, ErrorCase { 58003, "IP封禁24小时" },
        ErrorCase { 90107, "认证未通过或未生效" }, ErrorCase { 54002, "" }, ErrorCase { 52000, "" },
        ErrorCase { 90108, "" }, ErrorCase { 0, "" }, ErrorCase { -54001, "" },
        ErrorCase { INT32_MAX, "" }, ErrorCase { INT32_MIN, "" }),
    [](const ::testing::TestParamInfo<ErrorCase>& paramInfo) {
        // gtest test names may hold only letters, digits and underscores, so negatives become
        // "Minus" plus the magnitude. Widening to int64 first keeps negating INT32_MIN from
        // overflowing, giving Minus2147483648.
        const std::int32_t code = paramInfo.param.Code;
        return (code < 0 ? std::string("Minus") : std::string("Code"))
            + std::to_string(code < 0 ? -static_cast<std::int64_t>(code) : code);
    });

} // namespace
} // namespace talvik
