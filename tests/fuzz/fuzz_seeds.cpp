// Writes the starting inputs of every fuzz target: small synthetic programs, form bodies,
// procedure code, picture blocks and type libraries, each a few KB at most, so that every
// execution is quick and the fuzzer spends its time deep in the readers rather than on
// the bulk of real programs. A program seed the loader rejects would keep a whole run
// shallow, so each is loaded and its forms decoded before the run starts.
//   fuzz_seeds DIR    writes DIR/TARGET/NAME for every target
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "EditFixture.h"
#include "EmbeddedFiles.h"
#include "HostileVb.h"
#include "SyntheticVb.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace {

using namespace qm::test;
constexpr uint8_t kMenu = 19, kExternal = 0xFF;

bool g_failed = false;

void Write(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).c_str());
        g_failed = true;
    }
}

// ---- form bodies: the property-edit tests' form (every property shape), menus, an external control ----

Bytes MenuBody() {
    W w;
    w.Begin("Form1", kForm).Property(1, W::Text("Menus")).End().Raw({0x01});
    w.Begin("mnuFile", kMenu, 2).Property(3, W::Text("&File")).Property(7, {0xFF}).End().Raw({0x02});
    w.Begin("mnuOpen", kMenu, 3).Property(3, W::Text("&Open")).End().Raw({0x03});
    w.Begin("mnuHelp", kMenu, 4).Property(3, W::Text("&Help")).End().Raw({0x04, 0x00});
    return w.Body();
}

// An external control (the program's A.OCX, class A.B) with persisted data.
Bytes ExternalBody() {
    W w;
    w.Begin("Form1", kForm).End().Raw({0x01});
    w.Begin("ext", kExternal, 2).Raw(W::ExternalClass("A.B"));
    w.Raw({0x01}).Raw(W::I16(2)).Raw({0x03}).Raw(W::Position(10, 20, 300, 400)).Raw({0x0F}).Raw(W::I16(5));
    w.Raw(W::Bytes(9, 0)).Raw(W::I32(0x12344321)).Raw(W::I32(0)).Raw(W::I32(5080)).Raw(W::I32(2540));
    w.Close().Raw({0x04});
    return w.Body();
}

// ---- programs for the loaders ----

Bytes PCodeProgram(const Bytes& formBody) {
    SyntheticOptions options;
    options.helpFile = "help.hlp";
    options.description = "A description";
    SyntheticVb vb(options);
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 3});
    const uint32_t proc = vb.AddPCodeProc(form, {0x1B, 0x00, 0x00, 0x1B, 0x01, 0x00, 0x14});
    vb.SetConstants(form,
                    {vb.AddBstr(U16("text")), vb.AddProcRefStub(proc), vb.AddDeclareStub("user32", "MessageBoxA")});
    vb.SetMethodTable(form, 0, {vb.AddProcRefStub(proc)});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(proc));
    vb.AddObject("Module1", kModuleType);
    vb.AddForm(formBody);
    vb.AddExternal("A.OCX", "A.B");
    return vb.Build();
}

Bytes NativeProgram() {
    SyntheticOptions options;
    options.pcode = false;
    options.imports = {{"__vbaStrCat", 0}, {"__vbaFreeStr", 0}, {"", 100}};
    SyntheticVb vb(options);
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 3});
    vb.AddBstr(U16("native text"));
    const uint32_t code = vb.AddBytes({0x55, 0x8B, 0xEC, 0x68, 0, 0, 0, 0, 0xE8, 0, 0, 0, 0, 0x5D, 0xC3}, 1);
    vb.SetHandler(form, button, 0, vb.AddNativeStub(code));
    vb.AddForm(MenuBody());
    return vb.Build();
}

