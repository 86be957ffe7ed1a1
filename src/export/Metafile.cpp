/*
 * Turns the bytes of a Windows metafile (plain or placeable WMF, or EMF) into a MetafileDrawing: a
 * frame rectangle and a list of drawing commands, each carrying a copy of the pen, brush, font and
 * text settings in force when it was recorded. ParseMetafile picks the format. One Walker holds
 * the device-context state, the object table and the save stack, and the per-record functions
 * update that state as records arrive. Drawing records turn into commands through Walker::Add and
 * TakePoints, which enforce the command and point limits and set the truncated flag instead of
 * failing. Coordinates pass through Map into frame space, and embedded DIBs are wrapped as BMP
 * files by DibToBmpFile.
 */
#include "export/Metafile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/CodePage.h"

namespace qm {

namespace {

// SaveDC nests no deeper in any real metafile; deeper saves are ignored.
constexpr size_t kMaxSavedStates = 64;

// NaN fails the self-comparison and becomes 0. Anything else is clamped to ±2e9 before rounding so
// the cast cannot overflow: 3e9 gives 2000000000 and -7.5 gives -8.
int32_t Clamp32(double v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<int32_t>(std::llround(std::clamp(v, -2e9, 2e9)));
}

// Maps a GDI font charset to the code page its 8-bit text is decoded with. Any charset not listed,
// including the default 1 the state starts with, uses fallback, which is the program's code page.
unsigned CodePageOfCharset(int charset, unsigned fallback) {
    switch (charset) {
    case 0: return 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return fallback;
    }
}

// A GDI object as the object table holds it; kinds the painter does not draw are kept
// as Other so that indexes stay right.
struct MetaObject {
    // Empty marks a free slot, which WMF creation fills first. Only one of pen, brush and font is
    // meaningful, chosen by kind.
    enum class Kind { Empty, Pen, Brush, Font, Other } kind = Kind::Empty;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    int charset = 1;
};

// The device-context state that SaveDC copies and RestoreDC brings back whole, including the
// mapping fields.
struct DrawState {
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    int charset = 1;
    uint32_t textColor = 0;
    uint32_t backColor = 0xFFFFFF;
    bool opaqueBack = true;
    uint32_t textAlign = 0;
    bool winding = false;
    MetaPoint position;
    // Logical to frame mapping: frame = (p - windowOrg) * viewportExt / windowExt + viewportOrg.
    MetaPoint windowOrg;
    MetaPoint windowExt{1, 1};
    // Set by either WMF window record. Until then, WMF points map unscaled.
    bool windowSet = false;
    MetaPoint viewportOrg;
    MetaPoint viewportExt{1, 1};
    // Read only for EMF, where modes below 7 keep a scale of 1.
    int mapMode = 1;  // MM_TEXT
};

class Walker {
public:
    Walker(MetafileDrawing& out, unsigned codePage) : m_out(out), m_codePage(codePage) {}

    MetafileDrawing& m_out;
    unsigned m_codePage;
    DrawState m_state;
    std::vector<DrawState> m_saved;
    std::vector<MetaObject> m_objects;
    // Running total of points reserved by TakePoints across all commands, checked against
    // kMaxMetaPoints.
    size_t m_points = 0;
    bool m_isEmf = false;
    // WMF: the window the frame was taken from, fixed at the first drawing step.
    std::optional<MetaRect> m_frameWindow;

    // EMF scales by viewport over window extent. WMF scales the current window onto the window
    // captured as the frame: a frame 1000 wide and a later window extent of 500 gives 2.0. A zero
    // extent or an unset window gives 1, which avoids division by zero.
    double ScaleX() const {
        if (m_isEmf) {
            if (m_state.mapMode < 7 || m_state.windowExt.x == 0) return 1.0;  // fixed-scale modes
            return static_cast<double>(m_state.viewportExt.x) / m_state.windowExt.x;
        }
        if (!m_frameWindow || !m_state.windowSet || m_state.windowExt.x == 0) return 1.0;
        return static_cast<double>(m_frameWindow->Width()) / m_state.windowExt.x;
    }
    double ScaleY() const {
        if (m_isEmf) {
            if (m_state.mapMode < 7 || m_state.windowExt.y == 0) return 1.0;
            return static_cast<double>(m_state.viewportExt.y) / m_state.windowExt.y;
        }
        if (!m_frameWindow || !m_state.windowSet || m_state.windowExt.y == 0) return 1.0;
        return static_cast<double>(m_frameWindow->Height()) / m_state.windowExt.y;
    }

