/*
 * Gathers rows into one provider request and turns the reply into one update per row. Prepare
 * builds a row's line and keeps its old status. Fits is asked before Add so the block stays within
 * the provider's limits. Translated, Failed or Restored then give the updates, and Clear readies
 * the block for the next request.
 */
#include "engine/translation/TranslationBlock.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace talvik {

namespace {

bool IsBlank(char c)
{
    // Every byte up to 32, the space and all control characters, counts as blank; UTF-8 bytes from
    // 128 up never do.
    return static_cast<unsigned char>(c) <= 32;
}

// A name of blanks and control characters only is nothing to translate.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

TranslationBlock::TranslationBlock(const ProviderLimits& limits)
    : Limits(limits)
{
}

BlockRow TranslationBlock::Prepare(std::size_t row, const FileEntry& entry)
{
    BlockRow prepared;
    prepared.Row = row;
    prepared.PreviousStatus = entry.Status;
    prepared.PreviousColour = entry.StatusColour;
    // Services take UTF-8 text only: one name in another encoding would fail every row of its
    // block.
    std::string line = NameToUtf8(entry.OldName);
    // A blank name keeps an empty Line: it is not sent but still keeps its old status.
    if (Trimmed(line).empty())
        return prepared;
    // Each CR or LF becomes its own space, so a CRLF pair turns into two spaces.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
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
    if (SentNames.empty() || !row.Sent())
        return true;
    // Example: with 1000 characters allowed and 950 used, a name costing 60 fails the check and
    // starts the next block.
    return SentNames.size() < Limits.NamesPerRequest
        && SentCharacters + Limits.CostOf(row.Line) <= Limits.CharactersPerRequest;
}

void TranslationBlock::Add(BlockRow row)
{
    if (row.Sent()) {
        SentNames.push_back({ row.Row, row.Line });
        SentCharacters += Limits.CostOf(row.Line);
    }
    Rows.push_back(std::move(row));
}

void TranslationBlock::Clear()
{
    Rows.clear();
    SentNames.clear();
    SentCharacters = 0;
}

std::vector<RowUpdate> TranslationBlock::Translated(
    const std::vector<NameTranslation>& answers) const
{
    // Answers match rows by Id, the row number sent with the name; answers without text are
    // skipped, and the first of duplicate ids wins.
    std::unordered_map<std::size_t, const std::string*> byRow;
    for (const NameTranslation& answer : answers) {
        if (answer.Text)
            byRow.emplace(answer.Id, &*answer.Text);
    }
    std::vector<RowUpdate> updates;
    updates.reserve(Rows.size());
    for (const BlockRow& row : Rows) {
        if (!row.Sent()) {
            updates.push_back({ row.Row, StatusTranslated, TextColour::Black, std::string() });
            continue;
        }
        const auto found = byRow.find(row.Row);
        // A sent row that the reply gives no text for shows red instead of taking a neighbour's
        // translation.
        if (found == byRow.end())
            updates.push_back({ row.Row, StatusNoTranslation, TextColour::Red, std::string() });
        else
            updates.push_back({ row.Row, StatusTranslated, TextColour::Black, *found->second,
                TranslationOrigin::Service });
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
