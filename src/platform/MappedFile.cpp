#include "platform/MappedFile.h"

#include "platform/Messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The temporary file's name keeps the target's name recognisable but short enough that
// the suffixes still fit in a file-name component.
constexpr size_t kMaxTemporaryBaseBytes = 200;

std::string FileError(const std::string& file, int err) { return file + ": " + SystemErrorText(err); }

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool WriteAll(int fd, ByteSpan bytes) {
    size_t done = 0;
    while (done < bytes.size) {
        const ssize_t n = ::write(fd, bytes.data + done, bytes.size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new file beside name in folder holding bytes, synced, with permissions and, when
// given, owner's user and group; its descriptor stays open in fd. On failure nothing is
// left and error says why.
bool WriteTemporary(const std::string& folder, const std::string& name, ByteSpan bytes, unsigned permissions,
                    int& fd, std::string& temporary, std::string& error, const struct stat* owner = nullptr) {
    std::string pattern = folder + "/." + name.substr(0, kMaxTemporaryBaseBytes) + ".saving-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    temporary = pattern;
    if (fd < 0) {
        error = FileError(folder, errno);
        return false;
    }
    // The owner is kept where the system lets us (as root, saving another user's file);
    // otherwise the saver owns the new file, as with any editor that saves this way.
    const bool owned = !owner || ::fchown(fd, owner->st_uid, owner->st_gid) == 0 || errno == EPERM;
    if (owned && WriteAll(fd, bytes) && ::fchmod(fd, permissions) == 0 && ::fsync(fd) == 0) return true;
    error = FileError(temporary, errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    fd = -1;
    return false;
}

// Makes a rename in folder durable. A file system that cannot sync a folder says
// EINVAL; its renames are as durable as it makes them.
bool SyncFolder(const std::string& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || (::fsync(fd) != 0 && errno != EINVAL)) {
        error = FileError(folder, errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

MappedFile::Identity IdentityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

unsigned DefaultPermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

// The C library translates its error texts for the messages locale handed to strerror_l,
// in the code set of that locale's character types. Chinese needs a UTF-8 Chinese locale
// on the system; without one the texts follow the process's own locale, as before.
std::string SystemErrorText(int err) {
    static const locale_t english = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C", nullptr);
    static const locale_t chinese = [] {
        for (const char* name : {"zh_CN.UTF-8", "zh_CN.utf8"})
            if (locale_t found = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, nullptr)) return found;
        return locale_t{};
    }();
    const locale_t chosen = MessageLanguage() == Language::English ? english : chinese;
    return chosen ? strerror_l(err, chosen) : std::strerror(err);
}

FileReadResult ReadRegularFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                               int& errorCode, uint64_t& size) {
    bytes.clear();
    errorCode = 0;
    size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        errorCode = errno;
        return FileReadResult::SystemError;
    }
    struct stat st {};
    FileReadResult result = FileReadResult::Read;
    if (::fstat(fd, &st) != 0) {
        errorCode = errno;
        result = FileReadResult::SystemError;
    } else if (!S_ISREG(st.st_mode)) {
        result = FileReadResult::NotRegular;
    } else if ((size = static_cast<uint64_t>(st.st_size)) > limit) {
        result = FileReadResult::TooLarge;
    } else {
        bytes.resize(static_cast<size_t>(size));
        size_t got = 0;
        while (result == FileReadResult::Read) {
            if (got == bytes.size()) {
                if (bytes.size() > limit) break;
                // The file grew since fstat: read on, up to one byte past the limit.
                bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit + 1, bytes.size() + 65536)));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                errorCode = errno;
                result = FileReadResult::SystemError;
            } else if (n == 0) {
                break;
            } else {
                got += static_cast<size_t>(n);
            }
        }
        bytes.resize(got);
        if (result == FileReadResult::Read && got > limit) {
            size = got;
            result = FileReadResult::TooLarge;
        }
    }
    ::close(fd);
    if (result != FileReadResult::Read) bytes.clear();
    return result;
}

MappedFile::~MappedFile() { Unmap(); }

bool MappedFile::Map(const std::string& path, Mode mode, std::string& error, size_t maxSize) {
    Unmap();
    // Looked at before it is opened: opening a FIFO would wait for a writer, and opening
    // a device can act on it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = SystemErrorText(errno);
        return false;
    }
    auto refused = [&](const struct stat& s) {
        if (S_ISREG(s.st_mode)) return false;
        error = SystemErrorText(S_ISDIR(s.st_mode) ? EISDIR : EINVAL);
        return true;
    };
    if (refused(st)) return false;
    // O_NONBLOCK: should the path have become a FIFO since, the open still returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return false;
    }
    auto fail = [&](int err) {
        error = err ? SystemErrorText(err) : std::string();
        ::close(fd);
        m_contents = {};
        return false;
    };
    if (::fstat(fd, &st) != 0) return fail(errno);
    if (refused(st)) {
        ::close(fd);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) return fail(EFBIG);
    if (mode == Mode::ReadWrite && ::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno);
    try {
        m_contents.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return fail(0);
    }
    size_t done = 0;
    while (done < m_contents.size()) {
        const ssize_t n = ::pread(fd, m_contents.data() + done, m_contents.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) break;  // truncated meanwhile: what was there is what was read
        done += static_cast<size_t>(n);
    }
    m_contents.resize(done);
    m_strPath = path;
    m_identity = IdentityOf(st);
    m_mode = mode;
    if (mode == Mode::ReadWrite) m_fd = fd;  // kept open: it holds the lock
    else ::close(fd);
    return true;
}

