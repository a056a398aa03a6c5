#pragma once

#include "service/TranslationProvider.h"

#include <span>
#include <string>

namespace talvik {

// The instruction every request starts with: what the names are, what to keep, and that the
// answer is the JSON object and nothing else.
extern const char* const ChatSystemPrompt;

// The name of the schema the answer is held to.
inline constexpr const char* AnswerSchemaName = "file_name_translations";

// The body of one chat completion for the names: the model, temperature 0, no streaming, the
// system prompt, and a user message that names the two languages (in English; an empty source
// asks the model to tell it) followed by the names as a JSON array of {"id", "text"} objects,
// the ids 1, 2, 3... in the order given. With withSchema, response_format asks for an object
// {"translations": [{"id", "text"}...]} by a strict JSON schema.
std::string ChatRequestBody(const std::string& model, std::span<const ProviderName> names,
    const ProviderLanguages& languages, bool withSchema);

} // namespace talvik
