// CInPlaceEdit: the multi-line edit that opens in place over a list of texts. Enter
// commits what it holds; Ctrl+Enter starts a new line; Escape gives up.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace qm {

class CInPlaceEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CInPlaceEdit(QWidget* parent = nullptr);

    // One text per line.
    void SetLines(const QStringList& lines);
    // The lines that are not empty, in order.
    QStringList NonEmptyLines() const;

signals:
    // Enter alone.
    void Committed();
    // Escape.
    void Cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qm
