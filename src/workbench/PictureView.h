// The picture window: a gallery of thumbnails of every picture in the program's forms
// along the top (CPictureGalleryBar holding CPictureGallery holding one CPicturePreview
// per picture), the selected picture at its own size below (CVBEditorView), and a
// toolbar at the bottom with save picture and replace picture. The window holds
// pictures by their position in the program's picture list, never by pointer, and
// empties itself when the program closes.
#pragma once

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "workbench/PicturePainter.h"
#include "workbench/PrintSupport.h"

class QToolBar;

namespace qm {

class CVBEditorApp;
class CVBEditorDoc;
class CVBProgram;

// The file choosers of the save and replace commands, answered by tests; a null member
// keeps the real dialog. Returns the hooks set before.
struct PictureFileHooks {
    std::function<QString(const QString& filter)> replaceFile;
    std::function<QString(const QString& filter, const QString& defaultSuffix, const QString& name)> saveFile;
};
PictureFileHooks SetPictureFileHooks(PictureFileHooks hooks);

// "object.control.property" of a picture entry, with "(index)" after an array member.
QString PictureTitle(const CVBProgram& program, uint32_t owner, std::string_view property);

// One thumbnail, or the preview box of the picture file dialog.
class CPicturePreview : public QWidget {
    Q_OBJECT
public:
    // Bit 0 the caption, bit 2 the size line (inset picture); a gallery's thumbnails use 7.
    enum DisplayFlags { kCaption = 1, kSizeLine = 4, kThumbnailFlags = 7 };

    explicit CPicturePreview(QWidget* parent = nullptr);

    // From a picture block of the working copy; shows 61452 through sink on failure.
    int SetPictureFromBlock(const CVBProgram& program, size_t pictureIndex, int displayFlags, IMessageSink& sink);
    // Takes a picture block's place and caption only; Decode reads its image later (a
    // gallery decodes what is on the screen first, and shows before it has decoded all).
    void SetPendingBlock(const CVBProgram& program, size_t pictureIndex, int displayFlags);
    bool IsPending() const { return m_bPending; }
    // The pending block's image; 1 when it decoded (or nothing was pending).
    int Decode(const CVBProgram& program, IMessageSink& sink);
    int SetPictureFromFile(const QString& path, int displayFlags, unsigned codePage);
    void ClearPicture();
    void SetSelected(bool selected);

    bool IsSelected() const { return m_bSelected; }
    const CPictureImage& Image() const { return m_picture; }
    size_t PictureIndex() const { return m_nPicture; }
    int Index() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    // The picture's rectangle in the last paint (empty when nothing was drawn).
    QRect PictureRect() const { return m_pictureRect; }

signals:
    void Clicked(CPicturePreview* preview);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CPictureImage m_picture;
    size_t m_nPicture = SIZE_MAX;  // position in m_pictures
    uint32_t m_nByteCount = 0;     // the block's byte count when loaded
    QString m_strCaption;          // "control.property"
    int m_nDisplayFlags = 0;
    bool m_bSelected = false;
    int m_nIndex = 0;
    QRect m_pictureRect;
    bool m_bPending = false;
};

class CPictureGallery : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPictureGallery(CVBEditorApp& app, QWidget* parent = nullptr);

    // Rebuilds every thumbnail from the program's picture list. The images are decoded
    // afterwards, a few at each pass of the event loop, those on the screen first.
    void LoadGallery();
    // Decodes every image still pending (tests, printing).
    void DecodeAll();
    void Clear();
    void SelectThumbnail(CPicturePreview* thumbnail, bool noScroll);
    CPicturePreview* SelectedThumbnail() const;
    const std::vector<CPicturePreview*>& Thumbnails() const { return m_thumbnails; }
    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }

signals:
    void ThumbnailSelected(CPicturePreview* thumbnail);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void SetScrollBars();
    // One pass of the decoding: the next pending thumbnail on the screen, else the next one.
    void DecodeNext();
    void Decode(CPicturePreview* thumbnail);

    CVBEditorApp& m_app;
    QTimer* m_pDecodeTimer;
    bool m_bLoadFailedShown = false;  // one broken picture's message is enough for the window
    std::vector<CPicturePreview*> m_thumbnails;  // children of the viewport
    int m_nColumns = 1;
    int m_nRows = 1;
    bool m_bFilled = false;
    bool m_bSelectionMade = false;
};

