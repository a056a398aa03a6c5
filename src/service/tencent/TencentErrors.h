#pragma once

#include "service/ProviderError.h"

#include <span>
#include <string>

namespace talvik {

// One of Tencent Cloud's error codes, or a family of them ("AuthFailure" stands for every
// "AuthFailure.*" the table does not list on its own), with its text and kind.
struct TencentErrorEntry {
    const char* Code;
    const char* Text;
    ProviderFailure Kind;
    bool Passing;
};

std::span<const TencentErrorEntry> TencentErrors();

// The error for a refusal: the code's entry, else its family's; for a code of neither the
// text is "腾讯翻译错误:<code>" and the service's message (without the secrets, at most 200
// characters), of kind Refused.
ProviderError TencentErrorOf(
    const std::string& code, const std::string& message, const std::string& secretKey);

} // namespace talvik
