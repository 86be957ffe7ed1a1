// The command-line tool, run in-process with its streams captured.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "CliRunner.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "cli/Cli.h"

namespace qm::test {
namespace {

TEST(CliInfo, PrintsTheProgramAsJson) {
    SyntheticOptions o;
    // The project name's bytes are not UTF-8; with lcid 0x804 the program's code page is 936,
    // under which they read as the name the first expectation checks.
    o.projectName = "\xB9\xA4\xB3\xCC" "1";
    o.lcid = 0x804;
    // Ordinal 595 with an empty name is listed as rtcMsgBox and __vbaStrCat by its name; both come
    // from MSVBVM60.DLL.
    o.imports = {{"", 595}, {"__vbaStrCat", 0}};
    SyntheticVb vb(o);
    // The type 0x18083 appears as objectType 98435, the same number in decimal, with kind unknown.
    vb.AddObject("Form1", 0x18083);
    // An empty form body still counts: formCount 1, and the object has hasControls true.
    vb.AddForm({});
    // An external control's file and class, which the JSON lists under externals.
    vb.AddExternal("MSCOMCTL.OCX", "MSComctlLib.TreeView");
    TempDir dir;
    auto path = dir.Write("a.exe", vb.Build());
    CliResult r = RunTool({"info", path.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Each fragment is matched anywhere in the output, so key order matters only inside one
    // fragment; imageBase 4194304 is 0x400000.
    for (const char* expected : {
             R"("projectName":"工程1")", R"("pcode":true)", R"("imageBase":4194304)", R"("codePage":936)",
             R"("formCount":1)", R"("name":"rtcMsgBox")", R"("name":"__vbaStrCat")", R"("dll":"MSVBVM60.DLL")",
             R"({"index":0,"name":"Form1","kind":"unknown","objectType":98435,"hasControls":true,"procedures":[]})",
             R"("externals":[{"fileName":"MSCOMCTL.OCX","controlClass":"MSComctlLib.TreeView"}])",
             R"("subMain":false)"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
    // --codepage overrides the program's own.
    CliResult latin = RunTool({"info", path.string(), "--json", "--codepage", "1252"});
    // --codepage 1252 reads each of the same bytes as one character, so the name becomes four
    // Latin-1 characters and a 1.
    EXPECT_NE(latin.out.find(R"("projectName":"¹¤³Ì1")"), std::string::npos) << latin.out;
}

TEST(CliInfo, TextOutputNamesTheImportsAndObjects) {
    SyntheticVb vb;
    vb.AddObject("Module1", 0x18001);
    TempDir dir;
    auto path = dir.Write("a.exe", vb.Build());
    // Without --json the output is text.
    CliResult r = RunTool({"info", path.string()});
    ASSERT_EQ(r.status, 0);
    // The entry-point import is shown as DLL.name.
    EXPECT_NE(r.out.find("MSVBVM60.DLL.ThunRTMain"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Module1"), std::string::npos);
    EXPECT_NE(r.out.find("P-code"), std::string::npos);
}

TEST(CliInfo, ListsEachObjectsKindAndProcedures) {
    SyntheticVb vb;
    // 0x18001 is listed as a module and 0x118003 as a class below.
    const uint32_t module = vb.AddObject("Module1", 0x18001);
    const uint32_t cls = vb.AddObject("Class1", 0x118003);
    // A one-byte body of 0x14, which ends a procedure.
    const uint32_t proc = vb.AddPCodeProc(module, {0x14});
    // No names for the module: its procedure is listed as sub_ with the descriptor VA in eight
    // upper-case hex digits and named false; the class's first method gets the name Clear and
    // named true.
    vb.SetMethods(module, {proc}, {});
    vb.SetMethods(cls, {vb.AddPCodeProc(cls, {0x14})}, {"Clear"});
    TempDir dir;
    auto path = dir.Write("a.exe", vb.Build());
    CliResult r = RunTool({"info", path.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 16 bytes hold sub_, eight hex digits and the terminator, 13 in all.
    char sub[16];
    std::snprintf(sub, sizeof sub, "sub_%08X", proc);
    for (const std::string& expected : std::vector<std::string>{
             R"("name":"Module1","kind":"module")", R"("name":"Class1","kind":"class")",
             R"("procedures":[{"name":")" + std::string(sub) + R"(","named":false,"slot":0,"descriptorVa":)" +
                 std::to_string(proc) + "}]",
             R"("procedures":[{"name":"Clear","named":true,"slot":0,"descriptorVa":)"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

TEST(CliInfo, RejectionsAndUsageErrorsHaveTheirExitStatus) {
    TempDir dir;
    auto text = dir.Write("notes.exe", {'h', 'i'});
    // A two-byte text file is rejected with status 2 and only the default-language message on
    // stderr.
    CliResult rejected = RunTool({"info", text.string()});
    EXPECT_EQ(rejected.status, 2);
    EXPECT_EQ(rejected.err, "不是一个合法的EXE文件!\n");
    EXPECT_EQ(rejected.out, "");

    CliResult missing = RunTool({"info", (dir.path() / "none.exe").string()});
    EXPECT_EQ(missing.status, 2);
    // Prefix test: a missing file's message begins with the error caption, the system's reason
    // after it.
    EXPECT_EQ(missing.err.rfind("错误: ", 0), 0u) << missing.err;

    // Usage errors, each status 1 with something on stderr: no arguments, no file, two files, an
    // unknown option, --codepage without its value and an unknown command.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"info"}, {"info", "a", "b"}, {"info", "a", "--bogus"}, {"info", "a", "--codepage"}, {"frobnicate"}}) {
        CliResult r = RunTool(args);
        EXPECT_EQ(r.status, 1) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    CliResult help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    // General help names the info command with its FILE argument.
    EXPECT_NE(help.out.find("info FILE"), std::string::npos);
}

// --lang, then QUILLMARSH_LANG, choose the language of the messages; Chinese otherwise.
TEST(CliInfo, MessagesFollowTheChosenLanguage) {
    TempDir dir;
    auto text = dir.Write("notes.exe", {'h', 'i'});
    const std::string missing = (dir.path() / "none.exe").string();
    // One run: the QUILLMARSH_LANG value to set first, the arguments, and the exact stderr
    // expected.
    struct Case {
        const char* variable;  // QUILLMARSH_LANG, or null for none
        std::vector<std::string> args;
        std::string err;
    };
    // --lang works before or after the command, takes en_US.UTF-8 as English and overrides
    // QUILLMARSH_LANG; a variable naming another language falls back to Chinese.
    const Case cases[] = {
        {nullptr, {"--lang", "en", "info", text.string()}, "Not a valid EXE file!\n"},
        {nullptr, {"info", text.string(), "--lang", "en_US.UTF-8"}, "Not a valid EXE file!\n"},
        {nullptr, {"info", missing, "--lang", "en"}, "Error: No such file or directory\n"},
        {"en", {"info", text.string()}, "Not a valid EXE file!\n"},
        {"en", {"--lang", "zh", "info", text.string()}, "不是一个合法的EXE文件!\n"},
        {"de_DE.UTF-8", {"info", text.string()}, "不是一个合法的EXE文件!\n"},
        {nullptr, {"info", text.string()}, "不是一个合法的EXE文件!\n"},
    };
    for (const Case& c : cases) {
        // Each case sets or clears the variable itself, overwriting it, so no case inherits the
        // one before.
        if (c.variable)
            setenv("QUILLMARSH_LANG", c.variable, 1);
        else
            unsetenv("QUILLMARSH_LANG");
        CliResult r = RunTool(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    // Cleared so the runs below and later tests see no variable.
    unsetenv("QUILLMARSH_LANG");
    // On the command line an unsupported language or a missing value is a usage error (status 1)
    // naming the choices, unlike the variable, which falls back.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--lang", "fr", "info", text.string()}, {"info", text.string(), "--lang"}}) {
        CliResult r = RunTool(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_NE(r.err.find("en or zh"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace qm::test
