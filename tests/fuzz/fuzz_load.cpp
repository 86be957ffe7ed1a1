// Loading and walking every structure of an arbitrary file.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "model/ObjectWalk.h"
#include "model/VBProgram.h"

// Loads the input as a program and runs each reader of it, discarding every result; an input the
// loader rejects ends the run at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::NullMessageSink sink;
    const auto loaded = qm::fuzz::LoadInput(data, size, sink);
    if (!loaded) return 0;
    qm::CVBProgram& program = *loaded;
    program.WalkExternalComponents();
    // The name, title and description lengths go into a volatile so the reads count as used.
    volatile size_t sink_ = program.ProjectName().size() + program.Title().size() + program.Description().size();
    struct Reader : qm::CObjectWalkVisitor {
        const qm::CVBProgram& program;
        size_t read = 0;
        explicit Reader(const qm::CVBProgram& p) : program(p) {}
        bool VisitObject(const qm::WalkedObject& o) override {
            read += program.ObjectName(o.descriptor).size();
            return true;
        }
        void VisitHandler(const qm::WalkedObject&, const qm::ControlInfo&, uint32_t, uint32_t handler) override {
            // Each handler's procedure descriptor is resolved and its code read, whether the
            // handler is P-code or native.
            read += program.ProcCode(program.HandlerProcDescriptor(handler)).size + program.HandlerNativeCode(handler);
        }
    } reader(program);
    qm::WalkObjects(program, reader);
    sink_ = sink_ + reader.read;
    for (uint32_t i = 0; i < program.FormCount(); ++i) {
        const qm::GuiTableEntry* entry = program.GetGuiTableEntry(i);
        // A null entry is skipped; otherwise the form data's address, taken from the input, is
        // translated from virtual address to image to file offset.
        if (entry) program.ImageToFile(program.VaToImage(entry->lpFormData));
    }
    (void)sink_;
    return 0;
}
