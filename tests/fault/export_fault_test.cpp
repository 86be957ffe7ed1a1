// Exports of hostile programs: names that fall together, files in the chosen folder that
// are links or special files, texts that try to add lines of their own, and a form table
// that lists one form many times.
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportFixtures.h"
#include "export/EmbeddedPicture.h"
#include "export/ProjectWriter.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

const W::Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};

W Object(const std::string& name, uint8_t classIndex) {
    W w;
    w.Begin(name, classIndex).End().Raw({0x04});
    return w;
}

// A form whose two Image controls carry a picture each.
W FormWithImages(const std::string& form, const std::string& first, const std::string& second) {
    W w;
    w.Begin(form, kForm).End();
    w.Begin(first, kImage).Property(CodeOf(kImage, "Picture"), W::Picture(kGif)).End();
    w.Begin(second, kImage).Property(CodeOf(kImage, "Picture"), W::Picture(kGif)).End().Raw({0x04});
    return w;
}

struct ProjectRun {
    int result = 0;
    std::string summary;
};

ProjectRun ExportProject(Decoded& d, const fs::path& out) {
    fs::create_directories(out);
    NullExportProgress progress;
    ProjectRun run;
    run.result = WriteProject(*d.program, out.string(), TypeLibLoader(), d.sink, progress, run.summary);
    return run;
}

int ExportAllPictures(Decoded& d, const fs::path& out) {
    fs::create_directories(out);
    HeaderPictureDecoder decoder;
    NullExportProgress progress;
    int count = 0;
    std::string message;
    ExportPictures(*d.program, out.string(), decoder, d.sink, progress, count, message);
    return count;
}

// The texts the sink showed, joined.
std::string Shown(const RecordingSink& sink) {
    std::string all;
    for (const RecordedMessage& m : sink.messages) all += m.text + "\n";
    return all;
}

TEST(ExportFault, NamesThatFallTogetherGetASuffixAndTheProjectListsWhatWasWritten) {
    // Equal after sanitising, equal but for case, and a form and a user control whose
    // companion .frx files would be one file.
    auto d = Decode({Object("a/b", kForm), Object("a_b", kForm), Object("Form1", kForm), Object("FORM1", kForm),
                     Object("Same", kForm), Object("Same", kUserControl)});
    const fs::path out = d->dir.path() / "out";
    const ProjectRun run = ExportProject(*d, out);
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{"Project1.vbp", "a_b.frm", "a_b_2.frm", "Form1.frm", "FORM1_2.frm",
                                                   "Same.frm", "Same_2.ctl"}));
    const std::string vbp = ReadText(out / "Project1.vbp");
    EXPECT_NE(vbp.find("Form=a_b.frm\r\nForm=a_b_2.frm\r\nForm=Form1.frm\r\nForm=FORM1_2.frm\r\nForm=Same.frm\r\n"
                       "UserControl=Same_2.ctl\r\n"),
              std::string::npos)
        << vbp;
    EXPECT_EQ(run.summary, "共导出\r\n窗体      -   5\r\n用户控件  -   1\r\n");
    EXPECT_EQ(ReadText(out / "FORM1_2.frm"), "VERSION 5.00\r\nBegin VB.Form FORM1\r\nEnd\r\n");

    // Pictures: two controls whose names are equal once made safe.
    auto p = Decode({FormWithImages("Form1", "a.b", "a_b")});
    const fs::path pictures = p->dir.path() / "pictures";
    EXPECT_EQ(ExportAllPictures(*p, pictures), 2);
    EXPECT_EQ(FilesIn(pictures), (std::set<std::string>{"Form1.a_b.Picture.gif", "Form1.a_b.Picture_2.gif"}));
}

TEST(ExportFault, OneFormListedManyTimesIsExportedOnce) {
    SyntheticVb vb;
    W form;
    form.Begin("Form1", kForm).Property(CodeOf(kForm, "Picture"), W::Picture(kGif)).End().Raw({0x04});
    const uint32_t first = vb.AddForm(form.Body());
    for (int i = 0; i < 40; ++i) vb.AddForm(Object("Other", kForm).Body());
    Bytes file = vb.Build();
    // Every entry of the form table points at the first form.
    for (uint32_t i = 1; i <= 40; ++i) StoreU32(file.data() + vb.FileOffsetOfVa(vb.GuiTableVa() + 0x50 * i + 0x48), first);
    auto d = std::make_unique<Decoded>();
    d->program = LoadBytes(d->dir, file, d->sink);
    ASSERT_NE(d->program, nullptr);
    ParseForms(*d->program, true, d->sink);
    ASSERT_EQ(d->program->m_forms.size(), 41u);

    const fs::path out = d->dir.path() / "out";
    const ProjectRun run = ExportProject(*d, out);
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{"Project1.vbp", "Form1.frm", "Form1.frx"}));
    EXPECT_EQ(fs::file_size(out / "Form1.frx"), 12 + kGif.size());  // the picture once
    EXPECT_EQ(run.summary, "共导出\r\n窗体      -   1\r\n");
    const fs::path pictures = d->dir.path() / "pictures";
    EXPECT_EQ(ExportAllPictures(*d, pictures), 1);
    EXPECT_EQ(FilesIn(pictures), (std::set<std::string>{"Form1.Form1.Picture.gif"}));
}

