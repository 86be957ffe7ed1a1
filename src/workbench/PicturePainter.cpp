/*
 * Makes an EmbeddedPicture drawable with QPainter. CPictureImage loads through the engine, then
 * Prepare drops whatever was prepared before and either decodes raster bytes into a QImage or
 * parses a metafile into a MetafileDrawing. Draw tries the raster first, then the display list,
 * then a labelled placeholder. PaintMetafile replays the display list command by command. It maps
 * the drawing's frame onto the target rectangle and turns each command's pen, brush and font into
 * Qt terms.
 */
#include "workbench/PicturePainter.h"

#include <QBuffer>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <climits>

#include "imaging/QtPictureDecoder.h"

namespace qm {

namespace {

// Red is in the low byte, then green, then blue, and the top byte is ignored: 0x00FF0000 is blue.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QImage DecodeRaster(ByteSpan bytes) {
    // An empty block, or one longer than an int can count, gives a null image.
    if (bytes.size == 0 || bytes.size > static_cast<size_t>(INT_MAX)) return {};
    // fromRawData wraps the bytes without copying. They stay in use only until reader.read()
    // returns inside this function.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data), static_cast<qsizetype>(bytes.size));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The block has no file name, so the format is read from its content.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QPen MakePen(const MetaPen& p, double scale) {
    // Style 5 draws no outline.
    if (p.style == 5) return Qt::NoPen;
    QPen pen(FromColorRef(p.color));
    // A positive width is scaled by the mean scale (width 2 at scale 1.5 becomes 3). A width of
    // zero or less becomes a cosmetic pen, one pixel at any scale.
    pen.setWidthF(p.width > 0 ? p.width * scale : 0.0);
    pen.setCosmetic(p.width <= 0);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine};
    // Styles 0 to 4 map in order; any other value is drawn solid.
    pen.setStyle(p.style >= 0 && p.style < 5 ? kStyles[p.style] : Qt::SolidLine);
    return pen;
}

QBrush MakeBrush(const MetaBrush& b) {
    static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // Style 0 is solid, 1 is hollow, and 2 is hatched by hatch index 0 to 5 (out of range falls
    // back to horizontal). Any other style becomes a grey dense pattern.
    switch (b.style) {
    case 0: return QBrush(FromColorRef(b.color));
    case 1: return Qt::NoBrush;
    case 2: return QBrush(FromColorRef(b.color), kHatches[b.hatch >= 0 && b.hatch < 6 ? b.hatch : 0]);
    default: return QBrush(Qt::gray, Qt::Dense4Pattern);  // pattern brushes
    }
}

}  // namespace

void PaintMetafile(QPainter& painter, const MetafileDrawing& d, const QRectF& target) {
    // Frame units to target pixels per axis: a frame 1000 wide drawn into 200 pixels gives sx 0.2.
    // Sizes below take abs of these.
    const double sx = target.width() / static_cast<double>(d.frame.Width());
    const double sy = target.height() / static_cast<double>(d.frame.Height());
    auto map = [&](const MetaPoint& p) {
        return QPointF(target.left() + (p.x - d.frame.left) * sx, target.top() + (p.y - d.frame.top) * sy);
    };
    auto rect = [&](const MetaRect& r) {
        // normalized keeps the size positive when the corners arrive swapped or a scale is
        // negative.
        return QRectF(map({r.left, r.top}), map({r.right, r.bottom})).normalized();
    };
    // Pen widths use one scale, the mean of both axes' magnitudes.
    const double scale = (std::abs(sx) + std::abs(sy)) / 2;
    painter.save();
    // IntersectClip keeps any clip the caller already set and confines the drawing to target.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const MetaCommand& c : d.commands) {
        // Each command carries its full pen, brush and background state, so every command sets
        // them again and none carry over.
        painter.setPen(MakePen(c.pen, scale));
        painter.setBrush(MakeBrush(c.brush));
        painter.setBackgroundMode(c.opaqueBack ? Qt::OpaqueMode : Qt::TransparentMode);
        painter.setBackground(FromColorRef(c.backColor));
        switch (c.op) {
        case MetaOp::Polygon: {
            QPainterPath path;
            path.setFillRule(c.winding ? Qt::WindingFill : Qt::OddEvenFill);
            size_t at = 0;
            // polygonSizes gives each sub-polygon's point count; when it is empty, all points form
            // one polygon. The at < size test stops at the last point when the counts claim more.
            const std::vector<uint32_t> sizes =
                c.polygonSizes.empty() ? std::vector<uint32_t>{static_cast<uint32_t>(c.points.size())} : c.polygonSizes;
            for (uint32_t n : sizes) {
                QPolygonF polygon;
                for (uint32_t i = 0; i < n && at < c.points.size(); ++i) polygon << map(c.points[at++]);
                path.addPolygon(polygon);
                path.closeSubpath();
            }
            painter.drawPath(path);
            break;
        }
        case MetaOp::Polyline: {
            QPolygonF line;
            for (const MetaPoint& p : c.points) line << map(p);
            painter.drawPolyline(line);
            break;
        }
        case MetaOp::Rectangle: painter.drawRect(rect(c.rect)); break;
        case MetaOp::Ellipse: painter.drawEllipse(rect(c.rect)); break;
        case MetaOp::RoundRect:
            // corner holds the full width and height of the rounded corner; halving gives Qt's
            // radii.
            painter.drawRoundedRect(rect(c.rect), c.corner.x * std::abs(sx) / 2, c.corner.y * std::abs(sy) / 2);
            break;
        case MetaOp::Text: {
            if (c.points.empty()) break;
            QFont font(QString::fromStdString(c.font.face));
            // Font height is in frame units. A zero height falls back to 12 units, and the size
            // never drops below 1 pixel.
            const double height = std::abs(c.font.height * sy);
            font.setPixelSize(std::max(1, static_cast<int>(height > 0 ? height : 12 * std::abs(sy))));
            // The weight is rounded down to a multiple of 10 and kept within 100 to 900, so 705
            // becomes 700.
            font.setWeight(static_cast<QFont::Weight>(std::clamp(c.font.weight / 10 * 10, 100, 900)));
            font.setItalic(c.font.italic);
            font.setUnderline(c.font.underline);
            font.setStrikeOut(c.font.strikeOut);
            painter.setFont(font);
            // Text uses its own colour, not the command's pen.
            painter.setPen(FromColorRef(c.textColor));
            const QString text = QString::fromStdString(c.text);
            const QFontMetricsF metrics(font);
            // drawText puts its point on the baseline at the text's left, so the reference point
            // is shifted to match the alignment: right-aligned text moves left by its whole
            // advance, and top-aligned text moves down by the ascent.
            QPointF at = map(c.points.front());
            // TA_CENTER 6, TA_RIGHT 2; TA_BASELINE 24, TA_BOTTOM 8, else the top.
            if ((c.textAlign & 6) == 6) at.rx() -= metrics.horizontalAdvance(text) / 2;
            else if (c.textAlign & 2) at.rx() -= metrics.horizontalAdvance(text);
            if ((c.textAlign & 24) == 8) at.ry() -= metrics.descent();
            else if ((c.textAlign & 24) != 24) at.ry() += metrics.ascent();
            painter.save();
            painter.translate(at);
            // Escapement is in tenths of a degree, counter-clockwise; Qt rotates clockwise, so 900
            // becomes -90.
            if (c.font.escapement) painter.rotate(-c.font.escapement / 10.0);
            painter.drawText(QPointF(0, 0), text);
            painter.restore();
            break;
        }
        case MetaOp::Image: {
            // The bitmap bytes are read as BMP; if they do not decode, the command draws nothing.
            const QImage image = QImage::fromData(c.bitmap.data(), static_cast<int>(c.bitmap.size()), "BMP");
            if (!image.isNull()) painter.drawImage(rect(c.rect), image);
            break;
        }
        }
    }
    painter.restore();
}

