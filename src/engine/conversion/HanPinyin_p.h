#pragma once

#include "engine/conversion/CodePointTable_p.h"

#include <optional>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utrans.h>
#include <vector>

namespace talvik {

// Romanises a run of Han text exactly as ICU's Han-Latin does, at a fraction of its cost.
//
// Han-Latin works in three steps over the run: it folds compatibility and fullwidth forms, puts
// a space between an ideograph and a letter next to it, then replaces each character by its
// pinyin (a few characters read differently before a certain other one, 重 before 庆). ICU tries
// thousands of rules at every character of the last step; this class asks Han-Latin itself once for
// each character it meets and keeps the answer, and does the spacing with the same two rules. It
// takes the same text, context and positions as Han-Latin and leaves the same text.
//
// It follows Han-Latin only where it knows the rules: made for a Han-Latin of another build, it
// refuses (Follow gives nothing). A run with a character whose folding depends on its
// neighbours goes through Han-Latin's own first two steps.
class HanPinyin {
public:
    // Borrows the steps of hanLatin, which must outlive the object.
    static std::optional<HanPinyin> Follow(const icu::Transliterator& hanLatin);

    // Transliterates [position.start, position.limit) of the text as Han-Latin's
    // filteredTransliterate does, moving position.limit and position.contextLimit by the change
    // of length and position.start to the new limit.
    void Transliterate(icu::UnicodeString& text, UTransPosition& position);

private:
    // A character read differently when Next follows it, after at most one space.
    struct ContextReading {
        UChar32 Head = 0;
        UChar32 Next = 0;
        std::u16string Reading;
    };
    // Step one for a single character: nothing when its folding may depend on its neighbours.
    using FoldedForm = std::optional<std::u16string>;

    HanPinyin() = default;

    bool FoldAndSpace(
        const icu::UnicodeString& text, const UTransPosition& position, icu::UnicodeString& spaced);
    void Read(const icu::UnicodeString& spaced, const icu::UnicodeString& text, int32_t after,
        icu::UnicodeString& read);
    const FoldedForm& Folded(UChar32 c);
    const std::u16string& Reading(UChar32 c);

    const icu::Transliterator* FoldAndSpaceStep = nullptr;
    const icu::Transliterator* FoldStep = nullptr;
    const icu::UnicodeFilter* CompatibilityFilter = nullptr;
    const icu::Normalizer2* Nfkc = nullptr;
    const icu::Transliterator* ReadingStep = nullptr;
    std::vector<ContextReading> ContextReadings;
    CodePointTable<FoldedForm> FoldedForms;
    CodePointTable<std::u16string> Readings;
    // Kept between runs, so that their buffers are reused.
    icu::UnicodeString SpacedRun;
    icu::UnicodeString ReadRun;
};

} // namespace talvik
