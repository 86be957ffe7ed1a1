// Loading and walking every structure of an arbitrary file.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "model/VBProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = qm::fuzz::WriteInput(data, size);
    if (path.empty()) return 0;
    qm::NullMessageSink sink;
    qm::CVBProgram program(path);
    if (!program.Load(sink, qm::MappedFile::Mode::ReadOnly)) return 0;
    program.WalkExternalComponents();
    volatile size_t sink_ = program.ProjectName().size() + program.Title().size() + program.Description().size();
    uint64_t controlsLeft = program.WalkBudget(sizeof(qm::ControlInfo));
    uint64_t eventsLeft = program.WalkBudget(4);
    for (uint32_t i = 0; i < program.ObjectCount(); ++i) {
        const qm::ObjectDescriptor* d = program.GetObjectDescriptor(i);
        const qm::ObjectInfo* info = program.GetObjectInfo(d);
        sink_ = sink_ + program.ObjectName(d).size();
        if (!d || !info || !qm::CVBProgram::HasControls(d->fObjectType)) continue;
        const qm::OptionalObjectInfo* optional = program.GetOptionalObjectInfo(info);
        for (uint32_t c = 0; c < program.ControlCount(optional) && controlsLeft > 0; ++c, --controlsLeft) {
            const qm::ControlInfo* control = program.GetControlInfo(optional, c);
            for (uint32_t e = 0; e < program.EventCount(control) && eventsLeft > 0; ++e, --eventsLeft) {
                uint32_t handler = program.GetEventHandler(control, e);
                if (!handler) continue;
                sink_ = sink_ + program.ProcCode(program.HandlerProcDescriptor(handler)).size +
                        program.HandlerNativeCode(handler);
            }
        }
    }
    for (uint32_t i = 0; i < program.FormCount(); ++i) {
        const qm::GuiTableEntry* entry = program.GetGuiTableEntry(i);
        if (entry) program.ImageToFile(program.VaToImage(entry->lpFormData));
    }
    (void)sink_;
    return 0;
}
