// Picture blocks: kind detection and the header reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "export/EmbeddedPicture.h"
#include "platform/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::ByteSpan bytes{data, size};
    qm::HeaderPictureDecoder decoder;
    qm::NullMessageSink sink;
    qm::EmbeddedPicture picture;
    if (picture.LoadFromBlock(data, bytes, decoder, sink)) {
        picture.GetKind();
    }
    qm::DecodedPicture decoded;
    decoder.Decode(bytes, decoded);
    return 0;
}
