#include "imaging/QtImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <climits>

namespace qm {

namespace {

// The largest icon the icon format stores (a size byte of 0 stands for 256).
constexpr int kMaxIconSide = 256;
// Pixels decoded at most: a 16384 x 16384 image, far beyond any form's picture; a
// crafted header cannot make the reader allocate more.
constexpr int kMaxAllocationMegabytes = 1024;

// Bitmaps and JPEGs have no transparency in VB: transparent pixels are laid on white,
// as the form's background most often is.
QImage Opaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

}  // namespace

bool QtDecodesImage(ByteSpan image) {
    if (image.size > static_cast<size_t>(INT_MAX)) return false;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), static_cast<qsizetype>(image.size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

bool QtEncodeImage(ByteSpan image, PictureFormat format, std::vector<uint8_t>& out) {
    out.clear();
    if (image.size == 0 || image.size > static_cast<size_t>(INT_MAX)) return false;
    QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), static_cast<qsizetype>(image.size));
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kMaxAllocationMegabytes);
    QImage decoded = reader.read();
    if (decoded.isNull()) return false;

    const char* writerFormat = nullptr;
    switch (format) {
        case PictureFormat::Bmp:
            decoded = Opaque(decoded);
            writerFormat = "bmp";
            break;
        case PictureFormat::Jpeg:
            decoded = Opaque(decoded);
            writerFormat = "jpg";
            break;
        case PictureFormat::Ico:
            if (decoded.width() > kMaxIconSide || decoded.height() > kMaxIconSide)
                decoded = decoded.scaled(kMaxIconSide, kMaxIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            decoded = decoded.convertToFormat(QImage::Format_ARGB32);
            writerFormat = "ico";
            break;
        default:
            return false;  // GIF, cursors and metafiles: Qt writes none of them
    }
    QByteArray encoded;
    QBuffer target(&encoded);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, writerFormat);
    if (format == PictureFormat::Jpeg) {
        writer.setQuality(90);
        writer.setProgressiveScanWrite(false);  // VB's loader reads baseline JPEGs only
    }
    if (!writer.write(decoded) || encoded.isEmpty()) return false;
    out.assign(encoded.begin(), encoded.end());
    return true;
}

}  // namespace qm
