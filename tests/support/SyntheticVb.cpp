/*
 * Builds a PE32 image of a VB program inside one growing content buffer that starts at RVA 0x1000.
 * The constructor lays down the VB header, COM registration block, project info and object table.
 * Callers then add objects, procedures, stubs, forms and externals, each allocated at once and
 * addressed by VA. Build() allocates the pieces that must sit together (object descriptors,
 * control arrays, GUI table, external chain, imports, entry stub), then wraps the content in
 * headers and sections. Every write passes through Offset, so a write must come after the Alloc
 * that covers it; FileOffsetOfVa relies on the ranges the last Build() recorded.
 */
#include "SyntheticVb.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "platform/Bytes.h"
#include "platform/CodePage.h"

namespace qm::test {

namespace {

// Rounds v up to a multiple of a, e.g. AlignUp(0x1234, 0x200) = 0x1400; a must not be zero.
uint32_t AlignUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Maps one hex digit of either case to 0-15, e.g. 'c' and 'C' both give 12.
uint8_t HexNibble(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    throw std::invalid_argument("bad hex digit in GUID");
}

}  // namespace

// Keeps every hex digit and drops braces and dashes, so any separator layout passes as long as
// exactly 32 digits remain. Bytes are first taken in text order, then the first three groups are
// reversed: "{01020304-0506-0708-...}" starts 04 03 02 01 06 05 08 07.
Bytes GuidBytes(const std::string& text) {
    std::string hex;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    if (hex.size() != 32) throw std::invalid_argument("GUID needs 32 hex digits: " + text);
    Bytes raw(16);
    for (size_t i = 0; i < 16; ++i) raw[i] = static_cast<uint8_t>(HexNibble(hex[2 * i]) << 4 | HexNibble(hex[2 * i + 1]));
    // Data1, Data2 and Data3 are stored little-endian.
    std::reverse(raw.begin(), raw.begin() + 4);
    std::reverse(raw.begin() + 4, raw.begin() + 6);
    std::reverse(raw.begin() + 6, raw.begin() + 8);
    return raw;
}

// Throws instead of returning partial output when the text is not valid UTF-8.
std::u16string U16(const std::string& utf8) {
    std::u16string out;
    if (!Utf8ToUtf16(utf8, out)) throw std::invalid_argument("not UTF-8");
    return out;
}

// The VB header is the first allocation, so it sits at the content start. Its text fields hold
// offsets from the header rather than VAs: the title string, added right after the 0x68-byte
// header with alignment 1, gets the value 0x68.
SyntheticVb::SyntheticVb(Options options) : m_options(std::move(options)) {
    m_vbHeaderVa = Alloc(0x68);
    std::memcpy(&m_content[Offset(m_vbHeaderVa, 4)], "VB5!", 4);
    Put32(m_vbHeaderVa + 0x24, m_options.lcid);
    Put32(m_vbHeaderVa + 0x2C, m_options.subMain);
    auto text = [&](uint32_t field, const std::string& s) { Put32(m_vbHeaderVa + field, AddCString(s) - m_vbHeaderVa); };
    text(0x5C, m_options.title);
    text(0x60, m_options.helpFile);
    text(0x64, m_options.projectName);

    // The description field at +0x0C is likewise an offset, but it is measured from this block,
    // not from the VB header.
    uint32_t comReg = Alloc(0x10);
    Put32(comReg + 0x0C, AddCString(m_options.description) - comReg);
    Put32(m_vbHeaderVa + 0x54, comReg);

    m_projectInfoVa = Alloc(0x24);
    Put32(m_vbHeaderVa + 0x30, m_projectInfoVa);
    m_objectTableVa = Alloc(0x34);
    Put32(m_projectInfoVa + 0x04, m_objectTableVa);
    // Only native builds get a VA here, pointing at a single 0xC3 byte; P-code builds leave the
    // field zero.
    if (!m_options.pcode) Put32(m_projectInfoVa + 0x20, AddBytes({0xC3}));  // native code present
}

// Pads the current end up to align, then zero-extends by size. Because the content starts on a
// page, the alignment also holds for the returned VA. Example: content 0x6A bytes, size 5, align 4
// → start 0x6C, VA 0x40106C, content grows to 0x71. Resizing may move the buffer, so code holds
// VAs, never pointers into m_content.
uint32_t SyntheticVb::Alloc(size_t size, size_t align) {
    size_t start = (m_content.size() + align - 1) / align * align;
    m_content.resize(start + size, 0);
    return kImageBase + kContentRva + static_cast<uint32_t>(start);
}

uint32_t SyntheticVb::AddBytes(const Bytes& bytes, size_t align) {
    uint32_t va = Alloc(bytes.size(), align);
    PutBytes(va, bytes);
    return va;
}

// Alignment 1 packs strings back to back with no padding; the terminator is the explicit zero byte
// added before the copy.
uint32_t SyntheticVb::AddCString(const std::string& text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    return AddBytes(b, 1);
}

// The prefix counts bytes, not units, and excludes the terminator. For "Hi" the prefix is 4, the
// units sit at +4 and +6, and the zero unit at +8. The returned VA is past the prefix, so the
// prefix sits 4 bytes before it.
uint32_t SyntheticVb::AddBstr(const std::u16string& units) {
    uint32_t va = Alloc(4 + 2 * units.size() + 2);
    Put32(va, static_cast<uint32_t>(2 * units.size()));
    for (size_t i = 0; i < units.size(); ++i) Put16(va + 4 + 2 * static_cast<uint32_t>(i), units[i]);
    return va + 4;
}

// The first test is needed because a VA below the content start makes off wrap to a huge value.
// The second test rejects any range that reaches past the bytes allocated so far. Either case
// throws std::out_of_range.
size_t SyntheticVb::Offset(uint32_t va, size_t size) const {
    size_t off = static_cast<size_t>(va) - kImageBase - kContentRva;
    if (va < kImageBase + kContentRva || off + size > m_content.size())
        throw std::out_of_range("VA outside the synthetic content");
    return off;
}

void SyntheticVb::Put8(uint32_t va, uint8_t v) { m_content[Offset(va, 1)] = v; }
void SyntheticVb::Put16(uint32_t va, uint16_t v) { StoreU16(&m_content[Offset(va, 2)], v); }
void SyntheticVb::Put32(uint32_t va, uint32_t v) { StoreU32(&m_content[Offset(va, 4)], v); }
// An empty block is skipped so that a zero-length write at the content end never indexes one
// element past the buffer.
void SyntheticVb::PutBytes(uint32_t va, const Bytes& bytes) {
    if (!bytes.empty()) std::memcpy(&m_content[Offset(va, bytes.size())], bytes.data(), bytes.size());
}

// ObjectInfo and the 0x40 bytes for the optional info are taken in one allocation for every object
// type, so the optional info always sits at infoVa + 0x38. The returned index is what every other
// per-object method takes.
uint32_t SyntheticVb::AddObject(const std::string& name, uint32_t objectType) {
    ObjectData o;
    o.name = name;
    o.type = objectType;
    o.infoVa = Alloc(0x38 + 0x40);  // ObjectInfo, then room for the OptionalObjectInfo
    o.optionalVa = o.infoVa + 0x38;
    m_objects.push_back(o);
    return static_cast<uint32_t>(m_objects.size() - 1);
}

uint32_t SyntheticVb::ObjectInfoVa(uint32_t object) const { return m_objects.at(object).infoVa; }
uint32_t SyntheticVb::OptionalInfoVa(uint32_t object) const { return m_objects.at(object).optionalVa; }

// The count is stored as 16 bits at +0x28. Calling this again allocates a new pool and repoints
// the ObjectInfo; the old pool stays as unreferenced bytes.
void SyntheticVb::SetConstants(uint32_t object, const std::vector<uint32_t>& entries) {
    uint32_t pool = Alloc(4 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) Put32(pool + 4 * static_cast<uint32_t>(i), entries[i]);
    uint32_t info = ObjectInfoVa(object);
    Put16(info + 0x28, static_cast<uint16_t>(entries.size()));
    Put32(info + 0x34, pool);
}

// The event table is a 0x18-byte header followed by one 4-byte slot per event; every slot stays
// zero until SetHandler fills it. With eventCount 0xFFFF the table takes 0x18 + 0x3FFFC bytes.
uint32_t SyntheticVb::AddControl(uint32_t object, const ControlSpec& control) {
    ControlData c;
    c.control = control;
    c.eventTableVa = Alloc(0x18 + 4 * size_t{control.eventCount});
    m_objects.at(object).controls.push_back(c);
    return static_cast<uint32_t>(m_objects[object].controls.size() - 1);
}

// Slot eventIndex lies at +0x18 + 4 * eventIndex, so index 2 is at +0x20. Only the content bound
// is checked, so the caller must keep the index below the control's eventCount.
void SyntheticVb::SetHandler(uint32_t object, uint32_t control, uint32_t eventIndex, uint32_t handlerVa) {
    Put32(m_objects.at(object).controls.at(control).eventTableVa + 0x18 + 4 * eventIndex, handlerVa);
}

// The slot array and the name array are counted separately and may differ in length. The slot
// count goes into ObjectInfo as 16 bits; the name count and array are written into the object
// descriptor by Build(). An empty name leaves a null pointer in its slot.
void SyntheticVb::SetMethods(uint32_t object, const std::vector<uint32_t>& slots, const std::vector<std::string>& names) {
    const uint32_t array = Alloc(4 * slots.size());
    for (size_t i = 0; i < slots.size(); ++i) Put32(array + 4 * static_cast<uint32_t>(i), slots[i]);
    Put16(ObjectInfoVa(object) + 0x20, static_cast<uint16_t>(slots.size()));
    Put32(ObjectInfoVa(object) + 0x24, array);
    ObjectData& o = m_objects.at(object);
    o.methodNamesVa = Alloc(4 * names.size());
    o.methodNameCount = static_cast<uint32_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty()) Put32(o.methodNamesVa + 4 * static_cast<uint32_t>(i), AddCString(names[i]));
}

