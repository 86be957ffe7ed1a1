// Qt's image readers and writers behind two plain functions with no engine code in them.
// QtPictureDecoder and QtPictureEncoder call them in the workbench; the command-line tool
// calls them in the quillmarsh-imaging plugin, which it loads only to convert a picture:
// linked in, Qt's libraries would be loaded at every start of the tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/PictureReplace.h"

namespace qm {

// Whether Qt decodes the image's pixels.
bool QtDecodesImage(ByteSpan image);
// Decodes image (any format Qt reads, PNG included) and encodes it as format (BMP, JPEG
// or an icon) into out. False when it cannot be read or the format cannot be written.
bool QtEncodeImage(ByteSpan image, PictureFormat format, std::vector<uint8_t>& out);

// The plugin: its file, beside the tool or in its library folder, and its entry points.
// They pass only C types: the tool carries its own C++ library, the plugin uses Qt's. The
// encoder hands its result to take(context, bytes, size) before it returns.
inline constexpr const char* kImagingPluginFile = "quillmarsh-imaging.so";
inline constexpr const char* kDecodesImageEntry = "quillmarsh_imaging_decodes";
inline constexpr const char* kEncodeImageEntry = "quillmarsh_imaging_encode";
using DecodesImageEntry = bool (*)(const uint8_t* data, size_t size);
using EncodeImageEntry = bool (*)(const uint8_t* data, size_t size, int format,
                                  void (*take)(void* context, const uint8_t* bytes, size_t size), void* context);

}  // namespace qm
