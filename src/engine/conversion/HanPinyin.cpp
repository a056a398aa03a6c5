/*
 * Reproduces Han-Latin's output while asking ICU only once per character. Follow checks that the
 * given Han-Latin has the expected shape: folding, spacing equal to SpacingRules, then readings
 * made of context lines before set lines. It keeps pointers to those steps and parses the context
 * readings. Transliterate folds and spaces the run with FoldAndSpace, or with Han-Latin's own
 * first steps when a character's folding may depend on its neighbours. It then reads the run with
 * Read and splices the result into the text. Folded and Reading keep each character's answer in a
 * CodePointTable.
 */
#include "engine/conversion/HanPinyin_p.h"

#include "engine/conversion/IcuTransliterator_p.h"

#include <sstream>
#include <string_view>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace talvik {

namespace {

// The rules of Han-Latin's first step after its folding, as ICU writes them out: what
// FoldAndSpace does.
constexpr std::string_view SpacingRules
    = "\\uFF61 > '.';\n"
      "[[:Ideographic:][.,\\:;?!\\uFF0E\\uFF0C\\uFF1A\\uFF1F\\uFF01\\uFF61\\u3001\\uFF1B[:Pe:]"
      "[:Pf:]]]{}[:Letter:] > ' ';\n"
      "[:Letter:][:Mark:]*{}[[:Ideographic:][:Ps:][:Pi:]] > ' ';";

// Folds to '.' by the first spacing rule, and FoldAndSpace appends it with no spacing check.
constexpr UChar32 HalfwidthFullStop = 0xFF61;

std::string RulesOf(const icu::Transliterator& step)
{
    icu::UnicodeString rules;
    step.toRules(rules, true);
    return FromIcuText(rules);
}

// Blank lines are dropped, so callers see only rules.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

const icu::Transliterator* ElementOf(const icu::Transliterator& compound, int32_t index)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Transliterator& element = compound.getElement(index, status);
    // Gives nullptr when ICU reports an error for the index.
    return U_SUCCESS(status) ? &element : nullptr;
}

// One character written as \uXXXX or \UXXXXXXXX, as toRules escapes it.
std::optional<UChar32> EscapedCharacter(std::string_view text)
{
    const icu::UnicodeString unescaped
        = icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()), US_INV).unescape();
    // The text is read as invariant characters. Anything that does not unescape to exactly one
    // code point, such as a set or a context, is refused.
    if (unescaped.isEmpty() || unescaped.countChar32() != 1)
        return std::nullopt;
    return unescaped.char32At(0);
}

// Every rule of the fullwidth step maps one character, whatever surrounds it: its source is
// one character, with no context.
bool MapsSingleCharacters(const icu::Transliterator& step)
{
    for (const std::string& line : LinesOf(RulesOf(step))) {
        const std::size_t arrow = line.find(" > ");
        // A single line with no " > ", whose source is not one escaped character, or that does not
        // end in ';', makes the whole step unusable.
        if (arrow == std::string::npos || !EscapedCharacter(line.substr(0, arrow))
            || line.back() != ';')
            return false;
    }
    return true;
}

bool IsLetter(UChar32 c)
{
    return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

bool IsMark(UChar32 c)
{
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

bool IsIdeographic(UChar32 c)
{
    return u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC);
}

// [[:Ideographic:][.,\:;?!．，：？！｡、；[:Pe:][:Pf:]]]: what a letter after it is spaced from.
bool EndsPhrase(UChar32 c)
{
    switch (c) {
    case '.':
    case ',':
    case ':':
    case ';':
    case '?':
    case '!':
    case 0xFF0E:
    case 0xFF0C:
    case 0xFF1A:
    case 0xFF1F:
    case 0xFF01:
    case 0xFF61:
    case 0x3001:
    case 0xFF1B:
        return true;
    default:
        return IsIdeographic(c) || (U_GET_GC_MASK(c) & (U_GC_PE_MASK | U_GC_PF_MASK)) != 0;
    }
}

// [[:Ideographic:][:Ps:][:Pi:]]: what is spaced from a letter before it.
bool StartsPhrase(UChar32 c)
{
    return IsIdeographic(c) || (U_GET_GC_MASK(c) & (U_GC_PS_MASK | U_GC_PI_MASK)) != 0;
}

// The last character of `before` followed by `spaced`, or U_SENTINEL when both are empty.
UChar32 LastCharacter(
    const icu::UnicodeString& before, int32_t beforeLength, const icu::UnicodeString& spaced)
{
    // spaced is checked first, because it holds what has been written so far; the text before the
    // run is used only when nothing has been written.
    if (!spaced.isEmpty())
        return spaced.char32At(spaced.length() - 1);
    return beforeLength > 0 ? before.char32At(beforeLength - 1) : U_SENTINEL;
}

// [:Letter:][:Mark:]*{}: a letter, then any marks, right before the end of `before` followed by
// `spaced`.
bool FollowsLetter(
    const icu::UnicodeString& before, int32_t beforeLength, const icu::UnicodeString& spaced)
{
    // Walks back over marks, first through spaced and then into the text before the run; the first
    // character that is not a mark decides. U16_LENGTH steps over surrogate pairs.
    for (int32_t index = spaced.length(); index > 0;) {
        const UChar32 c = spaced.char32At(index - 1);
        if (!IsMark(c))
            return IsLetter(c);
        index -= U16_LENGTH(c);
    }
    for (int32_t index = beforeLength; index > 0;) {
        const UChar32 c = before.char32At(index - 1);
        if (!IsMark(c))
            return IsLetter(c);
        index -= U16_LENGTH(c);
    }
    // Only marks, or nothing at all, came before: no letter.
    return false;
}

} // namespace