    // EMF maps as frame = (p - windowOrg) * scale + viewportOrg; with windowOrg 100, scale 2 and
    // viewportOrg 10, x 150 maps to 110. WMF puts the frame window's corner in place of the
    // viewport origin. The inputs are 64-bit and each result is clamped, so offsets cannot
    // overflow.
    MetaPoint Map(int64_t x, int64_t y) const {
        if (m_isEmf)
            return {Clamp32((x - m_state.windowOrg.x) * ScaleX() + m_state.viewportOrg.x),
                    Clamp32((y - m_state.windowOrg.y) * ScaleY() + m_state.viewportOrg.y)};
        if (!m_frameWindow || !m_state.windowSet)
            return {Clamp32(static_cast<double>(x)), Clamp32(static_cast<double>(y))};
        return {Clamp32((x - m_state.windowOrg.x) * ScaleX() + m_frameWindow->left),
                Clamp32((y - m_state.windowOrg.y) * ScaleY() + m_frameWindow->top)};
    }
    // Lengths scale without the origin shift and are made positive, so a negative radius or width
    // is drawn at its magnitude.
    int32_t MapLength(int64_t v, bool vertical) const {
        return Clamp32(std::fabs(v * (vertical ? ScaleY() : ScaleX())));
    }
    MetaRect MapRect(int64_t l, int64_t t, int64_t r, int64_t b) const {
        const MetaPoint a = Map(l, t), z = Map(r, b);
        return {a.x, a.y, z.x, z.y};
    }

    // The command for a drawing step, or null when the limits are reached.
    MetaCommand* Add(MetaOp op) {
        // The first drawing step after a WMF window record freezes that window as the frame. Later
        // window changes then rescale against it instead of moving the frame.
        if (!m_isEmf && !m_frameWindow && m_state.windowSet)
            m_frameWindow = MetaRect{m_state.windowOrg.x, m_state.windowOrg.y,
                                     Clamp32(static_cast<double>(m_state.windowOrg.x) + m_state.windowExt.x),
                                     Clamp32(static_cast<double>(m_state.windowOrg.y) + m_state.windowExt.y)};
        // Once the command limit is reached, every later step is dropped and the drawing is marked
        // truncated.
        if (m_out.commands.size() >= kMaxMetaCommands) {
            m_out.truncated = true;
            return nullptr;
        }
        MetaCommand& c = m_out.commands.emplace_back();
        c.op = op;
        c.pen = m_state.pen;
        c.brush = m_state.brush;
        c.font = m_state.font;
        c.textColor = m_state.textColor;
        c.backColor = m_state.backColor;
        c.opaqueBack = m_state.opaqueBack;
        c.textAlign = m_state.textAlign;
        c.winding = m_state.winding;
        return &c;
    }
    // Written as a subtraction so that m_points + n cannot wrap. Since m_points never exceeds
    // kMaxMetaPoints, the right side never underflows.
    bool TakePoints(size_t n) {
        if (n > kMaxMetaPoints - m_points) {
            m_out.truncated = true;
            return false;
        }
        m_points += n;
        return true;
    }

    // Object table: a new object takes the lowest free slot (WMF).
    void CreateObject(const MetaObject& object) {
        // With no free slot, the new object is dropped, so a later SELECTOBJECT of its index finds
        // whatever the table already holds.
        for (MetaObject& slot : m_objects) {
            if (slot.kind == MetaObject::Kind::Empty) {
                slot = object;
                return;
            }
        }
    }
    // EMF records name their slot explicitly. An index past the table, which is sized from the
    // header, is ignored.
    void PutObject(size_t index, const MetaObject& object) {
        if (index < m_objects.size()) m_objects[index] = object;
    }
    void SelectObject(size_t index) {
        // Selecting a slot of kind Other or Empty leaves the current pen, brush and font
        // untouched.
        if (index >= m_objects.size()) return;
        const MetaObject& o = m_objects[index];
        switch (o.kind) {
        case MetaObject::Kind::Pen: m_state.pen = o.pen; break;
        case MetaObject::Kind::Brush: m_state.brush = o.brush; break;
        case MetaObject::Kind::Font:
            m_state.font = o.font;
            m_state.charset = o.charset;
            break;
        default: break;
        }
    }
    void DeleteObject(size_t index) {
        if (index < m_objects.size()) m_objects[index] = MetaObject{};
    }
    // Past kMaxSavedStates, saves are dropped, so a later relative restore may return to an older
    // state than the file intended.
    void SaveDC() {
        if (m_saved.size() < kMaxSavedStates) m_saved.push_back(m_state);
    }
    // relative < 0: that many states back; otherwise the numbered state (1 the first).
    void RestoreDC(int64_t relative) {
        // Restoring also pops the chosen state and every state saved after it. With three saved,
        // -1 picks index 2 and leaves two; 1 picks index 0 and empties the stack. Zero or
        // out-of-range requests are ignored.
        size_t target;
        if (relative < 0) {
            if (static_cast<uint64_t>(-relative) > m_saved.size()) return;
            target = m_saved.size() - static_cast<size_t>(-relative);
        } else {
            if (relative == 0 || static_cast<uint64_t>(relative) > m_saved.size()) return;
            target = static_cast<size_t>(relative) - 1;
        }
        m_state = m_saved[target];
        m_saved.resize(target);
    }

