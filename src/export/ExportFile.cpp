/*
 * Opens export targets with POSIX calls so that a link, FIFO, device or hard-linked file is
 * refused before any byte of it changes. The file is opened without blocking or following a link,
 * checked with fstat, only then truncated and switched back to blocking, and finally wrapped in a
 * stdio stream.
 */
#include "export/ExportFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MappedFile.h"

namespace qm {

namespace {

constexpr std::string_view kRefusedText = "不是普通文件(链接或特殊文件),拒绝写入";

std::FILE* Fail(const std::string& path, const std::string& why, IMessageSink* sink) {
    if (sink) sink->ShowSystemText(path + ": " + why, kSystemErrorCaption);
    return nullptr;
}

}  // namespace

std::FILE* OpenExportFile(const std::string& path, ExportOpen how, IMessageSink* sink, bool quietWhenAbsent) {
    // O_NONBLOCK keeps the open of a FIFO or device from waiting; the 0666 mode of a new file is
    // narrowed by the umask.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                      (how == ExportOpen::Append ? O_APPEND : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // O_NOFOLLOW refuses a link with ELOOP; a FIFO without a reader says ENXIO.
        const int err = errno;
        struct stat st {};
        // lstat looks at the name itself, so a link or special file gets the refusal text rather
        // than the bare errno.
        const bool special = ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        if (special) return Fail(path, std::string(kRefusedText), sink);
        return Fail(path, SystemErrorText(err), quietWhenAbsent ? nullptr : sink);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(path, SystemErrorText(err), sink);
    }
    // st_nlink above 1 means another name shares these contents.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
        ::close(fd);
        return Fail(path, std::string(kRefusedText), sink);
    }
    // Cut only now, once the file is known to be the export's own; a new file has nothing to cut.
    if ((how == ExportOpen::Truncate && st.st_size != 0 && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(path, SystemErrorText(err), sink);
    }
    std::FILE* f = ::fdopen(fd, how == ExportOpen::Append ? "ab" : "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        return Fail(path, SystemErrorText(err), sink);
    }
    return f;
}

}  // namespace qm
