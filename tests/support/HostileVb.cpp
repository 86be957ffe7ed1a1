/*
 * Builds malformed programs and type libraries to test how the decoder copes with extreme input.
 * Each one starts from a well-formed SyntheticVb build or MsftLibrary output. It then either maps
 * a large appended block of filler bytes and points one field into it, or repeats, chains or
 * counts structures far past ordinary sizes. Writes through SyntheticVb's Put methods happen
 * before Build. Patches through FileOffsetOfVa happen after it, on the returned bytes, once every
 * address is fixed. Most filler is 4 MiB of 'A', so a string read from such a block finds no zero
 * byte within it.
 */
#include "HostileVb.h"

#include <algorithm>
#include <string>

#include "EmbeddedFiles.h"
#include "FormDataWriter.h"
#include "platform/Bytes.h"

namespace qm::test::hostile {

namespace {

constexpr uint8_t kFormClass = 13, kMenuClass = 19, kMenuCaption = 3, kMenuSubMenu = 7;

// Converts a virtual address to one relative to SyntheticVb's image base, as MapAppendedBlock
// takes it.
uint32_t Rva(uint32_t va) { return va - SyntheticVb::kImageBase; }

constexpr uint8_t kExitProc = 0x14;
// Opcode 0x0A, the little-endian pool entry index, then two zero bytes.
Bytes CallPoolEntry(uint16_t entry) { return {0x0A, uint8_t(entry), uint8_t(entry >> 8), 0x00, 0x00}; }

}  // namespace

Bytes BoundImportNamesToTheEnd() {
    SyntheticVb vb;
    Bytes file = vb.Build();
    // The table starts at the end of the built file, where the 4 MiB of 'A' are appended.
    const uint32_t table = static_cast<uint32_t>(file.size());
    file.resize(table + 4 * kMiB, 'A');
    // Data directory 11 sits 24 bytes past the PE offset (the signature and file header) plus the
    // 96-byte fixed part of the PE32 optional header.
    const uint32_t directory = vb.PeOffset() + 24 + 96 + 8 * 11;  // bound imports, read at their file offset
    StoreU32(&file[directory], table);
    StoreU32(&file[directory + 4], 4 * kMiB);
    return file;
}

Bytes ComponentChainOfOneRecord() {
    SyntheticVb vb;
    vb.AddExternal("MSCOMCTL.OCX", "ListView");
    Bytes file = vb.Build();
    const uint32_t record = vb.ExternalTableVa();
    const uint32_t textVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), Rva(textVa), 16);
    // With dwSize zero, stepping by the record's size stays at the same address, so all 65535
    // counted records are this one record.
    StoreU16(&file[vb.FileOffsetOfVa(vb.VbHeaderVa() + 0x46)], 0xFFFF);  // wExternalCount
    StoreU32(&file[vb.FileOffsetOfVa(record)], 0);                       // dwSize
    // The file name field holds an offset from the record, not a VA.
    StoreU32(&file[vb.FileOffsetOfVa(record + 0x28)], textVa - record);  // bszFileName
    return file;
}

Bytes ImportThunksOverMappedBlock() {
    SyntheticVb vb;
    Bytes file = vb.Build();
    const uint32_t thunks = Rva(vb.ContentEndVa());
    Bytes block(4 * kMiB);
    // The high bit marks import by ordinal, so every thunk in the 4 MiB block names ordinal 1.
    for (size_t i = 0; i < block.size(); i += 4) StoreU32(&block[i], 0x80000001u);  // by ordinal 1
    SyntheticVb::MapAppendedBlock(file, block, thunks, 60);
    // FirstThunk is the descriptor's field at +16, here set to the RVA of the mapped block.
    StoreU32(&file[vb.FileOffsetOfVa(vb.ImportDescriptorsVa() + 16)], thunks);  // the runtime's FirstThunk
    return file;
}

Bytes HugeControlName() {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 0xFFFF});
    const uint32_t stub = vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14}));
    // One stub serves as the handler for every one of the 65535 events.
    for (uint32_t e = 0; e < 0xFFFF; ++e) vb.SetHandler(form, control, e, stub);
    Bytes file = vb.Build();
    const uint32_t nameVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), Rva(nameVa), 1);
    // The control's name pointer now leads into 4 MiB of 'A' with no terminator.
    StoreU32(&file[vb.FileOffsetOfVa(vb.ControlsVa(form) + 0x20)], nameVa);  // lpszName
    return file;
}

