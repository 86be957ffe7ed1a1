#include "export/TypeLib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "analysis/ComponentHandlers.h"
#include "export/PeResource.h"
#include "export/SafeName.h"
#include "model/VBProgram.h"
#include "platform/MappedFile.h"

namespace qm {

namespace {

constexpr uint32_t kMsftMagic = 0x5446534D;  // "MSFT"
// The fixed header; a helpstring DLL offset follows it when the flag below is set.
constexpr size_t kMsftHeaderSize = 0x54;
constexpr uint32_t kMsftHelpDllFlag = 0x100;
// Segment directory: 15 entries of {offset, length, two reserved}; the GUID table is entry 5.
constexpr size_t kSegmentEntrySize = 16;
constexpr size_t kSegmentCount = 15;
constexpr size_t kTypeInfoSegment = 0;
constexpr size_t kRefSegment = 3;
constexpr size_t kGuidSegment = 5;
constexpr size_t kNameSegment = 7;
constexpr size_t kTypeDescSegment = 9;
constexpr size_t kLibraryNameAt = 0x38;  // header: the library's name, an offset in the name table
// No component carries a type library anywhere near this; larger files are not read.
constexpr uintmax_t kMaxComponentFileSize = 128u * 1024 * 1024;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    int error = 0;
    uint64_t size = 0;
    ReadRegularFile(path.string(), kMaxComponentFileSize, bytes, error, size);
    return bytes;
}

// Where the segment directory of a library in MSFT layout starts, after the header and
// the type-info offsets; false when it does not fit.
bool SegmentDirectory(ByteSpan bytes, size_t& at) {
    uint32_t magic = 0, varFlags = 0, typeInfoCount = 0;
    if (!bytes.ReadU32(0, magic) || magic != kMsftMagic || !bytes.ReadU32(20, varFlags) ||
        !bytes.ReadU32(32, typeInfoCount))
        return false;
    // 64-bit arithmetic: the count comes from the file.
    const uint64_t segments = kMsftHeaderSize + ((varFlags & kMsftHelpDllFlag) ? 4 : 0) + 4ull * typeInfoCount;
    if (segments + kSegmentEntrySize * kSegmentCount > bytes.size) return false;
    at = static_cast<size_t>(segments);
    return true;
}

// A segment of the directory as a checked sub-span: empty when it lies outside bytes.
ByteSpan Segment(ByteSpan bytes, size_t directory, size_t index) {
    uint32_t offset = 0, length = 0;
    if (!bytes.ReadU32(directory + kSegmentEntrySize * index, offset) ||
        !bytes.ReadU32(directory + kSegmentEntrySize * index + 4, length))
        return {};
    const uint8_t* p = bytes.At(offset, length);
    return p ? ByteSpan{p, length} : ByteSpan{};
}

// The type-info record and the function record, as far as members need them.
constexpr size_t kTypeInfoSize = 0x64;
constexpr size_t kTypeKindAt = 0x00;     // TYPEKIND in the low 4 bits
constexpr size_t kMemberBlockAt = 0x04;  // offset of the function and variable records
constexpr size_t kElementsAt = 0x18;     // functions in the low word, variables in the high
constexpr size_t kTypeGuidAt = 0x2C;     // offset in the GUID table, or -1
constexpr size_t kTypeFlagsAt = 0x30;
constexpr size_t kTypeNameAt = 0x34;     // offset in the name table
constexpr size_t kImplTypesAt = 0x54;    // coclass: offset of its first entry in the reference table
constexpr uint32_t kTypeKindMask = 0xF;
constexpr uint32_t kKindInterface = 3;
constexpr uint32_t kKindDispatch = 4;
constexpr uint32_t kKindCoclass = 5;
constexpr uint32_t kTypeFlagDual = 0x40;

constexpr size_t kFunctionVtableAt = 0x0C;  // INT16; the low bit is not part of the offset
constexpr size_t kFunctionKindsAt = 0x10;   // bits 3-6: INVOKEKIND; bit 14: the last parameter is the return value
constexpr size_t kFunctionArgsAt = 0x14;
constexpr size_t kFunctionRecordMin = 0x18;
constexpr uint32_t kFunctionHasRetval = 0x4000;

// A reference-table entry: the implemented type (its offset in the type-info table; an
// imported one has its low bit set), its IMPLTYPEFLAGS, custom data, the next entry.
constexpr size_t kRefEntrySize = 16;
constexpr uint32_t kImplDefault = 1;
constexpr uint32_t kImplSource = 2;

// A name-table entry: three words, the low byte of the third the name's length, then the name.
constexpr size_t kNameIntroSize = 12;
constexpr size_t kNameLengthAt = 8;

// A parameter record at the end of a function record: its type, its name, its PARAMFLAGS.
constexpr size_t kParamRecordSize = 12;
// Parameters kept of one event: a Visual Basic procedure takes at most 60.
constexpr size_t kMaxEventParams = 64;
// A type: negative, a base VARTYPE in the low bits; else an offset in the type
// descriptions, each four 16-bit words: the VARTYPE, then (a pointer) the pointed type,
// as a base VARTYPE when the fourth word is negative, or (a user-defined type) its
// type-info offset in the third and fourth.
constexpr size_t kTypeDescSize = 8;
constexpr uint16_t kVtPtr = 26;
constexpr uint16_t kVtUserDefined = 29;
constexpr uint16_t kVarTypeMask = 0xFFF;

bool IsIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The name at offset of the name table, or empty when it cannot be read.
std::string_view NameAt(ByteSpan names, uint32_t offset) {
    const uint8_t* intro = names.At(offset, kNameIntroSize);
    if (!intro) return {};
    const size_t length = LoadU32(intro + kNameLengthAt) & 0xFF;
    // The intro lies inside names, so its end does not wrap.
    const uint8_t* p = names.At(size_t{offset} + kNameIntroSize, length);
    return p ? std::string_view(reinterpret_cast<const char*>(p), length) : std::string_view();
}

// The functions of the type info whose record is at info, in vtable order; budget counts
// the function records every type info may still read.
std::vector<ComponentMember> Functions(ByteSpan bytes, ByteSpan names, ByteSpan info, size_t& budget) {
    std::vector<ComponentMember> members;
    uint32_t block = 0, elements = 0, recordsLength = 0;
    if (!info.ReadU32(kMemberBlockAt, block) || !info.ReadU32(kElementsAt, elements) ||
        !bytes.ReadU32(block, recordsLength))
        return members;
    const size_t functions = elements & 0xFFFF;
    const size_t variables = elements >> 16;
    // The records, then one member id and one name offset per function and variable.
    const uint8_t* records = bytes.At(size_t{block} + 4, recordsLength);
    const uint8_t* nameOffsets = records ? bytes.At(size_t{block} + 4 + recordsLength + 4 * (functions + variables),
                                                    4 * functions)
                                         : nullptr;
    const uint8_t* memberIds = records ? bytes.At(size_t{block} + 4 + recordsLength, 4 * functions) : nullptr;
    if (!nameOffsets || !memberIds) return members;
    const ByteSpan recordSpan{records, recordsLength};
    size_t at = 0;
    for (size_t i = 0; i < functions && budget > 0 && members.size() < kMaxInterfaceFunctions; ++i, --budget) {
        uint32_t head = 0, kinds = 0;
        uint16_t vtable = 0, args = 0;
        const size_t length = recordSpan.ReadU32(at, head) ? head & 0xFFFF : 0;
        if (length < kFunctionRecordMin || !recordSpan.At(at, length)) break;  // the next record cannot be found
        recordSpan.ReadU16(at + kFunctionVtableAt, vtable);
        recordSpan.ReadU32(at + kFunctionKindsAt, kinds);
        recordSpan.ReadU16(at + kFunctionArgsAt, args);
        at += length;
        const uint32_t invoke = (kinds >> 3) & 0xF;
        if ((vtable & 0x8000) || (invoke != 1 && invoke != 2 && invoke != 4 && invoke != 8)) continue;
        const std::string_view name = NameAt(names, LoadU32(nameOffsets + 4 * i));
        if (!IsIdentifier(name)) continue;
        ComponentMember m;
        m.vtableOffset = static_cast<uint16_t>(vtable & ~1u);
        m.memberId = static_cast<int32_t>(LoadU32(memberIds + 4 * i));
        m.invokeKind = static_cast<InvokeKind>(invoke);
        m.paramCount = (kinds & kFunctionHasRetval) && args > 0 ? static_cast<uint16_t>(args - 1) : args;
        m.name = name;
        members.push_back(std::move(m));
    }
    // One member per offset, the first record's.
    std::stable_sort(members.begin(), members.end(),
                     [](const ComponentMember& a, const ComponentMember& b) { return a.vtableOffset < b.vtableOffset; });
    members.erase(std::unique(members.begin(), members.end(),
                              [](const ComponentMember& a, const ComponentMember& b) {
                                  return a.vtableOffset == b.vtableOffset;
                              }),
                  members.end());
    return members;
}

// The Visual Basic name of a base VARTYPE.
std::string_view BaseTypeName(uint16_t vt) {
    switch (vt) {
        case 2: case 18: return "Integer";
        case 3: case 10: case 19: case 22: case 23: case 25: return "Long";
        case 4: return "Single";
        case 5: return "Double";
        case 6: return "Currency";
        case 7: return "Date";
        case 8: case 30: case 31: return "String";
        case 9: return "Object";
        case 11: return "Boolean";
        case 13: return "IUnknown";
        case 16: case 17: return "Byte";
        default: return "Variant";
    }
}

// What a library's events need to read their parameters' types.
struct EventLibrary {
    ByteSpan bytes, names, infos, typeDescs;
    std::string_view libraryName;
    size_t count = 0;  // type infos
};

// The Visual Basic type of a parameter's type, and whether it is passed by value. A type
// of another library (imported: stdole's OLE_XPOS_PIXELS, say) is not named here: Variant.
std::string ParamType(const EventLibrary& lib, int32_t type, bool& byVal) {
    byVal = true;
    if (type < 0) return std::string(BaseTypeName(static_cast<uint16_t>(type) & kVarTypeMask));
    uint16_t td[4] = {};
    // Pointers (the first makes a parameter by reference; an object is passed as one
    // pointer by value), then what they point at.
    for (int pointers = 0; pointers < 3; ++pointers) {
        for (size_t w = 0; w < 4; ++w)
            if (!lib.typeDescs.ReadU16(static_cast<size_t>(type) + 2 * w, td[w])) return "Variant";
        const uint16_t vt = td[0] & kVarTypeMask;
        if (vt == kVtUserDefined) {
            const uint32_t href = td[2] | (uint32_t{td[3]} << 16);
            uint32_t kind = 0, nameOffset = 0;
            if ((href & 1) || href % kTypeInfoSize != 0 || href / kTypeInfoSize >= lib.count ||
                !lib.infos.ReadU32(href + kTypeKindAt, kind) || !lib.infos.ReadU32(href + kTypeNameAt, nameOffset))
                return "Variant";
            kind &= kTypeKindMask;
            const bool object = kind == kKindInterface || kind == kKindDispatch || kind == kKindCoclass;
            byVal = pointers == (object ? 1 : 0);
            const std::string_view name = NameAt(lib.names, nameOffset);
            if (!IsIdentifier(name)) return "Variant";
            return IsIdentifier(lib.libraryName) ? std::string(lib.libraryName) + "." + std::string(name)
                                                 : std::string(name);
        }
        if (vt != kVtPtr) return std::string(BaseTypeName(vt));
        byVal = false;
        if (static_cast<int16_t>(td[3]) < 0) return std::string(BaseTypeName(td[2] & kVarTypeMask));
        type = td[2];
    }
    return "Variant";
}

// The events of a source interface, in the order of its function records; budget counts
// the function records every type info may still read. An event whose name cannot be
// read keeps an empty name (its slot stays where it is).
std::vector<ComponentEvent> Events(const EventLibrary& lib, ByteSpan info, size_t& budget) {
    std::vector<ComponentEvent> events;
    uint32_t block = 0, elements = 0, recordsLength = 0;
    if (!info.ReadU32(kMemberBlockAt, block) || !info.ReadU32(kElementsAt, elements) ||
        !lib.bytes.ReadU32(block, recordsLength))
        return events;
    const size_t functions = elements & 0xFFFF;
    const size_t variables = elements >> 16;
    const uint8_t* records = lib.bytes.At(size_t{block} + 4, recordsLength);
    const uint8_t* nameOffsets =
        records ? lib.bytes.At(size_t{block} + 4 + recordsLength + 4 * (functions + variables), 4 * functions)
                : nullptr;
    if (!nameOffsets) return events;
    const ByteSpan recordSpan{records, recordsLength};
    size_t at = 0;
    for (size_t i = 0; i < functions && budget > 0 && events.size() < kMaxInterfaceFunctions; ++i, --budget) {
        uint32_t head = 0;
        uint16_t args = 0;
        const size_t length = recordSpan.ReadU32(at, head) ? head & 0xFFFF : 0;
        if (length < kFunctionRecordMin || !recordSpan.At(at, length)) break;
        recordSpan.ReadU16(at + kFunctionArgsAt, args);
        ComponentEvent& e = events.emplace_back();
        const std::string_view name = NameAt(lib.names, LoadU32(nameOffsets + 4 * i));
        if (IsIdentifier(name)) e.name = name;
        // The parameter records end the function record. Each parameter read counts against
        // the budget too: a hostile library could point many classes at one interface of
        // records with thousands of parameters.
        if (args <= kMaxEventParams && size_t{args} * kParamRecordSize <= length - kFunctionRecordMin &&
            args < budget) {
            budget -= args;
            for (size_t a = 0; a < args; ++a) {
                const size_t p = at + length - kParamRecordSize * (args - a);
                uint32_t type = 0, paramName = 0;
                recordSpan.ReadU32(p, type);
                recordSpan.ReadU32(p + 4, paramName);
                ComponentEventParam param;
                const std::string_view text = NameAt(lib.names, paramName);
                param.name = IsIdentifier(text) ? std::string(text) : "Param" + std::to_string(a + 1);
                param.type = ParamType(lib, static_cast<int32_t>(type), param.byVal);
                e.params.push_back(std::move(param));
            }
        }
        at += length;
    }
    return events;
}

}  // namespace

