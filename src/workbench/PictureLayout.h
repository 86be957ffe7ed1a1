// The picture window's arithmetic: where thumbnails go in the gallery, the gallery's
// scroll ranges, how a picture fits a thumbnail without being enlarged, where the view
// centres a picture, and the thumbnail's size line.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace qm {

inline constexpr int kThumbnailWidth = 100;
inline constexpr int kThumbnailHeight = 120;
inline constexpr int kCellWidth = 104;   // a thumbnail and the gap to the next
inline constexpr int kCellHeight = 124;

struct GalleryLayout {
    int columns = 1;
    int rows = 1;
    std::vector<QPoint> positions;  // each thumbnail's top left in the gallery's client
};

// Places count thumbnails left to right in a client clientWidth wide, wrapping when the
// next cell would not leave room for another; offsets are minus the scroll positions.
GalleryLayout LayoutThumbnails(int count, int clientWidth, int xOffset, int yOffset);

// A scroll bar in the platform's terms: positions 0 … max - page + 1.
struct GalleryScroll {
    bool enabled = false;
    int max = 0;
    int page = 0;
    int Maximum() const { return enabled ? std::max(0, max - page + 1) : 0; }
};
GalleryScroll HorizontalGalleryScroll(int columns, int count, int clientWidth);
GalleryScroll VerticalGalleryScroll(int rows, int clientHeight);

// A w × h picture fitted into box, never enlarged, centred.
QRect FitPicture(int w, int h, const QRect& box);

// Where the view draws a picture: centred when it is smaller than the client, at the
// top left (and scrolled) when larger.
QPoint CentredOrigin(const QSize& client, const QSize& picture);

// "%i×%i(%s)": the pixel size and the image byte count grouped in threes with ",".
QString SizeLine(int width, int height, uint32_t byteCount);

}  // namespace qm