    MetaPen Pen(int style, int64_t width, uint32_t color) const {
        // Only the low four style bits and the 24 colour bits are kept. Width is a logical length
        // scaled horizontally.
        return {style & 0xF, MapLength(width, false), color & 0xFFFFFF};
    }
    MetaFont Font(int64_t height, int weight, bool italic, bool underline, bool strike, int escapement,
                  std::string face) const {
        MetaFont f;
        // The magnitude is scaled vertically but the sign is kept, so -12 at a vertical scale of 2
        // becomes -24.
        f.height = (height < 0 ? -1 : 1) * MapLength(height, true);
        f.weight = weight;
        f.italic = italic;
        f.underline = underline;
        f.strikeOut = strike;
        f.escapement = escapement;
        f.face = std::move(face);
        return f;
    }
};

MetaObject PenObject(const MetaPen& pen) {
    MetaObject o;
    o.kind = MetaObject::Kind::Pen;
    o.pen = pen;
    return o;
}
MetaObject BrushObject(uint32_t style, uint32_t color, uint32_t hatch) {
    MetaObject o;
    o.kind = MetaObject::Kind::Brush;
    // Styles above 3 are capped to 3 and hatch indexes wrap modulo 6, so later readers only see
    // those ranges.
    o.brush = {static_cast<int>(std::min<uint32_t>(style, 3)), color & 0xFFFFFF, static_cast<int>(hatch % 6)};
    return o;
}
MetaObject OtherObject() {
    MetaObject o;
    o.kind = MetaObject::Kind::Other;
    return o;
}

// A 8-bit font face name, as stored (zero-padded).
std::string FaceName(const uint8_t* p, size_t max, unsigned codePage) {
    // Stops at the first zero byte or at max bytes, so an unterminated name is cut at max.
    size_t n = 0;
    while (n < max && p[n]) ++n;
    return CodePageToUtf8({reinterpret_cast<const char*>(p), n}, codePage);
}
std::string FaceNameW(const uint8_t* p, size_t maxUnits) {
    std::u16string units;
    // Reads at most maxUnits 16-bit units and stops at the first zero unit.
    for (size_t i = 0; i < maxUnits; ++i) {
        const char16_t u = static_cast<char16_t>(LoadU16(p + 2 * i));
        if (!u) break;
        units.push_back(u);
    }
    return Utf16ToUtf8(units);
}

// ---- WMF ----

constexpr uint32_t kPlaceableMagic = 0x9AC6CDD7;

void AddWmfText(Walker& w, int64_t x, int64_t y, ByteSpan chars) {
    // The point is reserved before the command. Text uses the code page of the selected font's
    // charset, falling back to the program's.
    if (!w.TakePoints(1)) return;
    MetaCommand* c = w.Add(MetaOp::Text);
    if (!c) return;
    c->points.push_back(w.Map(x, y));
    c->text = CodePageToUtf8({reinterpret_cast<const char*>(chars.data), chars.size},
                             CodePageOfCharset(w.m_state.charset, w.m_codePage));
}

void AddImage(Walker& w, const MetaRect& dest, ByteSpan dib) {
    // A DIB whose header is not understood yields an empty file, and no command is added.
    std::vector<uint8_t> file = DibToBmpFile(dib);
    if (file.empty()) return;
    MetaCommand* c = w.Add(MetaOp::Image);
    if (!c) return;
    c->rect = dest;
    c->bitmap = std::move(file);
}

// The bytes of r from offset on; empty when offset lies outside.
ByteSpan Rest(ByteSpan r, size_t offset) {
    // An offset exactly at the end is still inside and gives an empty span; only offsets past the
    // end give the null span.
    return r.Contains(offset, 0) ? ByteSpan{r.data + offset, r.size - offset} : ByteSpan{};
}

// A polygon or polyline of count points (16-bit or, wide, 32-bit pairs); from, when
// given, is drawn first (the current position of the "to" records). Returns the
// command, or null when the points do not fit the record or the limits.
MetaCommand* AddPolygon(Walker& w, MetaOp op, ByteSpan pts, size_t count, bool wide, std::vector<uint32_t> sizes = {},
                        const MetaPoint* from = nullptr) {
    // Rejects counts whose points do not fit pts, by division so the product cannot overflow. One
    // extra point is reserved for the optional start point even when from is null.
    const size_t step = wide ? 8 : 4;
    if (count > pts.size / step || !w.TakePoints(count + 1)) return nullptr;
    MetaCommand* c = w.Add(op);
    if (!c) return nullptr;
    c->points.reserve(count + 1);
    if (from) c->points.push_back(*from);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pts.data + i * step;
        // Wide records hold 32-bit x,y pairs and narrow records 16-bit pairs. Each point is mapped
        // through the current window state.
        c->points.push_back(wide ? w.Map(LoadI32(p), LoadI32(p + 4)) : w.Map(LoadI16(p), LoadI16(p + 2)));
    }
    c->polygonSizes = std::move(sizes);
    return c;
}

void AddShape(Walker& w, MetaOp op, const MetaRect& r, MetaPoint corner = {}) {
    MetaCommand* c = w.Add(op);
    if (!c) return;
    c->rect = r;
    c->corner = corner;
}

void AddLine(Walker& w, MetaPoint to) {
    if (!w.TakePoints(2)) return;
    MetaCommand* c = w.Add(MetaOp::Polyline);
    if (!c) return;
    // The line runs from the current position, which is already in frame space, to the mapped end.
    // The caller then moves the position.
    c->points = {w.m_state.position, to};
}

void WmfRecord(Walker& w, uint16_t function, ByteSpan p) {
    // Parameters are addressed in 16-bit words after the record header. A word beyond the record
    // reads as 0 rather than failing the record.
    auto i16 = [&](size_t word) -> int64_t { return p.Contains(word * 2, 2) ? LoadI16(p.data + word * 2) : 0; };
    auto u16 = [&](size_t word) -> uint32_t { return p.Contains(word * 2, 2) ? LoadU16(p.data + word * 2) : 0; };
    auto u32 = [&](size_t word) -> uint32_t { return p.Contains(word * 2, 4) ? LoadU32(p.data + word * 2) : 0; };
    DrawState& s = w.m_state;
    switch (function) {
    case 0x020B:  // SETWINDOWORG
        // WMF stores the parameters in reverse order, so y is word 0 and x is word 1, here and in
        // the other point records below.
        s.windowOrg = {static_cast<int32_t>(i16(1)), static_cast<int32_t>(i16(0))};
        s.windowSet = true;
        break;
    case 0x020C:  // SETWINDOWEXT
        s.windowExt = {static_cast<int32_t>(i16(1)), static_cast<int32_t>(i16(0))};
        s.windowSet = true;
        break;
    case 0x0209: s.textColor = u32(0) & 0xFFFFFF; break;  // SETTEXTCOLOR
    case 0x0201: s.backColor = u32(0) & 0xFFFFFF; break;  // SETBKCOLOR
    case 0x0102: s.opaqueBack = u16(0) != 1; break;       // SETBKMODE: 1 TRANSPARENT
    case 0x012E: s.textAlign = u16(0); break;             // SETTEXTALIGN
    case 0x0106: s.winding = u16(0) == 2; break;          // SETPOLYFILLMODE
    case 0x001E: w.SaveDC(); break;
    case 0x0127: w.RestoreDC(i16(0)); break;
    case 0x02FA:  // CREATEPENINDIRECT
        w.CreateObject(PenObject(w.Pen(static_cast<int>(u16(0)), i16(1), u32(3))));
        break;
    case 0x02FC:  // CREATEBRUSHINDIRECT
        w.CreateObject(BrushObject(u16(0), u32(1), u16(3)));
        break;
    case 0x02FB: {  // CREATEFONTINDIRECT
        MetaObject o;
        o.kind = MetaObject::Kind::Font;
        // The bytes at offsets 10 to 17 hold the italic, underline and strike flags and the
        // charset at 13. Without them the slot is still filled so later indexes stay aligned.
        const uint8_t* bytes = p.At(10, 8);
        if (!bytes) {
            w.CreateObject(OtherObject());
            break;
        }
        o.charset = bytes[13 - 10];
        // The face name follows at byte 18 and is read up to 32 bytes or to the record's end,
        // whichever comes first.
        const size_t faceSize = p.size > 18 ? std::min<size_t>(32, p.size - 18) : 0;
        o.font = w.Font(i16(0), static_cast<int>(u16(4)), bytes[0] != 0, bytes[1] != 0, bytes[2] != 0,
                        static_cast<int>(i16(2)),
                        faceSize ? FaceName(p.data + 18, faceSize, CodePageOfCharset(o.charset, w.m_codePage)) : "");
        w.CreateObject(o);
        break;
    }
    case 0x00F7:  // CREATEPALETTE
    case 0x01F9:  // CREATEPATTERNBRUSH
    case 0x06FF:  // CREATEREGION
        w.CreateObject(OtherObject());
        break;
    case 0x0142:  // DIBCREATEPATTERNBRUSH
        // Pattern brushes become style 3 in black, because their pattern bitmap is not kept.
        w.CreateObject(BrushObject(3, 0, 0));
        break;
    case 0x012D: w.SelectObject(u16(0)); break;  // SELECTOBJECT
    case 0x01F0: w.DeleteObject(u16(0)); break;  // DELETEOBJECT
    case 0x0214: s.position = w.Map(i16(1), i16(0)); break;  // MOVETO
    case 0x0213: {                                          // LINETO
        const MetaPoint to = w.Map(i16(1), i16(0));
        AddLine(w, to);
        s.position = to;
        break;
    }
    case 0x0324:  // POLYGON
    case 0x0325:  // POLYLINE
        AddPolygon(w, function == 0x0324 ? MetaOp::Polygon : MetaOp::Polyline, Rest(p, 2), u16(0), false);
        break;
    case 0x0538: {  // POLYPOLYGON
        const size_t polygons = u16(0);
        // Word 0 is the polygon count and words 1..count are the per-polygon point counts. All
        // points follow as one run, which AddPolygon checks against the record.
        if (!p.Contains(2, polygons * 2)) break;
        std::vector<uint32_t> sizes;
        size_t total = 0;
        for (size_t i = 0; i < polygons; ++i) {
            sizes.push_back(u16(1 + i));
            total += sizes.back();
        }
        AddPolygon(w, MetaOp::Polygon, Rest(p, 2 + polygons * 2), total, false, std::move(sizes));
        break;
    }
    case 0x041B:  // RECTANGLE
    case 0x0418:  // ELLIPSE
        AddShape(w, function == 0x041B ? MetaOp::Rectangle : MetaOp::Ellipse,
                 w.MapRect(i16(3), i16(2), i16(1), i16(0)));
        break;
    case 0x061C:  // ROUNDRECT
        AddShape(w, MetaOp::RoundRect, w.MapRect(i16(5), i16(4), i16(3), i16(2)),
                 {w.MapLength(i16(1), false), w.MapLength(i16(0), true)});
        break;
    case 0x0521: {  // TEXTOUT
        const size_t n = u16(0);
        // The characters are padded to an even length, so the y and x words sit after them: with 5
        // characters, padded is 6, y is word 4 and x is word 5.
        const size_t padded = (n + 1) & ~size_t{1};
        const uint8_t* chars = p.At(2, n);
        if (!chars || !p.Contains(2 + padded, 4)) break;
        AddWmfText(w, i16(2 + padded / 2), i16(1 + padded / 2), {chars, n});
        break;
    }
    case 0x0A32: {  // EXTTEXTOUT
        const size_t n = u16(2);
        // When either option bit in 0x0006 is set, a rectangle of four words sits before the
        // characters, moving them from byte 8 to byte 16.
        const size_t at = (u16(3) & 0x0006) ? 16 : 8;
        const uint8_t* chars = p.At(at, n);
        if (!chars) break;
        AddWmfText(w, i16(1), i16(0), {chars, n});
        break;
    }
    case 0x0F43:  // STRETCHDIB
        // The destination rectangle is built as x, y, x + width, y + height from the reversed
        // words. The packed DIB follows the fixed parameters and runs to the record's end.
        if (p.size > 22)
            AddImage(w, w.MapRect(i16(10), i16(9), int64_t{i16(10)} + i16(8), int64_t{i16(9)} + i16(7)),
                     {p.data + 22, p.size - 22});
        break;
    case 0x0B41:  // DIBSTRETCHBLT
        if (p.size > 20)
            AddImage(w, w.MapRect(i16(9), i16(8), int64_t{i16(9)} + i16(7), int64_t{i16(8)} + i16(6)),
                     {p.data + 20, p.size - 20});
        break;
    case 0x0940:  // DIBBITBLT
        if (p.size > 16)
            AddImage(w, w.MapRect(i16(7), i16(6), int64_t{i16(7)} + i16(5), int64_t{i16(6)} + i16(4)),
                     {p.data + 16, p.size - 16});
        break;
    default: break;
    }
}

bool ParseWmf(ByteSpan b, Walker& w) {
    MetafileDrawing& out = w.m_out;
    size_t at = 0;
    uint32_t magic = 0;
    // A placeable header carries its own bounding box at byte 6 and is followed by the standard
    // header at byte 22. Its frame then comes from the box rather than from the records' window.
    if (b.ReadU32(0, magic) && magic == kPlaceableMagic) {
        const uint8_t* box = b.At(6, 10);
        if (!box) return false;
        out.kind = MetafileKind::PlaceableWmf;
        out.frame = {LoadI16(box), LoadI16(box + 2), LoadI16(box + 4), LoadI16(box + 6)};
        at = 22;
    }
    uint16_t type = 0, headerWords = 0, objects = 0;
    // The standard header must have type 1 or 2 and nine header words, or the bytes are not taken
    // as a WMF. The object count sits at byte 10 of that header.
    if (!b.ReadU16(at, type) || (type != 1 && type != 2) || !b.ReadU16(at + 2, headerWords) || headerWords != 9 ||
        !b.ReadU16(at + 10, objects))
        return false;
    // Every object needs a record of at least 6 bytes: a larger table is a lie.
    w.m_objects.resize(std::min<size_t>(objects, b.size / 6));
    at += 18;
    for (size_t n = 0; n < kMaxMetaRecords; ++n) {
        uint32_t words = 0;
        uint16_t function = 0;
        // A record's size is in 16-bit words and includes its 6-byte header, so anything below 3
        // words is malformed. A bad or overrunning record ends the walk as truncated rather than
        // as a failure.
        if (!b.ReadU32(at, words) || !b.ReadU16(at + 4, function) || words < 3 ||
            !b.Contains(at, size_t{words} * 2)) {
            out.truncated = true;
            break;
        }
        if (function == 0) break;  // EOF
        WmfRecord(w, function, {b.data + at + 6, size_t{words} * 2 - 6});
        at += size_t{words} * 2;
        if (n + 1 == kMaxMetaRecords) out.truncated = true;
    }
    // A plain WMF has no box of its own. The frame is the window captured at the first drawing
    // step, or else the last window set; without either, the frame stays empty and parsing fails.
    if (out.kind == MetafileKind::Wmf) {
        if (w.m_frameWindow) {
            out.frame = *w.m_frameWindow;
        } else if (w.m_state.windowSet) {
            const DrawState& s = w.m_state;
            out.frame = {s.windowOrg.x, s.windowOrg.y, Clamp32(static_cast<double>(s.windowOrg.x) + s.windowExt.x),
                         Clamp32(static_cast<double>(s.windowOrg.y) + s.windowExt.y)};
        }
    } else if (w.m_frameWindow) {
        out.frame = *w.m_frameWindow;  // the records' window is what lands on the target
    }
    // A zero-width or zero-height frame makes the whole parse fail, and ParseMetafile then clears
    // the drawing.
    return out.frame.Width() != 0 && out.frame.Height() != 0;
}

// ---- EMF ----

ByteSpan Sub(ByteSpan r, uint64_t offset, uint64_t size) {
    // Compares instead of adding offset and size, so values near the 64-bit limit cannot wrap into
    // range.
    if (offset > r.size || size > r.size - offset) return {};
    return {r.data + offset, static_cast<size_t>(size)};
}

void EmfImage(Walker& w, ByteSpan r, const MetaRect& dest, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
              uint32_t cbBits) {
    // Both offsets are relative to the record's start. The header and bits are joined into one
    // packed DIB because AddImage expects a single block.
    const ByteSpan bmi = Sub(r, offBmi, cbBmi), bits = Sub(r, offBits, cbBits);
    if (!bmi.data || !bits.data || cbBmi == 0) return;
    std::vector<uint8_t> packed(bmi.data, bmi.data + bmi.size);
    packed.insert(packed.end(), bits.data, bits.data + bits.size);
    AddImage(w, dest, {packed.data(), packed.size()});
}

void EmfRecord(Walker& w, uint32_t type, ByteSpan r) {
    // The span includes the 8-byte type and size header, so parameters start at byte 8. Reads past
    // the record give 0.
    auto i32 = [&](size_t at) -> int64_t { return r.Contains(at, 4) ? LoadI32(r.data + at) : 0; };
    auto u32 = [&](size_t at) -> uint32_t { return r.Contains(at, 4) ? LoadU32(r.data + at) : 0; };
    DrawState& s = w.m_state;
    auto point = [&](size_t at) { return MetaPoint{static_cast<int32_t>(i32(at)), static_cast<int32_t>(i32(at + 4))}; };
    switch (type) {
    case 9: s.windowExt = point(8); break;     // SETWINDOWEXTEX
    case 10: s.windowOrg = point(8); break;    // SETWINDOWORGEX
    case 11: s.viewportExt = point(8); break;  // SETVIEWPORTEXTEX
    case 12: s.viewportOrg = point(8); break;  // SETVIEWPORTORGEX
    case 17: s.mapMode = static_cast<int>(u32(8)); break;
    case 18: s.opaqueBack = u32(8) != 1; break;
    case 19: s.winding = u32(8) == 2; break;
    case 22: s.textAlign = u32(8); break;
    case 24: s.textColor = u32(8) & 0xFFFFFF; break;
    case 25: s.backColor = u32(8) & 0xFFFFFF; break;
    case 33: w.SaveDC(); break;
    case 34: w.RestoreDC(i32(8)); break;
    case 27: s.position = w.Map(i32(8), i32(12)); break;  // MOVETOEX
    case 54: {                                           // LINETO
        const MetaPoint to = w.Map(i32(8), i32(12));
        AddLine(w, to);
        s.position = to;
        break;
    }
    case 37: {  // SELECTOBJECT
        const uint32_t index = u32(8);
        if (!(index & 0x80000000u)) {
            w.SelectObject(index);
            break;
        }
        // With the high bit set, the index names a built-in object instead of a table slot. Only
        // the stock brushes and pens listed here change the state; any other stock index is
        // ignored.
        switch (index & 0x7FFFFFFF) {  // stock objects
        case 0: s.brush = {0, 0xFFFFFF, 0}; break;
        case 1: s.brush = {0, 0xC0C0C0, 0}; break;
        case 2: s.brush = {0, 0x808080, 0}; break;
        case 3: s.brush = {0, 0x404040, 0}; break;
        case 4: s.brush = {0, 0, 0}; break;
        case 5: s.brush = {1, 0, 0}; break;
        case 6: s.pen = {0, 0, 0xFFFFFF}; break;
        case 7: s.pen = {0, 0, 0}; break;
        case 8: s.pen = {5, 0, 0}; break;
        default: break;
        }
        break;
    }
    case 40: w.DeleteObject(u32(8)); break;
    case 38:  // CREATEPEN
        // The pen style is at byte 12, the width's x at 16 and the colour at 24. EXTCREATEPEN
        // below reads its width unsigned from a different layout.
        w.PutObject(u32(8), PenObject(w.Pen(static_cast<int>(u32(12)), i32(16), u32(24))));
        break;
    case 95:  // EXTCREATEPEN
        w.PutObject(u32(8), PenObject(w.Pen(static_cast<int>(u32(28)), u32(32), u32(40))));
        break;
    case 39:  // CREATEBRUSHINDIRECT
        w.PutObject(u32(8), BrushObject(u32(12), u32(16), u32(20)));
        break;
    case 93:  // CREATEDIBPATTERNBRUSHPT
    case 94:  // CREATEMONOBRUSH
        w.PutObject(u32(8), BrushObject(3, 0, 0));
        break;
    case 49:  // CREATEPALETTE
        w.PutObject(u32(8), OtherObject());
        break;
    case 82: {  // EXTCREATEFONTINDIRECTW
        // A LOGFONTW of 92 bytes at byte 12 holds the height at 0, the escapement at 8, the weight
        // at 16, the three flag bytes at 20 to 22, the charset at 23 and 32 face units at 28. Too
        // short a record still fills the slot as Other.
        const uint8_t* lf = r.At(12, 92);
        if (!lf) {
            w.PutObject(u32(8), OtherObject());
            break;
        }
        MetaObject o;
        o.kind = MetaObject::Kind::Font;
        o.charset = lf[23];
        o.font = w.Font(LoadI32(lf), static_cast<int>(LoadI32(lf + 16)), lf[20] != 0, lf[21] != 0, lf[22] != 0,
                        static_cast<int>(LoadI32(lf + 8)), FaceNameW(lf + 28, 32));
        w.PutObject(u32(8), o);
        break;
    }
    case 3: case 4: case 6:      // POLYGON, POLYLINE, POLYLINETO
    case 86: case 87: case 89: {  // the same with 16-bit points
        // Types below 80 carry 32-bit points and the higher ones 16-bit points. The point count is
        // at byte 24 and the points start at 28, after the bounds rectangle.
        const bool wide = type < 80;
        const MetaOp op = (type == 3 || type == 86) ? MetaOp::Polygon : MetaOp::Polyline;
        const size_t count = u32(24);
        const bool fromCurrent = type == 6 || type == 89;
        const MetaCommand* c = AddPolygon(w, op, Rest(r, 28), count, wide, {}, fromCurrent ? &s.position : nullptr);
        // The "to" variants begin at the current position and leave it on their last point. A
        // dropped record leaves the position unchanged.
        if (c && fromCurrent) s.position = c->points.back();
        break;
    }
    case 7: case 8: case 90: case 91: {  // POLYPOLYLINE, POLYPOLYGON, and with 16-bit points
        const bool wide = type < 80;
        const size_t polygons = u32(24), total = u32(28);
        // The polygon count is at byte 24, the total point count at 28 and the per-polygon counts
        // from 32. Counts that do not add up to the total discard the record.
        if (!r.Contains(32, polygons * 4)) break;
        std::vector<uint32_t> sizes;
        size_t sum = 0;
        for (size_t i = 0; i < polygons; ++i) {
            sizes.push_back(u32(32 + i * 4));
            sum += sizes.back();
        }
        if (sum != total) break;
        const size_t at = 32 + polygons * 4;
        if (type == 8 || type == 91) {
            AddPolygon(w, MetaOp::Polygon, Rest(r, at), total, wide, std::move(sizes));
        } else {  // each polyline drawn on its own
            const size_t step = wide ? 8 : 4;
            size_t offset = at;
            for (uint32_t n : sizes) {
                // Each polyline becomes its own command so separate lines are not joined. The loop
                // stops at the first that does not fit or once the offset passes the record's end.
                if (!AddPolygon(w, MetaOp::Polyline, Rest(r, offset), n, wide)) break;
                offset += size_t{n} * step;
                if (offset > r.size) break;
            }
        }
        break;
    }
    case 43: case 42:  // RECTANGLE, ELLIPSE
        AddShape(w, type == 43 ? MetaOp::Rectangle : MetaOp::Ellipse, w.MapRect(i32(8), i32(12), i32(16), i32(20)));
        break;
    case 44:  // ROUNDRECT
        AddShape(w, MetaOp::RoundRect, w.MapRect(i32(8), i32(12), i32(16), i32(20)),
                 {w.MapLength(i32(24), false), w.MapLength(i32(28), true)});
        break;
    case 83: case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW
        const size_t chars = u32(44), offString = u32(48);
        // The reference point is at byte 36, the character count at 44 and the string offset at
        // 48, counted from the record's start. Wide text takes two bytes a character.
        const ByteSpan text = Sub(r, offString, type == 84 ? uint64_t{chars} * 2 : chars);
        if (!text.data || !w.TakePoints(1)) break;
        MetaCommand* c = w.Add(MetaOp::Text);
        if (!c) break;
        c->points.push_back(w.Map(i32(36), i32(40)));
        if (type == 84) {
            std::u16string units(chars, u'\0');
            for (size_t i = 0; i < chars; ++i) units[i] = static_cast<char16_t>(LoadU16(text.data + 2 * i));
            c->text = Utf16ToUtf8(units);
        } else {
            c->text = CodePageToUtf8({reinterpret_cast<const char*>(text.data), text.size},
                                     CodePageOfCharset(s.charset, w.m_codePage));
        }
        break;
    }
    case 81: {  // STRETCHDIBITS
        const int64_t x = i32(24), y = i32(28);
        // The destination is x, y at bytes 24 and 28 with its width and height at 72 and 76. The
        // DIB header and bits come through the offsets and sizes at 48 to 60.
        EmfImage(w, r, w.MapRect(x, y, x + i32(72), y + i32(76)), u32(48), u32(52), u32(56), u32(60));
        break;
    }
    case 77:    // STRETCHBLT
    case 76: {  // BITBLT: the same layout up to the bits
        const int64_t x = i32(24), y = i32(28);
        EmfImage(w, r, w.MapRect(x, y, x + i32(32), y + i32(36)), u32(84), u32(88), u32(92), u32(96));
        break;
    }
    default: break;
    }
}

