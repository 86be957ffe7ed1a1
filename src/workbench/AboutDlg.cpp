/*
 * Builds the About dialog, a fixed-size layout in dialog units. It holds the application icon,
 * name and version, an exit button that accepts the dialog, and a contact button that opens a
 * mailto link built from a setting. Both buttons are CIconButton, a flat push button that paints a
 * lightened face while the pointer is over it and, on a click, opens its link when one is set.
 */
#include "workbench/AboutDlg.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

#include "workbench/DialogUnits.h"
#include "workbench/Icons.h"
#include "workbench/UiHooks.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

CIconButton::CIconButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, &CIconButton::OnClicked);
}

QColor CIconButton::Lightened(const QColor& face, int amount) {
    // Adds one amount to all three channels, clamped so the brightest channel reaches at most 255,
    // which keeps the hue: a face of (240, 240, 230) with 30 gives room 15 and (255, 255, 245).
    int room = 255 - std::max({face.red(), face.green(), face.blue()});
    int add = std::clamp(amount, 0, room);
    return QColor(face.red() + add, face.green() + add, face.blue() + add);
}

void CIconButton::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    update();
    QPushButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event) {
    m_bHover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CIconButton::paintEvent(QPaintEvent* event) {
    // The face is filled before the base painting so the flat button's icon and label draw over
    // it; a disabled button never shows the hover face.
    if (m_bHover && isEnabled()) {
        QPainter painter(this);
        painter.fillRect(rect(), Lightened(palette().color(QPalette::Button), m_nLighten));
    }
    QPushButton::paintEvent(event);
}

void CIconButton::OnClicked() {
    setFocus();
    if (!m_strLink.isEmpty()) OpenUrl(m_strLink);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("关于 Quillmarsh"));
    setFont(DialogFont());
    DialogUnits du(font());
    setFixedSize(du.X(235), du.Y(89));

    auto* icon = new QLabel(this);
    icon->setPixmap(Icon(IconId::App).pixmap(32, 32));
    icon->setGeometry(QRect(du.X(161), du.Y(15), 32, 32));
    (new QLabel(QStringLiteral("Quillmarsh"), this))->setGeometry(du.Rect(40, 7, 100, 10));
    (new QLabel(tr("版本 %1").arg(QStringLiteral("1.0.1")), this))->setGeometry(du.Rect(40, 20, 100, 10));

    m_pExit = new CIconButton(tr("退出"), this);
    m_pExit->setObjectName("1");
    m_pExit->setGeometry(du.Rect(126, 54, 62, 25));
    m_pExit->SetIcon(Icon(IconId::Exit));
    m_pExit->SetHoverLighten(30);
    m_pExit->setDefault(true);
    connect(m_pExit, &QPushButton::clicked, this, &QDialog::accept);

    m_pContact = new CIconButton(tr("联系本人"), this);
    m_pContact->setObjectName("1041");
    m_pContact->setGeometry(du.Rect(40, 54, 62, 25));
    m_pContact->SetIcon(Icon(IconId::Contact));
    m_pContact->SetHoverLighten(30);
    m_pContact->setCursor(Qt::PointingHandCursor);
    m_pContact->SetLink(QStringLiteral("mailto:") + WorkbenchSettings::Value("About/ContactAddress").toString());
}

}  // namespace qm
