#include "workbench/SourceLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <algorithm>
#include <string>
#include <unordered_set>

#include "decompile/VbNames.h"

namespace qm {

namespace {

bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsKeyword(std::string_view word) {
    static const std::unordered_set<std::string_view> keywords(VbKeywords().begin(), VbKeywords().end());
    return keywords.contains(word);
}

}  // namespace

CSourceLexer::CSourceLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString CSourceLexer::description(int style) const {
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Header: return QStringLiteral("Header");
    case Keyword: return QStringLiteral("Keyword");
    case String: return QStringLiteral("String");
    case Comment: return QStringLiteral("Comment");
    default: return {};
    }
}

QColor CSourceLexer::defaultColor(int style) const {
    switch (style) {
    case Header: return QColor(128, 128, 128);
    case Keyword: return QColor(0, 0, 160);
    case String: return QColor(127, 0, 0);
    case Comment: return QColor(0, 127, 0);
    default: return QColor(0, 0, 0);
    }
}

// A comment runs from an apostrophe outside a string literal to the line's end; a string
// literal from a double quote to the next ("" inside it is one quote); a keyword is a
// whole word of the language.
void CSourceLexer::StyleLine(std::string_view line, bool header, std::vector<char>& styles) {
    const size_t n = line.size();
    if (header) {
        styles.insert(styles.end(), n, Header);
        return;
    }
    for (size_t i = 0; i < n;) {
        const char c = line[i];
        size_t end = i + 1;
        Style style = Default;
        if (c == '\'') {
            end = n;
            style = Comment;
        } else if (c == '"') {
            while (end < n) {
                if (line[end] == '"' && !(end + 1 < n && line[end + 1] == '"')) {
                    ++end;
                    break;
                }
                end += line[end] == '"' ? 2 : 1;
            }
            end = std::min(end, n);
            style = String;
        } else if (IsWordByte(c)) {
            while (end < n && IsWordByte(line[end])) ++end;
            // A member (after '.') is a name, not the keyword it may spell.
            if (!(i > 0 && line[i - 1] == '.') && IsKeyword(line.substr(i, end - i))) style = Keyword;
        }
        styles.insert(styles.end(), end - i, static_cast<char>(style));
        i = end;
    }
}

void CSourceLexer::styleText(int start, int end) {
    QsciScintilla* edit = editor();
    if (!edit || end <= start) return;
    const QByteArray bytes = edit->bytes(start, end);
    const std::string_view text(bytes.constData(), std::min<size_t>(bytes.size(), static_cast<size_t>(end - start)));
    int line = static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));

    std::vector<char> styles;
    styles.reserve(text.size());
    for (size_t from = 0; from < text.size(); ++line) {
        size_t eol = text.find('\n', from);
        const size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        size_t length = (eol == std::string_view::npos ? text.size() : eol) - from;
        if (length > 0 && text[from + length - 1] == '\r') --length;
        StyleLine(text.substr(from, length), std::binary_search(m_headerLines.begin(), m_headerLines.end(), line), styles);
        styles.insert(styles.end(), next - from - length, Default);
        from = next;
    }

    startStyling(start);
    for (size_t i = 0; i < styles.size();) {
        size_t j = i + 1;
        while (j < styles.size() && styles[j] == styles[i]) ++j;
        setStyling(static_cast<int>(j - i), styles[i]);
        i = j;
    }
}

}  // namespace qm
