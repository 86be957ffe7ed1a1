/*
 * Walks form data record by record. FormWalker reads each record header, then either skips the
 * record by its stored length or decodes its property stream, turning each value into an entry
 * that points at the value's bytes (in the program's working copy, or in a standalone block)
 * together with the row that describes it. After each record, ScanBlockMarkers reads the nesting
 * markers and tracks depth until the form's end marker. ParseForms runs one walker over every GUI
 * table entry, ReparseForm redoes one form and splices its pictures back in place, and
 * DecodeFormBlock decodes a detached block.
 */
#include "forms/FormDecoder.h"

#include <algorithm>

namespace qm {

const PropertyInfo kNameRow{-1, "Name", vkText, kAccessorRead};
const PropertyInfo kLeftRow{-1, "Left", vkLong, kAccessorRead};
const PropertyInfo kTopRow{-1, "Top", vkLong, kAccessorRead};
const PropertyInfo kIndexRow{-1, "Index", vkInteger, kAccessorRead};
const PropertyInfo kPosRow{-1, "Pos", vkPosition, kAccessorRead};
const PropertyInfo kTabIndexRow{-1, "TabIndex", vkInteger, kAccessorRead};
const PropertyInfo kExtentXRow{-1, "_ExtentX", vkLong, kAccessorRead};
const PropertyInfo kExtentYRow{-1, "_ExtentY", vkLong, kAccessorRead};
const PropertyInfo kEmptyTextRow{-1, "Text", vkNoValue, kAccessorRead};

namespace {

// Bit 31 of a record's length field marks a control-array member, whose header then holds a u16
// index after the number byte.
constexpr uint32_t kArrayFlag = 0x80000000u;
constexpr uint8_t kStreamEnd = 0xFF;
constexpr uint32_t kFormAMarker = 0x09424C2D;     // persisted data with its size up front
constexpr uint32_t kExtentMarker = 0x12344321;    // persisted data that carries the extents
// Tag bytes of an external control's form-B prefix, each optional and met only in this order;
// DecodeExternal steps past them by 3, 9 and 3 bytes.
constexpr uint8_t kFormBIndex = 1;
constexpr uint8_t kFormBPosition = 3;
constexpr uint8_t kFormBTabIndex = 15;
constexpr size_t kFormBSkipped = 9;               // bytes before the persisted data
// A dropdown-list ComboBox (Style 2) shows only list items: the compiler stores its Text
// member with the code alone, and the next entry follows at once.
constexpr uint8_t kComboDropdownList = 2;
// A real program holds a few tens of thousands of entries. Forms whose data overlap
// could otherwise multiply the walk over the same bytes without end in sight.
constexpr size_t kMaxEntries = size_t{1} << 21;

// BadProperty means a stream code that has no catalog row or whose kind cannot be stored.
// BadFormat covers every other failure, and ParseForms picks its message from the difference.
enum class Outcome { Ok, BadFormat, BadProperty };

// One record header as it lies at the record start.
struct RecordHeader {
    size_t start = 0;
    size_t length = 0;         // bits 0-30 of the length field
    bool arrayMember = false;
    uint8_t number = 0;
    uint16_t index = 0;
    size_t nameField = 0;      // the u16 name length
    uint16_t nameLength = 0;
    uint8_t classIndex = 0;
    size_t afterClass = 0;     // the byte after the class byte
};

// Layout at r: u32 length, u8 number, a u16 index for array members, u16 name length n, n name
// bytes, a terminator byte, then the class byte. For a non-array record with a 5-byte name,
// nameField is r+5, the class byte lies at r+5+2+5+1 = r+13, and afterClass is r+14.
bool ReadRecordHeader(ByteSpan bytes, size_t r, RecordHeader& h) {
    uint32_t length = 0;
    size_t p = r + 4;
    if (!bytes.ReadU32(r, length) || !bytes.ReadU8(p++, h.number)) return false;
    h.start = r;
    h.arrayMember = (length & kArrayFlag) != 0;
    h.length = length & ~kArrayFlag;
    if (h.arrayMember) {
        if (!bytes.ReadU16(p, h.index)) return false;
        p += 2;
    }
    h.nameField = p;
    if (!bytes.ReadU16(p, h.nameLength)) return false;
    p += 2 + size_t{h.nameLength} + 1;  // the name and its terminator
    if (!bytes.ReadU8(p, h.classIndex)) return false;
    h.afterClass = p + 1;
    return true;
}

// Where the entries of a walk point: the working-copy place of each image byte (a
// program's forms), or the same bytes of a block being checked before it is written.
struct EntryPlaces {
    const CVBProgram* program = nullptr;  // null: places in the walked bytes themselves
    uint8_t* bytes = nullptr;             // the walked bytes, writable, when program is null

