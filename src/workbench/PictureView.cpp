/*
 * The picture window. CChildFrame holds a docked strip (CPictureGalleryBar around CPictureGallery)
 * with one CPicturePreview per entry of the program's picture list, and below it a zoomable
 * CVBEditorView of the selected picture. The gallery creates every thumbnail as pending, and a
 * zero-interval timer decodes them one at a time, visible ones first. A selection is decoded at
 * once and signalled to the frame, which updates the view, the title and the commands. Save and
 * Replace use optional hooks or file dialogs. Program-change signals reload the thumbnails or
 * clear them.
 */
#include "workbench/PictureView.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "export/PictureReplace.h"
#include "imaging/QtPictureDecoder.h"
#include "imaging/QtPictureEncoder.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "workbench/ExportCommands.h"
#include "workbench/Icons.h"
#include "workbench/MainFrame.h"
#include "workbench/PictureLayout.h"
#include "workbench/PrintSupport.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/VBEditorDoc.h"
#include "workbench/QtText.h"

namespace qm {

namespace {

constexpr int ID_PICTURE_SAVE = 32836;
// Zoom: each Ctrl+wheel step, and how far it goes either way.
constexpr double kZoomStep = 1.25;
// From zoom 1, four Ctrl+wheel notches up give 1.25^4, about 2.44; the zoom stays between 1/16 and
// 32.
constexpr double kMinZoom = 1.0 / 16;
constexpr double kMaxZoom = 32;
constexpr int ID_PICTURE_REPLACE = 32838;
const QColor kSelectedFill(10, 36, 106);
const QColor kCaptionFill(237, 237, 202);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);

// Marked for translation under the view's context; tr() looks it up where it is used, and
// ToQtFilter converts it.
constexpr const char* kReplaceFilter =
    QT_TRANSLATE_NOOP("qm::CVBEditorView",
                      "所有图片文件|*.bmp;*.dib;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur|位图(*.bmp;*.dib)|*.bmp;*.dib|"
                      "\t\tGIF 图像(*.gif)|*.gif|JPEG 图像(*.jpg)|*.jpg|元文件(*.wmf;*.emf)|*.wmf;*.emf|"
                      "\t\tIcons (*.ico;*.cur)|*.ico;*.cur||");

// The suffix becomes the save dialog's default suffix.
struct SaveFilter {
    const char* filter;
    const char* suffix;
};
// By kind 1 to 6.
constexpr SaveFilter kSaveFilters[] = {
    {QT_TRANSLATE_NOOP("qm::CVBEditorView", "位图(*.bmp)|*.bmp||"), "bmp"},
    {QT_TRANSLATE_NOOP("qm::CVBEditorView", "元文件(*.wmf)|*.wmf||"), "wmf"},
    {QT_TRANSLATE_NOOP("qm::CVBEditorView", "Icons (*.ico)|*.ico||"), "ico"},
    {QT_TRANSLATE_NOOP("qm::CVBEditorView", "增强元文件(*.emf)|*.emf||"), "emf"},
    {QT_TRANSLATE_NOOP("qm::CVBEditorView", "GIF 图像(*.gif)|*.gif||"), "gif"},
    {QT_TRANSLATE_NOOP("qm::CVBEditorView", "JPEG 图像(*.jpg)|*.jpg||"), "jpg"},
};

// One set of hooks for the whole process, swapped by SetPictureFileHooks. An empty hook means the
// matching dialog is shown instead.
PictureFileHooks& FileHooks() {
    static PictureFileHooks hooks;
    return hooks;
}

// "text|pattern|…||" as Qt's "text;;text".
QString ToQtFilter(const QString& filter) {
    // Example: "A|*.a|B|*.b||" splits into A, *.a, B, *.b and two empty parts. Only the names at
    // even positions are kept, giving "A;;B".
    const QStringList parts = filter.split('|');
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty()) names << parts[i];
    return names.join(";;");
}

// A window loads many pictures; one broken picture's message is enough for all of them.
class OnceSink final : public IMessageSink {
public:
    OnceSink(IMessageSink& sink, bool& shown) : m_sink(sink), m_bLoadFailedShown(shown) {}
    void ShowMessage(unsigned id, MessageIcon icon) override {
        // exchange returns the old flag and sets it, so the first load failure is shown and later
        // ones are dropped. Other messages always pass.
        if (id == IDS_PICTURE_LOAD_FAILED && std::exchange(m_bLoadFailedShown, true)) return;
        m_sink.ShowMessage(id, icon);
    }
    void ShowSystemText(const std::string& text, std::string_view caption) override {
        m_sink.ShowSystemText(text, caption);
    }

private:
    IMessageSink& m_sink;
    bool& m_bLoadFailedShown;
};

