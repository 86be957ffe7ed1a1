/*
 * Loads a Visual Basic program's PE file and gives access to its records. Load maps the file into
 * a working copy, checks the PE headers and section table, and lays the sections out into a
 * separate image buffer of SizeOfImage bytes. It then requires the runtime DLL to be the first
 * import, lists that DLL's imported functions, and finds the VB header through the entry point or
 * a DLL's DllGetClassObject stub. Later reads go through VaToImage or RvaToImage, which give null
 * unless the whole range lies in the image, and counts taken from the file are clamped to what the
 * image holds. Both buffers are allocated with kEditGrowthReserve bytes of extra capacity, which
 * ResizeBuffers and a rebuild stay within.
 */
#include "model/VBProgram.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>
#include <unordered_set>

#include "model/RuntimeExports.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

// The DOS header field that holds the file offset of the PE signature.
constexpr uint32_t kPeOffsetField = 0x3C;
constexpr std::string_view kRuntimePrefix = "MSVBVM";

// Compares only the first characters, ignoring case, so any DLL whose name starts with the prefix
// counts as the runtime.
bool IsRuntimeDll(std::string_view name) {
    return name.size() >= kRuntimePrefix.size() &&
           ::strncasecmp(name.data(), kRuntimePrefix.data(), kRuntimePrefix.size()) == 0;
}

}  // namespace

CVBProgram::CVBProgram(std::string path) : m_strPath(std::move(path)) {}

CVBProgram::~CVBProgram() = default;

// Sets the working copy from bytes with the same growth reserve MapFile uses. Nothing is parsed
// and no image is built.
void CVBProgram::SetFileCopyForTest(ByteSpan bytes) {
    m_fileCopy.Allocate(bytes.size, bytes.size + kEditGrowthReserve);
    if (bytes.size) std::memcpy(m_fileCopy.data(), bytes.data, bytes.size);
    m_dwFileSize = static_cast<uint32_t>(bytes.size);
}

// Returns 1 on success. On failure error holds the system text, or is empty when the working copy
// could not be allocated, and Load tells the two apart by that.
int CVBProgram::MapFile(MappedFile::Mode mode, std::string& error) {
    // The format addresses files with 32 bits: a larger file is refused before it is read.
    if (!m_view.Map(m_strPath, mode, error, UINT32_MAX)) return 0;
    // Map refused anything over UINT32_MAX bytes, so the size fits the 32-bit field.
    m_dwFileSize = static_cast<uint32_t>(m_view.size());
    if (!m_fileCopy.Allocate(m_dwFileSize, size_t{m_dwFileSize} + kEditGrowthReserve)) {
        m_view.Unmap();
        error.clear();  // no system error: Load reports the model's own out-of-memory text
        return 0;
    }
    if (m_dwFileSize) std::memcpy(m_fileCopy.data(), m_view.data(), m_dwFileSize);
    return 1;
}

// Each step tells sink why it failed and ends the load at the first failure. The order matters:
// the image must exist before imports and the VB header can be read through RVAs. Returns 1 only
// when the header and project info both lie in the image.
int CVBProgram::Load(IMessageSink& sink, MappedFile::Mode mode) {
    std::string error;
    if (!MapFile(mode, error)) {
        if (error.empty())
            sink.ShowMessage(IDS_OUT_OF_MEMORY, MessageIcon::Error);
        else
            sink.ShowSystemText(error, kSystemErrorCaption);
        return 0;
    }
    PeHeaders headers{};
    if (!ReadHeaders(sink, headers)) return 0;
    if (!BuildImage(sink, headers)) return 0;
    if (!CheckRuntimeImport(sink, headers)) return 0;
    ListImports(headers);

    // The entry point pushes the VB header's address (DLLs: their DllGetClassObject stub).
    m_pVbHeader = StructAtVa<VbHeader>(FindVbHeaderVa(headers));
    const ProjectInfo* projectInfo = GetProjectInfo();
    // The header pointer is cleared so later accessors see no program when the project info is
    // unreadable.
    if (!m_pVbHeader || !projectInfo) {
        m_pVbHeader = nullptr;
        sink.ShowMessage(IDS_NOT_VB, MessageIcon::Error);
        return 0;
    }
    // A zero native-code pointer marks a P-code project. Otherwise m_bPCode keeps its prior value.
    if (projectInfo->lpNativeCode == 0) m_bPCode = 1;
    m_codePageFromHeader = CodePageFromLcid(m_pVbHeader->dwLCID);
    return 1;
}

