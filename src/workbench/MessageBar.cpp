/*
 * Builds four label panes, a stretching message pane followed by three fixed-width dimmed lock-key
 * indicators, and sends all pane text through SetPaneText. SetPaneText puts the idle message from
 * the command table in pane 0 whenever it is given empty text. ClearMessagePane goes around that
 * rule, so pane 0 stays blank until RestoreIdleMessage, run on the idle pass, refills it.
 */
#include "workbench/MessageBar.h"

#include "workbench/CommandTable.h"

namespace qm {

namespace {
// The lock-key indicators, shown dimmed: the portable toolkit cannot read the lock state.
constexpr const char* kIndicators[] = {"CAP", "NUM", "SCRL"};
}  // namespace

CMessageBar::CMessageBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("59393");
    setSizeGripEnabled(true);
    m_panes[0] = new QLabel(this);
    // With the horizontal size hint ignored, a long message is cut off instead of widening the bar
    // or pushing the indicators aside.
    m_panes[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_panes[0], 1);
    for (int i = 1; i < kPaneCount; ++i) {
        m_panes[i] = new QLabel(kIndicators[i - 1], this);
        m_panes[i]->setEnabled(false);
        m_panes[i]->setAlignment(Qt::AlignCenter);
        // Each indicator gets the same minimum width: the advance of "SCRL" plus 8 pixels.
        m_panes[i]->setMinimumWidth(m_panes[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        addPermanentWidget(m_panes[i]);
    }
    SetPaneText(0, QString());
}

void CMessageBar::ClearMessagePane() { m_panes[0]->clear(); }

void CMessageBar::RestoreIdleMessage() {
    if (m_panes[0]->text().isEmpty()) SetPaneText(0, QString());
}

void CMessageBar::SetPaneText(int pane, const QString& text) {
    // Out-of-range panes are ignored here, just as PaneText and PaneRect return empty values for
    // them.
    if (pane < 0 || pane >= kPaneCount) return;
    if (pane == 0 && text.isEmpty()) {
        // An empty text never leaves pane 0 blank through this path; only ClearMessagePane does
        // that.
        m_panes[0]->setText(CommandText(kIdleMessage));
        return;
    }
    m_panes[static_cast<size_t>(pane)]->setText(text);
}

QString CMessageBar::PaneText(int pane) const {
    return pane >= 0 && pane < kPaneCount ? m_panes[static_cast<size_t>(pane)]->text() : QString();
}

QRect CMessageBar::PaneRect(int pane) const {
    return pane >= 0 && pane < kPaneCount ? m_panes[static_cast<size_t>(pane)]->geometry() : QRect();
}

}  // namespace qm
