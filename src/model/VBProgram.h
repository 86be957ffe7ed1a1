// The in-memory model of one opened VB5/6 executable (or VB-built DLL/OCX).
//
// The model holds the file twice (the mapped view and the private working copy that
// every edit goes to) plus the virtual image rebuilt from the section table, which all
// structure walks read. Each buffer has one owner and one size; the pointers callers
// read are accessors over them. Every address read out of the file is translated with
// a bounds check; counts from the file are clamped to what the image can hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ComponentMembers.h"
#include "model/ProcRecord.h"
#include "model/FormRecords.h"
#include "model/Limits.h"
#include "model/PeSections.h"
#include "model/StringRefs.h"
#include "model/VbStructures.h"
#include "model/ZeroUnits.h"
#include "platform/Bytes.h"
#include "platform/GrowableBuffer.h"
#include "platform/MappedFile.h"
#include "platform/Messages.h"
#include "model/StringMap.h"

namespace qm {

struct RuntimeImport {
    uint32_t iatSlotVa = 0;
    std::string_view name;     // into the image or the runtime export table; empty when unknown
    std::string_view dllName;  // into the image
};

// One external component (ActiveX control) named by the program.
struct ComponentEntry {
    std::string_view fileName;      // into the image
    std::string_view controlClass;  // into the image
};

// Largest virtual image the model builds. SizeOfImage comes from the file; a VB
// program is never near this, so anything larger is refused as out of memory rather
// than allocated.
inline constexpr uint32_t kMaxImageSize = 256u * 1024 * 1024;
// How much edits may add to the file and its image in all (texts, strings and pictures
// that outgrow their place move into a section the program gains at its end). Reserved
// as address space when the program is opened, so the buffers never move.
inline constexpr size_t kEditGrowthReserve = size_t{64} * 1024 * 1024;

class CVBProgram {
public:
    explicit CVBProgram(std::string path);
    ~CVBProgram();
    CVBProgram(const CVBProgram&) = delete;
    CVBProgram& operator=(const CVBProgram&) = delete;

    // Maps, copies and validates the file and builds the image. Returns 1 on success,
    // 0 after the failure has been shown through sink. ReadOnly maps the file privately
    // (for tools that never save); the workbench opens ReadWrite.
    int Load(IMessageSink& sink, MappedFile::Mode mode = MappedFile::Mode::ReadWrite);
    // Maps the file and makes the working copy. 1 or 0; error gets the system's text,
    // or stays empty when only the working copy could not be allocated.
    int MapFile(MappedFile::Mode mode, std::string& error);

    // ---- address rules ----
    // The image byte at va, or null outside the image.
    uint8_t* VaToImage(uint32_t va) const;
    // The image bytes [va, va + length), or null when any of them lies outside.
    uint8_t* VaToImage(uint32_t va, size_t length) const;
    uint8_t* RvaToImage(uint32_t rva, size_t length) const;
    uint32_t ImageToVa(const uint8_t* p) const;
    // The working-copy place of the image bytes [p, p + length): the first section
    // whose raw range holds the RVA (both ends included), else the last section.
    // Null when p is not in the image or the result is not inside the working copy.
    uint8_t* ImageToFile(const uint8_t* p, size_t length = 1) const;
    // Offset of a working-copy pointer in the file, or SIZE_MAX.
    size_t FileOffsetOf(const uint8_t* p) const { return FileCopy().OffsetOf(p); }

