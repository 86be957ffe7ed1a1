// The form data decoder on an arbitrary FormData body inside an otherwise valid program.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "SyntheticVb.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::test::SyntheticVb vb;
    vb.AddObject("Form1", 0x18083);
    vb.AddExternal("A.OCX", "A.B");
    vb.AddForm(qm::test::Bytes(data, data + size));
    qm::test::Bytes file = vb.Build();
    std::string path = qm::fuzz::WriteInput(file.data(), file.size());
    if (path.empty()) return 0;
    qm::NullMessageSink sink;
    qm::CVBProgram program(path);
    if (!program.Load(sink, qm::MappedFile::Mode::ReadOnly)) return 0;
    for (bool properties : {true, false}) {
        program.m_forms.clear();
        program.m_pictures.clear();
        qm::ParseForms(program, properties, sink);
    }
    return 0;
}
