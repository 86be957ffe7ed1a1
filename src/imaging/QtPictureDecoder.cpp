#include "imaging/QtPictureDecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <climits>

namespace qm {

bool QtPictureDecoder::Decode(ByteSpan image, DecodedPicture& out) {
    HeaderPictureDecoder headers;
    if (!headers.Decode(image, out)) return false;
    if (out.type == kPictureMetafile || out.type == kPictureEnhMetafile) return true;
    if (image.size > static_cast<size_t>(INT_MAX)) return false;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), static_cast<qsizetype>(image.size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

int QtPictureDecoder::Dpi() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : IPictureDecoder::Dpi();
}

}  // namespace qm