// The control part of a name: "name" or "name(index)", in UTF-8.
QString ControlName(const CVBProgram& program, const ControlRecord& record) {
    QString name = QString::fromStdString(program.ToUtf8(ControlRecordName(program.FileCopy(), record)));
    // A member of a control array gets its index appended, as in "name(3)".
    if (!record.empty() && KeyIsArrayMember(record.front().key))
        name += QStringLiteral("(%1)").arg(KeyArrayIndex(record.front().key));
    return name;
}

// Where the picture file dialogs start: the open program's folder.
QString ProgramFolder(const CVBEditorApp& app) {
    // Without a program the folder is empty and the dialog picks its own start.
    return app.Program() ? QFileInfo(QString::fromStdString(app.Program()->Path())).absolutePath() : QString();
}

const ControlRecord* OwnerRecord(const CVBProgram& program, uint32_t owner, const ControlList** form = nullptr) {
    // The owner packs the form index in its high 16 bits and the control index in its low 16:
    // 0x00020005 is form 2, control 5.
    const size_t formAt = owner >> 16, controlAt = owner & 0xFFFF;
    if (formAt >= program.m_forms.size()) return nullptr;
    const ControlList& list = program.m_forms[formAt];
    // The form's first record serves as the form itself (PictureTitle starts with its name); a
    // form whose first record is empty yields no owner.
    if (controlAt >= list.size() || list.front().empty()) return nullptr;
    if (form) *form = &list;
    return &list[controlAt];
}

}  // namespace

// Returns the previous hooks so a caller can put them back.
PictureFileHooks SetPictureFileHooks(PictureFileHooks hooks) { return std::exchange(FileHooks(), std::move(hooks)); }

QString PictureTitle(const CVBProgram& program, uint32_t owner, std::string_view property) {
    const ControlList* form = nullptr;
    const ControlRecord* control = OwnerRecord(program, owner, &form);
    if (!control) return QString();
    // Gives "form.control.property", or an empty string when the owner does not resolve.
    return ControlName(program, form->front()) + '.' + ControlName(program, *control) + '.' + FromView(property);
}

// ---- CPicturePreview ----

CPicturePreview::CPicturePreview(QWidget* parent) : QWidget(parent) {
    resize(kThumbnailWidth, kThumbnailHeight);
}

int CPicturePreview::SetPictureFromBlock(const CVBProgram& program, size_t pictureIndex, int displayFlags,
                                         IMessageSink& sink) {
    // The pending state and then an immediate decode.
    SetPendingBlock(program, pictureIndex, displayFlags);
    return Decode(program, sink);
}

void CPicturePreview::SetPendingBlock(const CVBProgram& program, size_t pictureIndex, int displayFlags) {
    m_nDisplayFlags = displayFlags;
    m_nPicture = pictureIndex;
    // at() throws if the index is out of range.
    const PictureEntry& entry = program.m_pictures.at(pictureIndex);
    // The block's byte count is shown on the size line.
    m_nByteCount = static_cast<uint32_t>(PictureImage(program.FileCopy(), entry.data).size);
    const ControlRecord* control = OwnerRecord(program, entry.owner);
    // Gives "control.property"; a missing control or property info leaves that side empty, as in
    // ".name".
    m_strCaption = (control ? ControlName(program, *control) : QString()) + '.' +
                   (entry.info ? FromView(entry.info->name) : QString());
    // The whole name where the strip has to shorten it.
    setToolTip(PictureTitle(program, entry.owner, entry.info ? entry.info->name : std::string_view{}));
    // The old picture goes, so paintEvent shows the placeholder until Decode runs.
    m_picture.Clear();
    m_bPending = true;
    update();
}

int CPicturePreview::Decode(const CVBProgram& program, IMessageSink& sink) {
    // Returns 1 when there is nothing to do. The pending flag is cleared before the load, so a
    // block that fails to load is not tried again.
    if (!m_bPending || m_nPicture >= program.m_pictures.size()) return 1;
    m_bPending = false;
    const int ok = m_picture.LoadFromBlock(program.m_pictures[m_nPicture].data, program.FileCopy(), sink, program.CodePage());
    update();
    return ok;
}

// A file is loaded at once, with no pending state. The dialog passes flags 0, which shows neither
// the size line nor the caption.
int CPicturePreview::SetPictureFromFile(const QString& path, int displayFlags, unsigned codePage) {
    m_nDisplayFlags = displayFlags;
    const int ok = m_picture.LoadFromFile(path, codePage);
    update();
    return ok;
}

void CPicturePreview::ClearPicture() {
    m_picture.Clear();
    update();
}

void CPicturePreview::SetSelected(bool selected) {
    m_bSelected = selected;
    update();
}

void CPicturePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Clicked(this);
    QWidget::mousePressEvent(event);
}

void CPicturePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const int w = width();
    // The top w×w square holds the picture, then a one-pixel line at y = w, then the caption
    // strip. For 100×120 the strip starts at y 101 and is 19 high.
    const QRect square(0, 0, w, w);
    const QRect strip(0, w + 1, w, height() - w - 1);
    p.fillRect(rect(), pal.color(QPalette::Button));
    if (parentWidget()) p.setFont(parentWidget()->font());
    m_pictureRect = QRect();
    // An unloaded picture shows only the placeholder text, and m_pictureRect stays empty.
    if (!m_picture.IsLoaded()) {
        p.setPen(Qt::black);
        p.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, tr("<预览>"));
        return;
    }
    if (m_bSelected) {
        p.fillRect(square, kSelectedFill);
        p.fillRect(strip, kSelectedFill);
        const QRect dots = strip.adjusted(1, 1, -2, -2);
        // A dotted inner border, every other pixel, dark along the top and left, light along the
        // bottom and right.
        for (int x = dots.left(); x <= dots.right(); x += 2) {
            p.setPen(pal.color(QPalette::Dark));
            p.drawPoint(x, dots.top());
            p.setPen(pal.color(QPalette::Light));
            p.drawPoint(x, dots.bottom());
        }
        for (int y = dots.top(); y <= dots.bottom(); y += 2) {
            p.setPen(pal.color(QPalette::Dark));
            p.drawPoint(dots.left(), y);
            p.setPen(pal.color(QPalette::Light));
            p.drawPoint(dots.right(), y);
        }
    } else {
        // When not selected, the strip is framed grey on top and left and light on bottom and
        // right.
        p.fillRect(square, pal.color(QPalette::Button));
        p.fillRect(strip, kCaptionFill);
        const QRect frame = strip.adjusted(0, 0, -1, -1);
        p.setPen(kGrey);
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomRight());
    }
    p.setPen(kGrey);
    p.drawLine(0, w, w - 1, w);

    // With the size line, the box shrinks by 10 on each side to 80×80 and moves right 10 and down
    // 5, to (20,15).
    QRect box = (m_nDisplayFlags & kSizeLine) ? square.adjusted(10, 10, -10, -10).translated(10, 5) : square;
    // The picture is fitted at the origin and then moved, so the box's offset counts once.
    m_pictureRect = FitPicture(m_picture.Width(), m_picture.Height(), QRect(QPoint(0, 0), box.size()));
    m_pictureRect.translate(box.topLeft());
    // A tall picture would reach over the size line: it is fitted into the room above it.
    const int sizeLineTop = w - 2 - p.fontMetrics().height();
    if ((m_nDisplayFlags & kSizeLine) && m_pictureRect.bottom() + 1 >= sizeLineTop) {
        box.setBottom(sizeLineTop - 3);
        m_pictureRect = FitPicture(m_picture.Width(), m_picture.Height(), QRect(QPoint(0, 0), box.size()));
        m_pictureRect.translate(box.topLeft());
    }
    m_picture.Draw(p, m_pictureRect);
    // The frame lies around the picture, not on its edge pixels.
    const QRect sunken = m_pictureRect.adjusted(-1, -1, 1, 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(sunken.topLeft(), sunken.topRight());
    p.drawLine(sunken.topLeft(), sunken.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(sunken.bottomLeft(), sunken.bottomRight());
    p.drawLine(sunken.topRight(), sunken.bottomRight());

    p.setPen(m_bSelected ? Qt::white : Qt::black);
    if (m_nDisplayFlags & kSizeLine) {
        const QString line = SizeLine(m_picture.Width(), m_picture.Height(), m_nByteCount);
        // A large picture's line is wider than the thumbnail: a smaller font shows it whole.
        const int room = w - 4;
        const int needed = p.fontMetrics().horizontalAdvance(line);
        p.save();
        if (needed > room) {
            QFont small = p.font();
            // The font shrinks by room/needed, down to no less than 5 points or 7 pixels. The
            // gallery sets pixel sizes, so pointSizeF is -1 there and the pixel branch runs: 11 px
            // with room 96 and needed 120 gives 8 px.
            if (small.pointSizeF() > 0) small.setPointSizeF(std::max(5.0, small.pointSizeF() * room / needed));
            else small.setPixelSize(std::max(7, small.pixelSize() * room / needed));
            p.setFont(small);
        }
        const int lineHeight = p.fontMetrics().height();
        p.drawText(QRect(0, w - 2 - lineHeight, w, lineHeight), Qt::AlignHCenter | Qt::AlignBottom,
                   p.fontMetrics().elidedText(line, Qt::ElideRight, room));
        p.restore();
    }
    // The caption is elided in the middle; the tooltip holds the full title.
    if (m_nDisplayFlags & kCaption)
        p.drawText(strip, Qt::AlignCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(m_strCaption, Qt::ElideMiddle, strip.width() - 4));
}

// ---- CPictureGallery ----

CPictureGallery::CPictureGallery(CVBEditorApp& app, QWidget* parent)
    : QAbstractScrollArea(parent), m_app(app), m_pDecodeTimer(new QTimer(this)) {
    // With interval 0 the timer fires whenever the event loop is idle, and each tick decodes one
    // thumbnail, so the window stays responsive while loading.
    m_pDecodeTimer->setInterval(0);
    connect(m_pDecodeTimer, &QTimer::timeout, this, &CPictureGallery::DecodeNext);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The small dialog font of the platform: the size line has to fit 100 pixels.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // One arrow step scrolls one cell.
    horizontalScrollBar()->setSingleStep(kCellWidth);
    verticalScrollBar()->setSingleStep(kCellHeight);
    // Scroll bars always shown keep the viewport width, which decides the columns, from changing
    // when scrolling turns on or off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CPictureGallery::Clear() {
    // The timer stops before the thumbnails are deleted, so DecodeNext never reaches a deleted
    // one.
    m_pDecodeTimer->stop();
    for (CPicturePreview* t : m_thumbnails) delete t;
    m_thumbnails.clear();
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setEnabled(false);
    verticalScrollBar()->setEnabled(false);
    m_bSelectionMade = false;
    m_bFilled = false;
}

void CPictureGallery::LoadGallery() {
    Clear();
    const CVBProgram* program = m_app.Program();
    // Without pictures m_bFilled stays false and resizeEvent does no layout.
    if (!program || program->m_pictures.empty()) return;
    // The bar is only destroyed at the end, as the string list's is: its caption stays.
    CStatusBarProgress progress;
    if (!progress.Begin(tr("加载图片").toStdString(), static_cast<int>(program->m_pictures.size()))) return;
    // Reset on each load, so each load reports at most one broken picture.
    m_bLoadFailedShown = false;
    for (size_t i = 0; i < program->m_pictures.size(); ++i) {
        m_bFilled = true;
        auto* thumbnail = new CPicturePreview(viewport());
        // Only marked pending here; the timer decodes it later.
        thumbnail->SetPendingBlock(*program, i, CPicturePreview::kThumbnailFlags);
        thumbnail->SetIndex(static_cast<int>(i));
        // A click selects without scrolling.
        connect(thumbnail, &CPicturePreview::Clicked, this, [this](CPicturePreview* t) { SelectThumbnail(t, true); });
        thumbnail->show();
        m_thumbnails.push_back(thumbnail);
        progress.SetPos(static_cast<int>(i + 1));
    }
    Layout();
    SetScrollBars();
    m_pDecodeTimer->start();
}

void CPictureGallery::Decode(CPicturePreview* thumbnail) {
    const CVBProgram* program = m_app.Program();
    if (!program || !thumbnail->IsPending()) return;
    // Every decode goes through OnceSink with the gallery's shared flag.
    OnceSink sink(m_app.Sink(), m_bLoadFailedShown);
    thumbnail->Decode(*program, sink);
}

void CPictureGallery::DecodeNext() {
    const QRect shown = viewport()->rect();
    CPicturePreview* next = nullptr;
    // The first pending thumbnail inside the viewport wins; if none is visible, the first pending
    // one in order is used. Thumbnails are viewport children, so their geometry is in viewport
    // coordinates.
    for (CPicturePreview* t : m_thumbnails) {
        if (!t->IsPending()) continue;
        if (shown.intersects(t->geometry())) {
            next = t;
            break;
        }
        if (!next) next = t;
    }
    // No thumbnail is pending, so the timer stops until the next load.
    if (!next) {
        m_pDecodeTimer->stop();
        return;
    }
    Decode(next);
}

void CPictureGallery::DecodeAll() {
    for (CPicturePreview* t : m_thumbnails) Decode(t);
    m_pDecodeTimer->stop();
}

CPicturePreview* CPictureGallery::SelectedThumbnail() const {
    for (CPicturePreview* t : m_thumbnails)
        if (t->IsSelected()) return t;
    return nullptr;
}

void CPictureGallery::SelectThumbnail(CPicturePreview* thumbnail, bool noScroll) {
    if (!thumbnail) return;
    // Decoded first, because the view draws the image held by this thumbnail.
    Decode(thumbnail);  // the view shows its image at once
    m_bSelectionMade = true;
    CPicturePreview* old = SelectedThumbnail();
    // Selecting the current thumbnail again sends no signal. The new one is marked before the old
    // one is cleared.
    if (old != thumbnail) {
        thumbnail->SetSelected(true);
        emit ThumbnailSelected(thumbnail);
        if (old) old->SetSelected(false);
    }
    // Scrolls to the thumbnail's row: index 7 with 3 columns is row 2, at 248.
    if (!noScroll) verticalScrollBar()->setValue(thumbnail->Index() / std::max(1, m_nColumns) * kCellHeight);
}

void CPictureGallery::Layout() {
    // The offsets are the negative scroll values, so the thumbnails move with scrolling.
    const GalleryLayout layout = LayoutThumbnails(static_cast<int>(m_thumbnails.size()), viewport()->width(),
                                                  -horizontalScrollBar()->value(), -verticalScrollBar()->value());
    m_nColumns = layout.columns;
    m_nRows = layout.rows;
    for (size_t i = 0; i < m_thumbnails.size(); ++i) m_thumbnails[i]->move(layout.positions[i]);
}

void CPictureGallery::SetScrollBars() {
    const int count = static_cast<int>(m_thumbnails.size());
    const GalleryScroll h = HorizontalGalleryScroll(m_nColumns, count, viewport()->width());
    const GalleryScroll v = VerticalGalleryScroll(m_nRows, viewport()->height());
    horizontalScrollBar()->setEnabled(h.enabled);
    horizontalScrollBar()->setRange(0, h.Maximum());
    // The page step is the viewport size, not GalleryScroll's page.
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setEnabled(v.enabled);
    verticalScrollBar()->setRange(0, v.Maximum());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CPictureGallery::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Nothing is laid out before a load has filled the gallery.
    if (!m_bFilled) return;
    Layout();
    SetScrollBars();
    // A new column count can move the selected thumbnail to another row; this scrolls back to that
    // row.
    if (m_bSelectionMade)
        if (CPicturePreview* selected = SelectedThumbnail())
            verticalScrollBar()->setValue(selected->Index() / std::max(1, m_nColumns) * kCellHeight);
}

// Scrolling re-runs Layout, which reads the scroll values itself, so the deltas go unused.
void CPictureGallery::scrollContentsBy(int, int) { Layout(); }

void CPictureGallery::keyPressEvent(QKeyEvent* event) {
    QScrollBar* v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Home:
    // Home and End are accepted and do nothing.
    case Qt::Key_End: break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

// ---- CPictureGalleryBar ----

namespace {

// The gallery inside a 1-pixel frame: light above and left, highlight below and right.
class CGalleryFrame : public QWidget {
public:
    explicit CGalleryFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Shrunk by one so the right and bottom lines fall on the last pixels.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Highlight));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
};

}  // namespace

