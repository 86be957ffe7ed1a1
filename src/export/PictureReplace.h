// Replacing an embedded picture in place: the image file's bytes go over the old image
// in the working copy, the rest of the slot is zeroed, and the stored byte count stays
// what it was, so nothing else in the program moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/ControlLookup.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm {

class CVBProgram;

// The position in m_pictures of the picture of a control's property (by its catalog
// name, ASCII case ignored), or SIZE_MAX when the control has no such picture.
size_t FindPictureEntry(const CVBProgram& program, ControlPosition control, std::string_view property);

enum class PictureReplaceResult {
    Written,
    TooLarge,   // 61451 shown; nothing changed
    FileError,  // the file could not be read; its error text shown; nothing changed
    NoSlot,     // the block's byte count does not fit the working copy; nothing changed
};

// Writes image into the slot of the picture block at data (in program's working copy):
// the slot's n bytes zeroed, then image from offset 12. Larger than the slot: 61451.
PictureReplaceResult ReplacePictureImage(CVBProgram& program, const uint8_t* data, ByteSpan image, IMessageSink& sink);
// The same with the bytes of an image file, which is not read further than the slot
// allows.
PictureReplaceResult ReplacePictureFromFile(CVBProgram& program, const uint8_t* data, const std::string& path,
                                            IMessageSink& sink);

}  // namespace qm
