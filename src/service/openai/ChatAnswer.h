#pragma once

#include "service/TranslationProvider.h"

#include <json/value.h>

#include <optional>
#include <span>
#include <string>

namespace talvik {

// The one JSON value a model's answer holds. The whole answer (after a leading
// "<think>...</think>" block, which reasoning models put first) when it is JSON; else, where
// prose surrounds it, the one {...} span of the answer that is a JSON object, found by matching
// braces outside JSON strings. Nothing when no span is one, or more than one is: then the answer
// cannot say which object it meant.
[[nodiscard]] std::optional<Json::Value> AnswerJson(const std::string& content);

// The result for each name from the answer's JSON: an object whose "translations" is an array,
// or such an array alone, of {"id", "text"} objects whose ids are the 1, 2, 3... the names were
// sent with. Each name gets the text of the one entry that carries its id, as a JSON whole
// number or a text of digits; none where no entry or more than one carries it, or its text is
// not a text or blank. Entries with other ids are passed over. Nothing is matched by position.
ProviderReply AnswersById(
    std::span<const ProviderName> names, const std::optional<Json::Value>& answer);

} // namespace talvik
