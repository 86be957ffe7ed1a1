/*
 * Makes one pass over the text. Bytes below 0x80 are handled one at a time; others are read as
 * UTF-8 sequences through Utf8SequenceAt, which copies well-formed printable ones and escapes the
 * rest. Because of this, output stays valid UTF-8 even when the input is not.
 */
#include "platform/ControlEscapes.h"

#include <cstdint>

#include "platform/CodePage.h"

namespace qm {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void PutHexByte(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

}  // namespace

std::string EscapeControls(std::string_view text, bool keepLines) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            char32_t codePoint = 0;
            const size_t n = Utf8SequenceAt(text, i, codePoint);
            // An invalid lead byte is escaped alone, and reading resumes at the next byte.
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
        // The CR is dropped so that CR LF becomes one LF; a lone CR is still escaped as \r.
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

}  // namespace qm