    // ---- the buffers: a read-only span and start pointer each ----
    // The virtual image, m_dwImageSize bytes once built (empty before).
    ByteSpan Image() const { return {m_image.data(), m_image ? m_dwImageSize : 0}; }
    const uint8_t* m_pImage() const { return m_image.data(); }
    // The parts of the image that hold the file's section data, sorted and merged, as
    // [begin, end) offsets; everything else in the image is zero.
    std::vector<std::pair<uint32_t, uint32_t>> ImageDataRanges() const;
    // Where the image's zero UTF-16 units are; made the first time it is asked for (the
    // image does not change once loaded). It keeps its own reading budget, hence not const.
    ZeroUnitIndex& ImageZeroUnits() const;
    // The working copy of the file, m_dwFileSize bytes once mapped (empty before).
    ByteSpan FileCopy() const { return {m_fileCopy.data(), m_fileCopy ? m_dwFileSize : 0}; }
    const uint8_t* m_pFileCopy() const { return m_fileCopy.data(); }
    // The only writable way into the working copy: every edit starts here.
    uint8_t* MutableFileCopy() { return m_fileCopy.data(); }
    // The image bytes an edit writes beside the working copy's (the edit primitives keep
    // the two alike; nothing else writes the image).
    uint8_t* MutableImage() { return m_image.data(); }
    // Edits that change the file's layout: new sizes of the working copy and the image
    // (within what was reserved at open; new bytes read as zero), and the section table
    // as the working copy's headers now state it. False when the reserve is used up.
    bool ResizeBuffers(size_t fileSize, size_t imageSize);
    void SetSectionsForEdit(std::vector<SectionHeader> sections);
    // Reads the headers of the working copy again and rebuilds the image from it, in the
    // same buffer (an edit taken back). 1, or 0 when the headers no longer read.
    int ReloadLayout();
    // The file as read at open (never read again); Save replaces the file through m_view.
    ByteSpan View() const { return {m_view.data(), m_view.size()}; }
    const uint8_t* m_pView() const { return m_view.data(); }
    int m_nSections() const { return static_cast<int>(m_sections.size()); }
    // Test only: a working copy of the given bytes for a program that has no file, so
    // that records laid out by hand can point into it.
    void SetFileCopyForTest(ByteSpan bytes);

    // ---- VB structures (each pointer is checked to hold the whole structure) ----
    const VbHeader* GetVbHeader() const { return m_pVbHeader; }
    const ProjectInfo* GetProjectInfo() const;
    const ObjectTable* GetObjectTable() const;
    // Number of object descriptors that can be read: wTotalObjects, clamped to the image.
    uint32_t ObjectCount() const;
    const ObjectDescriptor* GetObjectDescriptor(uint32_t index) const;
    const ObjectInfo* GetObjectInfo(const ObjectDescriptor* descriptor) const;
    // The OptionalObjectInfo after an ObjectInfo (only meaningful when HasControls holds).
    const OptionalObjectInfo* GetOptionalObjectInfo(const ObjectInfo* info) const;
    static bool HasControls(uint32_t fObjectType);
    // Bit 1 of fObjectType: an OptionalObjectInfo follows the ObjectInfo. A standard module
    // has none; classes, forms and user controls have one.
    static bool HasOptionalInfo(uint32_t fObjectType) { return (fObjectType & 0x02) != 0; }
    // The object's own name (descriptor + 0x18), empty when unreadable.
    std::string_view ObjectName(const ObjectDescriptor* descriptor) const;
    // A control's name (lpszName), empty when unreadable.
    std::string_view ControlName(const ControlInfo* control) const;

    // ControlInfo records of an object: dwControlCount, clamped to the image.
    uint32_t ControlCount(const OptionalObjectInfo* optional) const;
    const ControlInfo* GetControlInfo(const OptionalObjectInfo* optional, uint32_t index) const;
    // Handler VA of event i of a control, 0 when none or unreadable.
    uint32_t GetEventHandler(const ControlInfo* control, uint32_t eventIndex) const;
    // Number of event-table entries that can be read: wEventCount, clamped to the image.
    uint32_t EventCount(const ControlInfo* control) const;
    // P-code: the ProcDescriptor VA of a handler stub, 0 when unreadable.
    uint32_t HandlerProcDescriptor(uint32_t handlerVa) const;
    // Native code: the address of a handler's machine code, 0 when unreadable.
    uint32_t HandlerNativeCode(uint32_t handlerVa) const;
    const ProcDescriptor* GetProcDescriptor(uint32_t va) const;
    // The wCodeSize bytes before a ProcDescriptor; empty when they are not all in the image.
    ByteSpan ProcCode(uint32_t procDescriptorVa) const;

    // How many records of a size a walk may visit in all. A hostile file can make
    // records overlap (objects sharing one control array, controls sharing one event
    // table), multiplying counts that are each clamped to the image; in a real program
    // no two such records share bytes, so no walk needs more visits than the image has
    // room for records.
    uint64_t WalkBudget(size_t recordSize) const { return recordSize ? m_dwImageSize / recordSize : 0; }

    // GUI table: wFormCount, clamped to the image.
    uint32_t FormCount() const;
    const GuiTableEntry* GetGuiTableEntry(uint32_t index) const;

    // The external component walk: fills m_components (first of each file name).
    void WalkExternalComponents();

