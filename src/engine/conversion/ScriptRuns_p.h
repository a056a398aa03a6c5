#pragma once

#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utrans.h>

namespace talvik {

// The script of a character as ICU's transliterators see it.
inline UScriptCode ScriptOf(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status);
}

inline bool IsCommonScript(UScriptCode script)
{
    return script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
}

// Cuts a text into runs of one script each and has each run transliterated in turn, in the same
// runs and with the same positions as ICU's Any-Latin: a run is the characters of one script
// with the common and inherited characters (digits, punctuation, spaces, marks) around them, so
// those between two runs belong to both; the later run takes them back in, after the earlier one
// has transliterated them. Each run sees the whole text as its context: what came before it
// already transliterated, what follows it not yet.
//
// `transliterate(script, text, position)` transliterates [position.start, position.limit) of
// the text, moving position.limit and position.contextLimit by the change of length as ICU's
// transliterators do, and says whether it did; a script without a transliterator (Latin, or a
// run of common characters alone, USCRIPT_INVALID_CODE) leaves its run as it is.
template <typename Transliterate>
void TransliterateScriptRuns(icu::UnicodeString& text, Transliterate&& transliterate)
{
    UTransPosition position { 0, text.length(), 0, text.length() };
    int32_t runLimit = 0;
    while (runLimit < text.length()) {
        int32_t runStart = runLimit;
        while (runStart > 0 && IsCommonScript(ScriptOf(text.char32At(runStart - 1))))
            --runStart;
        UScriptCode script = USCRIPT_INVALID_CODE;
        for (; runLimit < text.length(); ++runLimit) {
            const UScriptCode next = ScriptOf(text.char32At(runLimit));
            if (IsCommonScript(next))
                continue;
            if (script != USCRIPT_INVALID_CODE && next != script)
                break;
            script = next;
        }
        position.start = runStart;
        position.limit = runLimit;
        if (transliterate(script, text, position))
            runLimit = position.limit;
    }
}

} // namespace talvik
