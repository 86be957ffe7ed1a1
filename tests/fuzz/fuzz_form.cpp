// The form data decoder on an arbitrary FormData body inside an otherwise valid program,
// and every decoded value read back as the windows and the command-line tool read it.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"
#include "model/VBProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::NullMessageSink sink;
    const auto loaded = qm::fuzz::LoadFormInput(data, size, sink);
    if (!loaded) return 0;
    qm::CVBProgram& program = *loaded;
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
