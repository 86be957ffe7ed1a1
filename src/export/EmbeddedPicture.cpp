/*
 * Finds the picture blocks a program's forms point at, reads image sizes from BMP, GIF, JPEG,
 * ICO/CUR and metafile headers, and writes the stored bytes out as files. LoadFromBlock and
 * LoadFromFile each reset the EmbeddedPicture, copy the image bytes, run an IPictureDecoder and
 * turn its HIMETRIC size into pixels at the decoder's DPI. GetKind then picks the file extension
 * from the decoded type and the bytes' signature. ExportPictures walks program.m_pictures, loads
 * each block once, names it with PictureFileName, makes the name unique and writes it through
 * OpenExportFile, reporting progress per entry.
 */
#include "export/EmbeddedPicture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "export/ExportFile.h"
#include "export/PictureReplace.h"
#include "export/SafeName.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

// Big-endian, the byte order JPEG uses for its segment lengths and frame sizes.
uint16_t LoadU16BE(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Pixels to HIMETRIC (2540 per inch), rounded to nearest by adding half the dpi first: 100 pixels
// at 96 dpi give (254000 + 48) / 96 = 2646.
int HimetricFromPixels(int64_t pixels, int dpi) {
    return static_cast<int>((pixels * 2540 + dpi / 2) / dpi);
}

// False when the span is shorter than the signature, since At then yields null.
bool StartsWith(ByteSpan bytes, std::string_view signature) {
    const uint8_t* p = bytes.At(0, signature.size());
    return p && std::memcmp(p, signature.data(), signature.size()) == 0;
}

// b is a whole BMP file: the 14-byte file header, then the info header, whose size at offset 14
// tells the 12-byte core layout (16-bit sizes at 18 and 20) from the larger ones (32-bit sizes at
// 18 and 22).
bool BitmapSize(ByteSpan b, int64_t& w, int64_t& h) {
    uint32_t headerSize = 0;
    if (!b.ReadU32(14, headerSize)) return false;
    if (headerSize == 12) {  // the OS/2 core header keeps 16-bit sizes
        uint16_t cw = 0, ch = 0;
        if (!b.ReadU16(18, cw) || !b.ReadU16(20, ch)) return false;
        w = cw;
        h = ch;
        return true;
    }
    uint32_t iw = 0, ih = 0;
    if (!b.ReadU32(18, iw) || !b.ReadU32(22, ih)) return false;
    // The fields are signed, so the absolute value keeps a top-down bitmap's height positive.
    w = std::llabs(static_cast<int32_t>(iw));
    h = std::llabs(static_cast<int32_t>(ih));  // negative: stored top-down
    return true;
}

// Walks the segments after the two-byte start marker until a frame marker, whose height and width
// follow its length and precision byte.
bool JpegSize(ByteSpan b, int64_t& w, int64_t& h) {
    size_t i = 2;
    // Each step moves forward by at least two bytes, so the scan ends at the span's end.
    while (const uint8_t* marker = b.At(i, 4)) {
        if (marker[0] != 0xFF) return false;
        const uint8_t m = marker[1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // C4, C8 and CC lie in the frame range but are not frames, so they are skipped like any
        // other segment.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // Frame layout: marker (2), length (2), precision (1), then height at i + 5 and width
            // at i + 7.
            const uint8_t* frame = b.At(i + 5, 4);
            if (!frame) return false;
            h = LoadU16BE(frame);
            w = LoadU16BE(frame + 2);
            return true;
        }
        // A segment length counts its own two bytes, so the next marker is at i + 2 + length; a
        // length under 2 is refused.
        const size_t length = LoadU16BE(marker + 2);
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

}  // namespace

std::string_view PictureExtension(int kind) {
    switch (kind) {
    case kKindBitmap: return ".bmp";
    case kKindMetafile: return ".wmf";
    case kKindIcon: return ".ico";
    case kKindEnhMetafile: return ".emf";
    case kKindGif: return ".gif";
    case kKindJpeg: return ".jpg";
    default: return ".bin";
    }
}

// Header sizes come first; metafiles are then accepted on their headers alone, while raster and
// icon images must also pass m_decodesPixels.
bool PixelCheckingDecoder::Decode(ByteSpan image, DecodedPicture& out) {
    HeaderPictureDecoder headers;
    if (!headers.Decode(image, out)) return false;
    return out.type == kPictureMetafile || out.type == kPictureEnhMetafile || m_decodesPixels(image);
}

// The format is chosen by the leading bytes, tested in this order; raster and icon branches leave
// pixel sizes in w and h for the shared conversion at the end, while both metafile branches fill
// HIMETRIC directly and return early.
bool HeaderPictureDecoder::Decode(ByteSpan b, DecodedPicture& out) {
    const int dpi = Dpi();
    int64_t w = 0, h = 0;
    uint16_t u0 = 0, u1 = 0, count = 0;
    uint32_t magic = 0;
    if (StartsWith(b, "BM")) {
        if (!BitmapSize(b, w, h)) return false;
        out.type = kPictureBitmap;
    } else if (StartsWith(b, "GIF8")) {
        uint16_t gw = 0, gh = 0;
        if (!b.ReadU16(6, gw) || !b.ReadU16(8, gh)) return false;
        w = gw;
        h = gh;
        out.type = kPictureBitmap;
    } else if (StartsWith(b, "\xFF\xD8")) {
        if (!JpegSize(b, w, h)) return false;
        out.type = kPictureBitmap;
    } else if (b.ReadU16(0, u0) && u0 == 0 && b.ReadU16(2, u1) && (u1 == 1 || u1 == 2) && b.ReadU16(4, count) &&
               count > 0) {
        const uint8_t* entry = b.At(6, 16);
        if (!entry) return false;
        w = entry[0] ? entry[0] : 256;  // 0 stands for 256
        h = entry[1] ? entry[1] : 256;
        out.type = kPictureIcon;
    } else if (b.ReadU32(0, magic) && magic == 0x9AC6CDD7) {  // placeable metafile
        const uint8_t* box = b.At(6, 10);
        // The box holds left, top, right, bottom as signed 16-bit values and units per inch at +8,
        // which must not be zero: a box 1440 units wide at 1440 per inch gives 2540 HIMETRIC.
        if (!box || LoadU16(box + 8) == 0) return false;
        const int64_t inch = LoadU16(box + 8);
        out.type = kPictureMetafile;
        out.himetricWidth = static_cast<int>((int64_t{LoadI16(box + 4)} - LoadI16(box)) * 2540 / inch);
        out.himetricHeight = static_cast<int>((int64_t{LoadI16(box + 6)} - LoadI16(box + 2)) * 2540 / inch);
        return true;
    } else if (b.ReadU32(0, magic) && magic == 1 && b.ReadU32(40, magic) && magic == 0x464D4520) {  // " EMF"
        const uint8_t* frame = b.At(24, 16);  // rclFrame, in hundredths of a millimetre
        if (!frame) return false;
        out.type = kPictureEnhMetafile;
        // The differences are taken in 64 bits so that opposite extremes cannot overflow before
        // the cast.
        out.himetricWidth = static_cast<int>(int64_t{LoadI32(frame + 8)} - LoadI32(frame));
        out.himetricHeight = static_cast<int>(int64_t{LoadI32(frame + 12)} - LoadI32(frame + 4));
        return true;
    } else {
        return false;
    }
    out.himetricWidth = HimetricFromPixels(w, dpi);
    out.himetricHeight = HimetricFromPixels(h, dpi);
    return true;
}

// OffsetOf gives SIZE_MAX when data is not inside bytes; the count is read at data + 8 and the
// image starts at data + 12, and At refuses an image that runs past bytes.
ByteSpan PictureImage(ByteSpan bytes, const uint8_t* data) {
    const size_t at = bytes.OffsetOf(data);
    uint32_t length = 0;
    if (at == SIZE_MAX || !bytes.ReadU32(at + 8, length)) return {};
    const uint8_t* image = bytes.At(at + 12, length);
    if (!image) return {};
    return {image, length};
}

// Resets every field so a failed load leaves no part of an earlier picture behind.
void EmbeddedPicture::Release() {
    m_loaded = false;
    m_type = kPictureUninitialized;
    m_width = m_height = m_himetricWidth = m_himetricHeight = 0;
    m_source = nullptr;
    m_image.clear();
}

// The inverse of HimetricFromPixels, rounded by adding half of 2540: 2646 HIMETRIC at 96 dpi gives
// (254016 + 1270) / 2540 = 100 pixels.
void EmbeddedPicture::Take(const DecodedPicture& decoded, int dpi) {
    m_loaded = true;
    m_type = decoded.type;
    m_himetricWidth = decoded.himetricWidth;
    m_himetricHeight = decoded.himetricHeight;
    m_width = static_cast<int>((int64_t{dpi} * m_himetricWidth + 1270) / 2540);
    m_height = static_cast<int>((int64_t{dpi} * m_himetricHeight + 1270) / 2540);
}

int EmbeddedPicture::LoadFromBlock(const uint8_t* data, ByteSpan bytes, IPictureDecoder& decoder,
                                   IMessageSink& sink) {
    Release();
    if (!data) return 0;
    // Source and the image bytes are set before decoding, so they stay set even when the load then
    // fails.
    m_source = data;
    const ByteSpan image = PictureImage(bytes, data);
    m_image.assign(image.data, image.data + image.size);
    DecodedPicture decoded;
    if (image.size == 0 || !decoder.Decode(Image(), decoded)) {
        sink.ShowMessage(IDS_PICTURE_LOAD_FAILED, MessageIcon::Error);
        return 0;
    }
    Take(decoded, decoder.Dpi());
    return 1;
}

int EmbeddedPicture::LoadFromFile(const std::string& path, IPictureDecoder& decoder) {
    Release();
    std::vector<uint8_t> bytes;
    std::string error;
    // Files over kMaxPictureFileSize and empty files are refused; nothing is kept unless the
    // decoder accepts the bytes.
    if (!ReadImageFile(path, kMaxPictureFileSize, bytes, error) || bytes.empty()) return 0;
    DecodedPicture decoded;
    if (!decoder.Decode({bytes.data(), bytes.size()}, decoded)) return 0;
    m_image = std::move(bytes);
    Take(decoded, decoder.Dpi());
    return 1;
}

// Metafile, icon and EMF types are returned as decoded; otherwise the signature decides, so a GIF
// decoded as kPictureBitmap becomes kKindGif. With no match the type itself comes back, which
// PictureExtension maps to .bmp for a bitmap and .bin for none or uninitialised.
int EmbeddedPicture::GetKind() const {
    const int type = m_type;
    if (type != kPictureUninitialized && type != kPictureNone && type != kPictureBitmap) return type;
    const ByteSpan image = Image();
    if (StartsWith(image, "BM")) return kKindBitmap;
    if (StartsWith(image, "GIF")) return kKindGif;
    if (StartsWith(image, "\xFF\xD8")) return kKindJpeg;
    return type;
}

int EmbeddedPicture::SaveImage(const std::string& path, IMessageSink& sink) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
        return 0;
    }
    // errno is saved before fclose, which can overwrite it; an empty image writes nothing and
    // counts as written.
    const bool written = m_image.empty() || std::fwrite(m_image.data(), 1, m_image.size(), f) == m_image.size();
    const int error = errno;
    if (std::fclose(f) != 0 || !written) {
        // When the write succeeded it was the close that failed, so the close's errno is shown;
        // otherwise the write's.
        sink.ShowSystemText(SystemErrorText(written ? errno : error), kSystemErrorCaption);
        return 0;
    }
    return 1;
}

