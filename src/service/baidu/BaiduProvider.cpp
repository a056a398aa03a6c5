#include "service/baidu/BaiduProvider.h"

#include "service/LanguageTable.h"
#include "service/ServiceVocabularies.h"
#include "service/TranslateText.h"
#include "service/baidu/LineMatch.h"

#include <algorithm>
#include <vector>

namespace talvik {

namespace {

// The service's codes are the program's own: every language of the lists, "auto" as a source.
const std::vector<LanguageCodes>& BaiduLanguages()
{
    static const std::vector<LanguageCodes> table = [] {
        std::vector<LanguageCodes> codes;
        for (const LanguageEntry& language : SourceLanguages) {
            const bool automatic = std::string_view(language.Code) == "auto";
            codes.push_back({ language.Code, language.Code, automatic ? nullptr : language.Code });
        }
        return codes;
    }();
    return table;
}

// The line the service gets for a name: a line break inside it would split it in two.
std::string LineOf(const std::string& name)
{
    std::string line = name;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

BaiduProvider::BaiduProvider(ServiceAccess access)
    : Access(std::move(access))
{
}

ProviderLimits BaiduProvider::Limits() const
{
    ProviderLimits limits;
    limits.NamesPerRequest = NamesPerRequest;
    // The service's plans allow from 1 request of 1,000 characters a second (the entry plan) up
    // to 100 requests and 6,000 characters; settings beyond those bounds are held to them.
    limits.CharactersPerRequest
        = static_cast<std::size_t>(std::clamp(Access.CharactersPerRequest, 100, 6000));
    // Each line ends with CR LF.
    limits.CharactersPerName = 2;
    limits.RequestsPerSecond = std::clamp(Access.RequestsPerSecond, 1, 100);
    return limits;
}

Result<ProviderLanguages> BaiduProvider::MapLanguages(const LanguagePair& languages) const
{
    return MapLanguagePair(BaiduLanguages(), languages, Caption());
}

ProviderReply BaiduProvider::Send(std::span<const ProviderName> names,
    const ProviderLanguages& languages, const ManualResetEvent* cancel) const
{
    std::vector<std::string> lines;
    std::string text;
    for (const ProviderName& name : names) {
        lines.push_back(LineOf(name.Text));
        text.append(lines.back()).append("\r\n");
    }
    ServiceAccess access = Access;
    access.FromLang = languages.From;
    access.ToLang = languages.To;

    const TranslationReply reply = TranslateLines(access, text, cancel);
    if (reply.IsCancelled())
        return ProviderReply::Failure(ProviderError::Cancelled());
    if (!reply.IsTranslated())
        return ProviderReply::Failure({ reply.Kind, reply.Failure, reply.MayPass(), {} });

    const std::vector<std::optional<std::size_t>> match = MatchReplyLines(lines, reply.Lines);
    ProviderReply translated;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::optional<std::string> translation;
        if (match[i])
            translation = reply.Lines[*match[i]].Translation;
        translated.Names.push_back({ names[i].Id, std::move(translation) });
    }
    return translated;
}

} // namespace talvik