bool ParseEmf(ByteSpan b, Walker& w) {
    MetafileDrawing& out = w.m_out;
    w.m_isEmf = true;
    out.kind = MetafileKind::Emf;
    uint32_t headerSize = 0;
    uint16_t handles = 0;
    // The header must be at least 88 bytes and lie inside the data. The handle count is read as 16
    // bits at byte 56 and capped by the data size, since each object needs at least an 8-byte
    // record.
    if (!b.ReadU32(4, headerSize) || headerSize < 88 || !b.Contains(0, headerSize) || !b.ReadU16(56, handles))
        return false;
    w.m_objects.resize(std::min<size_t>(handles, b.size / 8));
    const MetaRect bounds{LoadI32(b.data + 8), LoadI32(b.data + 12), LoadI32(b.data + 16), LoadI32(b.data + 20)};
    const MetaRect frame{LoadI32(b.data + 24), LoadI32(b.data + 28), LoadI32(b.data + 32), LoadI32(b.data + 36)};
    const int64_t devX = LoadI32(b.data + 72), devY = LoadI32(b.data + 76);
    const int64_t mmX = LoadI32(b.data + 80), mmY = LoadI32(b.data + 84);
    // The header frame is in hundredths of a millimetre and is turned into reference-device
    // pixels: with a frame right of 2540, devX 1024 and mmX 320, the result is 2540 * 1024 / 32000
    // = 81. Missing sizes or an empty frame fall back to the inclusive bounds, which get +1 on the
    // far edges.
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0 && frame.Width() > 0 && frame.Height() > 0) {
        // The frame, in hundredths of a millimetre, in the reference device's pixels.
        auto px = [](int64_t v, int64_t dev, int64_t mm) {
            return Clamp32(static_cast<double>(v) * dev / (mm * 100.0));
        };
        out.frame = {px(frame.left, devX, mmX), px(frame.top, devY, mmY), px(frame.right, devX, mmX),
                     px(frame.bottom, devY, mmY)};
    } else {
        out.frame = {bounds.left, bounds.top, Clamp32(static_cast<double>(bounds.right) + 1),
                     Clamp32(static_cast<double>(bounds.bottom) + 1)};
    }
    size_t at = headerSize;
    for (size_t n = 0; n < kMaxMetaRecords; ++n) {
        uint32_t type = 0, size = 0;
        // Records must be at least 8 bytes, a multiple of 4 and inside the data. Type 14 ends the
        // walk normally.
        if (!b.ReadU32(at, type) || !b.ReadU32(at + 4, size) || size < 8 || size % 4 || !b.Contains(at, size)) {
            out.truncated = true;
            break;
        }
        if (type == 14) break;  // EOF
        EmfRecord(w, type, {b.data + at, size});
        at += size;
        if (n + 1 == kMaxMetaRecords) out.truncated = true;
    }
    return out.frame.Width() != 0 && out.frame.Height() != 0;
}

}  // namespace