namespace {

// The stored image bytes as an exported file, never through a link or into a special file.
bool WriteExportedImage(const std::string& path, ByteSpan image, IMessageSink& sink) {
    std::FILE* f = OpenExportFile(path, ExportOpen::Truncate, &sink);
    if (!f) return false;
    const bool written = image.size == 0 || std::fwrite(image.data, 1, image.size, f) == image.size;
    const int error = errno;
    if (std::fclose(f) != 0 || !written) {
        sink.ShowSystemText(path + ": " + SystemErrorText(written ? errno : error), kSystemErrorCaption);
        return false;
    }
    return true;
}

}  // namespace

// entry.owner packs the form index in its high 16 bits and the control index in its low 16, so
// 0x00030005 is form 3, control 5; control 0 is the form's own record, whose name leads the file
// name.
bool PictureFileName(const CVBProgram& program, const PictureEntry& entry, int kind, std::string& name) {
    const size_t formAt = entry.owner >> 16;
    const size_t controlAt = entry.owner & 0xFFFF;
    if (formAt >= program.m_forms.size()) return false;
    const ControlList& form = program.m_forms[formAt];
    if (controlAt >= form.size() || form.front().empty() || form[controlAt].empty()) return false;
    const ByteSpan bytes = program.FileCopy();
    const std::string_view formName = ControlRecordName(bytes, form.front());
    const std::string_view controlName = ControlRecordName(bytes, form[controlAt]);
    if (formName.empty() || controlName.empty()) return false;
    const unsigned cp = program.CodePage();
    name = MakeSafeName(formName, cp).fileName + "." + MakeSafeName(controlName, cp).fileName;
    const uint32_t key = form[controlAt].front().key;
    if (KeyIsArrayMember(key)) name += "(" + std::to_string(KeyArrayIndex(key)) + ")";
    name += ".";
    name += SafeFileName(entry.info ? entry.info->name : std::string_view{});
    name += PictureExtension(kind);
    return true;
}

