// Converting images for picture slots with Qt's image readers and writers: any image Qt
// reads (PNG, TIFF, WebP where its plugins are installed, and the formats VB reads)
// becomes a BMP, a JPEG or an icon.
#pragma once

#include "export/PictureReplace.h"

namespace qm {

class QtPictureEncoder final : public IPictureEncoder {
public:
    bool Encode(ByteSpan image, PictureFormat format, std::vector<uint8_t>& out) override;
};

}  // namespace qm