// A DLL with several sections in reverse raw order, bound imports and other DLLs after the
// runtime: the shapes the mutator then makes overlap.
Bytes SplitDll() {
    SyntheticOptions options;
    options.dll = true;
    options.boundImports = true;
    options.dllsAfter = {"KERNEL32.DLL", "OLEAUT32.DLL"};
    options.sectionSplits = {0x1200, 0x1400};
    options.reverseRawOrder = true;
    options.extraImageSize = 0x1000;
    SyntheticVb vb(options);
    const uint32_t form = vb.AddObject("UserControl1", kFormType);
    vb.AddControl(form, {"Command1", kButtonGuid, 0, 3});
    vb.AddControl(form, {"Command1", kButtonGuid, 1, 3});
    vb.AddForm(ExternalBody());
    vb.AddExternal("A.OCX", "A.B");
    vb.AddExternal("B.OCX", "B.C", 0);
    return vb.Build();
}

// ---- procedure code for the listing ----

std::vector<std::pair<std::string, Bytes>> Procedures() {
    return {
        {"pcode-strings", {0x1B, 0x00, 0x00, 0x1B, 0x01, 0x00, 0x14}},
        {"pcode-exit", {0x14}},
        {"pcode-mixed", {0x1B, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x03, 0x00, 0x04, 0x00, 0x13}},
        {"native-call",
         {0x55, 0x8B, 0xEC, 0x68, 0, 0, 0, 0, 0xFF, 0x15, 0, 0, 0, 0, 0xE8, 0xF0, 0xFF, 0xFF, 0xFF, 0x5D, 0xC3}},
    };
}

// ---- images for picture blocks (W::Picture) and the metafile reader ----

Bytes Icon(uint16_t kind) {
    Bytes b(6 + 16 + 40 + 8, 0);
    qm::StoreU16(&b[2], kind);
    qm::StoreU16(&b[4], 1);
    b[6] = 1;
    b[7] = 1;
    qm::StoreU32(&b[6 + 8], 40 + 8);
    qm::StoreU32(&b[6 + 12], 22);
    qm::StoreU32(&b[22], 40);
    qm::StoreU32(&b[26], 1);
    qm::StoreU32(&b[30], 2);
    qm::StoreU16(&b[34], 1);
    qm::StoreU16(&b[36], 1);
    return b;
}

Bytes Gif() {
    return {'G',  'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 0xFF, 0xFF,
            0xFF, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, ';'};
}

Bytes Jpeg() {
    return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0,    0, 1,    0,   1,
            0,    0,    0xFF, 0xC0, 0, 11, 8,   0,   1,   0,   1, 1, 1, 0x11, 0, 0xFF, 0xD9};
}

// A placeable metafile: its header and one end record.
Bytes PlaceableWmf() {
    Bytes b = WmfHeader(true, 0);
    Wmf(b, 0, {});
    return b;
}

