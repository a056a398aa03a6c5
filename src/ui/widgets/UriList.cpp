/*
 * Splits a URI list into lines, trims each, and skips blanks and comments. Each remaining line
 * becomes a local path through LocalPathOf, which checks the scheme and host and percent-decodes
 * the rest with PercentDecoded.
 */
#include "ui/widgets/UriList.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A "%" that is not followed by two hexadecimal digits stands for itself.
std::string PercentDecoded(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow, so "%2" at the end is kept as it stands, while "a%20b" gives
        // "a b".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // Two hex digits give a byte value from 0 to 255, so the path holds raw bytes, not
                // characters.
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

std::optional<std::string> LocalPathOf(std::string_view address)
{
    constexpr std::string_view Scheme = "file:";
    if (address.size() < Scheme.size() || !EqualIgnoringCase(address.substr(0, 5), Scheme))
        return std::nullopt;
    std::string_view rest = address.substr(Scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        // An authority with no path after it names no local file.
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualIgnoringCase(host, "localhost"))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    std::string path = PercentDecoded(rest);
    // "%00" would decode to a NUL byte, which a path cannot hold.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

std::string_view Trimmed(std::string_view line)
{
    // Dropping a trailing \r removes the CR of lines ended by CRLF.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

} // namespace

std::vector<std::string> LocalPathsOfUriList(std::string_view list)
{
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        const std::string_view line = Trimmed(list.substr(0, end));
        // The last line may have no newline; then the whole rest is consumed.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = LocalPathOf(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}