bool ReadMsftInterfaces(ByteSpan bytes, ComponentInterfaces& interfaces) {
    size_t budget = kMaxTypeLibFunctions;
    return ReadMsftInterfaces(bytes, interfaces, budget);
}

bool ReadMsftInterfaces(ByteSpan bytes, ComponentInterfaces& interfaces, size_t& budget) {
    size_t directory = 0;
    uint32_t declared = 0;
    if (!SegmentDirectory(bytes, directory) || !bytes.ReadU32(32, declared)) return false;
    const ByteSpan infos = Segment(bytes, directory, kTypeInfoSegment);
    const ByteSpan refs = Segment(bytes, directory, kRefSegment);
    const ByteSpan guids = Segment(bytes, directory, kGuidSegment);
    const ByteSpan names = Segment(bytes, directory, kNameSegment);
    const size_t count = std::min<size_t>(declared, infos.size / kTypeInfoSize);
    auto info = [&](size_t i) { return ByteSpan{infos.data + i * kTypeInfoSize, kTypeInfoSize}; };

    // The classes' default interfaces give the names the interfaces are known by; their
    // default source interfaces, their events.
    std::vector<std::string_view> classNames(count);
    std::vector<std::pair<std::string_view, size_t>> sources;  // class name, source interface
    size_t implBudget = kMaxTypeLibImplTypes;
    for (size_t i = 0; i < count; ++i) {
        uint32_t kind = 0, entry = 0, nameOffset = 0;
        if (!info(i).ReadU32(kTypeKindAt, kind) || (kind & kTypeKindMask) != kKindCoclass ||
            !info(i).ReadU32(kImplTypesAt, entry) || !info(i).ReadU32(kTypeNameAt, nameOffset))
            continue;
        const std::string_view name = NameAt(names, nameOffset);
        for (; entry != UINT32_MAX && implBudget > 0; --implBudget) {
            uint32_t type = 0, flags = 0, next = 0;
            if (!refs.At(entry, kRefEntrySize)) break;
            refs.ReadU32(entry, type);
            refs.ReadU32(size_t{entry} + 4, flags);
            refs.ReadU32(size_t{entry} + 12, next);
            const size_t index = type / kTypeInfoSize;
            if ((flags & (kImplDefault | kImplSource)) == kImplDefault && type % kTypeInfoSize == 0 &&
                index < count && classNames[index].empty())
                classNames[index] = name;
            if ((flags & (kImplDefault | kImplSource)) == (kImplDefault | kImplSource) &&
                type % kTypeInfoSize == 0 && index < count && IsIdentifier(name))
                sources.emplace_back(name, index);
            entry = next;
        }
    }

    for (size_t i = 0; i < count && budget > 0; ++i) {
        uint32_t kind = 0, flags = 0, guidOffset = 0, nameOffset = 0;
        info(i).ReadU32(kTypeKindAt, kind);
        info(i).ReadU32(kTypeFlagsAt, flags);
        info(i).ReadU32(kTypeGuidAt, guidOffset);
        info(i).ReadU32(kTypeNameAt, nameOffset);
        kind &= kTypeKindMask;
        // A dispinterface that is not dual is only reached through IDispatch: its records
        // carry no vtable offset that code calls.
        if (kind != kKindInterface && !(kind == kKindDispatch && (flags & kTypeFlagDual))) continue;
        const uint8_t* guid = guids.At(guidOffset, 16);
        if (!guid) continue;
        InterfaceId iid;
        std::copy(guid, guid + 16, iid.begin());
        if (interfaces.count(iid)) continue;
        const bool isDefault = IsIdentifier(classNames[i]);
        const std::string_view className = isDefault ? classNames[i] : NameAt(names, nameOffset);
        if (!IsIdentifier(className)) continue;
        std::vector<ComponentMember> members = Functions(bytes, names, info(i), budget);
        if (members.empty()) continue;
        interfaces.emplace(iid, ComponentInterface{std::string(className), std::move(members)});
        if (isDefault) interfaces.defaults.emplace(className, iid);
    }

    uint32_t libraryName = 0;
    bytes.ReadU32(kLibraryNameAt, libraryName);
    const EventLibrary lib{bytes, names, infos, Segment(bytes, directory, kTypeDescSegment),
                           NameAt(names, libraryName), count};
    for (const auto& [className, source] : sources) {
        if (budget == 0) break;
        std::string key = IsIdentifier(lib.libraryName) ? std::string(lib.libraryName) + "." : std::string();
        key += className;
        if (interfaces.events.count(key)) continue;
        std::vector<ComponentEvent> events = Events(lib, info(source), budget);
        if (!events.empty()) interfaces.events.emplace(std::move(key), std::move(events));
    }
    return true;
}

