// The one open sequence: each option turns its step on or off, and a refused file
// ends in one message and no program.
#include <gtest/gtest.h>

#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"

namespace qm::test {
namespace {

// Class byte passed to FormDataWriter::Begin for the one form record below.
constexpr uint8_t kFormClass = 13;

// A form with a handled button, a string constant, form data and a component.
struct Sample {
    TempDir dir;
    std::string path;
    // Relative address of the "hello" BSTR: AddBstr returns a VA, so the image base is taken off
    // here and added back for SetConstants. The tests look it up in m_strings by this relative
    // value.
    uint32_t stringRva = 0;
    Sample();
};

// Builds the file once per test. dir owns the temporary folder, so path is only usable while the
// Sample lives.
Sample::Sample() {
    Sample& s = *this;
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 2});
    // Binds event 0 of Command1 to a P-code procedure through its stub. This is the one handler
    // that gives one code list when events are parsed.
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14})));
    s.stringRva = vb.AddBstr(U16("hello")) - SyntheticVb::kImageBase;
    vb.SetConstants(form, {s.stringRva + SyntheticVb::kImageBase});
    FormDataWriter w;
    w.Begin("Form1", kFormClass).End().Raw({0x04});
    vb.AddForm(w.Body());
    // An external component. EachOptionRunsItsStep expects exactly one in m_components whatever
    // options are set.
    vb.AddExternal("A.OCX", "A.B");
    s.path = s.dir.Write("program.exe", vb.Build()).string();
}

TEST(OpenSequence, EachOptionRunsItsStep) {
    const Sample s;
    struct Case {
        const char* what;
        int forms, events, strings;
    } cases[] = {{"everything", 1, 1, 1}, {"load only", 0, 0, 0}, {"forms", 1, 0, 0}, {"code", 0, 1, 0},
                 {"strings", 0, 0, 1}};
    // Each row turns some steps on from the LoadOnly baseline. For example, "forms" (1, 0, 0)
    // expects one form, no code list and no string found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOptions options = OpenOptions::LoadOnly();
        // The int columns become the bool options: 0 is off, anything else is on.
        options.m_bParseForms = c.forms;
        options.analysis.m_bParseEvents = c.events;
        options.analysis.m_bParseStrings = c.strings;
        RecordingSink sink;
        auto program = OpenProgram(s.path, options, sink);
        ASSERT_NE(program, nullptr);
        // No step may report anything for this well-formed sample, whichever steps ran.
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(program->m_forms.size(), c.forms ? 1u : 0u);
        EXPECT_EQ(program->m_codeLists.size(), c.events ? 1u : 0u);
        EXPECT_EQ(program->m_strings.Find(s.stringRva) != nullptr, c.strings != 0);
        EXPECT_EQ(program->m_components.size(), 1u);  // listed with or without the forms
    }
}

TEST(OpenSequence, CodePageOverridesTheHeaders) {
    const Sample s;
    OpenOptions options = OpenOptions::LoadOnly();
    RecordingSink sink;
    // With nothing set, the code page read from the file's headers is 1252. The same sink is
    // reused for both opens because only the result is checked.
    EXPECT_EQ(OpenProgram(s.path, options, sink)->CodePage(), 1252u);
    options.codePage = 936;
    EXPECT_EQ(OpenProgram(s.path, options, sink)->CodePage(), 936u);
}

TEST(OpenSequence, RefusedFileShowsOneMessage) {
    TempDir dir;
    // 512 bytes of 0x41 are no executable. OpenProgram returns null even with default options, and
    // the sink gets exactly one message.
    const std::string path = dir.Write("not.exe", Bytes(512, 0x41)).string();
    RecordingSink sink;
    EXPECT_EQ(OpenProgram(path, OpenOptions(), sink), nullptr);
    EXPECT_EQ(sink.messages.size(), 1u);
}

}  // namespace
}  // namespace qm::test
