// Replacing a picture (in place when it fits: the slot zeroed, the new image from offset
// 12, the byte count kept; growing the block when larger; refused, naming what the slot
// takes, in a format VB cannot load) and finding a control by the names a user types.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "CliRunner.h"
#include "Corpus.h"  // ReadFileBytes
#include "ExportFixtures.h"
#include "export/EmbeddedPicture.h"
#include "export/PictureReplace.h"
#include "forms/ControlLookup.h"

namespace qm::test {
namespace {

// A 1 x 1 GIF, and the old pictures: a GIF with room after it.
const W::Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x21, 0xF9, 4,
                       1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
const W::Bytes kOldImage = [] {
    W::Bytes b = kGif;
    b.resize(64, 0xAA);
    return b;
}();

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

W::Bytes Padded(W::Bytes bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

// Without an image library: an image of the slot's formats is written in place, anything
// else is refused naming the formats the slot takes, and nothing changes then.
TEST(PictureReplace, InPlaceOrRefusedNamingTheFormats) {
    const size_t n = kOldImage.size();
    const W::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    struct Case {
        const char* what;
        ControlPosition control;
        const char* property;
        W::Bytes image;
        PictureReplaceResult result;
        const char* formats;  // named in the refusal
    };
    const Case cases[] = {
        {"exactly n bytes: no padding", {0, 1}, "Picture", Padded(kGif, n), PictureReplaceResult::Written, ""},
        {"shorter: zero padding", {0, 1}, "Picture", kGif, PictureReplaceResult::Written, ""},
        {"PNG, which VB cannot load", {0, 1}, "Picture", png, PictureReplaceResult::WrongFormat, "BMP, GIF, JPEG"},
        {"a GIF for a form's icon", {0, 0}, "Icon", kGif, PictureReplaceResult::WrongFormat, "ICO, CUR"},
        {"empty file", {0, 1}, "Picture", {}, PictureReplaceResult::WrongFormat, "BMP, GIF, JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Decode(TwoForms());
        CVBProgram& program = *d->program;
        const size_t at = FindPictureEntry(program, c.control, c.property);
        ASSERT_NE(at, SIZE_MAX);
        const W::Bytes before = WorkingCopy(program);
        const size_t slotOffset = program.FileOffsetOf(program.m_pictures[at].data) + 12;
        const auto path = d->dir.Write("new.img", c.image);

        RecordingSink sink;
        HeaderPictureDecoder decoder;
        ASSERT_EQ(ReplacePictureFromFile(program, at, path.string(), decoder, nullptr, sink), c.result);
        W::Bytes expected = before;
        if (c.result == PictureReplaceResult::Written) {
            EXPECT_TRUE(sink.messages.empty());
            const W::Bytes slot = Padded(c.image, n);
            std::copy(slot.begin(), slot.end(), expected.begin() + static_cast<ptrdiff_t>(slotOffset));
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_NE(sink.messages[0].text.find(c.formats), std::string::npos) << sink.messages[0].text;
        }
        EXPECT_EQ(WorkingCopy(program), expected);  // the byte count at offset 8 included
        EXPECT_EQ(SlotOf(program, at).size(), n);
    }
}

// A larger image grows the form's block: the picture reads back whole with its new byte
// count, and every other picture as it was.
TEST(PictureReplace, LargerImageGrowsTheBlock) {
    auto d = Decode(TwoForms());
    CVBProgram& program = *d->program;
    const size_t at = FindPictureEntry(program, {1, 1}, "Picture");
    std::vector<W::Bytes> others;
    for (size_t i = 0; i < program.m_pictures.size(); ++i)
        if (i != at) others.push_back(SlotOf(program, i));
    const W::Bytes image = Padded(kGif, kOldImage.size() + 300);

    RecordingSink sink;
    HeaderPictureDecoder decoder;
    ASSERT_EQ(ReplacePictureImage(program, at, {image.data(), image.size()}, decoder, nullptr, sink),
              PictureReplaceResult::Written)
        << (sink.messages.empty() ? std::string() : sink.messages[0].text);
    EXPECT_EQ(SlotOf(program, at), image);
    std::vector<W::Bytes> after;
    for (size_t i = 0; i < program.m_pictures.size(); ++i)
        if (i != at) after.push_back(SlotOf(program, i));
    EXPECT_EQ(after, others);
}

// An image no slot may grow to is refused, saying how large it is, how large the slot
// is and which formats the slot takes.
TEST(PictureReplace, RefusalNamesBothSizes) {
    auto d = Decode(TwoForms());
    const W::Bytes before = WorkingCopy(*d->program);
    const W::Bytes image = Padded(kGif, kMaxPictureFileSize + 1);
    RecordingSink sink;
    HeaderPictureDecoder decoder;
    EXPECT_EQ(ReplacePictureImage(*d->program, 1, {image.data(), image.size()}, decoder, nullptr, sink),
              PictureReplaceResult::TooLarge);
    ASSERT_EQ(sink.messages.size(), 1u);
    for (const std::string& s : {std::to_string(image.size()), std::to_string(kOldImage.size()),
                                 std::string("BMP, GIF, JPEG")})
        EXPECT_NE(sink.messages[0].text.find(s), std::string::npos) << s;
    EXPECT_EQ(WorkingCopy(*d->program), before);
}

// A pipe, a folder or an oversized file is refused without reading it (a pipe without a
// writer once blocked the replacement forever).
TEST(PictureReplace, RefusesWhatIsNoRegularFileOrTooLarge) {
    auto d = Decode(TwoForms());
    const auto fifo = d->dir.path() / "pipe.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = d->dir.path() / "huge.gif";
    {
        std::ofstream(huge) << "GIF89a";
    }
    std::filesystem::resize_file(huge, kMaxPictureFileSize + 1);  // sparse: nothing is written
    struct Case {
        std::filesystem::path path;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {fifo, {MessageText(IDS_PICTURE_NOT_FILE).data()}},
        {d->dir.path(), {MessageText(IDS_PICTURE_NOT_FILE).data()}},
        {huge, {std::to_string(kMaxPictureFileSize + 1), std::to_string(kMaxPictureFileSize)}},
    };
    const W::Bytes before = WorkingCopy(*d->program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        RecordingSink sink;
        HeaderPictureDecoder decoder;
        EXPECT_EQ(ReplacePictureFromFile(*d->program, 1, c.path.string(), decoder, nullptr, sink),
                  PictureReplaceResult::FileError);
        ASSERT_EQ(sink.messages.size(), 1u);
        for (const std::string& s : c.said) EXPECT_NE(sink.messages[0].text.find(s), std::string::npos) << s;
        EXPECT_EQ(WorkingCopy(*d->program), before);
    }
}

TEST(PictureReplace, UnreadableFileChangesNothing) {
    auto d = Decode(TwoForms());
    const W::Bytes before = WorkingCopy(*d->program);
    RecordingSink sink;
    HeaderPictureDecoder decoder;
    EXPECT_EQ(ReplacePictureFromFile(*d->program, 0, (d->dir.path() / "missing.bmp").string(), decoder, nullptr,
                                     sink),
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

// The command line on a synthetic program: -o writes a copy, a refusal (exit status 2)
// writes nothing, --in-place edits the file.
TEST(ReplacePictureCommand, WritesTheEditedCopyOrNothing) {
    TempDir dir;
    SyntheticVb vb;
    for (const W& form : TwoForms()) vb.AddForm(form.Body());
    const auto file = dir.Write("program.exe", vb.Build());
    const W::Bytes original = ReadFileBytes(file);
    const auto small = dir.Write("small.gif", kGif);
    const auto broken = dir.Write("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const auto fifo = dir.path() / "pipe.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = (dir.path() / "out.exe").string();

    for (const auto& refused : {broken, fifo}) {
        const CliResult r =
            RunTool({"replace-picture", file.string(), "Form2", "Image1(4)", "Picture", refused.string(), "-o", out});
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(std::filesystem::exists(out));
    }

    CliResult r = RunTool({"replace-picture", file.string(), "Form2", "Image1", "Picture", small.string(), "-o", out});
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
