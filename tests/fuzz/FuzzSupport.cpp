#include "FuzzSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qm::fuzz {

std::string WriteInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/quillmarsh-fuzz-" + std::to_string(getpid()) + ".exe";
    }();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size ? path : std::string();
}

}  // namespace qm::fuzz