// Copies the PE headers into headers and the section table into m_sections. A file that fails any
// check is refused with an error message and false.
bool CVBProgram::ReadHeaders(IMessageSink& sink, PeHeaders& headers) {
    ByteSpan file = FileCopy();
    uint16_t mz = 0;
    if (!file.ReadU16(0, mz) || mz != 0x5A4D) {
        sink.ShowMessage(IDS_NOT_EXE, MessageIcon::Error);
        return false;
    }
    uint32_t peOffset = 0;
    // At requires the whole PeHeaders size at peOffset, which the memcpy below then reads.
    const uint8_t* pe = file.ReadU32(kPeOffsetField, peOffset) ? file.At(peOffset, sizeof(PeHeaders)) : nullptr;
    if (!pe || std::memcmp(pe, "PE\0\0", 4) != 0) {
        sink.ShowMessage(IDS_NOT_PE, MessageIcon::Error);
        return false;
    }
    std::memcpy(&headers, pe, sizeof headers);
    m_dwEntryRva = headers.AddressOfEntryPoint;
    m_dwImageBase = headers.ImageBase;
    m_dwImageSize = headers.SizeOfImage;
    m_bDll = (headers.Characteristics & kImageFileDll) != 0;

    // The section table must lie in the file whole and after the whole PE32 optional
    // header the model reads; an image with more sections than the loader accepts, or
    // with none, is not a valid PE file.
    PeSectionTable location;
    const bool located = LocateSectionTable(file, peOffset, location) &&
                         location.offset >= size_t{peOffset} + sizeof(PeHeaders);
    // When the table was not located, count keeps its default of 0 and the test below refuses the
    // file. The count comes from a 16-bit field, so the byte length stays small even before the
    // kMaxSections test.
    const uint8_t* table = located ? file.At(location.offset, location.count * sizeof(SectionHeader)) : nullptr;
    if (location.count == 0 || location.count > kMaxSections || !table) {
        sink.ShowMessage(IDS_NOT_PE, MessageIcon::Error);
        return false;
    }
    m_sections.resize(location.count);
    std::memcpy(m_sections.data(), table, m_sections.size() * sizeof(SectionHeader));
    return true;
}

// Where a section's raw data lands in the image: its RVA and how many bytes. Raw data
// beyond the file or beyond the image is clipped.
std::pair<uint32_t, uint32_t> CVBProgram::SectionDataInImage(const SectionHeader& s) const {
    // A section starting at or past either end gives an empty range. For example, VirtualAddress
    // 0x1000, PointerToRawData 0x400 and SizeOfRawData 0x3000, in a 0x2000-byte file with a
    // 0x3000-byte image, gives {0x1000, min(0x3000, 0x1C00, 0x2000)} = {0x1000, 0x1C00}.
    if (s.PointerToRawData >= m_dwFileSize || s.VirtualAddress >= m_dwImageSize) return {0, 0};
    return {s.VirtualAddress, std::min<uint32_t>({s.SizeOfRawData, m_dwFileSize - s.PointerToRawData,
                                                  m_dwImageSize - s.VirtualAddress})};
}

