#include "platform/TargetFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MappedFile.h"

namespace qm {

namespace {

std::string FileError(const std::string& file, int err) { return file + ": " + SystemErrorText(err); }

// rename() that refuses to replace an existing file. Where the file system cannot
// refuse atomically, the target is looked for first.
int MoveNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT) return -1;
    return ::rename(from.c_str(), to.c_str());
}

// Creates path (it must not exist) and writes all of bytes; errno on failure.
bool WriteNewFile(const std::string& path, ByteSpan bytes, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size) {
        ssize_t n = ::write(fd, bytes.data + done, bytes.size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            errno = err;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The umask may have narrowed the mode; the run copy keeps the original's.
    if (::fchmod(fd, mode) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    return true;
}

}  // namespace

std::string TargetBackupPath(const std::string& path) { return path + ".backup"; }

bool SwapInWorkingCopy(const std::string& path, ByteSpan bytes, std::string& error) {
    const std::string backup = TargetBackupPath(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = FileError(path, errno);
        return false;
    }
    if (MoveNoReplace(path, backup) != 0) {
        error = FileError(backup, errno);
        return false;
    }
    if (WriteNewFile(path, bytes, st.st_mode & 07777)) return true;

    const int err = errno;
    error = FileError(path, err);
    // Only a file this call created is removed: O_EXCL refused anything that was there.
    if (err != EEXIST) ::unlink(path.c_str());
    if (MoveNoReplace(backup, path) != 0) error += "\n" + FileError(backup, errno);
    return false;
}

bool RestoreFromBackup(const std::string& path, std::string& error) {
    const std::string backup = TargetBackupPath(path);
    if (::rename(backup.c_str(), path.c_str()) != 0) {
        error = FileError(backup, errno);
        return false;
    }
    return true;
}

}  // namespace qm
