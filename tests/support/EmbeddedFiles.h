// Small well-formed files of the kinds a program embeds or names, shared by the tests
// and the fuzz seeds: a bitmap, metafiles written record by record, a type library, and
// a component carrying one as a resource.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bytes.h"

namespace qm::test {

// Little-endian values written at an offset, growing the bytes as needed.
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    StoreU32(b.data() + at, v);
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    StoreU16(b.data() + at, v);
}

// Little-endian values appended.
inline void Add16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void Add32(std::vector<uint8_t>& b, int64_t v) {
    Add16(b, static_cast<int>(v & 0xFFFF));
    Add16(b, static_cast<int>((v >> 16) & 0xFFFF));
}

// A bitmap file of one bit a pixel: file and info headers and the two palette entries.
inline std::vector<uint8_t> Bitmap(int32_t width, int32_t height) {
    std::vector<uint8_t> b = {'B', 'M'};
    for (int64_t v : {62, 0, 62, 40}) Add32(b, v);
    Add32(b, static_cast<uint32_t>(width));
    Add32(b, static_cast<uint32_t>(height));
    Add32(b, 0x00010001);  // one plane, one bit a pixel
    b.resize(62, 0);
    return b;
}

// A WMF record: size in words, function, 16-bit parameters.
inline void Wmf(std::vector<uint8_t>& b, int function, const std::vector<int>& words,
                const std::vector<uint8_t>& tail = {}) {
    Add32(b, 3 + static_cast<int64_t>(words.size()) + static_cast<int64_t>(tail.size() + 1) / 2);
    Add16(b, function);
    for (int w : words) Add16(b, w);
    b.insert(b.end(), tail.begin(), tail.end());
    if (tail.size() % 2) b.push_back(0);
}

// A WMF header, after a placeable one (box 0,0 .. 200,100 at 1440 units an inch) when asked.
inline std::vector<uint8_t> WmfHeader(bool placeable, int objects) {
    std::vector<uint8_t> b;
    if (placeable) {
        Add32(b, 0x9AC6CDD7);
        Add16(b, 0);
        for (int v : {0, 0, 200, 100, 1440}) Add16(b, v);  // box 0,0 .. 200,100
        Add32(b, 0);
        Add16(b, 0);
    }
    for (int v : {1, 9, 0x300, 0, 0, objects, 0, 0, 0}) Add16(b, v);
    return b;
}

// The identifier of the library that Msft() builds, as a reference line writes it.
inline constexpr const char* kMsftGuidText = "831FDD16-0C5C-11d2-A9FC-0000F8754DA1";

// A minimal type library in MSFT layout: header, type-info offsets, segment directory,
// and a GUID table whose second entry is the library identifier.
inline std::vector<uint8_t> Msft(uint32_t typeInfos, bool helpDll, uint16_t major, uint16_t minor) {
    static const uint8_t kGuid[16] = {0x16, 0xDD, 0x1F, 0x83, 0x5C, 0x0C, 0xD2, 0x11,
                                      0xA9, 0xFC, 0x00, 0x00, 0xF8, 0x75, 0x4D, 0xA1};
    std::vector<uint8_t> b;
    Put32(b, 0, 0x5446534D);
    Put32(b, 4, 0x00010002);
    Put32(b, 8, 24);
    Put32(b, 12, 0x409);
    Put32(b, 20, helpDll ? 0x100 : 0);
    Put32(b, 24, static_cast<uint32_t>(minor) << 16 | major);
    Put32(b, 32, typeInfos);
    const size_t segments = 0x54 + (helpDll ? 4 : 0) + 4 * typeInfos;
    const size_t guidTable = segments + 15 * 16;
    Put32(b, segments + 5 * 16, static_cast<uint32_t>(guidTable));
    Put32(b, segments + 5 * 16 + 4, 48);
    b.resize(guidTable + 48, 0xEE);
    std::copy(kGuid, kGuid + 16, b.begin() + static_cast<ptrdiff_t>(guidTable + 24));
    return b;
}

