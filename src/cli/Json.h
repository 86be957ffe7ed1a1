// A small streaming JSON writer for the command-line tool's --json output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Writes each token straight to the stream as it is called, with no buffering and no checks.
// Callers must balance every Begin with its End and call Key only directly inside an object.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}

    // Pushing true marks the new container as empty, so its first member gets no comma.
    JsonWriter& BeginObject() { Separate(); m_out << '{'; m_first.push_back(true); return *this; }
    // Closing writes no separator, because the brace ends the member list.
    JsonWriter& EndObject() { m_out << '}'; m_first.pop_back(); return *this; }
    JsonWriter& BeginArray() { Separate(); m_out << '['; m_first.push_back(true); return *this; }
    JsonWriter& EndArray() { m_out << ']'; m_first.pop_back(); return *this; }
    // The flag makes the value's own Separate call skip the comma. For example, BeginObject,
    // Key("a"), Number(1), Key("b"), Bool(true) gives {"a":1,"b":true.
    JsonWriter& Key(std::string_view key) {
        Separate();
        WriteString(key);
        m_out << ':';
        m_afterKey = true;
        return *this;
    }
    JsonWriter& String(std::string_view s) { Separate(); WriteString(s); return *this; }
    JsonWriter& Number(int64_t n) { Separate(); m_out << n; return *this; }
    // Uses the stream's current formatting, which by default gives six significant digits.
    JsonWriter& Double(double d) { Separate(); m_out << d; return *this; }
    // A finite single-precision number with the seven significant digits it holds.
    JsonWriter& Single(float f) {
        Separate();
        char buffer[32];
        // %.7g drops trailing zeros, so 0.1f prints as 0.1 and not 0.1000000.
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(f));
        m_out << buffer;
        return *this;
    }
    JsonWriter& Bool(bool b) { Separate(); m_out << (b ? "true" : "false"); return *this; }
    JsonWriter& Null() { Separate(); m_out << "null"; return *this; }

private:
    // A value following a key writes no separator. Any other item writes a comma unless it is
    // first in its container, and a top-level item with no open container writes nothing.
    void Separate() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first.empty()) {
            if (!m_first.back()) m_out << ',';
            m_first.back() = false;
        }
    }
    // Input is UTF-8; control characters are escaped, everything else is written as is.
    void WriteString(std::string_view s) {
        static const char* hex = "0123456789abcdef";
        m_out << '"';
        for (unsigned char c : s) {
            switch (c) {
                case '"': m_out << "\\\""; break;
                case '\\': m_out << "\\\\"; break;
                case '\n': m_out << "\\n"; break;
                case '\r': m_out << "\\r"; break;
                case '\t': m_out << "\\t"; break;
                default:
                    // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 sequences
                    // stay intact.
                    if (c < 0x20) m_out << "\\u00" << hex[c >> 4] << hex[c & 15];
                    else m_out << static_cast<char>(c);
            }
        }
        m_out << '"';
    }

    std::ostream& m_out;
    // Holds one entry per open container, true until its first member is written.
    std::vector<bool> m_first;
    // Set only by Key and cleared by the next item written.
    bool m_afterKey = false;
};

}  // namespace qm
