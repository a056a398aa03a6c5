/*
 * Reduces a JSON error_code of any JSON type to a 32-bit code, or to none, so callers can compare
 * it with the service's codes.
 */
#include "service/ReplyErrorCode.h"

#include "platform/LeadingInteger.h"

namespace talvik {

std::optional<std::int32_t> ReadErrorCode(const Json::Value& member)
{
    switch (member.type()) {
    case Json::nullValue:
        // A reply without the member reads as code 0, which callers treat as no error.
        return 0;
    case Json::booleanValue:
        return member.asBool() ? 1 : 0;
    case Json::stringValue: {
        const LeadingInteger code = ReadLeadingInteger(member.asString());
        // "54003" gives 54003; text whose number is out of range gives none.
        return code.InRange ? std::optional<std::int32_t>(code.Value) : std::nullopt;
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        // isInt holds for whole numbers within 32 bits, including reals such as 52001.0.
        if (!member.isInt())
            return std::nullopt;
        return member.asInt();
    default:
        return std::nullopt;
    }
}

} // namespace talvik
