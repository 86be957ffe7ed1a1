// The colours of the code view: the colour blocks and keywords of a procedure listing
// (address, instruction bytes, mnemonic, description, annotation lines) and the grey
// header line above each procedure.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

// What the code view's lexers share.
// A byte of a word (name, keyword or number): an ASCII letter, digit or '_'.
bool IsWordByte(char c);
// Styles the text from start to end of lexer's editor line by line: styleLine gives each
// line (without its line end; header: a procedure header's line, from headerLines,
// ascending) one style per byte; line ends take style 0.
void StyleLines(QsciLexerCustom& lexer, int start, int end, const std::vector<int>& headerLines,
                const std::function<void(std::string_view line, bool header, std::vector<char>& styles)>& styleLine);

class CListingLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { Default = 0, Header, Address, Description, Annotation, Bytes, Keyword, StyleCount };

    explicit CListingLexer(QObject* parent = nullptr);

    const char* language() const override { return "Listing"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;

    // A word shown in the keyword colour wherever no block covers it; case-sensitive.
    void AddKeyword(std::string_view word) { m_keywords.emplace(word); }
    // The lines that are procedure headers, ascending.
    void SetHeaderLines(std::vector<int> lines) { m_headerLines = std::move(lines); }

    // The styles of one line of text (without its line end), one per byte.
    void StyleLine(std::string_view line, bool header, std::vector<char>& styles) const;

private:
    std::unordered_set<std::string> m_keywords;
    std::vector<int> m_headerLines;
};

}  // namespace qm
