/*
 * Turns a name into the form that names are compared in on a file system that folds case. Names of
 * pure ASCII, names that are not valid UTF-8, and names ICU cannot fold only have A–Z lowered.
 * Other names go through ICU as UTF-16: full case folding, then canonical decomposition, then back
 * to UTF-8.
 */
#include "engine/applying/NameFold_p.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <vector>

namespace talvik {

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void FoldAscii(std::string_view name, std::string& folded)
{
    folded.resize(name.size());
    std::transform(name.begin(), name.end(), folded.begin(), AsciiLower);
}

// UTF-8 to UTF-16 and back through ICU; false when ICU refuses, and `folded` is not set.
bool FoldUnicode(std::string_view name, std::string& folded)
{
    UErrorCode status = U_ZERO_ERROR;
    // The NFD instance belongs to ICU and is not closed here.
    const UNormalizer2* decompose = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        return false;
    const auto length = static_cast<int32_t>(name.size());
    // UTF-16 never needs more units than UTF-8 has bytes; folding can triple a character (ΐ),
    // decomposition add a few marks more.
    std::vector<UChar> text(name.size() + 1);
    int32_t units = 0;
    u_strFromUTF8(
        text.data(), static_cast<int32_t>(text.size()), &units, name.data(), length, &status);
    std::vector<UChar> caseless(static_cast<std::size_t>(units) * 3 + 1);
    const int32_t foldedUnits = u_strFoldCase(caseless.data(),
        static_cast<int32_t>(caseless.size()), text.data(), units, U_FOLD_CASE_DEFAULT, &status);
    std::vector<UChar> decomposed(static_cast<std::size_t>(foldedUnits) * 4 + 1);
    const int32_t decomposedUnits = unorm2_normalize(decompose, caseless.data(), foldedUnits,
        decomposed.data(), static_cast<int32_t>(decomposed.size()), &status);
    int32_t bytes = 0;
    // Each UTF-16 unit needs at most three UTF-8 bytes.
    folded.resize(static_cast<std::size_t>(decomposedUnits) * 3 + 1);
    u_strToUTF8(folded.data(), static_cast<int32_t>(folded.size()), &bytes, decomposed.data(),
        decomposedUnits, &status);
    // An ICU call given a failed status does nothing, so this one check covers every step, a
    // buffer that is too small included.
    if (U_FAILURE(status))
        return false;
    folded.resize(static_cast<std::size_t>(bytes));
    return true;
}

} // namespace

void FoldName(std::string_view name, std::string& folded)
{
    // For pure ASCII, lowering A–Z gives the same result as full folding and decomposition,
    // without going through ICU.
    const bool ascii = std::all_of(
        name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || !IsValidUtf8(name) || !FoldUnicode(name, folded))
        FoldAscii(name, folded);
}

} // namespace talvik
