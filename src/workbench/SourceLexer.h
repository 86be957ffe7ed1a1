// The colours of the code view's source: Visual Basic keywords, string literals and
// comments, and the grey header line above each procedure.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <string_view>
#include <vector>

namespace qm {

class CSourceLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { Default = 0, Header, Keyword, String, Comment, StyleCount };

    explicit CSourceLexer(QObject* parent = nullptr);

    const char* language() const override { return "Visual Basic"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;

    // The lines that are procedure headers, ascending.
    void SetHeaderLines(std::vector<int> lines) { m_headerLines = std::move(lines); }

    // The styles of one line of source (without its line end), one per byte.
    static void StyleLine(std::string_view line, bool header, std::vector<char>& styles);

private:
    std::vector<int> m_headerLines;
};

}  // namespace qm
