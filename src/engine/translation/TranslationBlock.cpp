#include "engine/translation/TranslationBlock.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <limits>
#include <string_view>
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

TranslationBlock::TranslationBlock(std::size_t characterLimit)
    : CharacterLimit(characterLimit)
{
}

BlockRow TranslationBlock::Prepare(std::size_t row, const FileEntry& entry)
{
    BlockRow prepared;
    prepared.Row = row;
    prepared.PreviousStatus = entry.Status;
    prepared.PreviousColour = entry.StatusColour;
    // The service checks the signature of UTF-8 text only: one name in another encoding would
    // fail every row of its block.
    std::string line = NameToUtf8(entry.OldName);
    if (Trimmed(line).empty())
        return prepared;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    prepared.Characters = CountCharacters(line) + 2;
    prepared.Line = std::move(line);
    return prepared;
}

const BlockRow* TranslationBlock::RowOf(std::size_t row) const
{
    const auto found = std::find_if(Rows.begin(), Rows.end(),
        [row](const BlockRow& candidate) { return candidate.Row == row; });
    return found == Rows.end() ? nullptr : &*found;
}

bool TranslationBlock::Fits(const BlockRow& row) const
{
    return SentCount == 0 || SentCharacters + row.Characters <= CharacterLimit;
}

void TranslationBlock::Add(BlockRow row)
{
    if (row.Sent()) {
        SentText.append(row.Line).append("\r\n");
        SentCharacters += row.Characters;
        ++SentCount;
    }
    Rows.push_back(std::move(row));
}

void TranslationBlock::Clear()
{
    Rows.clear();
    SentText.clear();
    SentCount = 0;
    SentCharacters = 0;
}

bool TranslationBlock::SourcesAgree(const std::vector<TranslatedLine>& lines) const
{
    std::size_t sent = 0;
    for (const BlockRow& row : Rows) {
        if (!row.Sent())
            continue;
        const std::optional<std::string>& source = lines[sent++].Source;
        // A result without "src" says nothing against its place.
        if (source && Trimmed(*source) != Trimmed(row.Line))
            return false;
    }
    return true;
}

std::vector<std::size_t> TranslationBlock::MatchLines(
    const std::vector<TranslatedLine>& lines) const
{
    std::vector<std::size_t> match(SentCount, Unmatched);
    // Position alone is not enough: a reply that skipped one line and split another has as
    // many results as lines, and every result after the skip would land one row off.
    if (lines.size() == SentCount && SourcesAgree(lines)) {
        for (std::size_t i = 0; i < SentCount; ++i)
            match[i] = i;
        return match;
    }
    // Each sent line takes a reply line that reports it as its source. Lines with the same
    // source are interchangeable, so repeated names take them in order and one missing line
    // costs no other line its translation.
    std::unordered_map<std::string_view, std::vector<std::size_t>> bySource;
    for (std::size_t k = lines.size(); k-- > 0;) {
        if (lines[k].Source)
            bySource[Trimmed(*lines[k].Source)].push_back(k);
    }
    std::size_t sent = 0;
    for (const BlockRow& row : Rows) {
        if (!row.Sent())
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
        if (!row.Sent()) {
            updates.push_back({ row.Row, StatusTranslated, TextColour::Black, std::string() });
            continue;
        }
        const std::size_t found = match[sent++];
        if (found == Unmatched)
            updates.push_back({ row.Row, StatusNoTranslation, TextColour::Red, std::string() });
        else
            updates.push_back({ row.Row, StatusTranslated, TextColour::Black,
                lines[found].Translation, TranslationOrigin::Service });
    }
    return updates;
}

std::vector<RowUpdate> TranslationBlock::Failed(const std::string& message) const
{
    std::vector<RowUpdate> updates;
    updates.reserve(Rows.size());
    for (const BlockRow& row : Rows)
        updates.push_back({ row.Row, message, TextColour::Red, std::string() });
    return updates;
}

std::vector<RowUpdate> TranslationBlock::Restored() const
{
    std::vector<RowUpdate> updates;
    updates.reserve(Rows.size());
    for (const BlockRow& row : Rows)
        updates.push_back({ row.Row, row.PreviousStatus, row.PreviousColour, std::nullopt });
    return updates;
}

} // namespace talvik
