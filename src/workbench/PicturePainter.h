// A picture as the windows draw it: the engine's EmbeddedPicture plus what Qt needs to
// paint it, made once when the picture is loaded: the decoded pixels of a raster image,
// or the display list of a metafile, which is painted record by record. A metafile
// that cannot be drawn shows its kind and size instead.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "export/EmbeddedPicture.h"
#include "export/Metafile.h"

class QPainter;

namespace qm {

class CPictureImage {
public:
    // 1 or 0 as EmbeddedPicture's, which shows 61452 through sink on failure.
    int LoadFromBlock(const uint8_t* data, ByteSpan bytes, IMessageSink& sink, unsigned codePage);
    int LoadFromFile(const QString& path, unsigned codePage);
    void Clear();

    bool IsLoaded() const { return m_picture.IsLoaded(); }
    const EmbeddedPicture& Picture() const { return m_picture; }
    int Width() const { return m_picture.Width(); }
    int Height() const { return m_picture.Height(); }
    // Draws the picture scaled into target.
    void Draw(QPainter& painter, const QRect& target) const;

private:
    void Prepare(unsigned codePage);

    EmbeddedPicture m_picture;
    QImage m_image;
    std::unique_ptr<MetafileDrawing> m_metafile;
};

// Paints a metafile's display list with its frame scaled onto target.
void PaintMetafile(QPainter& painter, const MetafileDrawing& drawing, const QRectF& target);

}  // namespace qm