bool MappedFile::HeldStatus(struct stat& held, std::string& error) const {
    if (!writable()) {
        error = SystemErrorText(EROFS);
        return false;
    }
    if (::fstat(m_fd, &held) != 0) {
        error = FileError(m_strPath, errno);
        return false;
    }
    return true;
}

bool MappedFile::WriteAndHold(const std::string& target, ByteSpan bytes, unsigned permissions,
                              const struct stat* owner, const std::string& watchedPath, std::string& error) {
    std::vector<uint8_t> next;
    try {
        next.assign(bytes.data, bytes.data + bytes.size);
    } catch (const std::bad_alloc&) {
        error = SystemErrorText(ENOMEM);
        return false;
    }
    std::string folder, name, temporary;
    SplitPath(target, folder, name);
    int fd = -1;
    if (!WriteTemporary(folder, name, bytes, permissions, fd, temporary, error, owner)) return false;
    struct stat written {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &written) != 0 ||
        ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = FileError(target, errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // The new file is the file now, whatever the folder's sync says.
    ::close(m_fd);
    m_fd = fd;
    m_contents.swap(next);
    m_identity = IdentityOf(written);
    m_strPath = watchedPath;
    return SyncFolder(folder, error);
}

bool MappedFile::Replace(ByteSpan bytes, std::string& error) {
    struct stat held {};
    if (!HeldStatus(held, error)) return false;
    const std::string watched = m_strPath;
    return WriteAndHold(HeldFilePath(held.st_nlink > 0), bytes, held.st_mode & 07777, &held, watched, error);
}

bool MappedFile::ReplaceAs(const std::string& path, ByteSpan bytes, std::string& error) {
    struct stat held {};
    if (!HeldStatus(held, error)) return false;
    // A new file of the saver's: the access bits carry over, the special bits and the owner do not.
    return WriteAndHold(path, bytes, held.st_mode & 0777, nullptr, path, error);
}

std::string MappedFile::TargetPath() const {
    if (m_strPath.empty()) return {};
    struct stat held {};
    return HeldFilePath(m_fd >= 0 && ::fstat(m_fd, &held) == 0 && held.st_nlink > 0);
}

bool MappedFile::WriteHeldCopy(const std::string& path, std::string& error) const {
    struct stat held {};
    const int permissions = m_fd >= 0 && ::fstat(m_fd, &held) == 0 ? static_cast<int>(held.st_mode & 0777) : -1;
    return WriteFileReplacing(path, {data(), size()}, permissions, error);
}

bool MappedFile::ChangedOnDisk() const {
    if (m_strPath.empty()) return false;
    struct stat st {};
    return ::stat(m_strPath.c_str(), &st) != 0 || !(IdentityOf(st) == m_identity);
}

std::string MappedFile::HeldFilePath(bool stillLinked) const {
    // The file that was read, wherever it is now: a link is saved through, and a file
    // moved aside (the run-target swap) is saved where it went.
    if (stillLinked) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(self.c_str(), buffer, sizeof buffer);
        if (n > 0 && static_cast<size_t>(n) < sizeof buffer && buffer[0] == '/') return std::string(buffer, static_cast<size_t>(n));
    }
    // Removed meanwhile, or no such view of descriptors: the path, through any link.
    char* resolved = ::realpath(m_strPath.c_str(), nullptr);
    if (!resolved) return m_strPath;
    std::string path = resolved;
    std::free(resolved);
    return path;
}

void MappedFile::Unmap() {
    m_contents = {};
    m_strPath.clear();
    m_identity = {};
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool WriteFileReplacing(const std::string& path, ByteSpan bytes, int permissions, std::string& error) {
    std::string folder, name, temporary;
    SplitPath(path, folder, name);
    const unsigned mode = permissions >= 0 ? static_cast<unsigned>(permissions) : DefaultPermissions();
    int fd = -1;
    if (!WriteTemporary(folder, name, bytes, mode, fd, temporary, error)) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = FileError(path, errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    ::close(fd);
    return SyncFolder(folder, error);
}

int RegularFilePermissions(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace qm
