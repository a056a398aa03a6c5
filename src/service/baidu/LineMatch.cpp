#include "service/baidu/LineMatch.h"

#include <string_view>
#include <unordered_map>

namespace talvik {

namespace {

// The service may drop blanks and control characters around a line before it reports the line
// back, so lines are compared without them.
std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameLines(std::span<const std::string> sent, const std::vector<TranslatedLine>& lines)
{
    if (lines.size() != sent.size())
        return false;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // A result without "src" says nothing against its place.
        if (lines[i].Source && Trimmed(*lines[i].Source) != Trimmed(sent[i]))
            return false;
    }
    return true;
}

} // namespace

std::vector<std::optional<std::size_t>> MatchReplyLines(
    std::span<const std::string> sent, const std::vector<TranslatedLine>& lines)
{
    std::vector<std::optional<std::size_t>> match(sent.size());
    if (SameLines(sent, lines)) {
        for (std::size_t i = 0; i < sent.size(); ++i)
            match[i] = i;
        return match;
    }
    // Reply lines by the source they report, the first one last, so that repeated lines take
    // them in order from the back.
    std::unordered_map<std::string_view, std::vector<std::size_t>> bySource;
    for (std::size_t k = lines.size(); k-- > 0;) {
        if (lines[k].Source)
            bySource[Trimmed(*lines[k].Source)].push_back(k);
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto found = bySource.find(Trimmed(sent[i]));
        if (found != bySource.end() && !found->second.empty()) {
            match[i] = found->second.back();
            found->second.pop_back();
        }
    }
    return match;
}

} // namespace talvik
