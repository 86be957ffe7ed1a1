/*
 * Stateless geometry for the picture window: thumbnail placement and scroll ranges in cell units,
 * aspect-preserving fitting, centring, and the size caption. The gallery calls these on each load,
 * resize and scroll; the view and the thumbnails call them while painting.
 */
#include "workbench/PictureLayout.h"

#include <algorithm>

namespace qm {

GalleryLayout LayoutThumbnails(int count, int clientWidth, int xOffset, int yOffset) {
    GalleryLayout layout;
    int x = 0, y = 0;
    bool wrapped = false;
    for (int i = 0; i < count; ++i) {
        layout.positions.emplace_back(x + xOffset + 4, y + yOffset + 4);
        // Moves right only if one more cell would still fit after this one. Example with width
        // 300: thumbnail 0 at x 0 (300-0-208 ≥ 0), thumbnail 1 at 104 (300-104-208 < 0), so the
        // row wraps and there are 2 columns.
        if (clientWidth - x - 2 * kCellWidth >= 0) {
            x += kCellWidth;
        } else {
            // Columns is fixed at the first wrap; rows then grows by one at each wrap.
            if (!wrapped) layout.columns = i + 1;
            wrapped = true;
            ++layout.rows;
            y += kCellHeight;
            x = 0;
        }
    }
    // A single row holds every thumbnail; a count of zero still reports one column.
    if (!wrapped) layout.columns = std::max(count, 1);
    return layout;
}

GalleryScroll HorizontalGalleryScroll(int columns, int count, int clientWidth) {
    const int over = columns * kCellWidth - clientWidth;
    // Example: 3 columns in 250 pixels gives over 62, max 166 and page 100, so Maximum is 67.
    if (over <= 0 || count < columns) return {};
    return {true, over + kCellWidth, 100};
}

GalleryScroll VerticalGalleryScroll(int rows, int clientHeight) {
    const int over = rows * kCellHeight + 8 - clientHeight;
    // Includes an 8-pixel margin and ignores an overrun of 4 pixels or less. Rows 3 in height 300:
    // over 80, max 200, page 120, Maximum 81.
    if (over <= 4) return {};
    return {true, over + 120, 120};
}

QRect FitPicture(int w, int h, const QRect& box) {
    if (w <= 0 || h <= 0) return {};
    const int64_t bw = box.width(), bh = box.height();
    int64_t width, height;
    // The longer side decides, and min keeps small pictures at their size. Example: 50×200 into
    // 100×100 gives height 100, width 25, offset left by 37.
    if (w < h) {
        height = std::min<int64_t>(h, bh);
        width = int64_t{w} * height / h;
    } else {
        width = std::min<int64_t>(w, bw);
        height = int64_t{h} * width / w;
    }
    return {box.left() + static_cast<int>((bw - width) / 2), box.top() + static_cast<int>((bh - height) / 2),
            static_cast<int>(width), static_cast<int>(height)};
}

// max stops a picture larger than the client from getting a negative origin; it goes to 0 instead.
QPoint CentredOrigin(const QSize& client, const QSize& picture) {
    return {(std::max(client.width(), picture.width()) - picture.width()) / 2,
            (std::max(client.height(), picture.height()) - picture.height()) / 2};
}

QString SizeLine(int width, int height, uint32_t byteCount) {
    QString digits = QString::number(byteCount);
    // Inserts from the right every three digits: 1234567 becomes "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
    return QStringLiteral("%1×%2(%3)").arg(width).arg(height).arg(digits);
}

}  // namespace qm
