#pragma once

#include <string>
#include <string_view>

namespace talvik::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Paths given to its helpers are relative to it and use "/" between parts.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path, without a trailing "/".
    const std::string& Path() const { return Root; }
    std::string operator/(std::string_view relative) const;

    // Writes a file (its folders made as needed) and returns its absolute path.
    std::string MakeFile(std::string_view relative, std::string_view contents = {}) const;
    // Makes a folder and its parents and returns its absolute path.
    std::string MakeFolder(std::string_view relative) const;
    // Makes a symbolic link at relative pointing at target (taken as given).
    std::string MakeLink(std::string_view relative, std::string_view target) const;

    // The contents of a file; empty when it cannot be read.
    std::string ReadFile(std::string_view relative) const;
    // True when the entry exists, without following a final link.
    bool Exists(std::string_view relative) const;

private:
    std::string Root;
};

} // namespace talvik::test