CPictureGalleryBar::CPictureGalleryBar(CVBEditorApp& app, QWidget* parent) : QDockWidget(parent) {
    // An empty title widget leaves the dock with no caption bar.
    setTitleBarWidget(new QWidget(this));  // no caption, no gripper
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::TopDockWidgetArea);
    auto* frame = new CGalleryFrame(this);
    auto* layout = new QGridLayout(frame);
    // The 1-pixel margins leave room for CGalleryFrame's lines.
    layout->setContentsMargins(1, 1, 1, 1);
    m_pGallery = new CPictureGallery(app, frame);
    layout->addWidget(m_pGallery);
    setWidget(frame);
}

// ---- CVBEditorView ----

CVBEditorView::CVBEditorView(CVBEditorApp& app, CPictureGallery& gallery, QWidget* parent)
    : QAbstractScrollArea(parent), m_app(app), m_gallery(gallery) {
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
}

void CVBEditorView::OnPictureSelected(CPicturePreview* thumbnail) {
    const CVBProgram* program = m_app.Program();
    if (!thumbnail || !program || thumbnail->PictureIndex() >= program->m_pictures.size()) return;
    // A new picture size changes the scroll ranges.
    UpdateScrollSizes();
    const PictureEntry& entry = program->m_pictures[thumbnail->PictureIndex()];
    m_strTitle = PictureTitle(*program, entry.owner, entry.info ? entry.info->name : std::string_view{});
    emit TitleChanged(m_strTitle);
    viewport()->update();
}

