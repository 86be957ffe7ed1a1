/*
 * Hands picture conversion to QtEncodeImage, the same code the imaging plugin runs.
 */
#include "imaging/QtPictureEncoder.h"

#include "imaging/QtImageCodec.h"

namespace qm {

bool QtPictureEncoder::Encode(ByteSpan image, PictureFormat format, std::vector<uint8_t>& out) {
    return QtEncodeImage(image, format, out);
}

}  // namespace qm
