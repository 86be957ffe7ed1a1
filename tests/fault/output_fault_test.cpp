// Output of hostile programs: plain output never hands a terminal a control character,
// and --json is valid UTF-8 in every field.
#include <gtest/gtest.h>

#include <map>

#include "CliRunner.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "cli/Output.h"
#include "forms/ControlCatalog.h"
#include "platform/CodePage.h"

namespace qm::test {
namespace {

// Walks the text one sequence at a time. Utf8SequenceAt gives the sequence's length as the step,
// or 0 where no valid sequence starts, and a single 0 rejects the text. Empty text counts as
// UTF-8.
bool IsUtf8(std::string_view text) {
    char32_t c = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n)
        if ((n = Utf8SequenceAt(text, i, c)) == 0) return false;
    return true;
}

// What a terminal acts on: C0 controls but the line feed and tab, DEL, and the C1 controls.
bool HasTerminalControls(std::string_view text) {
    char32_t c = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        n = Utf8SequenceAt(text, i, c);
        // A byte that starts no valid sequence counts as a control, so raw non-UTF-8 bytes fail
        // the check. Returning here also keeps a step of 0 from looping forever.
        if (n == 0) return true;
        // For example, ESC (0x1B) and a lone CR fail, and so does C2 9B, which decodes to 0x9B.
        // 'é' decodes to 0xE9 and passes.
        if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

TEST(OutputFault, PlainTextEscapesWhatATerminalWouldActOn) {
    // in is the raw text, text is what PlainText must give, and lines is what PlainLines must
    // give. The two differ only in that PlainLines keeps LF and tab and turns CR LF into LF, while
    // a lone CR stays escaped.
    struct Case {
        std::string_view in, text, lines;
    } cases[] = {
        {"\x1B]2;owned\a", "\\x1B]2;owned\\x07", "\\x1B]2;owned\\x07"},  // window title
        {"\x1B[2Jx", "\\x1B[2Jx", "\\x1B[2Jx"},                          // clear screen
        {"a\r\nb\nc\rd", "a\\r\\nb\\nc\\rd", "a\nb\nc\\rd"},              // CR LF and LF end lines only in PlainLines
        {"\t\x7F", "\\t\\x7F", "\t\\x7F"},                             // a listing's tabs stay
        {"\xC2\x9B" "31m", "\\u009B31m", "\\u009B31m"},                    // C1 CSI in UTF-8
        {"\x9B\xFF\xC3", "\\x9B\\xFF\\xC3", "\\x9B\\xFF\\xC3"},            // not UTF-8 at all
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},            // an encoded surrogate
        {"工程 café", "工程 café", "工程 café"},
    };
    for (const Case& c : cases) {
        // The raw input is printed, escaped by gtest, so a failure names its case.
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(cli::PlainText(c.in), c.text);
        EXPECT_EQ(cli::PlainLines(c.in), c.lines);
        // Each escaped result must itself pass the terminal check, not only match the expected
        // text.
        EXPECT_FALSE(HasTerminalControls(cli::PlainText(c.in)));
    }
}

// A program whose texts carry terminal escapes and bytes that are not UTF-8.
std::filesystem::path HostileProgram(const TempDir& dir, const std::string& fileName) {
    // Each field carries a different hostile form: an OSC title, a clear screen followed by CR LF,
    // a lone C1 byte, an invalid 0xFF, a UTF-8 lead byte cut short by ESC, and a UTF-8-encoded C1.
    SyntheticOptions o;
    o.projectName = "P\x1B]2;owned\a";
    o.title = "T\x1B[2J\r\nforged line";
    o.description = "D\x9B";
    o.runtimeDll = "MSVBVM60\xFF.DLL";
    o.imports = {{"rtc\xC3(Bad\x1B[1m", 0}, {"csi\xC2\x9B" "2J", 0}, {"__vbaStrCat", 0}};
    SyntheticVb vb(o);
    FormDataWriter form;
    form.Begin("Form\x1B[2J", 13).End().Raw({0x01});
    form.Begin("Cmd\r\nforged", 4).End().Raw({0x02, 0x04});
    vb.AddObject("Obj\x07", 0x18083);
    vb.AddForm(form.Body());
    vb.AddExternal("X\x1B.OCX", "Lib\x01.Thing");
    return dir.Write(fileName, vb.Build());
}

TEST(OutputFault, PlainOutputOfEveryCommandCarriesNoControls) {
    TempDir dir;
    const auto path = HostileProgram(dir, "a\x1B[2J.exe");
    std::map<std::string, CliResult> results;
    for (const char* command : {"info", "forms", "code", "strings"}) {
        SCOPED_TRACE(command);
        // Results are kept per command for the text checks after the loop. ASSERT ends the test at
        // the first command that does not exit with 0.
        const CliResult& r = results[command] = RunTool({command, path.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(HasTerminalControls(r.out)) << r.out;
    }
    const CliResult& info = results["info"];
    // The escapes match PlainText's first case. The CR LF in the title is escaped, so "forged
    // line" cannot appear as a line of its own.
    EXPECT_NE(info.out.find("Project:       P\\x1B]2;owned\\x07\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Title:         T\\x1B[2J\\r\\nforged line\n"), std::string::npos) << info.out;
    const CliResult& forms = results["forms"];
    EXPECT_NE(forms.out.find("Cmd\\r\\nforged"), std::string::npos) << forms.out;
}

TEST(OutputFault, JsonIsValidUtf8InEveryFieldAndKeepsThePathsBytes) {
    TempDir dir;
    const auto path = HostileProgram(dir, "a\xFF\x1B.exe");
    std::map<std::string, CliResult> results;
    for (const char* command : {"info", "forms", "code", "strings"}) {
        SCOPED_TRACE(command);
        const CliResult& r = results[command] = RunTool({command, path.string(), "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(IsUtf8(r.out)) << r.out;
        EXPECT_FALSE(HasTerminalControls(r.out)) << r.out;
    }
    const CliResult& info = results["info"];
    EXPECT_NE(info.out.find(R"("path":")" + (dir.path() / "a").string() + R"(\udcff\u001b.exe")"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("\"runtimeDll\":\"MSVBVM60\xEF\xBF\xBD.DLL\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"name\":\"rtc\xEF\xBF\xBD(Bad\\u001b[1m\""), std::string::npos) << info.out;
}

}  // namespace
}  // namespace qm::test
