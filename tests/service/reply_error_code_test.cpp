/*
 * Parses each JSON case with a jsoncpp CharReader and checks what ReadErrorCode makes of the
 * value. Per these cases, null, false and the empty text read as 0, and true as 1. Whole numbers,
 * including 54001.0, and numeric texts with a leading space read as themselves. Values beyond
 * int32, fractions, objects and arrays are refused.
 */
#include "service/ReplyErrorCode.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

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
    // A case whose JSON does not parse stops here, so bad test input is never mistaken for a
    // refused code.
    ASSERT_TRUE(reader->parse(json.data(), json.data() + json.size(), &value, nullptr)) << json;

    EXPECT_EQ(ReadErrorCode(value), GetParam().Code) << json;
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
