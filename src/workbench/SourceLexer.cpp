#include "workbench/SourceLexer.h"

#include <QColor>
#include <algorithm>
#include <string>
#include <unordered_set>

#include "decompile/VbNames.h"
#include "workbench/ListingLexer.h"

namespace qm {

namespace {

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

void CSourceLexer::styleText(int start, int end) { StyleLines(*this, start, end, m_headerLines, &CSourceLexer::StyleLine); }

}  // namespace qm
