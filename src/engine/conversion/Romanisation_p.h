#pragma once

#include "engine/conversion/AsciiFolding_p.h"
#include "engine/conversion/HanPinyin_p.h"
#include "engine/conversion/IcuTransliterator_p.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <unicode/uscript.h>
#include <vector>

namespace talvik {

// Writes a name in plain Latin letters: exactly what ICU's "Any-Latin; Latin-ASCII" makes of
// it (Chinese as toneless pinyin, syllables apart; kana, Cyrillic, Greek, Hangul and the rest
// in ICU's Latin; ASCII as it was), many times faster than that transliterator.
//
// The text is cut into script runs as Any-Latin cuts it, and each run goes to ICU's
// transliterator for its script, except Han runs, which HanPinyin romanises from what it learnt
// of each character; AsciiFolding then does Latin-ASCII. A name in ASCII alone is returned as
// it is.
//
// An object learns as it works and is not to be shared between threads; make one per thread.
class Romanisation {
public:
    // Fails with a text naming the Debian package to install when ICU lacks the rules. ICU's
    // Han-Latin is opened at the first Han run; without it, Han stays as it is.
    [[nodiscard]] static Result<Romanisation> Make();

    // A valid UTF-8 text in, UTF-8 out.
    std::string Convert(std::string_view utf8);

    // Whether Han runs take the fast way; with another ICU build they may go through Han-Latin.
    bool FastHan();

private:
    explicit Romanisation(AsciiFolding folding);

    void OpenHan();

    bool TransliterateRun(UScriptCode script, icu::UnicodeString& text, UTransPosition& position);
    const icu::Transliterator* ForScript(UScriptCode script);

    IcuTransliterator HanLatin;
    std::optional<HanPinyin> Han;
    bool HanTried = false;
    AsciiFolding Folding;
    // The transliterator of each script, opened when a run of it first comes; an empty entry
    // once tried for a script that has none.
    std::vector<IcuTransliterator> ScriptTransliterators;
    std::vector<bool> ScriptsTried;
};

} // namespace talvik
