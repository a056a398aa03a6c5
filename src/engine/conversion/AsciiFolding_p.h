#pragma once

#include "engine/conversion/CodePointTable_p.h"
#include "engine/conversion/IcuTransliterator_p.h"

#include <optional>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace talvik {

// ICU's Latin-ASCII over a whole text, character by character where that gives the same.
//
// Latin-ASCII decomposes the text, drops the accents that follow a Latin letter or digit,
// composes it again and then replaces single characters (ß by ss, “ by "). For a character that
// is the same decomposed and composed whatever stands next to it, and for a Latin letter with
// accents, what it becomes does not depend on its neighbours: such characters are replaced by
// what Latin-ASCII makes of each alone. A text with any other character (a lone accent, a
// character that joins with its neighbour) goes through Latin-ASCII itself. ASCII stays as it is.
class AsciiFolding {
public:
    [[nodiscard]] static Result<AsciiFolding> Make();

    void Apply(icu::UnicodeString& text);

private:
    explicit AsciiFolding(IcuTransliterator latinAscii);

    // Nothing for a character that may change with its neighbours.
    using Folded = std::optional<std::u16string>;
    const Folded& FoldedOf(UChar32 c);
    bool Alone(UChar32 c) const;

    IcuTransliterator LatinAscii;
    const icu::Normalizer2* Nfd = nullptr;
    const icu::Normalizer2* Nfc = nullptr;
    CodePointTable<Folded> Characters;
    icu::UnicodeString Folding;
};

} // namespace talvik
