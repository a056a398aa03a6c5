/*
 * Implements the provider-independent part of a request. Translate checks cancellation, language
 * mapping and limits before anything goes out. It then passes only the non-blank names to the
 * provider's Send and merges the answers back, so every name gets a result in the order given.
 * Combine relies on Send having answered exactly the names sent, which Translate checks. Any
 * exception becomes a Refused failure.
 */
#include "service/TranslationProvider.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <exception>

namespace talvik {

namespace {

// For a request that could not even be put together (memory exhausted, say).
constexpr const char* RequestFailedMessage = "翻译请求失败";
constexpr const char* OverLimitsMessage = "一次请求的名称超出了翻译服务的限制";

// Blanks and control characters only: nothing a service could translate.
bool IsBlank(const std::string& text)
{
    // Bytes up to 32 are space and ASCII controls; every UTF-8 byte of a non-ASCII character is
    // 128 or more, so such text is never blank. Empty text counts as blank.
    return std::all_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

ProviderReply Combine(std::span<const ProviderName> names, const ProviderReply& answered)
{
    ProviderReply reply;
    reply.Names.reserve(names.size());
    std::size_t sent = 0;
    for (const ProviderName& name : names) {
        if (IsBlank(name.Text))
            reply.Names.push_back({ name.Id, std::string() });
        else
            reply.Names.push_back({ name.Id, answered.Names[sent++].Text });
    }
    return reply;
}

} // namespace

ProviderReply ProviderReply::Failure(ProviderError error)
{
    ProviderReply reply;
    reply.Error = std::move(error);
    return reply;
}

std::size_t ProviderLimits::CostOf(const std::string& text) const
{
    // With CharactersPerName 2, a name of 3 characters costs 5.
    return CountCharacters(text) + CharactersPerName;
}

bool FitsOneRequest(const ProviderLimits& limits, std::span<const ProviderName> names)
{
    std::size_t count = 0;
    std::size_t characters = 0;
    for (const ProviderName& name : names) {
        if (IsBlank(name.Text))
            continue;
        ++count;
        characters += limits.CostOf(name.Text);
    }
    // With 10 names and 100 characters allowed, one name costing 150 still fits alone, while two
    // names costing 60 each (120) do not.
    return count <= limits.NamesPerRequest
        && (count <= 1 || characters <= limits.CharactersPerRequest);
}

ProviderReply TranslationProvider::Translate(std::span<const ProviderName> names,
    const LanguagePair& languages, const ManualResetEvent* cancel) const
{
    try {
        // A set event gives Cancelled before any mapping or sending.
        if (IsSet(cancel))
            return ProviderReply::Failure(ProviderError::Cancelled());
        const Result<ProviderLanguages> codes = MapLanguages(languages);
        if (!codes)
            return ProviderReply::Failure({ ProviderFailure::Language, codes.Error(), false, {} });
        if (!FitsOneRequest(Limits(), names))
            return ProviderReply::Failure(
                { ProviderFailure::Refused, OverLimitsMessage, false, {} });

        std::vector<ProviderName> sent;
        for (const ProviderName& name : names) {
            if (!IsBlank(name.Text))
                sent.push_back(name);
        }
        ProviderReply answered;
        // When every name is blank, no request goes out and Combine answers them all with empty
        // text.
        if (!sent.empty()) {
            answered = Send(sent, codes.Value(), cancel);
            if (answered.Failed())
                return answered;
            // A count mismatch fails the whole request rather than giving any name a translation
            // meant for another.
            if (answered.Names.size() != sent.size())
                return ProviderReply::Failure(
                    { ProviderFailure::Refused, RequestFailedMessage, false, {} });
        }
        return Combine(names, answered);
    } catch (const std::exception&) {
        return ProviderReply::Failure(
            { ProviderFailure::Refused, RequestFailedMessage, false, {} });
    }
}

} // namespace talvik