// Returns the image ranges that section data covers, as sorted and merged half-open [begin, end)
// pairs. The result is empty before the image is built.
std::vector<std::pair<uint32_t, uint32_t>> CVBProgram::ImageDataRanges() const {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    if (!m_image) return ranges;
    for (const SectionHeader& s : m_sections) {
        const auto [rva, n] = SectionDataInImage(s);
        if (n) ranges.emplace_back(rva, rva + n);
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (const auto& r : ranges) {
        // Ranges that touch also merge: [0x1000,0x2000) and [0x2000,0x2800) become
        // [0x1000,0x2800).
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// Copies each section's clipped raw data into the image at its RVA. The rest of the image stays
// zero, which ImageZeroUnits relies on.
bool CVBProgram::BuildImage(IMessageSink& sink, const PeHeaders&) {
    if (m_dwImageSize == 0 || m_dwImageSize > kMaxImageSize) {
        sink.ShowMessage(IDS_OUT_OF_MEMORY, MessageIcon::Error);
        return false;
    }
    // Built once at load; built again in the same buffer when an edit is taken back
    // (the edit section may have come or gone), so pointers into it stay valid.
    const bool built = m_image ? m_image.Resize(0) && m_image.Resize(m_dwImageSize)
                               : m_image.Allocate(m_dwImageSize, size_t{m_dwImageSize} + kEditGrowthReserve);
    if (!built) {
        sink.ShowMessage(IDS_OUT_OF_MEMORY, MessageIcon::Error);
        return false;
    }
    // The zero-unit index described the old contents, so it is dropped and rebuilt on next use.
    m_imageZeroUnits.reset();
    // Each section's raw data goes to its RVA, in table order (a later section wins
    // where two overlap).
    for (const SectionHeader& s : m_sections) {
        const auto [rva, n] = SectionDataInImage(s);
        if (n) std::memcpy(m_image.data() + rva, m_fileCopy.data() + s.PointerToRawData, n);
    }
    return true;
}

// Rereads the headers and rebuilds the image from the current working copy without showing
// messages, returning 1 on success. Unlike Load, it checks neither the runtime import nor the VB
// header.
int CVBProgram::ReloadLayout() {
    NullMessageSink quiet;
    PeHeaders headers{};
    return ReadHeaders(quiet, headers) && BuildImage(quiet, headers) ? 1 : 0;
}

// Both sizes must fit the capacity reserved at allocation, so the buffers are resized in place.
// Returns false when either does not fit. The zero-unit index is dropped because the image has
// changed.
bool CVBProgram::ResizeBuffers(size_t fileSize, size_t imageSize) {
    if (fileSize > UINT32_MAX || imageSize > m_image.capacity() || fileSize > m_fileCopy.capacity()) return false;
    if (!m_fileCopy.Resize(fileSize) || !m_image.Resize(imageSize)) return false;
    m_dwFileSize = static_cast<uint32_t>(fileSize);
    m_dwImageSize = static_cast<uint32_t>(imageSize);
    m_imageZeroUnits.reset();
    return true;
}

// Replaces the table that a later rebuild through ReloadLayout, SectionDataInImage and ImageToFile
// use. It is not checked here.
void CVBProgram::SetSectionsForEdit(std::vector<SectionHeader> sections) { m_sections = std::move(sections); }

// Looks for the runtime DLL among the first kMaxImportedDlls import entries. If it is absent, the
// file is not a VB program. If it is present but not first, the file is reported as possibly
// packed. Only position 0 passes.
bool CVBProgram::CheckRuntimeImport(IMessageSink& sink, const PeHeaders& headers) {
    int found = -1;  // position of the runtime DLL among the entries
    const ImageDataDirectory& bound = headers.DataDirectory[kDirectoryBoundImport];
    if (bound.VirtualAddress != 0) {
        // The bound-import table is read from the file, at the offset equal to its RVA.
        ByteSpan file = FileCopy();
        for (uint32_t i = 0; i < kMaxImportedDlls; ++i) {
            const auto* entry = reinterpret_cast<const BoundImportDescriptor*>(
                file.At(size_t{bound.VirtualAddress} + size_t{i} * sizeof(BoundImportDescriptor),
                        sizeof(BoundImportDescriptor)));
            // A zero module-name offset, or an entry past the file, ends the bound-import list.
            if (!entry || entry->OffsetModuleName == 0) break;
            if (IsRuntimeDll(file.CString(size_t{bound.VirtualAddress} + entry->OffsetModuleName, kMaxFileNameText))) {
                found = static_cast<int>(i);
                break;
            }
        }
    } else {
        uint32_t table = headers.DataDirectory[kDirectoryImport].VirtualAddress;
        for (uint32_t i = 0; i < kMaxImportedDlls; ++i) {
            const auto* d = reinterpret_cast<const ImportDescriptor*>(
                RvaToImage(table + i * static_cast<uint32_t>(sizeof(ImportDescriptor)), sizeof(ImportDescriptor)));
            // A descriptor outside the image, or one whose Name is 0, ends the import list.
            if (!d || d->Name == 0) break;
            if (IsRuntimeDll(Image().CString(d->Name, kMaxFileNameText))) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    if (found < 0) {
        sink.ShowMessage(IDS_NOT_VB, MessageIcon::Error);
        return false;
    }
    if (found != 0) {
        sink.ShowMessage(IDS_MAYBE_PACKED, MessageIcon::Error);
        return false;
    }
    return true;
}

void CVBProgram::ListImports(const PeHeaders& headers) {
    const auto* d = reinterpret_cast<const ImportDescriptor*>(
        RvaToImage(headers.DataDirectory[kDirectoryImport].VirtualAddress, sizeof(ImportDescriptor)));
    if (!d) return;  // bound imports named the runtime, but the descriptors are unreadable
    std::string_view dllName = Image().CString(d->Name, kMaxFileNameText);
    // A TimeDateStamp of all ones marks a bound import whose FirstThunk array holds addresses, so
    // names are read through OriginalFirstThunk. Otherwise FirstThunk still holds the name
    // references.
    uint32_t thunks = d->TimeDateStamp == 0xFFFFFFFF ? d->OriginalFirstThunk : d->FirstThunk;
    // Only the first descriptor is listed, which is the runtime's once CheckRuntimeImport has
    // passed. The list runs up to kMaxRuntimeImports thunks, or until a zero thunk or an
    // unreadable one.
    for (uint32_t i = 0; i < kMaxRuntimeImports; ++i) {
        const uint8_t* p = RvaToImage(thunks + 4 * i, 4);
        if (!p) break;
        uint32_t thunk = LoadU32(p);
        if (thunk == 0) break;
        RuntimeImport import;
        import.iatSlotVa = m_dwImageBase + d->FirstThunk + 4 * i;
        import.dllName = dllName;
        // A set top bit means an import by ordinal, named from the runtime's export table (empty
        // when the ordinal is unknown). Otherwise the thunk is the RVA of a hint/name entry whose
        // name follows a 2-byte hint.
        if (thunk & 0x80000000u)
            import.name = RuntimeOrdinalName(thunk & 0x7FFFFFFFu);
        else if (thunk <= UINT32_MAX - 2)
            import.name = Image().CString(size_t{thunk} + 2, kMaxIdentifierText);  // empty unless it ends in time
        m_imports.push_back(import);
    }
}

// The header VA is the 32-bit operand that follows the push opcode at the entry point. For a DLL,
// the operand of the stub's push is tried first, and only when the stub starts with the expected
// two opcodes. Returns 0 when nothing is readable.
uint32_t CVBProgram::FindVbHeaderVa(const PeHeaders& headers) const {
    if (m_bDll) {
        // A VB-built DLL's entry point pushes no header; its DllGetClassObject stub
        // does: pop eax; push VbHeader; push ...; push ...; push eax; jmp ...
        uint32_t stub = FindExport(headers, "DllGetClassObject");
        const uint8_t* p = stub ? RvaToImage(stub, 6) : nullptr;
        if (p && p[0] == 0x58 && p[1] == 0x68) return LoadU32(p + 2);
    }
    const uint8_t* push = RvaToImage(m_dwEntryRva, 5);
    return push ? LoadU32(push + 1) : 0;
}

// Returns the RVA of the named export's code, or 0. The name's position in the name array selects
// an ordinal, and the ordinal indexes the function array.
uint32_t CVBProgram::FindExport(const PeHeaders& headers, std::string_view name) const {
    const auto* dir = reinterpret_cast<const ExportDirectory*>(
        RvaToImage(headers.DataDirectory[kDirectoryExport].VirtualAddress, sizeof(ExportDirectory)));
    if (!dir) return 0;
    // Counts are clamped to what the image can hold and to what a DLL exports; a name
    // is read no further than the one looked for.
    uint32_t names = std::min({dir->NumberOfNames, m_dwImageSize / 4, kMaxExportNames});
    for (uint32_t i = 0; i < names; ++i) {
        const uint8_t* nameRva = RvaToImage(dir->AddressOfNames + 4 * i, 4);
        const uint8_t* ordinal = RvaToImage(dir->AddressOfNameOrdinals + 2 * i, 2);
        // An unreadable name or ordinal entry ends the search with 0 rather than skipping ahead.
        if (!nameRva || !ordinal) return 0;
        if (Image().CString(LoadU32(nameRva), name.size()) != name) continue;
        const uint8_t* function = RvaToImage(dir->AddressOfFunctions + 4 * uint32_t{LoadU16(ordinal)}, 4);
        return function ? LoadU32(function) : 0;
    }
    return 0;
}

// ---- address rules ----

uint8_t* CVBProgram::VaToImage(uint32_t va) const { return VaToImage(va, 1); }

// A VA below the image base gives null instead of wrapping into a huge RVA.
uint8_t* CVBProgram::VaToImage(uint32_t va, size_t length) const {
    if (!m_image || va < m_dwImageBase) return nullptr;
    return RvaToImage(va - m_dwImageBase, length);
}

// Contains checks all of rva to rva+length, so a non-null result has length readable bytes.
uint8_t* CVBProgram::RvaToImage(uint32_t rva, size_t length) const {
    if (!m_image || !Image().Contains(rva, length)) return nullptr;
    return m_image.data() + rva;
}

// Built on first use and kept until the image changes; BuildImage and ResizeBuffers reset it.
ZeroUnitIndex& CVBProgram::ImageZeroUnits() const {
    if (!m_imageZeroUnits) {
        // The image is zero beyond its sections' data; the index leaves those pages unread.
        ZeroUnitIndex::Ranges data;
        for (const auto& [begin, end] : ImageDataRanges()) data.emplace_back(begin, end);
        m_imageZeroUnits = std::make_unique<ZeroUnitIndex>(Image().data, Image().size, Image().size, std::move(data));
    }
    return *m_imageZeroUnits;
}

// A pointer outside the image gives 0.
uint32_t CVBProgram::ImageToVa(const uint8_t* p) const {
    size_t rva = Image().OffsetOf(p);
    return rva == SIZE_MAX ? 0 : m_dwImageBase + static_cast<uint32_t>(rva);
}

// Maps an image pointer back into the working file copy. It uses the first section whose span from
// VirtualAddress to VirtualAddress+SizeOfRawData (end included) holds the RVA, or else the last
// section. For example, RVA 0x1234 in a section at VA 0x1000 with raw data at 0x400 maps to file
// offset 0x634. Returns null unless length bytes of the file are there.
uint8_t* CVBProgram::ImageToFile(const uint8_t* p, size_t length) const {
    size_t offset = Image().OffsetOf(p);
    if (offset == SIZE_MAX || offset >= m_dwImageSize || m_sections.empty()) return nullptr;
    uint32_t rva = static_cast<uint32_t>(offset);
    const SectionHeader* section = &m_sections.back();
    for (const SectionHeader& s : m_sections) {
        if (s.VirtualAddress <= rva && uint64_t{rva} <= uint64_t{s.VirtualAddress} + s.SizeOfRawData) {
            section = &s;
            break;
        }
    }
    // The result may fall before the file (an RVA below the last section's start) or past it.
    int64_t fileOffset = int64_t{section->PointerToRawData} + int64_t{rva} - int64_t{section->VirtualAddress};
    if (fileOffset < 0 || !FileCopy().Contains(static_cast<size_t>(fileOffset), length)) return nullptr;
    return m_fileCopy.data() + fileOffset;
}

// ---- structures ----

const ProjectInfo* CVBProgram::GetProjectInfo() const {
    return m_pVbHeader ? StructAtVa<ProjectInfo>(m_pVbHeader->lpProjectInfo) : nullptr;
}

const ObjectTable* CVBProgram::GetObjectTable() const {
    const ProjectInfo* info = GetProjectInfo();
    return info ? StructAtVa<ObjectTable>(info->lpObjectTable) : nullptr;
}

// How many records of a given size, starting at va, lie in the image (at most count).
static uint32_t ClampCount(const CVBProgram& program, uint32_t va, uint64_t count, uint32_t recordSize) {
    // A start outside the image, or a count of 0, gives 0.
    if (count == 0 || !program.VaToImage(va)) return 0;
    // room counts the whole records between va and the image end. For example, base 0x400000, size
    // 0x10000, va 0x40FF00 and 0x40-byte records give room 4, so a stated count of 10 becomes 4.
    uint64_t room = (uint64_t{program.m_dwImageBase} + program.m_dwImageSize - va) / recordSize;
    return static_cast<uint32_t>(std::min(count, room));
}

uint32_t CVBProgram::ObjectCount() const {
    const ObjectTable* table = GetObjectTable();
    return table ? ClampCount(*this, table->lpObjectArray, table->wTotalObjects, sizeof(ObjectDescriptor)) : 0;
}

const ObjectDescriptor* CVBProgram::GetObjectDescriptor(uint32_t index) const {
    const ObjectTable* table = GetObjectTable();
    // The index is checked against the stated wTotalObjects, and StructAtVa then refuses a record
    // outside the image, so each entry is checked on its own.
    if (!table || index >= table->wTotalObjects) return nullptr;
    return StructAtVa<ObjectDescriptor>(table->lpObjectArray + index * static_cast<uint32_t>(sizeof(ObjectDescriptor)));
}

const ObjectInfo* CVBProgram::GetObjectInfo(const ObjectDescriptor* descriptor) const {
    return descriptor ? StructAtVa<ObjectInfo>(descriptor->lpObjectInfo) : nullptr;
}

const OptionalObjectInfo* CVBProgram::GetOptionalObjectInfo(const ObjectInfo* info) const {
    // The OptionalObjectInfo is read right after the ObjectInfo in the image. A null info, or one
    // outside the image, gives null.
    uint32_t va = ImageToVa(reinterpret_cast<const uint8_t*>(info));
    return va ? StructAtVa<OptionalObjectInfo>(va + static_cast<uint32_t>(sizeof(ObjectInfo))) : nullptr;
}

bool CVBProgram::HasControls(uint32_t fObjectType) {
    // One bit alone is enough. The other two count only for types that HasOptionalInfo accepts.
    if (fObjectType & 0x80) return true;
    if (!HasOptionalInfo(fObjectType)) return false;
    return (fObjectType & 0x2000) || (fObjectType & 0x40000);
}

std::string_view CVBProgram::ObjectName(const ObjectDescriptor* descriptor) const {
    return descriptor ? TextAtVa(descriptor->lpszObjectName, kMaxIdentifierText) : std::string_view{};
}

std::string_view CVBProgram::ControlName(const ControlInfo* control) const {
    return control ? TextAtVa(control->lpszName, kMaxIdentifierText) : std::string_view{};
}

uint32_t CVBProgram::ControlCount(const OptionalObjectInfo* optional) const {
    // dwControlCount is signed, so zero or a negative count lists no controls.
    if (!optional || optional->dwControlCount <= 0) return 0;
    return ClampCount(*this, optional->lpControls, static_cast<uint32_t>(optional->dwControlCount), sizeof(ControlInfo));
}

const ControlInfo* CVBProgram::GetControlInfo(const OptionalObjectInfo* optional, uint32_t index) const {
    if (!optional || optional->dwControlCount <= 0 || index >= static_cast<uint32_t>(optional->dwControlCount))
        return nullptr;
    return StructAtVa<ControlInfo>(optional->lpControls + index * static_cast<uint32_t>(sizeof(ControlInfo)));
}

uint32_t CVBProgram::EventCount(const ControlInfo* control) const {
    if (!control) return 0;
    // The handler slots start kEventTableHandlers bytes into the event table and take 4 bytes
    // each. Their count is clamped to the slots that lie in the image.
    return ClampCount(*this, control->lpEventTable + kEventTableHandlers, control->wEventCount, 4);
}

uint32_t CVBProgram::GetEventHandler(const ControlInfo* control, uint32_t eventIndex) const {
    // Gives 0 for an index past wEventCount or for an unreadable slot, the same value as a slot
    // that has no handler.
    if (!control || eventIndex >= control->wEventCount) return 0;
    const uint8_t* p = VaToImage(control->lpEventTable + kEventTableHandlers + 4 * eventIndex, 4);
    return p ? LoadU32(p) : 0;
}

uint32_t CVBProgram::HandlerProcDescriptor(uint32_t handlerVa) const {
    // The descriptor VA is read from kPCodeStubProcOffset bytes into the handler's stub. Returns 0
    // when that is unreadable.
    const uint8_t* p = VaToImage(handlerVa + kPCodeStubProcOffset, 4);
    return p ? LoadU32(p) : 0;
}

uint32_t CVBProgram::HandlerNativeCode(uint32_t handlerVa) const {
    const uint8_t* p = VaToImage(handlerVa + kNativeStubDispOffset, 4);
    // The stub holds a signed displacement from handlerVa + kNativeStubDispBase. Unsigned addition
    // wraps, so a negative displacement points backwards.
    return p ? handlerVa + kNativeStubDispBase + static_cast<uint32_t>(LoadI32(p)) : 0;
}

const ProcDescriptor* CVBProgram::GetProcDescriptor(uint32_t va) const { return StructAtVa<ProcDescriptor>(va); }

ByteSpan CVBProgram::ProcCode(uint32_t procDescriptorVa) const {
    const ProcDescriptor* d = GetProcDescriptor(procDescriptorVa);
    // The P-code lies just before its descriptor. For example, a descriptor at 0x402000 with
    // wCodeSize 0x30 has its code at 0x401FD0 up to 0x402000. A size greater than the VA would
    // wrap below 0, so it gives an empty span, as does code that is not wholly in the image.
    if (!d || d->wCodeSize > procDescriptorVa) return {};
    const uint8_t* code = VaToImage(procDescriptorVa - d->wCodeSize, d->wCodeSize);
    return code ? ByteSpan{code, d->wCodeSize} : ByteSpan{};
}

uint32_t CVBProgram::FormCount() const {
    return m_pVbHeader ? ClampCount(*this, m_pVbHeader->lpGuiTable, m_pVbHeader->wFormCount, sizeof(GuiTableEntry)) : 0;
}

uint32_t CVBProgram::StartupFormObject() const {
    // No startup form is given when HasSubMain holds. Otherwise the first GUI entry flagged
    // kGuiStartupForm decides, and an object index past the object table gives kNoObject.
    if (!m_pVbHeader || HasSubMain()) return kNoObject;
    // At most wFormCount (16 bits) entries, each a bounded read.
    for (uint32_t i = 0; i < m_pVbHeader->wFormCount; ++i) {
        const GuiTableEntry* entry = GetGuiTableEntry(i);
        if (!entry) break;
        if (entry->fFormFlags & kGuiStartupForm)
            return entry->dwObjectIndex < ObjectCount() ? entry->dwObjectIndex : kNoObject;
    }
    return kNoObject;
}

const GuiTableEntry* CVBProgram::GetGuiTableEntry(uint32_t index) const {
    if (!m_pVbHeader || index >= m_pVbHeader->wFormCount) return nullptr;
    return StructAtVa<GuiTableEntry>(m_pVbHeader->lpGuiTable + index * static_cast<uint32_t>(sizeof(GuiTableEntry)));
}

// Follows the chain of external component records, each starting dwSize bytes after the previous
// one. It keeps one entry per file name, in first-seen order. Names are views into the image, so
// they stay valid as long as the image buffer does.
void CVBProgram::WalkExternalComponents() {
    m_components.clear();
    if (!m_pVbHeader) return;
    uint32_t va = m_pVbHeader->lpExternalTable;
    std::unordered_set<std::string_view> known;  // file names listed so far
    for (uint32_t i = 0; i < m_pVbHeader->wExternalCount; ++i) {
        const auto* record = StructAtVa<ExternalComponent>(va);
        if (!record) break;  // the rest of the chain lies outside the image
        ComponentEntry entry{TextAt(record, record->bszFileName, kMaxFileNameText),
                             TextAt(record, record->bszControlClass, kMaxIdentifierText)};
        if (known.insert(entry.fileName).second) m_components.push_back(entry);
        // A record of size 0 would be met again and again: nothing more to find.
        if (record->dwSize == 0 || uint64_t{va} + record->dwSize > UINT32_MAX) break;  // or wrap around
        va += record->dwSize;
    }
}

// ---- texts ----

std::string_view CVBProgram::TextAt(const void* structure, uint32_t offset, size_t maxLength, bool* cut) const {
    if (cut) *cut = false;
    if (offset == 0) return {};  // no text: offset 0 would read the structure itself
    // Offsets are relative to the structure's own VA. A structure outside the image yields no
    // text.
    uint32_t va = ImageToVa(static_cast<const uint8_t*>(structure));
    return va ? TextAtVa(va + offset, maxLength, cut) : std::string_view{};
}

std::string_view CVBProgram::TextAtVa(uint32_t va, size_t maxLength, bool* cut) const {
    bool wasCut = false;
    const uint8_t* p = VaToImage(va);
    const std::string_view text =
        p ? Image().CutText(static_cast<size_t>(p - m_image.data()), maxLength, wasCut) : std::string_view{};
    // cut is set even when the VA is unreadable, and then it is false.
    if (cut) *cut = wasCut;
    return text;
}

std::string_view CVBProgram::ProjectName() const {
    return m_pVbHeader ? TextAt(m_pVbHeader, m_pVbHeader->bszProjectName, kMaxIdentifierText) : std::string_view{};
}

std::string_view CVBProgram::Title() const {
    return m_pVbHeader ? TextAt(m_pVbHeader, m_pVbHeader->bszTitle, kMaxProjectText) : std::string_view{};
}

std::string_view CVBProgram::HelpFile() const {
    return m_pVbHeader ? TextAt(m_pVbHeader, m_pVbHeader->bszHelpFile, kMaxFileNameText) : std::string_view{};
}

std::string_view CVBProgram::Description() const {
    const auto* reg = m_pVbHeader ? StructAtVa<ComRegData>(m_pVbHeader->lpComRegData) : nullptr;
    return reg ? TextAt(reg, reg->bszDescription, kMaxProjectText) : std::string_view{};
}

std::string CVBProgram::ToUtf8(std::string_view programText) const { return CodePageToUtf8(programText, CodePage()); }

}  // namespace qm