// Each check guards something the fast path relies on; any mismatch gives nullopt.
std::optional<HanPinyin> HanPinyin::Follow(const icu::Transliterator& hanLatin)
{
    // Han-Latin is Han-Spacedhan (folding, then spacing) followed by the readings.
    if (hanLatin.countElements() != 2)
        return std::nullopt;
    const icu::Transliterator* spacedhan = ElementOf(hanLatin, 0);
    const icu::Transliterator* readings = ElementOf(hanLatin, 1);
    // Allows no filters other than the compatibility step's, and a zero maximum context length for
    // the readings, which Read relies on when it reads each character of the run.
    if (spacedhan == nullptr || readings == nullptr || spacedhan->countElements() != 2
        || spacedhan->getFilter() != nullptr || hanLatin.getFilter() != nullptr
        || readings->getFilter() != nullptr || readings->getMaximumContextLength() != 0)
        return std::nullopt;
    const icu::Transliterator* folding = ElementOf(*spacedhan, 0);
    const icu::Transliterator* spacing = ElementOf(*spacedhan, 1);
    if (folding == nullptr || spacing == nullptr || folding->countElements() != 2
        || spacing->getFilter() != nullptr || RulesOf(*spacing) != SpacingRules)
        return std::nullopt;
    const icu::Transliterator* compatibility = ElementOf(*folding, 0);
    const icu::Transliterator* fullwidth = ElementOf(*folding, 1);
    // The compatibility step must be a filtered NFKC and the fullwidth step must map single
    // characters, so that folding a character alone matches folding it in the run, except where
    // Folded refuses.
    if (compatibility == nullptr || fullwidth == nullptr || compatibility->getFilter() == nullptr
        || !FromIcuText(compatibility->getID()).ends_with(" nfkc")
        || !MapsSingleCharacters(*fullwidth))
        return std::nullopt;

    HanPinyin han;
    UErrorCode status = U_ZERO_ERROR;
    han.Nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    han.FoldAndSpaceStep = spacedhan;
    han.FoldStep = folding;
    han.CompatibilityFilter = compatibility->getFilter();
    han.ReadingStep = readings;
    // The readings: "{A}' '?B > reading;" lines first, then "[set] > reading;" lines.
    bool setsBegun = false;
    for (const std::string& line : LinesOf(RulesOf(*readings))) {
        const std::size_t arrow = line.find(" > ");
        if (arrow == std::string::npos || line.back() != ';')
            return std::nullopt;
        const std::string source = line.substr(0, arrow);
        // The line "{X}' '?Y > abc;" gives the source "{X}' '?Y" and the reading "abc": what lies
        // between the three bytes of the arrow and the final ';'.
        const std::string reading = line.substr(arrow + 3, line.size() - arrow - 4);
        // A reading with quotes, braces, brackets or spaces would need ICU's own parsing, so
        // Follow refuses it rather than misread it.
        if (reading.find_first_of("'{}[] ") != std::string::npos)
            return std::nullopt;
        if (source.starts_with("[")) {
            setsBegun = true;
            if (source.back() != ']' || source.find_first_of("{}") != std::string::npos)
                return std::nullopt;
            continue;
        }
        const std::size_t close = source.find("}' '?");
        if (setsBegun || !source.starts_with("{") || close == std::string::npos)
            return std::nullopt;
        // head lies between '{' and the five bytes of "}' '?", and next follows them: for "{A}'
        // '?B", head is A and next is B.
        const auto head = EscapedCharacter(source.substr(1, close - 1));
        const auto next = EscapedCharacter(source.substr(close + 5));
        if (!head || !next)
            return std::nullopt;
        const icu::UnicodeString text
            = icu::UnicodeString(reading.data(), static_cast<int32_t>(reading.size()), US_INV)
                  .unescape();
        han.ContextReadings.push_back({ *head, *next,
            std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length())) });
    }
    return han;
}