// The identifier list holds a single pointer, and its address goes to optional info +0x1C. Each
// method slot gets a 0x24-byte record, or a null entry for {0, 0}. Each variable gets a 0x1C-byte
// record: name pointer, the constant 2 at +0x10, its offset at +0x12 and its type at +0x18. An
// unnamed variable leaves a null entry but still counts in the variable count stored below.
uint32_t SyntheticVb::SetInterface(uint32_t object, const std::string& id,
                                   const std::vector<std::pair<uint16_t, uint16_t>>& records,
                                   const std::vector<InterfaceVariable>& variables) {
    const uint32_t idVa = AddBytes(GuidBytes(id));
    const uint32_t ids = Alloc(4);
    Put32(ids, idVa);
    Put32(OptionalInfoVa(object) + 0x1C, ids);
    const uint32_t table = Alloc(4 * records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == std::pair<uint16_t, uint16_t>{0, 0}) continue;
        const uint32_t record = Alloc(0x24);
        Put16(record, records[i].first);
        Put16(record + 2, records[i].second);
        Put32(table + 4 * static_cast<uint32_t>(i), record);
    }
    const uint32_t vars = Alloc(4 * variables.size());
    for (size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].name.empty()) continue;
        const uint32_t record = Alloc(0x1C);
        Put32(record, AddCString(variables[i].name));
        Put16(record + 0x10, 2);
        Put16(record + 0x12, variables[i].offset);
        Put32(record + 0x18, variables[i].type);
        Put32(vars + 4 * static_cast<uint32_t>(i), record);
    }
    // The private object: its variable count at +10, method records at +18, variables at +20.
    const uint32_t priv = Alloc(0x40);
    Put16(priv + 0x10, static_cast<uint16_t>(variables.size()));
    Put32(priv + 0x18, table);
    Put32(priv + 0x20, vars);
    Put32(ObjectInfoVa(object) + 0x0C, priv);
    return idVa;
}

