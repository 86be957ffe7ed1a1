// A whole file mapped into memory. Stands in for the platform's file mapping: the
// workbench maps the examined file writable (only Save writes through it); read-only
// callers map it privately so that the file can never change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm {

class MappedFile {
public:
    enum class Mode { ReadWrite, ReadOnly };

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file. On failure returns false and sets error to the system's text.
    // ReadWrite first gives the owner write permission (the file's read-only mark is
    // cleared, as the workbench has always done), opens the file only if it exists and
    // takes an exclusive lock so that no second editor works on it at the same time.
    bool Map(const std::string& path, Mode mode, std::string& error);

    // Writes len bytes at offset into the mapping and flushes them to disk.
    bool WriteAndFlush(size_t offset, const uint8_t* bytes, size_t len, std::string& error);

    void Unmap();

    const uint8_t* data() const { return m_pData; }
    size_t size() const { return m_size; }
    bool writable() const { return m_mode == Mode::ReadWrite && m_pData != nullptr; }

private:
    uint8_t* m_pData = nullptr;
    size_t m_size = 0;
    int m_fd = -1;
    Mode m_mode = Mode::ReadOnly;
};

// The system's text for an errno value.
std::string SystemErrorText(int err);

}  // namespace qm