// Prepare runs whether or not the load succeeded, so an old picture's image or display list never
// outlives a failed load.
int CPictureImage::LoadFromBlock(const uint8_t* data, ByteSpan bytes, IMessageSink& sink, unsigned codePage) {
    QtPictureDecoder decoder;
    const int ok = m_picture.LoadFromBlock(data, bytes, decoder, sink);
    Prepare(codePage);
    return ok;
}

int CPictureImage::LoadFromFile(const QString& path, unsigned codePage) {
    QtPictureDecoder decoder;
    const int ok = m_picture.LoadFromFile(path.toStdString(), decoder);
    Prepare(codePage);
    return ok;
}

void CPictureImage::Clear() {
    m_picture = EmbeddedPicture();
    m_image = QImage();
    m_metafile.reset();
}

// Clears first: a failed load or parse then leaves neither a stale image nor a stale display list.
void CPictureImage::Prepare(unsigned codePage) {
    m_image = QImage();
    m_metafile.reset();
    if (!m_picture.IsLoaded()) return;
    const int kind = m_picture.GetKind();
    if (kind == kKindMetafile || kind == kKindEnhMetafile) {
        auto drawing = std::make_unique<MetafileDrawing>();
        // When the parse fails, m_metafile stays null and Draw falls through to the placeholder.
        if (ParseMetafile(m_picture.Image(), codePage, *drawing)) m_metafile = std::move(drawing);
    } else {
        m_image = DecodeRaster(m_picture.Image());
    }
}

void CPictureImage::Draw(QPainter& painter, const QRect& target) const {
    // An empty target draws nothing.
    if (!m_picture.IsLoaded() || target.isEmpty()) return;
    if (!m_image.isNull()) {
        painter.drawImage(target, m_image);
        return;
    }
    if (m_metafile) {
        painter.fillRect(target, Qt::white);  // the system window colour behind a transparent picture
        PaintMetafile(painter, *m_metafile, target);
        return;
    }
    // Nothing drawable: say what it is and how large.
    painter.save();
    painter.fillRect(target, Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    const int kind = m_picture.GetKind();
    // Metafiles are named WMF or EMF. Other kinds use PictureExtension with its first character
    // dropped, and the caption reads "NAME" over "width×height".
    const QString name = kind == kKindMetafile ? QStringLiteral("WMF")
                         : kind == kKindEnhMetafile
                             ? QStringLiteral("EMF")
                             : QString::fromUtf8(PictureExtension(kind).substr(1).data(),
                                                 static_cast<qsizetype>(PictureExtension(kind).size() - 1));
    painter.drawText(target, Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("%1\n%2×%3").arg(name.toUpper()).arg(Width()).arg(Height()));
    painter.restore();
}

}  // namespace qm
