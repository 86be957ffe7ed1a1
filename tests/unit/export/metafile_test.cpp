// Metafiles read into a display list: the frame, the mapping of the records' window onto
// it, object selection by table slot, text in the font's character set, DIB blits, and
// damaged or endless input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmbeddedFiles.h"
#include "export/Metafile.h"

namespace qm::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A 2 × 1 DIB of 24 bits.
Bytes Dib() {
    Bytes b;
    Add32(b, 40);
    Add32(b, 2);
    Add32(b, 1);
    Add16(b, 1);
    Add16(b, 24);
    for (int i = 0; i < 6; ++i) Add32(b, 0);
    for (int v : {0, 0, 255, 0, 255, 0, 0, 0}) b.push_back(static_cast<uint8_t>(v));
    return b;
}

TEST(Metafile, PlaceableWmfMapsItsWindowOntoTheFrame) {
    Bytes b = WmfHeader(true, 3);
    Wmf(b, 0x020B, {-500, -1000});  // window origin (-1000, -500)
    Wmf(b, 0x020C, {1000, 2000});   // window extent 2000 × 1000
    Wmf(b, 0x02FA, {5, 0, 0, 0, 0});                   // slot 0: null pen
    Wmf(b, 0x02FC, {2, 0x00FF, 0x0000, 4});            // slot 1: red cross hatch
    Wmf(b, 0x01F0, {0});                               // slot 0 freed
    Wmf(b, 0x02FA, {1, 20, 0, 0xFF00, 0x0000});        // slot 0 again: green dashes, 20 wide
    Wmf(b, 0x012D, {0});
    Wmf(b, 0x012D, {1});
    Wmf(b, 0x041B, {500, 1000, -500, -1000});           // the whole window
    Wmf(b, 0x0324, {3, 0, 0, 1000, 0, 0, 500});         // polygon
    Bytes font(18, 0);
    font[13] = 134;  // GB2312
    const std::string face = "\xcb\xce\xcc\xe5";  // 宋体 in code page 936
    font.insert(font.end(), face.begin(), face.end());
    font.resize(50, 0);
    Bytes fontRecord(font);
    fontRecord[0] = static_cast<uint8_t>(-200 & 0xFF);
    fontRecord[1] = static_cast<uint8_t>((-200 >> 8) & 0xFF);
    Wmf(b, 0x02FB, {}, fontRecord);  // slot 2
    Wmf(b, 0x012D, {2});
    const std::string text = "\xc4\xe3\xba\xc3";  // 你好
    Bytes textRecord;
    Add16(textRecord, static_cast<int>(text.size()));
    textRecord.insert(textRecord.end(), text.begin(), text.end());
    Add16(textRecord, 0);     // y
    Add16(textRecord, -1000); // x
    Wmf(b, 0x0521, {}, textRecord);
    Wmf(b, 0x0F43, {0x0020, 0x00CC, 0, 1, 2, 0, 0, 500, 1000, 0, 0}, Dib());
    Wmf(b, 0, {});

    MetafileDrawing d;
    ASSERT_TRUE(ParseMetafile({b.data(), b.size()}, 1252, d));
    EXPECT_EQ(d.kind, MetafileKind::PlaceableWmf);
    EXPECT_FALSE(d.truncated);
    // The window, in effect at the first step, is the frame; coordinates stay its own.
    EXPECT_EQ(d.frame.left, -1000);
    EXPECT_EQ(d.frame.top, -500);
    EXPECT_EQ(d.frame.right, 1000);
    EXPECT_EQ(d.frame.bottom, 500);
    ASSERT_EQ(d.commands.size(), 4u);

    const MetaCommand& rect = d.commands[0];
    EXPECT_EQ(rect.op, MetaOp::Rectangle);
    EXPECT_EQ(rect.rect.left, -1000);
    EXPECT_EQ(rect.rect.bottom, 500);
    EXPECT_EQ(rect.pen.style, 1);
    EXPECT_EQ(rect.pen.width, 20);
    EXPECT_EQ(rect.pen.color, 0xFF00u);
    EXPECT_EQ(rect.brush.style, 2);
    EXPECT_EQ(rect.brush.hatch, 4);
    EXPECT_EQ(rect.brush.color, 0xFFu);

    ASSERT_EQ(d.commands[1].points.size(), 3u);
    EXPECT_EQ(d.commands[1].points[1].x, 1000);

    const MetaCommand& t = d.commands[2];
    EXPECT_EQ(t.op, MetaOp::Text);
    EXPECT_EQ(t.text, "你好");
    EXPECT_EQ(t.font.face, "宋体");
    EXPECT_EQ(t.font.height, -200);
    EXPECT_EQ(t.points.at(0).x, -1000);

    const MetaCommand& image = d.commands[3];
    EXPECT_EQ(image.op, MetaOp::Image);
    EXPECT_EQ(image.rect.right, 1000);
    ASSERT_GE(image.bitmap.size(), 14u + 40u + 8u);
    EXPECT_EQ(image.bitmap[0], 'B');
    EXPECT_EQ(image.bitmap[10], 54);  // pixels right after the header: no palette at 24 bits
}

