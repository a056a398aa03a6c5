#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talvik {

// Keeps each distinct text once and names it by a small number. The file list stores folders and
// statuses through it: a million rows share a few thousand folders and a handful of statuses, and
// a number costs four bytes where a text costs thirty-two. Not thread-safe: FileList guards it.
class TextPool {
public:
    std::uint32_t Intern(std::string_view text);
    const std::string& Text(std::uint32_t id) const { return *Texts[id]; }
    // How many texts it holds: their numbers are 0 up to this.
    std::size_t Count() const { return Texts.size(); }
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view> {}(text);
        }
    };
    // The map's nodes never move, so the pointers into its keys stay valid.
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> Ids;
    std::vector<const std::string*> Texts;
};

} // namespace talvik