bool ParseMetafile(ByteSpan bytes, unsigned defaultCodePage, MetafileDrawing& out) {
    // Starts from an empty drawing so nothing from an earlier call survives. A failed parse clears
    // it again, so callers never see a partial result.
    out = MetafileDrawing{};
    Walker walker(out, defaultCodePage);
    uint32_t type = 0, signature = 0;
    // The data is taken as EMF only when the first record type is 1 and the header signature at
    // byte 40 matches. Anything else is tried as WMF.
    const bool ok = (bytes.ReadU32(0, type) && type == 1 && bytes.ReadU32(40, signature) && signature == 0x464D4520)
                        ? ParseEmf(bytes, walker)
                        : ParseWmf(bytes, walker);
    if (!ok) out = MetafileDrawing{};
    return ok;
}

std::vector<uint8_t> DibToBmpFile(ByteSpan dib) {
    uint32_t headerSize = 0;
    if (!dib.ReadU32(0, headerSize)) return {};
    uint64_t paletteBytes = 0;
    // Core headers of 12 bytes use 3-byte palette entries: 4 bits gives 16 * 3 = 48 bytes. Larger
    // headers use 4-byte entries, with the used count when nonzero: 8 bits and none used gives
    // 1024 bytes, so offBits is 14 + 40 + 1024 = 1078.
    if (headerSize == 12) {
        uint16_t bits = 0;
        if (!dib.ReadU16(10, bits)) return {};
        paletteBytes = bits <= 8 ? (uint64_t{1} << bits) * 3 : 0;
    } else if (headerSize >= 40) {
        uint16_t bits = 0;
        uint32_t compression = 0, used = 0;
        if (!dib.ReadU16(14, bits) || !dib.ReadU32(16, compression) || !dib.ReadU32(32, used)) return {};
        paletteBytes = uint64_t{used ? used : (bits <= 8 ? 1u << bits : 0u)} * 4;
        if (headerSize == 40 && compression == 3) paletteBytes += 12;  // BI_BITFIELDS masks
    } else {
        return {};
    }
    const uint64_t offBits = 14 + uint64_t{headerSize} + paletteBytes;
    // The pixels must begin inside the data, and the file size must fit the 32-bit size field.
    // Otherwise the result is empty and no image is drawn.
    if (offBits > 14 + uint64_t{dib.size} || 14 + uint64_t{dib.size} > UINT32_MAX) return {};
    // The file is the 14-byte file header followed by the DIB unchanged. Bytes 6 to 9 stay zero as
    // the vector's initial value.
    std::vector<uint8_t> file(14 + dib.size);
    file[0] = 'B';
    file[1] = 'M';
    StoreU32(file.data() + 2, static_cast<uint32_t>(file.size()));
    StoreU32(file.data() + 10, static_cast<uint32_t>(offBits));
    std::copy(dib.data, dib.data + dib.size, file.begin() + 14);
    return file;
}

}  // namespace qm
