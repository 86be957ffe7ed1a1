// Replacing pictures with Qt's image library: an image VB cannot load (PNG), or one of
// another kind than the slot's (a bitmap for an icon), or a variant VB's loader does not
// read (a progressive JPEG), is converted into the slot's kind and reads back with its own
// size; an image VB loads, of the slot's kind, is kept byte for byte.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "ExportFixtures.h"
#include "export/EmbeddedPicture.h"
#include "export/PictureReplace.h"
#include "imaging/QtPictureDecoder.h"
#include "imaging/QtPictureEncoder.h"

namespace qm::test {
namespace {

// Draws a width × height image filled with one half-transparent colour and saves it through Qt in
// the named format. If Qt has no writer for that format, the EXPECT fails but the function still
// returns whatever bytes reached the buffer.
W::Bytes Encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 60, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return W::Bytes(bytes.begin(), bytes.end());
}

// Writes an opaque JPEG with progressive scans. The case list counts this as a variant VB's loader
// cannot read, so replacing with it has to re-encode even though the slot already holds a JPEG.
W::Bytes ProgressiveJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 90, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return W::Bytes(bytes.begin(), bytes.end());
}

// Takes the bytes by value and resizes them. Shorter input gets zeros appended; longer input is
// cut to size. Each slot below is built kSlot bytes long, so the cases' images can be written into
// it.
W::Bytes Padded(W::Bytes bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

// Byte length given to every picture slot in Slots().
constexpr size_t kSlot = 32768;

// Form1's icon; Picture1 holding a JPEG; Image1 holding a GIF-signed image.
std::vector<W> Slots() {
    // Controls are added in order, so Form1 itself comes first, then Picture1, then Image1.
    // FindControl resolves the names typed in the cases against this layout.
    W form;
    form.Begin("Form1", kForm)
        .Property(CodeOf(kForm, "Icon"), W::Picture(Padded(Encoded(2, 2, "bmp"), kSlot)))
        .End()
        .Raw({0x01});
    form.Begin("Picture1", kPictureBox)
        .Property(CodeOf(kPictureBox, "Picture"), W::Picture(Padded(Encoded(2, 2, "jpg"), kSlot)))
        .End();
    // Only a GIF signature and a 2 × 2 logical size, with no image data after it. The slot's kind
    // comes from these leading bytes.
    W::Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0};
    form.Begin("Image1", kImage).Property(CodeOf(kImage, "Picture"), W::Picture(Padded(gif, kSlot))).End();
    form.Raw({0x02, 0x04});
    return {form};
}

// Each case decodes a fresh program, so no case sees an earlier replacement. The 512 × 40 icon is
// stored at 256 × 20: the width is capped at 256 and the height is halved with it. A PNG bound for
// the GIF slot lands as a bitmap, since there is no GIF writer. A JPEG for that slot is kept as it
// is.
TEST(PictureConvert, IntoTheSlotsKindOrAsItIs) {
    const W::Bytes jpeg = Encoded(7, 5, "jpg");
    struct Case {
        const char* what;
        const char* control;
        const char* property;
        W::Bytes image;
        PictureFormat stored;
        int width, height;
        bool asItIs;
    };
    const Case cases[] = {
        {"PNG into a JPEG slot", "Picture1", "Picture", Encoded(7, 5, "png"), PictureFormat::Jpeg, 7, 5, false},
        {"PNG into a GIF slot: no GIF writer", "Image1", "Picture", Encoded(7, 5, "png"), PictureFormat::Bmp, 7, 5,
         false},
        {"PNG for a form's icon", "Form1", "Icon", Encoded(7, 5, "png"), PictureFormat::Ico, 7, 5, false},
        {"bitmap for a form's icon", "Form1", "Icon", Encoded(7, 5, "bmp"), PictureFormat::Ico, 7, 5, false},
        {"icon larger than icons go", "Form1", "Icon", Encoded(512, 40, "png"), PictureFormat::Ico, 256, 20,
         false},
        {"progressive JPEG, which VB cannot load", "Picture1", "Picture", ProgressiveJpeg(7, 5), PictureFormat::Jpeg,
         7, 5, false},
        {"JPEG into a GIF slot: a bitmap kind", "Image1", "Picture", jpeg, PictureFormat::Jpeg, 7, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Decode(Slots());
        CVBProgram& program = *d->program;
        ControlPosition position;
        ASSERT_EQ(FindControl(program, "Form1", c.control, position), ControlLookupResult::Found);
        const size_t at = FindPictureEntry(program, position, c.property);
        ASSERT_NE(at, SIZE_MAX);
        QtPictureDecoder decoder;
        QtPictureEncoder encoder;
        RecordingSink sink;
        ASSERT_EQ(ReplacePictureImage(program, at, {c.image.data(), c.image.size()}, decoder, &encoder, sink),
                  PictureReplaceResult::Written);
        EXPECT_TRUE(sink.messages.empty());
        // PictureImage reads the slot out of the working file copy, so the format and bytes
        // checked are the ones actually written.
        const ByteSpan slot = PictureImage(program.FileCopy(), program.m_pictures[at].data);
        EXPECT_EQ(PictureFormatOf(slot), c.stored);
        // Compares only the first c.image.size() bytes of the slot. The result is true only when
        // the new image was stored unchanged, whatever padding follows it.
        EXPECT_EQ(std::equal(c.image.begin(), c.image.end(), slot.data), c.asItIs);
        EmbeddedPicture picture;
        // Loading the block back through the decoder proves the stored bytes are readable. The
        // width and height then show that conversion kept the size, or shrank it where the case
        // expects.
        ASSERT_EQ(picture.LoadFromBlock(program.m_pictures[at].data, program.FileCopy(), decoder, sink), 1);
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
    }
}

// The bytes carry a PNG signature followed by nothing readable, so neither decoding nor conversion
// succeeds. Entry 1 is refused with a single message naming the formats the slot takes.
TEST(PictureConvert, WhatNoReaderKnowsIsRefused) {
    auto d = Decode(Slots());
    // Snapshot of the whole working copy, compared after the refusal to show no byte changed.
    const W::Bytes before(d->program->FileCopy().data, d->program->FileCopy().data + d->program->FileCopy().size);
    const W::Bytes junk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4};
    QtPictureDecoder decoder;
    QtPictureEncoder encoder;
    RecordingSink sink;
    EXPECT_EQ(ReplacePictureImage(*d->program, 1, {junk.data(), junk.size()}, decoder, &encoder, sink),
              PictureReplaceResult::WrongFormat);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("BMP, GIF, JPEG"), std::string::npos);
    EXPECT_EQ(W::Bytes(d->program->FileCopy().data, d->program->FileCopy().data + d->program->FileCopy().size),
              before);
}

}  // namespace
}  // namespace qm::test