// The type-info kinds and flags a library with interfaces uses.
inline constexpr uint32_t kMsftInterface = 3;
inline constexpr uint32_t kMsftDispatch = 4;
inline constexpr uint32_t kMsftCoclass = 5;
inline constexpr uint32_t kMsftDual = 0x40;

struct MsftFunction {
    std::string name;
    uint16_t vtableOffset = 0;
    uint32_t invokeKind = 1;  // 1 method, 2 get, 4 put, 8 put by reference
    uint16_t args = 0;        // the return value's parameter included
    bool retval = false;
    int32_t memberId = 0;
};
struct MsftType {
    uint32_t kind = kMsftInterface;
    uint32_t flags = 0;
    uint8_t guidTag = 0;  // the identifier's first byte; MsftTypeGuid gives it whole
    std::string name;
    std::vector<MsftFunction> functions;
    std::vector<std::pair<uint32_t, uint32_t>> implemented;  // coclass: type index, IMPLTYPEFLAGS
};

inline std::array<uint8_t, 16> MsftTypeGuid(uint8_t tag) {
    return {tag, 0xF0, 0xD1, 0xBD, 0x8B, 0x85, 0xD1, 0x11, 0xB1, 0x6A, 0x00, 0xC0, 0xF0, 0x28, 0x36, 0x28};
}

// A type library in MSFT layout with type infos: their records, the reference table of the
// coclasses, the GUID table (the library's identifier first), the name table, and each
// type's block of function records, member ids and name offsets.
inline std::vector<uint8_t> MsftLibrary(const std::vector<MsftType>& types) {
    const uint32_t n = static_cast<uint32_t>(types.size());
    std::vector<uint8_t> b;
    Put32(b, 0, 0x5446534D);
    Put32(b, 4, 0x00010002);
    Put32(b, 12, 0x409);
    Put32(b, 24, 1);
    Put32(b, 32, n);
    const size_t directory = 0x54 + 4 * n;
    size_t at = directory + 15 * 16;
    auto segment = [&](size_t index, size_t length) {
        Put32(b, directory + 16 * index, static_cast<uint32_t>(at));
        Put32(b, directory + 16 * index + 4, static_cast<uint32_t>(length));
        const size_t start = at;
        at += length;
        b.resize(at, 0);
        return start;
    };
    const size_t infos = segment(0, 0x64 * n);
    size_t refCount = 0;
    for (const MsftType& t : types) refCount += t.implemented.size();
    const size_t refs = segment(3, 16 * refCount);
    const size_t guids = segment(5, 24 * (n + 1));
    std::vector<uint8_t> names;
    auto addName = [&](const std::string& name) {
        const uint32_t offset = static_cast<uint32_t>(names.size());
        Put32(names, offset, 0xFFFFFFFF);
        Put32(names, offset + 4, 0xFFFFFFFF);
        Put32(names, offset + 8, static_cast<uint32_t>(name.size()));
        names.insert(names.end(), name.begin(), name.end());
        names.resize((names.size() + 3) & ~size_t{3}, 0x57);
        return offset;
    };
    size_t ref = 0;
    std::vector<std::vector<uint32_t>> functionNames(n);
    for (uint32_t i = 0; i < n; ++i) {
        const MsftType& t = types[i];
        const size_t info = infos + 0x64 * i;
        Put32(b, info, t.kind);
        Put32(b, info + 0x18, static_cast<uint32_t>(t.functions.size()));
        Put32(b, info + 0x2C, 24 * (i + 1));
        Put32(b, info + 0x30, t.flags);
        Put32(b, info + 0x34, addName(t.name));
        Put32(b, info + 0x54, t.implemented.empty() ? 0xFFFFFFFF : static_cast<uint32_t>(16 * ref));
        for (size_t k = 0; k < t.implemented.size(); ++k, ++ref) {
            Put32(b, refs + 16 * ref, 0x64 * t.implemented[k].first);
            Put32(b, refs + 16 * ref + 4, t.implemented[k].second);
            Put32(b, refs + 16 * ref + 12, k + 1 < t.implemented.size() ? static_cast<uint32_t>(16 * (ref + 1)) : 0xFFFFFFFF);
        }
        const std::array<uint8_t, 16> guid = MsftTypeGuid(t.guidTag);
        std::copy(guid.begin(), guid.end(), b.begin() + static_cast<ptrdiff_t>(guids + 24 * (i + 1)));
        for (const MsftFunction& f : t.functions) functionNames[i].push_back(addName(f.name));
    }
    const size_t nameTable = segment(7, names.size());
    std::copy(names.begin(), names.end(), b.begin() + static_cast<ptrdiff_t>(nameTable));
    for (uint32_t i = 0; i < n; ++i) {
        const std::vector<MsftFunction>& functions = types[i].functions;
        if (functions.empty()) continue;
        const size_t block = b.size();
        Put32(b, infos + 0x64 * i + 4, static_cast<uint32_t>(block));
        Put32(b, block, static_cast<uint32_t>(0x18 * functions.size()));
        for (size_t k = 0; k < functions.size(); ++k) {
            const MsftFunction& f = functions[k];
            const size_t record = block + 4 + 0x18 * k;
            Put32(b, record, 0x18);
            Put16(b, record + 0x0C, f.vtableOffset);
            Put32(b, record + 0x10, f.invokeKind << 3 | (f.retval ? 0x4000u : 0u));
            Put16(b, record + 0x14, f.args);
            const size_t ids = block + 4 + 0x18 * functions.size();
            Put32(b, ids + 4 * k, static_cast<uint32_t>(f.memberId));
            Put32(b, ids + 4 * functions.size() + 4 * k, functionNames[i][k]);
        }
    }
    return b;
}

