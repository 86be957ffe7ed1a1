#include "analysis/FormCode.h"

#include <string_view>
#include <unordered_map>

#include "forms/FormDecoder.h"

namespace qm {

std::vector<int32_t> FormProcLists(const CVBProgram& program) {
    // Object names are unique within a project; in a hostile file the first list wins.
    std::unordered_map<std::string_view, int32_t> listByName;
    for (size_t i = 0; i < program.m_codeLists.size(); ++i) {
        const std::string_view name = program.ObjectName(program.GetObjectDescriptor(program.m_codeLists[i].objectIndex));
        if (!name.empty()) listByName.emplace(name, static_cast<int32_t>(i));
    }
    std::vector<int32_t> lists(program.m_forms.size(), kNoProcList);
    for (size_t f = 0; f < program.m_forms.size(); ++f) {
        const ControlList& form = program.m_forms[f];
        if (form.empty()) continue;
        const auto found = listByName.find(ControlRecordName(program.FileCopy(), form.front()));
        if (found != listByName.end()) lists[f] = found->second;
    }
    return lists;
}

}  // namespace qm