Bytes HugeDeclaredLibraryName() {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    const uint32_t declare = vb.AddDeclareStub("kernel32", "Sleep");
    vb.SetConstants(form, {declare});
    Bytes code;
    // Each of the 1000 calls goes to pool entry 0, which SetConstants made the Sleep declare stub.
    for (int i = 0; i < 1000; ++i) code.insert(code.end(), {0x0A, 0x00, 0x00, 0x00, 0x00});  // call pool entry 0
    code.push_back(0x14);
    vb.SetHandler(form, control, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, code)));
    Bytes file = vb.Build();
    const uint32_t libraryVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), Rva(libraryVa), 60);
    // The declare stub's info (at +0x0C) starts with the library name's pointer.
    const uint32_t info = LoadU32(&file[vb.FileOffsetOfVa(declare + 0x0C)]);
    // Only the library name pointer is redirected; the stub itself is left as built.
    StoreU32(&file[vb.FileOffsetOfVa(info)], libraryVa);
    return file;
}

Bytes StringPointedAtFromEveryWord() {
    SyntheticVb::Options options;
    options.pcode = false;
    SyntheticVb vb(options);
    // Builds a program without p-code whose 1 MiB block repeats one pointer in every 4-byte word,
    // all aimed at a single string of kMiB characters.
    const uint32_t text = vb.AddBstr(std::u16string(kMiB, u'a'));
    const uint32_t pointers = vb.Alloc(kMiB);
    for (uint32_t at = 0; at < kMiB; at += 4) vb.Put32(pointers + at, text);
    return vb.Build();
}

Bytes MenuNestedByMarkerRun() {
    FormDataWriter w;
    w.Begin("Form1", kFormClass).End().Raw({0x01});
    w.Begin("mnuFile", kMenuClass).Property(kMenuCaption, FormDataWriter::Text("&File"));
    w.Property(kMenuSubMenu, {0xFF}).End();
    // 16 MiB of the 0x02 marker byte separate the first menu from the three that follow.
    w.Raw(Bytes(16 * kMiB, 0x02));
    for (const char* name : {"mnuA", "mnuB", "mnuC"})
        w.Begin(name, kMenuClass).Property(kMenuCaption, FormDataWriter::Text("&X")).End().Raw({0x03});
    // Closes the body with the 0x04 and 0x00 bytes after the last menu's 0x03.
    w.Raw({0x04, 0x00});
    SyntheticVb vb;
    vb.AddForm(w.Body());
    return vb.Build();
}

Bytes ManyOneByteProcedures(uint32_t count) {
    SyntheticVb vb;
    const uint32_t module = vb.AddObject("Module1", kModuleType);
    // Each procedure: its code byte, then its descriptor (lpObjectInfo, 4 bytes, wCodeSize);
    // the descriptor's list of freed slots (+1E on) lies in the procedures after it.
    constexpr uint32_t kStride = 11;
    // The stride is 1 code byte + 4 pointer bytes + 4 bytes + the 2-byte wCodeSize = 11. The extra
    // 0x40 bytes give the last descriptor room past its end.
    const uint32_t block = vb.Alloc(count * kStride + 0x40);
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = block + i * kStride;
        vb.Put8(code, kExitProc);
        vb.Put32(code + 1, vb.ObjectInfoVa(module));
        vb.Put16(code + 1 + 8, 1);
        // A method slot is the descriptor's address, one byte after its code.
        slots.push_back(code + 1);
    }
    vb.SetMethods(module, slots, {});
    return vb.Build();
}

Bytes CallRing(uint16_t count) {
    SyntheticVb vb;
    const uint32_t module = vb.AddObject("Module1", kModuleType);
    const uint32_t form = vb.AddObject("Form1", kFormType);
    Bytes code = CallPoolEntry(0);
    code.push_back(kExitProc);
    std::vector<uint32_t> procedures, stubs;
    for (uint16_t i = 0; i < count; ++i) {
        // Procedure i calls pool entry (i+1) % count, so the calls form a ring; with count 3 the
        // calls run 0→1, 1→2 and 2→0. count must be at least 1 because stubs[0] is read.
        StoreU16(&code[1], static_cast<uint16_t>((i + 1) % count));
        procedures.push_back(vb.AddPCodeProc(module, code));
    }
    for (uint32_t p : procedures) stubs.push_back(vb.AddProcRefStub(p));
    // Pool entry k of the module is procedure k's stub, which makes the indices in the ring name
    // procedures.
    vb.SetConstants(module, stubs);
    vb.SetMethods(module, procedures, {});
    // The form's pool entry 0 is procedure 0's stub, so the button's click handler enters the
    // ring.
    vb.SetConstants(form, {stubs[0]});
    const uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    Bytes click = CallPoolEntry(0);
    click.push_back(kExitProc);
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, click)));
    return vb.Build();
}

Bytes OneProcedureForEveryEvent(uint16_t count) {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, count});
    Bytes code;
    // 200 LitI4 instructions, all in one procedure that every event of the control shares.
    for (int i = 0; i < 200; ++i) code.insert(code.end(), {0xF5, uint8_t(i), 0x00, 0x00, 0x00});  // LitI4 i
    code.push_back(kExitProc);
    const uint32_t stub = vb.AddPCodeStub(vb.AddPCodeProc(form, code));
    for (uint32_t e = 0; e < count; ++e) vb.SetHandler(form, control, e, stub);
    return vb.Build();
}

