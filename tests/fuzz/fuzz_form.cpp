// The form data decoder on an arbitrary FormData body inside an otherwise valid program,
// and every decoded value read back as the windows and the command-line tool read it.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "SyntheticVb.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"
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
        for (const qm::ControlList& form : program.m_forms)
            for (const qm::ControlRecord& record : form)
                for (size_t i = 0; i < record.size(); ++i) {
                    qm::ValueText(program, record[i], qm::KeyClassIndex(record.front().key));
                    qm::UserScale scale;
                    if (qm::RecordUserScale(program.FileCopy(), record, i, scale)) qm::UserScaleLines(scale);
                }
    }
    return 0;
}
