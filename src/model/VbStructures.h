// The on-disk layouts of the PE headers and of the VB runtime structures that the
// model reads. Only the fields that are read are named; the rest is padding. Each
// struct is packed (alignment 1), so a pointer into the image may point at any byte,
// and each carries the size the reader checks before handing out a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

#pragma pack(push, 1)

// ---- PE ----

struct ImageDataDirectory {
    uint32_t VirtualAddress;
    uint32_t Size;
};

// The file header and the PE32 optional header that follow the "PE\0\0" signature.
struct PeHeaders {
    uint32_t Signature;
    uint16_t Machine;
    uint16_t NumberOfSections;
    uint32_t TimeDateStamp;
    uint32_t PointerToSymbolTable;
    uint32_t NumberOfSymbols;
    uint16_t SizeOfOptionalHeader;
    uint16_t Characteristics;
    // optional header (PE32)
    uint16_t Magic;
    uint8_t pad0[14];
    uint32_t AddressOfEntryPoint;
    uint8_t pad1[8];
    uint32_t ImageBase;
    uint8_t pad2[24];
    uint32_t SizeOfImage;
    uint8_t pad3[36];
    ImageDataDirectory DataDirectory[16];
};
static_assert(sizeof(PeHeaders) == 248);
static_assert(offsetof(PeHeaders, AddressOfEntryPoint) == 4 + 20 + 16);
static_assert(offsetof(PeHeaders, ImageBase) == 4 + 20 + 28);
static_assert(offsetof(PeHeaders, SizeOfImage) == 4 + 20 + 56);
static_assert(offsetof(PeHeaders, DataDirectory) == 4 + 20 + 96);

inline constexpr uint16_t kImageFileDll = 0x2000;
inline constexpr int kDirectoryExport = 0;
inline constexpr int kDirectoryImport = 1;
inline constexpr int kDirectoryResource = 2;
inline constexpr int kDirectoryBoundImport = 11;

struct SectionHeader {
    char Name[8];
    uint32_t VirtualSize;
    uint32_t VirtualAddress;
    uint32_t SizeOfRawData;
    uint32_t PointerToRawData;
    uint8_t pad[16];
};
static_assert(sizeof(SectionHeader) == 40);

struct ImportDescriptor {
    uint32_t OriginalFirstThunk;
    uint32_t TimeDateStamp;
    uint32_t ForwarderChain;
    uint32_t Name;
    uint32_t FirstThunk;
};
static_assert(sizeof(ImportDescriptor) == 20);

struct BoundImportDescriptor {
    uint32_t TimeDateStamp;
    uint16_t OffsetModuleName;
    uint16_t NumberOfModuleForwarderRefs;
};
static_assert(sizeof(BoundImportDescriptor) == 8);

struct ExportDirectory {
    uint8_t pad[16];
    uint32_t Base;
    uint32_t NumberOfFunctions;
    uint32_t NumberOfNames;
    uint32_t AddressOfFunctions;
    uint32_t AddressOfNames;
    uint32_t AddressOfNameOrdinals;
};
static_assert(sizeof(ExportDirectory) == 40);

// ---- VB runtime structures ----

struct VbHeader {
    char signature[4];
    uint8_t pad0[0x20];
    uint32_t dwLCID;           // 0x24: language of the project
    uint8_t pad1[4];
    uint32_t lpSubMain;        // 0x2C
    uint32_t lpProjectInfo;    // 0x30
    uint8_t pad2[0x10];
    uint16_t wFormCount;       // 0x44
    uint16_t wExternalCount;   // 0x46
    uint8_t pad3[4];
    uint32_t lpGuiTable;       // 0x4C
    uint32_t lpExternalTable;  // 0x50
    uint32_t lpComRegData;     // 0x54
    uint8_t pad4[4];
    uint32_t bszTitle;         // 0x5C
    uint32_t bszHelpFile;      // 0x60
    uint32_t bszProjectName;   // 0x64
};
static_assert(sizeof(VbHeader) == 0x68);
static_assert(offsetof(VbHeader, lpSubMain) == 0x2C);
static_assert(offsetof(VbHeader, wFormCount) == 0x44);
static_assert(offsetof(VbHeader, lpGuiTable) == 0x4C);
static_assert(offsetof(VbHeader, bszProjectName) == 0x64);

