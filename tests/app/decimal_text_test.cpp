/*
 * Table test for ReadWholeNumber: it accepts only an optional single sign followed by ASCII
 * digits, and clamps values out of range to the int limits.
 */
#include "app/DecimalText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace talvik {
namespace {

struct WholeNumberCase {
    std::string Text;
    std::optional<int> Expected;
};

TEST(ReadWholeNumber, TakesOnlyTextsThatAreWholeNumbers)
{
    // Leading zeros are allowed ("007" gives 7). Forty nines clamp to INT_MAX, and with a minus
    // sign to INT_MIN. Empty text, a lone sign, blanks, a decimal point, an exponent, a hex
    // prefix, a doubled sign and the fullwidth digit all give nullopt.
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
