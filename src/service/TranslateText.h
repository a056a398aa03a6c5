#pragma once

#include "platform/ManualResetEvent.h"
#include "service/ServiceAccess.h"
#include "service/TranslationReply.h"

#include <string>
#include <vector>

namespace talvik {

// Sends one block of text (UTF-8, every line ended by CR LF) to the translation service as one
// signed GET request. Empties results first. On success returns true with one text per element
// of the reply's "trans_result"; on failure returns false with exactly one message text appended.
// Safe to call from any thread; nothing is shared between calls. Never throws.
[[nodiscard]] bool TranslateText(
    const ServiceAccess& access, const std::string& sourceText, std::vector<std::string>& results);

// The same request for a caller that has to know which line each translation answers (each
// line carries the element's "src") and why a request failed (the service's code). Setting
// cancel gives the request up at once, wherever it is: the reply is then Cancelled. Never throws.
[[nodiscard]] TranslationReply TranslateLines(const ServiceAccess& access,
    const std::string& sourceText, const ManualResetEvent* cancel = nullptr);

} // namespace talvik
