// The tool's input and output: what it writes when the output cannot take it (a full
// device, a file-size limit), what it echoes of its own arguments, the texts JSON readers
// split lines on, the catalog's texts in the chosen language, and the image libraries it
// loads only when needed. What concerns the tool's real standard output or its plugin
// runs the tool itself in a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "EditFixture.h"
#include "FaultHarness.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "cli/Output.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/Messages.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// What a terminal acts on: C0 controls but the line feed, DEL, the C1 controls, bytes
// that are not UTF-8.
bool HasTerminalControls(std::string_view text) {
    char32_t c = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        n = Utf8SequenceAt(text, i, c);
        if (n == 0) return true;
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

// The English system text, as the tool prints it under --lang en.
std::string EnglishSystemText(int error) {
    SetMessageLanguage(Language::English);
    std::string text = SystemErrorText(error);
    SetMessageLanguage(Language::Chinese);
    return text;
}

// A program with many string constants, so that its outputs run to many kilobytes, one
// of them holding the Unicode line and paragraph separators; and a form with an icon,
// whose StartUpPosition is 2.
struct Program {
    Program() {
        SyntheticVb vb;
        const uint32_t object = vb.AddObject("Form1", 0x18083);
        std::vector<uint32_t> constants{vb.AddBstr(u"line\u2028para\u2029end")};
        for (int i = 0; i < 2000; ++i)
            constants.push_back(
                vb.AddBstr(u"constant number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))));
        vb.SetConstants(object, constants);
        FormDataWriter form;
        form.Begin("Form1", kForm)
            .Property(1, FormDataWriter::Text("x"))
            .Property(35, FormDataWriter::Picture(FormDataWriter::Bytes(40, 0x11)))  // Icon
            .Property(70, FormDataWriter::U8(2))                                     // StartUpPosition
            .End()
            .Raw({0x01});
        form.Begin("Command1", kCommandButton).End().Raw({0x02, 0x04});
        vb.AddForm(form.Body());
        path = dir.Write("app.exe", vb.Build());
    }
    TempDir dir;
    fs::path path;
};

TEST(CliOutputErrors, AFullOutputEndsTheCommandWithStatusTwoAndTheReason) {
    const Program p;
    const std::string file = p.path.string();
    const std::string reason = EnglishSystemText(ENOSPC);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"info", "--json", file},
                                                                                      {"info", file},
                                                                                      {"report", "--jsonl", file},
                                                                                      {"report", file},
                                                                                      {"strings", file},
                                                                                      {"forms", "--json", file},
                                                                                      {"--version"}}) {
        std::vector<std::string> withLanguage = args;
        withLanguage.insert(withLanguage.end(), {"--lang", "en"});
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        const fault::ChildRun run = fault::RunTool(withLanguage, {}, "/dev/full");
        EXPECT_TRUE(run.exited && run.status == 2) << run.Describe() << run.err;
        EXPECT_TRUE(Contains(run.err, "the output could not be written: " + reason)) << run.err;
    }
    // With somewhere to write, the same command writes its line and says nothing of output.
    const fault::ChildRun written = fault::RunTool({"report", "--jsonl", file});
    EXPECT_TRUE(written.exited) << written.Describe();
    EXPECT_EQ(std::count(written.out.begin(), written.out.end(), '\n'), 1);
    EXPECT_FALSE(Contains(written.err, "output")) << written.err;
}

TEST(CliOutputErrors, AFileSizeLimitEndsTheWorkInsteadOfKillingOrIgnoringIt) {
    const Program p;
    const std::string reason = EnglishSystemText(EFBIG);
    constexpr uint64_t kLimit = 16 * 1024;
    for (const char* command : {"strings", "report"}) {
        SCOPED_TRACE(command);
        // Unlimited, the output is far larger than the limit (the report's status says that
        // the synthetic program's forms are incomplete).
        const fault::ChildRun whole = fault::RunTool({command, p.path.string(), "--lang", "en"});
        ASSERT_TRUE(whole.exited && !Contains(whole.err, "output")) << whole.Describe() << whole.err;
        ASSERT_GT(whole.out.size(), 4 * kLimit);

        const fault::ChildRun cut = fault::RunTool({command, p.path.string(), "--lang", "en"}, {.outputBytes = kLimit});
        EXPECT_TRUE(cut.exited && cut.status == 2) << cut.Describe() << cut.err;
        EXPECT_LE(cut.out.size(), kLimit);
        EXPECT_EQ(cut.out, whole.out.substr(0, cut.out.size()));
        // Said once: the work ended at the first failed write.
        const std::string said = "the output could not be written: " + reason;
        EXPECT_TRUE(Contains(cut.err, said)) << cut.err;
        EXPECT_EQ(cut.err.find(said), cut.err.rfind(said)) << cut.err;
    }
}

