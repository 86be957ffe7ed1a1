// Windows metafiles (WMF, placeable or not) and enhanced metafiles (EMF) read into a
// bounded display list that a painter can draw without knowing either format. Only the
// records VB programs' pictures use are kept (lines, polygons, rectangles, ellipses,
// text, pens, brushes, fonts, DIB blits); the rest are skipped. Every coordinate is
// already mapped into the drawing's frame, so a painter only scales the frame onto its
// target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bytes.h"

namespace qm {

// A metafile larger than these holds nothing a form's picture needs; the walk stops.
inline constexpr size_t kMaxMetaRecords = 200000;
inline constexpr size_t kMaxMetaCommands = 50000;
inline constexpr size_t kMaxMetaPoints = 1000000;

struct MetaPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct MetaRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int64_t Width() const { return int64_t{right} - left; }
    int64_t Height() const { return int64_t{bottom} - top; }
};

// Colours are COLORREF values: 0x00BBGGRR.
struct MetaPen {
    int style = 0;      // PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_DASHDOTDOT 4, PS_NULL 5
    int32_t width = 0;  // in frame units; 0 is one device pixel
    uint32_t color = 0;
};

struct MetaBrush {
    int style = 0;  // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, pattern brushes drawn as 50 % grey
    uint32_t color = 0xFFFFFF;
    int hatch = 0;  // HS_HORIZONTAL 0 … HS_DIAGCROSS 5
};

struct MetaFont {
    int32_t height = 0;  // in frame units; negative: character height, positive: cell height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0;  // tenths of a degree, anticlockwise
    std::string face;    // UTF-8
};

enum class MetaOp { Polygon, Polyline, Rectangle, Ellipse, RoundRect, Text, Image };

// One drawing step with the state it is drawn in.
struct MetaCommand {
    MetaOp op = MetaOp::Polyline;
    std::vector<MetaPoint> points;  // Polygon, Polyline; Text: the reference point
    std::vector<uint32_t> polygonSizes;  // Polygon: the point count of each polygon of a set
    MetaRect rect;                  // Rectangle, Ellipse, RoundRect, Image
    MetaPoint corner;               // RoundRect: the corner ellipse's size
    std::string text;               // Text, UTF-8
    std::vector<uint8_t> bitmap;    // Image: a complete BMP file
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    uint32_t textColor = 0;
    uint32_t backColor = 0xFFFFFF;
    bool opaqueBack = true;   // background mode OPAQUE (text and hatches)
    uint32_t textAlign = 0;   // TA_* bits
    bool winding = false;     // polygon fill mode WINDING (else ALTERNATE)
};

enum class MetafileKind { Wmf, PlaceableWmf, Emf };

struct MetafileDrawing {
    MetafileKind kind = MetafileKind::Wmf;
    MetaRect frame;  // the drawing's extent in the units of every command's coordinates
    std::vector<MetaCommand> commands;
    bool truncated = false;  // a limit or a damaged record ended the walk early
};

// Reads a metafile. defaultCodePage converts 8-bit text whose font names no character
// set. False when the bytes are no metafile or give no usable frame.
bool ParseMetafile(ByteSpan bytes, unsigned defaultCodePage, MetafileDrawing& out);

// A packed DIB (BITMAPINFO followed by its bits) as a BMP file; empty when the header is
// not one that can be sized.
std::vector<uint8_t> DibToBmpFile(ByteSpan dib);

}  // namespace qm
