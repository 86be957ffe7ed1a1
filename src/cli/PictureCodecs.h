// The picture decoder and encoder of this build of the tool: Qt's image readers and
// writers where it is built with Qt; otherwise sizes from the image headers and no
// conversion (a picture is then replaced only by an image of the slot's formats).
#pragma once

#include <memory>

#include "export/EmbeddedPicture.h"
#include "export/PictureReplace.h"

namespace qm::cli {

struct PictureCodecs {
    std::unique_ptr<IPictureDecoder> decoder;
    std::unique_ptr<IPictureEncoder> encoder;  // null: no image library
};

PictureCodecs MakePictureCodecs();

}  // namespace qm::cli
