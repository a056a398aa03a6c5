#pragma once

#include "support/StandInHost.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvik::test {

enum class TencentAnswerKind {
    // "译:" + each text, in the order sent.
    Translate,
    // One text fewer than were sent.
    FewerTexts,
    // {"Response": {"Error": {"Code", "Message"}}} with the code and message given.
    Error,
    // Reply exactly as given.
    Raw,
    // A translation, sent only once the request has been held.
    Hold,
};

struct TencentAnswer {
    TencentAnswerKind Kind = TencentAnswerKind::Translate;
    std::string Code;
    std::string Message;
    StandInReply Reply;

    static TencentAnswer Of(TencentAnswerKind kind);
    static TencentAnswer Error(std::string code, std::string message = "stand-in error");
};

// A strict stand-in for Tencent Cloud's TextTranslateBatch on 127.0.0.1, answering POST / as the
// service does, with status 200 and an Error in the Response for every refusal. It checks
// X-TC-Action, X-TC-Version and X-TC-Region; the timestamp (AuthFailure.SignatureExpire when it
// is more than five minutes off); the Authorization header's form, its SecretId
// (AuthFailure.SecretIdNotFound), its date (the timestamp's UTC date) and service, its signed
// headers (content-type and host at least), and the TC3-HMAC-SHA256 signature itself, computed
// here on its own from the headers and body received and its own SecretKey
// (AuthFailure.SignatureFailure); then the body's Source, Target, ProjectId and SourceTextList,
// and the length of the texts (UnsupportedOperation.TextTooLong at 2,000 characters).
class StandInTencent {
public:
    static constexpr const char* SecretId = "AKIDstandInSecretId0123456789";
    static constexpr const char* SecretKey = "standInSecretKey-abcdefghijklmnop";

    StandInTencent();

    std::string Url() const { return Host.BaseUrl() + "/"; }

    // The signature of a request as this stand-in computes it, for tests of the signer.
    static std::string Signature(const PostedRequest& request, const std::string& secretKey);

    AnswerQueue<TencentAnswer>& Answers() { return Queue; }
    StandInHost& Server() { return Host; }

private:
    StandInReply Handle(const PostedRequest& request);

    AnswerQueue<TencentAnswer> Queue;
    StandInHost Host;
};

} // namespace talvik::test
