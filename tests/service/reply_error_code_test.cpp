#include "service/ReplyErrorCode.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

struct TextCase {
    std::string Text;
    std::optional<std::int32_t> Value; // none: does not fit 32 bits
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << ::testing::PrintToString(c.Text);
}

class ParseLeadingIntegerTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(ParseLeadingIntegerTest, ReadsLikeACConversion)
{
    std::int32_t value = 12345;
    const bool fits = ParseLeadingInteger(GetParam().Text, value);
    EXPECT_EQ(fits ? std::optional(value) : std::nullopt, GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseLeadingIntegerTest,
    ::testing::Values(TextCase { "54001", 54001 }, TextCase { " \t\r\n54001", 54001 },
        TextCase { "+52001", 52001 }, TextCase { "-7", -7 }, TextCase { "52001abc", 52001 },
        TextCase { "52 001", 52 }, TextCase { "abc", 0 }, TextCase { "", 0 }, TextCase { "   ", 0 },
        TextCase { "-", 0 }, TextCase { "+", 0 }, TextCase { "+-5", 0 }, TextCase { "- 5", 0 },
        TextCase { "0", 0 }, TextCase { "-0", 0 }, TextCase { "0000000000000000000054001", 54001 },
        TextCase { "2147483647", 2147483647 }, TextCase { "-2147483648", -2147483647 - 1 },
        TextCase { "2147483648", std::nullopt }, TextCase { "-2147483649", std::nullopt },
        TextCase { "99999999999999999999999", std::nullopt },
        TextCase { "99999999999x", std::nullopt }));

struct JsonCase {
    std::string Json;
    std::optional<std::int32_t> Code; // none: refused
};

std::ostream& operator<<(std::ostream& out, const JsonCase& c)
{
    return out << c.Json;
}

class ReadErrorCodeTest : public ::testing::TestWithParam<JsonCase> { };

TEST_P(ReadErrorCodeTest, ReadsEveryKindOfValue)
{
    Json::Value value;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const std::string& json = GetParam().Json;
    ASSERT_TRUE(reader->parse(json.data(), json.data() + json.size(), &value, nullptr)) << json;

    std::int32_t code = 12345;
    const bool read = ReadErrorCode(value, code);
    EXPECT_EQ(read ? std::optional(code) : std::nullopt, GetParam().Code) << json;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadErrorCodeTest,
    ::testing::Values(JsonCase { "null", 0 }, JsonCase { "true", 1 }, JsonCase { "false", 0 },
        JsonCase { "54001", 54001 }, JsonCase { "-1", -1 }, JsonCase { "54001.0", 54001 },
        JsonCase { "\" 58001\"", 58001 }, JsonCase { "\"0\"", 0 }, JsonCase { "\"\"", 0 },
        JsonCase { "2147483647", 2147483647 }, JsonCase { "2147483648", std::nullopt },
        JsonCase { "4294967296", std::nullopt }, JsonCase { "18446744073709551615", std::nullopt },
        JsonCase { "1e30", std::nullopt }, JsonCase { "54001.5", std::nullopt },
        JsonCase { "\"99999999999\"", std::nullopt }, JsonCase { "{\"code\":1}", std::nullopt },
        JsonCase { "[54001]", std::nullopt }));

} // namespace
} // namespace talvik