// Only the slot base and the table address are stored; no entry count is written anywhere.
void SyntheticVb::SetMethodTable(uint32_t object, uint16_t slotBase, const std::vector<uint32_t>& procStubs) {
    uint32_t table = Alloc(4 * procStubs.size());
    for (size_t i = 0; i < procStubs.size(); ++i) Put32(table + 4 * static_cast<uint32_t>(i), procStubs[i]);
    Put16(OptionalInfoVa(object) + 0x2A, slotBase);
    Put32(OptionalInfoVa(object) + 0x30, table);
}

// The code comes first and the descriptor right after it, so the code start can be recovered as
// the descriptor VA minus the size stored at +0x08. Example: 6 bytes of code at X give a
// descriptor at X+6 holding 6. The descriptor's first field points back to the owning ObjectInfo.
uint32_t SyntheticVb::AddPCodeProc(uint32_t object, const Bytes& code) {
    uint32_t base = Alloc(code.size() + 0x20);
    PutBytes(base, code);
    uint32_t descriptor = base + static_cast<uint32_t>(code.size());
    Put32(descriptor, ObjectInfoVa(object));
    Put16(descriptor + 0x08, static_cast<uint16_t>(code.size()));
    return descriptor;
}

// Only the four bytes at +0x0A are patched; every other byte of the 16-byte template stays as
// written.
uint32_t SyntheticVb::AddPCodeStub(uint32_t procDescriptorVa) {
    // xor eax, eax; mov edx, <engine>; push ...; the descriptor's VA sits at +0x0A.
    uint32_t stub = AddBytes({0x33, 0xC0, 0xBA, 0, 0, 0, 0, 0x68, 0, 0, 0, 0, 0, 0, 0xFF, 0xE2});
    Put32(stub + 0x0A, procDescriptorVa);
    return stub;
}

