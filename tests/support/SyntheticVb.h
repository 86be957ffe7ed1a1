// Builds synthetic PE32 images of VB programs in memory, so that every edge case of
// the loader and the structure walkers can be made exactly.
//
// Everything except the PE headers lives in one content area that starts at RVA
// 0x1000. Most pieces are allocated the moment they are added and their VA returned;
// the pieces that must be contiguous (object descriptors, control arrays, GUI table,
// external component chain, imports, the entry stub) are written by Build().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

using Bytes = std::vector<uint8_t>;

// 16-byte class identifier from its text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
Bytes GuidBytes(const std::string& text);
// UTF-16LE code units of an ASCII or UTF-8 text.
std::u16string U16(const std::string& utf8);

// Object types (ObjectInfo's fObjectType) the tests build objects with; bit 7 says the
// object has controls.
inline constexpr uint32_t kFormType = 0x18083;
inline constexpr uint32_t kModuleType = 0x18001;
inline constexpr uint32_t kClassType = 0x118003;

// Class identifiers of intrinsic controls, in the text form ControlSpec takes.
inline constexpr const char* kButtonGuid = "{33AD4EF2-6699-11CF-B70C-00AA0060D393}";
inline constexpr const char* kMenuGuid = "{33AD4F6A-6699-11CF-B70C-00AA0060D393}";
inline constexpr const char* kLabelGuid = "{33AD4EDA-6699-11CF-B70C-00AA0060D393}";
inline constexpr const char* kFrameGuid = "{33AD4EEA-6699-11CF-B70C-00AA0060D393}";
inline constexpr const char* kGlobalGuid = "{FCFB3D22-A0FA-1068-A738-08002B3371B5}";

struct SyntheticImport {
    std::string name;          // by name when not empty
    uint32_t ordinal = 0;      // by ordinal otherwise
};

struct SyntheticOptions {
    bool pcode = true;
    bool dll = false;                  // push the header from a DllGetClassObject stub
    std::string runtimeDll = "MSVBVM60.DLL";
    std::vector<std::string> dllsBefore;  // imported before the runtime DLL
    std::vector<std::string> dllsAfter;
    std::vector<SyntheticImport> imports{{"", 100}, {"", 595}, {"__vbaStrCat", 0}};
    bool boundImports = false;         // bound-import directory + TimeDateStamp -1
    uint32_t lcid = 0x409;
    std::string projectName = "Project1";
    std::string title = "Project1";
    std::string helpFile;
    std::string description;
    uint32_t subMain = 0;              // lpSubMain
    // Split the content into sections at these RVAs (ascending); raw data in reverse
    // table order when reverseRawOrder.
    std::vector<uint32_t> sectionSplits;
    bool reverseRawOrder = false;
    uint32_t extraImageSize = 0;       // SizeOfImage beyond the content (zero-filled)
};

class SyntheticVb {
public:
    static constexpr uint32_t kImageBase = 0x400000;
    static constexpr uint32_t kContentRva = 0x1000;
    static constexpr uint32_t kHeadersSize = 0x400;  // file offset of the content's raw data

    using Import = SyntheticImport;
    using Options = SyntheticOptions;

    explicit SyntheticVb(Options options = Options());

    // ---- raw allocation in the content area ----
    uint32_t Alloc(size_t size, size_t align = 4);  // zero-filled; returns VA
    uint32_t AddBytes(const Bytes& bytes, size_t align = 4);
    uint32_t AddCString(const std::string& text);
    // A counted UTF-16 string (byte count, units, zero unit); returns the VA of the first unit.
    uint32_t AddBstr(const std::u16string& units);
    void Put8(uint32_t va, uint8_t v);
    void Put16(uint32_t va, uint16_t v);
    void Put32(uint32_t va, uint32_t v);
    void PutBytes(uint32_t va, const Bytes& bytes);

    // ---- VB project ----
    struct ControlSpec {
        std::string name;
        std::string guid;           // text form; empty for no class identifier
        uint16_t index = 0xFFFF;    // wIndex
        uint16_t eventCount = 0;
    };
    // Adds an object; its ObjectInfo (and, when HasControls holds for the type, its
    // OptionalObjectInfo) is allocated now. Returns the object's index.
    uint32_t AddObject(const std::string& name, uint32_t objectType);
    uint32_t ObjectInfoVa(uint32_t object) const;
    uint32_t OptionalInfoVa(uint32_t object) const;
    // The object's constant pool.
    void SetConstants(uint32_t object, const std::vector<uint32_t>& entries);
    // A control of the object, written with the object's control array by Build().
    // Returns the control's position; its event table is allocated now.
    uint32_t AddControl(uint32_t object, const ControlSpec& control);
    void SetHandler(uint32_t object, uint32_t control, uint32_t eventIndex, uint32_t handlerVa);
    void SetMethodTable(uint32_t object, uint16_t slotBase, const std::vector<uint32_t>& procStubs);
    // The object's method slots: the ObjectInfo's array (slots: ProcDescriptor VAs or any
    // other value) and the descriptor's name array (names; "" for a slot without a name).
    void SetMethods(uint32_t object, const std::vector<uint32_t>& slots, const std::vector<std::string>& names);
    // The object's own interface: its identifier (text form), per method slot the record of
    // how callers reach it, {flags, method offset with bit 0 set} ({0, 0} for a slot without
    // one), and its module-level variables (a private one without a name has no record).
    // Returns the identifier's VA, which callers' constant pools point to.
    struct InterfaceVariable {
        std::string name;
        uint16_t offset = 0;  // its first accessor's method offset
        uint32_t type = 0;
    };
    uint32_t SetInterface(uint32_t object, const std::string& id,
                          const std::vector<std::pair<uint16_t, uint16_t>>& records,
                          const std::vector<InterfaceVariable>& variables = {});