    // With a program, the image address is mapped into the file copy by ImageToFile. Otherwise the
    // range is checked against the walked bytes, and null means it lies outside them.
    uint8_t* At(ByteSpan walked, size_t offset, size_t length) const {
        if (program) return program->ImageToFile(walked.data + offset, length);
        return walked.Contains(offset, length) ? bytes + offset : nullptr;
    }
};

class FormWalker {
public:
    // pictures is held by reference, so every picture found is appended to the caller's vector.
    FormWalker(ByteSpan bytes, EntryPlaces places, std::vector<PictureEntry>& pictures, bool parseProperties)
        : m_image(bytes), m_places(places), m_pictures(pictures), m_parseProperties(parseProperties) {}

    // On Ok, p is the byte after the form's end marker.
    Outcome WalkForm(uint32_t formPosition, size_t& p, ControlList& list) {
        // The form's position becomes bits 16-31 of every picture owner this walk produces.
        m_formPosition = formPosition;
        int32_t depth = 0;
        for (;;) {
            bool menu = false;
            bool subMenu = false;
            // menu and subMenu describe the record just read, and they steer how the following
            // markers change depth.
            Outcome outcome = ReadRecord(p, depth, list, menu, subMenu);
            if (outcome != Outcome::Ok) return outcome;
            if (ScanBlockMarkers(m_image, p, menu, subMenu, depth) == 1) return Outcome::Ok;
        }
    }

private:
    uint8_t* Place(size_t offset, size_t length) const { return m_places.At(m_image, offset, length); }

    // The working-copy place of the value at offset of the image, checked whole.
    uint8_t* ValuePlace(size_t offset, uint32_t kind, size_t& size) const {
        // ValueSize both checks that the whole value lies in the image and gives the size that the
        // caller advances by.
        if (!ValueSize(kind, m_image, offset, size)) return nullptr;
        return Place(offset, size);
    }

    // Used for the rows the decoder makes for external controls. The entry's depth is 0, and its
    // key is 0 unless given.
    bool Append(ControlRecord& record, size_t offset, const PropertyInfo& row, uint32_t key = 0) {
        size_t size = 0;
        uint8_t* place = ValuePlace(offset, row.kind, size);
        // m_entries counts every entry of the walk, so passing kMaxEntries fails the whole walk.
        if (!place || ++m_entries > kMaxEntries) return false;
        record.push_back({key, 0, place, &row});
        return true;
    }

