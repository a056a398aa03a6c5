#pragma once

#include "support/StandInHost.h"

#include <string>

namespace talvik::test {

enum class DeepLAnswerKind {
    // "译:" + each text, in the order sent.
    Translate,
    // One translation fewer than texts were sent.
    FewerTexts,
    // Reply exactly as given (status, body, headers such as Retry-After).
    Raw,
    // A translation, sent only once the request has been held.
    Hold,
};

struct DeepLAnswer {
    DeepLAnswerKind Kind = DeepLAnswerKind::Translate;
    StandInReply Reply;

    static DeepLAnswer Of(DeepLAnswerKind kind);
    static DeepLAnswer RawReply(int status, std::string body);
};

// A strict stand-in for DeepL's POST /v2/translate on 127.0.0.1. It checks the header
// "Authorization: DeepL-Auth-Key <key>" against its two keys, one of each plan (403 with a
// message that quotes the key it was sent otherwise), a JSON body whose "text" holds 1 to 50
// texts (400, 413), and source_lang and target_lang among DeepL's codes (400).
class StandInDeepL {
public:
    static constexpr const char* FreeKey = "0f9e8d7c-stand-in-free:fx";
    static constexpr const char* ProKey = "1a2b3c4d-stand-in-pro";

    StandInDeepL();

    // The base address for the provider's URL setting.
    std::string BaseUrl() const { return Host.BaseUrl(); }

    AnswerQueue<DeepLAnswer>& Answers() { return Queue; }
    StandInHost& Server() { return Host; }

private:
    StandInReply Handle(const PostedRequest& request);

    AnswerQueue<DeepLAnswer> Queue;
    StandInHost Host;
};

} // namespace talvik::test
