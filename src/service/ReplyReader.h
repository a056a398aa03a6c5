#pragma once

#include "service/TranslationReply.h"

#include <string>

namespace talvik {

// Failure texts of our own, for replies that the service's documented form does not cover.
inline constexpr const char* InvalidErrorCodeMessage = "错误码无效";
inline constexpr const char* MalformedReplyMessage = "翻译结果格式错误";

// The code the service sends with a successful reply; like 0, it is no error.
inline constexpr std::int32_t ServiceSuccessCode = 52000;

// Reads the body of a status-200 reply of the translation service: Translated with one line per
// element of "trans_result" (an element that is no object, null included, reads as one without
// "dst": an empty translation), or Failed with one text: "JSON对象创建失败" for a body that is no
// JSON object or array; for an "error_code" other than 0 and 52000 the service's message, or
// "错误码:" with the code and the reply's "error_msg" for a code it has no message for;
// "源语言相同" when "from" equals "to"; and the two texts above for an error code that is no
// 32-bit number or for members of the wrong kind. Never throws.
[[nodiscard]] TranslationReply ReadReply(const std::string& body);

} // namespace talvik
