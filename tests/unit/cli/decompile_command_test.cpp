// The decompile command, run in-process: its JSON, its object filter, and the refusal of
// native code.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "SyntheticVb.h"
#include "TestFiles.h"

namespace qm::test {
namespace {

// Form1's Command1_Click stores 7 in a local and calls a procedure that stores 8.
Bytes Program(bool pcode, const std::string& formName = "Form1", const std::string& buttonName = "Command1") {
    SyntheticOptions options;
    options.pcode = pcode;
    SyntheticVb vb(options);
    // Both names are parameters so a test can plant terminal escape sequences in them.
    const uint32_t form = vb.AddObject(formName, kFormType);
    const uint32_t button = vb.AddControl(form, {buttonName, kButtonGuid, 0xFFFF, 18});
    if (pcode) {
        // Reached only through the proc-ref stub in the form's constants, not through a control.
        // So the JSON lists it with an empty controlName and a sub_ name.
        const uint32_t callee = vb.AddPCodeProc(form, {0xF5, 8, 0, 0, 0, 0x71, 0xF8, 0xFF, 0x14});
        vb.SetConstants(form, {vb.AddProcRefStub(callee)});
        const uint32_t click =
            vb.AddPCodeProc(form, {0xF5, 7, 0, 0, 0, 0x71, 0xF8, 0xFF, 0x0A, 0, 0, 0, 0, 0x14});
        vb.SetHandler(form, button, 0, vb.AddPCodeStub(click));
    } else {
        // Native variant: the handler's stub points at a single byte of machine code, which the
        // command must refuse.
        vb.SetHandler(form, button, 0, vb.AddNativeStub(vb.AddBytes({0xC3})));
    }
    return vb.Build();
}

TEST(CliDecompile, WritesEachObjectsProceduresAsSource) {
    TempDir dir;
    const auto path = dir.Write("a.exe", Program(true)).string();
    const CliResult json = RunTool({"decompile", path, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // Each fragment is searched for on its own, so only its presence is checked, not its order
    // between fragments. Line breaks inside the source appear as \n escapes.
    for (const char* expected : {
             R"({"objects":[{"name":"Form1","procedures":[{"controlName":"Command1","procName":"Click","index":0,"address":"0x)",
             R"("source":"Private Sub Command1_Click()\n  Dim var_8 As Long\n  var_8 = 7\n  proc_)",
             R"("controlName":"","procName":"sub_)",
             R"(  var_8 = 8\nEnd Sub"})"}) {
        EXPECT_NE(json.out.find(expected), std::string::npos) << expected << "\n" << json.out;
    }
    // The plain-text form writes the VB_Name attribute, a blank line and then the procedures, with
    // LF line endings.
    const CliResult text = RunTool({"decompile", path, "--object", "Form1"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(text.out.starts_with("Attribute VB_Name = \"Form1\"\n\nPrivate Sub Command1_Click()\n")) << text.out;

    // An unknown object name gives a non-zero status and names the object in the error.
    const CliResult missing = RunTool({"decompile", path, "--object", "Form2"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("no object with controls is named Form2"), std::string::npos) << missing.err;
}

// Names from the program reach the terminal only escaped.
TEST(CliDecompile, PlainOutputEscapesControlCharactersOfTheProgramsNames) {
    TempDir dir;
    // The form name carries ESC and the button name carries ESC plus BEL, the same bytes a
    // terminal would act on.
    const auto path = dir.Write("e.exe", Program(true, "Fo\x1B[2Jrm", "Cmd\x1B]0;x\x07")).string();
    const CliResult text = RunTool({"decompile", path});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.find('\x1B'), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x07'), std::string::npos) << text.out;
    // Each control byte is written as a \x escape, and the rest of the name stays as it is.
    EXPECT_NE(text.out.find("Fo\\x1B[2Jrm"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Cmd\\x1B]0;x\\x07_Click()"), std::string::npos) << text.out;
}

TEST(CliDecompile, RefusesNativeCodeAndBadArguments) {
    TempDir dir;
    const auto path = dir.Write("n.exe", Program(false)).string();
    // The native variant is refused with a message that names native code.
    const CliResult native = RunTool({"decompile", path});
    EXPECT_NE(native.status, 0);
    EXPECT_NE(native.err.find("native code"), std::string::npos) << native.err;
    // With no file argument, the command prints its usage line and fails.
    const CliResult usage = RunTool({"decompile"});
    EXPECT_NE(usage.status, 0);
    EXPECT_NE(usage.err.find("usage: quillmarsh decompile FILE"), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace qm::test
