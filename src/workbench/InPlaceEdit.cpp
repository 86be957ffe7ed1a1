/*
 * A multi-line plain-text editor that turns Enter into a commit signal and Escape into a cancel
 * signal while Ctrl+Enter still breaks lines; SetLines fills it from a list and NonEmptyLines
 * reads it back.
 */
#include "workbench/InPlaceEdit.h"

#include <QKeyEvent>

namespace qm {

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves focus rather than typing a tab character into a text.
    setTabChangesFocus(true);
}

void CInPlaceEdit::SetLines(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
    // The caret starts after the last line, so typing extends it.
    moveCursor(QTextCursor::End);
}

// Blank lines are dropped: "a\n\nb\n" gives {"a", "b"}; a line of spaces is kept.
QStringList CInPlaceEdit::NonEmptyLines() const { return toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Checked before plain Enter, so Ctrl+Enter never commits.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (enter) {
        emit Committed();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit Cancelled();
        return;
    }
    // Every other key edits as usual.
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace qm
