/*
 * Draws every workbench icon and project-tree image with QPainter calls on a 16-by-16 unit canvas,
 * so no image files are needed. Icon and TreeImage wrap a drawing lambda and pass it to Render,
 * which paints it into transparent pixmaps at each requested size and at device pixel ratios 1 and
 * 2, scaling the painter so the same coordinates fill every size, and gathers them in one QIcon.
 * Small helpers draw shared parts such as sheets, window bars, folders and ruled lines, and leave
 * their pen and brush on the painter, so drawing that follows a helper sets its own pen or brush
 * where it needs others. DrawIcon chooses a picture by IconId, DrawTreeImage by a numeric index.
 */
#include "workbench/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace qm {

namespace {

using Drawing = std::function<void(QPainter&)>;

// The palette every picture draws from: kInk outlines shapes and kPaper fills sheets, so all icons
// share one look.
const QColor kInk(0x33, 0x3b, 0x48);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kBlue(0x2f, 0x6f, 0xc9);
const QColor kLightBlue(0xa9, 0xc8, 0xef);
const QColor kGold(0xe8, 0xb3, 0x3a);
const QColor kLightGold(0xf6, 0xd8, 0x7f);
const QColor kGreen(0x2e, 0x9b, 0x52);
const QColor kRed(0xcf, 0x3b, 0x35);
const QColor kGrey(0x8a, 0x93, 0x9e);

// Round caps and joins keep the ends of short strokes and the corners of outlines smooth at these
// small sizes.
QPen Pen(const QColor& colour, qreal width = 1.0) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// With the default sizes {16, 32} this makes four pixmaps of 16, 32, 32 and 64 device pixels;
// sizes lists logical pixels, and each size is drawn once per ratio.
QIcon Render(const Drawing& draw, std::initializer_list<int> sizes = {16, 32}) {
    QIcon icon;
    for (int size : sizes)
        for (int ratio : {1, 2}) {
            // For size 32 at ratio 2 the pixmap is 64 pixels square.
            QPixmap pixmap(size * ratio, size * ratio);
            // A new QPixmap's contents are uninitialised, so it is cleared to transparent before
            // anything is drawn on it.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            // Maps the 16-unit canvas onto the whole pixmap: for the 64-pixel one the factor is 64
            // / 16 = 4.0.
            painter.scale(size * ratio / 16.0, size * ratio / 16.0);
            draw(painter);
            // Painting is finished before the pixmap's ratio is changed and the pixmap is copied
            // into the icon.
            painter.end();
            // The 64-pixel pixmap then reports a logical size of 32, so QIcon hands it out for
            // 32-pixel requests on 2x screens.
            pixmap.setDevicePixelRatio(ratio);
            icon.addPixmap(pixmap);
        }
    return icon;
}

// A paper-filled rectangle with a thin ink outline and slightly rounded corners; pen and brush
// stay set to ink and paper afterwards.
void Sheet(QPainter& p, const QRectF& r) {
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 0.8, 0.8);
}

// The title bar is inset 0.4 units on the top, left and right, half the 0.8 outline, so it sits
// just inside the stroke; the pen is left off afterwards.
void Window(QPainter& p, const QRectF& r, const QColor& bar) {
    Sheet(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    p.drawRect(QRectF(r.left() + 0.4, r.top() + 0.4, r.width() - 0.8, 2.6));
}

// The back panel carries a tab at its top left; the light-gold front is a slanted quadrilateral
// when open and a plain rectangle over the lower part when closed.
void Folder(QPainter& p, bool open) {
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(kGold);
    p.drawPath(back);
    p.setBrush(kLightGold);
    if (open) {
        QPolygonF front{{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
        p.drawPolygon(front);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

// One horizontal stroke per y between left and right, one unit wide; the brush is left as it was,
// since lines ignore it.
void Lines(QPainter& p, qreal left, qreal right, std::initializer_list<qreal> ys, const QColor& colour) {
    p.setPen(Pen(colour, 1.0));
    for (qreal y : ys) p.drawLine(QPointF(left, y), QPointF(right, y));
}

// Two crossing blades meet above two red handle rings; the brush is cleared first so the rings are
// drawn hollow.
void Scissors(QPainter& p) {
    p.setPen(Pen(kInk, 1.1));
    p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
    p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kRed, 1.3));
    p.drawEllipse(QPointF(4.5, 12), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12), 2.3, 2.3);
}

void Gear(QPainter& p, const QPointF& c, qreal r) {
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(kGrey);
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45);
        path.addRect(t.mapRect(QRectF(-0.9, -r - 1.2, 1.8, 2.4)));
    }
    path.addEllipse(c, r, r);
    p.drawPath(path.simplified());
    p.setBrush(kPaper);
    p.drawEllipse(c, r * 0.4, r * 0.4);
}

