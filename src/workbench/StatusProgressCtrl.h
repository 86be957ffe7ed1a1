// The progress bar of every long job, shown in pane 0 of the main window's status bar
// to the right of the job's caption, drawn as a raised three-dimensional bar.
#pragma once

#include <QColor>
#include <QProgressBar>
#include <QString>

namespace qm {

// The colour every long job gives its bar: red 237, green 237, blue 239.
inline constexpr uint32_t kProgressBarColor = 15724013;

class CStatusProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    CStatusProgressCtrl();

    // The window whose status bar the bars go into (the main frame sets itself).
    static void SetMainWindow(QWidget* window);

    // Shows caption in pane 0 and places the bar in the rest of the pane, as a child of
    // parent or of the status bar. 1 on success, 0 when there is no status bar.
    int CreateInStatusBar(const QString& caption, QWidget* parent = nullptr);
    // Sets the base colour, given as the platform's colour value (red in the low byte,
    // then green, then blue; the callers use kProgressBarColor), and repaints at once.
    void SetBarColor(uint32_t colorRef);
    // The range as the platform control takes it: both bounds as 16-bit values.
    void SetRange16(int lower, int upper);
    // Moves the bar and repaints it before returning: the job that drives it runs
    // without an event loop of its own.
    void SetPos(int position);
    // Empties pane 0 and takes the bar out of the status bar.
    void RemoveFromStatusBar();

    // Each channel up by 51 where that stays within 255, else unchanged.
    static QRgb Lighten(QRgb colour);
    // Each channel down by 51 where it is at least 51, else unchanged.
    static QRgb Darken(QRgb colour);
    // Per channel: shadow + ((dark - shadow) >> 1), rounding toward minus infinity.
    static QRgb MidShadow(QRgb shadow, QRgb darkShadow);

    QRgb BaseColor() const { return m_base; }
    QRgb Tint(int n) const { return m_tints[n - 1]; }
    QRgb Shade(int n) const { return m_shades[n - 1]; }
    QRgb MidShadowColor() const { return m_midShadow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildColors();

    QRgb m_base;
    QRgb m_tints[3] = {};
    QRgb m_shades[2] = {};
    QRgb m_darkShadow = 0;
    QRgb m_midShadow = 0;
    QRgb m_shadow = 0;
};

}  // namespace qm