QSize CVBEditorView::SelectedSize() const {
    const CPicturePreview* selected = m_gallery.SelectedThumbnail();
    // With no loaded selection, 100×100 stands in so that the fit and the scroll ranges still have
    // a size.
    return selected && selected->Image().IsLoaded() ? QSize(selected->Image().Width(), selected->Image().Height())
                                                     : QSize(100, 100);
}

double CVBEditorView::Scale() const {
    // In fit mode both axes must fit: 400×300 into 200×200 gives min(0.5, 0.667) = 0.5.
    if (m_dZoom != kFit) return m_dZoom;
    const QSize picture = SelectedSize();
    const QSize client = viewport()->size();
    if (picture.isEmpty() || client.isEmpty()) return 1.0;
    return std::min(static_cast<double>(client.width()) / picture.width(),
                    static_cast<double>(client.height()) / picture.height());
}

void CVBEditorView::SetZoom(double zoom) {
    // kFit is kept as it is; any other zoom is clamped.
    m_dZoom = zoom == kFit ? kFit : std::clamp(zoom, kMinZoom, kMaxZoom);
    UpdateScrollSizes();
    viewport()->update();
}

void CVBEditorView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    // One notch is 120; a smaller delta gives 0 steps, and the event is still accepted. Zoom works
    // from the current scale, so from fit at 0.5 one notch gives 0.625.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) SetZoom(Scale() * std::pow(kZoomStep, steps));
    event->accept();
}