    // ---- texts ----
    // NUL-terminated text at structure + offset (a text offset), at most maxLength bytes
    // (the longest of its kind, Limits.h): a longer text is cut there, and cut (when given)
    // says so. Empty when unreadable or when the image ends before its terminator.
    std::string_view TextAt(const void* structure, uint32_t offset, size_t maxLength, bool* cut = nullptr) const;
    // The same for the text at a VA.
    std::string_view TextAtVa(uint32_t va, size_t maxLength, bool* cut = nullptr) const;
    std::string_view ProjectName() const;
    std::string_view Title() const;
    std::string_view HelpFile() const;
    std::string_view Description() const;
    bool HasSubMain() const { return m_pVbHeader && m_pVbHeader->lpSubMain != 0; }
    // The object index of the start-up form (the first GUI table entry marked as such),
    // or kNoObject: the program starts from Sub Main, or names no start-up form.
    uint32_t StartupFormObject() const;

    // The code page of the program's single-byte texts: the override when set,
    // else the one of the language id in the VB header.
    unsigned CodePage() const { return m_codePageOverride ? m_codePageOverride : m_codePageFromHeader; }
    void SetCodePage(unsigned codePage) { m_codePageOverride = codePage; }
    // A program text (in its code page) as UTF-8.
    std::string ToUtf8(std::string_view programText) const;

    bool IsDll() const { return m_bDll; }
    const std::string& Path() const { return m_strPath; }
    // The runtime import whose IAT slot is at slotVa, or null. The imports are the slots of
    // one descriptor, 4 bytes apart, so the slot's place is its index.
    const RuntimeImport* FindImportBySlot(uint32_t slotVa) const {
        if (m_imports.empty() || slotVa < m_imports.front().iatSlotVa) return nullptr;
        const uint32_t offset = slotVa - m_imports.front().iatSlotVa;
        return offset % 4 == 0 && offset / 4 < m_imports.size() ? &m_imports[offset / 4] : nullptr;
    }

    // ---- state, in the order the model has always kept it ----
    int m_bPCode = 0;
    std::string m_strPath;
    MappedFile m_view;
    uint32_t m_dwEntryRva = 0;
    uint32_t m_dwImageBase = 0;
    uint32_t m_dwFileSize = 0;
    uint32_t m_dwImageSize = 0;
    std::vector<SectionHeader> m_sections;  // copied from the file's section table

    std::vector<ControlList> m_forms;
    std::vector<ComponentEntry> m_components;
    // Filled from the components' type libraries by whoever can find them; empty: calls
    // through their interfaces stay unnamed.
    ComponentInterfaces m_componentInterfaces;
    std::vector<ProcList> m_codeLists;
    std::vector<ProcBody> m_procBodies;  // the decoded procedures that m_codeLists' records share
    std::vector<PictureEntry> m_pictures;
    StringMap m_strings;
    StringRefMap m_stringRefs;  // filled by the code listing
    std::vector<RuntimeImport> m_imports;
    // Room of each form's data block (by GUI table entry) as edits know it: the bytes
    // from its start that belong to it. 0: its stored size (no edit has moved or
    // shrunk it). Kept with the decoded forms, taken back with them.
    std::vector<uint32_t> m_formRooms;
    // ParseForms decoded properties (the edits need them); set by ParseForms.
    bool m_bPropertiesDecoded = false;

private:
    bool ReadHeaders(IMessageSink& sink, PeHeaders& headers);
    bool BuildImage(IMessageSink& sink, const PeHeaders& headers);
    std::pair<uint32_t, uint32_t> SectionDataInImage(const SectionHeader& section) const;
    bool CheckRuntimeImport(IMessageSink& sink, const PeHeaders& headers);
    void ListImports(const PeHeaders& headers);
    uint32_t FindVbHeaderVa(const PeHeaders& headers) const;
    uint32_t FindExport(const PeHeaders& headers, std::string_view name) const;
    template <typename T>
    const T* StructAtVa(uint32_t va) const {
        return reinterpret_cast<const T*>(VaToImage(va, sizeof(T)));
    }

    // Sized by m_dwFileSize and m_dwImageSize. VaToImage and ImageToFile hand out
    // writable pointers into them: the form and string records keep such pointers.
    GrowableBuffer m_fileCopy;
    // Most of a hostile image can be zeros the file never wrote (virtual sizes far beyond
    // the data): those pages stay untouched until something reads them.
    GrowableBuffer m_image;
    mutable std::unique_ptr<ZeroUnitIndex> m_imageZeroUnits;
    const VbHeader* m_pVbHeader = nullptr;
    bool m_bDll = false;
    unsigned m_codePageFromHeader = 1252;
    unsigned m_codePageOverride = 0;
};

}  // namespace qm
