#pragma once

#include "service/ProviderError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talvik {

// One element of a translation reply: the line as the service reports it ("src"; none when the
// element has no text there) and its translation ("dst", less one trailing "." and then one
// trailing "!").
struct TranslatedLine {
    std::optional<std::string> Source;
    std::string Translation;
};

enum class ReplyOutcome { Translated, Failed, Cancelled };

// What one translation request came to: the translated lines, or the one failure text to show,
// or nothing because the caller gave the request up.
struct TranslationReply {
    ReplyOutcome Outcome = ReplyOutcome::Failed;
    std::vector<TranslatedLine> Lines;
    std::string Failure;
    // The service's own error code when it refused the request; 0 for every other failure.
    std::int32_t ServiceCode = 0;
    // What kind of failure it was.
    ProviderFailure Kind = ProviderFailure::Refused;

    static TranslationReply Failed(
        std::string failure, ProviderFailure kind, std::int32_t serviceCode = 0)
    {
        TranslationReply reply;
        reply.Failure = std::move(failure);
        reply.Kind = kind;
        reply.ServiceCode = serviceCode;
        return reply;
    }

    static TranslationReply Cancelled()
    {
        TranslationReply reply;
        reply.Outcome = ReplyOutcome::Cancelled;
        return reply;
    }

    bool IsTranslated() const { return Outcome == ReplyOutcome::Translated; }
    bool IsCancelled() const { return Outcome == ReplyOutcome::Cancelled; }
    // The service refused the request for a passing reason (rate limited, timed out, its own
    // system error): the same request may succeed a little later.
    bool MayPass() const;
};

} // namespace talvik
