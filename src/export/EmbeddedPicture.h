// Pictures embedded in the program's forms: the picture block behind a picture entry,
// what kind of image it holds, and saving the stored image bytes unchanged. Decoding
// and drawing need an image library, which the engine does not link: they sit behind
// IPictureDecoder, implemented by the workbench; the command-line tool uses
// HeaderPictureDecoder, which reads sizes from the image headers only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportProgress.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm {

// The platform's picture types (what a loaded picture reports).
enum PictureType : int {
    kPictureUninitialized = -1,
    kPictureNone = 0,
    kPictureBitmap = 1,
    kPictureMetafile = 2,
    kPictureIcon = 3,
    kPictureEnhMetafile = 4,
};

// Picture kinds: the platform's types 1 to 4, and two decided from the image bytes.
enum PictureKind : int {
    kKindBitmap = 1,
    kKindMetafile = 2,
    kKindIcon = 3,
    kKindEnhMetafile = 4,
    kKindGif = 5,
    kKindJpeg = 6,
};

// The file extension of a kind, with its dot. A kind outside the table (the decoder
// loaded the image but reports no type and its bytes carry no known signature) gets
// ".bin": the bytes are saved unchanged under a name that claims no format.
std::string_view PictureExtension(int kind);

// What a decoder learned about an image.
struct DecodedPicture {
    int type = kPictureUninitialized;  // a PictureType
    int himetricWidth = 0;
    int himetricHeight = 0;
};

class IPictureDecoder {
public:
    virtual ~IPictureDecoder() = default;
    // Decodes image bytes (an image file: BMP, ICO/CUR, GIF, JPEG, WMF, EMF). False when
    // the image cannot be read.
    virtual bool Decode(ByteSpan image, DecodedPicture& out) = 0;
    // The screen's logical pixels per inch, for the pixel size.
    virtual int Dpi() const { return 96; }
};

// Recognises the image formats by their headers and reads their sizes, decoding no
// pixels. Reports GIF and JPEG as bitmaps, as the platform's picture loader does.
class HeaderPictureDecoder final : public IPictureDecoder {
public:
    bool Decode(ByteSpan image, DecodedPicture& out) override;
};

// A decoder for pictures to be shown or stored: the kind and size from the headers, and
// a raster image taken only when decodesPixels reads its pixels, as the platform's
// picture loader refuses a damaged one. Metafiles are taken on their headers.
class PixelCheckingDecoder : public IPictureDecoder {
public:
    explicit PixelCheckingDecoder(bool (*decodesPixels)(ByteSpan image)) : m_decodesPixels(decodesPixels) {}
    bool Decode(ByteSpan image, DecodedPicture& out) override;

private:
    bool (*m_decodesPixels)(ByteSpan image);
};

// The image bytes of a picture block at data (i32 size, u32 not read, u32 byte count m,
// then m bytes), or an empty span when any of them lies outside bytes.
ByteSpan PictureImage(ByteSpan bytes, const uint8_t* data);

class EmbeddedPicture {
public:
    // Loads the picture block at data, which lies in bytes (the working copy).
    // 1 on success; 0 after showing 61452 when the image cannot be read, or for null.
    int LoadFromBlock(const uint8_t* data, ByteSpan bytes, IPictureDecoder& decoder, IMessageSink& sink);
    // Loads an image file (for replacement). 1 on success, 0 on failure, no message.
    int LoadFromFile(const std::string& path, IPictureDecoder& decoder);

    // The kind of the table in PictureExtension: the decoder's type, refined from the
    // image bytes when the type is uninitialised, none or bitmap.
    int GetKind() const;
    // Writes the stored image bytes unchanged. 1 when written; 0 after showing the
    // system's error text.
    int SaveImage(const std::string& path, IMessageSink& sink) const;

    bool IsLoaded() const { return m_loaded; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int HimetricWidth() const { return m_himetricWidth; }
    int HimetricHeight() const { return m_himetricHeight; }
    const uint8_t* Source() const { return m_source; }
    // The image bytes the picture was loaded from.
    ByteSpan Image() const { return {m_image.data(), m_image.size()}; }

private:
    void Release();
    void Take(const DecodedPicture& decoded, int dpi);

    bool m_loaded = false;
    int m_type = kPictureUninitialized;
    int m_width = 0;
    int m_height = 0;
    int m_himetricWidth = 0;
    int m_himetricHeight = 0;
    const uint8_t* m_source = nullptr;
    std::vector<uint8_t> m_image;  // a copy, as the platform's loader gets its own stream
};

// The file name of an exported picture, without its folder: form "." control
// ["(" index ")"] "." property, then the kind's extension, each name made safe. False
// when the entry's form or control does not exist.
bool PictureFileName(const CVBProgram& program, const PictureEntry& entry, int kind, std::string& name);

// Writes every picture of program.m_pictures into folder. Pictures that cannot be loaded
// or saved are reported through sink and not counted. Returns the count written;
// message gets the text to show ("共导出%i张图片"). False only when the progress could
// not be shown, and nothing was exported.
bool ExportPictures(const CVBProgram& program, const std::string& folder, IPictureDecoder& decoder,
                    IMessageSink& sink, IExportProgress& progress, int& count, std::string& message);

}  // namespace qm
