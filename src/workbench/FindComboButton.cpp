#include "workbench/FindComboButton.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "platform/Messages.h"
#include "workbench/QtText.h"

namespace qm {

namespace {

// Wide enough for a word or two; the toolbar keeps the rest of its room.
constexpr int kFindBoxWidth = 200;

}  // namespace

CFindComboButton::CFindComboButton(QWidget* parent) : QComboBox(parent) {
    setObjectName(QString::number(IDS_FIND_STRING));
    setEditable(true);
    // The history is kept by AddToHistory; Enter must not add a second copy.
    setInsertPolicy(QComboBox::NoInsert);
    setToolTip(FromView(MessageText(IDS_FIND_STRING)));
    setStatusTip(toolTip());
    setMinimumWidth(kFindBoxWidth);
    lineEdit()->installEventFilter(this);
}

void CFindComboButton::AddToHistory(const QString& text) {
    if (text.isEmpty()) return;
    int at = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at < 0) {
        insertItem(0, text);
        at = 0;
    }
    setCurrentIndex(at);
}

bool CFindComboButton::eventFilter(QObject* watched, QEvent* event) {
    // Enter and Esc belong to the box while it has the keyboard: no shortcut of the
    // windows around it may take them first.
    if (watched == lineEdit() && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit FindRequested();
            return true;
        case Qt::Key_Escape:
            emit EscapePressed();
            return true;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace qm