// A file is a bare type library or a PE file carrying one as its TYPELIB resource.
template <class Read>
bool BareOrResource(ByteSpan file, Read read) {
    if (read(file)) return true;
    ByteSpan resource;
    return FindPeResource(file, "TYPELIB", resource) && read(resource);
}

bool ReadTypeLibInterfaces(ByteSpan file, ComponentInterfaces& interfaces, size_t& budget) {
    return BareOrResource(file, [&](ByteSpan bytes) { return ReadMsftInterfaces(bytes, interfaces, budget); });
}

bool ReadMsftAttr(ByteSpan bytes, TypeLibAttr& attr) {
    size_t directory = 0;
    uint32_t posGuid = 0, lcid = 0, version = 0;
    if (!SegmentDirectory(bytes, directory) || !bytes.ReadU32(8, posGuid) || !bytes.ReadU32(12, lcid) ||
        !bytes.ReadU32(24, version))
        return false;
    const uint8_t* guid = Segment(bytes, directory, kGuidSegment).At(posGuid, 16);
    if (!guid) return false;
    attr.guid = ReadClassId(guid);
    attr.lcid = lcid;
    attr.wMajorVerNum = static_cast<uint16_t>(version & 0xFFFF);
    attr.wMinorVerNum = static_cast<uint16_t>(version >> 16);
    return true;
}

