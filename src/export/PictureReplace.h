// Replacing an embedded picture by an image file. VB's picture loader reads only some
// formats, and a program expects the kind of picture it was built with (a form's icon
// must stay an icon), so the new image is taken as it is only when it is in a format of
// the slot's kind; otherwise the image library converts it into one, or the replacement
// is refused with the formats the slot takes. An image that fits the slot is written in
// place (the rest zeroed, the byte count kept, nothing else moves); a larger one grows
// its form's data block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/EmbeddedPicture.h"
#include "forms/ControlLookup.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm {

class CVBProgram;

// Image file formats, told by their first bytes.
enum class PictureFormat { Unknown, Bmp, Gif, Jpeg, Ico, Cur, Wmf, Emf };

PictureFormat PictureFormatOf(ByteSpan image);
// "BMP", "GIF", ...; empty for Unknown.
std::string_view PictureFormatName(PictureFormat format);

// The image library's side of a conversion; implemented outside the engine.
class IPictureEncoder {
public:
    virtual ~IPictureEncoder() = default;
    // Decodes image (any format the library reads, PNG included) and encodes it as format
    // into out. False when the image cannot be read or the format cannot be written.
    virtual bool Encode(ByteSpan image, PictureFormat format, std::vector<uint8_t>& out) = 0;
};

// What a picture slot takes: the formats of the kind of picture it holds (an icon
// property always holds icons; a slot whose image is unreadable takes its property's
// kind), and the format a converted image is written in (Unknown: none can be made).
struct SlotFormats {
    std::vector<PictureFormat> accepted;
    PictureFormat target = PictureFormat::Unknown;
};
SlotFormats FormatsOfSlot(const CVBProgram& program, size_t picture);
// "BMP, GIF, JPEG" for the user.
std::string FormatList(std::span<const PictureFormat> formats);

// Image files are not read past this size: the largest picture VB keeps in a form is a
// few megabytes, and a PNG to be converted is of the same order.
inline constexpr uint64_t kMaxPictureFileSize = 64u * 1024 * 1024;

// The position in m_pictures of the picture of a control's property (by its catalog
// name, ASCII case ignored), or SIZE_MAX when the control has no such picture.
size_t FindPictureEntry(const CVBProgram& program, ControlPosition control, std::string_view property);

enum class PictureReplaceResult {
    Written,
    WrongFormat,  // neither in a format the slot takes nor convertible: shown; nothing changed
    TooLarge,     // the slot cannot grow to the image's size: both sizes shown; nothing changed
    FileError,    // the file could not be read, is no regular file or is too large: shown
    NoSlot,       // the block's byte count does not fit the working copy; nothing changed
};

// Puts image into picture `picture` of m_pictures, converted with encoder (null: no image
// library, so only images of the slot's formats are taken) when its format is not one the
// slot takes. decoder checks that an image taken as it is can be read. After a write that
// grew the block, the form's entries and pictures are decoded again (indexes stay).
PictureReplaceResult ReplacePictureImage(CVBProgram& program, size_t picture, ByteSpan image,
                                         IPictureDecoder& decoder, IPictureEncoder* encoder, IMessageSink& sink);
// The same with the bytes of an image file, which must be a regular file (a pipe or a
// device would block or never end) of at most kMaxPictureFileSize bytes.
PictureReplaceResult ReplacePictureFromFile(CVBProgram& program, size_t picture, const std::string& path,
                                            IPictureDecoder& decoder, IPictureEncoder* encoder,
                                            IMessageSink& sink);

// Reads a whole regular file of at most limit bytes. False with a text for the user in
// error (the system's, or why the file is refused).
bool ReadImageFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace qm