// The program at path loads, and its form decodes into its window and at least one control.
void CheckProgram(const std::filesystem::path& path) {
    qm::NullMessageSink sink;
    qm::CVBProgram program(path.string());
    if (program.Load(sink, qm::MappedFile::Mode::ReadOnly)) {
        qm::ParseForms(program, true, sink);
        if (program.m_forms.size() == 1 && program.m_forms.front().size() >= 2) return;
    }
    std::fprintf(stderr, "fuzz_seeds: %s does not load with its form\n", path.c_str());
    g_failed = true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const Bytes pcode = PCodeProgram(FixtureBody());
    const Bytes native = NativeProgram();
    const Bytes dll = SplitDll();
    for (const char* target : {"fuzz_load", "fuzz_open"}) {
        Write(dir / target, "pcode.exe", pcode);
        Write(dir / target, "native.exe", native);
        Write(dir / target, "split.dll", dll);
    }
    for (const char* name : {"pcode.exe", "native.exe", "split.dll"}) CheckProgram(dir / "fuzz_load" / name);
    // Many references to one unit, a few hundred each (the audit's shapes, small): the
    // mutator's count changes then reach tens of thousands.
    const std::pair<const char*, Bytes> shared[] = {
        {"kinds.exe", hostile::ManyOneByteProcedures(256)},
        {"ring.exe", hostile::CallRing(128)},
        {"events.exe", hostile::OneProcedureForEveryEvent(512)},
        {"entries.exe", hostile::ObjectEntriesRepeatingOneForm(256)},
        {"components.exe", hostile::ProgramWithComponents(64)},
    };
    for (const auto& [name, bytes] : shared) Write(dir / "fuzz_open", name, bytes);
    for (const char* target : {"fuzz_form", "fuzz_property_edit"}) {
        Write(dir / target, "controls", FixtureBody());
        Write(dir / target, "menus", MenuBody());
        Write(dir / target, "external", ExternalBody());
    }
    for (const auto& [name, code] : Procedures()) Write(dir / "fuzz_listing", name, code);
    Write(dir / "fuzz_picture", "bitmap", W::Picture(Bitmap(1, 1)));
    Write(dir / "fuzz_picture", "icon", W::Picture(Icon(1)));
    Write(dir / "fuzz_picture", "cursor", W::Picture(Icon(2)));
    Write(dir / "fuzz_picture", "gif", W::Picture(Gif()));
    Write(dir / "fuzz_picture", "jpeg", W::Picture(Jpeg()));
    Write(dir / "fuzz_picture", "metafile", W::Picture(PlaceableWmf()));
    Write(dir / "fuzz_metafile", "placeable.wmf", PlaceableWmf());
    // The first byte chooses the format: even PO, odd XLIFF. Entries for the fixture's texts.
    const auto text = [](char format, const std::string& s) {
        Bytes bytes{static_cast<uint8_t>(format)};
        bytes.insert(bytes.end(), s.begin(), s.end());
        return bytes;
    };
    Write(dir / "fuzz_translation", "texts.po",
          text(0, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                  "msgctxt \"Form1.Caption\"\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                  "#, fuzzy\nmsgctxt \"Form1.Combo1.List[1]\"\nmsgid \"defg\"\nmsgstr \"DEFG\"\n\n"
                  "msgctxt \"Form1.pic.ToolTipText\"\nmsgid \"tip\"\nmsgid_plural \"tips\"\n"
                  "msgstr[0] \"a\"\nmsgstr[1] \"b\"\n"));
    Write(dir / "fuzz_translation", "texts.xlf",
          text(1, "<?xml version=\"1.0\"?><xliff version=\"1.2\"><file original=\"a.exe\" "
                  "source-language=\"en\" datatype=\"plaintext\"><body><group><trans-unit id=\"Form1.Caption\">"
                  "<source>Hello</source><target>Ha<x id=\"1\" ctype=\"x-ctrl-0D\"/>lo</target></trans-unit>"
                  "</group></body></file></xliff>"));
    Write(dir / "fuzz_typelib", "plain.tlb", Msft(0, false, 2, 1));
    Write(dir / "fuzz_typelib", "helpdll.tlb", Msft(3, true, 2, 1));
    Write(dir / "fuzz_typelib", "component.ocx", PeWithTypeLib(Msft(1, false, 1, 0)));
    // A control's class, its dual interface with properties and a method, and a plain
    // interface: the reader's walk over type infos, reference entries and function records.
    const std::vector<MsftType> control = {
        {kMsftCoclass, 0, 1, "Gauge", {}, {{1, 1}}},
        {kMsftDispatch, kMsftDual, 2, "IGauge",
         {{"Value", 0x1C, 2, 1, true, 0}, {"Value", 0x20, 4, 1, false, 0}, {"Reset", 0x24, 1, 0, false, 1}}, {}},
        {kMsftInterface, 0, 3, "IMarks", {{"Add", 0x1C, 1, 2, true, 2}}, {}},
    };
    Write(dir / "fuzz_typelib", "interfaces.tlb", MsftLibrary(control));
    Write(dir / "fuzz_typelib", "interfaces.ocx", PeWithTypeLib(MsftLibrary(control)));
    return g_failed ? 1 : 0;
}
