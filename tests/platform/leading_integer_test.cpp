/*
 * Checks ReadLeadingInteger against the rules of a C decimal conversion: optional blanks, at most
 * one sign, then ASCII digits up to the first other byte. The result carries the value and whether
 * it fit in an int. Input out of range yields INT_MAX or INT_MIN with InRange set to false.
 */
#include "platform/LeadingInteger.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

namespace talvik {
namespace {

// InRange defaults to true, so only the overflow cases spell it out.
struct LeadingCase {
    std::string Name;
    std::string Text;
    int Value;
    bool InRange = true;
};

// gtest prints a parameter with this, so a failure shows the case name and not the raw text.
void PrintTo(const LeadingCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ReadLeadingIntegerTest : public ::testing::TestWithParam<LeadingCase> { };

TEST_P(ReadLeadingIntegerTest, ReadsLikeACConversion)
{
    const LeadingInteger read = ReadLeadingInteger(GetParam().Text);
    // The text is streamed with each failure to show which input read wrong.
    EXPECT_EQ(read.Value, GetParam().Value) << GetParam().Text;
    EXPECT_EQ(read.InRange, GetParam().InRange) << GetParam().Text;
}

// Reading stops at the first byte that is not a digit: "52 001" gives 52, "2.9" gives 2, and
// "0x1F" gives 0 because it stops at the x. A full-width digit is not ASCII, so no digits are
// read. Leading zeros add nothing, even twenty of them. "99999999999x" overflows before the x and
// gives INT_MAX.
INSTANTIATE_TEST_SUITE_P(Texts, ReadLeadingIntegerTest,
    ::testing::Values(LeadingCase { "Zero", "0", 0 }, LeadingCase { "NegativeZero", "-0", 0 },
        LeadingCase { "Code", "54001", 54001 }, LeadingCase { "NoSelection", "-1", -1 },
        LeadingCase { "PlusSign", "+52001", 52001 },
        LeadingCase { "LeadingBlanks", " \t\r\n\v\f27", 27 },
        LeadingCase { "TrailingText", "52001abc", 52001 },
        LeadingCase { "StopsAtABlank", "52 001", 52 }, LeadingCase { "DecimalPoint", "2.9", 2 },
        LeadingCase { "LeadingZeros", "007", 7 },
        LeadingCase { "ManyLeadingZeros", "0000000000000000000054001", 54001 },
        // No digits read as 0: the stored defaults "auto" and "zh" select the first entry.
        LeadingCase { "DefaultAuto", "auto", 0 }, LeadingCase { "DefaultZh", "zh", 0 },
        LeadingCase { "Empty", "", 0 }, LeadingCase { "BlanksOnly", "   ", 0 },
        LeadingCase { "SignOnly", "-", 0 }, LeadingCase { "PlusOnly", "+", 0 },
        LeadingCase { "TwoSigns", "+-5", 0 }, LeadingCase { "BlankAfterSign", "- 5", 0 },
        LeadingCase { "HexIsNotRead", "0x1F", 0 }, LeadingCase { "FullWidthDigits", "３", 0 },
        LeadingCase { "IntMax", "2147483647", INT_MAX },
        LeadingCase { "IntMin", "-2147483648", INT_MIN },
        LeadingCase { "AboveIntMax", "2147483648", INT_MAX, false },
        LeadingCase { "BelowIntMin", "-2147483649", INT_MIN, false },
        LeadingCase { "BeyondThenText", "99999999999x", INT_MAX, false },
        LeadingCase { "Huge", std::string(400, '9'), INT_MAX, false },
        LeadingCase { "HugeNegative", "-" + std::string(400, '9'), INT_MIN, false }),
    [](const ::testing::TestParamInfo<LeadingCase>& paramInfo) { return paramInfo.param.Name; });

} // namespace
} // namespace talvik
