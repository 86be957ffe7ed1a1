#include "decompile/ObjectCode.h"

#include <map>
#include <set>

#include "model/VBProgram.h"

namespace qm {

std::vector<DecompiledProcedure> ObjectProcedures(const CVBProgram& program, const ProcList& list,
                                                  std::shared_ptr<const ProjectObjectTable> project) {
    if (!project) project = MakeProjectObjectTable(program);
    const std::set<uint32_t>& withLists = project->objectsWithLists;
    std::vector<DecompiledProcedure> all = DecompileList(program, list, {}, project);
    const auto dropped = [&](const DecompiledProcedure& p) {
        const ProcRecord& r = list.groups[p.group][p.record];
        if (r.index != -1) return false;  // a handler record: shown, or named as the same procedure
        if (!p.firstOfBody) return true;  // a call's target given already
        // A body index past the program's bodies has no owner to defer to, so the record is kept.
        if (r.body >= program.m_procBodies.size()) return false;
        const uint32_t owner = program.m_procBodies[r.body].objectIndex;
        // Such a record is kept when its body belongs to this object, or to an object that has no
        // list of its own to show it.
        return owner != list.objectIndex && withLists.count(owner) != 0;
    };
    constexpr size_t kGone = static_cast<size_t>(-1);
    // kept maps each index of all to its index in out, or to kGone when dropped, so that sameAs
    // can be remapped below.
    std::vector<size_t> kept(all.size(), kGone);
    std::vector<DecompiledProcedure> out;
    for (size_t i = 0; i < all.size(); ++i) {
        if (dropped(all[i])) continue;
        kept[i] = out.size();
        out.push_back(std::move(all[i]));
    }
    for (DecompiledProcedure& p : out) {
        if (p.firstOfBody) continue;
        // A sameAs that is out of range, or that points to a dropped record, becomes kGone.
        p.sameAs = p.sameAs < kept.size() ? kept[p.sameAs] : kGone;
        // A handler of a procedure whose first record was left to its own object: given here.
        if (p.sameAs == kGone) {
            p.firstOfBody = true;
            p.sameAs = 0;
        }
    }
    return out;
}

std::string ObjectCodeText(const ProcList& list, const std::vector<DecompiledProcedure>& procedures,
                           RunBudget& run) {
    return JoinedSource(list, procedures, run);
}

std::function<std::string(uint32_t objectIndex)> DecompiledObjectCode(const CVBProgram& program, RunBudget* run) {
    if (!program.m_bPCode) return [](uint32_t) { return std::string(); };
    std::map<uint32_t, size_t> lists;  // a hostile object table's repeated object: its first list
    for (size_t i = 0; i < program.m_codeLists.size(); ++i) lists.try_emplace(program.m_codeLists[i].objectIndex, i);
    // program is captured by reference and must outlive the returned function; the project table
    // and its budget are made here, once, for every later call.
    return [&program, lists = std::move(lists), project = MakeProjectObjectTable(program, run)](uint32_t object) {
        const auto it = lists.find(object);
        if (it == lists.end()) return std::string();
        const ProcList& list = program.m_codeLists[it->second];
        return ObjectCodeText(list, ObjectProcedures(program, list, project), *project->run);
    };
}

}  // namespace qm
