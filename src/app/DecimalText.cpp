/*
 * Parses decimal text; ReadWholeNumber checks the whole text first, so blanks or trailing
 * characters give nothing.
 */
#include "app/DecimalText.h"

#include "platform/LeadingInteger.h"

namespace talvik {

int ReadDecimal(std::string_view text)
{
    return ReadLeadingInteger(text).Value;
}

std::optional<int> ReadWholeNumber(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // The text is passed with its sign, so "-7" reads as -7.
    return ReadDecimal(text);
}

} // namespace talvik
