#include "HostileVb.h"

#include "FormDataWriter.h"
#include "platform/Bytes.h"

namespace qm::test::hostile {

namespace {

constexpr uint8_t kFormClass = 13, kMenuClass = 19, kMenuCaption = 3, kMenuSubMenu = 7;

uint32_t Rva(uint32_t va) { return va - SyntheticVb::kImageBase; }

}  // namespace

Bytes BoundImportNamesToTheEnd() {
    SyntheticVb vb;
    Bytes file = vb.Build();
    const uint32_t table = static_cast<uint32_t>(file.size());
    file.resize(table + 4 * kMiB, 'A');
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
    StoreU16(&file[vb.FileOffsetOfVa(vb.VbHeaderVa() + 0x46)], 0xFFFF);  // wExternalCount
    StoreU32(&file[vb.FileOffsetOfVa(record)], 0);                       // dwSize
    StoreU32(&file[vb.FileOffsetOfVa(record + 0x28)], textVa - record);  // bszFileName
    return file;
}

Bytes ImportThunksOverMappedBlock() {
    SyntheticVb vb;
    Bytes file = vb.Build();
    const uint32_t thunks = Rva(vb.ContentEndVa());
    Bytes block(4 * kMiB);
    for (size_t i = 0; i < block.size(); i += 4) StoreU32(&block[i], 0x80000001u);  // by ordinal 1
    SyntheticVb::MapAppendedBlock(file, block, thunks, 60);
    StoreU32(&file[vb.FileOffsetOfVa(vb.ImportDescriptorsVa() + 16)], thunks);  // the runtime's FirstThunk
    return file;
}

Bytes HugeControlName() {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 0xFFFF});
    const uint32_t stub = vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14}));
    for (uint32_t e = 0; e < 0xFFFF; ++e) vb.SetHandler(form, control, e, stub);
    Bytes file = vb.Build();
    const uint32_t nameVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), Rva(nameVa), 1);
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
    for (int i = 0; i < 1000; ++i) code.insert(code.end(), {0x0A, 0x00, 0x00, 0x00, 0x00});  // call pool entry 0
    code.push_back(0x14);
    vb.SetHandler(form, control, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, code)));
    Bytes file = vb.Build();
    const uint32_t libraryVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), Rva(libraryVa), 60);
    // The declare stub's info (at +0x0C) starts with the library name's pointer.
    const uint32_t info = LoadU32(&file[vb.FileOffsetOfVa(declare + 0x0C)]);
    StoreU32(&file[vb.FileOffsetOfVa(info)], libraryVa);
    return file;
}

Bytes StringPointedAtFromEveryWord() {
    SyntheticVb::Options options;
    options.pcode = false;
    SyntheticVb vb(options);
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
    w.Raw(Bytes(16 * kMiB, 0x02));
    for (const char* name : {"mnuA", "mnuB", "mnuC"})
        w.Begin(name, kMenuClass).Property(kMenuCaption, FormDataWriter::Text("&X")).End().Raw({0x03});
    w.Raw({0x04, 0x00});
    SyntheticVb vb;
    vb.AddForm(w.Body());
    return vb.Build();
}

}  // namespace qm::test::hostile
