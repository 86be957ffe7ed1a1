/*
 * PlainText and PlainLines both hand their text to EscapeControls and differ only in its second
 * argument. FileOutput collects stream output in its fixed buffer. overflow, xsputn, sync,
 * WriteWhole and Close each empty that buffer through Drain, which resets the put area before
 * passing the bytes to Put. Put loops over write until every byte is taken and keeps the first
 * errno, after which each later Put refuses at once.
 */
#include "cli/Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/ControlEscapes.h"

namespace qm::cli {

std::string PlainText(std::string_view text) { return EscapeControls(text, false); }

std::string PlainLines(std::string_view text) { return EscapeControls(text, true); }

bool FileOutput::Put(const char* data, size_t size) {
    if (m_error) return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        // An interrupted write is retried, and a write that takes zero bytes counts as EIO so the
        // loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FileOutput::Drain() {
    const size_t size = static_cast<size_t>(pptr() - pbase());
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return Put(m_buffer, size);
}

FileOutput::int_type FileOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FileOutput::xsputn(const char* data, std::streamsize size) {
    const auto n = static_cast<size_t>(size);
    if (n <= static_cast<size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), data, n);
        pbump(static_cast<int>(n));
        return size;
    }
    // A block larger than the free room goes straight to the descriptor after the buffered bytes,
    // which keeps byte order; on failure it reports zero bytes written.
    return Drain() && Put(data, n) ? size : 0;
}

int FileOutput::sync() { return Drain() ? 0 : -1; }

bool FileOutput::WriteWhole(std::string_view text) { return Drain() && Put(text.data(), text.size()); }

bool FileOutput::Close() {
    const bool drained = Drain();
    // A file system may report a failed write only when the file is closed.
    if (::close(m_fd) != 0 && drained) m_error = errno;
    m_fd = -1;
    return m_error == 0;
}

}  // namespace qm::cli
