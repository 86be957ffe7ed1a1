// The engine's picture decoder on Qt's image readers: the kind and size come from the
// image headers, and a raster image counts as readable only when Qt decodes its pixels,
// as the platform's picture loader would refuse a damaged one. Metafiles, which Qt does
// not read, are taken on their headers.
#pragma once

#include "export/EmbeddedPicture.h"

namespace qm {

class QtPictureDecoder final : public PixelCheckingDecoder {
public:
    QtPictureDecoder();
    int Dpi() const override;
};

}  // namespace qm
