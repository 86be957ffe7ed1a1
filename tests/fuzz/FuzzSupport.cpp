/*
 * Gives the fuzz targets files to load. Each input is written to one per-process scratch file, in
 * /dev/shm when it is writable and in /tmp otherwise, and then loaded read-only as a program. Form
 * inputs are first wrapped as the FormData body of a synthetic program. Every scratch path handed
 * out is recorded and removed when the process exits.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "SyntheticVb.h"

namespace qm::fuzz {

namespace {

// The scratch files and folders of this run, removed when it ends, so that runs do not
// fill the shared-memory folder.
std::vector<std::string>& ScratchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

void RemoveScratchPaths() {
    std::error_code ec;
    for (const std::string& path : ScratchPaths()) std::filesystem::remove_all(path, ec);
}

}  // namespace

std::string ScratchPath(const std::string& name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(dir) + "/quillmarsh-fuzz-" + std::to_string(getpid()) + "-" + name;
    // The handler is registered only while the list is still empty, that is, on the first path.
    if (ScratchPaths().empty()) std::atexit(RemoveScratchPaths);
    ScratchPaths().push_back(path);
    return path;
}

std::string WriteInput(const uint8_t* data, size_t size) {
    // The path is computed once per process, so every input overwrites the same file. O_TRUNC
    // drops a longer earlier input's tail.
    static const std::string path = ScratchPath("input.exe");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        // Writes may be partial, so the loop repeats. An error or a zero-byte write stops it, and
        // the short count then makes the result empty.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size ? path : std::string();
}

std::unique_ptr<CVBProgram> LoadInput(const uint8_t* data, size_t size, IMessageSink& sink) {
    std::string path = WriteInput(data, size);
    if (path.empty()) return nullptr;
    auto program = std::make_unique<CVBProgram>(std::move(path));
    if (!program->Load(sink, MappedFile::Mode::ReadOnly)) return nullptr;
    return program;
}

std::unique_ptr<CVBProgram> LoadFormInput(const uint8_t* data, size_t size, IMessageSink& sink) {
    test::SyntheticVb vb;
    vb.AddObject("Form1", 0x18083);
    vb.AddExternal("A.OCX", "A.B");
    vb.AddForm(test::Bytes(data, data + size));
    const test::Bytes file = vb.Build();
    return LoadInput(file.data(), file.size(), sink);
}

}  // namespace qm::fuzz
