#include "app/DecimalText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

struct DecimalCase {
    std::string Name;
    std::string Text;
    int Expected;
};

void PrintTo(const DecimalCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ReadDecimalTest : public ::testing::TestWithParam<DecimalCase> { };

TEST_P(ReadDecimalTest, ReadsLeadingNumber)
{
    EXPECT_EQ(ReadDecimal(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadDecimalTest,
    ::testing::Values(DecimalCase { "Zero", "0", 0 }, DecimalCase { "Three", "3", 3 },
        DecimalCase { "NoSelection", "-1", -1 }, DecimalCase { "PlusSign", "+12", 12 },
        DecimalCase { "LeadingBlanks", " \t 27", 27 }, DecimalCase { "TrailingText", "5abc", 5 },
        DecimalCase { "BlankAfterSign", "- 5", 0 }, DecimalCase { "SignOnly", "-", 0 },
        DecimalCase { "DefaultAuto", "auto", 0 }, DecimalCase { "DefaultZh", "zh", 0 },
        DecimalCase { "Empty", "", 0 }, DecimalCase { "LeadingZeros", "007", 7 },
        DecimalCase { "DecimalPoint", "2.9", 2 }, DecimalCase { "HexIsNotRead", "0x1F", 0 },
        DecimalCase { "FullWidthDigits", "３", 0 }, DecimalCase { "IntMax", "2147483647", INT_MAX },
        DecimalCase { "IntMin", "-2147483648", INT_MIN },
        DecimalCase { "AboveIntClamped", "2147483648", INT_MAX },
        DecimalCase { "HugeClamped", std::string(400, '9'), INT_MAX },
        DecimalCase { "HugeNegativeClamped", "-" + std::string(400, '9'), INT_MIN }),
    [](const ::testing::TestParamInfo<DecimalCase>& paramInfo) { return paramInfo.param.Name; });

struct WholeNumberCase {
    std::string Text;
    std::optional<int> Expected;
};

TEST(ReadWholeNumber, TakesOnlyTextsThatAreWholeNumbers)
{
    const WholeNumberCase cases[] = { { "0", 0 }, { "10", 10 }, { "+7", 7 }, { "-5", -5 },
        { "007", 7 }, { "2147483647", INT_MAX }, { std::string(40, '9'), INT_MAX },
        { "-" + std::string(40, '9'), INT_MIN }, { "", std::nullopt }, { "+", std::nullopt },
        { "-", std::nullopt }, { "fast", std::nullopt }, { "10x", std::nullopt },
        { "x10", std::nullopt }, { "2.5", std::nullopt }, { "1e3", std::nullopt },
        { " 5", std::nullopt }, { "5 ", std::nullopt }, { "1 0", std::nullopt },
        { "--5", std::nullopt }, { "0x10", std::nullopt }, { "３", std::nullopt } };
    for (const WholeNumberCase& c : cases)
        EXPECT_EQ(ReadWholeNumber(c.Text), c.Expected) << '"' << c.Text << '"';
}

} // namespace
} // namespace talvik
