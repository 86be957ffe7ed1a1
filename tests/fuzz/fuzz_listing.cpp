// The decoding and the listing text of one event handler whose code is arbitrary: as
// P-code, with a constant pool and a method table for its references to reach into, and
// as machine code, with a string, an import thunk and a called procedure to name. The
// P-code is decompiled too.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "SyntheticVb.h"
#include "code/CodeListing.h"
#include "decompile/Decompiler.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace {

using namespace qm::test;

Bytes PCodeProgram(const uint8_t* data, size_t size) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 3});
    uint32_t proc = vb.AddPCodeProc(form, Bytes(data, data + size));
    uint32_t callee = vb.AddPCodeProc(form, {0x13});
    vb.SetConstants(form, {vb.AddBstr(U16("text")), vb.AddProcRefStub(proc), vb.AddProcRefStub(callee),
                           vb.AddDeclareStub("user32", "MessageBoxA"), 0xFFFFFFFF, 0});
    vb.SetMethodTable(form, 0, {vb.AddProcRefStub(proc), vb.AddProcRefStub(callee)});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(proc));
    return vb.Build();
}

// The handler's code follows a string, a thunk jumping through the first import slot
// and a small procedure, so that rel32 and imm32 operands of the input can name them.
Bytes NativeProgram(const uint8_t* data, size_t size) {
    SyntheticVb::Options options;
    options.pcode = false;
    SyntheticVb vb(options);
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 3});
    vb.AddBstr(U16("text"));
    const uint32_t thunk = vb.AddBytes({0xFF, 0x25, 0, 0, 0, 0});
    vb.AddBytes({0x55, 0x8B, 0xEC, 0x5D, 0xC3});
    vb.SetHandler(form, button, 0, vb.AddNativeStub(vb.AddBytes(Bytes(data, data + size), 1)));
    Bytes file = vb.Build();
    // The import slots are placed by Build: point the thunk at the first.
    qm::StoreU32(&file[vb.FileOffsetOfVa(thunk + 2)], vb.FirstThunkVa());
    return file;
}

void ListAll(const Bytes& file) {
    qm::NullMessageSink sink;
    const auto loaded = qm::fuzz::LoadInput(file.data(), file.size(), sink);
    if (!loaded) return;
    qm::CVBProgram& program = *loaded;
    qm::BuildCode(program);
    for (const qm::ProcList& list : program.m_codeLists)
        for (const qm::ProcGroup& group : list.groups)
            for (const qm::ProcRecord& record : group) qm::ListingText(program, record);
    if (program.m_bPCode) {
        const auto project = qm::MakeProjectObjectTable(program);
        for (const qm::ProcList& list : program.m_codeLists) qm::DecompileList(program, list, {}, project);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF) return 0;  // a procedure's size is a 16-bit count
    ListAll(PCodeProgram(data, size));
    ListAll(NativeProgram(data, size));
    return 0;
}
