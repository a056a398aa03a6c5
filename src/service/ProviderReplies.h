#pragma once

#include "service/HttpClient.h"
#include "service/TranslationProvider.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvik {

// Pieces every provider that speaks HTTP shares.

// For a reply whose status or form the provider does not know.
inline constexpr const char* UnreadableReplyMessage = "翻译结果格式错误";

// "网络访问错误:<status>", of kind Network.
ProviderError NetworkFailure(long status);

// The error of a transfer that brought no reply at all: Cancelled, or Network with status 0.
// None when a reply came.
std::optional<ProviderError> TransferFailure(const HttpReply& reply);

// How long a reply's Retry-After asks to wait: whole seconds, or an HTTP date (then the time
// from now, at least 0). None when the header is missing or neither form; at most an hour.
std::optional<std::chrono::milliseconds> RetryAfterOf(const HttpReply& reply);

// What a service means by one HTTP status.
struct StatusError {
    long Status;
    const char* Text;
    ProviderFailure Kind;
    bool Passing;
    // The service's own message is added to the text.
    bool WithMessage;
};

// The error for a status: its entry, with the message (without the secrets, at most 200
// characters) where the entry says so, and for a passing one the reply's Retry-After; a status
// the table does not hold is a NetworkFailure.
ProviderError StatusErrorOf(std::span<const StatusError> table, const HttpReply& reply,
    const std::string& message, std::initializer_list<std::string_view> secrets);

// The results of a service that answers with one text per name, in the order sent: each name
// gets the text at its place. When the count differs, no place can be trusted and every name
// gets none; so does a name whose text is missing or empty.
ProviderReply ByPosition(
    std::span<const ProviderName> names, const std::vector<std::optional<std::string>>& texts);

} // namespace talvik
