#include "engine/conversion/Romanisation_p.h"

#include "engine/conversion/AsciiText_p.h"
#include "engine/conversion/ScriptRuns_p.h"

#include <unicode/uchar.h>

namespace talvik {

Result<Romanisation> Romanisation::Make()
{
    auto folding = AsciiFolding::Make();
    if (!folding)
        return Result<Romanisation>::Failure(folding.Error());
    return Romanisation(std::move(folding).Value());
}

Romanisation::Romanisation(AsciiFolding folding)
    : Folding(std::move(folding))
{
    const auto scripts = static_cast<std::size_t>(u_getIntPropertyMaxValue(UCHAR_SCRIPT)) + 1;
    ScriptTransliterators.resize(scripts);
    ScriptsTried.resize(scripts, false);
}

bool Romanisation::FastHan()
{
    OpenHan();
    return Han.has_value();
}

// Han-Latin's rules take ICU long to build the first time in a process, and most names have no
// Han for this class (the Latin target reads Chinese by words): opened at the first Han run.
void Romanisation::OpenHan()
{
    if (HanTried)
        return;
    HanTried = true;
    auto opened = OpenTransliterator("Hani-Latin");
    if (!opened)
        return;
    HanLatin = std::move(opened).Value();
    Han = HanPinyin::Follow(*HanLatin);
}

std::string Romanisation::Convert(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    icu::UnicodeString text = ToIcuText(utf8);
    TransliterateScriptRuns(
        text, [this](UScriptCode script, icu::UnicodeString& runs, UTransPosition& position) {
            return TransliterateRun(script, runs, position);
        });
    Folding.Apply(text);
    return FromIcuText(text);
}

bool Romanisation::TransliterateRun(
    UScriptCode script, icu::UnicodeString& text, UTransPosition& position)
{
    if (script == USCRIPT_HAN)
        OpenHan();
    if (script == USCRIPT_HAN && Han) {
        Han->Transliterate(text, position);
        return true;
    }
    const icu::Transliterator* transliterator = ForScript(script);
    if (transliterator == nullptr)
        return false;
    transliterator->filteredTransliterate(text, position, false);
    return true;
}

// As Any-Latin picks them: "<script's short name>-Latin", none for Latin itself or for a run of
// common characters alone.
const icu::Transliterator* Romanisation::ForScript(UScriptCode script)
{
    if (script == USCRIPT_LATIN || script == USCRIPT_INVALID_CODE)
        return nullptr;
    if (script == USCRIPT_HAN)
        return HanLatin.get();
    const auto index = static_cast<std::size_t>(script);
    if (index >= ScriptTransliterators.size())
        return nullptr;
    if (!ScriptsTried[index]) {
        ScriptsTried[index] = true;
        auto opened = OpenTransliterator(std::string(uscript_getShortName(script)) + "-Latin");
        if (opened)
            ScriptTransliterators[index] = std::move(opened).Value();
    }
    return ScriptTransliterators[index].get();
}

} // namespace talvik
