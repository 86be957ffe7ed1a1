// Metafiles (WMF, placeable or not, and EMF) read into a display list, and the DIBs of
// their blits turned into bitmap files.
#include <cstddef>
#include <cstdint>

#include "export/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::MetafileDrawing drawing;
    qm::ParseMetafile({data, size}, 936, drawing);
    qm::DibToBmpFile({data, size});
    return 0;
}
