// Plain output for people. Every text the tool prints passes through here, so that
// nothing taken from the examined program reaches a terminal as something it acts on:
// an escape sequence could change the window title, clear the screen or hide lines,
// and a line break inside a name could forge a line of output.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace qm::cli {

// The text with every control character written as an escape: "\n", "\r", "\t", else
// "\xNN" for C0 controls and DEL, "\u0080" ... "\u009F" for the C1 controls (which some
// terminals act on in UTF-8 too), and "\xNN" for each byte that is not part of valid
// UTF-8. Everything else is kept; the result is valid UTF-8.
std::string PlainText(std::string_view text);

// The same for a text of several lines that the tool itself laid out (a listing, a
// summary): its line breaks, LF or CR LF, stay as LF and its tabs stay (the listing's
// columns); every other control is escaped.
std::string PlainLines(std::string_view text);

// The tool's standard output: buffered here and written straight to its file descriptor,
// so that a write that fails (a full disk, a file-size limit, a device that takes
// nothing) is known with its reason. A failed write makes the stream bad, and with
// badbit exceptions on, ends the command at once instead of computing output that
// nobody receives.
class FileOutput final : public std::streambuf {
public:
    explicit FileOutput(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Writes what is buffered, then text with as few write calls as the system allows:
    // a line of `report` reaches a file shared by parallel runs whole. False after a
    // failure.
    bool WriteWhole(std::string_view text);
    // Writes what is buffered and closes the descriptor; false when that, or any write
    // before it, failed (Error says why).
    bool Close();
    // The errno of the first failure; 0 while every write succeeded.
    int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool Drain();
    bool Put(const char* data, size_t size);

    int m_fd;
    int m_error = 0;
    char m_buffer[65536];
};

}  // namespace qm::cli
