/*
 * Turns a name into printable ASCII Latin letters. Convert empties the shared output buffer, then
 * sends text with kana through ConvertJapanese and all other text through ConvertChinese, which
 * splits Han runs from other runs. Both end in AppendWord for read words and AppendOther for the
 * rest. These two share Out and AfterWord to decide where a blank goes between a word and its
 * neighbours. Piece and Words are scratch buffers reused across calls, and Tidied squeezes the
 * blanks at the end.
 */
#include "engine/conversion/LatinConversion_p.h"

#include "engine/conversion/AsciiText_p.h"
#include "engine/conversion/PrintableAscii_p.h"
#include "engine/conversion/ScriptRuns_p.h"
#include "engine/conversion/Utf8Steps_p.h"

#include <algorithm>
#include <unicode/normalizer2.h>

namespace talvik {

namespace {

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What a read word stands apart from when it follows: letters, digits, a closing bracket and
// the punctuation that ends a phrase.
bool SetsWordApart(char c)
{
    return IsAsciiLetterOrDigit(c)
        || std::string_view(")]}>,;:!?").find(c) != std::string_view::npos;
}

// What stands apart from a read word before it: letters, digits and an opening bracket.
bool StandsApartFromWord(char c)
{
    return IsAsciiLetterOrDigit(c) || std::string_view("([{<").find(c) != std::string_view::npos;
}

bool IsKana(UScriptCode script)
{
    return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA
        || script == USCRIPT_KATAKANA_OR_HIRAGANA;
}

// Whether any character of the text is of a script the test accepts.
template <typename Test> bool HasScript(std::string_view utf8, Test&& test)
{
    // NextCharacter moves at past one whole UTF-8 character, so the loop stops at the first
    // character whose script matches.
    for (std::size_t at = 0; at < utf8.size();) {
        if (test(ScriptOf(NextCharacter(utf8, at))))
            return true;
    }
    return false;
}

bool IsHan(UScriptCode script)
{
    return script == USCRIPT_HAN;
}

// Blanks not doubled, none first or last.
std::string Tidied(const std::string& text)
{
    // Example: "  yin  hang " becomes "yin hang": a blank is skipped at the start or after another
    // blank, and one left at the end is removed.
    std::string tidy;
    for (const char c : text) {
        if (c == ' ' && (tidy.empty() || tidy.back() == ' '))
            continue;
        tidy += c;
    }
    if (!tidy.empty() && tidy.back() == ' ')
        tidy.pop_back();
    return tidy;
}

// How MeCab's IPA dictionary reads the particles that Hepburn writes as they sound.
std::string_view ParticleSound(std::string_view particle)
{
    if (particle == "は")
        return "wa";
    if (particle == "へ")
        return "e";
    if (particle == "を")
        return "o";
    // An empty view means the particle has no sound reading of its own and is read like any other
    // word.
    return {};
}

} // namespace

Result<LatinConversion> LatinConversion::Make(PinyinStyle style, const std::string& mecabFolder)
{
    // The three readers are made in order, and the first failure is passed on as it is.
    auto others = Romanisation::Make();
    if (!others)
        return Result<LatinConversion>::Failure(others.Error());
    auto japanese = JapaneseReading::Make(mecabFolder);
    if (!japanese)
        return Result<LatinConversion>::Failure(japanese.Error());
    auto romaji = JapaneseRomaji::Make();
    if (!romaji)
        return Result<LatinConversion>::Failure(romaji.Error());
    return LatinConversion(
        style, std::move(others).Value(), std::move(japanese).Value(), std::move(romaji).Value());
}

LatinConversion::LatinConversion(
    PinyinStyle style, Romanisation others, JapaneseReading japanese, JapaneseRomaji romaji)
    : Style(style)
    , Dictionary(PinyinDictionary::Get())
    , Others(std::move(others))
    , Japanese(std::move(japanese))
    , Romaji(std::move(romaji))
{
}

std::string LatinConversion::Convert(std::string_view utf8)
{
    // Out and AfterWord persist between calls, so each name starts from an empty buffer with no
    // word before it.
    Out.clear();
    AfterWord = false;
    // Printable ASCII stays exactly as it is.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return std::string(utf8);
    // ASCII with control characters lands here: AppendPrintableAscii drops the control characters
    // and keeps the rest.
    if (IsAscii(utf8))
        AppendPrintableAscii(utf8, Out);
    else if (HasScript(utf8, IsKana))
        ConvertJapanese(utf8);
    else
        ConvertChinese(utf8);
    std::string tidy = Tidied(Out);
    // A name whose every character was dropped, such as emoji alone, comes back unchanged rather
    // than empty.
    return tidy.empty() ? std::string(utf8) : tidy;
}

void LatinConversion::ConvertChinese(std::string_view utf8)
{
    // Runs of Han characters and runs of anything else, each converted whole.
    std::size_t runStart = 0;
    bool inHan = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t here = at;
        const bool han = IsHan(ScriptOf(NextCharacter(utf8, at)));
        // A run is flushed when the script kind changes; here > runStart skips the empty run
        // before a name that starts with Han. Example: "银行ABC" gives the Han run "银行", then the
        // other run "ABC" after the loop.
        if (han != inHan && here > runStart)
            AppendRun(utf8.substr(runStart, here - runStart), inHan);
        if (han != inHan)
            runStart = here;
        inHan = han;
    }
    // The last run is still open when the loop ends.
    AppendRun(utf8.substr(runStart), inHan);
}