TEST(Metafile, PlainWmfWithoutWindowTakesThePointsExtentFromItsWindowLater) {
    // A window set after the first step does not move what was drawn before.
    Bytes b = WmfHeader(false, 0);
    Wmf(b, 0x020C, {100, 400});
    Wmf(b, 0x0418, {100, 400, 0, 0});  // ellipse filling the window
    Wmf(b, 0x020C, {200, 800});        // a window twice as large
    Wmf(b, 0x0418, {200, 800, 0, 0});  // the same ellipse in it
    Wmf(b, 0, {});
    MetafileDrawing d;
    ASSERT_TRUE(ParseMetafile({b.data(), b.size()}, 1252, d));
    EXPECT_EQ(d.kind, MetafileKind::Wmf);
    EXPECT_EQ(d.frame.right, 400);
    EXPECT_EQ(d.frame.bottom, 100);
    ASSERT_EQ(d.commands.size(), 2u);
    EXPECT_EQ(d.commands[1].rect.right, 400);
    EXPECT_EQ(d.commands[1].rect.bottom, 100);
}

// An EMF record: type, size, 32-bit fields.
void Emf(Bytes& b, uint32_t type, const std::vector<int64_t>& fields, const Bytes& tail = {}) {
    Add32(b, type);
    Add32(b, 8 + 4 * static_cast<int64_t>(fields.size()) + static_cast<int64_t>((tail.size() + 3) / 4 * 4));
    for (int64_t f : fields) Add32(b, f);
    b.insert(b.end(), tail.begin(), tail.end());
    while (b.size() % 4) b.push_back(0);
}

Bytes EmfHeader(int handles) {
    Bytes b;
    Add32(b, 1);
    Add32(b, 88);
    for (int64_t v : {0, 0, 99, 49}) Add32(b, v);       // bounds
    for (int64_t v : {0, 0, 2000, 1000}) Add32(b, v);   // frame: 20 × 10 mm
    Add32(b, 0x464D4520);
    Add32(b, 0x10000);
    Add32(b, 0);
    Add32(b, 0);
    Add16(b, handles);
    Add16(b, 0);
    for (int i = 0; i < 3; ++i) Add32(b, 0);
    for (int64_t v : {1000, 500, 200, 100}) Add32(b, v);  // device 1000 × 500 px = 200 × 100 mm
    return b;
}

