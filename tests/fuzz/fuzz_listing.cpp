// The decoding and the listing text of one P-code event handler whose code is arbitrary,
// with a constant pool and a method table for its references to reach into.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "SyntheticVb.h"
#include "code/CodeListing.h"
#include "model/VBProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::test;
    if (size > 0xFFFF) return 0;  // a procedure's size is a 16-bit count
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    uint32_t button = vb.AddControl(form, {"Command1", "{33AD4EF2-6699-11CF-B70C-00AA0060D393}", 0xFFFF, 3});
    uint32_t proc = vb.AddPCodeProc(form, Bytes(data, data + size));
    uint32_t callee = vb.AddPCodeProc(form, {0x13});
    vb.SetConstants(form, {vb.AddBstr(U16("text")), vb.AddProcRefStub(proc), vb.AddProcRefStub(callee),
                           vb.AddDeclareStub("user32", "MessageBoxA"), 0xFFFFFFFF, 0});
    vb.SetMethodTable(form, 0, {vb.AddProcRefStub(proc), vb.AddProcRefStub(callee)});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(proc));
    Bytes file = vb.Build();
    std::string path = qm::fuzz::WriteInput(file.data(), file.size());
    if (path.empty()) return 0;
    qm::NullMessageSink sink;
    qm::CVBProgram program(path);
    if (!program.Load(sink, qm::MappedFile::Mode::ReadOnly)) return 0;
    qm::BuildCode(program);
    for (const qm::ProcList& list : program.m_codeLists)
        for (const qm::ProcGroup& group : list.groups)
            for (const qm::ProcRecord& record : group) qm::ListingText(program, record);
    return 0;
}
