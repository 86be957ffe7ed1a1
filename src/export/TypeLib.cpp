#include "export/TypeLib.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "export/PeResource.h"
#include "export/SafeName.h"

namespace qm {

namespace {

constexpr uint32_t kMsftMagic = 0x5446534D;  // "MSFT"
// The fixed header; a helpstring DLL offset follows it when the flag below is set.
constexpr size_t kMsftHeaderSize = 0x54;
constexpr uint32_t kMsftHelpDllFlag = 0x100;
// Segment directory: 15 entries of {offset, length, two reserved}; the GUID table is entry 5.
constexpr size_t kSegmentEntrySize = 16;
constexpr size_t kSegmentCount = 15;
constexpr size_t kGuidSegment = 5;
// No component carries a type library anywhere near this; larger files are not read.
constexpr uintmax_t kMaxComponentFileSize = 128u * 1024 * 1024;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxComponentFileSize) return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
    return bytes;
}

}  // namespace

bool ReadMsftAttr(ByteSpan bytes, TypeLibAttr& attr) {
    uint32_t magic = 0, posGuid = 0, lcid = 0, varFlags = 0, version = 0, typeInfoCount = 0;
    if (!bytes.ReadU32(0, magic) || magic != kMsftMagic) return false;
    if (!bytes.ReadU32(8, posGuid) || !bytes.ReadU32(12, lcid) || !bytes.ReadU32(20, varFlags) ||
        !bytes.ReadU32(24, version) || !bytes.ReadU32(32, typeInfoCount))
        return false;
    // The type-info offsets follow the header; the segment directory follows them.
    // 64-bit arithmetic: the count comes from the file.
    uint64_t segments = kMsftHeaderSize + ((varFlags & kMsftHelpDllFlag) ? 4 : 0) + 4ull * typeInfoCount;
    if (segments + kSegmentEntrySize * kSegmentCount > bytes.size) return false;
    uint32_t guidOffset = 0, guidLength = 0;
    const size_t guidEntry = static_cast<size_t>(segments) + kSegmentEntrySize * kGuidSegment;
    if (!bytes.ReadU32(guidEntry, guidOffset) || !bytes.ReadU32(guidEntry + 4, guidLength)) return false;
    if (posGuid > guidLength || guidLength - posGuid < 16) return false;
    const uint8_t* guid = bytes.At(static_cast<size_t>(guidOffset) + posGuid, 16);
    if (!guid) return false;
    attr.guid = ReadClassId(guid);
    attr.lcid = lcid;
    attr.wMajorVerNum = static_cast<uint16_t>(version & 0xFFFF);
    attr.wMinorVerNum = static_cast<uint16_t>(version >> 16);
    return true;
}

bool ReadTypeLibAttr(ByteSpan file, TypeLibAttr& attr) {
    if (ReadMsftAttr(file, attr)) return true;
    ByteSpan resource;
    return FindPeResource(file, "TYPELIB", resource) && ReadMsftAttr(resource, attr);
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

std::optional<std::filesystem::path> TypeLibLoader::FindComponent(std::string_view fileName) const {
    // Only the base name counts, whichever separator the program used.
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") return std::nullopt;
    for (const std::filesystem::path& folder : m_folders) {
        std::error_code ec;
        std::optional<std::filesystem::path> match;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!EqualsIgnoringCase(name, base)) continue;
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            // Several spellings of one name: the exact one wins, else the first in order.
            if (name == base) return it->path();
            if (!match || it->path() < *match) match = it->path();
        }
        if (match) return match;
    }
    return std::nullopt;
}

bool TypeLibLoader::LoadTypeLib(std::string_view fileName, TypeLibAttr& attr) const {
    const std::optional<std::filesystem::path> path = FindComponent(fileName);
    if (!path) return false;
    const std::vector<uint8_t> bytes = ReadWholeFile(*path);
    return ReadTypeLibAttr({bytes.data(), bytes.size()}, attr);
}

}  // namespace qm
