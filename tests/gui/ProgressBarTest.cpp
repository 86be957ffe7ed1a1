// The status-bar progress bar: its colour rules, where it goes in pane 0, and the
// bevel it paints.
#include <QMainWindow>
#include <QtTest>

#include "workbench/MessageBar.h"
#include "workbench/StatusProgressCtrl.h"

using qm::CMessageBar;
using qm::CStatusProgressCtrl;

// Tests CStatusProgressCtrl's per-channel colour helpers, the colours it derives from a bar
// colour, where it places itself in pane 0 of a CMessageBar, and the pixels of its filled part and
// bevel. Before each test, init builds a new shown main window with the message bar as its status
// bar and registers that window with SetMainWindow. Placement reads pane geometry from that
// window. cleanup clears the registration before destroying the window.
class ProgressBarTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_window = std::make_unique<QMainWindow>();
        m_bar = new CMessageBar(m_window.get());
        m_window->setStatusBar(m_bar);
        m_window->resize(600, 200);
        m_window->show();
        // Pane geometry is only final once the window is exposed, and the placement test compares
        // against it exactly.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        CStatusProgressCtrl::SetMainWindow(m_window.get());
    }
    void cleanup() {
        CStatusProgressCtrl::SetMainWindow(nullptr);
        m_window.reset();
    }

    void lightenAndDarken_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRgb>("lighter");
        QTest::addColumn<QRgb>("darker");
        // Channels are changed one by one; one that would leave 0..255 stays as it is.
        QTest::newRow("callers' colour") << qRgb(237, 237, 239) << qRgb(237, 237, 239) << qRgb(186, 186, 188);
        // The step is 51: 204 + 51 = 255 and 51 − 51 = 0 still fit, but 50 − 51 would go below 0,
        // so darker blue stays 50.
        QTest::newRow("at the limits") << qRgb(204, 51, 50) << qRgb(255, 102, 101) << qRgb(153, 0, 50);
        // 205 + 51 = 256 and 255 + 51 fall outside 0..255, so lighter keeps 205 and 255, and
        // darker keeps green 0.
        QTest::newRow("one past") << qRgb(205, 0, 255) << qRgb(205, 51, 255) << qRgb(154, 0, 204);
    }
    void lightenAndDarken() {
        QFETCH(QRgb, colour);
        QFETCH(QRgb, lighter);
        QFETCH(QRgb, darker);
        QCOMPARE(CStatusProgressCtrl::Lighten(colour), lighter);
        QCOMPARE(CStatusProgressCtrl::Darken(colour), darker);
    }

    // Each channel is the first colour plus half the difference, and the shift rounds down. Red is
    // 128 + (−32) = 96; blue is 1 + (−1) = 0, where rounding toward zero would give 1.
    void midShadowRoundsTowardMinusInfinity() {
        // (64 - 128) >> 1 = -32, (129 - 0) >> 1 = 64, (0 - 1) >> 1 = -1
        QCOMPARE(CStatusProgressCtrl::MidShadow(qRgb(128, 0, 1), qRgb(64, 129, 0)), qRgb(96, 64, 0));
    }

    void derivedColoursFollowTheBase() {
        CStatusProgressCtrl progress;
        progress.SetBarColor(qm::kProgressBarColor);
        QCOMPARE(progress.BaseColor(), qRgb(237, 237, 239));
        // Lightening 237 by 51 leaves 0..255, so each tint stays the base; each shade darkens once
        // more: 237 → 186 → 135.
        for (int n : {1, 2, 3}) QCOMPARE(progress.Tint(n), qRgb(237, 237, 239));
        QCOMPARE(progress.Shade(1), qRgb(186, 186, 188));
        QCOMPARE(progress.Shade(2), qRgb(135, 135, 137));
    }

    void placementAfterTheCaption() {
        const QRect pane = m_bar->PaneRect(0);
        QVERIFY(pane.width() > 100);
        QFontMetrics metrics(m_bar->font());

        CStatusProgressCtrl progress;
        QCOMPARE(progress.CreateInStatusBar(QStringLiteral("加载代码")), 1);
        QCOMPARE(m_bar->PaneText(0), QStringLiteral("加载代码"));
        // The bar starts after the caption and two space widths and runs to the pane's
        // bottom-right corner.
        const int left =
            pane.left() + metrics.horizontalAdvance(QStringLiteral("加载代码")) + 2 * metrics.horizontalAdvance(' ');
        QCOMPARE(progress.geometry(), QRect(QPoint(left, pane.top()), pane.bottomRight()));

        CStatusProgressCtrl whole;
        QCOMPARE(whole.CreateInStatusBar(QString()), 1);
        QCOMPARE(whole.geometry(), pane);

        CStatusProgressCtrl squeezed;
        // Four hundred wide characters exceed the pane, so the computed left edge passes its right
        // edge and the width comes out 0.
        QCOMPARE(squeezed.CreateInStatusBar(QString(400, QChar('W'))), 1);
        QCOMPARE(squeezed.width(), 0);
        QVERIFY(squeezed.geometry().left() > pane.right());

        progress.RemoveFromStatusBar();
        QVERIFY(!progress.isVisible());
        QCOMPARE(m_bar->PaneText(0), QString());  // the idle pass brings the idle message back
        m_bar->RestoreIdleMessage();
        QCOMPARE(m_bar->PaneText(0), QStringLiteral("就绪"));
    }

    void noStatusBarNoBar() {
        CStatusProgressCtrl::SetMainWindow(nullptr);
        CStatusProgressCtrl progress;
        // With no registered window, creation returns 0.
        QCOMPARE(progress.CreateInStatusBar(QStringLiteral("导出工程文件")), 0);
    }

    void paintsTheFilledPartWithItsBevel() {
        CStatusProgressCtrl progress;
        progress.resize(200, 20);
        progress.SetBarColor(0x00C85A28);  // red 40, green 90, blue 200
        progress.SetRange16(0, 10);
        const QRgb face = progress.palette().color(QPalette::Button).rgb();

        progress.SetPos(0);
        QImage empty = progress.grab().toImage();
        QCOMPARE(empty.pixel(0, 10), face);
        QCOMPARE(empty.pixel(199, 10), face);

        progress.SetPos(5);  // filled up to x = 100, its shadows just right of it
        QImage half = progress.grab().toImage();
        // Across the bevel: column 0 is the base colour, the inside Tint(3), the last filled
        // column Shade(2), then mid shadow, the palette's dark, and the unfilled face.
        QCOMPARE(half.pixel(50, 10), progress.Tint(3));
        QCOMPARE(half.pixel(0, 10), progress.BaseColor());
        QCOMPARE(half.pixel(99, 10), progress.Shade(2));
        QCOMPARE(half.pixel(100, 10), progress.MidShadowColor());
        QCOMPARE(half.pixel(101, 10), progress.palette().color(QPalette::Dark).rgb());
        QCOMPARE(half.pixel(102, 10), face);

        progress.SetRange16(0, 3);
        progress.SetPos(1);  // 200 / 3 truncates to 66
        QImage third = progress.grab().toImage();
        // Column 65 is the last filled one, so the shadow begins at 66.
        QCOMPARE(third.pixel(65, 10), progress.Shade(2));
        QCOMPARE(third.pixel(66, 10), progress.MidShadowColor());
    }

private:
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window once set as its status bar, so resetting the window in cleanup deletes it.
    CMessageBar* m_bar = nullptr;
};

QTEST_MAIN(ProgressBarTest)
#include "ProgressBarTest.moc"
