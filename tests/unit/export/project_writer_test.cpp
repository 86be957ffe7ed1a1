// The project export on decoded synthetic programs: the project file's lines, the form
// text files beside it, the summary, and names from the program that must stay inside
// the chosen folder.
#include <gtest/gtest.h>

#include <set>

#include "ExportFixtures.h"
#include "export/ProjectWriter.h"
#include "export/SafeName.h"

namespace qm::test {
namespace {

// Builds one object with no controls: its description is opened with the name and class index and
// ended at once, then one raw byte follows. The class index alone decides which project line and
// file, if any, the export gives the object.
W Object(const std::string& name, uint8_t classIndex) {
    W w;
    w.Begin(name, classIndex).End().Raw({0x04});
    return w;
}

// Builds an object of the external class whose body names a DataReport component. The export lists
// it as Designer= and writes it to a .Dsr file, as the first test shows for Report1.
W Designer(const std::string& name) {
    W w;
    w.Begin(name, kExternal).Raw(ExternalBody("DataReport", 1, 2)).Close().Raw({0x04});
    return w;
}

// Appends every progress call to one string so a test can compare the whole sequence at once.
// Begin returns true, so the export is never asked to stop.
class RecordingProgress final : public IExportProgress {
public:
    bool Begin(std::string_view caption, int range) override {
        log += std::string(caption) + " 0.." + std::to_string(range);
        return true;
    }
    void SetPos(int position) override { log += " " + std::to_string(position); }
    void End() override { log += " end"; }
    std::string log;
};

// Walks subfolders too and keeps each path relative to the folder. A stray file anywhere under the
// folder therefore shows up in the set and breaks the comparison.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(e.path(), folder).string());
    return names;
}

// Bundles what one export leaves behind: the decoded program with its folder, WriteProject's
// return value, the summary text and the progress log.
struct Exported {
    std::unique_ptr<Decoded> d;
    std::filesystem::path out;
    int result = 0;
    std::string summary;
    std::string progress;
};

// The program is decoded into its own folder and exported into an "out" subfolder of it. The
// loader is built for the program's path with an empty second argument, so it names no extra
// folders.
Exported Export(const std::vector<W>& forms, const std::vector<ExternalSpec>& externals = {},
                SyntheticOptions options = {}, const std::string& name = "program.exe") {
    Exported e;
    e.d = Decode(forms, externals, options, name);
    // Puts a type library beside the program, so the COMCTL32.OCX component gets a reference line.
    // Its version arguments 1 and 3 reappear as "#1.3#0" in the expected Object line.
    e.d->dir.Write("COMCTL32.OCX", Msft(0, false, 1, 3));
    e.out = e.d->dir.path() / "out";
    // The folder must exist beforehand: given a missing folder, WriteProject returns 0 and writes
    // nothing.
    std::filesystem::create_directories(e.out);
    const TypeLibLoader loader = TypeLibLoader::ForProgram(e.d->program->Path(), "");
    RecordingProgress progress;
    e.result = WriteProject(*e.d->program, e.out.string(), loader, e.d->sink, progress, e.summary);
    e.progress = progress.log;
    return e;
}

TEST(ProjectWriter, ListsObjectsComponentsAndTextsAndWritesEachForm) {
    SyntheticOptions options;
    options.title = "My Title";
    options.helpFile = "app.hlp";
    options.description = "Tool";
    // Six objects are exported. Frame1's class has no row in the export's table, so it gets no
    // line or file. NOWHERE.OCX has no library in any folder, so it gets no Object line either.
    const Exported e = Export({Object("Form1", kForm), Object("UC1", kUserControl), Object("Main", 20),
                               Object("Frame1", kFrame), Object("Page1", kPropertyPage), Designer("Report1")},
                              {{"COMCTL32.OCX", "ComctlLib.ListView"}, {"NOWHERE.OCX", "X.Y"}}, options);
    ASSERT_EQ(e.result, 1);
    EXPECT_EQ(ReadText(e.out / "Project1.vbp"),
              std::string("Type=exe\r\n"
                          "Form=Form1.frm\r\n"
                          "UserControl=UC1.ctl\r\n"
                          "Form=Main.frm\r\n"
                          "PropertyPage=Page1.pag\r\n"
                          "Designer=Report1.Dsr\r\n"
                          "Object=\"{") +
                  kMsftGuidText +
                  "}#1.3#0\"; \"COMCTL32.OCX\"\r\n"
                  "HelpFile=app.hlp\r\n"
                  "Title=My Title\r\n"
                  "Name=Project1\r\n"
                  "Description=Tool\r\n");
    // An object of a class outside the table gets neither a line nor a file.
    EXPECT_EQ(FilesIn(e.out), (std::set<std::string>{"Project1.vbp", "Form1.frm", "UC1.ctl", "Main.frm",
                                                     "Page1.pag", "Report1.Dsr"}));
    // Class index 20 is written as a VB.MDIForm, yet the project lists it as Form= and the summary
    // counts it among the two forms.
    EXPECT_EQ(ReadText(e.out / "Main.frm"), "VERSION 5.00\r\nBegin VB.MDIForm Main\r\nEnd\r\n");
    EXPECT_EQ(e.summary,
              "共导出\r\n"
              "窗体      -   2\r\n"
              "用户控件  -   1\r\n"
              "属性页    -   1\r\n"
              "设计器    -   1\r\n");
    // The range counts all six objects, the frame that got no file among them, and each object
    // moves the position on by one.
    EXPECT_EQ(e.progress, "导出工程文件 0..6 1 2 3 4 5 6 end");
    // Neither the frame that was left out nor the component that was not found produces a message.
    EXPECT_TRUE(e.d->sink.messages.empty());
}

TEST(ProjectWriter, TypeLineStartupLineAndSummaryFollowTheProgram) {
    struct Case {
        const char* file;
        uint32_t subMain;
        std::vector<W> forms;
        const char* head;     // the project file's first lines
        const char* summary;
    };
    // The Type value keeps the program's extension as spelt: "PROG.EXE" gives EXE and "lib.Dll"
    // gives Dll. A nonzero subMain adds the Startup line. With no objects, the summary is just its
    // heading line.
    const Case cases[] = {
        {"PROG.EXE", 0, {Object("Form1", kForm), Object("Form2", kForm), Object("UC", kUserControl)},
         "Type=EXE\r\nForm=Form1.frm\r\nForm=Form2.frm\r\nUserControl=UC.ctl\r\nHelpFile=",
         "共导出\r\n窗体      -   2\r\n用户控件  -   1\r\n"},
        {"lib.Dll", 0x401000, {}, "Type=Dll\r\nStartup=\"Sub Main\"\r\nHelpFile=", "共导出\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SyntheticOptions options;
        options.subMain = c.subMain;
        const Exported e = Export(c.forms, {}, options, c.file);
        ASSERT_EQ(e.result, 1);
        // Only the start of the file is compared, because the lines after HelpFile= are the same
        // in both cases.
        EXPECT_TRUE(ReadText(e.out / "Project1.vbp").starts_with(c.head));
        EXPECT_EQ(e.summary, c.summary);
    }
}

// The summary is the user's: in English when the messages are, with the same counts.
TEST(ProjectWriter, SummaryFollowsTheMessageLanguage) {
    // The destructor puts the language back even when an assertion ends the test early, so later
    // tests still see Chinese messages.
    struct Restore {
        ~Restore() { SetMessageLanguage(Language::Chinese); }
    } restore;
    SetMessageLanguage(Language::English);
    const Exported e = Export({Object("Form1", kForm), Object("Form2", kForm), Object("UC", kUserControl)}, {}, {});
    ASSERT_EQ(e.result, 1);
    EXPECT_EQ(e.summary, "Exported\r\nForms          -   2\r\nUser controls  -   1\r\n");
}

TEST(ProjectWriter, NamesFromTheProgramCannotLeaveTheFolder) {
    SyntheticOptions options;
    options.projectName = "../../evil";
    // The project name has six '.' or '/' characters before "evil", and each becomes '_', giving
    // "______evil". ".." gives "__", "a\..\b/c" gives "a____b_c", and the empty name gives "_".
    const Exported e = Export({Object("..", kForm), Object("a\\..\\b/c", kForm), Object("", kForm)}, {}, options);
    ASSERT_EQ(e.result, 1);
    EXPECT_EQ(FilesIn(e.out), (std::set<std::string>{"______evil.vbp", "__.frm", "a____b_c.frm", "_.frm"}));
    // Nothing named evil.vbp appeared at the top of the program's folder, one level above the
    // export folder.
    EXPECT_EQ(FilesIn(e.d->dir.path()).count("evil.vbp"), 0u);
    const std::string vbp = ReadText(e.out / "______evil.vbp");
    EXPECT_NE(vbp.find("Form=__.frm\r\nForm=a____b_c.frm\r\nForm=_.frm\r\n"), std::string::npos);
}

// A suffix is the lowest one free, whatever names were given out before it, and an
// extension keeps its own sequence.
TEST(ExportNames, EachNameIsGivenOutOnceWithoutRegardToCase) {
    ExportNames names;
    const struct {
        const char* stem;
        const char* extension;
        const char* suffix;
    } claims[] = {
        {"a", "", ""},      {"a_3", "", ""},      {"A", "", "_2"},      {"a", "", "_4"},
        {"a_2", "", "_2"},  {"a", ".gif", ""},    {"a", ".GIF", "_2"},  {"a", "", "_5"},
    };
    // The traced claims run as follows. "a" is free. "a_3" is a stem of its own. "A" clashes with
    // "a" regardless of case and gets _2. The next "a" skips the taken _2 and _3 and gets _4.
    // "a_2" clashes with the "A_2" given out before and gets _2. ".gif" starts its own sequence,
    // where ".GIF" collides and gets _2. The last plain "a" gets _5.
    for (const auto& c : claims) EXPECT_EQ(names.Claim(c.stem, c.extension), c.suffix) << c.stem << c.extension;
}

TEST(ProjectWriter, ProjectFileThatCannotBeCreatedWritesNothing) {
    auto d = Decode({Object("Form1", kForm)});
    NullExportProgress progress;
    std::string summary;
    const TypeLibLoader loader;
    // The target folder was never created, so the project file cannot be opened. The call returns
    // 0, leaves the summary empty and reports no message.
    EXPECT_EQ(WriteProject(*d->program, (d->dir.path() / "missing").string(), loader, d->sink, progress, summary), 0);
    EXPECT_TRUE(summary.empty());
    EXPECT_TRUE(d->sink.messages.empty());
}

TEST(ProjectWriter, ExportsNeverWriteOverTheExaminedFile) {
    // A program whose own name is what the export would write beside it.
    for (const char* name : {"Project1.vbp", "Form1.frm", "Form1.frx"}) {
        SCOPED_TRACE(name);
        auto d = Decode({Object("Form1", kForm)}, {}, {}, name);
        const std::filesystem::path program = d->program->Path();
        const std::string before = ReadText(program);
        NullExportProgress progress;
        std::string summary;
        // The export writes into the program's own folder, where Project1.vbp, Form1.frm or
        // Form1.frx would land on the program file itself.
        WriteProject(*d->program, d->dir.path().string(), TypeLibLoader(), d->sink, progress, summary);
        EXPECT_EQ(ReadText(program), before);
    }
}

}  // namespace
}  // namespace qm::test
