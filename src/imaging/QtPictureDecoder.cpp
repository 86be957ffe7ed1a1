/*
 * Plugs Qt's pixel-decoding test into the engine's picture decoder, and reports the primary
 * screen's DPI, or the base DPI when there is no screen.
 */
#include "imaging/QtPictureDecoder.h"

#include <QGuiApplication>
#include <QScreen>

#include "imaging/QtImageCodec.h"

namespace qm {

QtPictureDecoder::QtPictureDecoder() : PixelCheckingDecoder(QtDecodesImage) {}

int QtPictureDecoder::Dpi() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : IPictureDecoder::Dpi();
}

}  // namespace qm
