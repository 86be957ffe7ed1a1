// Replacing a picture in place (the slot zeroed, the new image from offset 12, the byte
// count kept, a larger image refused) and finding a control by the names a user types.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "Corpus.h"  // ReadFileBytes
#include "ExportFixtures.h"
#include "export/EmbeddedPicture.h"
#include "export/PictureReplace.h"
#include "forms/ControlLookup.h"

namespace qm::test {
namespace {

const W::Bytes kOldImage = {'G', 'I', 'F', '8', '9', 'a', 5, 0, 7, 0, 0, 0, 0, ';', 0xAA, 0xBB};

// Form1 with its own icon and Picture1; Form2 with the control array Image1 (3 and 4).
std::vector<W> TwoForms() {
    W form1;
    form1.Begin("Form1", kForm).Property(CodeOf(kForm, "Icon"), W::Picture(kOldImage)).End().Raw({0x01});
    form1.Begin("Picture1", kPictureBox).Property(CodeOf(kPictureBox, "Picture"), W::Picture(kOldImage)).End();
    form1.Raw({0x02, 0x04});
    W form2;
    form2.Begin("Form2", kForm).End().Raw({0x01});
    form2.Begin("Image1", kImage, 1, 3).Property(CodeOf(kImage, "Picture"), W::Picture(kOldImage)).End();
    form2.Begin("Image1", kImage, 2, 4).Property(CodeOf(kImage, "Picture"), W::Picture(kOldImage)).End();
    form2.Raw({0x02, 0x04});
    return {form1, form2};
}

TEST(ControlLookup, NamesAsTyped) {
    auto d = Decode(TwoForms());
    struct Case {
        const char* object;
        const char* control;
        ControlLookupResult result;
        size_t form, control_;
    };
    const Case cases[] = {
        {"Form1", "Form1", ControlLookupResult::Found, 0, 0},
        {"Form1", "Picture1", ControlLookupResult::Found, 0, 1},
        {"FORM1", "picture1", ControlLookupResult::Found, 0, 1},
        {"Form2", "Image1(4)", ControlLookupResult::Found, 1, 2},
        {"Form2", "Image1(3)", ControlLookupResult::Found, 1, 1},
        {"Form2", "Image1", ControlLookupResult::IndexRequired, 0, 0},
        {"Form2", "Image1(5)", ControlLookupResult::NoControl, 0, 0},
        {"Form2", "Image1(x)", ControlLookupResult::NoControl, 0, 0},
        {"Form1", "Picture1(0)", ControlLookupResult::NoControl, 0, 0},
        {"Form2", "Picture1", ControlLookupResult::NoControl, 0, 0},
        {"Form3", "Form3", ControlLookupResult::NoObject, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.control);
        ControlPosition at{99, 99};
        EXPECT_EQ(FindControl(*d->program, c.object, c.control, at), c.result);
        if (c.result == ControlLookupResult::Found) {
            EXPECT_EQ(at.form, c.form);
            EXPECT_EQ(at.control, c.control_);
        }
    }
}

W::Bytes SlotOf(const CVBProgram& program, size_t picture) {
    const ByteSpan image = PictureImage(program.FileCopy(), program.m_pictures.at(picture).data);
    return W::Bytes(image.data, image.data + image.size);
}

W::Bytes WorkingCopy(const CVBProgram& program) {
    const ByteSpan b = program.FileCopy();
    return W::Bytes(b.data, b.data + b.size);
}

TEST(PictureReplace, SlotKeepsItsSizeAndOnlyItsBytesChange) {
    const size_t n = kOldImage.size();
    struct Case {
        const char* what;
        W::Bytes image;
        PictureReplaceResult result;
    };
    const Case cases[] = {
        {"exactly n bytes: no padding", W::Bytes(n, 0x5A), PictureReplaceResult::Written},
        {"shorter: zero padding", {'B', 'M', 1, 2}, PictureReplaceResult::Written},
        {"empty: all zeros", {}, PictureReplaceResult::Written},
        {"one byte too many: refused", W::Bytes(n + 1, 0x5A), PictureReplaceResult::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Decode(TwoForms());
        CVBProgram& program = *d->program;
        const size_t at = FindPictureEntry(program, {0, 1}, "picture");
        ASSERT_EQ(at, 1u);
        const W::Bytes before = WorkingCopy(program);
        const size_t slotOffset = program.FileOffsetOf(program.m_pictures[at].data) + 12;
        const auto path = d->dir.Write("new.img", c.image);

        RecordingSink sink;
        ASSERT_EQ(ReplacePictureFromFile(program, program.m_pictures[at].data, path.string(), sink), c.result);
        W::Bytes expected = before;
        if (c.result == PictureReplaceResult::Written) {
            EXPECT_TRUE(sink.messages.empty());
            W::Bytes slot = c.image;
            slot.resize(n, 0);
            std::copy(slot.begin(), slot.end(), expected.begin() + static_cast<ptrdiff_t>(slotOffset));
        } else {
            EXPECT_EQ(sink.Ids(), std::vector<unsigned>{IDS_PICTURE_TOO_BIG});
        }
        EXPECT_EQ(WorkingCopy(program), expected);  // the byte count at offset 8 included

        // Saving the picture afterwards writes the whole slot: n bytes.
        HeaderPictureDecoder decoder;
        EmbeddedPicture picture;
        picture.LoadFromBlock(program.m_pictures[at].data, program.FileCopy(), decoder, sink);
        ASSERT_EQ(picture.SaveImage((d->dir.path() / "saved").string(), sink), 1);
        EXPECT_EQ(ReadFileBytes(d->dir.path() / "saved"), SlotOf(program, at));
        EXPECT_EQ(SlotOf(program, at).size(), n);
    }
}

TEST(PictureReplace, UnreadableFileChangesNothing) {
    auto d = Decode(TwoForms());
    const W::Bytes before = WorkingCopy(*d->program);
    RecordingSink sink;
    EXPECT_EQ(ReplacePictureFromFile(*d->program, d->program->m_pictures[0].data,
                                     (d->dir.path() / "missing.bmp").string(), sink),
              PictureReplaceResult::FileError);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].id, 0u);  // the system's text
    EXPECT_EQ(WorkingCopy(*d->program), before);
}

TEST(PictureReplace, FindsPicturesByControlAndProperty) {
    auto d = Decode(TwoForms());
    EXPECT_EQ(FindPictureEntry(*d->program, {0, 0}, "Icon"), 0u);
    EXPECT_EQ(FindPictureEntry(*d->program, {1, 2}, "Picture"), 3u);
    EXPECT_EQ(FindPictureEntry(*d->program, {0, 0}, "Picture"), SIZE_MAX);
    EXPECT_EQ(FindPictureEntry(*d->program, {0, 1}, "Icon"), SIZE_MAX);
}

// The command line on a synthetic program: -o writes a copy, a too large image writes
// nothing, --in-place edits the file.
TEST(ReplacePictureCommand, WritesTheEditedCopyOrNothing) {
    TempDir dir;
    SyntheticVb vb;
    for (const W& form : TwoForms()) vb.AddForm(form.Body());
    const auto file = dir.Write("program.exe", vb.Build());
    const W::Bytes original = ReadFileBytes(file);
    const W::Bytes image = {'B', 'M', 9, 9};
    const auto small = dir.Write("small.bmp", image);
    const auto large = dir.Write("large.bmp", W::Bytes(kOldImage.size() + 1, 1));
    const std::string out = (dir.path() / "out.exe").string();

    CliResult r =
        RunTool({"replace-picture", file.string(), "Form2", "Image1(4)", "Picture", large.string(), "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("指定的图片太大!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));

    r = RunTool({"replace-picture", file.string(), "Form2", "Image1", "Picture", small.string(), "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Image1(Index)"), std::string::npos);

    r = RunTool({"replace-picture", file.string(), "Form2", "Image1(4)", "Picture", small.string(), "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(file), original);
    const W::Bytes edited = ReadFileBytes(out);
    ASSERT_EQ(edited.size(), original.size());
    size_t changed = 0;
    for (size_t i = 0; i < edited.size(); ++i) changed += edited[i] != original[i];
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, kOldImage.size());

    r = RunTool({"replace-picture", file.string(), "Form2", "Image1(4)", "Picture", small.string(), "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(file), edited);
}

}  // namespace
}  // namespace qm::test
