#include "service/ReplyErrorCode.h"

#include <charconv>
#include <system_error>

namespace talvik {

bool ParseLeadingInteger(std::string_view text, std::int32_t& value)
{
    value = 0;
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos)
        return true;
    // from_chars takes a minus sign but no plus sign; after a plus, another sign means no digits.
    if (text[at] == '+' && ++at < text.size() && text[at] == '-')
        return true;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        value = 0;
        return true;
    }
    return error == std::errc();
}

bool ReadErrorCode(const Json::Value& member, std::int32_t& code)
{
    switch (member.type()) {
    case Json::nullValue:
        code = 0;
        return true;
    case Json::booleanValue:
        code = member.asBool() ? 1 : 0;
        return true;
    case Json::stringValue:
        return ParseLeadingInteger(member.asString(), code);
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        // isInt holds for whole numbers within 32 bits, including reals such as 52001.0.
        if (!member.isInt())
            return false;
        code = member.asInt();
        return true;
    default:
        return false;
    }
}

} // namespace talvik
