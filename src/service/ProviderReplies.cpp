/*
 * Turns HTTP replies into the errors shared by HTTP providers. A transfer that brought no reply
 * becomes Cancelled or a Network failure. A status is looked up in the provider's StatusError
 * table. For a passing entry, the Retry-After header is read as seconds or as an HTTP date and
 * capped at one hour. ByPosition pairs a service's list of texts with the names sent, by index.
 */
#include "service/ProviderReplies.h"

#include "platform/LeadingInteger.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <time.h>

namespace talvik {

namespace {

constexpr std::chrono::milliseconds LongestRetryWait = std::chrono::hours(1);
constexpr std::size_t MessageCharacters = 200;

std::optional<std::chrono::seconds> SecondsUntilDate(const std::string& value)
{
    std::tm when {};
    // The whole value must match the format: a non-null end that is not the terminator means
    // trailing text, and the value is refused.
    const char* end = strptime(value.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &when);
    if (end == nullptr || *end != '\0')
        return std::nullopt;
    // timegm reads the parsed fields as UTC, which matches the literal GMT in the format; mktime
    // would apply the local zone.
    const std::time_t at = timegm(&when);
    if (at == static_cast<std::time_t>(-1))
        return std::nullopt;
    // A date already past gives a wait of 0 rather than a negative one.
    return std::chrono::seconds(std::max<std::time_t>(0, at - std::time(nullptr)));
}

} // namespace

ProviderError NetworkFailure(long status)
{
    return { ProviderFailure::Network, "网络访问错误:" + std::to_string(status), false, {} };
}

std::optional<ProviderError> TransferFailure(const HttpReply& reply)
{
    if (reply.Cancelled)
        return ProviderError::Cancelled();
    if (reply.Status == 0)
        return NetworkFailure(0);
    return std::nullopt;
}

std::optional<std::chrono::milliseconds> RetryAfterOf(const HttpReply& reply)
{
    const std::optional<std::string> value = reply.Header("Retry-After");
    if (!value || value->empty())
        return std::nullopt;
    std::optional<std::chrono::milliseconds> wait;
    // Only pure digit strings take this path, so "-5" or " 30" go to the date parse, fail there,
    // and give no wait.
    if (std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const LeadingInteger seconds = ReadLeadingInteger(*value);
        // "120" gives 120 s; a digit string too large for the integer range gives the one-hour cap
        // instead of none.
        wait = seconds.InRange ? std::chrono::seconds(seconds.Value) : LongestRetryWait;
    } else if (const std::optional<std::chrono::seconds> untilDate = SecondsUntilDate(*value)) {
        wait = *untilDate;
    }
    // The cap covers both forms: "7200" gives 7200 s, more than 3600 s, so one hour.
    if (wait && *wait > LongestRetryWait)
        wait = LongestRetryWait;
    return wait;
}

ProviderError StatusErrorOf(std::span<const StatusError> table, const HttpReply& reply,
    const std::string& message, std::initializer_list<std::string_view> secrets)
{
    // The first entry with the status wins; later entries for the same status are never reached.
    for (const StatusError& entry : table) {
        if (entry.Status != reply.Status)
            continue;
        ProviderError error { entry.Kind, entry.Text, entry.Passing, {} };
        // Secrets are stripped before the cut, so a secret that straddles the 200-character
        // boundary is still matched whole.
        if (entry.WithMessage && !message.empty())
            error.Text
                += ":" + CutToCharacters(WithoutSecrets(message, secrets), MessageCharacters);
        if (entry.Passing)
            error.RetryAfter = RetryAfterOf(reply);
        return error;
    }
    return NetworkFailure(reply.Status);
}

ProviderReply ByPosition(
    std::span<const ProviderName> names, const std::vector<std::optional<std::string>>& texts)
{
    ProviderReply reply;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::optional<std::string> text;
        // The count check gives the same answer for every i, so one mismatch leaves every name
        // without a text.
        if (texts.size() == names.size() && texts[i] && !texts[i]->empty())
            text = texts[i];
        reply.Names.push_back({ names[i].Id, std::move(text) });
    }
    return reply;
}

} // namespace talvik
