// Type libraries read without the platform: the MSFT header, the TYPELIB resource of
// a PE file, the folder lookup by base name, and the reference line's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>

#include "ExportFixtures.h"
#include "TestFiles.h"
#include "export/PeResource.h"
#include "export/TypeLib.h"

namespace qm {
namespace {

using test::Msft;
using test::MsftFunction;
using test::MsftLibrary;
using test::MsftType;
using test::MsftTypeGuid;
using test::PeWithTypeLib;
using test::Put16;
using test::Put32;

std::string Text(const TypeLibAttr& a) { return ObjectLine(a, "X.OCX"); }

TEST(TypeLib, ReadsIdentifierAndVersionFromBareAndEmbeddedLibraries) {
    for (bool helpDll : {false, true}) {
        SCOPED_TRACE(helpDll);
        const std::vector<uint8_t> lib = Msft(3, helpDll, 2, 1);
        TypeLibAttr bare, embedded;
        ASSERT_TRUE(ReadTypeLibAttr({lib.data(), lib.size()}, bare));
        const std::vector<uint8_t> pe = PeWithTypeLib(lib);
        ASSERT_TRUE(ReadTypeLibAttr({pe.data(), pe.size()}, embedded));
        for (const TypeLibAttr& a : {bare, embedded}) {
            EXPECT_EQ(Text(a), "Object=\"{831FDD16-0C5C-11d2-A9FC-0000F8754DA1}#2.1#0\"; \"X.OCX\"\r\n");
            EXPECT_EQ(a.lcid, 0x409u);
        }
    }
}

TEST(TypeLib, TruncatedOrCorruptLibrariesAreRefusedWithoutReadingOutside) {
    const std::vector<uint8_t> lib = Msft(2, false, 1, 0);
    const std::vector<uint8_t> pe = PeWithTypeLib(lib);
    TypeLibAttr attr;
    // Each cut copy lives in a buffer of exactly its size, so a read past it is caught
    // by the sanitizer build.
    for (size_t cut = 0; cut < pe.size(); ++cut) {
        std::vector<uint8_t> head(pe.begin(), pe.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(ReadTypeLibAttr({head.data(), head.size()}, attr)) << cut;
    }
    struct Corruption {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Corruption cases[] = {
        {"type-info count past the end", 32, 0x40000000},
        {"type-info count wrapping", 32, 0xFFFFFFFF},
        {"GUID position past its table", 8, 40},
        {"GUID position wrapping", 8, 0xFFFFFFF8},
        {"GUID table past the end", 0x54 + 8 + 5 * 16, 0xFFFFFFF0},
        {"GUID table length wrapping", 0x54 + 8 + 5 * 16 + 4, 0xFFFFFFFF},
    };
    for (const Corruption& c : cases) {
        std::vector<uint8_t> bad = lib;
        Put32(bad, c.at, c.value);
        if (c.at == 0x54 + 8 + 5 * 16 + 4) Put32(bad, 0x54 + 8 + 5 * 16, 0xFFFFFF00);
        EXPECT_FALSE(ReadMsftAttr({bad.data(), bad.size()}, attr)) << c.what;
    }
    const Corruption peCases[] = {
        {"PE offset past the end", 0x3C, 0xFFFFFFF0},
        {"resource directory outside every section", 0x98 + 96 + 16, 0x9000},
        {"section raw data past the end", 0x98 + 0xE0 + 20, 0xFFFFFF00},
        {"root entry pointing outside", 0x200 + 20, 0x80FFFFF0},
        {"leaf where a directory is due", 0x200 + 20, 0x48},
        {"data RVA outside", 0x200 + 0x48, 0x7FFFFFF0},
        {"data size wrapping", 0x200 + 0x48 + 4, 0xFFFFFFFF},
        {"name length past the end", 0x200 + 0x60, 0x7FFF},
    };
    for (const Corruption& c : peCases) {
        std::vector<uint8_t> bad = pe;
        Put32(bad, c.at, c.value);
        EXPECT_FALSE(ReadTypeLibAttr({bad.data(), bad.size()}, attr)) << c.what;
    }
    // A root that claims more entries than its section holds, none of them named TYPELIB.
    std::vector<uint8_t> many = pe;
    Put32(many, 0x200 + 12, 0xFFFF);
    Put32(many, 0x200 + 16, 0x80000000u | 0x70);
    EXPECT_FALSE(ReadTypeLibAttr({many.data(), many.size()}, attr));
}

// A control's coclass with its dual default interface and its event interface, a
// collection interface no class has as its default, and what code never calls through a
// vtable: a plain dispinterface and a module.
std::vector<MsftType> ControlLibrary() {
    return {
        {test::kMsftCoclass, 0, 1, "ListView", {}, {{3, 2 | 1}, {1, 1}}},  // the source interface listed first
        {test::kMsftDispatch, test::kMsftDual, 2, "IListView",
         {{"ListItems", 0x54, 2, 1, true, 7},
          {"ListItems", 0x58, 4, 1, false, 7},
          {"Icons", 0x5C, 8, 1, false, 6},
          {"Icons", 0x5C, 4, 1, false, 6},  // a second record at one offset: the first one counts
          {"FindItem", 0x109, 1, 5, true, 0x13},  // the low bit is not part of the offset
          {"Bad Name", 0x60, 1, 0, false, 1},
          {"Hidden", 0x64, 3, 0, false, 1},  // no invoke kind
          {"Back", 0x8004, 1, 0, false, 1}},
         {}},
        {test::kMsftInterface, 0, 3, "IListItems", {{"Clear", 0x2C, 1, 0, false, 3}}, {}},
        {test::kMsftDispatch, 0, 4, "ListViewEvents", {{"Click", 0, 1, 0, false, -600}}, {}},
        {2, 0, 5, "Module", {{"Helper", 0, 1, 0, false, 0x60000000}}, {}},
    };
}

InterfaceId Iid(uint8_t tag) {
    const std::array<uint8_t, 16> g = MsftTypeGuid(tag);
    InterfaceId id;
    std::copy(g.begin(), g.end(), id.begin());
    return id;
}

TEST(TypeLib, ReadsTheFunctionsOfTheInterfacesCodeCallsThroughVtables) {
    const std::vector<uint8_t> lib = MsftLibrary(ControlLibrary());
    const std::vector<uint8_t> pe = PeWithTypeLib(lib);
    for (const std::vector<uint8_t>* file : {&lib, &pe}) {
        ComponentInterfaces interfaces;
        size_t budget = kMaxTypeLibFunctions;
        ASSERT_TRUE(ReadTypeLibInterfaces({file->data(), file->size()}, interfaces, budget));
        ASSERT_EQ(interfaces.size(), 2u);  // IListView and IListItems
        struct Case {
            uint8_t tag;
            uint16_t offset;
            const char* className;  // null: no member
            const char* name = nullptr;
            InvokeKind kind = InvokeKind::Func;
            uint16_t params = 0;
            int32_t id = 0;
        } cases[] = {
            {2, 0x54, "ListView", "ListItems", InvokeKind::PropertyGet, 0, 7},
            {2, 0x58, "ListView", "ListItems", InvokeKind::PropertyPut, 1, 7},
            {2, 0x5C, "ListView", "Icons", InvokeKind::PropertyPutRef, 1, 6},
            {2, 0x108, "ListView", "FindItem", InvokeKind::Func, 4, 0x13},
            {2, 0x60, nullptr},
            {2, 0x64, nullptr},
            {2, 0x8004, nullptr},
            {3, 0x2C, "IListItems", "Clear", InvokeKind::Func, 0, 3},
            {4, 0, nullptr},
            {5, 0, nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tag * 0x10000 + c.offset);
            const ComponentInterface* owner = nullptr;
            const ComponentMember* m = FindComponentMember(interfaces, Iid(c.tag), c.offset, &owner);
            if (!c.className) {
                EXPECT_EQ(m, nullptr);
                continue;
            }
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(owner->className, c.className);
            EXPECT_EQ(m->name, c.name);
            EXPECT_EQ(m->invokeKind, c.kind);
            EXPECT_EQ(m->paramCount, c.params);
            EXPECT_EQ(m->memberId, c.id);
        }
        // Only a class's default interface answers for its late-bound properties.
        EXPECT_EQ(interfaces.defaults, (std::map<std::string, InterfaceId, std::less<>>{{"ListView", Iid(2)}}));
        const ComponentMember* items = FindComponentMemberById(interfaces, "ListView", 7, InvokeKind::PropertyGet);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->vtableOffset, 0x54);
        EXPECT_EQ(FindComponentMemberById(interfaces, "IListItems", 3, InvokeKind::Func), nullptr);
    }
}

TEST(TypeLib, CorruptInterfaceRecordsAreLeftOutWithoutReadingOutside) {
    const std::vector<uint8_t> lib = MsftLibrary(ControlLibrary());
    ComponentInterfaces whole;
    ASSERT_TRUE(ReadMsftInterfaces({lib.data(), lib.size()}, whole));
    // Whatever a cut library still gives is what the whole one says. Each cut copy lives
    // in a buffer of exactly its size, so a read past it is caught by the sanitizer build.
    auto sameAsWhole = [&](const ComponentInterfaces& found) {
        for (const auto& [iid, interface] : found)
            for (const ComponentMember& m : interface.members) {
                const ComponentMember* w = FindComponentMember(whole, iid, m.vtableOffset);
                if (!w || w->name != m.name || w->invokeKind != m.invokeKind) return false;
            }
        return true;
    };
    for (size_t cut = 0; cut < lib.size(); ++cut) {
        std::vector<uint8_t> head(lib.begin(), lib.begin() + static_cast<ptrdiff_t>(cut));
        ComponentInterfaces found;
        ReadMsftInterfaces({head.data(), head.size()}, found);
        EXPECT_TRUE(sameAsWhole(found)) << cut;
    }
    const size_t infos = 0x54 + 4 * 5 + 15 * 16;
    const size_t listView = infos + 0x64;
    uint32_t block = 0;
    ByteSpan{lib.data(), lib.size()}.ReadU32(listView + 4, block);
    const size_t directory = 0x54 + 4 * 5;
    const size_t refs = infos + 5 * 0x64;
    struct Corruption {
        const char* what;
        size_t at;
        uint32_t value;
        size_t members;  // IListView's members left
        size_t at2 = 0;  // a second change, when not 0
        uint32_t value2 = 0;
    } cases[] = {
        {"type-info table shorter than the count", directory + 4, 0x64 + 0x63, 0},
        {"member block past the end", listView + 4, 0xFFFFFFF0, 0},
        {"records' length past the end", block, 0xFFFFFFF0, 0},
        {"function count past the records", listView + 0x18, 0xFFFF, 0},
        {"a record's length too short", block + 4, 4, 0},
        {"a record's length past the records", block + 4, 0xFFFF, 0},
        {"a name past the name table", block + 4 + 8 * 0x18 + 8 * 4, 0x7FFFFFFF, 3},
        {"class's reference entry past its table", infos + 0x54, 0xFFFFFFF0, 4},
        {"class's reference entries in a loop", refs + 16 + 12, 0, 4},
    };
    for (const Corruption& c : cases) {
        std::vector<uint8_t> bad = lib;
        Put32(bad, c.at, c.value);
        if (c.at2) Put32(bad, c.at2, c.value2);
        ComponentInterfaces found;
        EXPECT_TRUE(ReadMsftInterfaces({bad.data(), bad.size()}, found)) << c.what;
        const auto it = found.find(Iid(2));
        EXPECT_EQ(it == found.end() ? 0 : it->second.members.size(), c.members) << c.what;
        EXPECT_TRUE(sameAsWhole(found)) << c.what;
    }
}

TEST(TypeLib, ComponentsAreFoundByBaseNameInsideTheFoldersOnly) {
    test::TempDir root;
    const std::vector<uint8_t> lib = Msft(0, false, 1, 2);
    std::filesystem::create_directories(root.path() / "prog");
    std::filesystem::create_directories(root.path() / "sys");
    std::filesystem::create_directories(root.path() / "sys" / "Sub.ocx");  // a folder is not a component
    root.Write("sys/Comctl.OCX", lib);
    root.Write("outside.ocx", lib);
    const std::string program = (root.path() / "prog" / "app.exe").string();
    const std::string sys = (root.path() / "nowhere").string() + "::" + (root.path() / "sys").string();
    const TypeLibLoader loader = TypeLibLoader::ForProgram(program, sys);
    ASSERT_GE(loader.Folders().size(), 3u);
    EXPECT_EQ(loader.Folders()[0], root.path() / "prog");

    TypeLibAttr attr;
    EXPECT_TRUE(loader.LoadTypeLib("COMCTL.ocx", attr));
    EXPECT_EQ(attr.wMinorVerNum, 2);
    EXPECT_TRUE(loader.LoadTypeLib("C:\\Windows\\system32\\comctl.ocx", attr));
    for (const char* name : {"..\\outside.ocx", "../outside.ocx", "outside.ocx", "..", ".", "", "sub.ocx",
                             "../sys/Comctl.OCX/..", "prog"})
        EXPECT_FALSE(loader.LoadTypeLib(name, attr)) << name;
    // The program's own folder comes first.
    root.Write("prog/comctl.ocx", Msft(0, false, 7, 0));
    ASSERT_TRUE(loader.LoadTypeLib("COMCTL.OCX", attr));
    EXPECT_EQ(attr.wMajorVerNum, 7);
}

// A program may name one file under thousands of paths and spellings: the loader knows a
// file by its identity and reads its attributes once (what it read stays, though the file
// changes).
TEST(TypeLib, AComponentFileIsKnownByItsIdentityWhateverNameLeadsToIt) {
    test::TempDir root;
    root.Write("Comctl.OCX", MsftLibrary(ControlLibrary()));
    std::filesystem::create_hard_link(root.path() / "Comctl.OCX", root.path() / "other.ocx");
    root.Write("third.ocx", MsftLibrary(ControlLibrary()));
    const TypeLibLoader loader({root.path()});
    ASSERT_TRUE(loader.Identity("COMCTL.ocx"));
    EXPECT_EQ(loader.Identity("C:\\Windows\\other.OCX"), loader.Identity("comctl.ocx"));
    EXPECT_NE(loader.Identity("third.ocx"), loader.Identity("comctl.ocx"));
    EXPECT_FALSE(loader.Identity("none.ocx"));
    TypeLibAttr attr;
    ASSERT_TRUE(loader.LoadTypeLib("COMCTL.ocx", attr));
    EXPECT_EQ(attr.wMajorVerNum, 1);
    // Rewritten in place (the same inode): not read again, under any of its names.
    std::ofstream(root.path() / "Comctl.OCX", std::ios::binary | std::ios::trunc) << "MSFT";
    TypeLibAttr again;
    ASSERT_TRUE(loader.LoadTypeLib("OTHER.OCX", again));
    EXPECT_EQ(again.wMajorVerNum, 1);
}

// The function records kept for a program's components are bounded for all of them together.
TEST(TypeLib, OneBudgetBoundsTheFunctionsOfEveryLibrary) {
    const std::vector<uint8_t> lib = MsftLibrary(ControlLibrary());
    ComponentInterfaces whole;
    size_t budget = kMaxTypeLibFunctions;
    ASSERT_TRUE(ReadMsftInterfaces({lib.data(), lib.size()}, whole, budget));
    ASSERT_GT(kMaxTypeLibFunctions - budget, 2u);
    // What a first library left for the next: one record.
    ComponentInterfaces part;
    size_t left = 1;
    ReadMsftInterfaces({lib.data(), lib.size()}, part, left);
    EXPECT_EQ(left, 0u);
    size_t members = 0;
    for (const auto& [id, interface] : part) members += interface.members.size();
    EXPECT_LE(members, 1u);
}

TEST(TypeLib, EnvironmentFoldersFollowTheSetting) {
    ::setenv("QUILLMARSH_TYPELIB_PATH", "/env/a:/env/b", 1);
    const TypeLibLoader loader = TypeLibLoader::ForProgram("/p/app.exe", "/set");
    ::unsetenv("QUILLMARSH_TYPELIB_PATH");
    const std::vector<std::filesystem::path> expected = {"/p", "/set", "/env/a", "/env/b"};
    EXPECT_EQ(loader.Folders(), expected);
}

}  // namespace
}  // namespace qm