bool ExportPictures(const CVBProgram& program, const std::string& folder, IPictureDecoder& decoder,
                    IMessageSink& sink, IExportProgress& progress, int& count, std::string& message) {
    count = 0;
    // When the progress bar cannot be shown the export stops before anything is written.
    if (!progress.Begin("导出图象文件", static_cast<int>(program.m_pictures.size()))) return false;
    const ByteSpan bytes = program.FileCopy();
    // Names cut short (array indexes keep 8 bits) or made safe can fall together: each
    // file gets a name of its own. A form listed many times lists its pictures as many
    // times: each picture is written once.
    ExportNames names;
    // Holds block addresses; a block is marked before loading, so one that fails to load is not
    // tried again.
    std::set<const uint8_t*> exported;
    for (size_t i = 0; i < program.m_pictures.size(); ++i) {
        const PictureEntry& entry = program.m_pictures[i];
        EmbeddedPicture picture;
        std::string name;
        if (exported.insert(entry.data).second && picture.LoadFromBlock(entry.data, bytes, decoder, sink) &&
            PictureFileName(program, entry, picture.GetKind(), name)) {
            const std::string_view extension = PictureExtension(picture.GetKind());
            // The extension is cut off so Claim can put a suffix in front of it when the stem is
            // already taken.
            const std::string stem = name.substr(0, name.size() - extension.size());
            name = stem + names.Claim(stem, extension) + std::string(extension);
            const std::string target = (std::filesystem::path(folder) / name).string();
            // Comparing with the examined program's path keeps an export into that program's own
            // folder from overwriting it.
            if (!IsSameFile(target, program.Path()) && WriteExportedImage(target, picture.Image(), sink)) ++count;
        }
        // Advanced for every entry, skipped ones included, so the bar reaches its full range.
        progress.SetPos(static_cast<int>(i + 1));
    }
    progress.End();
    char text[64];
    std::snprintf(text, sizeof text, LocalText("共导出%i张图片").data(), count);
    message = text;
    return true;
}

}  // namespace qm
