/*
 * Cuts a run of Han characters into dictionary words by dynamic programming over character
 * boundaries, and writes a word's numbered-tone reading in one of four pinyin styles.
 * ReadChineseWords keeps, for each boundary, the best Cut that reaches it, then walks the From
 * links back from the end to list the words. WriteChineseWord formats a reading syllable by
 * syllable, and AppendToned composes the tone mark with ICU's NFC.
 */
#include "engine/conversion/ChineseReading_p.h"

#include "engine/conversion/Utf8Steps_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace talvik {

namespace {

// The best way found to cut the run up to a character: its words and how often they are met.
struct Cut {
    // Starts at the largest count, so that any real cut beats a boundary not yet reached; only
    // cuts[0] is set to zero.
    std::size_t Words = std::numeric_limits<std::size_t>::max();
    double Score = 0;
    std::size_t From = 0; // the character the last word starts at
    std::optional<PinyinDictionary::Word> Last;

    bool Beats(const Cut& other) const
    {
        // Fewer words always win, and the score only breaks ties, so two rare words still beat
        // three common ones.
        return Words < other.Words || (Words == other.Words && Score > other.Score);
    }
};

bool IsVowel(char c)
{
    // In the numbered readings v stands for ü, so it counts as a vowel.
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'v';
}

// The vowel that carries the tone mark: a or e, the o of ou, else the last vowel.
std::size_t MarkedVowel(std::string_view syllable)
{
    if (const std::size_t a = syllable.find('a'); a != std::string_view::npos)
        return a;
    if (const std::size_t e = syllable.find('e'); e != std::string_view::npos)
        return e;
    // For "dou" this gives 1, where "ou" starts; "gui", with no a, e or ou, falls through to its
    // last vowel i at 2.
    if (const std::size_t ou = syllable.find("ou"); ou != std::string_view::npos)
        return ou;
    for (std::size_t at = syllable.size(); at > 0; --at)
        if (IsVowel(syllable[at - 1]))
            return at - 1;
    // With no vowel the result is npos, and the syllable gets no mark.
    return std::string_view::npos;
}

// The syllable with its tone mark, composed: macron, acute, caron or grave over the vowel.
void AppendToned(std::string_view syllable, int tone, std::string& out)
{
    static constexpr char16_t Marks[] = { 0x0304, 0x0301, 0x030C, 0x0300 };
    // Tone 5, or any tone outside 1..4, leaves marked at npos, so no mark is appended and Marks is
    // not indexed.
    const std::size_t marked
        = tone >= 1 && tone <= 4 ? MarkedVowel(syllable) : std::string_view::npos;
    icu::UnicodeString text;
    for (std::size_t at = 0; at < syllable.size(); ++at) {
        // The combining mark goes right after its vowel: "lv" with tone 4 gives l, ü, U+0300,
        // which NFC composes to ǜ.
        text.append(syllable[at] == 'v' ? char16_t(0x00FC) : char16_t(syllable[at]));
        if (at == marked)
            text.append(Marks[tone - 1]);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU gives no NFC instance, the decomposed text is written as it is.
    if (U_SUCCESS(status))
        text = nfc->normalize(text, status);
    text.toUTF8String(out);
}

} // namespace

void ReadChineseWords(
    const PinyinDictionary& dictionary, std::string_view run, std::vector<ChineseWord>& words)
{
    words.clear();
    std::vector<std::size_t> offsets;
    // offsets holds the byte where each character starts; the end of the run, appended after
    // counting, closes the last character.
    for (std::size_t at = 0; at < run.size(); at += Utf8CharacterLength(run[at]))
        offsets.push_back(at);
    const std::size_t count = offsets.size();
    offsets.push_back(run.size());
    std::vector<Cut> cuts(count + 1);
    cuts[0].Words = 0;
    for (std::size_t from = 0; from < count; ++from) {
        const Cut& before = cuts[from];
        for (std::size_t to = from + 1; to <= count; ++to) {
            const std::string_view text = run.substr(offsets[from], offsets[to] - offsets[from]);
            const PinyinDictionary::Lookup found = dictionary.Look(text);
            // A single character is always a candidate, so every boundary is reached even when the
            // dictionary knows nothing.
            if (found.Known || to == from + 1) {
                // A character the dictionary does not know is a word of its own, met never.
                Cut candidate { before.Words + 1,
                    before.Score + (found.Known ? std::log1p(found.Known->Weight) : 0), from,
                    found.Known };
                if (candidate.Beats(cuts[to]))
                    cuts[to] = candidate;
            }
            // Lengthening stops once no dictionary word starts with this text, which keeps the
            // inner loop short.
            if (!found.StartsLonger)
                break;
        }
    }
    // Each From is an earlier boundary, so the walk ends at zero.
    for (std::size_t to = count; to > 0; to = cuts[to].From)
        words.push_back({ run.substr(offsets[cuts[to].From], offsets[to] - offsets[cuts[to].From]),
            cuts[to].Last });
    std::reverse(words.begin(), words.end());
}

void WriteChineseWord(std::string_view reading, PinyinStyle style, std::string& out)
{
    bool first = true;
    while (!reading.empty()) {
        const std::size_t space = reading.find(' ');
        std::string_view syllable = reading.substr(0, space);
        reading.remove_prefix(space == std::string_view::npos ? reading.size() : space + 1);
        int tone = 5;
        if (!syllable.empty() && syllable.back() >= '1' && syllable.back() <= '5') {
            tone = syllable.back() - '0';
            syllable.remove_suffix(1);
        }
        // A piece left empty by doubled spaces is skipped, and first stays as it was.
        if (syllable.empty())
            continue;
        if (!first) {
            if (style == PinyinStyle::Spaced)
                out += ' ';
            else if (syllable.front() == 'a' || syllable.front() == 'o' || syllable.front() == 'e')
                out += '\'';
        }
        if (style == PinyinStyle::Tones) {
            AppendToned(syllable, tone, out);
        } else {
            const std::size_t start = out.size();
            for (const char c : syllable)
                out += c == 'v' ? 'u' : c;
            if (first && style == PinyinStyle::Title)
                out[start] = static_cast<char>(out[start] - 'a' + 'A');
        }
        first = false;
    }
}

} // namespace talvik
