// The picture decoder and encoder of this build of the tool: Qt's image readers and
// writers where it is built with Qt (linked in, or for the tool itself loaded from its
// plugin when a picture is replaced); otherwise sizes from the image headers and no
// conversion (a picture is then replaced only by an image of the slot's formats).
#pragma once

#include <memory>
#include <string>

#include "export/EmbeddedPicture.h"
#include "export/PictureReplace.h"

namespace qm::cli {

struct PictureCodecs {
    std::unique_ptr<IPictureDecoder> decoder;
    std::unique_ptr<IPictureEncoder> encoder;  // null: no image library
    std::string missing;                       // why a library there should be is not
};

PictureCodecs MakePictureCodecs();

}  // namespace qm::cli
