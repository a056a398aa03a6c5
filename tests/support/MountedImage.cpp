/*
 * Makes a file-backed disk image of a chosen file system and mounts it for a test. The constructor
 * checks for root, makes a mount point in the temporary folder and calls Mount. Mount sizes the
 * image, formats it with an external mkfs tool through RunTool and attaches it to a loop device
 * through AttachLoop. It then mounts the device either with the kernel's mount or with a FUSE
 * helper. Any failure stops the chain and leaves its reason in WhyNot, and the destructor detaches
 * the mount only when Unmount was set.
 */
#include "support/MountedImage.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace talvik::test {

namespace {

// The image's size: ftruncate gives the new file this length, filled with zeros, before it is
// formatted.
constexpr off_t ImageBytes = 16 * 1024 * 1024;
constexpr unsigned long CasefoldFlag = 0x40000000;

std::string SystemText(const std::string& what)
{
    // Reads errno at once, so it must be called right after the failing call, before anything else
    // can change errno.
    return what + ": " + std::strerror(errno);
}

// Where a system tool is, root's folders first: a test's PATH may lack them.
std::string ToolPath(const std::string& tool)
{
    for (const char* folder : { "/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/" }) {
        const std::string path = folder + tool;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// Runs a tool with its arguments (no shell), its output in `log`; an empty text when it ran and
// exited 0, else why not.
std::string RunTool(const std::vector<std::string>& arguments, const std::string& log)
{
    // `arguments` must hold at least the tool's name, which is also passed on unchanged as the
    // child's argv[0].
    const std::string path = ToolPath(arguments.front());
    if (path.empty())
        return arguments.front() + " is not installed";
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the log, truncated for each run, and the next action copies it onto
    // standard error, so both end up in the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return path + " could not be started: " + std::strerror(spawned);
    int status = 0;
    // Retries waitpid while a signal interrupts it; a child that died by a signal fails the exit
    // check below.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    return path + " failed (see " + log + ")";
}

// Attaches the image to a free loop device that lets go of it by itself once its last user is
// gone, so `loop` must stay open until the mount holds it; gives the device's path, or empty with
// `why` set.
std::string AttachLoop(const std::string& image, FileDescriptor& loop, std::string& why)
{
    FileDescriptor control(open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    if (!control.Valid()) {
        why = SystemText("no loop devices (/dev/loop-control)");
        return {};
    }
    FileDescriptor backing(open(image.c_str(), O_RDWR | O_CLOEXEC));
    if (!backing.Valid()) {
        why = SystemText("the image cannot be opened");
        return {};
    }
    // LOOP_CTL_GET_FREE only names a free device, and another process may configure it first,
    // which LOOP_CONFIGURE reports as EBUSY. So up to ten devices are tried before giving up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int number = ioctl(control.Get(), LOOP_CTL_GET_FREE);
        if (number < 0) {
            why = SystemText("no free loop device");
            return {};
        }
        const std::string device = "/dev/loop" + std::to_string(number);
        loop = FileDescriptor(open(device.c_str(), O_RDWR | O_CLOEXEC));
        if (!loop.Valid()) {
            why = SystemText(device + " cannot be opened");
            return {};
        }
        loop_config config {};
        // Once configured, the loop device keeps its own reference to the backing file, so closing
        // `backing` on return does not detach the image.
        config.fd = static_cast<__u32>(backing.Get());
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (ioctl(loop.Get(), LOOP_CONFIGURE, &config) == 0)
            return device;
        if (errno != EBUSY) {
            why = SystemText("the loop device refused the image");
            return {};
        }
    }
    why = "every free loop device was taken by someone else";
    return {};
}

} // namespace

const char* NameOf(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Vfat:
        return "vfat";
    case ImageKind::ExfatFuse:
        return "exfat_fuse";
    case ImageKind::Ext4Casefold:
        return "ext4_casefold";
    case ImageKind::Ext4WithoutBirthTimes:
        return "ext4_without_birth_times";
    }
    // Reached only for a value outside the enum's named kinds.
    return "?";
}

MountedImage::MountedImage(ImageKind kind)
{
    if (geteuid() != 0) {
        WhyNot = "mounting an image needs root";
        return;
    }
    MountPoint = Work.MakeFolder("mounted");
    Ready = Mount(kind);
}

MountedImage::~MountedImage()
{
    // Detached, so that a descriptor a failed test left open cannot keep it mounted; the loop
    // device lets go of the image once the file system has.
    if (Unmount)
        umount2(MountPoint.c_str(), MNT_DETACH);
}

bool MountedImage::Mount(ImageKind kind)
{
    const std::string image = Work / "image";
    const std::string log = Work / "tool.log";
    {
        // The block closes the image file before the mkfs tool opens it.
        FileDescriptor file(open(image.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!file.Valid() || ftruncate(file.Get(), ImageBytes) != 0) {
            WhyNot = SystemText("the image cannot be made");
            return false;
        }
    }
    std::vector<std::string> format;
    switch (kind) {
    case ImageKind::Vfat:
        format = { "mkfs.vfat", image };
        break;
    case ImageKind::ExfatFuse:
        format = { "mkfs.exfat", image };
        break;
    case ImageKind::Ext4Casefold:
        format = { "mkfs.ext4", "-q", "-O", "casefold", image };
        break;
    case ImageKind::Ext4WithoutBirthTimes:
        format = { "mkfs.ext4", "-q", "-I", "128", image };
        break;
    }
    if (std::string failed = RunTool(format, log); !failed.empty()) {
        WhyNot = failed;
        return false;
    }
    FileDescriptor loop;
    // AttachLoop writes its reason straight into WhyNot. `loop` must stay open until the mount
    // below holds the device, because the autoclear device would otherwise let go of the image.
    const std::string device = AttachLoop(image, loop, WhyNot);
    if (device.empty())
        return false;
    if (kind == ImageKind::ExfatFuse) {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            WhyNot = SystemText("FUSE is not available (/dev/fuse)");
            return false;
        }
        // The FUSE helper mounts the loop device itself, so the kernel mount below is skipped for
        // exFAT.
        if (std::string failed = RunTool({ "mount.exfat-fuse", device, MountPoint }, log);
            !failed.empty()) {
            WhyNot = failed;
            return false;
        }
        Unmount = true;
        FoldedFolder = MountPoint;
        return true;
    }
    const char* type = kind == ImageKind::Vfat ? "vfat" : "ext4";
    if (mount(device.c_str(), MountPoint.c_str(), type, MS_NOSUID | MS_NODEV, nullptr) != 0) {
        WhyNot = SystemText(std::string("the kernel refused to mount ") + NameOf(kind));
        return false;
    }
    Unmount = true;
    FoldedFolder = MountPoint;
    if (kind != ImageKind::Ext4Casefold)
        return true;
    // Casefolding is a flag of an empty folder, inherited by the folders made in it.
    FoldedFolder = MountPoint + "/folded";
    // Reading the flags first keeps any that are already set and adds only casefold. If mkdir
    // fails, `folder` stays invalid and the same failure message covers it.
    int flags = 0;
    FileDescriptor folder;
    if (mkdir(FoldedFolder.c_str(), 0755) == 0)
        folder = FileDescriptor(open(FoldedFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid() || ioctl(folder.Get(), FS_IOC_GETFLAGS, &flags) != 0) {
        WhyNot = SystemText("the casefolded folder cannot be made");
        return false;
    }
    flags |= static_cast<int>(CasefoldFlag);
    if (ioctl(folder.Get(), FS_IOC_SETFLAGS, &flags) != 0) {
        WhyNot = SystemText("the folder's casefold flag cannot be set");
        return false;
    }
    return true;
}

} // namespace talvik::test