// The jump displacement is measured from the end of the 13-byte stub. Example: a stub at 0x402000
// and code at 0x402100 store 0x402100 - 0x40200D = 0xF3. The subtracted immediate stays zero.
uint32_t SyntheticVb::AddNativeStub(uint32_t codeVa) {
    // sub dword [esp+4], imm32; jmp rel32
    uint32_t stub = AddBytes({0x81, 0x6C, 0x24, 0x04, 0, 0, 0, 0, 0xE9, 0, 0, 0, 0});
    Put32(stub + 0x09, codeVa - (stub + 0x0D));
    return stub;
}

// The descriptor VA becomes the immediate of the leading 0xBA instruction; the second immediate
// stays zero.
uint32_t SyntheticVb::AddProcRefStub(uint32_t procDescriptorVa) {
    uint32_t stub = AddBytes({0xBA, 0, 0, 0, 0, 0xB9, 0, 0, 0, 0, 0xFF, 0xE1});
    Put32(stub + 1, procDescriptorVa);
    return stub;
}

// The info block holds the library pointer, then the function pointer. The 20-byte stub is
// NOP-filled, with 0xA1 as its first byte and the info VA at +0x0C.
uint32_t SyntheticVb::AddDeclareStub(const std::string& library, const std::string& function) {
    uint32_t info = Alloc(8);
    Put32(info, AddCString(library));
    Put32(info + 4, AddCString(function));
    uint32_t stub = AddBytes(Bytes(0x14, 0x90));
    Put8(stub, 0xA1);
    Put32(stub + 0x0C, info);
    return stub;
}

// The size field counts from +0x59 to the end of the body, i.e. 4 plus the body size: a 10-byte
// body stores 14. The VA and total size are kept for the GUI table that Build() writes.
uint32_t SyntheticVb::AddForm(const Bytes& body) {
    const uint32_t size = static_cast<uint32_t>(0x5D + body.size());
    uint32_t va = Alloc(size);
    PutBytes(va + 0x5D, body);
    Put32(va + 0x59, size - 0x59);  // the header's size field, as the compiler writes it
    m_forms.push_back(va);
    m_formSizes.push_back(size);
    return va;
}