    // A P-code procedure: its code, then its ProcDescriptor. Returns the descriptor's VA.
    uint32_t AddPCodeProc(uint32_t object, const Bytes& code);
    // An event stub that names a ProcDescriptor (P-code) or jumps to machine code (native).
    uint32_t AddPCodeStub(uint32_t procDescriptorVa);
    uint32_t AddNativeStub(uint32_t codeVa);
    // A constant-pool stub for a procedure (0xBA) or an API declaration (0xA1).
    uint32_t AddProcRefStub(uint32_t procDescriptorVa);
    uint32_t AddDeclareStub(const std::string& library, const std::string& function);

    // A form: FormData is a 0x5D-byte header followed by body. Returns the FormData VA.
    uint32_t AddForm(const Bytes& body);
    // An external component record; size overrides dwSize when given.
    void AddExternal(const std::string& fileName, const std::string& controlClass,
                     std::optional<uint32_t> size = std::nullopt);

    // ---- result ----
    Bytes Build();
    uint32_t VbHeaderVa() const { return m_vbHeaderVa; }
    uint32_t ProjectInfoVa() const { return m_projectInfoVa; }
    // File offset of a content VA in the last Build() result.
    uint32_t FileOffsetOfVa(uint32_t va) const;
    // After Build(): the PE header's file offset, and VAs of the pieces Build() wrote.
    uint32_t PeOffset() const { return 0x80; }
    uint32_t ImportDescriptorsVa() const { return m_importDescriptorsVa; }
    uint32_t FirstThunkVa() const { return m_firstThunkVa; }
    uint32_t GuiTableVa() const { return m_guiTableVa; }
    uint32_t ExternalTableVa() const { return m_externalTableVa; }
    uint32_t ObjectArrayVa() const { return m_objectArrayVa; }
    uint32_t ControlsVa(uint32_t object) const { return m_objects.at(object).controlsVa; }
    // The first VA after the content, where MapAppendedBlock can put its copies.
    uint32_t ContentEndVa() const;

    // ---- hostile constructions, on a Build() result ----
    // Appends block to the file once and maps it copies times from rva on, one section per
    // copy (sections whose raw data overlap, which the loader accepts): a few MB of file
    // become hundreds of MB of image. The PE headers move to the end of the file so that
    // the section table has room; SizeOfImage grows to cover the copies and a zero-filled
    // page after them, where a text running through the copies ends. Returns the block's
    // file offset.
    static uint32_t MapAppendedBlock(Bytes& file, const Bytes& block, uint32_t rva, uint32_t copies);

private:
    struct ControlData {
        ControlSpec control;
        uint32_t eventTableVa = 0;
    };
    struct ObjectData {
        std::string name;
        uint32_t type = 0;
        uint32_t infoVa = 0;
        uint32_t optionalVa = 0;
        std::vector<ControlData> controls;
        uint32_t controlsVa = 0;
        uint32_t methodNamesVa = 0;
        uint32_t methodNameCount = 0;
    };
    struct ExternalData {
        std::string fileName, controlClass;
        std::optional<uint32_t> size;
    };

    size_t Offset(uint32_t va, size_t size) const;

    Options m_options;
    Bytes m_content;  // bytes from kContentRva on
    uint32_t m_vbHeaderVa = 0;
    uint32_t m_projectInfoVa = 0;
    uint32_t m_objectTableVa = 0;
    std::vector<ObjectData> m_objects;
    std::vector<uint32_t> m_forms;
    std::vector<uint32_t> m_formSizes;
    std::vector<ExternalData> m_externals;
    uint32_t m_importDescriptorsVa = 0;
    uint32_t m_firstThunkVa = 0;
    uint32_t m_guiTableVa = 0;
    uint32_t m_externalTableVa = 0;
    uint32_t m_objectArrayVa = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_sectionRanges;  // (rva, raw file offset) after Build
};

}  // namespace qm::test
