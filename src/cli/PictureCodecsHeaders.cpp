/*
 * Gives a decoder that reads only image headers and no encoder, so no image is converted.
 */
#include "cli/PictureCodecs.h"

namespace qm::cli {

PictureCodecs MakePictureCodecs() { return {std::make_unique<HeaderPictureDecoder>(), nullptr, {}}; }

}  // namespace qm::cli
