// The export commands of the command-line tool, run in-process.
#include <gtest/gtest.h>

#include "CliRunner.h"

#include <sstream>

#include "ExportFixtures.h"
#include "cli/Cli.h"

namespace qm::test {
namespace {

// These bytes begin with the GIF signature and serve as a form picture. The pictures export is
// expected to write them back unchanged under a .gif name.
const W::Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};

// Writes app.EXE with one form whose Picture holds kGif, plus one external component in LIB.OCX,
// for the export commands to read.
std::filesystem::path Program(const TempDir& dir) {
    W form;
    form.Begin("Form1", kForm).Property(CodeOf(kForm, "Picture"), W::Picture(kGif)).End().Raw({0x04});
    SyntheticVb vb;
    vb.AddForm(form.Body());
    vb.AddExternal("LIB.OCX", "Lib.Thing");
    return dir.Write("app.EXE", vb.Build());
}

TEST(ExportCommands, ExportProjectWritesTheFilesAndPrintsTheSummary) {
    TempDir dir;
    const auto program = Program(dir);
    std::filesystem::create_directories(dir.path() / "libs");
    // The library is stored in lower case under libs and found through --typelib-path. The
    // expected reference version 3.1 matches the last two arguments given to Msft.
    dir.Write("libs/lib.ocx", Msft(0, false, 3, 1));
    const auto out = dir.path() / "out" / "project";
    const CliResult r = RunTool({"export-project", program.string(), out.string(), "--typelib-path",
                              (dir.path() / "libs").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The summary text is compared exactly, line breaks included.
    EXPECT_EQ(r.out, "共导出\n窗体      -   1\n");
    const std::string vbp = ReadText(out / "Project1.vbp");
    EXPECT_TRUE(vbp.starts_with("Type=EXE\r\nForm=Form1.frm\r\nObject=\"{")) << vbp;
    EXPECT_NE(vbp.find("}#3.1#0\"; \"LIB.OCX\"\r\n"), std::string::npos) << vbp;
    EXPECT_NE(ReadText(out / "Form1.frm").find("Picture         =   \"Form1.frx\":0\r\n"), std::string::npos);
}

TEST(ExportCommands, ExportPicturesWritesEachPictureAndPrintsTheCount) {
    TempDir dir;
    const auto program = Program(dir);
    const CliResult r = RunTool({"export-pictures", program.string(), (dir.path() / "pics").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "共导出1张图片\n");
    // The picture's file name joins the form, control and property names.
    const std::string saved = ReadText(dir.path() / "pics" / "Form1.Form1.Picture.gif");
    EXPECT_EQ(saved, std::string(kGif.begin(), kGif.end()));
}

TEST(ExportCommands, UsageErrorsAndRejectedFiles) {
    TempDir dir;
    const auto program = Program(dir);
    const auto notVb = dir.Write("plain.txt", {'h', 'i'});
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Too few or too many positional arguments and an unknown option are usage errors. An input
    // that is not a program, and an output that is a file rather than a folder, are failures.
    const Case cases[] = {
        {{"export-project", program.string()}, cli::kExitUsage},
        {{"export-pictures", program.string(), "a", "b"}, cli::kExitUsage},
        {{"export-project", program.string(), "d", "--bogus"}, cli::kExitUsage},
        {{"export-project", notVb.string(), (dir.path() / "x").string()}, cli::kExitFailed},
        {{"export-pictures", program.string(), program.string()}, cli::kExitFailed},  // not a folder
    };
    for (const Case& c : cases) {
        const CliResult r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
        // Every rejection, usage error or failure, writes something to stderr.
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace qm::test
