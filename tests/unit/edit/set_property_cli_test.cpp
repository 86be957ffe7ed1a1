// `set-property`, run in-process: each case's exit status, output and messages, and
// what `forms --json` reads back from the written program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "Corpus.h"
#include "EditFixture.h"
#include "SyntheticVb.h"
#include "TestFiles.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// One run of set-property on the fixture program, with what it must print and what `forms --json`
// must read back from OUT afterwards.
struct CliCase {
    std::vector<std::string> args;  // OBJECT CONTROL PROPERTY VALUE and options
    // The exit status: 0 when the edit is written, and 1 for each rejected object, control,
    // property or value in the table.
    int status;
    std::string out;
    std::string errPart;            // a part of stderr; empty: stderr is empty
    std::string jsonBefore, jsonAfter;  // forms --json of FILE and of OUT differ only here
};

// Every case edits the same untouched a.exe into a fresh out.exe, so no case depends on another's
// result or on the order of the table.
TEST(SetPropertyCli, CasesAndTheirExitStatus) {
    // Values are given as a user would type them, and the expected output is the stored value
    // printed back. For example, &HFF& comes back padded to &H000000FF&, false comes back as
    // False, and a Font part prints the whole font with only the size or weight changed.
    const CliCase cases[] = {
        {{"Form1", "Command1(3)", "MousePointer", "1 - Arrow"}, 0, "1 - Arrow\n", "", R"("value":99})",
         R"("value":1})"},
        {{"Form1", "Command1(3)", "MousePointer", "0"}, 0, "0 - Dafault\n", "", "", ""},
        {{"Form1", "Command1(3)", "Top", "-7"}, 0, "-7\n", "", R"("top":200,)", R"("top":-7,)"},
        {{"Form1", "Form1", "ClientHeight", "99"}, 0, "99\n", "", R"("height":64})", R"("height":99})"},
        {{"Form1", "Command1(3)", "Enabled", "false"}, 0, "False\n", "", "", ""},
        {{"Form1", "Command1(3)", "BackColor", "&HFF&"}, 0, "&H000000FF&\n", "", R"("&H8000000F&")",
         R"("&H000000FF&")"},
        {{"Form1", "Command1(3)", "Font.Size", "9"}, 0, "Arial, 9pt, weight 400, charset 0\n", "",
         R"("size":8.25)", R"("size":9)"},
        {{"Form1", "Command1(3)", "Font.Bold", "True"}, 0, "Arial, 8.25pt, weight 700, charset 0\n", "",
         R"("weight":400)", R"("weight":700)"},
        {{"Form1", "Combo1", "List", "one\n\ntwo"}, 0, "(List)\n", "", "", ""},
        // Texts of any length; the control's name stays.
        {{"Form1", "Command1(3)", "Caption", "ABCDEFGHIJK"}, 0, "ABCDEFGHIJK\n", "", "", ""},
        {{"Form1", "Combo1", "List", "a\nb\nc\nd"}, 0, "(List)\n", "", "", ""},
        {{"Form1", "Form1", "Caption", "\xE4\xB8\x96", "--codepage", "936"}, 0, "\xE4\xB8\x96\n", "", "", ""},
        // Failures: no OUT is written.
        {{"Form2", "Form2", "Caption", "x"}, 1, "", "the objects are: Form1\n", "", ""},
        {{"Form1", "Command1", "Caption", "x"}, 1, "",
         "its controls are: Form1, Command1(3), Combo1, Label1, pic\n", "", ""},
        {{"Form1", "pic", "DraWMode", "1"}, 1, "", "its properties are: Name, Picture, ToolTipText\n", "", ""},
        {{"Form1", "Command1(3)", "Font.Colour", "1"}, 1, "", "a font's parts are", "", ""},
        {{"Form1", "Command1(3)", "Enabled", "maybe"}, 1, "", "Enabled takes True, False, -1 or 0", "", ""},
        {{"Form1", "Command1(3)", "Left", "-32768"}, 1, "", "Left takes a whole number from -32767 to 32767", "", ""},
        {{"Form1", "Command1(3)", "Caption", "\xE4\xB8\x96"}, 1, "", "code page 1252 cannot hold", "", ""},
        {{"Form1", "Command1(3)", "Name", "x"}, 1, "", "Name cannot be changed", "", ""},
    };
    TempDir dir;
    SyntheticVb vb;
    vb.AddForm(FixtureBody());
    const fs::path file = dir.Write("a.exe", vb.Build());
    // The unedited program's JSON is the baseline that every case with a JSON difference is
    // compared against.
    const CliResult original = RunTool({"forms", file.string(), "--json"});
    ASSERT_EQ(original.status, 0) << original.err;
    for (const CliCase& c : cases) {
        // Failure messages name each case by its PROPERTY and VALUE.
        const std::string what = c.args[2] + " " + c.args[3];
        const fs::path out = dir.path() / "out.exe";
        // OUT is removed first so that the existence check below reflects only this run, because a
        // failing case must leave no OUT behind.
        fs::remove(out);
        std::vector<std::string> args = {"set-property", file.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // -o names the output file, and the next test shows that leaving out both -o and
        // --in-place is a usage error.
        args.insert(args.end(), {"-o", out.string()});
        const CliResult r = RunTool(args);
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << what;
        // An empty errPart demands silence on stderr. Otherwise only a substring is matched, so a
        // message may carry more text around it.
        if (c.errPart.empty())
            EXPECT_EQ(r.err, "") << what;
        else
            EXPECT_NE(r.err.find(c.errPart), std::string::npos) << what << "\n" << r.err;
        // OUT exists exactly when the expected status is success.
        EXPECT_EQ(fs::exists(out), c.status == 0) << what;
        // Cases with no JSON difference stop after the checks on output and messages, and this
        // includes every failure.
        if (c.jsonBefore.empty()) continue;
        // Everything but the edited value reads back as it was.
        const CliResult edited = RunTool({"forms", out.string(), "--json"});
        ASSERT_EQ(edited.status, 0) << edited.err;
        std::string expected = original.out;
        // Only the first occurrence of jsonBefore is replaced, so each snippet must match the
        // edited value before any other place in the JSON. A snippet that is not found stops the
        // case at once.
        const size_t at = expected.find(c.jsonBefore);
        ASSERT_NE(at, std::string::npos) << c.jsonBefore;
        expected.replace(at, c.jsonBefore.size(), c.jsonAfter);
        EXPECT_EQ(edited.out, expected) << what;
    }
}

// With --in-place the edit overwrites FILE itself. Then three malformed command lines must each
// exit 1 with the usage line and leave the file exactly as it was saved.
TEST(SetPropertyCli, InPlaceSavesOverTheFileAndUsageErrorsWriteNothing) {
    TempDir dir;
    SyntheticVb vb;
    vb.AddForm(FixtureBody());
    const fs::path file = dir.Write("a.exe", vb.Build());
    const CliResult r = RunTool({"set-property", file.string(), "Form1", "pic", "ToolTipText", "tip123", "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tip123\n");
    const CliResult forms = RunTool({"forms", file.string(), "--json"});
    ASSERT_EQ(forms.status, 0) << forms.err;
    EXPECT_NE(forms.out.find(R"("name":"ToolTipText","kind":16,)"), std::string::npos);
    EXPECT_NE(forms.out.find(R"("value":"tip123")"), std::string::npos) << forms.out;
    EXPECT_NE(forms.out.find(R"("name":"pic")"), std::string::npos) << "the name stays";

    // The snapshot is taken after the in-place save, so the comparison at the end checks only that
    // the usage errors wrote nothing.
    const std::vector<uint8_t> saved = ReadFileBytes(file);
    // The three lines give neither -o nor --in-place, then both at once, then --in-place where
    // VALUE should be, which leaves VALUE missing.
    for (const std::vector<std::string>& usage : std::vector<std::vector<std::string>>{
             {"set-property", file.string(), "Form1", "pic", "ToolTipText", "x"},
             {"set-property", file.string(), "Form1", "pic", "ToolTipText", "x", "--in-place", "-o", "b.exe"},
             {"set-property", file.string(), "Form1", "pic", "ToolTipText", "--in-place"}}) {
        const CliResult u = RunTool(usage);
        EXPECT_EQ(u.status, 1);
        EXPECT_NE(u.err.find("usage: quillmarsh set-property"), std::string::npos) << u.err;
    }
    EXPECT_EQ(ReadFileBytes(file), saved);
}

}  // namespace
}  // namespace qm::test
