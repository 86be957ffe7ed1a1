// The entry points of the quillmarsh-imaging plugin (see QtImageCodec.h). No exception
// leaves them: the tool's C++ library is not the plugin's.
#include <new>
#include <type_traits>

#include "imaging/QtImageCodec.h"

extern "C" {

// An allocation failure reads as "not decodable".
__attribute__((visibility("default"))) bool quillmarsh_imaging_decodes(const uint8_t* data, size_t size) {
    try {
        return qm::QtDecodesImage({data, size});
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// format arrives as a plain int and is cast to PictureFormat. take runs only on success, and out's
// buffer is freed when this returns, so take must copy the bytes.
__attribute__((visibility("default"))) bool quillmarsh_imaging_encode(const uint8_t* data, size_t size, int format,
                                                                      void (*take)(void*, const uint8_t*, size_t),
                                                                      void* context) {
    try {
        std::vector<uint8_t> out;
        if (!qm::QtEncodeImage({data, size}, static_cast<qm::PictureFormat>(format), out)) return false;
        take(context, out.data(), out.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
}

// These fail the build if an exported signature stops matching the pointer type the loader casts
// to.
static_assert(std::is_same_v<decltype(&quillmarsh_imaging_decodes), qm::DecodesImageEntry>);
static_assert(std::is_same_v<decltype(&quillmarsh_imaging_encode), qm::EncodeImageEntry>);
