#include "engine/TranslationBlock.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace talvik {

namespace {

constexpr std::size_t Unmatched = std::numeric_limits<std::size_t>::max();

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The service may drop blanks and control characters around a line before it reports the line
// back, so lines are compared without them.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

void TranslationBlock::Add(std::size_t row, std::string_view oldName)
{
    BlockRow& added = Rows.emplace_back();
    added.Row = row;
    if (Trimmed(oldName).empty())
        return;
    added.Line.assign(oldName);
    std::replace_if(
        added.Line.begin(), added.Line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    added.Sent = true;
    SentText.append(added.Line).append("\r\n");
    ++SentCount;
}

void TranslationBlock::Clear()
{
    Rows.clear();
    SentText.clear();
    SentCount = 0;
}

std::vector<std::size_t> TranslationBlock::MatchLines(
    const std::vector<TranslatedLine>& lines) const
{
    std::vector<std::size_t> match(SentCount, Unmatched);
    if (lines.size() == SentCount) {
        for (std::size_t i = 0; i < SentCount; ++i)
            match[i] = i;
        return match;
    }
    // Lines went missing or came in addition: each sent line takes a reply line that reports it
    // as its source. Lines with the same source are interchangeable, so repeated names take them
    // in order and one missing line costs no other line its translation.
    std::unordered_map<std::string_view, std::vector<std::size_t>> bySource;
    for (std::size_t k = lines.size(); k-- > 0;)
        bySource[Trimmed(lines[k].Source)].push_back(k);
    std::size_t sent = 0;
    for (const BlockRow& row : Rows) {
        if (!row.Sent)
            continue;
        const auto found = bySource.find(Trimmed(row.Line));
        if (found != bySource.end() && !found->second.empty()) {
            match[sent] = found->second.back();
            found->second.pop_back();
        }
        ++sent;
    }
    return match;
}

std::vector<RowUpdate> TranslationBlock::Translated(const std::vector<TranslatedLine>& lines) const
{
    const std::vector<std::size_t> match = MatchLines(lines);
    std::vector<RowUpdate> updates;
    updates.reserve(Rows.size());
    std::size_t sent = 0;
    for (const BlockRow& row : Rows) {
        if (!row.Sent) {
            updates.push_back({ row.Row, StatusTranslated, ColourBlack, std::string() });
            continue;
        }
        const std::size_t found = match[sent++];
        if (found == Unmatched)
            updates.push_back({ row.Row, StatusNoTranslation, ColourRed, std::string() });
        else
            updates.push_back({ row.Row, StatusTranslated, ColourBlack, lines[found].Translation });
    }
    return updates;
}

std::vector<RowUpdate> TranslationBlock::Failed(const std::string& message) const
{
    std::vector<RowUpdate> updates;
    updates.reserve(Rows.size());
    for (const BlockRow& row : Rows)
        updates.push_back({ row.Row, message, ColourRed, std::string() });
    return updates;
}

} // namespace talvik
