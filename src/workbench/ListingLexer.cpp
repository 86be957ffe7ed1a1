/*
 * Colours a listing shown in a QScintilla editor. When the editor asks for a range to be restyled,
 * styleText hands it to StyleLines, which reads the range's bytes, splits them into lines, has
 * StyleLine append one style byte per character, pads each line ending with style 0 and applies
 * runs of equal styles. Header lines come from m_headerLines, which must be sorted in ascending
 * order for the binary search to find them; keywords come from m_keywords.
 */
#include "workbench/ListingLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <algorithm>

namespace qm {

bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void StyleLines(QsciLexerCustom& lexer, int start, int end, const std::vector<int>& headerLines,
                const std::function<void(std::string_view line, bool header, std::vector<char>& styles)>& styleLine) {
    QsciScintilla* edit = lexer.editor();
    if (!edit || end <= start) return;
    const QByteArray bytes = edit->bytes(start, end);
    // The view is capped at end - start bytes in case more bytes come back than the range holds.
    const std::string_view text(bytes.constData(), std::min<size_t>(bytes.size(), static_cast<size_t>(end - start)));
    // The editor's line number for start, so that header lookups use the document's own line
    // numbers.
    int line = static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));

    std::vector<char> styles;
    styles.reserve(text.size());
    for (size_t from = 0; from < text.size(); ++line) {
        size_t eol = text.find('\n', from);
        const size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        size_t length = (eol == std::string_view::npos ? text.size() : eol) - from;
        // A CRLF ending is left out of the line: for "mov\r\n" length is 3 and the two ending
        // bytes get style 0.
        if (length > 0 && text[from + length - 1] == '\r') --length;
        styleLine(text.substr(from, length), std::binary_search(headerLines.begin(), headerLines.end(), line), styles);
        // Pads the line ending so styles keeps exactly one entry per byte of text.
        styles.insert(styles.end(), next - from - length, char{0});
        from = next;
    }

    lexer.startStyling(start);
    // Applies runs rather than single bytes: styles 1,1,1,0,2 become setStyling(3, 1),
    // setStyling(1, 0), setStyling(1, 2).
    for (size_t i = 0; i < styles.size();) {
        size_t j = i + 1;
        while (j < styles.size() && styles[j] == styles[i]) ++j;
        lexer.setStyling(static_cast<int>(j - i), styles[i]);
        i = j;
    }
}

CListingLexer::CListingLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString CListingLexer::description(int style) const {
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Header:
        return QStringLiteral("Header");
    case Address:
        return QStringLiteral("Address");
    case Description:
        return QStringLiteral("Description");
    case Annotation:
        return QStringLiteral("Annotation");
    case Bytes:
        return QStringLiteral("Bytes");
    case Keyword:
        return QStringLiteral("Keyword");
    default:
        return {};
    }
}

QColor CListingLexer::defaultColor(int style) const {
    switch (style) {
    case Header:
        return QColor(128, 128, 128);
    case Address:
        return QColor(127, 127, 127);
    case Description:
        return QColor(0, 127, 0);
    case Bytes:
        return QColor(127, 0, 0);
    case Keyword:
        return QColor(0, 127, 127);
    default:
        return QColor(0, 0, 0);
    }
}

// The blocks, each from its opening text to its closing text (included) or the line's
// end: ":" to " " the address, " " to a tab the bytes, ";" and "*" to the line's end
// the description and an annotation. Outside them a word is a keyword or plain text.
void CListingLexer::StyleLine(std::string_view line, bool header, std::vector<char>& styles) const {
    // Appends exactly n style bytes for the line, one per character, which StyleLines relies on to
    // stay aligned.
    const size_t n = line.size();
    if (header) {
        styles.insert(styles.end(), n, Header);
        return;
    }
    // The arrow under an annotation ("    |") continues it.
    if (!line.empty() && line[0] == ' ' && line.find('\t') == std::string_view::npos) {
        styles.insert(styles.end(), n, Annotation);
        return;
    }
    for (size_t i = 0; i < n;) {
        const char c = line[i];
        size_t end = i + 1;
        Style style = Default;
        if (c == ':' || c == ' ') {
            // The closing text is included: in ":1000 mov" the run ":1000 " is Address; a missing
            // closer runs the block to the line's end.
            const size_t close = line.find(c == ':' ? ' ' : '\t', i + 1);
            end = close == std::string_view::npos ? n : close + 1;
            style = c == ':' ? Address : Bytes;
        } else if (c == ';' || c == '*') {
            end = n;
            style = c == ';' ? Description : Annotation;
        } else if (IsWordByte(c)) {
            while (end < n && IsWordByte(line[end])) ++end;
            // The lookup is exact and case-sensitive, and copies the word into a std::string each
            // time.
            if (m_keywords.contains(std::string(line.substr(i, end - i)))) style = Keyword;
        }
        // A single non-word byte outside any block takes the Default style.
        styles.insert(styles.end(), end - i, static_cast<char>(style));
        i = end;
    }
}

// Styling is computed afresh for each requested range; nothing is kept between calls.
void CListingLexer::styleText(int start, int end) {
    StyleLines(*this, start, end, m_headerLines,
               [this](std::string_view line, bool header, std::vector<char>& styles) { StyleLine(line, header, styles); });
}

}  // namespace qm