// A PE32 file with one section at RVA 0x1000 (file offset 0x200) holding a resource
// tree TYPELIB / 1 / 1033 whose data is payload.
inline std::vector<uint8_t> PeWithTypeLib(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b(0x200, 0);
    Put16(b, 0, 0x5A4D);
    Put32(b, 0x3C, 0x80);
    Put32(b, 0x80, 0x00004550);
    Put16(b, 0x84 + 2, 1);       // one section
    Put16(b, 0x84 + 16, 0xE0);   // optional header size
    const size_t opt = 0x98;
    Put16(b, opt, 0x10B);
    Put32(b, opt + 92, 16);      // data directory count
    Put32(b, opt + 96 + 16, 0x1000);
    Put32(b, opt + 96 + 20, 0x100);
    const size_t sec = opt + 0xE0;
    std::vector<uint8_t> rsrc(0x80, 0);
    // Root: one named entry -> directory at 0x18.
    Put16(rsrc, 12, 1);
    Put32(rsrc, 16, 0x80000000u | 0x60);
    Put32(rsrc, 20, 0x80000000u | 0x18);
    // Name level: one id entry -> directory at 0x30.
    Put16(rsrc, 0x18 + 14, 1);
    Put32(rsrc, 0x18 + 16, 1);
    Put32(rsrc, 0x18 + 20, 0x80000000u | 0x30);
    // Language level: one id entry -> data entry at 0x48.
    Put16(rsrc, 0x30 + 14, 1);
    Put32(rsrc, 0x30 + 16, 1033);
    Put32(rsrc, 0x30 + 20, 0x48);
    Put32(rsrc, 0x48, 0x1080);
    Put32(rsrc, 0x48 + 4, static_cast<uint32_t>(payload.size()));
    const std::u16string name = u"typelib";  // resource names compare without case
    Put16(rsrc, 0x60, static_cast<uint16_t>(name.size()));
    for (size_t i = 0; i < name.size(); ++i) Put16(rsrc, 0x62 + 2 * i, name[i]);
    rsrc.resize(0x80);
    rsrc.insert(rsrc.end(), payload.begin(), payload.end());
    const uint32_t raw = static_cast<uint32_t>(rsrc.size());
    std::memcpy(b.data() + sec, ".rsrc", 5);
    Put32(b, sec + 8, raw);
    Put32(b, sec + 12, 0x1000);
    Put32(b, sec + 16, raw);
    Put32(b, sec + 20, 0x200);
    b.insert(b.end(), rsrc.begin(), rsrc.end());
    return b;
}

}  // namespace qm::test
