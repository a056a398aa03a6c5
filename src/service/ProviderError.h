#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace talvik {

// Why a translation provider gave no result for a whole request.
enum class ProviderFailure {
    Credentials, // the id or key is wrong, not authorised, or the service is not opened for it
    Quota, // the account's balance or free amount is used up
    RateLimit, // too many requests in too short a time
    Busy, // the service's own passing fault: it timed out, an internal error
    Network, // no connection, a transfer limit, TLS, an HTTP status the service never answers with
    UnreadableReply, // the reply is not in the form the service answers in
    Language, // the provider lacks the language or the pair; refused before sending where known
    Refused, // any other refusal: the same request would be refused again
    Cancelled, // the caller gave the request up
};

// One failure, with the text to show (Chinese, from the provider's own table; never a key).
struct ProviderError {
    ProviderFailure Kind = ProviderFailure::Refused;
    std::string Text;
    // The same request may succeed a little later: a run sends it again after a wait.
    bool Passing = false;
    // How long the service asked to wait (its Retry-After); none when it did not say.
    std::optional<std::chrono::milliseconds> RetryAfter;

    static ProviderError Cancelled() { return { ProviderFailure::Cancelled, {}, false, {} }; }
};

// The text with every occurrence of each non-empty secret replaced by "***": for texts that come
// from a server (which may quote what it was sent) before they are shown.
[[nodiscard]] std::string WithoutSecrets(
    std::string text, std::initializer_list<std::string_view> secrets);

} // namespace talvik
