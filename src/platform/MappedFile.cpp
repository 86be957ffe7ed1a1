#include "platform/MappedFile.h"

#include "platform/Messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

// An empty file cannot be mapped; it still has to reach the signature checks, so it
// is represented by a non-null, zero-length view.
static uint8_t g_emptyView[1];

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

MappedFile::~MappedFile() { Unmap(); }

bool MappedFile::Map(const std::string& path, Mode mode, std::string& error) {
    Unmap();
    m_mode = mode;
    int flags = O_CLOEXEC | (mode == Mode::ReadWrite ? O_RDWR : O_RDONLY);
    if (mode == Mode::ReadWrite) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            ::chmod(path.c_str(), st.st_mode | S_IWUSR);  // result ignored, as before
    }
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = SystemErrorText(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = SystemErrorText(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return false;
    }
    if (mode == Mode::ReadWrite && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = SystemErrorText(errno);
        ::close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    if (size == 0) {
        m_pData = g_emptyView;
    } else {
        int prot = PROT_READ | (mode == Mode::ReadWrite ? PROT_WRITE : 0);
        void* p = ::mmap(nullptr, size, prot, mode == Mode::ReadWrite ? MAP_SHARED : MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            error = SystemErrorText(errno);
            ::close(fd);
            return false;
        }
        m_pData = static_cast<uint8_t*>(p);
    }
    m_size = size;
    m_fd = fd;  // kept open while mapped: it holds the lock
    return true;
}

bool MappedFile::WriteAndFlush(size_t offset, const uint8_t* bytes, size_t len, std::string& error) {
    if (!writable()) {
        error = SystemErrorText(EROFS);
        return false;
    }
    if (offset > m_size || len > m_size - offset) {
        error = SystemErrorText(EINVAL);
        return false;
    }
    if (len == 0) return true;
    std::memcpy(m_pData + offset, bytes, len);
    long page = ::sysconf(_SC_PAGESIZE);
    size_t start = offset - offset % static_cast<size_t>(page);
    if (::msync(m_pData + start, offset + len - start, MS_SYNC) != 0) {
        error = SystemErrorText(errno);
        return false;
    }
    return true;
}

void MappedFile::Unmap() {
    if (m_pData && m_pData != g_emptyView) ::munmap(m_pData, m_size);
    m_pData = nullptr;
    m_size = 0;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace qm