struct ProjectInfo {
    uint8_t pad0[4];
    uint32_t lpObjectTable;  // 0x04
    uint8_t pad1[0x18];
    uint32_t lpNativeCode;   // 0x20
};
static_assert(sizeof(ProjectInfo) == 0x24);
static_assert(offsetof(ProjectInfo, lpNativeCode) == 0x20);

struct ObjectTable {
    uint8_t pad0[0x2A];
    uint16_t wTotalObjects;  // 0x2A
    uint8_t pad1[4];
    uint32_t lpObjectArray;  // 0x30
};
static_assert(sizeof(ObjectTable) == 0x34);
static_assert(offsetof(ObjectTable, lpObjectArray) == 0x30);

struct ObjectDescriptor {
    uint32_t lpObjectInfo;  // 0x00
    uint8_t pad0[0x14];
    uint32_t lpszObjectName;  // 0x18: the object's own name
    uint32_t dwMethodCount;   // 0x1C: entries of lpMethodNames
    uint32_t lpMethodNames;   // 0x20: VA of one name VA per method slot, 0 for a slot without a name
    uint8_t pad1[4];
    uint32_t fObjectType;   // 0x28
    uint8_t pad2[4];
};
static_assert(sizeof(ObjectDescriptor) == 0x30);
static_assert(offsetof(ObjectDescriptor, lpszObjectName) == 0x18);
static_assert(offsetof(ObjectDescriptor, lpMethodNames) == 0x20);
static_assert(offsetof(ObjectDescriptor, fObjectType) == 0x28);

struct ObjectInfo {
    uint8_t pad0[0x0C];
    uint32_t lpPrivateObject; // 0x0C
    uint8_t pad0b[0x0C];
    uint32_t lpObjectData;    // 0x1C: the object's variables; a form's own instance is at +8
    uint16_t wMethodCount;    // 0x20: entries of lpMethods
    uint8_t pad1[2];
    uint32_t lpMethods;       // 0x24: P-code: VA of one ProcDescriptor VA per method slot
    uint16_t wConstantCount;  // 0x28
    uint8_t pad2[0x0A];
    uint32_t lpConstants;     // 0x34
};
static_assert(sizeof(ObjectInfo) == 0x38);
static_assert(offsetof(ObjectInfo, lpMethods) == 0x24);
static_assert(offsetof(ObjectInfo, lpConstants) == 0x34);
static_assert(offsetof(ObjectInfo, lpPrivateObject) == 0x0C);
static_assert(offsetof(ObjectInfo, lpObjectData) == 0x1C);

// The private part of an object: how its own interface is laid out.
struct PrivateObjectInfo {
    uint8_t pad0[0x10];
    uint16_t wVarCount;      // 0x10: the object's module-level variables
    uint8_t pad1[6];
    uint32_t lpMethodInfos;  // 0x18: VA of one PrivateMethodInfo VA per method slot, 0 for a private one
    uint8_t pad2[4];
    uint32_t lpVarInfos;     // 0x20: VA of one PrivateVarInfo VA per variable, 0 for a private one
};
static_assert(sizeof(PrivateObjectInfo) == 0x24);
static_assert(offsetof(PrivateObjectInfo, lpMethodInfos) == 0x18);
static_assert(offsetof(PrivateObjectInfo, lpVarInfos) == 0x20);

// A public variable's record. Its accessors follow one another in the object's interface
// from wVtableOffset on: Get, Let, and for a Variant or an object Set.
struct PrivateVarInfo {
    uint32_t lpszName;       // 0x00
    uint8_t pad0[0x0E];
    uint16_t wVtableOffset;  // 0x12
    uint8_t pad1[4];
    uint32_t dwType;         // 0x18: 0F a Variant, 13 an Object, 1D an object of a named class
};
static_assert(sizeof(PrivateVarInfo) == 0x1C);
static_assert(offsetof(PrivateVarInfo, wVtableOffset) == 0x12);