class CPictureGalleryBar : public QDockWidget {
    Q_OBJECT
public:
    CPictureGalleryBar(CVBEditorApp& app, QWidget* parent);
    CPictureGallery* Gallery() const { return m_pGallery; }

private:
    CPictureGallery* m_pGallery;
};

class CVBEditorView : public QAbstractScrollArea {
    Q_OBJECT
public:
    CVBEditorView(CVBEditorApp& app, CPictureGallery& gallery, QWidget* parent = nullptr);

    // A thumbnail was selected: scroll sizes, title, repaint.
    void OnPictureSelected(CPicturePreview* thumbnail);
    void OnSavePicture();
    void OnReplacePicture();
    // Where the picture was drawn in the last paint, in viewport coordinates.
    QRect PictureRect() const { return m_pictureRect; }
    // Draws the selected picture centred in client at scale (printing: its own size).
    void DrawPicture(QPainter& painter, const QRect& client, double scale = 1.0);

    // Zoom: a scale of the picture's own size, or fitted into the window (0, the
    // picture's scale then follows the window's size).
    static constexpr double kFit = 0;
    void SetZoom(double zoom);
    double Zoom() const { return m_dZoom; }
    // The scale the picture is drawn at now.
    double Scale() const;

signals:
    void TitleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl+wheel zooms in and out.
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateScrollSizes();
    QSize SelectedSize() const;

    CVBEditorApp& m_app;
    CPictureGallery& m_gallery;
    double m_dZoom = 1.0;
    QRect m_pictureRect;
    QString m_strTitle;  // the document's title: PictureTitle of the selected picture
};

class CChildFrame : public QMainWindow, public CPrintableView {
    Q_OBJECT
public:
    CChildFrame(CVBEditorApp& app, CVBEditorDoc& doc);

    CPictureGallery* Gallery() const { return m_pGalleryBar->Gallery(); }
    CVBEditorView* View() const { return m_pView; }
    QAction* SaveAction() const { return m_pSave; }
    QAction* ReplaceAction() const { return m_pReplace; }
    QAction* ActualSizeAction() const { return m_pActualSize; }
    QAction* FitAction() const { return m_pFit; }
    // Prints the shown picture on one page, as the view draws it; false with none selected.
    bool PrintTo(QPrinter& printer) override;
    bool CanPrint() const override { return Gallery()->SelectedThumbnail() != nullptr; }

protected:
    // Print, direct print and print preview of the shown picture.
    void contextMenuEvent(QContextMenuEvent* event) override;

public slots:
    // Selects the thumbnail of a control's picture property, with scrolling, as the
    // property window asks when one of its picture values is selected.
    void SelectPicture(int objectIndex, int controlIndex, const QString& property);

signals:
    // A thumbnail was selected (by click or by SelectPicture).
    void PictureSelected(int objectIndex, int controlIndex, const QString& property);

private:
    void UpdateCommands();

    CVBEditorApp& m_app;
    QPointer<CVBEditorDoc> m_pDoc;
    CPictureGalleryBar* m_pGalleryBar;
    CVBEditorView* m_pView;
    QToolBar* m_pToolbar;
    QAction* m_pSave;
    QAction* m_pReplace;
    QAction* m_pActualSize;
    QAction* m_pFit;
};

// The picture file dialog: Qt's own file dialog with a preview box under the file list.
// Changing the folder empties the preview, and so does the first selection after it.
class CSelectFileDlg : public QFileDialog {
    Q_OBJECT
public:
    // folder: where it starts (the program's); empty for the current folder.
    CSelectFileDlg(const QString& filter, unsigned codePage, QWidget* parent, const QString& folder = QString());
    CPicturePreview* Preview() const { return m_pPreview; }

private:
    void OnFolderChange();
    void OnSelChange(const QString& path);

    CPicturePreview* m_pPreview;
    unsigned m_codePage;
    bool m_bFolderChanged = false;
};

// Installs the picture window as the picture template's view.
void InstallPictureView(CVBEditorApp& app);
// Opens (or activates) the picture window and selects the picture of a control's
// property: the picture button of the property window.
CChildFrame* ShowPictureOf(CVBEditorApp& app, int objectIndex, int controlIndex, const QString& property);

}  // namespace qm
