// The model's one walk over objects, controls and handlers: what it visits, what a
// visitor may skip, and the budgets that hold when a hostile file makes records overlap.
#include <gtest/gtest.h>

#include <string>

#include "SyntheticVb.h"
#include "TestFiles.h"
#include "model/ObjectWalk.h"
#include "model/VBProgram.h"

namespace qm::test {
namespace {

// Writes each visit as one line; controls named in skipControls are not entered.
struct TraceVisitor : CObjectWalkVisitor {
    // Names are read through the program, so the trace shows what the model resolves from each
    // descriptor and control.
    const CVBProgram& program;
    std::string trace;
    // Name of the control to decline. VisitControl returns false for it, and the walk then skips
    // that control's handlers.
    std::string skipControl;
    explicit TraceVisitor(const CVBProgram& p) : program(p) {}
    bool VisitObject(const WalkedObject& o) override {
        trace += "object " + std::to_string(o.objectIndex) + " " + std::string(program.ObjectName(o.descriptor)) +
                 (o.hasControls ? " controls" : "") + "\n";
        return true;
    }
    // control may be null, which is traced as '?'. The return value decides whether the walk
    // enters this control's handlers.
    bool VisitControl(const WalkedObject&, uint32_t index, const ControlInfo* control) override {
        const std::string name(control ? program.ControlName(control) : "?");
        trace += " control " + std::to_string(index) + " " + name + "\n";
        return name != skipControl;
    }
    // The object index, event slot and handler value are traced together, so the expected text
    // pins where each handler came from.
    void VisitHandler(const WalkedObject& o, const ControlInfo&, uint32_t event, uint32_t handler) override {
        trace += "  handler " + std::to_string(o.objectIndex) + "." + std::to_string(event) + " " +
                 std::to_string(handler) + "\n";
    }
};

TEST(ObjectWalk, VisitsInTableOrderAndSkipsWhatTheVisitorDeclines) {
    SyntheticVb vb;
    vb.AddObject("Module1", kModuleType);
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t button = vb.AddControl(form, {"Command1", "", 0xFFFF, 3});
    uint32_t text = vb.AddControl(form, {"Text1", "", 0, 2});
    uint32_t h1 = vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14}));
    uint32_t h2 = vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14}));
    vb.SetHandler(form, button, 2, h1);
    vb.SetHandler(form, text, 0, h2);
    LoadedProgram loaded;
    loaded.Load(vb.Build());
    ASSERT_NE(loaded.program, nullptr);

    TraceVisitor all(*loaded.program);
    WalkObjects(*loaded.program, all);
    // Module1 gets no control lines. The button's empty slots 0 and 1 produce no handler line, so
    // only slots that hold a handler are visited.
    EXPECT_EQ(all.trace, "object 0 Module1\nobject 1 Form1 controls\n control 0 Command1\n  handler 1.2 " +
                             std::to_string(h1) + "\n control 1 Text1\n  handler 1.0 " + std::to_string(h2) + "\n");

    TraceVisitor skipping(*loaded.program);
    skipping.skipControl = "Command1";
    WalkObjects(*loaded.program, skipping);
    // Declining Command1 still traces the control itself but drops its handler, and the walk goes
    // on to Text1.
    EXPECT_EQ(skipping.trace, "object 0 Module1\nobject 1 Form1 controls\n control 0 Command1\n control 1 Text1\n"
                              "  handler 1.0 " + std::to_string(h2) + "\n");
}

// Every object of a long table shares one control array whose controls share one
// event table: the counts multiply far beyond the image, the budgets stop the walk.
TEST(ObjectWalk, OverlappingRecordsStopAtTheBudgets) {
    // 0xFFFF is the largest 16-bit object count. With two controls of 200 events each, an
    // unbounded walk would make 131,070 control visits and 26,214,000 handler visits.
    constexpr uint32_t kObjects = 0xFFFF;
    constexpr uint32_t kEvents = 200;
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    for (int c = 0; c < 2; ++c) {
        uint32_t control = vb.AddControl(form, {"C" + std::to_string(c), "", 0, kEvents});
        for (uint32_t e = 0; e < kEvents; ++e) vb.SetHandler(form, control, e, 0x401000);
    }
    // Each 0x30-byte descriptor points at the form's single object info and carries the form type
    // at 0x28, so every object shares the same controls.
    const uint32_t array = vb.Alloc(size_t{0x30} * kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
        vb.Put32(array + 0x30 * i, vb.ObjectInfoVa(form));
        vb.Put32(array + 0x30 * i + 0x28, kFormType);
    }
    Bytes file = vb.Build();
    const uint32_t objectTable = LoadU32(&file[vb.FileOffsetOfVa(vb.ProjectInfoVa() + 4)]);
    // After building, the object table's 16-bit count at 0x2A and its array pointer at 0x30 are
    // redirected to the new array.
    StoreU16(&file[vb.FileOffsetOfVa(objectTable + 0x2A)], kObjects);
    StoreU32(&file[vb.FileOffsetOfVa(objectTable + 0x30)], array);
    LoadedProgram loaded;
    loaded.Load(file);
    ASSERT_NE(loaded.program, nullptr);
    ASSERT_EQ(loaded.program->ObjectCount(), kObjects);

    struct Counter : CObjectWalkVisitor {
        uint64_t objects = 0, controls = 0, handlers = 0;
        // The comma operator counts the visit and returns true, so the visitor declines nothing.
        bool VisitObject(const WalkedObject&) override { return ++objects, true; }
        bool VisitControl(const WalkedObject&, uint32_t, const ControlInfo*) override { return ++controls, true; }
        void VisitHandler(const WalkedObject&, const ControlInfo&, uint32_t, uint32_t) override { ++handlers; }
    } counter;
    WalkObjects(*loaded.program, counter);
    // Every object is visited, while controls and handlers stop exactly at the budgets. Each
    // budget is given the size of the record it counts: a ControlInfo, or a 4-byte handler slot.
    EXPECT_EQ(counter.objects, kObjects);
    EXPECT_EQ(counter.controls, loaded.program->WalkBudget(sizeof(ControlInfo)));
    EXPECT_EQ(counter.handlers, loaded.program->WalkBudget(4));
}

}  // namespace
}  // namespace qm::test