// The first words of a method slot's record. wFlags: bits 0-1 how it is called (0 a method,
// 1 Property Get, 2 Property Let), bits 2-7 its parameter count with a function's result,
// bit 8 it returns a value. wVtableOffset: bit 0 set for a member of the object's own
// interface, whose method offset is the rest (a handler of a WithEvents variable's events
// has bit 0 clear).
struct PrivateMethodInfo {
    uint16_t wFlags;         // 0x00
    uint16_t wVtableOffset;  // 0x02
};
static_assert(sizeof(PrivateMethodInfo) == 4);

struct OptionalObjectInfo {
    uint8_t pad0[0x1C];
    uint32_t lpInterfaceIds;    // 0x1C: VA of the VAs of the object's interface identifiers, its own first
    int32_t dwControlCount;     // 0x20
    uint32_t lpControls;        // 0x24
    uint8_t pad1[2];
    uint16_t wMethodSlotBase;   // 0x2A
    uint8_t pad2[4];
    uint32_t lpMethodTable;     // 0x30
};
static_assert(sizeof(OptionalObjectInfo) == 0x34);
static_assert(offsetof(OptionalObjectInfo, wMethodSlotBase) == 0x2A);
static_assert(offsetof(OptionalObjectInfo, lpInterfaceIds) == 0x1C);

struct ControlInfo {
    uint8_t pad0[2];
    uint16_t wEventCount;    // 0x02
    uint8_t pad1[4];
    uint32_t lpGuid;         // 0x08
    uint16_t wIndex;         // 0x0C
    uint8_t pad2[0x0A];
    uint32_t lpEventTable;   // 0x18
    uint8_t pad3[4];
    uint32_t lpszName;       // 0x20
    uint8_t pad4[4];
};
static_assert(sizeof(ControlInfo) == 0x28);
static_assert(offsetof(ControlInfo, lpEventTable) == 0x18);
static_assert(offsetof(ControlInfo, lpszName) == 0x20);

inline constexpr uint32_t kEventTableHandlers = 0x18;  // offset of the first handler VA

inline constexpr uint32_t kPCodeStubProcOffset = 0x0A;   // EventStub: VA of the ProcDescriptor
inline constexpr uint32_t kNativeStubDispOffset = 0x09;  // EventStub: rel32 of the handler
inline constexpr uint32_t kNativeStubDispBase = 0x0D;

struct ProcDescriptor {
    uint32_t lpObjectInfo;  // 0x00
    uint8_t pad0[4];
    uint16_t wCodeSize;     // 0x08
};
static_assert(sizeof(ProcDescriptor) == 0x0A);

struct DeclareInfo {
    uint32_t lpszLibrary;
    uint32_t lpszFunction;
};
static_assert(sizeof(DeclareInfo) == 8);

struct GuiTableEntry {
    uint8_t pad0[0x24];
    uint32_t dwObjectIndex;  // 0x24: the form's object in the object table
    uint32_t fFormFlags;     // 0x28
    uint8_t pad1[0x14];
    uint32_t dwFormDataSize;  // 0x40: the FormData block's bytes, its header included
    uint8_t pad2a[4];
    uint32_t lpFormData;     // 0x48
    uint8_t pad2[4];
};
// Set in the start-up form's entry (one per program; none when it starts from Sub Main or
// is a DLL or control): on every sample with its project file, exactly the entry of the
// project's Startup= form carries it.
inline constexpr uint32_t kGuiStartupForm = 0x10;
static_assert(sizeof(GuiTableEntry) == 0x50);

static_assert(offsetof(GuiTableEntry, dwFormDataSize) == 0x40);

inline constexpr uint32_t kFormDataHeaderSize = 0x5D;
// The header's last field (at 0x59) holds the block's size less 0x59: the bytes from that
// field on. Every sample's blocks agree with their GUI table entries on it.
inline constexpr uint32_t kFormDataSizeField = 0x59;

struct ExternalComponent {
    uint32_t dwSize;            // 0x00
    uint8_t pad0[0x24];
    uint32_t bszFileName;       // 0x28
    uint32_t bszControlClass;   // 0x2C
};
static_assert(sizeof(ExternalComponent) == 0x30);

struct ComRegData {
    uint8_t pad0[0x0C];
    uint32_t bszDescription;  // 0x0C
};
static_assert(sizeof(ComRegData) == 0x10);

#pragma pack(pop)

}  // namespace qm