void SyntheticVb::AddExternal(const std::string& fileName, const std::string& controlClass,
                              std::optional<uint32_t> size) {
    m_externals.push_back({fileName, controlClass, size});
}

// Rounds the content end up to a page. For 0x1234 bytes of content: 0x2234 → 0x3000, VA 0x403000.
// Build() allocates more content, so this value is meant to be read after Build().
uint32_t SyntheticVb::ContentEndVa() const {
    return kImageBase + AlignUp(kContentRva + static_cast<uint32_t>(m_content.size()), 0x1000);
}

// Every added section shares one raw offset while the virtual addresses step by the block size.
// Example: a 0x1000-byte block with 3 copies from 0x5000 maps at 0x5000, 0x6000 and 0x7000. The
// 248 bytes are the PE signature, the file header and the 0xE0-byte optional header; the new
// section entries are zero-filled by the resize.
uint32_t SyntheticVb::MapAppendedBlock(Bytes& file, const Bytes& block, uint32_t rva, uint32_t copies) {
    const uint32_t oldPe = LoadU32(&file[0x3C]);
    const uint32_t oldCount = LoadU16(&file[oldPe + 6]);
    const uint32_t blockOffset = AlignUp(static_cast<uint32_t>(file.size()), 0x200);
    file.resize(blockOffset);
    file.insert(file.end(), block.begin(), block.end());
    // The headers and the old section table, then one section per copy.
    const uint32_t pe = AlignUp(static_cast<uint32_t>(file.size()), 8);
    const uint32_t table = pe + 248;
    file.resize(table + 40 * (oldCount + copies), 0);
    // The old headers stay at their old offset; only e_lfanew at 0x3C is redirected to the copy.
    std::memmove(&file[pe], &file[oldPe], 248 + 40 * size_t{oldCount});
    StoreU32(&file[0x3C], pe);
    StoreU16(&file[pe + 6], static_cast<uint16_t>(oldCount + copies));
    const uint32_t size = static_cast<uint32_t>(block.size());
    for (uint32_t i = 0; i < copies; ++i) {
        const uint32_t s = table + 40 * (oldCount + i);
        std::memcpy(&file[s], ".map", 4);
        StoreU32(&file[s + 8], size);
        StoreU32(&file[s + 12], rva + i * size);
        StoreU32(&file[s + 16], size);
        StoreU32(&file[s + 20], blockOffset);
        StoreU32(&file[s + 36], 0xE0000060);
    }
    const uint32_t opt = pe + 24;
    // SizeOfImage is only ever raised. In the example above it becomes at least AlignUp(0x8000,
    // 0x1000) + 0x1000 = 0x9000.
    StoreU32(&file[opt + 56], std::max(LoadU32(&file[opt + 56]), AlignUp(rva + copies * size, 0x1000) + 0x1000));
    return blockOffset;
}

// Ranges are sorted by RVA, but their raw offsets may be in reverse order; the last range ends at
// the current content size. Example: 0x3000 bytes split at 0x2000 with reversed raw order puts
// [0x2000,0x4000) at 0x400 and [0x1000,0x2000) at 0x2400, so VA 0x401010 maps to 0x2410. A VA
// outside every range throws.
uint32_t SyntheticVb::FileOffsetOfVa(uint32_t va) const {
    uint32_t rva = va - kImageBase;
    for (size_t i = 0; i < m_sectionRanges.size(); ++i) {
        uint32_t start = m_sectionRanges[i].first;
        uint32_t end = i + 1 < m_sectionRanges.size() ? m_sectionRanges[i + 1].first
                                                      : kContentRva + static_cast<uint32_t>(m_content.size());
        if (rva >= start && rva < end) return m_sectionRanges[i].second + (rva - start);
    }
    throw std::out_of_range("VA in no section");
}

