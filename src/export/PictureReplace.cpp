#include "export/PictureReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/EmbeddedPicture.h"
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

}  // namespace

size_t FindPictureEntry(const CVBProgram& program, ControlPosition control, std::string_view property) {
    const uint32_t owner = static_cast<uint32_t>(control.form << 16 | control.control);
    for (size_t i = 0; i < program.m_pictures.size(); ++i) {
        const PictureEntry& entry = program.m_pictures[i];
        if (entry.owner == owner && entry.info && SameAsciiName(entry.info->name, property)) return i;
    }
    return SIZE_MAX;
}

PictureReplaceResult ReplacePictureImage(CVBProgram& program, const uint8_t* data, ByteSpan image, IMessageSink& sink) {
    const ByteSpan slot = PictureImage(program.FileCopy(), data);
    if (!slot.data) return PictureReplaceResult::NoSlot;
    if (image.size > slot.size) {
        sink.ShowMessage(IDS_PICTURE_TOO_BIG, MessageIcon::Error);
        return PictureReplaceResult::TooLarge;
    }
    uint8_t* target = program.MutableFileCopy() + program.FileOffsetOf(slot.data);
    if (slot.size) std::memset(target, 0, slot.size);
    if (image.size) std::memcpy(target, image.data, image.size);
    return PictureReplaceResult::Written;
}

PictureReplaceResult ReplacePictureFromFile(CVBProgram& program, const uint8_t* data, const std::string& path,
                                            IMessageSink& sink) {
    const ByteSpan slot = PictureImage(program.FileCopy(), data);
    if (!slot.data) return PictureReplaceResult::NoSlot;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
        return PictureReplaceResult::FileError;
    }
    // One byte more than the slot holds tells a file that is too large without reading it all.
    std::vector<uint8_t> bytes(slot.size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) {
        sink.ShowSystemText(SystemErrorText(error), kSystemErrorCaption);
        return PictureReplaceResult::FileError;
    }
    return ReplacePictureImage(program, data, {bytes.data(), got}, sink);
}

}  // namespace qm
