// The find box of a view's toolbar: an editable drop-down that keeps the texts searched
// for. Enter asks the view to search, Esc hands the keyboard back to the view; the view
// decides what either means.
#pragma once

#include <QComboBox>

namespace qm {

class CFindComboButton : public QComboBox {
    Q_OBJECT
public:
    explicit CFindComboButton(QWidget* parent = nullptr);

    // Puts text at the top of the drop-down list, or selects it where it already is.
    void AddToHistory(const QString& text);

signals:
    void FindRequested();
    void EscapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qm
