#pragma once

#include "engine/store/FileEntry.h"
#include "engine/store/FileList.h"
#include "service/TranslationProvider.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talvik {

// Row states the translation job writes.
inline constexpr const char* StatusTranslating = "翻译...";
inline constexpr const char* StatusTranslated = "已翻译";
// A row whose translation came from the translation memory, not from a request.
inline constexpr const char* StatusRemembered = "已翻译(记忆)";
// A row whose translation is the user's own, kept in the translation memory.
inline constexpr const char* StatusRememberedHand = "已翻译(记忆·手改)";
// A row whose name a local target does not convert, in grey: it is no text, so the name keeps
// its bytes.
inline constexpr const char* StatusNotUtf8 = "未转换:名称不是UTF-8";
// For a row of a successful reply that holds no translation of its own.
inline constexpr const char* StatusNoTranslation = "未返回译文";

// One row on its way into a block: the text it sends and the state it had before.
struct BlockRow {
    std::size_t Row = 0;
    // The name as text (UTF-8 whatever its bytes), line breaks read as blanks; empty for a
    // blank name, which is not sent.
    std::string Line;
    std::string PreviousStatus;
    TextColour PreviousColour = TextColour::Black;

    bool Sent() const { return !Line.empty(); }
};

// The rows of one request: gathers their names within what one request of the provider may
// carry, and turns the provider's reply into the rows' results. A translation is only ever given
// to the row it was given for (the reply names each by its row), never to whatever row happens
// to come next. Blank names are not sent at all: they get an empty translation of their own.
class TranslationBlock {
public:
    explicit TranslationBlock(const ProviderLimits& limits);

    static BlockRow Prepare(std::size_t row, const FileEntry& entry);

    // Whether the row may join without the block passing the provider's limits. A block with no
    // name to send yet takes any row, so a name longer than the limit goes alone.
    bool Fits(const BlockRow& row) const;
    void Add(BlockRow row);
    void Clear();

    std::size_t Size() const { return Rows.size(); }
    // The block's row of that number; none when the block has no such row.
    const BlockRow* RowOf(std::size_t row) const;
    // The names to send, each with its row as its id; empty when no row needs the service.
    const std::vector<ProviderName>& Names() const { return SentNames; }

    // Results of a successful reply, one per row in row order.
    std::vector<RowUpdate> Translated(const std::vector<NameTranslation>& answers) const;
    // Every row shows the message in red and loses its translation.
    std::vector<RowUpdate> Failed(const std::string& message) const;
    // Every row gets back the status and colour it had before the block; its translation was
    // never touched. For a block that was given up.
    std::vector<RowUpdate> Restored() const;

private:
    ProviderLimits Limits;
    std::vector<BlockRow> Rows;
    std::vector<ProviderName> SentNames;
    std::size_t SentCharacters = 0;
};

} // namespace talvik
