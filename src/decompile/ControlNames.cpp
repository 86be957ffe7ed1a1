#include "decompile/ControlNames.h"

#include <algorithm>
#include <string_view>

#include "forms/FormDecoder.h"
#include "model/VBProgram.h"

namespace qm {

namespace {

constexpr uint32_t kLastIntrinsicClass = 42;  // form data's class indexes above are external controls
constexpr uint16_t kNoIndex = 0xFFFF;         // the object itself, or an object declared WithEvents

}  // namespace

ObjectControls FindObjectControls(const CVBProgram& program, uint32_t objectIndex, const ControlList* form) {
    ObjectControls out;
    // The form's controls in the order their indexes follow when nothing else tells them.
    std::vector<std::string> layout;
    if (form) {
        std::vector<std::string> external;
        std::set<std::string, std::less<>> seen;
        for (size_t i = 1; i < form->size(); ++i) {
            ControlHeader header;
            if (!ReadControlHeader(program, (*form)[i], header)) continue;
            std::string name = program.ToUtf8(header.name);
            if (header.arrayMember) out.arrays.insert(name);
            const bool isExternal = header.classIndex > kLastIntrinsicClass;
            // "Library.Class": the class is the name its library gives it.
            const std::string_view cls = header.externalClass;
            if (isExternal && !cls.empty())
                out.componentClasses.emplace(name, program.ToUtf8(cls.substr(cls.rfind('.') + 1)));
            if (!seen.insert(name).second && header.arrayMember) continue;
            (isExternal ? external : layout).push_back(std::move(name));
        }
        layout.insert(layout.end(), external.begin(), external.end());
    }
    // The indexes the ControlInfo records prove. No index exceeds the number of controls; two
    // records that claim one index with different names prove neither.
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    const OptionalObjectInfo* optional =
        descriptor && CVBProgram::HasControls(descriptor->fObjectType)
            ? program.GetOptionalObjectInfo(program.GetObjectInfo(descriptor))
            : nullptr;
    const uint32_t records = optional ? program.ControlCount(optional) : 0;
    const size_t maxIndex = size_t{records} + layout.size();
    std::map<size_t, std::string> proven;
    std::set<size_t> contested;
    std::set<std::string, std::less<>> placed;
    for (uint32_t i = 0; i < records; ++i) {
        const ControlInfo* control = program.GetControlInfo(optional, i);
        if (!control || control->wIndex == kNoIndex || control->wIndex == 0 || control->wIndex > maxIndex) continue;
        std::string name = program.ToUtf8(program.ControlName(control));
        if (name.empty()) continue;
        const auto [it, fresh] = proven.try_emplace(control->wIndex, name);
        if (!fresh && it->second != name) contested.insert(control->wIndex);
        placed.insert(std::move(name));
    }
    for (size_t index : contested) proven.erase(index);
    std::vector<std::string> rest;
    for (const std::string& name : layout)
        if (!placed.count(name)) rest.push_back(name);
    const size_t count = std::max(proven.empty() ? size_t{0} : proven.rbegin()->first, proven.size() + rest.size());
    out.names.assign(count + 1, std::string());
    out.names[0] = "Me";
    for (const auto& [index, name] : proven) out.names[index] = name;
    std::vector<size_t> free;
    for (size_t index = 1; index <= count; ++index)
        if (out.names[index].empty() && !contested.count(index)) free.push_back(index);
    if (free.size() == rest.size())
        for (size_t k = 0; k < rest.size(); ++k) out.names[free[k]] = rest[k];
    return out;
}

}  // namespace qm
