/*
 * Converts text between UTF-8 and the other encodings through iconv, and checks UTF-8 by hand with
 * a decoder that walks the text one sequence at a time. Decoding and encoding pass UTF-8 through
 * once it passes that check and hand the other encodings to Convert. NameToUtf8 tries UTF-8, then
 * GB18030, then replaces each ill-formed part.
 */
#include "platform/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace talvik {

namespace {

struct IconvCloser {
    // Lets unique_ptr close the converter on every return path of Convert.
    void operator()(iconv_t converter) const { iconv_close(converter); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

const char* IconvName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16Le:
        return "UTF-16LE";
    case TextEncoding::Gb18030:
        return "GB18030";
    case TextEncoding::Utf8:
        break;
    }
    // Utf8, and any value the switch does not name, map to "UTF-8".
    return "UTF-8";
}

std::optional<std::string> Convert(std::string_view input, const char* from, const char* to)
{
    const iconv_t opened = iconv_open(to, from);
    if (opened == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const IconvHandle converter(opened);
    // iconv's interface is not const-correct; it only reads the input.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    // Four output bytes per input byte plus some slack is a first guess; the buffer doubles
    // whenever iconv reports E2BIG.
    std::string buffer(input.size() * 4 + 16, '\0');
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    while (inLeft > 0) {
        // A call that succeeds has used all the input, so inLeft becomes zero and the loop ends.
        // Any failure other than E2BIG, such as bad or cut-off input, gives no result.
        if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno != E2BIG)
            return std::nullopt;
        // Resizing may move the buffer, so `out` is rebuilt from the count of bytes already
        // written.
        const std::size_t used = buffer.size() - outLeft;
        buffer.resize(buffer.size() * 2);
        out = buffer.data() + used;
        outLeft = buffer.size() - used;
    }
    // Flush any shift state; none of our encodings has one, but iconv asks for it.
    if (iconv(converter.get(), nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    buffer.resize(buffer.size() - outLeft);
    return buffer;
}

// One step through a UTF-8 text: the bytes of the sequence that starts at `at`, whether they
// make a whole well-formed character, and otherwise how far they still looked like one (the
// "maximal subpart" that one replacement character stands for).
struct Utf8Step {
    std::size_t Length = 1;
    bool Valid = false;
};

Utf8Step NextSequence(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return { 1, true };
    std::size_t length = 0;
    // low and high bound only the second byte; after it they go back to the plain continuation
    // range.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0, C1, F5 to FF and lone continuation bytes fall to the last branch and are one invalid
    // byte each.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Overlong forms below U+0800 and the UTF-16 surrogates are not characters.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // Overlong forms below U+10000, and anything above U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return { 1, false };
    }
    std::size_t taken = 1;
    // The loop stops at the end of the text or at the first byte out of range. For example, E0 80
    // stops at once with length 1, while E2 82 at the end of the text gives length 2, invalid, and
    // one replacement.
    while (taken < length && at + taken < text.size()) {
        const unsigned char next = byte(at + taken);
        if (next < low || next > high)
            break;
        low = 0x80;
        high = 0xBF;
        ++taken;
    }
    return { taken, taken == length };
}

std::string ReplaceIllFormed(std::string_view bytes)
{
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size() + 2 * Replacement.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = NextSequence(bytes, at);
        if (step.Valid)
            text.append(bytes.substr(at, step.Length));
        else
            text.append(Replacement);
        at += step.Length;
    }
    return text;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = NextSequence(text, at);
        if (!step.Valid)
            return false;
        at += step.Length;
    }
    return true;
}

std::size_t CountCharacters(std::string_view utf8)
{
    std::size_t count = 0;
    // Lead bytes are counted without validation, so in ill-formed input each byte that is not a
    // continuation byte counts as one.
    for (const char c : utf8) {
        // Every byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return IsValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    return Convert(bytes, IconvName(encoding), "UTF-8");
}

std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return IsValidUtf8(utf8) ? std::optional<std::string>(utf8) : std::nullopt;
    return Convert(utf8, "UTF-8", IconvName(encoding));
}

std::string CutToCharacters(std::string_view utf8, std::size_t maxCharacters)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
            // The cut falls just before the lead byte of character maxCharacters+1, so no
            // character is split. For example, "aéb" with 2 gives "aé", and a maximum of 0 gives
            // the empty text.
            if (count == maxCharacters)
                return std::string(utf8.substr(0, at));
            ++count;
        }
    }
    return std::string(utf8);
}

std::string NameToUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // Any failure of the GB18030 conversion leads to ReplaceIllFormed.
    if (std::optional<std::string> text = Convert(bytes, "GB18030", "UTF-8"))
        return std::move(*text);
    return ReplaceIllFormed(bytes);
}

} // namespace talvik
