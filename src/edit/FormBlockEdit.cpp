#include "edit/FormBlockEdit.h"

#include <cstring>

#include "forms/ControlCatalog.h"

namespace qm {

EditResult ReplaceControlValue(CVBProgram& program, size_t form, size_t control, size_t entry, ByteSpan newValue,
                               IMessageSink& sink) {
    if (form >= program.m_forms.size() || control >= program.m_forms[form].size() ||
        entry >= program.m_forms[form][control].size())
        return EditResult::NotEditable;
    const PropertyValue& e = program.m_forms[form][control][entry];
    const ByteSpan file = program.FileCopy();
    const size_t offset = file.OffsetOf(e.value);
    size_t size = 0;
    if (!e.info || offset == SIZE_MAX || !ValueSize(e.info->kind, file, offset, size)) return EditResult::NotEditable;
    if (newValue.size != size) {
        sink.ShowMessage(IDS_STRING_OVERFLOW, MessageIcon::Error);
        return EditResult::Overflow;
    }
    std::memcpy(program.MutableFileCopy() + offset, newValue.data, size);
    return EditResult::Written;
}

}  // namespace qm
