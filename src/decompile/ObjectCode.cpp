#include "decompile/ObjectCode.h"

#include <map>
#include <set>

#include "model/VBProgram.h"

namespace qm {

std::vector<DecompiledProcedure> ObjectProcedures(const CVBProgram& program, const ProcList& list,
                                                  std::shared_ptr<const ProjectObjectTable> project) {
    std::set<uint32_t> withLists;
    for (const ProcList& l : program.m_codeLists) withLists.insert(l.objectIndex);
    std::vector<DecompiledProcedure> out = DecompileList(program, list, {}, std::move(project));
    std::erase_if(out, [&](const DecompiledProcedure& p) {
        if (!p.firstOfBody) return true;
        const ProcRecord& r = list.groups[p.group][p.record];
        if (r.index != -1 || r.body >= program.m_procBodies.size()) return false;
        const uint32_t owner = program.m_procBodies[r.body].objectIndex;
        return owner != list.objectIndex && withLists.count(owner) != 0;
    });
    return out;
}

std::string ObjectCodeText(const std::vector<DecompiledProcedure>& procedures) {
    std::string code;
    for (const DecompiledProcedure& p : procedures) code += "\n" + p.source + "\n";
    return code;
}

std::function<std::string(uint32_t objectIndex)> DecompiledObjectCode(const CVBProgram& program) {
    if (!program.m_bPCode) return [](uint32_t) { return std::string(); };
    std::map<uint32_t, size_t> lists;  // a hostile object table's repeated object: its first list
    for (size_t i = 0; i < program.m_codeLists.size(); ++i) lists.try_emplace(program.m_codeLists[i].objectIndex, i);
    return [&program, lists = std::move(lists), project = MakeProjectObjectTable(program)](uint32_t object) {
        const auto it = lists.find(object);
        if (it == lists.end()) return std::string();
        return ObjectCodeText(ObjectProcedures(program, program.m_codeLists[it->second], project));
    };
}

}  // namespace qm
