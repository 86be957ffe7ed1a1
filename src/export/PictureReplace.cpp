#include "export/PictureReplace.h"

#include <algorithm>
#include <cstring>

#include "edit/FormBlockEdit.h"
#include "forms/ControlCatalog.h"
#include "model/VBProgram.h"
#include "platform/MappedFile.h"

namespace qm {

namespace {

bool SameAsciiName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool StartsWith(ByteSpan bytes, std::string_view signature) {
    const uint8_t* p = bytes.At(0, signature.size());
    return p && std::memcmp(p, signature.data(), signature.size()) == 0;
}

// The formats of each kind of picture, as the platform's picture types group them (GIF
// and JPEG load as bitmaps), and the format a converted image of that kind is written in.
struct PictureKindFormats {
    std::vector<PictureFormat> formats;
    PictureFormat target;
};

PictureKindFormats KindFormats(PictureFormat held, bool iconProperty) {
    using F = PictureFormat;
    if (iconProperty) return {{F::Ico, F::Cur}, F::Ico};
    switch (held) {
        case F::Ico:
        case F::Cur: return {{F::Ico, F::Cur}, F::Ico};
        case F::Wmf: return {{F::Wmf}, F::Unknown};  // no image library writes metafiles
        case F::Emf: return {{F::Emf}, F::Unknown};
        case F::Jpeg: return {{F::Bmp, F::Gif, F::Jpeg}, F::Jpeg};
        default: return {{F::Bmp, F::Gif, F::Jpeg}, F::Bmp};  // GIF too: no GIF writer
    }
}

// The position of the entry whose value is the picture's block, in its control record.
bool FindPictureValue(const CVBProgram& program, const PictureEntry& picture, size_t& form, size_t& control,
                      size_t& entry) {
    form = picture.owner >> 16;
    control = picture.owner & 0xFFFF;
    if (form >= program.m_forms.size() || control >= program.m_forms[form].size()) return false;
    const ControlRecord& record = program.m_forms[form][control];
    for (entry = 1; entry < record.size(); ++entry)
        if (record[entry].value == picture.data) return true;
    return false;
}

// Records what an edit shows, so that a refusal can be told in the picture's own terms.
class HeldMessages final : public IMessageSink {
public:
    void ShowMessage(unsigned id, MessageIcon icon) override { m_messages.push_back({id, icon, {}, {}}); }
    void ShowSystemText(const std::string& text, std::string_view caption) override {
        m_messages.push_back({0, MessageIcon::Error, text, std::string(caption)});
    }
    // Passes everything on but the text-overflow message, which speaks of strings.
    void ForwardExceptOverflow(IMessageSink& sink) const {
        for (const Held& m : m_messages) {
            if (m.id == IDS_STRING_OVERFLOW) continue;
            if (m.id)
                sink.ShowMessage(m.id, m.icon);
            else
                sink.ShowSystemText(m.text, m.caption);
        }
    }

private:
    struct Held {
        unsigned id;
        MessageIcon icon;
        std::string text;
        std::string caption;
    };
    std::vector<Held> m_messages;
};

void ShowFormatted(IMessageSink& sink, unsigned id, std::initializer_list<std::string_view> args) {
    sink.ShowSystemText(FormatMessageText(id, args), kSystemErrorCaption);
}

// The picture loader of VB's platform reads baseline JPEGs only: the first frame marker
// must be SOF0 or SOF1 (progressive and arithmetic-coded files fail to load).
bool BaselineJpeg(ByteSpan b) {
    size_t i = 2;
    // Each step moves forward by at least one byte, so the scan ends at the span's end.
    while (const uint8_t* marker = b.At(i, 4)) {
        if (marker[0] != 0xFF) return false;
        const uint8_t m = marker[1];
        if (m == 0xFF) {
            ++i;
            continue;
        }
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m == 0xC0 || m == 0xC1;
        const size_t length = static_cast<size_t>(marker[2] << 8 | marker[3]);
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// Nor does it read icons whose images are stored as PNG (as newer icon editors write
// large ones).
bool IconWithoutPng(ByteSpan b) {
    uint16_t count = 0;
    if (!b.ReadU16(4, count)) return false;
    for (size_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        if (!b.ReadU32(6 + 16 * i + 12, offset)) return false;
        const uint8_t* image = b.At(offset, 4);
        if (!image || std::memcmp(image, "\x89PNG", 4) == 0) return false;
    }
    return true;
}

// An image VB loads as it is: one of the slot's formats, in a variant the loader reads,
// that decodes.
bool TakenAsItIs(ByteSpan image, PictureFormat format, const SlotFormats& slot, IPictureDecoder& decoder) {
    if (std::find(slot.accepted.begin(), slot.accepted.end(), format) == slot.accepted.end()) return false;
    if (format == PictureFormat::Jpeg && !BaselineJpeg(image)) return false;
    if ((format == PictureFormat::Ico || format == PictureFormat::Cur) && !IconWithoutPng(image)) return false;
    DecodedPicture decoded;
    return decoder.Decode(image, decoded);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

PictureFormat PictureFormatOf(ByteSpan b) {
    uint16_t reserved = 0, type = 0, count = 0;
    uint32_t magic = 0;
    if (StartsWith(b, "BM")) return PictureFormat::Bmp;
    if (StartsWith(b, "GIF8")) return PictureFormat::Gif;
    if (StartsWith(b, "\xFF\xD8\xFF")) return PictureFormat::Jpeg;
    if (b.ReadU16(0, reserved) && reserved == 0 && b.ReadU16(2, type) && b.ReadU16(4, count) && count > 0) {
        if (type == 1) return PictureFormat::Ico;
        if (type == 2) return PictureFormat::Cur;
    }
    if (b.ReadU32(0, magic) && magic == 0x9AC6CDD7) return PictureFormat::Wmf;  // placeable metafile
    if (b.ReadU32(0, magic) && magic == 1 && b.ReadU32(40, magic) && magic == 0x464D4520) return PictureFormat::Emf;
    return PictureFormat::Unknown;
}

std::string_view PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Bmp: return "BMP";
        case PictureFormat::Gif: return "GIF";
        case PictureFormat::Jpeg: return "JPEG";
        case PictureFormat::Ico: return "ICO";
        case PictureFormat::Cur: return "CUR";
        case PictureFormat::Wmf: return "WMF";
        case PictureFormat::Emf: return "EMF";
        case PictureFormat::Unknown: break;
    }
    return {};
}

std::string FormatList(std::span<const PictureFormat> formats) {
    std::string list;
    for (PictureFormat f : formats) {
        if (!list.empty()) list += ", ";
        list += PictureFormatName(f);
    }
    return list;
}

SlotFormats FormatsOfSlot(const CVBProgram& program, size_t picture) {
    if (picture >= program.m_pictures.size()) return {};
    const PictureEntry& entry = program.m_pictures[picture];
    const bool iconProperty = entry.info && entry.info->kind == vkIcon;
    PictureKindFormats kind = KindFormats(PictureFormatOf(PictureImage(program.FileCopy(), entry.data)), iconProperty);
    return {std::move(kind.formats), kind.target};
}

size_t FindPictureEntry(const CVBProgram& program, ControlPosition control, std::string_view property) {
    const uint32_t owner = static_cast<uint32_t>(control.form << 16 | control.control);
    for (size_t i = 0; i < program.m_pictures.size(); ++i) {
        const PictureEntry& entry = program.m_pictures[i];
        if (entry.owner == owner && entry.info && SameAsciiName(entry.info->name, property)) return i;
    }
    return SIZE_MAX;
}

PictureReplaceResult ReplacePictureImage(CVBProgram& program, size_t picture, ByteSpan image,
                                         IPictureDecoder& decoder, IPictureEncoder* encoder, IMessageSink& sink) {
    if (picture >= program.m_pictures.size()) return PictureReplaceResult::NoSlot;
    const PictureEntry entry = program.m_pictures[picture];
    const ByteSpan slot = PictureImage(program.FileCopy(), entry.data);
    if (!slot.data) return PictureReplaceResult::NoSlot;
    const SlotFormats formats = FormatsOfSlot(program, picture);

    // Taken as it is only in a format of the slot's kind that VB reads; anything else (a
    // PNG, a bitmap for an icon, a progressive JPEG) is converted, or refused.
    std::vector<uint8_t> converted;
    ByteSpan bytes;
    if (TakenAsItIs(image, PictureFormatOf(image), formats, decoder)) {
        bytes = image;
    } else if (encoder && formats.target != PictureFormat::Unknown &&
               encoder->Encode(image, formats.target, converted) && !converted.empty()) {
        bytes = {converted.data(), converted.size()};
    } else {
        ShowFormatted(sink, IDS_PICTURE_WRONG_FORMAT, {FormatList(formats.accepted)});
        return PictureReplaceResult::WrongFormat;
    }

    if (bytes.size <= slot.size) {
        // In place: nothing else moves, and the byte count stays (the rest is zeros,
        // which every loader ignores after the image's end).
        uint8_t* target = program.MutableFileCopy() + program.FileOffsetOf(slot.data);
        std::memset(target, 0, slot.size);
        std::memcpy(target, bytes.data, bytes.size);
        return PictureReplaceResult::Written;
    }

    // Larger: the whole value (i32 size, the word before the byte count kept as it was,
    // the byte count, the image) is rewritten and the form's block grows.
    const auto refuse = [&] {
        ShowFormatted(sink, IDS_PICTURE_TOO_BIG_SIZES,
                      {std::to_string(bytes.size), std::to_string(slot.size), FormatList(formats.accepted)});
        return PictureReplaceResult::TooLarge;
    };
    size_t form = 0, control = 0, at = 0;
    uint32_t word = 0;
    if (bytes.size > kMaxPictureFileSize || !FindPictureValue(program, entry, form, control, at) ||
        !program.FileCopy().ReadU32(program.FileOffsetOf(entry.data) + 4, word))
        return refuse();
    std::vector<uint8_t> value;
    value.reserve(bytes.size + 12);
    AppendU32(value, static_cast<uint32_t>(bytes.size + 8));
    AppendU32(value, word);
    AppendU32(value, static_cast<uint32_t>(bytes.size));
    value.insert(value.end(), bytes.data, bytes.data + bytes.size);
    HeldMessages held;
    if (ReplaceControlValue(program, form, control, at, {value.data(), value.size()}, held) == EditResult::Written)
        return PictureReplaceResult::Written;
    held.ForwardExceptOverflow(sink);
    return refuse();
}

bool ReadImageFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error) {
    int code = 0;
    uint64_t size = 0;
    switch (ReadRegularFile(path, limit, bytes, code, size)) {
        case FileReadResult::Read: return true;
        case FileReadResult::SystemError: error = SystemErrorText(code); break;
        case FileReadResult::NotRegular: error = MessageText(IDS_PICTURE_NOT_FILE); break;
        case FileReadResult::TooLarge:
            error = FormatMessageText(IDS_PICTURE_FILE_TOO_BIG, {std::to_string(size), std::to_string(limit)});
            break;
    }
    return false;
}

PictureReplaceResult ReplacePictureFromFile(CVBProgram& program, size_t picture, const std::string& path,
                                            IPictureDecoder& decoder, IPictureEncoder* encoder,
                                            IMessageSink& sink) {
    if (picture >= program.m_pictures.size() || !PictureImage(program.FileCopy(), program.m_pictures[picture].data).data)
        return PictureReplaceResult::NoSlot;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadImageFile(path, kMaxPictureFileSize, bytes, error)) {
        sink.ShowSystemText(path + ": " + error, kSystemErrorCaption);
        return PictureReplaceResult::FileError;
    }
    return ReplacePictureImage(program, picture, {bytes.data(), bytes.size()}, decoder, encoder, sink);
}

}  // namespace qm
