#include "cli/Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/CodePage.h"

namespace qm::cli {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void PutHexByte(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

std::string Escape(std::string_view text, bool keepLines) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            char32_t codePoint = 0;
            const size_t n = Utf8SequenceAt(text, i, codePoint);
            if (n == 0) {
                PutHexByte(out, c);
                ++i;
            } else if (codePoint <= 0x9F) {
                out += "\\u00";
                out += kHex[codePoint >> 4];
                out += kHex[codePoint & 15];
                i += n;
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        ++i;
        if (keepLines && c == '\r' && i < text.size() && text[i] == '\n') continue;  // CR LF: the LF ends the line
        if (keepLines && (c == '\n' || c == '\t')) out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) PutHexByte(out, c);
        else out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::string PlainText(std::string_view text) { return Escape(text, false); }

std::string PlainLines(std::string_view text) { return Escape(text, true); }

bool FileOutput::Put(const char* data, size_t size) {
    if (m_error) return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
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
