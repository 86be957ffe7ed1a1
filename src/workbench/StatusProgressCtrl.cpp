/*
 * Draws a progress bar inside pane 0 of the main window's message bar as a bevelled bar painted
 * pixel by pixel. The main window is registered once through SetMainWindow. CreateInStatusBar
 * finds the message bar among that window's direct children, writes the caption and places the bar
 * after it, and RemoveFromStatusBar undoes both. Every colour comes from one base colour:
 * BuildColors makes three tints and two shades from it and adds the palette's shadow colours, and
 * paintEvent uses all of them. Callers set the range with SetRange16 and move the bar with SetPos,
 * which repaints synchronously.
 */
#include "workbench/StatusProgressCtrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <algorithm>

#include "workbench/MessageBar.h"

namespace qm {

namespace {

// A QPointer, so it reads as null once the registered window is destroyed, and the bar then
// reports that there is no status bar.
QPointer<QWidget>& MainWindow() {
    static QPointer<QWidget> window;
    return window;
}

// Only a message bar that is a direct child of the main window is found; a deeper one is ignored.
CMessageBar* FindMessageBar() {
    QWidget* window = MainWindow();
    return window ? window->findChild<CMessageBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int Channel(QRgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
QRgb FromChannels(int r, int g, int b) { return qRgb(r & 0xFF, g & 0xFF, b & 0xFF); }

// Lines as the platform draws them: from the first point up to, not including, the second.
// Only horizontal and vertical lines are drawn here.
void Line(QPainter& p, QRgb colour, int x1, int y1, int x2, int y2) {
    // Example: from (2,5) to (10,5) fills x 2 to 9; from (10,5) to (2,5) fills x 3 to 10, so the
    // first point is always drawn and the second never is.
    QRect r;
    if (y1 == y2 && x1 != x2)
        r = x2 > x1 ? QRect(x1, y1, x2 - x1, 1) : QRect(x2 + 1, y1, x1 - x2, 1);
    else if (x1 == x2 && y1 != y2)
        r = y2 > y1 ? QRect(x1, y1, 1, y2 - y1) : QRect(x1, y2 + 1, 1, y1 - y2);
    else
        return;
    p.fillRect(r, QColor(colour));
}

// Each segment leaves out its end point, so a corner is drawn once, by the segment that starts
// there, and the last point is not drawn.
void Polyline(QPainter& p, QRgb colour, std::initializer_list<QPoint> points) {
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        if (prev) Line(p, colour, prev->x(), prev->y(), pt.x(), pt.y());
        prev = &pt;
    }
}

void Pixel(QPainter& p, QRgb colour, int x, int y) { p.fillRect(QRect(x, y, 1, 1), QColor(colour)); }

}  // namespace

CStatusProgressCtrl::CStatusProgressCtrl() : m_base(palette().color(QPalette::Highlight).rgb()) {
    setOrientation(Qt::Horizontal);
    setTextVisible(false);
    BuildColors();
}

void CStatusProgressCtrl::SetMainWindow(QWidget* window) { MainWindow() = window; }

QRgb CStatusProgressCtrl::Lighten(QRgb c) {
    // Example: 200 becomes 251, while 210 stays 210 because 261 would pass 255.
    auto up = [](int v) { return v + 51 <= 255 ? v + 51 : v; };
    return FromChannels(up(qRed(c)), up(qGreen(c)), up(qBlue(c)));
}

QRgb CStatusProgressCtrl::Darken(QRgb c) {
    auto down = [](int v) { return v >= 51 ? v - 51 : v; };
    return FromChannels(down(qRed(c)), down(qGreen(c)), down(qBlue(c)));
}

QRgb CStatusProgressCtrl::MidShadow(QRgb shadow, QRgb dark) {
    auto mid = [&](int shift) {
        // Example: shadow 160 and dark 64 give 160 + (-96 >> 1) = 112.
        return Channel(shadow, shift) + ((Channel(dark, shift) - Channel(shadow, shift)) >> 1);
    };
    return FromChannels(mid(16), mid(8), mid(0));
}

void CStatusProgressCtrl::BuildColors() {
    // Each tint is the previous one lightened again, so any channel that stops fitting under 255
    // stays where it is from then on.
    m_tints[0] = Lighten(m_base);
    m_tints[1] = Lighten(m_tints[0]);
    m_tints[2] = Lighten(m_tints[1]);
    m_shades[0] = Darken(m_base);
    m_shades[1] = Darken(m_shades[0]);
    m_darkShadow = palette().color(QPalette::Shadow).rgb();
    m_shadow = palette().color(QPalette::Dark).rgb();
    m_midShadow = MidShadow(m_shadow, m_darkShadow);
}

// Pane 0 is repainted at once so that the caption shows before the job starts, since the job runs
// without an event loop.
int CStatusProgressCtrl::CreateInStatusBar(const QString& caption, QWidget* parent) {
    CMessageBar* bar = FindMessageBar();
    if (!bar) return 0;
    bar->SetPaneText(0, caption);
    bar->repaint();

    QFontMetrics metrics(bar->font());
    QRect pane = bar->PaneRect(0);
    if (!caption.isEmpty()) {
        // Example: a caption 60 pixels wide in a font whose space is 4 pixels moves the bar's left
        // edge 68 pixels to the right.
        pane.setLeft(pane.left() + metrics.horizontalAdvance(caption) + 2 * metrics.horizontalAdvance(QChar(' ')));
        if (pane.right() < pane.left() - 1) pane.setRight(pane.left() - 1);  // an empty rectangle, never a negative one
    }
    QWidget* owner = parent ? parent : bar;
    setParent(owner);
    // The pane is in the message bar's coordinates, so it is mapped into the other parent's
    // coordinates when one is given.
    setGeometry(parent ? QRect(bar->mapTo(parent, pane.topLeft()), pane.size()) : pane);
    show();
    return 1;
}

void CStatusProgressCtrl::SetBarColor(uint32_t colorRef) {
    // Example: kProgressBarColor, 15724013, splits into low byte 237 as red, then 237 as green and
    // 239 as blue.
    m_base = qRgb(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
    BuildColors();
    repaint();
}

// Example: an upper bound of 70000 becomes 70000 & 0xFFFF = 4464.
void CStatusProgressCtrl::SetRange16(int lower, int upper) { setRange(lower & 0xFFFF, upper & 0xFFFF); }

void CStatusProgressCtrl::SetPos(int position) {
    setValue(std::clamp(position, minimum(), maximum()));
    repaint();
}

void CStatusProgressCtrl::RemoveFromStatusBar() {
    if (CMessageBar* bar = FindMessageBar()) {
        bar->ClearMessagePane();
        bar->repaint();
    }
    hide();
    // Without a parent, the message bar no longer holds or places the bar.
    setParent(nullptr);
}

void CStatusProgressCtrl::paintEvent(QPaintEvent*) {
    const QRect client = rect();
    if (client.isEmpty()) return;
    // The bar is drawn into an off-screen pixmap and copied to the widget in one step.
    QPixmap buffer(client.size());
    QPainter p(&buffer);
    p.fillRect(client, palette().color(QPalette::Button));

    const int lower = minimum();
    const int upper = maximum();
    // Example: range 0 to 200, value 50 and a client 400 pixels wide give 50 × 400 / 200 = 100
    // pixels. An empty range gives no bar.
    const int width = upper == lower ? 0
                                     : static_cast<int>(static_cast<double>(value() - lower) * client.width() /
                                                        static_cast<double>(upper - lower));
    if (width > 0) {
        const int a = 0, b = 0, c = width, d = client.height();
        p.fillRect(QRect(a, b, c - a, d - b), QColor(m_tints[2]));
        Line(p, m_tints[0], a + 2, d - 4, c - 2, d - 4);
        Line(p, m_tints[0], a + 2, b + 2, c - 2, b + 2);
        Pixel(p, m_tints[0], a + 1, d - 3);
        Pixel(p, m_tints[0], a + 1, b + 1);
        Polyline(p, m_tints[1], {{a + 2, d - 5}, {c - 3, d - 5}, {c - 3, b + 3}, {a + 1, b + 3}});
        Pixel(p, m_tints[1], a + 1, d - 4);
        Pixel(p, m_tints[1], a + 1, b + 2);
        Polyline(p, m_base, {{a, d - 1}, {a, b}, {a + 2, b}});
        Pixel(p, m_base, a + 1, d - 2);
        Line(p, m_base, a + 2, d - 3, c - 2, d - 3);
        Line(p, m_base, a + 2, b + 1, c - 1, b + 1);
        Polyline(p, m_shades[0], {{a + 2, d - 2}, {c - 2, d - 2}, {c - 2, b + 1}});
        Line(p, m_shades[0], a + 2, b, c, b);
        Pixel(p, m_shades[0], a + 1, d - 1);
        Polyline(p, m_shades[1], {{a + 2, d - 1}, {c - 1, d - 1}, {c - 1, b}});
        Line(p, m_midShadow, c, b, c, d);
        Line(p, m_shadow, c + 1, b, c + 1, d);
    }
    p.end();
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer);
}

}  // namespace qm
