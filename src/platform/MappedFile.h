// A whole file held in memory. Stands in for the platform's file mapping: the file is
// read once when it is opened, and nothing reads it again afterwards, so another
// process that truncates or rewrites it cannot fault the reader (a shared mapping
// would raise SIGBUS). Save never writes into the file: Replace writes a new file
// beside it and renames it over the old one, so a crash or a full disk leaves either
// the old file or the new one, never half of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bytes.h"

struct stat;

namespace qm {

class MappedFile {
public:
    enum class Mode { ReadWrite, ReadOnly };
    // What says that the file at a path is still the one read.
    struct Identity {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const Identity&) const = default;
    };

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Reads the whole file (at most maxSize bytes; a larger file is refused with EFBIG).
    // Anything but a regular file is refused before it is read, without waiting for a
    // FIFO's writer or touching a device. ReadWrite takes an exclusive lock so that no
    // second editor works on the file at the same time; neither mode changes the
    // file's permissions. On failure returns false with error set to the system's
    // text, or empty when only the memory for the contents could not be had.
    bool Map(const std::string& path, Mode mode, std::string& error, size_t maxSize = SIZE_MAX);

    // Save: writes bytes to a new file in the folder of the file that was read (a link's
    // target; where the file was moved to, should it have been moved), syncs it, gives
    // it the file's permission bits (and owner, where the system allows), renames it
    // over the file, syncs the folder, and
    // from then on holds the new file: its contents are bytes and the lock is on it.
    // Only for ReadWrite. On failure the file is untouched, no temporary file is left,
    // and error says why.
    bool Replace(ByteSpan bytes, std::string& error);

    // Save As: writes bytes as the file at path in one step (a new file in path's folder,
    // synced, then renamed over path: a link there is replaced, never followed), with the
    // held file's permission bits, and from then on holds the new file in place of the
    // old one: its contents are bytes, the lock moves to it and ChangedOnDisk watches
    // path. Only for ReadWrite. On failure nothing at path changes, the held file and its
    // lock stay as they were, no temporary file is left, and error says why.
    bool ReplaceAs(const std::string& path, ByteSpan bytes, std::string& error);

    // The path of the file that Replace would write: the file that was read, wherever
    // it is now (a link's target; where it was moved to). Empty when none is held.
    std::string TargetPath() const;

    // Keeps the contents as held (the file as read, or as last written) as the file at
    // path in one step, as WriteFileReplacing does (a link at path is replaced, never
    // followed), with the held file's permission bits. For the copy a Save leaves of the
    // version it replaces. False with error when it cannot.
    bool WriteHeldCopy(const std::string& path, std::string& error) const;

    // Whether the file is no longer as read: the path names another file or none, or
    // the file was written since (its size or modification time differ). Decided from
    // the file's status, without reading it.
    bool ChangedOnDisk() const;

    void Unmap();

    // The contents as read at open (or as written by the last Replace).
    const uint8_t* data() const { return m_contents.empty() ? kEmpty : m_contents.data(); }
    size_t size() const { return m_contents.size(); }
    // The path the file was opened (or saved as) under.
    const std::string& Path() const { return m_strPath; }
    bool writable() const { return m_mode == Mode::ReadWrite && m_fd >= 0; }

private:
    // Where the held file is now; stillLinked: it has a name at all.
    std::string HeldFilePath(bool stillLinked) const;
    // The held file's status; false with error when there is none to write (ReadOnly).
    bool HeldStatus(struct stat& held, std::string& error) const;
    // Writes bytes as the file at target in one step and holds it from then on, watching
    // watchedPath for changes; as Replace says.
    bool WriteAndHold(const std::string& target, ByteSpan bytes, unsigned permissions, const struct stat* owner,
                      const std::string& watchedPath, std::string& error);

    // An empty file still has to reach the signature checks: a non-null, zero-length view.
    static constexpr uint8_t kEmpty[1] = {0};

    std::vector<uint8_t> m_contents;
    std::string m_strPath;
    Identity m_identity;
    int m_fd = -1;               // kept open while held: it carries the lock
    Mode m_mode = Mode::ReadOnly;
};

// The system's text for an errno value.
std::string SystemErrorText(int err);

// How ReadRegularFile ended.
enum class FileReadResult {
    Read,
    SystemError,  // could not be opened or read: errorCode holds errno
    NotRegular,   // a FIFO, a device, a folder: reading one could wait or never end
    TooLarge,     // larger than the limit, or grew past it while it was read
};
// Reads the regular file at path whole, when it holds at most limit bytes. Every file a
// path names for reading (an image, a translation, a component) comes through here: the
// open never waits (a FIFO with no writer), the descriptor is checked, not the path, and
// no more than limit + 1 bytes are read whatever the file does meanwhile. size gets the
// file's size as found (for TooLarge).
FileReadResult ReadRegularFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                               int& errorCode, uint64_t& size);

// Writes bytes as the file at path in one step: a new file in the same folder, synced,
// then renamed over path (a link at path is replaced, never followed). The new file has
// permissions, or for a path that does not exist yet the mode a new file gets (0666
// less the umask). On failure nothing at path changes, no temporary file is left, and
// error says why.
bool WriteFileReplacing(const std::string& path, ByteSpan bytes, int permissions, std::string& error);
// The permission bits of the regular file at path itself (a link is not followed), or -1
// when there is none.
int RegularFilePermissions(const std::string& path);

}  // namespace qm