Bytes ObjectEntriesRepeatingOneForm(uint16_t count) {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 2});
    Bytes code;
    for (int i = 0; i < 20; ++i) code.insert(code.end(), {0xF5, uint8_t(i), 0x00, 0x00, 0x00});
    code.push_back(kExitProc);
    vb.SetHandler(form, control, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, code)));
    constexpr uint32_t kDescriptor = 0x30;
    // Space for count descriptors of 0x30 bytes, filled only after Build.
    const uint32_t entries = vb.Alloc(count * kDescriptor);
    Bytes file = vb.Build();
    const uint32_t first = vb.FileOffsetOfVa(vb.ObjectArrayVa());
    const uint32_t at = vb.FileOffsetOfVa(entries);
    for (uint32_t i = 0; i < count; ++i)
        std::copy_n(file.begin() + first, kDescriptor, file.begin() + at + i * kDescriptor);
    // The object table's address is read from the project info at +4.
    const uint32_t table = LoadU32(&file[vb.FileOffsetOfVa(vb.ProjectInfoVa() + 4)]);
    StoreU16(&file[vb.FileOffsetOfVa(table + 0x2A)], count);  // wTotalObjects
    StoreU32(&file[vb.FileOffsetOfVa(table + 0x30)], entries);   // lpObjectArray
    return file;
}

Bytes ProgramWithComponents(uint32_t count) {
    SyntheticVb vb;
    // Each component gets a distinct file name, lib0.ocx, lib1.ocx and so on.
    for (uint32_t i = 0; i < count; ++i) vb.AddExternal("lib" + std::to_string(i) + ".ocx", "Control");
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    vb.SetHandler(form, control, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, {kExitProc})));
    return vb.Build();
}

Bytes HugeTypeLibrary(uint8_t tag) {
    // 128 interfaces plus one coclass, the last of the types.
    constexpr size_t kInterfaces = 128, kFunctions = 2048;
    std::vector<MsftType> types(kInterfaces + 1);
    for (size_t i = 0; i < kInterfaces; ++i) {
        types[i].guidTag = static_cast<uint8_t>(i);
        types[i].name = "I" + std::to_string(i);
    }
    for (size_t k = 0; k < kFunctions; ++k) {
        std::string name = "F" + std::to_string(k);
        name.resize(255, 'x');
        // Each name is padded to 255 characters, and each function has vtable offset 4k, invoke
        // kind 1 (method), one argument and member id k.
        types[0].functions.push_back({name, static_cast<uint16_t>(4 * k), 1, 1, false, static_cast<int32_t>(k)});
    }
    types[kInterfaces] = {kMsftCoclass, 0, 0xFF, "Control", {}, {{0, 1}}};
    Bytes lib = MsftLibrary(types);
    // The segment directory follows the 0x54-byte header and 4 bytes for each type info, as
    // MsftLibrary lays it out.
    const size_t directory = 0x54 + 4 * (kInterfaces + 1);
    const uint32_t infos = LoadU32(&lib[directory]);
    const uint32_t refs = LoadU32(&lib[directory + 16 * 3]);
    const uint32_t guids = LoadU32(&lib[directory + 16 * 5]);
    // Every interface at the first one's function block.
    for (size_t i = 1; i < kInterfaces; ++i) {
        // Each interface points at interface 0's function block and claims all 2048 of its
        // functions.
        StoreU32(&lib[infos + 0x64 * i + 4], LoadU32(&lib[infos + 4]));
        StoreU32(&lib[infos + 0x64 * i + 0x18], kFunctions);
    }
    // The GUID table has kInterfaces + 2 = 130 entries, the library's first, and the tag goes into
    // the second byte of each.
    for (size_t i = 0; i <= kInterfaces + 1; ++i) lib[guids + 24 * i + 1] = tag;
    // Offset 0 is this reference record's own offset, so its chain loops back on itself.
    StoreU32(&lib[refs + 12], 0);  // the chain's next: itself
    return lib;
}

Bytes OneComponentUnderManySpellings() {
    SyntheticVb vb;
    for (uint32_t i = 0; i < 3000; ++i) {
        // i / 8 gives each folder eight entries, 3000 in all spread over 375 folders.
        std::string name = "C:\\dir" + std::to_string(i / 8) + "\\comp.ocx";
        // name.size() - 8 is the 'c' of "comp.ocx", so bits 0 to 2 of i uppercase its c, o and m,
        // giving eight spellings of the same file in each folder.
        for (uint32_t bit = 0; bit < 3; ++bit)  // the case of "comp" spelled eight ways
            if (i & (1u << bit)) name[name.size() - 8 + bit] = static_cast<char>(name[name.size() - 8 + bit] - 32);
        vb.AddExternal(name, "Control");
    }
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    vb.SetHandler(form, control, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, {kExitProc})));
    return vb.Build();
}

}  // namespace qm::test::hostile