bool ReadTypeLibAttr(ByteSpan file, TypeLibAttr& attr) {
    return BareOrResource(file, [&](ByteSpan bytes) { return ReadMsftAttr(bytes, attr); });
}

std::string ObjectLine(const TypeLibAttr& attr, std::string_view fileName) {
    const ClassId& g = attr.guid;
    char head[96];
    std::snprintf(head, sizeof head, "Object=\"{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}#%i.%i#0\"; ",
                  g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7], attr.wMajorVerNum, attr.wMinorVerNum);
    // The file name is the program's: quoted as every text of the file is.
    return head + QuotedText(fileName) + "\r\n";
}

std::vector<std::filesystem::path> SplitSearchPath(std::string_view list) {
    std::vector<std::filesystem::path> folders;
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view part = list.substr(0, colon);
        if (!part.empty()) folders.emplace_back(std::string(part));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return folders;
}

TypeLibLoader TypeLibLoader::ForProgram(const std::string& programPath, std::string_view searchPath) {
    std::vector<std::filesystem::path> folders;
    std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    folders.push_back(folder.empty() ? std::filesystem::path(".") : folder);
    for (auto& f : SplitSearchPath(searchPath)) folders.push_back(std::move(f));
    if (const char* env = std::getenv("QUILLMARSH_TYPELIB_PATH"))
        for (auto& f : SplitSearchPath(env)) folders.push_back(std::move(f));
    return TypeLibLoader(std::move(folders));
}

