#include "analysis/FormCode.h"

#include "analysis/ProjectObjects.h"

namespace qm {

std::vector<int32_t> FormProcLists(const CVBProgram& program) {
    const std::vector<int32_t> objectForms = ObjectForms(program);
    std::vector<int32_t> lists(program.m_forms.size(), kNoProcList);
    // In a hostile file two lists may name one object: the first wins.
    for (size_t l = program.m_codeLists.size(); l-- > 0;) {
        const uint32_t object = program.m_codeLists[l].objectIndex;
        if (object < objectForms.size() && objectForms[object] >= 0)
            lists[static_cast<size_t>(objectForms[object])] = static_cast<int32_t>(l);
    }
    return lists;
}

}  // namespace qm
