#pragma once

#include "service/TranslationReply.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvik {

// For each line sent to the line-by-line service, the index of the reply line that answers it,
// or none. The service may skip lines, split them or answer more than it was sent, so position
// alone is trusted only when the counts agree and no reply line reports another line as its
// source; otherwise each sent line takes a reply line that reports it as its source (blanks and
// control characters around either are ignored), repeated lines taking theirs in order.
[[nodiscard]] std::vector<std::optional<std::size_t>> MatchReplyLines(
    std::span<const std::string> sent, const std::vector<TranslatedLine>& lines);

} // namespace talvik
