// Type libraries without the platform's loader: the library identifier and version
// that a component's reference line names, read from the type library (MSFT layout)
// of a .tlb file or of a component's "TYPELIB" resource.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "forms/ControlCatalog.h"
#include "model/ComponentMembers.h"
#include "platform/Bytes.h"

namespace qm {

class CVBProgram;

// What the platform's library attribute query gives, as far as references need it.
struct TypeLibAttr {
    ClassId guid;
    uint32_t lcid = 0;
    uint16_t wMajorVerNum = 0;
    uint16_t wMinorVerNum = 0;
};

// Reads the attributes of a type library in MSFT layout held by bytes.
bool ReadMsftAttr(ByteSpan bytes, TypeLibAttr& attr);

// Reads the attributes of the type library held by a file's bytes: a bare type
// library, or a PE file carrying one as its first "TYPELIB" resource.
bool ReadTypeLibAttr(ByteSpan file, TypeLibAttr& attr);

// Reading the type libraries of one program's components does at most this much, all
// libraries together: no program's components come near either (the common controls'
// library holds about 3,000 function records and 200 type infos), while a hostile library
// could point every type info at one large record block, and a program name 40 of them.
inline constexpr size_t kMaxTypeLibFunctions = size_t{1} << 18;
inline constexpr size_t kMaxTypeLibImplTypes = size_t{1} << 16;
// Functions kept of one interface: the largest of the corpus's controls has a few hundred,
// and a lookup by dispatch id goes through them all.
inline constexpr size_t kMaxInterfaceFunctions = 2048;

// Adds to interfaces each interface of a type library in MSFT layout that code calls
// through its vtable (an interface, or a dual dispinterface), with its functions; an
// identifier already present keeps its entry, a class already present its default
// interface. Functions whose record or name cannot be read, or whose name is not an
// identifier, are left out, and those past kMaxInterfaceFunctions. False when bytes hold
// no type library. budget: the function records and events still to be read, shared by
// the libraries of one program (kMaxTypeLibFunctions).
bool ReadMsftInterfaces(ByteSpan bytes, ComponentInterfaces& interfaces, size_t& budget);
// One library alone, with a budget of its own.
bool ReadMsftInterfaces(ByteSpan bytes, ComponentInterfaces& interfaces);

// The same for a file's bytes: a bare type library or a PE file's "TYPELIB" resource.
bool ReadTypeLibInterfaces(ByteSpan file, ComponentInterfaces& interfaces, size_t& budget);

// The reference text of a component: Object={GUID}#major.minor#0; "file", with the
// line end. The identifier's third group is lower case, as Visual Basic writes it.
std::string ObjectLine(const TypeLibAttr& attr, std::string_view fileName);

// Finds components by file name and reads their type libraries. A name from the
// examined program is only ever compared with the entries of the configured folders,
// so it cannot lead outside them. A file's attributes are read once, however many names
// (paths, cases) lead to it: they are kept by the file's device and inode.
class TypeLibLoader {
public:
    TypeLibLoader() = default;
    explicit TypeLibLoader(std::vector<std::filesystem::path> folders) : m_folders(std::move(folders)) {}

    // The examined program's folder, then the folders of searchPath, then those of the
    // QUILLMARSH_TYPELIB_PATH environment variable (both colon-separated).
    static TypeLibLoader ForProgram(const std::string& programPath, std::string_view searchPath);

    const std::vector<std::filesystem::path>& Folders() const { return m_folders; }

    // The first file in the folders whose name equals fileName's base name, ignoring
    // ASCII case. None for a name that is empty, "." or "..".
    std::optional<std::filesystem::path> FindComponent(std::string_view fileName) const;

    // LoadTypeLib + GetLibAttr: false when the component is not found or its type
    // library cannot be read.
    bool LoadTypeLib(std::string_view fileName, TypeLibAttr& attr) const;

    // The device and inode of the file found for fileName; none when none is found.
    std::optional<std::pair<uint64_t, uint64_t>> Identity(std::string_view fileName) const;

    // The interfaces of the component's type library, added to interfaces within budget
    // (see ReadMsftInterfaces); false when the component is not found or holds no type
    // library.
    bool LoadInterfaces(std::string_view fileName, ComponentInterfaces& interfaces, size_t& budget) const;

private:
    // Each folder's regular files by their upper-case names, listed on first use and again
    // only when the folder has changed since: a program may name thousands of components and
    // a folder hold thousands of files, so a lookup does not list the folder each time.
    struct FolderIndex {
        std::filesystem::file_time_type changed;
        std::map<std::string, std::vector<std::filesystem::path>> files;
    };
    const FolderIndex& IndexOf(size_t folder) const;

    // What was read of one file.
    struct FileRead {
        bool attrRead = false, attrFound = false;
        TypeLibAttr attr;
    };
    // The entry of the file found for fileName (its device and inode), or null when none
    // is found.
    FileRead* ReadOf(std::string_view fileName, std::filesystem::path& path) const;

    std::vector<std::filesystem::path> m_folders;
    mutable std::map<size_t, FolderIndex> m_indexes;
    mutable std::map<std::pair<uint64_t, uint64_t>, FileRead> m_reads;
};

// Fills the program's m_componentInterfaces from the type library of each of its
// components that loader finds, each file read once whatever the names that lead to it,
// all within one budget (kMaxTypeLibFunctions); then names the handlers of their controls
// from their events.
void LoadComponentInterfaces(CVBProgram& program, const TypeLibLoader& loader);

// The folders of a colon-separated list, empty parts left out.
std::vector<std::filesystem::path> SplitSearchPath(std::string_view list);

}  // namespace qm