// Every case paints in canvas units from 0 to 16; the painter's scale does the rest.
void DrawIcon(IconId id, QPainter& p) {
    switch (id) {
    case IconId::App:
        Window(p, QRectF(1.5, 1.5, 13, 13), kBlue);
        p.setPen(Pen(kGreen, 1.4));
        p.drawLine(QPointF(4, 12), QPointF(7, 6.5));
        p.drawLine(QPointF(7, 12), QPointF(9.5, 7.5));
        p.drawLine(QPointF(10, 12), QPointF(12, 8.5));
        break;
    case IconId::Open:
        Folder(p, true);
        break;
    // The braces give the case its own scope; the picture is a blue body with a paper strip at the
    // top and a light-blue block at the bottom.
    case IconId::Save: {
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(4, 9.5, 8, 5));
        break;
    }
    case IconId::Cut:
        Scissors(p);
        break;
    case IconId::Copy:
        Sheet(p, QRectF(1.5, 1.5, 8.5, 10.5));
        Sheet(p, QRectF(6, 4.5, 8.5, 10.5));
        Lines(p, 7.8, 12.7, {7.5, 9.5, 11.5}, kGrey);
        break;
    case IconId::Paste:
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kGold);
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(4, 1, 5, 3), 0.8, 0.8);
        Sheet(p, QRectF(6.5, 6, 8, 9));
        Lines(p, 8.3, 12.7, {8.8, 10.8, 12.8}, kGrey);
        break;
    case IconId::Start: {
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{{4, 2}, {14, 8}, {4, 14}});
        break;
    }
    case IconId::Stop:
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.2, 1.2);
        break;
    // About and Contact share one case and branch on id: a blue disc with a white stroke and dot,
    // or a sheet with a folded flap.
    case IconId::About:
    case IconId::Contact:
        if (id == IconId::About) {
            p.setPen(Pen(kInk, 0.8));
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.setPen(Pen(Qt::white, 1.6));
            p.drawLine(QPointF(8, 7.3), QPointF(8, 11.6));
            p.drawPoint(QPointF(8, 4.6));
        } else {
            Sheet(p, QRectF(1.5, 3.5, 13, 9));
            p.setPen(Pen(kBlue, 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF{{2, 4.2}, {8, 9}, {14, 4.2}});
        }
        break;
    case IconId::Exit:
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kLightGold);
        p.drawRect(QRectF(2.5, 1.5, 8, 13));
        p.setPen(Pen(kRed, 1.4));
        p.drawLine(QPointF(7, 8), QPointF(14.5, 8));
        p.drawPolyline(QPolygonF{{12, 5.5}, {14.5, 8}, {12, 10.5}});
        break;
    case IconId::ProjectBar:
        Sheet(p, QRectF(1.5, 1.5, 13, 13));
        p.setPen(Pen(kInk, 0.8));
        p.drawPolyline(QPolygonF{{4.5, 5}, {4.5, 11.5}, {7, 11.5}});
        p.drawLine(QPointF(4.5, 8), QPointF(7, 8));
        p.setBrush(kGold);
        p.drawRect(QRectF(3, 3, 3, 2.4));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(7.5, 6.8, 5, 2.4));
        p.drawRect(QRectF(7.5, 10.3, 5, 2.4));
        break;
    case IconId::PropertyBar:
        Sheet(p, QRectF(1.5, 1.5, 13, 13));
        p.setPen(Pen(kGrey, 0.6));
        p.drawLine(QPointF(6.5, 2), QPointF(6.5, 14));
        Lines(p, 3, 5.5, {4.5, 8, 11.5}, kInk);
        Lines(p, 8, 12.5, {4.5, 8, 11.5}, kBlue);
        break;
    case IconId::Categorized:
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2, 4, 4));
        p.drawRect(QRectF(1.5, 10, 4, 4));
        p.drawLine(QPointF(2.5, 4), QPointF(4.5, 4));
        p.drawLine(QPointF(2.5, 12), QPointF(4.5, 12));
        Lines(p, 7.5, 14, {4, 7, 12}, kBlue);
        break;
    // The font's pixel size is in canvas units too, so the letters grow with the icon; each letter
    // is centred in a 9 by 8 box on the left, beside a downward arrow.
    case IconId::Alphabetic: {
        QFont font("Sans");
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBlue);
        p.drawText(QRectF(0, 0, 9, 8), Qt::AlignCenter, "A");
        p.drawText(QRectF(0, 8, 9, 8), Qt::AlignCenter, "Z");
        p.setPen(Pen(kInk, 1.0));
        p.drawLine(QPointF(12, 2), QPointF(12, 14));
        p.drawPolyline(QPolygonF{{10, 11.5}, {12, 14}, {14, 11.5}});
        break;
    }
    case IconId::PropertiesMode:
        Sheet(p, QRectF(2.5, 1.5, 11, 13));
        Lines(p, 4.5, 11.5, {4.5, 7, 9.5, 12}, kBlue);
        break;
    case IconId::EventsMode:
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kGold);
        p.drawPolygon(QPolygonF{{9.5, 1}, {3, 9}, {7.5, 9}, {6, 15}, {13, 6.5}, {8.5, 6.5}});
        break;
    case IconId::StringUnedited:
    case IconId::StringEdited:
        // A quoted line of text; an edited one carries a pencil.
        Sheet(p, QRectF(1.5, 2.5, 13, 11));
        p.setPen(Pen(kBlue, 1.0));
        p.drawLine(QPointF(3.5, 4.5), QPointF(3.5, 6));
        p.drawLine(QPointF(5, 4.5), QPointF(5, 6));
        Lines(p, 4, 12, {8.5, 11}, kGrey);
        // Only the edited kind adds the pencil: a gold shaft with a red end, drawn over the right
        // of the sheet.
        if (id == IconId::StringEdited) {
            p.setPen(Pen(kInk, 0.8));
            p.setBrush(kGold);
            p.drawPolygon(QPolygonF{{14.5, 4.5}, {15.8, 5.8}, {9.5, 12.1}, {7.8, 12.8}, {8.5, 11}});
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF{{14.5, 4.5}, {15.8, 5.8}, {14.8, 6.8}, {13.5, 5.5}});
        }
        break;
    case IconId::PictureView:
        // A framed landscape: a hill under the sun.
        Sheet(p, QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawEllipse(QPointF(10.5, 5.8), 1.6, 1.6);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{{2.3, 12.7}, {6.5, 6.5}, {9.5, 10}, {11, 8.5}, {13.7, 12.7}});
        break;
    case IconId::CodeView:
        // A listing: an address column beside the instructions.
        Sheet(p, QRectF(2.5, 1.5, 11, 13));
        Lines(p, 4, 6.5, {4.5, 7, 9.5, 12}, kGrey);
        Lines(p, 7.5, 12, {4.5, 7, 9.5, 12}, kBlue);
        break;
    case IconId::StringView:
        // A table of quoted texts.
        Sheet(p, QRectF(1.5, 2.5, 13, 11));
        p.setPen(Pen(kGrey, 0.6));
        p.drawLine(QPointF(2, 6), QPointF(14, 6));
        p.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
        p.setPen(Pen(kBlue, 1.0));
        for (qreal y : {3.8, 7.3, 10.8}) {
            p.drawLine(QPointF(3.5, y), QPointF(3.5, y + 1.2));
            p.drawLine(QPointF(5, y), QPointF(5, y + 1.2));
        }
        Lines(p, 7, 12.5, {4.5, 8, 11.5}, kInk);
        break;
    case IconId::Undo:
    case IconId::Redo: {
        // An arrow bending back to the left (undo); redo is its mirror image.
        if (id == IconId::Redo) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0), true);
        QPainterPath bend;
        bend.moveTo(4, 6.5);
        bend.lineTo(10, 6.5);
        bend.cubicTo(15, 6.5, 15, 13.5, 10, 13.5);
        bend.lineTo(7, 13.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(Pen(kBlue, 2.0));
        p.drawPath(bend);
        p.setPen(Pen(kBlue, 0.8));
        p.setBrush(kBlue);
        // The head is drawn after the thick bend so it covers the bend's end at x 4.
        p.drawPolygon(QPolygonF{{1, 6.5}, {6, 2.5}, {6, 10.5}});
        break;
    }
    }
}

