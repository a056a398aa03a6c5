#pragma once

#include "engine/FileList.h"
#include "service/TranslateText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// Row states the translation job writes.
inline constexpr const char* StatusTranslating = "翻译...";
inline constexpr const char* StatusTranslated = "已翻译";
// For a row of a successful reply that holds no translation of its own.
inline constexpr const char* StatusNoTranslation = "未返回译文";

// The rows of one request: gathers their names into the text to send and turns the reply into
// the rows' results.
//
// The service answers line by line but skips lines it finds nothing in, and a reply may hold
// fewer or more results than lines; so a translation is only ever given to the row whose line it
// answers, never to whatever row happens to come next. Blank names are not sent at all: they get
// an empty translation of their own.
class TranslationBlock {
public:
    // A name with CR or LF in it goes out as one line, those characters read as blanks; the row
    // itself keeps its name.
    void Add(std::size_t row, std::string_view oldName);
    void Clear();

    std::size_t Size() const { return Rows.size(); }
    bool Empty() const { return Rows.empty(); }
    // Every line to send, each followed by CR LF; empty when no row needs the service.
    const std::string& Text() const { return SentText; }
    std::size_t SentLines() const { return SentCount; }

    // Results of a successful reply, one per row in row order.
    std::vector<RowUpdate> Translated(const std::vector<TranslatedLine>& lines) const;
    // Every row shows the message in red and loses its translation.
    std::vector<RowUpdate> Failed(const std::string& message) const;

private:
    struct BlockRow {
        std::size_t Row = 0;
        std::string Line; // as sent; empty for a row that is not sent
        bool Sent = false;
    };

    // For each sent line, the index of its reply line, or Unmatched.
    std::vector<std::size_t> MatchLines(const std::vector<TranslatedLine>& lines) const;

    std::vector<BlockRow> Rows;
    std::string SentText;
    std::size_t SentCount = 0;
};

} // namespace talvik