const TypeLibLoader::FolderIndex& TypeLibLoader::IndexOf(size_t folder) const {
    std::error_code ec;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(m_folders[folder], ec);
    const auto known = m_indexes.find(folder);
    if (known != m_indexes.end() && !ec && known->second.changed == changed) return known->second;
    FolderIndex& index = m_indexes[folder];
    index = FolderIndex{changed, {}};
    if (ec) return index;  // no folder there (yet): looked at again next time
    for (std::filesystem::directory_iterator it(m_folders[folder], ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string upper = it->path().filename().string();
        for (char& c : upper) c = AsciiUpper(c);
        index.files[std::move(upper)].push_back(it->path());
    }
    return index;
}

std::optional<std::filesystem::path> TypeLibLoader::FindComponent(std::string_view fileName) const {
    // Only the base name counts, whichever separator the program used.
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") return std::nullopt;
    std::string upper(base);
    for (char& c : upper) c = AsciiUpper(c);
    for (size_t folder = 0; folder < m_folders.size(); ++folder) {
        const auto& files = IndexOf(folder).files;
        const auto spellings = files.find(upper);
        if (spellings == files.end()) continue;
        // Several spellings of one name: the exact one wins, else the first in order.
        for (const std::filesystem::path& path : spellings->second)
            if (path.filename().string() == base) return path;
        return *std::min_element(spellings->second.begin(), spellings->second.end());
    }
    return std::nullopt;
}

std::optional<std::pair<uint64_t, uint64_t>> TypeLibLoader::Identity(std::string_view fileName) const {
    const std::optional<std::filesystem::path> found = FindComponent(fileName);
    struct stat st {};
    if (!found || ::stat(found->c_str(), &st) != 0) return std::nullopt;
    return std::pair{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

TypeLibLoader::FileRead* TypeLibLoader::ReadOf(std::string_view fileName, std::filesystem::path& path) const {
    const std::optional<std::filesystem::path> found = FindComponent(fileName);
    struct stat st {};
    if (!found || ::stat(found->c_str(), &st) != 0) return nullptr;
    path = *found;
    return &m_reads[{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}];
}

bool TypeLibLoader::LoadInterfaces(std::string_view fileName, ComponentInterfaces& interfaces, size_t& budget) const {
    std::filesystem::path path;
    FileRead* read = ReadOf(fileName, path);
    if (!read) return false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const ByteSpan span{bytes.data(), bytes.size()};
    // The attributes come with the bytes: an export asks for them next.
    if (!read->attrRead) {
        read->attrRead = true;
        read->attrFound = ReadTypeLibAttr(span, read->attr);
    }
    return ReadTypeLibInterfaces(span, interfaces, budget);
}

void LoadComponentInterfaces(CVBProgram& program, const TypeLibLoader& loader) {
    std::set<std::pair<uint64_t, uint64_t>> read;
    size_t budget = kMaxTypeLibFunctions;
    for (const ComponentEntry& component : program.m_components) {
        const auto identity = loader.Identity(component.fileName);
        if (identity && read.insert(*identity).second)
            loader.LoadInterfaces(component.fileName, program.m_componentInterfaces, budget);
    }
    // The libraries name the events of their controls' handlers.
    if (!program.m_componentInterfaces.events.empty()) NameComponentHandlers(program);
}

bool TypeLibLoader::LoadTypeLib(std::string_view fileName, TypeLibAttr& attr) const {
    std::filesystem::path path;
    FileRead* read = ReadOf(fileName, path);
    if (!read) return false;
    if (!read->attrRead) {
        read->attrRead = true;
        const std::vector<uint8_t> bytes = ReadWholeFile(path);
        read->attrFound = ReadTypeLibAttr({bytes.data(), bytes.size()}, read->attr);
    }
    if (read->attrFound) attr = read->attr;
    return read->attrFound;
}

}  // namespace qm
