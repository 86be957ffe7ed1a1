// A small streaming JSON writer: the command-line tool's --json output and the files other tools read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

namespace qm {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}

    JsonWriter& BeginObject() { Separate(); m_out << '{'; m_first.push_back(true); return *this; }
    JsonWriter& EndObject() { m_out << '}'; m_first.pop_back(); return *this; }
    JsonWriter& BeginArray() { Separate(); m_out << '['; m_first.push_back(true); return *this; }
    JsonWriter& EndArray() { m_out << ']'; m_first.pop_back(); return *this; }
    JsonWriter& Key(std::string_view key) {
        Separate();
        WriteString(key);
        m_out << ':';
        m_afterKey = true;
        return *this;
    }
    JsonWriter& String(std::string_view s) { Separate(); WriteString(s); return *this; }
    // A file path: its bytes that are not UTF-8 are kept, as escapes (see WriteString).
    JsonWriter& Path(std::string_view s) { Separate(); WriteString(s, true); return *this; }
    JsonWriter& Number(int64_t n) { Separate(); m_out << n; return *this; }
    JsonWriter& Double(double d) { Separate(); m_out << d; return *this; }
    // A finite single-precision number with the seven significant digits it holds.
    JsonWriter& Single(float f) {
        Separate();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(f));
        m_out << buffer;
        return *this;
    }
    JsonWriter& Bool(bool b) { Separate(); m_out << (b ? "true" : "false"); return *this; }
    JsonWriter& Null() { Separate(); m_out << "null"; return *this; }
    // A value another JsonWriter wrote whole.
    JsonWriter& Raw(std::string_view json) { Separate(); m_out << json; return *this; }

private:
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
    // Output is valid UTF-8 whatever the input: control characters (C0, DEL, C1) are
    // escaped, and a byte that is not part of well-formed UTF-8 becomes U+FFFD in a text,
    // or in a path the escape \udc80 ... \udcff of its value (as Python's
    // "surrogateescape" reads file names), so that a script can get the path's exact
    // bytes back. The text is escaped into one buffer and written at once: a report writes
    // hundreds of thousands of short texts, and a stream call per character cost more than
    // the rest of writing them.
    void WriteString(std::string_view s, bool path = false) {
        static const char* hex = "0123456789abcdef";
        std::string& o = m_text;
        o.clear();
        o += '"';
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {  // the common case: printable ASCII
                o += static_cast<char>(c);
                ++i;
                continue;
            }
            char32_t codePoint = 0;
            const size_t n = Utf8SequenceAt(s, i, codePoint);
            if (n == 0) {
                ++i;
                if (path) (o += "\\udc") += {hex[c >> 4], hex[c & 15]};
                else o += "\xEF\xBF\xBD";
                continue;
            }
            switch (c) {
                case '"': o += "\\\""; break;
                case '\\': o += "\\\\"; break;
                case '\n': o += "\\n"; break;
                case '\r': o += "\\r"; break;
                case '\t': o += "\\t"; break;
                default:
                    // C1 controls too: JSON printed on a terminal must not drive it.
                    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))
                        (o += "\\u00") += {hex[codePoint >> 4], hex[codePoint & 15]};
                    // The line and paragraph separators end a line for JavaScript and for
                    // readers that split --jsonl output on every Unicode line break.
                    else if (codePoint == 0x2028 || codePoint == 0x2029)
                        (o += "\\u202") += hex[codePoint & 15];
                    else
                        o.append(s, i, n);
            }
            i += n;
        }
        o += '"';
        m_out.write(o.data(), static_cast<std::streamsize>(o.size()));
    }

    std::ostream& m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
    std::string m_text;  // WriteString's buffer, kept for its capacity
};

}  // namespace qm
