/*
 * Pairs Qt's picture decoder and encoder with an empty missing reason, so pictures can always be
 * converted.
 */
#include "cli/PictureCodecs.h"
#include "imaging/QtPictureDecoder.h"
#include "imaging/QtPictureEncoder.h"

namespace qm::cli {

PictureCodecs MakePictureCodecs() {
    return {std::make_unique<QtPictureDecoder>(), std::make_unique<QtPictureEncoder>(), {}};
}

}  // namespace qm::cli