void HanPinyin::Transliterate(icu::UnicodeString& text, UTransPosition& position)
{
    // start is taken first, because Han-Latin's own steps move position.start and position.limit;
    // SpacedRun then copies the run they left in place.
    const int32_t start = position.start;
    if (!FoldAndSpace(text, position, SpacedRun)) {
        // Han-Latin's own first two steps, in place.
        FoldAndSpaceStep->filteredTransliterate(text, position, false);
        SpacedRun.setTo(text, start, position.limit - start);
    }
    // Read may look past position.limit into the rest of the text for a Next character, so the run
    // is replaced only after it.
    Read(SpacedRun, text, position.limit, ReadRun);
    // The change of length in UTF-16 units: two characters read as seven units give 5, which moves
    // limit and contextLimit by 5.
    const int32_t delta = ReadRun.length() - (position.limit - start);
    text.replace(start, position.limit - start, ReadRun);
    position.limit += delta;
    position.contextLimit += delta;
    position.start = position.limit;
}

bool HanPinyin::FoldAndSpace(
    const icu::UnicodeString& text, const UTransPosition& position, icu::UnicodeString& spaced)
{
    spaced.remove();
    // Stops at the first character whose folding depends on its neighbours and returns false with
    // spaced incomplete; Transliterate then redoes the whole run.
    for (int32_t index = position.start; index < position.limit;) {
        const UChar32 c = text.char32At(index);
        index += U16_LENGTH(c);
        const FoldedForm& folded = Folded(c);
        if (!folded)
            return false;
        const icu::UnicodeString form(false, folded->data(), static_cast<int32_t>(folded->size()));
        for (int32_t at = 0; at < form.length();) {
            const UChar32 f = form.char32At(at);
            at += U16_LENGTH(f);
            if (f == HalfwidthFullStop) {
                spaced.append(u'.');
                continue;
            }
            // The text before the run serves as context, so the first folded character can be
            // spaced from a letter or ideograph just before it.
            const UChar32 last = LastCharacter(text, position.start, spaced);
            // An 'a' after an ideograph gets a space through EndsPhrase and IsLetter; an ideograph
            // after a letter and its marks gets one through StartsPhrase and FollowsLetter.
            if ((last != U_SENTINEL && EndsPhrase(last) && IsLetter(f))
                || (StartsPhrase(f) && FollowsLetter(text, position.start, spaced)))
                spaced.append(u' ');
            spaced.append(f);
        }
    }
    return true;
}

void HanPinyin::Read(const icu::UnicodeString& spaced, const icu::UnicodeString& text,
    int32_t after, icu::UnicodeString& read)
{
    read.remove();
    // The character at `index` of the spaced run, then of the text after it.
    const auto at = [&](int32_t index) -> UChar32 {
        if (index < spaced.length())
            return spaced.char32At(index);
        // Past the spaced run, indexes carry on into the text at `after`, the run's end: index
        // spaced.length() maps to after, and past the text the result is U_SENTINEL.
        index += after - spaced.length();
        return index < text.length() ? text.char32At(index) : U_SENTINEL;
    };
    for (int32_t index = 0; index < spaced.length();) {
        const UChar32 c = spaced.char32At(index);
        index += U16_LENGTH(c);
        const std::u16string* reading = nullptr;
        // The first rule that matches wins, as in ICU.
        for (const ContextReading& context : ContextReadings) {
            if (context.Head != c)
                continue;
            // Skips one space, whether spacing inserted it or the text had it, matching the rule's
            // optional ' '.
            const int32_t next = at(index) == ' ' ? index + 1 : index;
            if (at(next) == context.Next) {
                reading = &context.Reading;
                break;
            }
        }
        // When no context matched, the plain reading comes from the cache.
        if (reading == nullptr)
            reading = &Reading(c);
        read.append(reading->data(), static_cast<int32_t>(reading->size()));
    }
}

const HanPinyin::FoldedForm& HanPinyin::Folded(UChar32 c)
{
    if (const FoldedForm* known = FoldedForms.Find(c))
        return *known;
    // Compatibility folding of a character that is not inert may join it with its neighbours.
    if (CompatibilityFilter->contains(c) && !Nfkc->isInert(c))
        return FoldedForms.Add(c, std::nullopt);
    // Folding the character alone matches folding it in the run, since Follow limited the
    // fullwidth step to single-character maps.
    const icu::UnicodeString folded = Transliterated(*FoldStep, icu::UnicodeString(c));
    return FoldedForms.Add(
        c, std::u16string(folded.getBuffer(), static_cast<std::size_t>(folded.length())));
}

const std::u16string& HanPinyin::Reading(UChar32 c)
{
    if (const std::u16string* known = Readings.Find(c))
        return *known;
    // A character alone has nothing after it, so no context rule matches and the plain reading is
    // what gets kept.
    const icu::UnicodeString reading = Transliterated(*ReadingStep, icu::UnicodeString(c));
    return Readings.Add(
        c, std::u16string(reading.getBuffer(), static_cast<std::size_t>(reading.length())));
}

} // namespace talvik
