#pragma once

#include <string>
#include <vector>

namespace talvik {

// Failure texts of our own, for replies that the service's documented form does not cover.
inline constexpr const char* InvalidErrorCodeMessage = "错误码无效";
inline constexpr const char* MalformedReplyMessage = "翻译结果格式错误";

// One element of a translation reply: the line as the service reports it ("src", empty when it
// has none) and its translation ("dst", less one trailing "." and then one trailing "!").
struct TranslatedLine {
    std::string Source;
    std::string Translation;
};

// Reads the body of a status-200 reply of the translation service. Replaces lines with one
// entry per element of "trans_result" and returns true, or empties lines, sets the one failure
// text and returns false: "JSON对象创建失败" for a body that is no JSON object or array, the
// service's message for a non-zero "error_code", "源语言相同" when "from" equals "to", and the two
// texts above for an error code that is no 32-bit number or for members of the wrong kind. Never
// throws.
bool ReadReply(const std::string& body, std::vector<TranslatedLine>& lines, std::string& failure);

} // namespace talvik