    Outcome ReadRecord(size_t& p, int32_t depth, ControlList& list, bool& menu, bool& subMenu) {
        RecordHeader h;
        if (!ReadRecordHeader(m_image, p, h)) return Outcome::BadFormat;
        const size_t headerSize = h.afterClass - h.start;
        // The Name entry points at the u16 name length, not at the text, so its place covers 2 +
        // nameLength bytes. ControlRecordName and ReadControlHeader find the header again from
        // this place.
        uint8_t* namePlace = Place(h.nameField, 2 + size_t{h.nameLength});
        if (!namePlace || ++m_entries > kMaxEntries) return Outcome::BadFormat;

        ControlRecord record;
        // Only the Name entry carries the control key and the nesting depth; property entries
        // leave depth at 0.
        record.push_back({ControlKey(h.classIndex, h.number, h.arrayMember, h.index), depth, namePlace, &kNameRow});
        menu = h.classIndex == kClassMenu;
        subMenu = false;

        const ControlTypeInfo* type = GetControlType(h.classIndex);
        // The length is what moves the walk on past a record whose stream is not read;
        // one shorter than the header would never move it.
        const bool skipsByLength = !type || type->members.empty() || !m_parseProperties;
        if (skipsByLength && h.length < headerSize) return Outcome::BadFormat;
        if (type && type->members.empty()) {
            p = h.start + h.length;  // a class without members (Printer) takes no position
            return Outcome::Ok;
        }
        // Without property parsing, only the Name entry is kept, and the stream is stepped over
        // whole by the length field.
        if (!m_parseProperties) {
            list.push_back(std::move(record));
            p = h.start + h.length;
            return Outcome::Ok;
        }
        // A class byte with no catalog row is read through its fixed prefix only, then skipped by
        // length.
        if (!type) {
            Outcome outcome = DecodeExternal(h.afterClass, record);
            if (outcome != Outcome::Ok) return outcome;
            list.push_back(std::move(record));
            p = h.start + h.length;
            return Outcome::Ok;
        }
        // For the third record of form 2, list.size() is 2, so owner is (2 << 16) | 2 =
        // 0x00020002.
        const uint32_t owner = (m_formPosition << 16) | static_cast<uint32_t>(list.size() & 0xFFFF);
        // A decoded stream moves the walk on by its own end marker, not by the length field.
        p = h.afterClass;
        Outcome outcome = DecodeStream(p, h, owner, record, subMenu);
        if (outcome != Outcome::Ok) return outcome;
        list.push_back(std::move(record));
        return Outcome::Ok;
    }

    // On success p is the byte after the stream's 0xFF.
    Outcome DecodeStream(size_t& p, const RecordHeader& h, uint32_t owner, ControlRecord& record, bool& subMenu) {
        const size_t end = h.start + h.length;
        const bool comboBox = h.classIndex == kClassComboBox;
        // Holds the Style value seen so far in this stream; a Text that comes before Style is
        // decoded as an ordinary text.
        uint8_t comboStyle = 0;
        for (;;) {
            uint8_t code = 0;
            if (!m_image.ReadU8(p, code)) return Outcome::BadFormat;
            if (code == kStreamEnd) {
                ++p;
                return Outcome::Ok;
            }
            // Only a property code beyond the record's length fails; the end marker is accepted
            // wherever it lies.
            if (p > end) return Outcome::BadFormat;
            // code is a single byte, so only rows with codes 0 to 254 can be found here, and
            // FindMember gives a property's read row.
            const PropertyInfo* row = FindMember(h.classIndex, code);
            if (!row || !IsStorableKind(row->kind)) return Outcome::BadProperty;
            const size_t value = p + 1;
            if (comboBox && comboStyle == kComboDropdownList && row->kind == vkText && row->name == "Text") {
                uint8_t* next = Place(value, 1);
                if (!next || ++m_entries > kMaxEntries) return Outcome::BadFormat;
                // The entry points at the next code byte, and p stays at value, so the next pass
                // reads that code.
                record.push_back({0, 0, next, &kEmptyTextRow});
                p = value;
                continue;
            }
            size_t size = 0;
            uint8_t* place = ValuePlace(value, row->kind, size);
            if (!place || ++m_entries > kMaxEntries) return Outcome::BadFormat;
            uint32_t key = 0;
            // Any appearance of the SubMenu_ code sets subMenu, whatever the stored byte says.
            if (row->kind == vkBoolean && row->name == "SubMenu_") subMenu = true;
            // The read cannot fail, because ValuePlace has already checked that this byte lies in
            // the image.
            if (comboBox && row->kind == vkByte && row->name == "Style") m_image.ReadU8(value, comboStyle);
            // Picture and icon entries carry the owner as their key even when empty. Only those
            // whose stored size is not −1 are listed among the pictures.
            if (row->kind == vkPicture || row->kind == vkIcon) {
                key = owner;
                if (LoadI32(place) != -1) m_pictures.push_back({owner, place, row});
            }
            record.push_back({key, 0, place, row});
            // A vkText of n = 5, for example, advances p by 2 + 5 + 1 = 8 bytes.
            p = value + size;
        }
    }

