#pragma once

#include "platform/ManualResetEvent.h"
#include "platform/Result.h"
#include "service/ProviderError.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvik {

// One name to translate: the caller's own id for it (a row number, a position) and its text in
// UTF-8.
struct ProviderName {
    std::size_t Id = 0;
    std::string Text;
};

// The result for one name: its translation, or none when the reply held no valid answer for it
// (the row then shows "未返回译文"; a translation meant for another name is never given to it).
struct NameTranslation {
    std::size_t Id = 0;
    std::optional<std::string> Text;
};

// What one request came to: a result for every name, in the order given, or one error.
struct ProviderReply {
    std::vector<NameTranslation> Names;
    std::optional<ProviderError> Error;

    bool Failed() const { return Error.has_value(); }
    bool IsCancelled() const { return Error && Error->Kind == ProviderFailure::Cancelled; }
    static ProviderReply Failure(ProviderError error);
};

// What one request may carry and how often one may be sent.
struct ProviderLimits {
    std::size_t NamesPerRequest = 1;
    // Characters of the names sent, each name counted with CharactersPerName more (what the
    // request adds around it). A single name longer than this still goes, alone.
    std::size_t CharactersPerRequest = 1;
    std::size_t CharactersPerName = 0;
    int RequestsPerSecond = 1;

    // What a name costs against CharactersPerRequest.
    std::size_t CostOf(const std::string& text) const;
};

// The languages of a request as the program's language lists hold them: the codes of
// SourceLanguages and TargetLanguages (ServiceVocabularies.h), "auto" only as the source.
struct LanguagePair {
    std::string From;
    std::string To;
};

// The same pair in the provider's own codes. An empty From means the provider detects it.
struct ProviderLanguages {
    std::string From;
    std::string To;
};

// A translation service the program can send names to. Translate is the same for every
// provider: it refuses a language the provider lacks before anything is sent, answers blank
// names itself (an empty translation, never sent), keeps to the limits, and lets the provider
// send the rest as one request. A provider holds no state that changes between requests except
// what it learnt about the server (see OpenAiProvider), so one object may serve any number of
// threads at once.
class TranslationProvider {
public:
    virtual ~TranslationProvider() = default;

    // The provider's keyword ("baidu", "openai", "tencent", "deepl"), as the configuration names
    // it; the memory records it with each translation.
    virtual const char* Keyword() const = 0;
    // Its name as the program shows it.
    virtual const char* Caption() const = 0;
    virtual ProviderLimits Limits() const = 0;
    // The pair in the provider's codes, or the text of why it cannot translate it.
    [[nodiscard]] virtual Result<ProviderLanguages> MapLanguages(
        const LanguagePair& languages) const = 0;

    // Translates the names as one request. Fails with Refused, sending nothing, when the names
    // are more than one request may carry. Setting cancel (from any thread) gives the request up
    // at once: the reply is then Cancelled. Never throws.
    [[nodiscard]] ProviderReply Translate(std::span<const ProviderName> names,
        const LanguagePair& languages, const ManualResetEvent* cancel = nullptr) const;

protected:
    // Sends names that are none of them blank, within the limits. The reply's Names hold one
    // result per name, in the same order.
    virtual ProviderReply Send(std::span<const ProviderName> names,
        const ProviderLanguages& languages, const ManualResetEvent* cancel) const = 0;
};

// Whether the names fit in one request of the provider: at most NamesPerRequest of them, and at
// most CharactersPerRequest unless there is only one. Blank names cost nothing.
[[nodiscard]] bool FitsOneRequest(
    const ProviderLimits& limits, std::span<const ProviderName> names);

} // namespace talvik