// Indices without a case, such as 7 and 8, fall to default and give a fully transparent image.
void DrawTreeImage(int index, QPainter& p) {
    switch (index) {
    case 0:  // the project
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kLightGold);
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1, 1);
        p.setBrush(kBlue);
        p.drawRect(QRectF(3.5, 5.5, 4, 3));
        p.setBrush(kGreen);
        p.drawRect(QRectF(8.5, 8.5, 4, 3));
        break;
    case 1:
        Folder(p, true);
        break;
    case 3:
        Folder(p, false);
        break;
    case 2:  // form
        Window(p, QRectF(1.5, 2.5, 13, 11), kBlue);
        break;
    case 6:  // MDI form: a window holding a smaller one
        Window(p, QRectF(1.5, 1.5, 13, 13), kBlue);
        Window(p, QRectF(4.5, 6.5, 8, 6), kLightBlue);
        break;
    case 4:  // user control
        Window(p, QRectF(1.5, 2.5, 13, 11), kGreen);
        Gear(p, QPointF(8, 9), 2.3);
        break;
    case 5:  // property page
        Window(p, QRectF(1.5, 2.5, 13, 11), kGold);
        Lines(p, 3.5, 12.5, {7.5, 10, 12}, kGrey);
        break;
    case 9:  // designer
        Sheet(p, QRectF(1.5, 1.5, 11, 13));
        Lines(p, 3.5, 10.5, {4.5, 7}, kGrey);
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF{{14.5, 5.5}, {15.5, 6.5}, {9, 13}, {7.5, 13.5}, {8, 12}});
        break;
    case 10:  // standard module: a sheet of code lines, indented
        Sheet(p, QRectF(2.5, 1.5, 11, 13));
        Lines(p, 4.5, 11.5, {4.5, 12}, kBlue);
        Lines(p, 6.5, 11.5, {6.9, 9.4}, kGrey);
        break;
    case 11:  // class module: a sheet with a gold object block
        Sheet(p, QRectF(2.5, 1.5, 11, 13));
        Lines(p, 4.5, 11.5, {4.5}, kBlue);
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(kGold);
        p.drawRect(QRectF(5.5, 7.5, 6, 5));
        p.drawLine(QPointF(5.5, 9.5), QPointF(11.5, 9.5));
        break;
    default:
        break;
    }
}

}  // namespace

// Each call renders a new QIcon; nothing is cached between calls.
QIcon Icon(IconId id) {
    // Every size the desktop's icon theme asks for, so that a large window icon stays sharp.
    if (id == IconId::App) return Render([](QPainter& p) { DrawIcon(IconId::App, p); }, kAppIconSizes);
    return Render([id](QPainter& p) { DrawIcon(id, p); });
}

// Only size 16 is rendered, so the icon holds a 16-pixel pixmap and its 32-pixel 2x form.
QIcon TreeImage(int index) {
    return Render([index](QPainter& p) { DrawTreeImage(index, p); }, {16});
}

}  // namespace qm