    // q is the byte after the class byte of an external control.
    Outcome DecodeExternal(size_t q, ControlRecord& record) {
        uint16_t textLength = 0;
        if (!m_image.ReadU16(q, textLength)) return Outcome::BadFormat;
        q += 2 + size_t{textLength} + 1;  // the class text and its terminator
        uint32_t marker = 0;
        if (!m_image.ReadU32(q, marker)) return Outcome::BadFormat;
        size_t persisted = 0;
        // In form A, the u32 at q+5 is the size of the persisted block, and Left and Top lie
        // beyond it: a size of 100 puts them at q+110 and q+115.
        if (marker == kFormAMarker) {
            uint32_t blockSize = 0;
            if (!m_image.ReadU32(q + 5, blockSize)) return Outcome::BadFormat;
            if (!Append(record, q + blockSize + 10, kLeftRow) || !Append(record, q + blockSize + 15, kTopRow))
                return Outcome::BadFormat;
            persisted = q + 9;
        } else {
            // In form B, Index, Pos and TabIndex each come with a tag byte and are optional, in
            // that order; any other byte ends the prefix.
            size_t t = q;
            uint8_t b = 0;
            if (!m_image.ReadU8(t, b)) return Outcome::BadFormat;
            if (b == kFormBIndex) {
                if (!Append(record, t + 1, kIndexRow)) return Outcome::BadFormat;
                t += 3;
                if (!m_image.ReadU8(t, b)) return Outcome::BadFormat;
            }
            if (b == kFormBPosition) {
                if (!Append(record, t + 1, kPosRow)) return Outcome::BadFormat;
                t += 9;
                if (!m_image.ReadU8(t, b)) return Outcome::BadFormat;
            }
            if (b == kFormBTabIndex) {
                if (!Append(record, t + 1, kTabIndexRow)) return Outcome::BadFormat;
                t += 3;
            }
            persisted = t + kFormBSkipped;
        }
        uint32_t extent = 0;
        // Extents are taken only when the persisted data starts with kExtentMarker. Without it,
        // the record simply has no extent entries, and the walk goes on.
        if (m_image.ReadU32(persisted, extent) && extent == kExtentMarker) {
            if (!Append(record, persisted + 8, kExtentXRow) || !Append(record, persisted + 12, kExtentYRow))
                return Outcome::BadFormat;
        }
        return Outcome::Ok;
    }

