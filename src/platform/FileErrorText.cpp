/*
 * Turns a file error into text for the user. The program's own wording is used for the common
 * system errors and the library's message for the others, each followed by the number in brackets
 * and preceded by what was being done and the path.
 */
#include "platform/FileErrorText.h"

#include <cerrno>

namespace talvik {

namespace {

struct Reason {
    int Error;
    const char* Text;
};

// The errors files, folders and renames give a user, in the words of the program.
constexpr Reason Reasons[] = {
    { EACCES, "权限不足" },
    { EPERM, "不允许的操作" },
    { EROFS, "文件系统只读" },
    { ENOSPC, "磁盘空间不足" },
    { EDQUOT, "超出磁盘配额" },
    { ENAMETOOLONG, "名称过长" },
    { EEXIST, "已存在同名条目" },
    { ENOENT, "找不到该文件或文件夹" },
    { EMLINK, "链接过多" },
    { ELOOP, "路径中有符号链接" },
    { EBUSY, "文件或设备正在使用" },
    { EIO, "输入/输出错误" },
    { EXDEV, "不能跨文件系统移动" },
    { ENOTDIR, "不是文件夹" },
    { EISDIR, "是文件夹" },
    { ENOTEMPTY, "文件夹不为空" },
    { EFBIG, "文件过大" },
    { EINVAL, "名称或参数无效" },
    { ESTALE, "已不是原来的那个条目" },
};

} // namespace

std::string ErrorReason(std::error_code error)
{
    const std::string number = "(" + std::to_string(error.value()) + ")";
    // Only system and generic errors are looked up, since their values are errno numbers; another
    // category's value could match an unrelated entry.
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        for (const Reason& reason : Reasons)
            if (reason.Error == error.value())
                return reason.Text + number;
    return error.message() + number;
}

std::string FileErrorText(const std::string& what, const std::string& path, std::error_code error)
{
    return what + " " + path + ": " + ErrorReason(error);
}

} // namespace talvik
