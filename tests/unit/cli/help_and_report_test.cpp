// The tool's own options (--version, --help, help COMMAND, COMMAND --help), the man page
// against the command table, and `report` on a sound, a damaged and a refused file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CliRunner.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "cli/Cli.h"

namespace qm::test {
namespace {

// Splits on '\n' with getline, so a trailing newline adds no empty element: four JSONL records
// give exactly four entries, which the size checks below rely on.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// True when part occurs anywhere in text; the checks below test fragments, not whole outputs.
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// --version must print exactly one line: the program name, the package name in parentheses and
// QUILLMARSH_VERSION, with nothing on stderr.
TEST(CliHelp, VersionAndHelpAsGnuToolsGiveThem) {
    const CliResult version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("quillmarsh (Quillmarsh) ") + QUILLMARSH_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    // Each spelling of general help must list every entry of cli::Commands() as two blanks, name,
    // blank and usage, so a command added to the table without a matching help line fails here.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        const CliResult help = RunTool(args);
        EXPECT_EQ(help.status, 0) << args[0];
        EXPECT_EQ(help.err, "");
        for (const cli::Command& c : cli::Commands())
            EXPECT_TRUE(Contains(help.out, "  " + std::string(c.name) + ' ' + std::string(c.usage))) << c.name;
        EXPECT_TRUE(Contains(help.out, "--version"));
    }

    // One command's help, however it is asked for, goes to stdout and succeeds.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help", "report"}, {"report", "--help"}, {"set-string", "a", "--help"}}) {
        const CliResult help = RunTool(args);
        EXPECT_EQ(help.status, 0) << args[0] << ' ' << args[1];
        // The expected text comes from the same command table, looked up by the word after "help"
        // or else by the first argument; the set-string case shows that --help still wins after a
        // positional argument.
        const cli::Command* c = cli::FindCommand(args[0] == "help" ? args[1] : args[0]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(help.out, "Usage: quillmarsh " + std::string(c->name) + ' ' + std::string(c->usage) + '\n' +
                                std::string(c->summary) + '\n');
    }

    // An unknown help topic, a second topic and an unknown global option are usage errors: status
    // 1, empty stdout, and a pointer to quillmarsh --help on stderr.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help", "frobnicate"}, {"help", "info", "code"}, {"--verbose"}}) {
        const CliResult bad = RunTool(args);
        EXPECT_EQ(bad.status, 1) << args[0];
        EXPECT_EQ(bad.out, "");
        EXPECT_TRUE(Contains(bad.err, "quillmarsh --help")) << bad.err;
    }
}

// The man page is written by hand: it must name every command the tool has.
TEST(CliHelp, ManPageDescribesEveryCommand) {
    std::ifstream in(QUILLMARSH_MAN_PAGE);
    ASSERT_TRUE(in) << QUILLMARSH_MAN_PAGE;
    // Reads the whole file into one string through istreambuf_iterator; the extra parentheses keep
    // the declaration from parsing as a function.
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page must carry the version, quoted, after the package name.
    EXPECT_TRUE(Contains(page, std::string("\"Quillmarsh ") + QUILLMARSH_VERSION + "\""));
    for (const cli::Command& c : cli::Commands()) {
        std::string name;
        // Roff writes a hyphen as \-, so set-string is searched as set\-string between the bold-on
        // \fB and roman \fR escapes.
        for (char ch : c.name) name += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_TRUE(Contains(page, "\\fB" + name + "\\fR")) << c.name;
    }
}

TEST(CliReport, OneObjectPerFileAndTheRunGoesOnPastBadFiles) {
    SyntheticOptions o;
    o.projectName = "Sound";
    // One import by ordinal 595 with an empty name, and one by name.
    o.imports = {{"", 595}, {"__vbaStrCat", 0}};
    SyntheticVb vb(o);
    vb.AddObject("Form1", 0x18083);
    FormDataWriter form;
    form.Begin("Form1", 13).End().Raw({0x04});  // a form without controls
    vb.AddForm(form.Body());
    TempDir dir;
    const auto sound = dir.Write("sound.exe", vb.Build());
    const auto damaged = dir.Write("damaged.exe", PartlyDecodableProgram());
    // Two bytes of text, which the tool refuses as no EXE.
    const auto refused = dir.Write("notes.exe", {'h', 'i'});
    const std::string missing = (dir.path() / "none.exe").string();

    // The files are given refused, sound, damaged, missing; the objects below follow that order,
    // one per line.
    const CliResult r =
        RunTool({"report", "--jsonl", refused.string(), sound.string(), damaged.string(), missing});
    // Status 2 when any file is rejected or damaged, yet every file still gets its object; below,
    // a sound file alone gives 0 and a run with no file gives 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");  // messages go into the objects; no progress line off a terminal
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;

    // rfind at position 0 is a prefix test: the object must begin with the file, the status and
    // the first message id, in this order.
    EXPECT_EQ(lines[0].rfind(R"({"file":")" + refused.string() + R"(","status":"rejected","messages":[{"id":61447,)", 0),
              0u)
        << lines[0];
    // A rejected file carries no info key at all.
    EXPECT_FALSE(Contains(lines[0], R"("info":)"));

    // A sound file: status ok, an empty message list, then info holding each section the fragments
    // below name.
    EXPECT_TRUE(Contains(lines[1], R"("status":"ok","messages":[],"info":{)")) << lines[1];
    for (const char* part : {R"("projectName":"Sound")", R"("forms":{"forms":[)", R"("pictures":[)",
                             R"("code":{"objects":[)", R"("strings":{"strings":[)"})
        EXPECT_TRUE(Contains(lines[1], part)) << part << '\n' << lines[1];
    // report leaves out the code listing text.
    EXPECT_FALSE(Contains(lines[1], R"("listing":)"));

    // A damaged file still reports what was read: its forms and form count follow the message.
    EXPECT_TRUE(Contains(lines[2], R"("status":"damaged","messages":[{"id":61458,)")) << lines[2];
    EXPECT_TRUE(Contains(lines[2], R"("formCount":2)"));
    EXPECT_TRUE(Contains(lines[2], R"("forms":{"forms":[{"name":"First")"));

    // A missing file has no message id; its text starts with the default-language error caption,
    // as info's messages do.
    EXPECT_TRUE(Contains(lines[3], R"("status":"rejected","messages":[{"id":null,"text":"错误: )")) << lines[3];

    // Without --jsonl the same objects make one array.
    const CliResult array = RunTool({"report", sound.string(), refused.string()});
    // Without --jsonl: an opening bracket line, each object on its own line with a comma after all
    // but the last, and a closing bracket; two files give four lines, in argument order.
    const std::vector<std::string> rows = Lines(array.out);
    ASSERT_EQ(rows.size(), 4u) << array.out;
    EXPECT_EQ(rows[0], "[");
    EXPECT_EQ(rows[1], lines[1] + ",");
    EXPECT_EQ(rows[2], lines[0]);
    EXPECT_EQ(rows[3], "]");
    EXPECT_EQ(RunTool({"report", sound.string()}).status, 0);
    EXPECT_EQ(RunTool({"report", "--jsonl"}).status, 1);

    // A file name that is not UTF-8 comes back byte for byte; the caption is in the message language.
    const CliResult named = RunTool({"report", "--jsonl", "--lang", "en", (dir.path() / "bad\xFF.exe").string()});
    EXPECT_TRUE(Contains(named.out, R"(bad\udcff.exe","status":"rejected","messages":[{"id":null,"text":"Error: )"))
        << named.out;
}

}  // namespace
}  // namespace qm::test