Bytes SyntheticVb::Build() {
    // Objects and their control arrays.
    m_objectArrayVa = Alloc(0x30 * m_objects.size());
    for (size_t i = 0; i < m_objects.size(); ++i) {
        ObjectData& o = m_objects[i];
        uint32_t d = m_objectArrayVa + 0x30 * static_cast<uint32_t>(i);
        Put32(d, o.infoVa);
        Put32(d + 0x18, AddCString(o.name));
        Put32(d + 0x1C, o.methodNameCount);
        Put32(d + 0x20, o.methodNamesVa);
        Put32(d + 0x28, o.type);
        // Objects without controls leave their optional info's control count and pointer at zero.
        if (o.controls.empty()) continue;
        o.controlsVa = Alloc(0x28 * o.controls.size());
        for (size_t k = 0; k < o.controls.size(); ++k) {
            const ControlData& c = o.controls[k];
            uint32_t ci = o.controlsVa + 0x28 * static_cast<uint32_t>(k);
            Put16(ci + 0x02, c.control.eventCount);
            if (!c.control.guid.empty()) Put32(ci + 0x08, AddBytes(GuidBytes(c.control.guid)));
            Put16(ci + 0x0C, c.control.index);
            Put32(ci + 0x18, c.eventTableVa);
            Put32(ci + 0x20, AddCString(c.control.name));
        }
        Put32(o.optionalVa + 0x20, static_cast<uint32_t>(o.controls.size()));
        Put32(o.optionalVa + 0x24, o.controlsVa);
    }
    Put16(m_objectTableVa + 0x2A, static_cast<uint16_t>(m_objects.size()));
    Put32(m_objectTableVa + 0x30, m_objectArrayVa);

    // GUI table.
    m_guiTableVa = Alloc(0x50 * m_forms.size());
    for (size_t i = 0; i < m_forms.size(); ++i) {
        const uint32_t entry = m_guiTableVa + 0x50 * static_cast<uint32_t>(i);
        Put32(entry + 0x40, m_formSizes[i]);
        Put32(entry + 0x48, m_forms[i]);
    }
    Put16(m_vbHeaderVa + 0x44, static_cast<uint16_t>(m_forms.size()));
    Put32(m_vbHeaderVa + 0x4C, m_guiTableVa);

    // External components: one contiguous chain, texts inside each record.
    m_externalTableVa = Alloc(0, 4);
    for (const ExternalData& e : m_externals) {
        uint32_t length = 0x30 + static_cast<uint32_t>(e.fileName.size() + 1 + e.controlClass.size() + 1);
        uint32_t r = Alloc(length, 1);
        Put32(r, e.size.value_or(length));
        Put32(r + 0x28, 0x30);
        Put32(r + 0x2C, 0x30 + static_cast<uint32_t>(e.fileName.size() + 1));
        PutBytes(r + 0x30, Bytes(e.fileName.begin(), e.fileName.end()));
        PutBytes(r + 0x30 + static_cast<uint32_t>(e.fileName.size() + 1), Bytes(e.controlClass.begin(), e.controlClass.end()));
    }
    Put16(m_vbHeaderVa + 0x46, static_cast<uint16_t>(m_externals.size()));
    Put32(m_vbHeaderVa + 0x50, m_externalTableVa);

    // Imports: the runtime's thunks by ordinal or by name; one named import per other DLL.
    std::vector<std::string> dlls = m_options.dllsBefore;
    size_t runtimePos = dlls.size();
    dlls.push_back(m_options.runtimeDll);
    dlls.insert(dlls.end(), m_options.dllsAfter.begin(), m_options.dllsAfter.end());
    m_importDescriptorsVa = Alloc(20 * (dlls.size() + 1));
    for (size_t i = 0; i < dlls.size(); ++i) {
        std::vector<uint32_t> thunks;
        if (i == runtimePos) {
            for (const Import& imp : m_options.imports) {
                if (imp.name.empty()) {
                    // By ordinal: bit 31 set, ordinal in the low bits.
                    thunks.push_back(0x80000000u | imp.ordinal);
                } else {
                    // Hint and name entry: a zero hint, the name, and a zero terminator from
                    // Alloc; the thunk holds its RVA.
                    uint32_t hint = Alloc(2 + imp.name.size() + 1, 2);
                    PutBytes(hint + 2, Bytes(imp.name.begin(), imp.name.end()));
                    thunks.push_back(hint - kImageBase);
                }
            }
        } else {
            // Every other DLL gets one named import: a 2-byte hint plus five characters plus a
            // zero byte, hence 2 + 6.
            uint32_t hint = Alloc(2 + 6, 2);
            PutBytes(hint + 2, {'D', 'u', 'm', 'm', 'y'});
            thunks.push_back(hint - kImageBase);
        }
        uint32_t oft = Alloc(4 * (thunks.size() + 1));
        uint32_t ft = Alloc(4 * (thunks.size() + 1));
        for (size_t k = 0; k < thunks.size(); ++k) {
            Put32(oft + 4 * static_cast<uint32_t>(k), thunks[k]);
            // When bound, the address table gets placeholder addresses 0x7FF00000 + k instead of
            // copies of the lookup table.
            Put32(ft + 4 * static_cast<uint32_t>(k), m_options.boundImports ? 0x7FF00000u + static_cast<uint32_t>(k) : thunks[k]);
        }
        if (i == runtimePos) m_firstThunkVa = ft;
        uint32_t d = m_importDescriptorsVa + 20 * static_cast<uint32_t>(i);
        Put32(d, oft - kImageBase);
        Put32(d + 4, m_options.boundImports ? 0xFFFFFFFFu : 0);
        Put32(d + 12, AddCString(dlls[i]) - kImageBase);
        Put32(d + 16, ft - kImageBase);
    }

    // Entry point, and for a DLL its DllGetClassObject stub with an export directory.
    uint32_t entry;
    uint32_t exportDir = 0;
    if (m_options.dll) {
        entry = AddBytes({0x5A, 0x68, 0, 0, 0, 0, 0x68, 0, 0, 0, 0, 0x52, 0xE9, 0, 0, 0, 0});
        uint32_t stub = AddBytes({0x58, 0x68, 0, 0, 0, 0, 0x68, 0, 0, 0, 0, 0x68, 0, 0, 0, 0, 0x50, 0xE9, 0, 0, 0, 0});
        Put32(stub + 2, m_vbHeaderVa);
        exportDir = Alloc(40);
        uint32_t functions = Alloc(4), names = Alloc(4), ordinals = Alloc(2);
        Put32(functions, stub - kImageBase);
        Put32(names, AddCString("DllGetClassObject") - kImageBase);
        Put16(ordinals, 0);
        Put32(exportDir + 16, 1);
        Put32(exportDir + 20, 1);
        Put32(exportDir + 24, 1);
        Put32(exportDir + 28, functions - kImageBase);
        Put32(exportDir + 32, names - kImageBase);
        Put32(exportDir + 36, ordinals - kImageBase);
    } else {
        entry = AddBytes({0x68, 0, 0, 0, 0, 0xE8, 0, 0, 0, 0, 0, 0});
        Put32(entry + 1, m_vbHeaderVa);
    }

    // Sections over the content, raw data in the requested order.
    const uint32_t contentSize = static_cast<uint32_t>(m_content.size());
    // A split is kept only if it is above the previous start and inside the content; all others
    // are dropped. Splits {0x3000, 0x2000} over content ending at 0x5000 keep only 0x3000.
    std::vector<uint32_t> starts{kContentRva};
    for (uint32_t split : m_options.sectionSplits)
        if (split > starts.back() && split < kContentRva + contentSize) starts.push_back(split);
    const size_t n = starts.size();
    std::vector<uint32_t> sizes(n), rawOffsets(n);
    for (size_t i = 0; i < n; ++i) sizes[i] = (i + 1 < n ? starts[i + 1] : kContentRva + contentSize) - starts[i];
    uint32_t fileOffset = kHeadersSize;
    for (size_t k = 0; k < n; ++k) {
        // Raw blocks start at kHeadersSize and are each rounded to 0x200; with reverseRawOrder the
        // last section's data comes first in the file.
        size_t i = m_options.reverseRawOrder ? n - 1 - k : k;
        rawOffsets[i] = fileOffset;
        fileOffset = AlignUp(fileOffset + sizes[i], 0x200);
    }
    m_sectionRanges.clear();
    for (size_t i = 0; i < n; ++i) m_sectionRanges.emplace_back(starts[i], rawOffsets[i]);

    // The file ends at the last raw block's padded end.
    Bytes file(fileOffset, 0);
    file[0] = 'M';
    file[1] = 'Z';
    const uint32_t pe = PeOffset();
    StoreU32(&file[0x3C], pe);
    std::memcpy(&file[pe], "PE\0\0", 4);
    // i386 machine, a 0xE0-byte optional header, PE32 magic, 0x1000 section alignment, 0x200 file
    // alignment, GUI subsystem and 16 data directories.
    StoreU16(&file[pe + 4], 0x14C);
    StoreU16(&file[pe + 6], static_cast<uint16_t>(n));
    StoreU16(&file[pe + 20], 0xE0);
    StoreU16(&file[pe + 22], m_options.dll ? 0x210E : 0x010F);
    const uint32_t opt = pe + 24;
    StoreU16(&file[opt], 0x10B);
    StoreU32(&file[opt + 16], entry - kImageBase);
    StoreU32(&file[opt + 28], kImageBase);
    StoreU32(&file[opt + 32], 0x1000);
    StoreU32(&file[opt + 36], 0x200);
    StoreU32(&file[opt + 56], AlignUp(kContentRva + contentSize, 0x1000) + m_options.extraImageSize);
    StoreU32(&file[opt + 60], kHeadersSize);
    StoreU16(&file[opt + 68], 2);
    StoreU32(&file[opt + 92], 16);
    StoreU32(&file[opt + 96 + 8 * 0], exportDir ? exportDir - kImageBase : 0);
    StoreU32(&file[opt + 96 + 8 * 1], m_importDescriptorsVa - kImageBase);
    StoreU32(&file[opt + 96 + 8 * 1 + 4], 20 * static_cast<uint32_t>(dlls.size() + 1));
    if (m_options.boundImports) {
        // Bound-import table in the header area: read from the file at the offset of its RVA.
        const uint32_t table = 0x300;
        uint32_t names = table + 8 * static_cast<uint32_t>(dlls.size() + 1);
        for (size_t i = 0; i < dlls.size(); ++i) {
            StoreU32(&file[table + 8 * i], 0x12345678);
            StoreU16(&file[table + 8 * i + 4], static_cast<uint16_t>(names - table));
            std::memcpy(&file[names], dlls[i].c_str(), dlls[i].size() + 1);
            names += static_cast<uint32_t>(dlls[i].size() + 1);
        }
        StoreU32(&file[opt + 96 + 8 * 11], table);
        StoreU32(&file[opt + 96 + 8 * 11 + 4], names - table);
    }
    // The sections are named .sect0 onward, each with equal raw and virtual size. Each then
    // receives its slice of the content at its raw offset.
    for (size_t i = 0; i < n; ++i) {
        uint32_t s = pe + 248 + 40 * static_cast<uint32_t>(i);
        std::string name = ".sect" + std::to_string(i);
        std::memcpy(&file[s], name.c_str(), std::min<size_t>(8, name.size()));
        StoreU32(&file[s + 8], sizes[i]);
        StoreU32(&file[s + 12], starts[i]);
        StoreU32(&file[s + 16], sizes[i]);
        StoreU32(&file[s + 20], rawOffsets[i]);
        StoreU32(&file[s + 36], 0xE0000060);
        std::memcpy(&file[rawOffsets[i]], &m_content[starts[i] - kContentRva], sizes[i]);
    }
    return file;
}

}  // namespace qm::test
