// --names FILE.qmproj: the names and comments of a project file in the output of code and
// decompile, and the refusal of a file that is none.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "SyntheticVb.h"
#include "TestFiles.h"

namespace qm::test {
namespace {

// Form1's Command1_Click calls a procedure.
Bytes Program() {
    // Form1's Command1 handler calls, through pool entry 0, a procedure that starts with LitI4 8.
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 18});
    const uint32_t callee = vb.AddPCodeProc(form, {0xF5, 8, 0, 0, 0, 0x71, 0xF8, 0xFF, 0x14});
    vb.SetConstants(form, {vb.AddProcRefStub(callee)});
    // Handler code: 0A with pool index 0 calls through the stub in entry 0, then 14 exits.
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, {0x0A, 0, 0, 0, 0, 0x14})));
    return vb.Build();
}

// The text's bytes as they stand, for a project file written as raw bytes.
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

TEST(CliNames, CodeAndDecompileShowTheProjectFilesNames) {
    TempDir dir;
    const std::string path = dir.Write("a.exe", Program()).string();
    // A run without --names finds the generated name and an address to attach a comment to.
    const CliResult plain = RunTool({"code", path});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const size_t at = plain.out.find("[sub_");
    ASSERT_NE(at, std::string::npos) << plain.out;
    // The header is "[sub_" and eight hex digits; from after the bracket, 12 characters take sub_
    // and the digits.
    const std::string sub = plain.out.substr(at + 1, 12);
    // The first instruction line after the header starts with ':'; the eight characters after it
    // are its address.
    const size_t line = plain.out.find("\n:", at);
    ASSERT_NE(line, std::string::npos);
    const std::string address = plain.out.substr(line + 2, 8);
    // The project file names the procedure by its hex address, the name without sub_, and comments
    // that first instruction.
    const std::string notes =
        dir.Write("a.exe.qmproj", Text(R"({"quillmarsh": 1, "procedures": [{"address": ")" + sub.substr(4) +
                                       R"(", "name": "StoreEight"}], "comments": [{"address": ")" + address +
                                       R"(", "text": "stores 8"}]})"))
            .string();

    const CliResult code = RunTool({"code", path, "--names", notes});
    ASSERT_EQ(code.status, 0) << code.err;
    // The generated name must be gone everywhere, header and references alike.
    EXPECT_EQ(code.out.find(sub), std::string::npos) << code.out;
    EXPECT_NE(code.out.find("[StoreEight]"), std::string::npos) << code.out;
    // A name followed by a newline is the call's annotation in the handler.
    EXPECT_NE(code.out.find("StoreEight\n"), std::string::npos) << code.out;  // the call's reference
    EXPECT_NE(code.out.find("  ;; stores 8\n"), std::string::npos) << code.out;
    const CliResult json = RunTool({"code", path, "--json", "--names", notes});
    EXPECT_NE(json.out.find(R"("procName":"StoreEight")"), std::string::npos) << json.out;

    const CliResult source = RunTool({"decompile", path, "--names", notes});
    ASSERT_EQ(source.status, 0) << source.err;
    EXPECT_NE(source.out.find("StoreEight"), std::string::npos) << source.out;
    EXPECT_EQ(source.out.find("proc_" + sub.substr(4)), std::string::npos) << source.out;

    for (const char* command : {"code", "decompile"}) {
        // The program itself is no project file: status 2 and a message prefixed by the tool and
        // command names; a missing project file gives status 2 too.
        const CliResult bad = RunTool({command, path, "--names", path});  // the program is no project file
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find(std::string("quillmarsh ") + command + ": "), std::string::npos) << bad.err;
        EXPECT_EQ(RunTool({command, path, "--names", dir.path().string() + "/none.qmproj"}).status, 2);
    }
}

}  // namespace
}  // namespace qm::test
