// Replacing a picture of a real program (n-blfo-mdi's splash form, a JPEG): by a PNG
// through the command line, which VB cannot load and which must arrive as a JPEG; and by
// JPEGs of the same byte count and of a larger one, which grows the form's block. After
// Save and a fresh open the picture decodes with its new size, and every other picture
// and every other value reads back byte for byte.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "Corpus.h"
#include "TestFiles.h"
#include "export/EmbeddedPicture.h"
#include "export/PictureReplace.h"
#include "forms/ControlCatalog.h"
#include "forms/ControlLookup.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"
#include "imaging/QtPictureDecoder.h"
#include "strings/StringEdit.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path Sample() { return CorpusDir() / "n-blfo-mdi" / "BLFO.exe"; }

Bytes Encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return Bytes(bytes.begin(), bytes.end());
}

size_t SplashPicture(const CVBProgram& p) {
    ControlPosition at;
    if (FindControl(p, "frmSplash", "frmSplash", at) != ControlLookupResult::Found) return SIZE_MAX;
    return FindPictureEntry(p, at, "Picture");
}

// Every value but the replaced picture's, without where it lies (a grown block moves
// what follows it), and every other picture's block.
std::vector<std::string> OtherValues(const CVBProgram& p, size_t replaced) {
    std::vector<std::string> lines;
    const uint8_t* skip = p.m_pictures.at(replaced).data;
    for (size_t f = 0; f < p.m_forms.size(); ++f)
        for (size_t c = 0; c < p.m_forms[f].size(); ++c) {
            const ControlRecord& record = p.m_forms[f][c];
            for (const PropertyValue& e : record)
                if (e.value != skip)
                    lines.push_back(std::to_string(f) + "." + std::to_string(c) + " " + std::string(e.info->name) +
                                    " " + std::to_string(e.key) + " " + std::to_string(e.depth) + " = " +
                                    ValueText(p, e, KeyClassIndex(record.front().key)));
        }
    for (size_t i = 0; i < p.m_pictures.size(); ++i) {
        if (i == replaced) continue;
        const ByteSpan image = PictureImage(p.FileCopy(), p.m_pictures[i].data);
        lines.push_back(std::to_string(p.m_pictures[i].owner) + " " + std::string(p.m_pictures[i].info->name) +
                        " " + std::string(reinterpret_cast<const char*>(image.data), image.size));
    }
    return lines;
}

TEST(ReplacePictureCorpus, SameSizeAndLargerJpegSurviveSave) {
    if (!fs::exists(Sample())) GTEST_SKIP() << "corpus sample missing";
    struct Case {
        const char* what;
        long extra;  // bytes beyond the slot's byte count
    };
    for (const Case& c : {Case{"same byte count", 0}, Case{"larger", 5000}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path copy = dir.path() / "BLFO.exe";
        fs::copy_file(Sample(), copy);
        RecordingSink sink;
        CVBProgram p(copy.string());
        ASSERT_EQ(p.Load(sink, MappedFile::Mode::ReadWrite), 1);
        ParseForms(p, true, sink);
        const size_t at = SplashPicture(p);
        ASSERT_NE(at, SIZE_MAX);
        const size_t n = PictureImage(p.FileCopy(), p.m_pictures[at].data).size;
        const std::vector<std::string> others = OtherValues(p, at);
        Bytes image = Encoded(40, 30, "jpg");  // decoders stop at the image's end marker
        ASSERT_LT(image.size(), n);
        image.resize(n + static_cast<size_t>(c.extra), 0);

        QtPictureDecoder decoder;
        ASSERT_EQ(ReplacePictureImage(p, at, {image.data(), image.size()}, decoder, nullptr, sink),
                  PictureReplaceResult::Written)
            << (sink.messages.empty() ? std::string() : sink.messages[0].text);
        ASSERT_EQ(Save(p, sink), 1);

        CVBProgram reopened(copy.string());
        ASSERT_EQ(reopened.Load(sink, MappedFile::Mode::ReadOnly), 1);
        ParseForms(reopened, true, sink);
        ASSERT_EQ(SplashPicture(reopened), at);
        const ByteSpan slot = PictureImage(reopened.FileCopy(), reopened.m_pictures[at].data);
        EXPECT_EQ(Bytes(slot.data, slot.data + slot.size), image);
        EmbeddedPicture picture;
        ASSERT_EQ(picture.LoadFromBlock(reopened.m_pictures[at].data, reopened.FileCopy(), decoder, sink), 1);
        EXPECT_EQ(picture.GetKind(), kKindJpeg);
        EXPECT_EQ(picture.Width(), 40);
        EXPECT_EQ(picture.Height(), 30);
        EXPECT_EQ(OtherValues(reopened, at), others);
        EXPECT_TRUE(sink.messages.empty());
    }
}

// A PNG (VB cannot load one) given to the command line arrives as a JPEG, as the slot held.
TEST(ReplacePictureCorpus, PngBecomesTheSlotsFormat) {
    if (!fs::exists(Sample())) GTEST_SKIP() << "corpus sample missing";
    TempDir dir;
    const auto png = dir.Write("logo.png", Encoded(64, 48, "png"));
    const fs::path out = dir.path() / "out.exe";
    const CliResult r = RunTool(
        {"replace-picture", Sample().string(), "frmSplash", "frmSplash", "Picture", png.string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;

    RecordingSink sink;
    CVBProgram p(out.string());
    ASSERT_EQ(p.Load(sink, MappedFile::Mode::ReadOnly), 1);
    ParseForms(p, true, sink);
    const size_t at = SplashPicture(p);
    ASSERT_NE(at, SIZE_MAX);
    HeaderPictureDecoder headers;  // what forms --json reads
    EmbeddedPicture picture;
    ASSERT_EQ(picture.LoadFromBlock(p.m_pictures[at].data, p.FileCopy(), headers, sink), 1);
    EXPECT_EQ(picture.GetKind(), kKindJpeg);
    EXPECT_EQ(picture.Width(), 64);
    EXPECT_EQ(picture.Height(), 48);
}

}  // namespace
}  // namespace qm::test
