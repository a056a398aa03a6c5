#pragma once

#include "engine/store/FileEntry.h"
#include "engine/store/FileList.h"
#include "service/TranslationReply.h"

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

// One row on its way into a block: the line it sends and the state it had before.
struct BlockRow {
    std::size_t Row = 0;
    // The name as text (UTF-8 whatever its bytes), line breaks read as blanks; empty for a
    // blank name, which is not sent.
    std::string Line;
    // What the line costs in a request: its characters and its CR LF.
    std::size_t Characters = 0;
    std::string PreviousStatus;
    TextColour PreviousColour = TextColour::Black;

    bool Sent() const { return !Line.empty(); }
};

// The rows of one request: gathers their names into the text to send, keeps the text within the
// request's character limit, and turns the reply into the rows' results.
//
// The service answers line by line but may skip lines, split them or answer more than it was
// sent; so a translation is only ever given to the row whose line it answers, never to whatever
// row happens to come next. Blank names are not sent at all: they get an empty translation of
// their own.
class TranslationBlock {
public:
    explicit TranslationBlock(std::size_t characterLimit);

    static BlockRow Prepare(std::size_t row, const FileEntry& entry);

    // Whether the row may join without the text passing the character limit. A block with no
    // line to send yet takes any row, so a name longer than the limit goes alone.
    bool Fits(const BlockRow& row) const;
    void Add(BlockRow row);
    void Clear();

    std::size_t Size() const { return Rows.size(); }
    // The block's row of that number; none when the block has no such row.
    const BlockRow* RowOf(std::size_t row) const;
    // Every line to send, each followed by CR LF; empty when no row needs the service.
    const std::string& Text() const { return SentText; }
    std::size_t SentLines() const { return SentCount; }

    // Results of a successful reply, one per row in row order.
    std::vector<RowUpdate> Translated(const std::vector<TranslatedLine>& lines) const;
    // Every row shows the message in red and loses its translation.
    std::vector<RowUpdate> Failed(const std::string& message) const;
    // Every row gets back the status and colour it had before the block; its translation was
    // never touched. For a block that was given up.
    std::vector<RowUpdate> Restored() const;

private:
    // For each sent line, the index of its reply line, or Unmatched.
    std::vector<std::size_t> MatchLines(const std::vector<TranslatedLine>& lines) const;
    bool SourcesAgree(const std::vector<TranslatedLine>& lines) const;

    std::size_t CharacterLimit;
    std::vector<BlockRow> Rows;
    std::string SentText;
    std::size_t SentCount = 0;
    std::size_t SentCharacters = 0;
};

} // namespace talvik