// Names typed on the command line come back in messages; an escape sequence among them
// must not reach the terminal.
TEST(CliArguments, EchoedArgumentsCarryNoControls) {
    const Program p;
    const std::string file = p.path.string();
    const std::string hostile =
        "X\x1B]2;owned\x07\r\n\xC2\x9B"
        "2J";
    const std::string out = (p.dir.path() / "out.exe").string();
    const std::vector<std::vector<std::string>> cases = {
        {hostile},
        {"help", hostile},
        {"info", file, "-" + hostile},
        {"info", file, "--lang", hostile},
        {"code", file, "--object", hostile},
        {"decompile", file, "--object", hostile},
        {"set-string", file, hostile, "x", "-o", out},
        {"set-property", file, hostile, "Form1", "Caption", "x", "-o", out},
        {"set-property", file, "Form1", hostile, "Caption", "x", "-o", out},
        {"set-property", file, "Form1", "Form1", hostile, "x", "-o", out},
        {"set-property", file, "Form1", "Form1", "Font." + hostile, "x", "-o", out},
        {"replace-picture", file, hostile, "Form1", "Picture", file, "-o", out},
        {"replace-picture", file, "Form1", hostile, "Picture", file, "-o", out},
        {"replace-picture", file, "Form1", "Form1", hostile, file, "-o", out},
        {"replace-picture", file, "Form1", "Form1", "Icon", hostile, "-o", out},
        {"export-project", file, (p.dir.path() / "app.exe" / hostile).string()},
        {"export-texts", file, (p.dir.path() / hostile / "t.po").string()},
        {"set-property", file, "Form1", "Form1", "Caption", "y", "-o", (p.dir.path() / hostile / "o.exe").string()},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string what;
        for (const std::string& a : args) what += cli::PlainText(a) + ' ';
        SCOPED_TRACE(what);
        const CliResult r = RunTool(args);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(HasTerminalControls(r.err)) << r.err;
        EXPECT_TRUE(Contains(r.err, "\\x1B]2;owned\\x07")) << r.err;
    }
}

// The tool converts an image through its imaging plugin, loaded only then.
TEST(CliPictures, TheToolConvertsThroughItsPlugin) {
    if (!QM_TOOL_CONVERTS_PICTURES) GTEST_SKIP() << "this build has no picture conversion (no Qt)";
    const Program p;
    // A 1 x 1 PNG: no icon slot takes it as it is.
    const std::vector<uint8_t> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
        0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
        0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const fs::path image = p.dir.Write("dot.png", png);
    const fs::path out = p.dir.path() / "out.exe";
    const fault::ChildRun run = fault::RunTool(
        {"replace-picture", p.path.string(), "Form1", "Form1", "Icon", image.string(), "-o", out.string()});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    const CliResult forms = RunTool({"forms", out.string(), "--json"});
    ASSERT_EQ(forms.status, 0) << forms.err;
    EXPECT_TRUE(Contains(forms.out, R"("property":"Icon","byteCount":)")) << forms.out;
    EXPECT_TRUE(Contains(forms.out, R"("kind":"ico","width":1,"height":1)")) << forms.out;
}

// --jsonl readers that split on every Unicode line break see one line per file.
TEST(CliJson, LineAndParagraphSeparatorsAreEscaped) {
    const Program p;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"strings", p.path.string(), "--json"}, {"report", p.path.string(), "--jsonl"}}) {
        SCOPED_TRACE(args.front());
        const CliResult r = RunTool(args);
        EXPECT_TRUE(Contains(r.out, R"("line\u2028para\u2029end")")) << r.out.substr(0, 2000);
        EXPECT_FALSE(Contains(r.out, "\u2028"));
        EXPECT_FALSE(Contains(r.out, "\u2029"));
    }
}

TEST(CliLanguage, CatalogTextsFollowTheLanguage) {
    const Program p;
    const std::string out = (p.dir.path() / "out.exe").string();
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"forms", p.path.string()}, "StartUpPosition = 2 - 屏幕中心  @"},
        {{"forms", p.path.string(), "--lang", "en"}, "StartUpPosition = 2 - CenterScreen  @"},
        {{"set-property", p.path.string(), "Form1", "Form1", "StartUpPosition", "1 - 所有者中心", "-o", out},
         "1 - 所有者中心\n"},
        // Either language's text is taken; the value is shown in the chosen one.
        {{"set-property", p.path.string(), "Form1", "Form1", "StartUpPosition", "3 - Windows Default", "-o", out,
          "--lang", "en"},
         "3 - Windows Default\n"},
        {{"set-property", p.path.string(), "Form1", "Form1", "StartUpPosition", "0 - 手动", "-o", out, "--lang", "en"},
         "0 - Manual\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const CliResult r = RunTool(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, c.expected)) << r.out;
    }
    const CliResult refused =
        RunTool({"set-property", p.path.string(), "Form1", "Form1", "StartUpPosition", "9", "-o", out, "--lang", "en"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Contains(refused.err, R"("0 - Manual" "1 - CenterOwner" "2 - CenterScreen" "3 - Windows Default")"))
        << refused.err;
}

}  // namespace
}  // namespace qm::test
