// The main window's status bar: pane 0 carries the messages (command prompts, the
// idle message, a long job's caption), then the Caps Lock, Num Lock and Scroll Lock
// panes.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <array>

namespace qm {

class CMessageBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CMessageBar(QWidget* parent = nullptr);

    static constexpr int kPaneCount = 4;
    // Sets a pane's text; pane 0 shows the idle message when given an empty text.
    void SetPaneText(int pane, const QString& text);
    // Empties pane 0 without the idle message (a long job's end); the idle pass puts it back.
    void ClearMessagePane();
    // The idle pass: an empty pane 0 shows the idle message again.
    void RestoreIdleMessage();
    QString PaneText(int pane) const;
    // A pane's rectangle in the status bar's coordinates.
    QRect PaneRect(int pane) const;

private:
    std::array<QLabel*, kPaneCount> m_panes{};
};

}  // namespace qm
