#include "engine/conversion/ScriptConversion_p.h"

#include "engine/conversion/AsciiText_p.h"

#include <mutex>
#include <opencc.h>
#include <sys/stat.h>

namespace talvik {

namespace {

// OpenCC's configurations (the .json files) come in this package, its dictionaries in the
// library's.
constexpr const char* ConfigurationPackage = "libopencc-data";
constexpr const char* DictionaryPackage = "libopencc1.1";

std::mutex& OpeningLock()
{
    static std::mutex lock;
    return lock;
}

bool IsRegularFile(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

void ScriptConversion::Closer::operator()(void* converter) const
{
    opencc_close(converter);
}

Result<ScriptConversion> ScriptConversion::Open(
    const std::string& folder, std::string_view configuration)
{
    // A path that is not absolute would also be looked for in the working directory.
    const std::string path = folder + "/" + std::string(configuration);
    if (!path.starts_with("/") || !IsRegularFile(path)) {
        return Result<ScriptConversion>::Failure("找不到 OpenCC 的简繁转换配置 " + path
            + ": 请安装 Debian 软件包 " + ConfigurationPackage);
    }
    const std::lock_guard<std::mutex> hold(OpeningLock());
    opencc_t converter = opencc_open(path.c_str());
    if (converter == reinterpret_cast<opencc_t>(-1)) {
        const char* why = opencc_error();
        return Result<ScriptConversion>::Failure("无法载入 OpenCC 的简繁转换数据 " + path + " ("
            + (why != nullptr ? why : "") + "): 请安装 Debian 软件包 " + DictionaryPackage + " 和 "
            + ConfigurationPackage);
    }
    return ScriptConversion(Handle(converter));
}

ScriptConversion::ScriptConversion(Handle converter)
    : Converter(std::move(converter))
{
}

std::string ScriptConversion::Convert(std::string_view utf8) const
{
    // OpenCC reads a text up to its first NUL: the pieces between NULs go one by one.
    std::string converted;
    for (;;) {
        const std::size_t nul = utf8.find('\0');
        converted += ConvertPiece(utf8.substr(0, nul));
        if (nul == std::string_view::npos)
            return converted;
        converted += '\0';
        utf8.remove_prefix(nul + 1);
    }
}

std::string ScriptConversion::ConvertPiece(std::string_view utf8) const
{
    // No dictionary holds an ASCII character, so ASCII text never changes.
    if (IsAscii(utf8))
        return std::string(utf8);
    char* converted = opencc_convert_utf8(Converter.get(), utf8.data(), utf8.size());
    if (converted == nullptr)
        return std::string(utf8);
    std::string text(converted);
    opencc_convert_utf8_free(converted);
    return text;
}

} // namespace talvik
