#pragma once

#include "service/HttpClient.h"
#include "service/ProviderReplies.h"
#include "service/TranslationProvider.h"

#include <atomic>
#include <span>
#include <string>

namespace talvik {

struct OpenAiSettings {
    static constexpr int DefaultNamesPerRequest = 50;
    static constexpr int DefaultRequestsPerSecond = 1;
    static constexpr int DefaultTimeoutSeconds = 120;

    // The base address ("http://127.0.0.1:8080/v1"), to which /chat/completions is added, or
    // the whole address of that path.
    std::string Url;
    std::string Model;
    // Empty for a server that asks for none (a local one): no Authorization header is sent.
    std::string Key;
    int NamesPerRequest = DefaultNamesPerRequest;
    int RequestsPerSecond = DefaultRequestsPerSecond;
    std::string Proxy;
    // How long the transfer may take: a local model may take minutes for a block.
    HttpLimits Limits = LimitsFor(DefaultTimeoutSeconds);

    static HttpLimits LimitsFor(int timeoutSeconds);
};

// A server of OpenAI's chat completions (POST <base>/chat/completions, "Authorization: Bearer
// <key>" when a key is set): llama.cpp's server, Ollama and vLLM on the user's machine, and the
// large model platforms in the cloud. One request a block of at most NamesPerRequest names and
// 4,000 characters; the names go as a JSON array with ids, the answer is asked for as JSON held
// to a schema, and each translation is given to the name whose id it carries (ChatAnswer.h).
// A server that refuses the schema (status 400 or 422) is asked again without it; once that
// works, later requests leave the schema out.
class OpenAiProvider final : public TranslationProvider {
public:
    // The service's name as the program shows it.
    static constexpr const char* Name = "OpenAI 兼容服务";
    static constexpr std::size_t CharactersPerRequest = 4000;
    static constexpr const char* CompletionsPath = "/chat/completions";

    explicit OpenAiProvider(OpenAiSettings settings);

    // The completions address for a base address or the whole one.
    static std::string EndpointFor(const std::string& url);
    // What each HTTP status other than 200 means.
    static std::span<const StatusError> ErrorTable();

    const char* Keyword() const override { return "openai"; }
    const char* Caption() const override { return Name; }
    ProviderLimits Limits() const override;
    [[nodiscard]] Result<ProviderLanguages> MapLanguages(
        const LanguagePair& languages) const override;

    // Whether the server was found to refuse the answer's schema.
    bool SchemaRefused() const { return RefusesSchema.load(); }

protected:
    ProviderReply Send(std::span<const ProviderName> names, const ProviderLanguages& languages,
        const ManualResetEvent* cancel) const override;

private:
    HttpReply Post(std::string body, const ManualResetEvent* cancel) const;
    ProviderError ErrorOf(const HttpReply& reply) const;

    OpenAiSettings Settings;
    mutable std::atomic<bool> RefusesSchema { false };
};

} // namespace talvik