TEST(ExportFault, LinksAndSpecialFilesInTheFolderAreRefusedAndNamed) {
    auto d = Decode({Object("Form1", kForm), Object("Form2", kForm), Object("Form3", kForm),
                     FormWithImages("Form4", "Image1", "Image2")});
    const fs::path out = d->dir.path() / "out";
    const fs::path outside = d->dir.path() / "outside.txt";
    const std::string kept = "not to be touched";
    d->dir.Write("outside.txt", Bytes(kept.begin(), kept.end()));
    fs::create_directories(out);
    fs::create_symlink(outside, out / "Form1.frm");
    ASSERT_EQ(::mkfifo((out / "Form2.frm").c_str(), 0600), 0);  // would block an ordinary open
    fs::create_hard_link(outside, out / "Form3.frm");
    fs::create_symlink(d->dir.path() / "dangling", out / "Form4.frm");
    fs::create_symlink(outside, out / "Form4.Image1.Picture.gif");

    const ProjectRun run = ExportProject(*d, out);
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(ReadText(outside), kept);
    EXPECT_FALSE(fs::exists(d->dir.path() / "dangling"));
    const std::string shown = Shown(d->sink);
    for (const char* name : {"Form1.frm", "Form2.frm", "Form3.frm", "Form4.frm"})
        EXPECT_NE(shown.find((out / name).string()), std::string::npos) << name << "\n" << shown;
    // Nothing was written, so nothing is listed or counted.
    const std::string vbp = ReadText(out / "Project1.vbp");
    EXPECT_EQ(vbp.find("Form="), std::string::npos) << vbp;
    EXPECT_EQ(run.summary, "共导出\r\n");

    d->sink.messages.clear();
    EXPECT_EQ(ExportAllPictures(*d, out), 1);  // Image2's file only
    EXPECT_EQ(ReadText(outside), kept);
    EXPECT_NE(Shown(d->sink).find((out / "Form4.Image1.Picture.gif").string()), std::string::npos);

    // A link named like the project file: nothing is exported through it.
    fs::create_symlink(outside, out / "Project1.vbp.tmp");
    fs::rename(out / "Project1.vbp.tmp", out / "Project1.vbp");
    d->sink.messages.clear();
    EXPECT_EQ(ExportProject(*d, out).result, 0);
    EXPECT_EQ(ReadText(outside), kept);
    EXPECT_NE(Shown(d->sink).find((out / "Project1.vbp").string()), std::string::npos);
}

TEST(ExportFault, ProgramTextsCannotAddLinesToFormOrProjectFiles) {
    SyntheticOptions options;
    options.title = "T\r\nStartup=\"Sub Main\"";
    options.description = "D\nName=Other";
    options.helpFile = "h\x1B[2J";
    W form;
    form.Begin("Form1", kForm)
        .Property(CodeOf(kForm, "Caption"), W::Text("Hi\"\r\nEnd\r\nBegin VB.Timer T\r\n"))
        .End()
        .Raw({0x01});
    form.Begin("Cmd\r\nBegin VB.Timer X", kCommandButton).End().Raw({0x02, 0x04});
    auto d = Decode({form}, {}, options);
    const fs::path out = d->dir.path() / "out";
    ASSERT_EQ(ExportProject(*d, out).result, 1);

    EXPECT_EQ(ReadText(out / "Form1.frm"),
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Caption         =   \"Hi\"\"  End  Begin VB.Timer T  \"\r\n"
              "   Begin VB.CommandButton Cmd  Begin VB.Timer X\r\n"
              "   End\r\n"
              "End\r\n");
    const std::string vbp = ReadText(out / "Project1.vbp");
    EXPECT_NE(vbp.find("HelpFile=h [2J\r\nTitle=T  Startup=\"Sub Main\"\r\nName=Project1\r\nDescription=D Name=Other\r\n"),
              std::string::npos)
        << vbp;
    // Every line of both files is one the writer made: none starts with injected text.
    EXPECT_EQ(vbp.find("\r\nStartup="), std::string::npos);
    EXPECT_EQ(vbp.find("\r\nName=Other"), std::string::npos);
    // A component's file name is quoted like every other text.
    EXPECT_TRUE(ObjectLine(TypeLibAttr{}, "A\"\r\nB.OCX").ends_with("#0\"; \"A\"\"  B.OCX\"\r\n"));
}

}  // namespace
}  // namespace qm::test
