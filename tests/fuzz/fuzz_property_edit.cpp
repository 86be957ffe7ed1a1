// Property edits on an arbitrary FormData body inside an otherwise valid program: every
// item the decoder's entries give is read, shown and written with a value of its kind.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "edit/PropertyEdit.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::NullMessageSink sink;
    const auto loaded = qm::fuzz::LoadFormInput(data, size, sink);
    if (!loaded) return 0;
    qm::CVBProgram& program = *loaded;
    qm::ParseForms(program, true, sink);
    // The first input byte picks whether texts and lists grow or shrink.
    const size_t grow = size ? data[0] % 4 : 0;
    for (size_t f = 0; f < program.m_forms.size(); ++f) {
        for (size_t c = 0; c < program.m_forms[f].size(); ++c) {
            for (const qm::PropertyItem& item : qm::PropertyItems(program, f, c)) {
                qm::PropertyEditValue value;
                qm::PropertyDisplayText(program, f, c, item);
                if (!qm::ReadPropertyValue(program, f, c, item, value)) continue;
                value.number += 1;
                value.flag = !value.flag;
                value.text = grow ? value.text + std::string(grow, 'x') : "";
                value.texts.push_back(std::string(grow, 'y'));
                value.color = 0x80000000u | grow;
                value.font.size += static_cast<uint32_t>(grow);
                value.font.name += std::string(grow, 'z');
                qm::ApplyPropertyEdit(program, f, c, item, value, sink);
            }
        }
    }
    return 0;
}