void CVBEditorView::UpdateScrollSizes() {
    // The range is how far the scaled picture overruns the viewport, or 0.
    const QSize picture = SelectedSize() * Scale();
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, picture.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, picture.height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
}

void CVBEditorView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void CVBEditorView::DrawPicture(QPainter& painter, const QRect& client, double scale) {
    m_pictureRect = QRect();
    const CPicturePreview* selected = m_gallery.SelectedThumbnail();
    if (!selected || !selected->Image().IsLoaded()) return;
    const CPictureImage& image = selected->Image();
    const QSize size = QSize(image.Width(), image.Height()) * scale;
    // client's top-left carries the scroll offset on screen or the page origin when printing;
    // CentredOrigin centres only pictures smaller than client.
    m_pictureRect = QRect(client.topLeft() + CentredOrigin(client.size(), size), size);
    image.Draw(painter, m_pictureRect);
    // A 1-pixel black border drawn on the picture's outer pixels.
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_pictureRect.adjusted(0, 0, -1, -1));
}

void CVBEditorView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kSilver);
    const QPoint scrolled(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    DrawPicture(painter, QRect(scrolled, viewport()->size()), Scale());
}

void CVBEditorView::OnSavePicture() {
    const CPicturePreview* selected = m_gallery.SelectedThumbnail();
    if (!selected) return;
    // A picture that never loaded has no kind to ask for: no filter then.
    const int kind = selected->Image().IsLoaded() ? selected->Image().Picture().GetKind() : 0;
    const bool known = kind >= 1 && kind <= 6;
    const QString filter = known ? tr(kSaveFilters[kind - 1].filter) : QString();
    const QString suffix = known ? QString::fromUtf8(kSaveFilters[kind - 1].suffix) : QString();
    const QString name = m_strTitle;
    QString path;
    // A hook, when set, replaces the dialog.
    if (FileHooks().saveFile) {
        path = FileHooks().saveFile(filter, suffix, name);
    } else {
        QFileDialog dialog(m_app.MainFrame(), QString(), ProgramFolder(m_app), ToQtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(name);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    const CVBProgram* program = m_app.Program();
    // The program and the index are checked after the dialog returns.
    if (path.isEmpty() || !program || selected->PictureIndex() >= program->m_pictures.size()) return;
    // The slot as the working copy holds it now: after a replacement, the new image and
    // its zero padding, all n bytes.
    EmbeddedPicture stored;
    // Read back from the program's block, not from the thumbnail's decoded image.
    HeaderPictureDecoder headers;
    NullMessageSink quiet;  // a picture that cannot be decoded is still saved as stored
    stored.LoadFromBlock(program->m_pictures[selected->PictureIndex()].data, program->FileCopy(), headers, quiet);
    stored.SaveImage(path.toStdString(), m_app.Sink());
}

void CVBEditorView::OnReplacePicture() {
    CPicturePreview* selected = m_gallery.SelectedThumbnail();
    CVBProgram* program = m_app.Program();
    if (!selected || !program || selected->PictureIndex() >= program->m_pictures.size()) return;
    QString path;
    const QString filter = tr(kReplaceFilter);
    if (FileHooks().replaceFile) {
        path = FileHooks().replaceFile(filter);
    } else {
        // The preview in the dialog uses the program's code page.
        CSelectFileDlg dialog(filter, program->CodePage(), m_app.MainFrame(), ProgramFolder(m_app));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    if (path.isEmpty()) return;
    const size_t picture = selected->PictureIndex();
    QtPictureDecoder decoder;
    QtPictureEncoder encoder;
    // Commit runs only when the replacement reports Written.
    EditTransaction transaction(*program, m_app.History(), tr("替换图片 %1").arg(m_strTitle).toStdString());
    if (ReplacePictureFromFile(*program, picture, path.toStdString(), decoder, &encoder, m_app.Sink()) !=
        PictureReplaceResult::Written)
        return;
    transaction.Commit();
    m_app.SetModified();
    // The thumbnail and the view show what the program now holds: the image as it was
    // converted, with the slot's byte count.
    NullMessageSink quiet;  // the slot was just written with an image that decodes
    // The thumbnail reloads from the rewritten block, picking up its new size and byte count.
    selected->SetPictureFromBlock(*program, picture, CPicturePreview::kThumbnailFlags, quiet);
    UpdateScrollSizes();
    viewport()->update();
}


// ---- CChildFrame ----

bool CChildFrame::PrintTo(QPrinter& printer) {
    if (!Gallery()->SelectedThumbnail()) return false;
    printer.setDocName(windowTitle());
    QPainter painter(&printer);
    if (!painter.isActive()) return false;
    // The painter on a printer starts at the printable area, so the page rectangle is moved to the
    // origin.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    m_pView->DrawPicture(painter, page.translated(-page.topLeft()));
    return true;
}

CChildFrame::CChildFrame(CVBEditorApp& app, CVBEditorDoc& doc) : m_app(app), m_pDoc(&doc) {
    // The QMainWindow becomes a plain child widget instead of a top-level window.
    setWindowFlag(Qt::Widget);
    m_pGalleryBar = new CPictureGalleryBar(app, this);
    m_pView = new CVBEditorView(app, *m_pGalleryBar->Gallery(), this);
    setCentralWidget(m_pView);
    addDockWidget(Qt::TopDockWidgetArea, m_pGalleryBar);
    // The strip starts one thumbnail row plus 30 pixels high.
    resizeDocks({m_pGalleryBar}, {kCellHeight + 30}, Qt::Vertical);

    m_pToolbar = new QToolBar(this);
    m_pToolbar->setObjectName(QStringLiteral("PictureToolbar"));
    m_pToolbar->setMovable(false);
    m_pToolbar->setIconSize(QSize(32, 32));
    m_pSave = m_pToolbar->addAction(Icon(IconId::Save), tr("保存图片为"));
    m_pSave->setStatusTip(tr("保存图片为"));
    // The command ids travel as the actions' data.
    m_pSave->setData(ID_PICTURE_SAVE);
    m_pReplace = m_pToolbar->addAction(Icon(IconId::Open), tr("替换图片为"));
    m_pReplace->setStatusTip(tr("替换图片为"));
    m_pReplace->setData(ID_PICTURE_REPLACE);
    addToolBar(Qt::BottomToolBarArea, m_pToolbar);
    m_pToolbar->addSeparator();
    m_pActualSize = m_pToolbar->addAction(QStringLiteral("1:1"));
    m_pActualSize->setToolTip(tr("原始大小 (Ctrl+滚轮缩放)"));
    m_pFit = m_pToolbar->addAction(tr("适合窗口"));
    m_pFit->setToolTip(tr("缩放图片以适合窗口 (Ctrl+滚轮缩放)"));
    // 1:1 sets zoom 1.0; Fit sets the kFit mode that Scale resolves.
    connect(m_pActualSize, &QAction::triggered, m_pView, [this] { m_pView->SetZoom(1.0); });
    connect(m_pFit, &QAction::triggered, m_pView, [this] { m_pView->SetZoom(CVBEditorView::kFit); });
    connect(m_pSave, &QAction::triggered, m_pView, &CVBEditorView::OnSavePicture);
    connect(m_pReplace, &QAction::triggered, m_pView, &CVBEditorView::OnReplacePicture);

    CPictureGallery* gallery = m_pGalleryBar->Gallery();
    connect(gallery, &CPictureGallery::ThumbnailSelected, this, [this](CPicturePreview* thumbnail) {
        m_pView->OnPictureSelected(thumbnail);
        UpdateCommands();
        const CVBProgram* program = m_app.Program();
        if (!program || thumbnail->PictureIndex() >= program->m_pictures.size()) return;
        const PictureEntry& entry = program->m_pictures[thumbnail->PictureIndex()];
        // The owner is split with the same packing OwnerRecord reads: form in the high 16 bits,
        // control in the low 16.
        emit PictureSelected(static_cast<int>(entry.owner >> 16), static_cast<int>(entry.owner & 0xFFFF),
                             entry.info ? FromView(entry.info->name) : QString());
    });
    connect(m_pView, &CVBEditorView::TitleChanged, this, [this](const QString& title) {
        if (m_pDoc) m_pDoc->SetTitle(title);
    });
    // The pictures changed under the thumbnails (Undo, Redo): each thumbnail loads its
    // block again, and the view shows the selected one as it is now.
    connect(&m_app, &CVBEditorApp::ProgramChanged, this, [this] {
        const CVBProgram* program = m_app.Program();
        CPictureGallery* gallery = Gallery();
        if (!program) return;
        // A changed count means a full reload, which drops the selection; an equal count reloads
        // each thumbnail in place and keeps the selection.
        if (gallery->Thumbnails().size() != program->m_pictures.size()) {
            gallery->LoadGallery();
        } else {
            // A picture that cannot be shown was reported when the window opened.
            NullMessageSink quiet;
            for (CPicturePreview* t : gallery->Thumbnails())
                t->SetPictureFromBlock(*program, t->PictureIndex(), CPicturePreview::kThumbnailFlags, quiet);
        }
        m_pView->OnPictureSelected(gallery->SelectedThumbnail());
        m_pView->viewport()->update();
        UpdateCommands();
    });
    // The thumbnails index the program's picture list: they go with the program.
    connect(&m_app, &CVBEditorApp::ProgramClosing, this, [this] {
        // The thumbnails go before the program is released, then the frame closes.
        m_pGalleryBar->Gallery()->Clear();
        UpdateCommands();
        if (m_pDoc && m_pDoc->Frame()) m_pDoc->Frame()->close();
    });

    // Loaded after the connections, so the first selection reaches the view.
    gallery->LoadGallery();
    UpdateCommands();
}

void CChildFrame::UpdateCommands() {
    const bool selected = Gallery()->SelectedThumbnail() != nullptr;
    m_pSave->setEnabled(selected);
    m_pReplace->setEnabled(selected);
}

void CChildFrame::SelectPicture(int objectIndex, int controlIndex, const QString& property) {
    const CVBProgram* program = m_app.Program();
    if (!program || objectIndex < 0 || controlIndex < 0) return;
    // When no thumbnail's index matches FindPictureEntry's result, nothing is selected; a match
    // scrolls to it.
    const size_t at = FindPictureEntry(*program, {static_cast<size_t>(objectIndex), static_cast<size_t>(controlIndex)},
                                       property.toStdString());
    for (CPicturePreview* t : Gallery()->Thumbnails())
        if (t->PictureIndex() == at) Gallery()->SelectThumbnail(t, false);
}

void CChildFrame::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    AddPrintCommands(menu, *this, this);
    menu.exec(event->globalPos());
}

// ---- CSelectFileDlg ----

CSelectFileDlg::CSelectFileDlg(const QString& filter, unsigned codePage, QWidget* parent, const QString& folder)
    : QFileDialog(parent, tr("打开图象文件"), folder, ToQtFilter(filter)), m_codePage(codePage) {
    // The preview is placed in the non-native dialog's grid layout; the qobject_cast skips it if
    // the layout is not a grid.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    m_pPreview = new CPicturePreview(this);
    // Square, so there is no caption strip.
    m_pPreview->setFixedSize(kThumbnailWidth, kThumbnailWidth);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* note = new QLabel(this);  // left empty, as the template has it
        const int row = grid->rowCount();
        grid->addWidget(note, row, 0, 1, grid->columnCount());
        grid->addWidget(m_pPreview, row + 1, 0, 1, grid->columnCount(), Qt::AlignHCenter);
    }
    connect(this, &QFileDialog::directoryEntered, this, &CSelectFileDlg::OnFolderChange);
    connect(this, &QFileDialog::currentChanged, this, &CSelectFileDlg::OnSelChange);
}

void CSelectFileDlg::OnFolderChange() {
    // The next selection change after entering a folder clears the preview instead of loading a
    // file.
    m_bFolderChanged = true;
    m_pPreview->ClearPicture();
}

void CSelectFileDlg::OnSelChange(const QString& path) {
    if (m_bFolderChanged)
        m_pPreview->ClearPicture();
    else
        m_pPreview->SetPictureFromFile(path, 0, m_codePage);
    m_bFolderChanged = false;
}

// ---- installation ----

void InstallPictureView(CVBEditorApp& app) {
    // Each picture document gets a new CChildFrame as its view.
    app.Template(ViewKind::Picture).SetViewFactory([&app](CVBEditorDoc& doc) -> QWidget* {
        return new CChildFrame(app, doc);
    });
}

CChildFrame* ShowPictureOf(CVBEditorApp& app, int objectIndex, int controlIndex, const QString& property) {
    if (!app.MainFrame()) return nullptr;
    // After opening or activating, the first picture document whose view is a CChildFrame makes
    // the selection.
    app.MainFrame()->OpenOrActivateView(ViewKind::Picture);
    for (CVBEditorDoc* doc : app.Template(ViewKind::Picture).Documents()) {
        if (auto* frame = qobject_cast<CChildFrame*>(doc->View())) {
            frame->SelectPicture(objectIndex, controlIndex, property);
            return frame;
        }
    }
    return nullptr;
}

}  // namespace qm
