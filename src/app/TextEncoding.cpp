/*
 * Converts text between UTF-8 and the other configuration encodings. UTF-8 is only checked by its
 * own validator and copied, while UTF-16LE and GB18030 go through iconv. CutToCharacters shortens
 * UTF-8 by counting the bytes that start characters.
 */
#include "app/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace talvik {

namespace {

// Utf8 and any value outside the enum map to "UTF-8".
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
    return "UTF-8";
}

bool Convert(std::string_view input, const char* from, const char* to, std::string& output)
{
    output.clear();
    // iconv_open takes the target encoding first, then the source.
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // iconv's interface is not const-correct; it only reads the input.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    // Starts at four output bytes per input byte plus 16 (10 input bytes give 56) and doubles on
    // E2BIG.
    std::string buffer(input.size() * 4 + 16, '\0');
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        // Any error other than a full buffer, such as an invalid or truncated sequence, ends the
        // conversion; output stays empty.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        // The offset already written is saved before resize, which may move the data, so out is
        // rebuilt from it.
        const std::size_t used = buffer.size() - outLeft;
        buffer.resize(buffer.size() * 2);
        out = buffer.data() + used;
        outLeft = buffer.size() - used;
    }
    // Flush any shift state; none of our encodings has one, but iconv asks for it.
    if (ok && iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        ok = false;
    iconv_close(converter);
    if (ok)
        output.assign(buffer.data(), buffer.size() - outLeft);
    return ok;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    std::size_t at = 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    while (at < text.size()) {
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        // These bounds apply to the second byte only; later bytes must be 0x80 to 0xBF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Reject overlong forms and UTF-16 surrogates.
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Leads C0, C1, F5 to FF and stray continuation bytes (80 to BF) are invalid.
            return false;
        }
        // A sequence cut off by the end of the text fails.
        if (at + length > text.size())
            return false;
        if (byte(at + 1) < low || byte(at + 1) > high)
            return false;
        for (std::size_t i = 2; i < length; ++i) {
            if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

bool DecodeText(std::string_view bytes, TextEncoding encoding, std::string& utf8)
{
    if (encoding == TextEncoding::Utf8) {
        // The bytes are copied even when invalid; only the result says whether they can be trusted
        // as UTF-8.
        utf8.assign(bytes);
        return IsValidUtf8(bytes);
    }
    return Convert(bytes, IconvName(encoding), "UTF-8", utf8);
}

bool EncodeText(std::string_view utf8, TextEncoding encoding, std::string& bytes)
{
    if (encoding == TextEncoding::Utf8) {
        bytes.assign(utf8);
        return IsValidUtf8(utf8);
    }
    return Convert(utf8, "UTF-8", IconvName(encoding), bytes);
}

std::string CutToCharacters(std::string_view utf8, std::size_t maxCharacters)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        // Every byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
            // The cut happens at the start of the character past the limit: "aé" with a limit of 1
            // stops at the é lead byte and gives "a"; a limit of 0 gives the empty text.
            if (count == maxCharacters)
                return std::string(utf8.substr(0, at));
            ++count;
        }
    }
    return std::string(utf8);
}

} // namespace talvik
