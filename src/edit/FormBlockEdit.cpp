#include "edit/FormBlockEdit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/EditSection.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"

namespace qm {

namespace {

constexpr uint32_t kArrayFlag = 0x80000000u;
// A block that moves into the edit section takes room for growth with it, so that a run
// of edits of one form (a translation) does not move it again each time.
constexpr size_t kMaxGrowthRoom = 16 * 1024;

// One form's data block as the program holds it now.
struct Block {
    uint32_t entryRva = 0;  // its GUI table entry
    uint32_t rva = 0;
    uint32_t size = 0;      // dwFormDataSize
    uint32_t room = 0;      // bytes from rva that belong to it (at least size)
    const uint8_t* file = nullptr;  // its first byte in the working copy
};

bool LocateBlock(const CVBProgram& program, size_t form, Block& b) {
    const GuiTableEntry* entry = program.GetGuiTableEntry(static_cast<uint32_t>(form));
    if (!entry || entry->lpFormData < program.m_dwImageBase) return false;
    b.entryRva = program.ImageToVa(reinterpret_cast<const uint8_t*>(entry)) - program.m_dwImageBase;
    b.rva = entry->lpFormData - program.m_dwImageBase;
    b.size = entry->dwFormDataSize;
    const uint32_t known = form < program.m_formRooms.size() ? program.m_formRooms[form] : 0;
    b.room = std::max(known, b.size);
    const uint8_t* image = program.RvaToImage(b.rva, b.room);
    b.file = image ? program.ImageToFile(image, b.room) : nullptr;
    uint32_t sizeField = 0;
    // The two sizes the block carries must agree, or rewriting it would guess which one
    // the runtime believes.
    return b.file && b.size > kFormDataHeaderSize &&
           ByteSpan{b.file, b.size}.ReadU32(kFormDataSizeField, sizeField) &&
           sizeField == b.size - kFormDataSizeField;
}

// Offset of a working-copy pointer in the block, or SIZE_MAX outside it.
size_t InBlock(const Block& b, const uint8_t* p) {
    return p >= b.file && p < b.file + b.size ? static_cast<size_t>(p - b.file) : SIZE_MAX;
}

// The decoded form of the block's bytes and the form as decoded before have the same
// records, with the same keys, depths and entries of the same rows; every value but the
// replaced one is byte for byte the same. This is what proves that the bytes moved whole.
bool SameForm(const ControlList& before, const ControlList& after, std::span<const uint8_t> oldBlock,
              std::span<const uint8_t> newBlock, const uint8_t* replaced) {
    if (before.size() != after.size()) return false;
    for (size_t r = 0; r < before.size(); ++r) {
        const ControlRecord& a = before[r];
        const ControlRecord& b = after[r];
        if (a.size() != b.size() || a.front().key != b.front().key || a.front().depth != b.front().depth) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].info != b[i].info) return false;
            if (a[i].value == replaced) continue;
            size_t sa = 0, sb = 0;
            const ByteSpan oldBytes{oldBlock.data(), oldBlock.size()}, newBytes{newBlock.data(), newBlock.size()};
            const size_t oa = static_cast<size_t>(a[i].value - oldBlock.data());
            const size_t ob = static_cast<size_t>(b[i].value - newBlock.data());
            const uint32_t kind = i == 0 ? static_cast<uint32_t>(vkText) : a[i].info->kind;
            if (kind == vkNoValue) continue;
            // The Name entry points at the name's length; the name is compared with it.
            if (i == 0) {
                sa = 2 + size_t{LoadU16(oldBlock.data() + oa)};
                sb = 2 + size_t{LoadU16(newBlock.data() + ob)};
            } else if (!ValueSize(kind, oldBytes, oa, sa) || !ValueSize(kind, newBytes, ob, sb)) {
                return false;
            }
            if (sa != sb || std::memcmp(oldBlock.data() + oa, newBlock.data() + ob, sa) != 0) return false;
        }
    }
    return true;
}

}  // namespace