TEST(Metafile, EmfMapsWindowToViewportAndDrawsText) {
    Bytes b = EmfHeader(2);
    Emf(b, 17, {8});             // MM_ANISOTROPIC
    Emf(b, 9, {1000, 1000});     // window extent
    Emf(b, 11, {100, 50});       // viewport extent
    Emf(b, 39, {1, 0, 0x0000FF, 0});  // brush in slot 1
    Emf(b, 37, {1});
    Emf(b, 37, {0x80000008});    // stock null pen
    Emf(b, 42, {0, 0, 1000, 1000});
    Bytes points;
    for (int v : {0, 0, 500, 500, 1000, 0}) Add16(points, v);
    Emf(b, 87, {0, 0, 0, 0, 3}, points);  // POLYLINE16
    // EXTTEXTOUTW: "Hi" at (200, 400).
    Bytes text;
    Add16(text, 'H');
    Add16(text, 'i');
    Emf(b, 84, {0, 0, 0, 0, 1, 0, 0, 200, 400, 2, 76, 0, 0, 0, 0, 0, 0}, text);
    Emf(b, 14, {0, 0, 0});
    MetafileDrawing d;
    ASSERT_TRUE(ParseMetafile({b.data(), b.size()}, 1252, d));
    EXPECT_EQ(d.kind, MetafileKind::Emf);
    // The frame, 20 × 10 mm, at 5 pixels a millimetre.
    EXPECT_EQ(d.frame.right, 100);
    EXPECT_EQ(d.frame.bottom, 50);
    ASSERT_EQ(d.commands.size(), 3u);
    EXPECT_EQ(d.commands[0].op, MetaOp::Ellipse);
    EXPECT_EQ(d.commands[0].rect.right, 100);
    EXPECT_EQ(d.commands[0].rect.bottom, 50);
    EXPECT_EQ(d.commands[0].brush.color, 0xFFu);
    EXPECT_EQ(d.commands[0].pen.style, 5);
    ASSERT_EQ(d.commands[1].points.size(), 3u);
    EXPECT_EQ(d.commands[1].points[1].x, 50);
    EXPECT_EQ(d.commands[1].points[1].y, 25);
    EXPECT_EQ(d.commands[2].text, "Hi");
    EXPECT_EQ(d.commands[2].points.at(0).x, 20);
    EXPECT_EQ(d.commands[2].points.at(0).y, 20);
}

TEST(Metafile, DamagedInputIsCutShortOrRefused) {
    Bytes wmf = WmfHeader(true, 1);
    Wmf(wmf, 0x0324, {60000, 0, 0});       // a polygon claiming more points than it holds
    Wmf(wmf, 0x012D, {7});                 // a slot that does not exist
    Wmf(wmf, 0x0127, {-5});                // a restore with nothing saved
    Wmf(wmf, 0x041B, {10, 10, 0, 0});
    Add32(wmf, 100000);                    // a record running past the end
    Add16(wmf, 0x041B);
    MetafileDrawing d;
    ASSERT_TRUE(ParseMetafile({wmf.data(), wmf.size()}, 1252, d));
    EXPECT_TRUE(d.truncated);
    ASSERT_EQ(d.commands.size(), 1u);
    EXPECT_EQ(d.commands[0].op, MetaOp::Rectangle);
    // Every shorter copy is read within its own bytes.
    for (size_t cut = 0; cut < wmf.size(); ++cut) ParseMetafile({wmf.data(), cut}, 1252, d);

    const Bytes notAMetafile = {'B', 'M', 0, 0, 0, 0};
    EXPECT_FALSE(ParseMetafile({notAMetafile.data(), notAMetafile.size()}, 1252, d));
    EXPECT_TRUE(d.commands.empty());

    Bytes emptyFrame = EmfHeader(0);
    std::fill(emptyFrame.begin() + 8, emptyFrame.begin() + 40, 0);
    std::fill(emptyFrame.begin() + 16, emptyFrame.begin() + 24, 0xFF);  // bounds 0,0 .. -1,-1: empty
    Emf(emptyFrame, 14, {0, 0, 0});
    EXPECT_FALSE(ParseMetafile({emptyFrame.data(), emptyFrame.size()}, 1252, d));
}

TEST(Metafile, CommandLimitEndsTheWalk) {
    Bytes b = WmfHeader(true, 0);
    for (size_t i = 0; i <= kMaxMetaCommands; ++i) Wmf(b, 0x041B, {10, 10, 0, 0});
    Wmf(b, 0, {});
    MetafileDrawing d;
    ASSERT_TRUE(ParseMetafile({b.data(), b.size()}, 1252, d));
    EXPECT_EQ(d.commands.size(), kMaxMetaCommands);
    EXPECT_TRUE(d.truncated);
}

}  // namespace
}  // namespace qm::test