void LatinConversion::AppendRun(std::string_view run, bool han)
{
    if (han)
        AppendChinese(run);
    else
        AppendOther(run);
}

void LatinConversion::ConvertJapanese(std::string_view utf8)
{
    // Halfwidth katakana and fullwidth letters as MeCab's dictionary writes them.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    std::string text;
    if (U_SUCCESS(status))
        text = FromIcuText(nfkc->normalize(ToIcuText(utf8), status));
    if (U_FAILURE(status))
        text = std::string(utf8);
    for (const JapaneseWord& word : Japanese.Read(text)) {
        if (word.SpaceBefore) {
            // AfterWord is cleared so that AppendWord does not add a second blank after this one.
            Out += ' ';
            AfterWord = false;
        }
        const bool kana = HasScript(word.Text, IsKana);
        const bool han = HasScript(word.Text, IsHan);
        // Cases are tried in this order: a particle with a sound reading (は wa), then a kana or
        // Han word with a reading, then Han without a reading as Chinese, then bare kana spelled
        // from its own text, and last anything else romanised by ICU.
        if (word.Particle && !ParticleSound(word.Text).empty()) {
            AppendWord(ParticleSound(word.Text));
        } else if (!word.Reading.empty() && (kana || han)) {
            Piece.clear();
            AppendPrintableAscii(Romaji.Write(word.Reading), Piece);
            // word.Ending makes the piece join the word before it with no blank.
            AppendWord(Piece, word.Ending);
        } else if (han) {
            AppendChinese(word.Text);
        } else if (kana) {
            Piece.clear();
            AppendPrintableAscii(Romaji.Write(word.Text), Piece);
            AppendWord(Piece, word.Ending);
        } else {
            AppendOther(word.Text);
        }
    }
}

void LatinConversion::AppendChinese(std::string_view run)
{
    // Words is refilled on each call; known words are written in the chosen style, and unknown
    // ones are romanised by Others and made ASCII.
    ReadChineseWords(Dictionary, run, Words);
    for (const ChineseWord& word : Words) {
        Piece.clear();
        if (word.Known)
            WriteChineseWord(word.Known->Reading, Style, Piece);
        else
            AppendPrintableAscii(Others.Convert(word.Text), Piece);
        AppendWord(Piece);
    }
}

void LatinConversion::AppendOther(std::string_view utf8)
{
    const std::size_t start = Out.size();
    AppendPrintableAscii(Others.Convert(utf8), Out);
    // If nothing was appended, AfterWord stays as it was, so the next text still stands apart from
    // the last word.
    if (Out.size() == start)
        return;
    // The blank goes in front of what was just appended, at start. Example: after "yin hang",
    // "ABC" gives "yin hang ABC", but "," gives "yin hang,".
    if (AfterWord && StandsApartFromWord(Out[start]))
        Out.insert(start, 1, ' ');
    AfterWord = false;
}

void LatinConversion::AppendWord(std::string_view word, bool joined)
{
    // An empty word neither adds a blank nor counts as a word.
    if (word.empty())
        return;
    // A blank comes after a previous word, or after a letter, digit, closing bracket or
    // phrase-ending punctuation, except when a joined piece follows a word. Example: "ABC" then
    // "yin hang" gives "ABC yin hang"; "(" then "yin" gives "(yin".
    if (!(joined && AfterWord) && !Out.empty() && (AfterWord || SetsWordApart(Out.back())))
        Out += ' ';
    const std::size_t start = Out.size();
    Out += word;
    // Title capitalises only the first letter of a word that stands alone, so a joined ending
    // stays lowercase.
    if (Style == PinyinStyle::Title && !joined && Out[start] >= 'a' && Out[start] <= 'z')
        Out[start] = static_cast<char>(Out[start] - 'a' + 'A');
    AfterWord = true;
}

} // namespace talvik
