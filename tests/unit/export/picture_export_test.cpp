// Embedded pictures: kinds from the decoder's type and the image bytes, sizes from the
// image headers, and the export of every picture under its form, control and property.
#include <gtest/gtest.h>

#include <map>

#include "ExportFixtures.h"
#include "export/EmbeddedPicture.h"

namespace qm::test {
namespace {

// Concatenates the W::I32 encoding of each word. The cast to int32_t keeps the bit pattern, so
// values above INT32_MAX pass through unchanged.
W::Bytes Le(std::initializer_list<uint32_t> words) {
    W::Bytes b;
    for (uint32_t w : words) {
        const W::Bytes part = W::I32(static_cast<int32_t>(w));
        b.insert(b.end(), part.begin(), part.end());
    }
    return b;
}

// Small but well-formed headers of each format the forms hold (bitmaps: Bitmap()).
const W::Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 5, 0, 7, 0, 0, 0, 0, ';'};
const W::Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xC0, 0x00, 0x0B,
                        0x08, 0x00, 0x09, 0x00, 0x0A, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
const W::Bytes kIcon = {0, 0, 1, 0, 1, 0, 32, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
const W::Bytes kCursor = {0, 0, 2, 0, 1, 0, 16, 16, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 22, 0, 0, 0};
// Placeable metafile: bounding box 0,0 .. 1440,720 at 1440 units an inch.
const W::Bytes kWmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0xD0, 0x02, 0xA0, 0x05, 0, 0, 0, 0, 0, 0};
// An 88-byte enhanced metafile header whose frame is 2540 × 1270 hundredths of a millimetre, which
// is 1 × 0.5 inch. At 96 dots an inch that gives the 96 × 48 pixels the case expects.
W::Bytes Emf() {
    W::Bytes b = Le({1, 88, 0, 0, 10, 10, 0, 0, 2540, 1270, 0x464D4520});
    b.resize(88, 0);
    return b;
}

// Each image goes through a real file and HeaderPictureDecoder. The kind is checked from the
// loaded picture, while the raw type is checked from Decode directly. A bitmap built with height
// -2 is expected to report 2.
TEST(EmbeddedPicture, HeadersGiveTypeAndSize) {
    struct Case {
        const char* what;
        W::Bytes image;
        int type;
        int kind;
        int width, height;  // pixels at 96 dots an inch
    };
    const Case cases[] = {
        {"bitmap", Bitmap(3, -2), kPictureBitmap, kKindBitmap, 3, 2},
        {"GIF reported as a bitmap", kGif, kPictureBitmap, kKindGif, 5, 7},
        {"JPEG reported as a bitmap", kJpeg, kPictureBitmap, kKindJpeg, 10, 9},
        {"icon", kIcon, kPictureIcon, kKindIcon, 32, 256},
        {"cursor", kCursor, kPictureIcon, kKindIcon, 16, 16},
        {"metafile", kWmf, kPictureMetafile, kKindMetafile, 96, 48},
        {"enhanced metafile", Emf(), kPictureEnhMetafile, kKindEnhMetafile, 96, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir.Write("image", c.image);
        HeaderPictureDecoder decoder;
        EmbeddedPicture picture;
        ASSERT_EQ(picture.LoadFromFile(path.string(), decoder), 1);
        EXPECT_EQ(picture.GetKind(), c.kind);
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        DecodedPicture decoded;
        ASSERT_TRUE(decoder.Decode({c.image.data(), c.image.size()}, decoded));
        EXPECT_EQ(decoded.type, c.type);
        // Every shorter copy is refused or read within its own bytes.
        for (size_t cut = 0; cut < c.image.size(); ++cut) {
            const W::Bytes head(c.image.begin(), c.image.begin() + static_cast<ptrdiff_t>(cut));
            decoder.Decode({head.data(), head.size()}, decoded);
        }
    }
}

// A decoder that reports a fixed type, as a platform loader might.
class FixedDecoder final : public IPictureDecoder {
public:
    // Ignores the bytes it is given and always reports the same type with a 2540 × 1270 himetric
    // size. This lets the test vary only the image signature.
    explicit FixedDecoder(int type) : m_type(type) {}
    bool Decode(ByteSpan, DecodedPicture& out) override {
        out.type = m_type;
        out.himetricWidth = 2540;
        out.himetricHeight = 1270;
        return true;
    }
    // At 120 dpi, 2540 himetric, one inch, is 120 pixels. The height is (120 × 1270 + 1270) / 2540
    // = 60.5, which integer division takes to 60.
    int Dpi() const override { return 120; }

private:
    int m_type;
};

// The signature overrides the type only for uninitialized, none and bitmap types. Icon and
// metafile types keep their kind whatever bytes follow. Unrecognised bytes leave a bitmap type as
// a bitmap, and a none type as kPictureNone.
TEST(EmbeddedPicture, SignaturesRefineOnlyUnknownAndBitmapTypes) {
    struct Case {
        int type;
        W::Bytes image;
        int kind;
    };
    const Case cases[] = {
        {kPictureBitmap, kGif, kKindGif},           {kPictureUninitialized, kJpeg, kKindJpeg},
        {kPictureNone, Bitmap(1, 1), kKindBitmap},  {kPictureBitmap, {1, 2, 3}, kKindBitmap},
        {kPictureNone, {1, 2, 3}, kPictureNone},    {kPictureIcon, kGif, kKindIcon},
        {kPictureMetafile, kJpeg, kKindMetafile},   {kPictureEnhMetafile, Bitmap(1, 1), kKindEnhMetafile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TempDir dir;
        FixedDecoder decoder(c.type);
        EmbeddedPicture picture;
        ASSERT_EQ(picture.LoadFromFile(dir.Write("p", c.image).string(), decoder), 1);
        EXPECT_EQ(picture.GetKind(), c.kind);
        EXPECT_EQ(picture.Width(), 120);  // (120 × 2540 + 1270) / 2540
        EXPECT_EQ(picture.Height(), 60);
    }
    EXPECT_EQ(PictureExtension(kPictureNone), ".bin");
}

// d owns the decoded program and its temporary folder. count starts at -1 so a value
// ExportPictures never set stays visible.
struct PictureExport {
    std::unique_ptr<Decoded> d;
    std::filesystem::path out;
    int count = -1;
    std::string message;
};

// The output folder is created first, because a missing folder makes ExportPictures report a
// system error and export nothing. That case is tested separately below.
PictureExport ExportAll(const std::vector<W>& forms) {
    PictureExport e;
    e.d = Decode(forms);
    e.out = e.d->dir.path() / "pictures";
    std::filesystem::create_directories(e.out);
    HeaderPictureDecoder decoder;
    NullExportProgress progress;
    EXPECT_TRUE(ExportPictures(*e.d->program, e.out.string(), decoder, e.d->sink, progress, e.count, e.message));
    return e;
}

// Reads every file directly in the folder, not in subfolders, keyed by file name. Comparing the
// map checks names and contents together.
std::map<std::string, W::Bytes> FilesIn(const std::filesystem::path& folder) {
    std::map<std::string, W::Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string text = ReadText(entry.path());
        files[entry.path().filename().string()] = W::Bytes(text.begin(), text.end());
    }
    return files;
}

// File names are form.control.property plus the extension of the image's kind, and a control array
// member carries its index, as in Image1(3). Five pictures are built, and the unreadable one is
// not counted, so the count is 4.
TEST(PictureExport, EachPictureIsSavedUnderFormControlAndProperty) {
    W form1;
    form1.Begin("Form1", kForm).Property(CodeOf(kForm, "Icon"), W::Picture(kIcon)).End().Raw({0x01});
    form1.Begin("Picture1", kPictureBox).Property(CodeOf(kPictureBox, "Picture"), W::Picture(Bitmap(4, 4))).End();
    form1.Begin("Photo", kPictureBox).Property(CodeOf(kPictureBox, "Picture"), W::Picture(kJpeg)).End();
    form1.Raw({0x02, 0x04});
    W form2;
    form2.Begin("Form2", kForm).End().Raw({0x01});
    form2.Begin("Image1", kImage, 1, 3).Property(CodeOf(kImage, "Picture"), W::Picture(kGif)).End();
    form2.Begin("Broken", kImage).Property(CodeOf(kImage, "Picture"), W::Picture({1, 2, 3, 4})).End();
    form2.Raw({0x02, 0x04});
    const PictureExport e = ExportAll({form1, form2});
    EXPECT_EQ(e.count, 4);
    EXPECT_EQ(e.message, "共导出4张图片");
    const std::map<std::string, W::Bytes> expected = {
        {"Form1.Form1.Icon.ico", kIcon},
        {"Form1.Picture1.Picture.bmp", Bitmap(4, 4)},
        {"Form1.Photo.Picture.jpg", kJpeg},
        {"Form2.Image1(3).Picture.gif", kGif},
    };
    EXPECT_EQ(FilesIn(e.out), expected);
    // The picture no loader can read is reported and left out.
    EXPECT_EQ(e.d->sink.Ids(), std::vector<unsigned>{IDS_PICTURE_LOAD_FAILED});
}

TEST(PictureExport, NoPicturesGiveTheZeroMessage) {
    W form;
    form.Begin("Form1", kForm).End().Raw({0x04});
    const PictureExport e = ExportAll({form});
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.message, "共导出0张图片");
    EXPECT_TRUE(FilesIn(e.out).empty());
}

// Each '.' and '/' in a name becomes '_'. The form ".." gives "__", and "../../x" gives six
// underscores followed by x, so the file stays inside the output folder.
TEST(PictureExport, ControlNamesCannotLeaveTheFolder) {
    W form;
    form.Begin("..", kForm).End().Raw({0x01});
    form.Begin("../../x", kPictureBox).Property(CodeOf(kPictureBox, "Picture"), W::Picture(kGif)).End();
    form.Raw({0x02, 0x04});
    const PictureExport e = ExportAll({form});
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(FilesIn(e.out).count("__.______x.Picture.gif"), 1u);
}

// ExportPictures still returns true here. The failure shows only as a zero count and one message
// under the system error caption.
TEST(PictureExport, UnwritableFolderShowsTheSystemTextAndCountsNothing) {
    W form;
    form.Begin("Form1", kForm).Property(CodeOf(kForm, "Picture"), W::Picture(kGif)).End().Raw({0x04});
    auto d = Decode({form});
    HeaderPictureDecoder decoder;
    NullExportProgress progress;
    int count = -1;
    std::string message;
    ASSERT_TRUE(ExportPictures(*d->program, (d->dir.path() / "missing").string(), decoder, d->sink, progress, count,
                               message));
    EXPECT_EQ(count, 0);
    ASSERT_EQ(d->sink.messages.size(), 1u);
    EXPECT_EQ(d->sink.messages[0].caption, kSystemErrorCaption);
}

}  // namespace
}  // namespace qm::test