EditResult ReplaceControlValue(CVBProgram& program, size_t form, size_t control, size_t entry, ByteSpan newValue,
                               IMessageSink& sink) {
    if (form >= program.m_forms.size() || control >= program.m_forms[form].size() ||
        entry >= program.m_forms[form][control].size() || entry == 0 || !program.m_bPropertiesDecoded)
        return EditResult::NotEditable;
    const ControlRecord& record = program.m_forms[form][control];
    const PropertyValue& e = record[entry];
    Block b;
    const size_t value = LocateBlock(program, form, b) ? InBlock(b, e.value) : SIZE_MAX;
    const size_t nameField = InBlock(b, record.front().value);
    size_t oldLength = 0;
    if (value == SIZE_MAX || nameField == SIZE_MAX || !e.info ||
        !ValueSize(e.info->kind, ByteSpan{b.file, b.size}, value, oldLength))
        return EditResult::NotEditable;

    // The record that holds the value: its length field lies before the number byte (and
    // the array index) in front of the name's length.
    const size_t headerBefore = KeyIsArrayMember(record.front().key) ? 7 : 5;
    const size_t recordStart = nameField >= headerBefore ? nameField - headerBefore : SIZE_MAX;
    uint32_t lengthField = 0;
    if (recordStart == SIZE_MAX || !ByteSpan{b.file, b.size}.ReadU32(recordStart, lengthField) ||
        value + oldLength > recordStart + (lengthField & ~kArrayFlag)) {
        sink.ShowMessage(IDS_FORM_DATA_UNSAFE, MessageIcon::Error);
        return EditResult::Refused;
    }

    // The block as it is and as it will be, both decoded strictly before a byte is written.
    std::vector<uint8_t> oldBlock(b.file, b.file + b.size);
    std::vector<uint8_t> newBlock;
    newBlock.reserve(b.size - oldLength + newValue.size);
    newBlock.insert(newBlock.end(), oldBlock.begin(), oldBlock.begin() + static_cast<std::ptrdiff_t>(value));
    newBlock.insert(newBlock.end(), newValue.data, newValue.data + newValue.size);
    newBlock.insert(newBlock.end(), oldBlock.begin() + static_cast<std::ptrdiff_t>(value + oldLength), oldBlock.end());
    const int64_t delta = static_cast<int64_t>(newValue.size) - static_cast<int64_t>(oldLength);
    const int64_t newRecordLength = int64_t{lengthField & ~kArrayFlag} + delta;
    const uint64_t newSize = newBlock.size();
    if (newRecordLength <= 0 || newRecordLength >= int64_t{kArrayFlag} || newSize > UINT32_MAX) {
        sink.ShowMessage(IDS_STRING_OVERFLOW, MessageIcon::Error);
        return EditResult::Overflow;
    }
    StoreU32(newBlock.data() + recordStart,
             static_cast<uint32_t>(newRecordLength) | (lengthField & kArrayFlag));
    StoreU32(newBlock.data() + kFormDataSizeField, static_cast<uint32_t>(newSize - kFormDataSizeField));

    ControlList before, after;
    std::vector<PictureEntry> picturesBefore, picturesAfter;
    size_t endBefore = 0, endAfter = 0;
    const uint32_t position = static_cast<uint32_t>(form);
    if (!DecodeFormBlock(oldBlock, position, before, picturesBefore, endBefore) ||
        !DecodeFormBlock(newBlock, position, after, picturesAfter, endAfter) ||
        static_cast<int64_t>(endAfter) - static_cast<int64_t>(endBefore) != delta ||
        !SameForm(before, after, oldBlock, newBlock, oldBlock.data() + value)) {
        sink.ShowMessage(IDS_FORM_DATA_UNSAFE, MessageIcon::Error);
        return EditResult::Refused;
    }

    // Where the block goes: its own room, the room of the allocation that ends the edit
    // section (grown in place), or a new allocation there.
    uint32_t rva = b.rva, room = b.room;
    if (newSize > b.room) {
        const size_t wanted = static_cast<size_t>(newSize) + std::min<size_t>(static_cast<size_t>(newSize) / 8, kMaxGrowthRoom);
        if (EndsEditSection(program, b.rva, b.room)) {
            if (!ResizeLastEditSpace(program, b.rva, b.room, wanted, sink)) return EditResult::Refused;
        } else {
            rva = AllocateEditSpace(program, wanted, sink);
            if (rva == 0) return EditResult::Refused;
            ZeroImageBytes(program, b.rva, b.room);
        }
        room = static_cast<uint32_t>(wanted);
    }
    WriteImageBytes(program, rva, {newBlock.data(), newBlock.size()});
    if (newSize < b.size) ZeroImageBytes(program, rva + static_cast<uint32_t>(newSize), b.size - newSize);

    uint8_t entryBytes[4];
    StoreU32(entryBytes, static_cast<uint32_t>(newSize));
    WriteImageBytes(program, b.entryRva + offsetof(GuiTableEntry, dwFormDataSize), {entryBytes, 4});
    StoreU32(entryBytes, program.m_dwImageBase + rva);
    WriteImageBytes(program, b.entryRva + offsetof(GuiTableEntry, lpFormData), {entryBytes, 4});
    if (program.m_formRooms.size() < program.m_forms.size()) program.m_formRooms.resize(program.m_forms.size());
    program.m_formRooms[form] = room;
    ReparseForm(program, position);
    return EditResult::Written;
}

}  // namespace qm
