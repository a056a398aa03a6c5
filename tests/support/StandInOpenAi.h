#pragma once

#include "support/StandInHost.h"

#include <cstddef>
#include <string>

namespace talvik::test {

// What the OpenAI-compatible stand-in answers to one chat completion that passed its checks.
enum class OpenAiAnswerKind {
    // {"translations": [...]} with every item's id and "译:" + its text, in the order sent.
    Translate,
    // The same entries in reverse order.
    OutOfOrder,
    // Entry Id left out.
    MissingId,
    // Entry Id given twice, the second time with another text.
    DoubledId,
    // An extra entry with an id that was never sent.
    UnknownId,
    // The answer wrapped in prose and a fenced code block.
    ProseAround,
    // Two JSON objects in prose: the answer cannot say which one it means.
    TwoObjects,
    // Prose alone.
    NotJson,
    // The first answer as text, led by a "<think>" block.
    Reasoning,
    // Status 400 "response_format is not supported" to any request that has one; otherwise
    // like Translate.
    RefuseResponseFormat,
    // Reply exactly as given in Reply (status, body, headers).
    Raw,
    // A translation, sent only once the request has been held.
    Hold,
};

struct OpenAiAnswer {
    OpenAiAnswerKind Kind = OpenAiAnswerKind::Translate;
    std::size_t Id = 1;
    StandInReply Reply;

    static OpenAiAnswer Of(OpenAiAnswerKind kind, std::size_t id = 1);
    static OpenAiAnswer RawReply(int status, std::string body);
};

// A strict stand-in for an OpenAI-compatible server on 127.0.0.1. It takes POST
// /v1/chat/completions only, and checks what such a server checks: "Authorization: Bearer" with
// its key (401 with a message that quotes the key it was sent, as cloud servers do), a JSON body
// with its model (404 otherwise), temperature 0, a system message and a user message whose text
// ends in the JSON array of {"id", "text"} items (400 otherwise), and, where response_format is
// given, the json_schema form of {"translations": [{"id", "text"}]} (400 otherwise). A stand-in
// made with an empty key asks for none, like a local server.
class StandInOpenAi {
public:
    static constexpr const char* Model = "stand-in-model";
    static constexpr const char* Path = "/v1/chat/completions";

    explicit StandInOpenAi(std::string key = "sk-stand-in-secret-0123456789");

    // The base address for the provider's URL setting: "http://127.0.0.1:<port>/v1".
    std::string BaseUrl() const { return Host.BaseUrl() + "/v1"; }
    const std::string& Key() const { return OwnKey; }

    AnswerQueue<OpenAiAnswer>& Answers() { return Queue; }
    StandInHost& Server() { return Host; }

private:
    StandInReply Handle(const PostedRequest& request);

    std::string OwnKey;
    AnswerQueue<OpenAiAnswer> Queue;
    StandInHost Host;
};

} // namespace talvik::test
