/*
 * Creates one uniquely named folder per object with mkdtemp and builds every helper's path by
 * joining the relative part onto that root; the destructor deletes the whole tree. The file,
 * folder and link helpers first create missing parent folders through CreateFolderPath and ignore
 * whether that succeeded.
 */
#include "support/TempFolder.h"

#include "platform/FolderCreation.h"
#include "platform/PathText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik::test {

namespace {

std::filesystem::path BytesPath(const std::string& path)
{
    return std::filesystem::path(path);
}

// std::filesystem's own gives up on long paths; a folder that cannot be made shows up when the
// test uses it.
void MakeFolders(const std::string& path)
{
    (void)CreateFolderPath(path);
}

} // namespace

TempFolder::TempFolder()
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "talvik-XXXXXX").string();
    if (error)
        pattern = "/tmp/talvik-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the folder; on failure Root stays empty.
    if (mkdtemp(pattern.data()) != nullptr)
        Root = pattern;
}

TempFolder::~TempFolder()
{
    // A folder that was never made is not removed, so remove_all is not run on an empty path.
    if (Root.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(BytesPath(Root), error);
}

std::string TempFolder::operator/(std::string_view relative) const
{
    std::string path = Root;
    // An empty relative part gives the root itself, with no trailing "/".
    if (!relative.empty())
        path.append("/").append(relative);
    return path;
}

std::string TempFolder::MakeFile(std::string_view relative, std::string_view contents) const
{
    const std::string path = *this / relative;
    MakeFolders(FolderOfPath(path));
    // Truncates a file already there, so the contents replace it rather than extend it.
    std::ofstream out(BytesPath(path), std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return path;
}

std::string TempFolder::MakeFolder(std::string_view relative) const
{
    const std::string path = *this / relative;
    MakeFolders(path);
    return path;
}

std::string TempFolder::MakeLink(std::string_view relative, std::string_view target) const
{
    const std::string path = *this / relative;
    MakeFolders(FolderOfPath(path));
    // Returns an empty path when the link cannot be made, for instance when something already
    // exists there.
    if (symlink(std::string(target).c_str(), path.c_str()) != 0)
        return {};
    return path;
}

std::string TempFolder::ReadFile(std::string_view relative) const
{
    // A file that cannot be opened leaves the stream failed, and the result is then empty.
    std::ifstream in(BytesPath(*this / relative), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool TempFolder::Exists(std::string_view relative) const
{
    struct stat info { };
    // lstat does not follow a final link, so a link whose target is missing still counts as
    // existing.
    return lstat((*this / relative).c_str(), &info) == 0;
}

} // namespace talvik::test
