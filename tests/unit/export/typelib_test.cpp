// Type libraries read without the platform: the MSFT header, the TYPELIB resource of
// a PE file, the folder lookup by base name, and the reference line's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ExportFixtures.h"
#include "TestFiles.h"
#include "export/PeResource.h"
#include "export/TypeLib.h"

namespace qm {
namespace {

using test::Msft;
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

TEST(TypeLib, EnvironmentFoldersFollowTheSetting) {
    ::setenv("QUILLMARSH_TYPELIB_PATH", "/env/a:/env/b", 1);
    const TypeLibLoader loader = TypeLibLoader::ForProgram("/p/app.exe", "/set");
    ::unsetenv("QUILLMARSH_TYPELIB_PATH");
    const std::vector<std::filesystem::path> expected = {"/p", "/set", "/env/a", "/env/b"};
    EXPECT_EQ(loader.Folders(), expected);
}

}  // namespace
}  // namespace qm