    ByteSpan m_image;
    EntryPlaces m_places;
    std::vector<PictureEntry>& m_pictures;
    bool m_parseProperties;
    uint32_t m_formPosition = 0;
    size_t m_entries = 0;
};

}  // namespace

// Class 3, number 2, array member with index 5 gives 3 | 0x20000 | 0x80000000 | 0x500 =
// 0x80020503.
uint32_t ControlKey(uint8_t classIndex, uint8_t number, bool arrayMember, uint16_t index) {
    uint32_t key = classIndex | (uint32_t{number} << 16);
    if (arrayMember) key |= kKeyArrayMember | (uint32_t{index} << 8);
    return key;
}

// Markers 1 and 5 end the scan with a record to follow, and they raise depth unless the record was
// a menu. 2 lowers depth, except after a menu, where it raises depth only when SubMenu_ was seen;
// the scan then goes on. After a menu, 3 lowers depth and the scan goes on; after any other
// record, 3 is consumed and ends the scan. 4 ends the form and takes one extra byte after a menu.
// Any other byte is left in place as the next record's start.
int ScanBlockMarkers(ByteSpan bytes, size_t& p, bool menu, bool subMenu, int32_t& depth) {
    for (uint8_t marker = 0; bytes.ReadU8(p, marker);) {
        switch (marker) {
        case 1:
        case 5:
            if (!menu) ++depth;
            ++p;
            return 0;
        case 2:
            if (!menu) --depth;
            else if (subMenu) ++depth;
            ++p;
            break;
        case 3:
            ++p;
            if (!menu) return 0;
            --depth;
            break;
        case 4:
            p += menu ? 2 : 1;
            return 1;
        default:
            return 0;
        }
    }
    // Running out of bytes returns 0 with p at the end, so the next ReadRecord fails there.
    return 0;
}

namespace {

// Walks the form data of GUI table entry i of the program's image.
Outcome WalkProgramForm(const CVBProgram& program, FormWalker& walker, uint32_t i, ControlList& list) {
    // A form whose data cannot be reached is malformed like one that cannot be read:
    // skipping it would shift the positions that pair forms with objects and pictures.
    const GuiTableEntry* entry = program.GetGuiTableEntry(i);
    const uint8_t* formData = entry ? program.VaToImage(entry->lpFormData, kFormDataHeaderSize) : nullptr;
    if (!formData) return Outcome::BadFormat;
    // p is the image offset of the first record, just past the FormData header.
    size_t p = static_cast<size_t>(formData - program.m_pImage()) + kFormDataHeaderSize;
    // The GUI table position is passed as the form position, so picture owners carry the number
    // that ReparseForm matches on.
    return walker.WalkForm(i, p, list);
}

}  // namespace

void ParseForms(CVBProgram& program, bool parseProperties, IMessageSink& sink) {
    // Everything from an earlier parse is dropped, so after a failure only the forms decoded
    // before it remain.
    program.m_forms.clear();
    program.m_pictures.clear();
    program.m_components.clear();
    program.m_bPropertiesDecoded = parseProperties;
    // One walker serves all forms, so its entry count and kMaxEntries apply to the whole program,
    // not to each form.
    FormWalker walker(program.Image(), {&program, nullptr}, program.m_pictures, parseProperties);
    const uint32_t count = program.FormCount();
    for (uint32_t i = 0; i < count; ++i) {
        ControlList list;
        const Outcome outcome = WalkProgramForm(program, walker, i, list);
        if (outcome != Outcome::Ok) {
            sink.ShowMessage(outcome == Outcome::BadProperty ? IDS_UNKNOWN_PROPERTY : IDS_UNKNOWN_FORMAT,
                             MessageIcon::Error);
            return;
        }
        program.m_forms.push_back(std::move(list));
    }
    // Reached only when every form has decoded.
    program.WalkExternalComponents();
}

bool ReparseForm(CVBProgram& program, uint32_t form) {
    if (form >= program.m_forms.size()) return false;
    std::vector<PictureEntry> pictures;
    // The new pictures go into a local vector, so the program's list is left as it was if the form
    // no longer decodes. The walker reuses the mode of the last ParseForms.
    FormWalker walker(program.Image(), {&program, nullptr}, pictures, program.m_bPropertiesDecoded);
    ControlList list;
    if (WalkProgramForm(program, walker, form, list) != Outcome::Ok) return false;
    program.m_forms[form] = std::move(list);
    // A form's pictures lie together in m_pictures, in the order of the forms.
    auto& all = program.m_pictures;
    // Bits 16-31 of an owner are the form position.
    auto ofForm = [form](const PictureEntry& e) { return (e.owner >> 16) == form; };
    auto first = std::find_if(all.begin(), all.end(), ofForm);
    if (first == all.end())
        first = std::find_if(all.begin(), all.end(), [form](const PictureEntry& e) { return (e.owner >> 16) > form; });
    auto last = std::find_if_not(first, all.end(), ofForm);
    const auto at = all.erase(first, last);
    all.insert(at, pictures.begin(), pictures.end());
    return true;
}

bool DecodeFormBlock(std::span<uint8_t> block, uint32_t formPosition, ControlList& list,
                     std::vector<PictureEntry>& pictures, size_t& end) {
    const ByteSpan bytes{block.data(), block.size()};
    // Places point into block itself, so the entries and pictures stay usable only while block
    // does. Properties are always decoded.
    FormWalker walker(bytes, {nullptr, block.data()}, pictures, true);
    end = kFormDataHeaderSize;
    return walker.WalkForm(formPosition, end, list) == Outcome::Ok;
}

std::string_view ControlRecordName(ByteSpan file, const ControlRecord& record) {
    if (record.empty()) return {};
    // A place that does not lie in file comes back as SIZE_MAX.
    const size_t nameField = file.OffsetOf(record.front().value);
    uint16_t nameLength = 0;
    if (nameField == SIZE_MAX || !file.ReadU16(nameField, nameLength)) return {};
    const uint8_t* name = file.At(nameField + 2, nameLength);
    return name ? std::string_view(reinterpret_cast<const char*>(name), nameLength) : std::string_view{};
}

bool ReadControlHeader(ByteSpan file, const ControlRecord& record, ControlHeader& header) {
    if (record.empty()) return false;
    const PropertyValue& nameEntry = record.front();
    const size_t nameField = file.OffsetOf(nameEntry.value);
    const bool arrayMember = KeyIsArrayMember(nameEntry.key);
    uint16_t nameLength = 0;
    uint8_t classIndex = 0;
    // Reads backward from the name length. The number byte lies 1 byte before it, or 3 bytes
    // before for an array member, whose u16 index sits between them; nameField < 3 keeps both
    // subtractions from wrapping. The class byte follows the name and its terminator.
    if (nameField == SIZE_MAX || nameField < 3 || !file.ReadU8(nameField - (arrayMember ? 3 : 1), header.number) ||
        !file.ReadU16(nameField, nameLength) || !file.ReadU8(nameField + 2 + size_t{nameLength} + 1, classIndex))
        return false;
    header.name = ControlRecordName(file, record);
    header.classIndex = classIndex;
    header.arrayMember = arrayMember;
    header.index = 0;
    if (arrayMember && !file.ReadU16(nameField - 2, header.index)) return false;
    header.externalClass = {};
    if (!GetControlType(classIndex)) {
        // The external class text's u16 length is the byte after the class byte: nameField + 2 + n
        // + 1 for the terminator, + 1 for the class byte.
        const size_t textField = nameField + 2 + size_t{nameLength} + 2;
        uint16_t textLength = 0;
        if (!file.ReadU16(textField, textLength) || !file.Contains(textField + 2, textLength)) return false;
        // The view points into file and is valid only while file's bytes are.
        header.externalClass = {reinterpret_cast<const char*>(file.data + textField + 2), textLength};
    }
    return true;
}

bool ReadControlHeader(const CVBProgram& program, const ControlRecord& record, ControlHeader& header) {
    return ReadControlHeader(program.FileCopy(), record, header);
}

FormKind FormKindOf(uint32_t classIndex) {
    switch (classIndex) {
    case 13: return FormKind::Form;
    case 20: return FormKind::MdiForm;
    case 40: return FormKind::UserControl;
    case 41: return FormKind::PropertyPage;
    case kClassExternal: return FormKind::Designer;
    default: return FormKind::Unknown;
    }
}

FormKind ObjectKindOf(const ControlList& object) {
    if (object.empty() || object.front().empty()) return FormKind::Unknown;
    // The first entry of the first record is its Name entry, whose key holds the class byte in
    // bits 0-7.
    return FormKindOf(KeyClassIndex(object.front().front().key));
}

FormKind ObjectKindOf(const CVBProgram& program, uint32_t objectIndex, const ControlList* form) {
    if (form) return ObjectKindOf(*form);
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    if (!descriptor) return FormKind::Unknown;
    if (!CVBProgram::HasOptionalInfo(descriptor->fObjectType)) return FormKind::Module;
    return CVBProgram::HasControls(descriptor->fObjectType) ? FormKind::Unknown : FormKind::Class;
}

std::string_view FormKindName(FormKind kind) {
    switch (kind) {
    case FormKind::Form: return "form";
    case FormKind::MdiForm: return "mdiform";
    case FormKind::UserControl: return "usercontrol";
    case FormKind::PropertyPage: return "propertypage";
    case FormKind::Designer: return "designer";
    case FormKind::Module: return "module";
    case FormKind::Class: return "class";
    // Unknown leaves the switch, and so does any value outside the enumerators; both share the
    // text after it.
    case FormKind::Unknown: break;
    }
    return "unknown";
}

}  // namespace qm
