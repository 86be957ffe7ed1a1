// The about dialog and its flat icon buttons.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPushButton>
#include <QString>

namespace qm {

// A flat push button with an icon; under the mouse its background is the button face
// lightened by one amount on all channels (less where a channel would pass 255). With
// a link, a click opens it.
class CIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit CIconButton(const QString& text, QWidget* parent = nullptr);

    void SetIcon(const QIcon& icon) { setIcon(icon); }
    void SetHoverLighten(int amount) { m_nLighten = amount; }
    void SetLink(const QString& link) { m_strLink = link.left(kMaxLink); }
    QString Link() const { return m_strLink; }
    // The hover colour of a face colour.
    static QColor Lightened(const QColor& face, int amount);

    static constexpr int kMaxLink = 260;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    int m_nLighten = 0;
    bool m_bHover = false;
    QString m_strLink;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CIconButton* ExitButton() const { return m_pExit; }
    CIconButton* ContactButton() const { return m_pContact; }

private:
    CIconButton* m_pExit;
    CIconButton* m_pContact;
};

}  // namespace qm
