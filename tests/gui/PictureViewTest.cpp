// The picture window: its layout and painting arithmetic, the gallery on a real sample,
// selection enabling the commands and following the property window, save and replace
// through the file hooks, one message for many broken pictures, closing with the
// program, and metafiles painted.
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTreeWidgetItemIterator>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "Corpus.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "export/PictureReplace.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "workbench/CommandIds.h"
#include "workbench/MainFrame.h"
#include "workbench/MessageBar.h"
#include "workbench/PictureLayout.h"
#include "workbench/PictureView.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/PropertyBar.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;
using W = test::FormDataWriter;

namespace {

// Writes over any file of the same name, which lets tests reuse "t.bmp". Returns the full path.
QString Write(const QTemporaryDir& dir, const QString& name, const std::vector<uint8_t>& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

std::vector<uint8_t> ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray b = file.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// Encodes a solid-coloured image in memory with Qt's writer for the given format.
std::vector<uint8_t> ImageOf(int w, int h, QColor colour, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> BmpOf(int w, int h, QColor colour) { return ImageOf(w, h, colour, "BMP"); }

// Looks up a property's code in the catalog entry for the class. Entries with a negative code are
// skipped, and 0 is returned when nothing matches. at() throws for an unknown class index.
uint8_t CodeOf(uint32_t classIndex, std::string_view name) {
    for (const PropertyInfo& m : kControlTypes.at(classIndex).members)
        if (m.name == name && m.code >= 0) return static_cast<uint8_t>(m.code);
    return 0;
}

// A placeable metafile whose window is 0,0 .. 100,100, filled with one red rectangle.
std::vector<uint8_t> RedWmf() {
    std::vector<uint8_t> b;
    // Each value goes out as two bytes, low byte first.
    auto w16 = [&](int v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    // A record's size in 16-bit words is three header words plus its parameters, written as two
    // words, low then high, followed by the function.
    auto record = [&](int function, std::vector<int> words) {
        w16(3 + static_cast<int>(words.size()));
        w16(0);
        w16(function);
        for (int v : words) w16(v);
    };
    for (int v : {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0, 0}) w16(v);
    for (int v : {1, 9, 0x300, 0, 0, 1, 0, 0, 0}) w16(v);
    record(0x020C, {100, 100});
    record(0x02FC, {0, 0x00FF, 0, 0});  // red brush
    record(0x012D, {0});
    record(0x041B, {100, 100, 0, 0});
    // A three-word record with function 0 closes the list.
    record(0, {});
    return b;
}

}  // namespace

class PictureViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Message texts are recorded rather than shown. The file hooks record the filter, suffix
        // and name they were given and return m_replaceWith or m_saveTo, so a test sets those
        // before triggering a command.
        SetUiHooks({[this](const MessageRequest& request) {
                        m_messages.push_back(request.text);
                        return QMessageBox::Ok;
                    },
                    {}, {}, {}});
        SetPictureFileHooks({[this](const QString& filter) {
                                 m_lastFilter = filter;
                                 return m_replaceWith;
                             },
                             [this](const QString& filter, const QString& suffix, const QString& name) {
                                 m_lastFilter = filter;
                                 m_lastSuffix = suffix;
                                 m_lastName = name;
                                 return m_saveTo;
                             }});
    }

    void init() {
        // Each test gets a fresh settings file and app. The fixed 1000 × 700 frame keeps window
        // sizes the same from run to run.
        WorkbenchSettings::UseFile(m_dir.filePath(QString("settings-%1.ini").arg(++m_run)));
        m_messages.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_app->MainFrame()->resize(1000, 700);
    }

    void cleanup() {
        // The modified flag is cleared so that destroying the app deals with an unmodified
        // program.
        m_app->m_bProgramModified = 0;
        m_app.reset();
    }

    void layoutArithmetic() {
        // Wrapping: 311 pixels hold two thumbnails a row, 312 three.
        QCOMPARE(LayoutThumbnails(5, 311, 0, 0).columns, 2);
        QCOMPARE(LayoutThumbnails(5, 312, 0, 0).columns, 3);
        // With 312 pixels there are three columns, so index 3 starts row 1. The scroll of -10 and
        // -124 moves it from (4, 128) to (-6, 4), which gives a 4-pixel margin and a 124-pixel row
        // pitch.
        const GalleryLayout layout = LayoutThumbnails(4, 312, -10, -124);
        QCOMPARE(layout.positions[3], QPoint(-6, 4));  // row 1, scrolled one row and 10 pixels
        QCOMPARE(LayoutThumbnails(2, 1000, 0, 0).columns, 2);

        // Scroll bars appear only when the thumbnails do not fit.
        QVERIFY(!VerticalGalleryScroll(1, 200).enabled);
        const GalleryScroll v = VerticalGalleryScroll(3, 130);
        QVERIFY(v.enabled);
        // Three rows take 3 × 124 + 8 = 380 pixels. Less the 130 shown, plus 120, the maximum is
        // 370.
        QCOMPARE(v.max, 3 * 124 + 8 - 130 + 120);
        QVERIFY(!HorizontalGalleryScroll(3, 3, 312).enabled);

        // Fitting into a thumbnail's inset square (80 × 80 at 20, 15): never enlarged.
        const QRect box(20, 15, 80, 80);
        // 16 × 16 is centred without scaling: 20 + (80 − 16) / 2 = 52 and 15 + 32 = 47. 400 × 100
        // is scaled by 0.2 to 80 × 20, giving a top of 15 + 30 = 45.
        QCOMPARE(FitPicture(16, 16, box), QRect(52, 47, 16, 16));
        QCOMPARE(FitPicture(400, 100, box), QRect(20, 45, 80, 20));
        QCOMPARE(FitPicture(100, 400, box), QRect(50, 15, 20, 80));

        // Byte counts get a comma every three digits from 1,000 up. 999 stays bare.
        QCOMPARE(SizeLine(640, 480, 921654), QStringLiteral("640×480(921,654)"));
        QCOMPARE(SizeLine(640, 480, 999), QStringLiteral("640×480(999)"));
        QCOMPARE(SizeLine(640, 480, 1000), QStringLiteral("640×480(1,000)"));
        QCOMPARE(SizeLine(1, 1, 1234567), QStringLiteral("1×1(1,234,567)"));

        // (300 − 100) / 2 = 100 and (200 − 50) / 2 = 75. A picture wider than the area starts at x
        // 0 instead of a negative origin.
        QCOMPARE(CentredOrigin(QSize(300, 200), QSize(100, 50)), QPoint(100, 75));
        QCOMPARE(CentredOrigin(QSize(300, 200), QSize(500, 50)), QPoint(0, 75));
    }

    void thumbnailDrawsInItsInsetSquare() {
        struct Case {
            int w, h;
            QRect drawn;
        };
        // The expected rectangles match the FitPicture cases, since the thumbnail fits into the
        // same inset square.
        const Case cases[] = {{16, 16, QRect(52, 47, 16, 16)}, {400, 100, QRect(20, 45, 80, 20)}};
        for (const Case& c : cases) {
            CPicturePreview preview;
            QVERIFY(preview.SetPictureFromFile(Write(m_dir, "t.bmp", BmpOf(c.w, c.h, Qt::red)),
                                               CPicturePreview::kThumbnailFlags, 1252));
            // The first grab lays out and paints the preview, and only then is PictureRect set.
            preview.grab();
            QCOMPARE(preview.PictureRect(), c.drawn);
            const QImage shot = preview.grab().toImage();
            QCOMPARE(QColor(shot.pixel(c.drawn.center())), QColor(Qt::red));
            // The frame lies around the picture: its edge pixels are the picture's own.
            for (const QPoint& corner : {c.drawn.topLeft(), c.drawn.bottomRight()})
                QCOMPARE(QColor(shot.pixel(corner)), QColor(Qt::red));
            // The pixels just outside the corners differ from red, which places the frame outside
            // the picture rather than over it.
            QVERIFY(QColor(shot.pixel(c.drawn.bottomRight() + QPoint(1, 1))) != QColor(Qt::red));
            QVERIFY(QColor(shot.pixel(c.drawn.topLeft() - QPoint(1, 1))) != QColor(Qt::red));
        }
        // A tall picture stays above the size line, its frame too.
        CPicturePreview tall;
        QVERIFY(tall.SetPictureFromFile(Write(m_dir, "t.bmp", BmpOf(20, 400, Qt::red)), CPicturePreview::kThumbnailFlags, 1252));
        const QImage tallShot = tall.grab().toImage();
        // The size line's top is the thumbnail width, less 2, less one line of the preview's font.
        // The shrunk picture must end above it.
        const int sizeLineTop = kThumbnailWidth - 2 - QFontMetrics(tall.font()).height();
        QVERIFY2(tall.PictureRect().bottom() + 1 < sizeLineTop, qPrintable(QString::number(tall.PictureRect().bottom())));
        QVERIFY(tall.PictureRect().height() > 40);
        QCOMPARE(QColor(tallShot.pixel(tall.PictureRect().center())), QColor(Qt::red));
        // A preview with no picture paints with an empty rectangle.
        CPicturePreview empty;
        empty.grab();
        QVERIFY(empty.PictureRect().isEmpty());
    }

    void galleryOnASampleFollowsSelection() {
        // Sample works on a writable copy of the corpus file. The test is skipped when the corpus
        // is absent.
        const QString program = Sample("n-cn-hitballoon", "工程1.exe");
        if (program.isEmpty()) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(program), 1);
        m_app->OnIdle();
        m_app->MainFrame()->Action(ID_VIEW_PICTURES)->trigger();
        CChildFrame* frame = m_app->MainFrame()->ActivePictureFrame();
        QVERIFY(frame);
        const CVBProgram& p = *m_app->Program();
        QCOMPARE(frame->Gallery()->Thumbnails().size(), p.m_pictures.size());
        QVERIFY(p.m_pictures.size() >= 7);
        QVERIFY(m_messages.isEmpty());
        // With nothing selected yet, both save and replace are disabled.
        QVERIFY(!frame->SaveAction()->isEnabled());
        QVERIFY(!frame->ReplaceAction()->isEnabled());

        // A click selects without scrolling, enables the commands and titles the window.
        CPicturePreview* second = frame->Gallery()->Thumbnails()[1];
        QSignalSpy selected(frame, &CChildFrame::PictureSelected);
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->IsSelected());
        QVERIFY(frame->SaveAction()->isEnabled() && frame->ReplaceAction()->isEnabled());
        const PictureEntry& entry = p.m_pictures[1];
        QCOMPARE(m_app->Template(ViewKind::Picture).Documents().front()->Title(),
                 PictureTitle(p, entry.owner, entry.info->name));
        QCOMPARE(selected.count(), 1);
        // owner keeps the object in its high 16 bits and the control in its low 16 bits, as the
        // split below also shows.
        QCOMPARE(selected.front().at(0).toInt(), static_cast<int>(entry.owner >> 16));
        QCOMPARE(selected.front().at(2).toString(), QString::fromUtf8(entry.info->name.data()));
        m_app->OnIdle();
        QVERIFY(m_app->MainFrame()->Action(ID_FILE_PRINT)->isEnabled());

        // The property window's picture button opens or activates the one window and
        // selects the picture.
        const PictureEntry& seventh = p.m_pictures[6];
        const int object = static_cast<int>(seventh.owner >> 16), control = static_cast<int>(seventh.owner & 0xFFFF);
        const QString property =
            QString::fromUtf8(seventh.info->name.data(), static_cast<qsizetype>(seventh.info->name.size()));
        // The window that already exists is returned and reused. The document count of 1 shows no
        // second window was opened.
        QCOMPARE(ShowPictureOf(*m_app, object, control, property), frame);
        CPictureGallery* gallery = frame->Gallery();
        QVERIFY(gallery->Thumbnails()[6]->IsSelected());
        QVERIFY(!second->IsSelected());
        QCOMPARE(m_app->Template(ViewKind::Picture).Documents().size(), size_t{1});
        // A picture item chosen in the property window moves the selection too.
        const PictureEntry& first = p.m_pictures[0];
        emit m_app->MainFrame()->PropertyBar()->PictureItemSelected(
            static_cast<int>(first.owner >> 16), static_cast<int>(first.owner & 0xFFFF),
            QString::fromUtf8(first.info->name.data(), static_cast<qsizetype>(first.info->name.size())));
        QVERIFY(gallery->Thumbnails()[0]->IsSelected());
        QVERIFY(!gallery->Thumbnails()[6]->IsSelected());
        // The seventh picture is selected again, so the scroll check below starts from it.
        ShowPictureOf(*m_app, object, control, property);

        // Three a row: selecting the seventh scrolls row 2 to the top.
        gallery->resize(312 + gallery->verticalScrollBar()->sizeHint().width(), 130);
        QCOMPARE(gallery->viewport()->width(), 312);
        QCOMPARE(gallery->Columns(), 3);
        gallery->verticalScrollBar()->setValue(0);
        frame->SelectPicture(object, control, property);
        // Index 6 lies in row 6 / 3 = 2, so the bar moves to 2 × 124 = 248 and the thumbnail sits
        // at the 4-pixel top margin.
        QCOMPARE(gallery->verticalScrollBar()->value(), 2 * 124);
        QCOMPARE(gallery->Thumbnails()[6]->y(), 4);

        // Closing the program closes the window.
        QVERIFY(m_app->MainFrame()->CloseProgram());
        QVERIFY(m_app->Template(ViewKind::Picture).Documents().empty());
    }

    // The window shows before any image is decoded; those on the screen come first, each
    // thumbnail names its picture in full, and the view zooms.
    void galleryShowsAtOnceAndDecodesWhatShowsFirst() {
        const QString program = Sample("n-cn-hitballoon", "工程1.exe");
        if (program.isEmpty()) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(program), 1);
        m_app->MainFrame()->OpenOrActivateView(ViewKind::Picture);
        CChildFrame* frame = m_app->MainFrame()->ActivePictureFrame();
        QVERIFY(frame);
        CPictureGallery* gallery = frame->Gallery();
        const std::vector<CPicturePreview*>& thumbnails = gallery->Thumbnails();
        QVERIFY(thumbnails.size() >= 7);
        // Right after opening, every thumbnail is still waiting to be decoded.
        QVERIFY(std::all_of(thumbnails.begin(), thumbnails.end(), [](const CPicturePreview* t) { return t->IsPending(); }));
        // The loads leave their caption in the status bar, as the string list's does.
        QCOMPARE(m_app->MainFrame()->MessageBar()->PaneText(0), QStringLiteral("加载图片"));
        const CVBProgram& p = *m_app->Program();
        for (const CPicturePreview* t : thumbnails) {
            const PictureEntry& entry = p.m_pictures[t->PictureIndex()];
            QCOMPARE(t->toolTip(), PictureTitle(p, entry.owner, entry.info->name));
        }

        // Scrolled to the last row, the thumbnails there are decoded before the first ones.
        gallery->resize(312 + gallery->verticalScrollBar()->sizeHint().width(), 130);
        // Scrolled to the maximum, the last thumbnail is decoded while the first still waits. The
        // first is checked again later, once its turn comes.
        gallery->verticalScrollBar()->setValue(gallery->verticalScrollBar()->maximum());
        CPicturePreview* last = thumbnails.back();
        QTRY_VERIFY(!last->IsPending());
        QVERIFY(thumbnails.front()->IsPending());
        QTRY_VERIFY(!thumbnails.front()->IsPending());

        // Zoom: twice the size, back to 1:1, fitted into the window, Ctrl+wheel a step.
        gallery->SelectThumbnail(thumbnails.front(), true);
        CVBEditorView* view = frame->View();
        const QSize own(thumbnails.front()->Image().Width(), thumbnails.front()->Image().Height());
        view->SetZoom(2.0);
        view->viewport()->grab();
        QCOMPARE(view->PictureRect().size(), own * 2);
        frame->ActualSizeAction()->trigger();
        view->viewport()->grab();
        QCOMPARE(view->PictureRect().size(), own);
        frame->FitAction()->trigger();
        view->viewport()->grab();
        const QRect fitted = view->PictureRect();
        QVERIFY(view->viewport()->rect().contains(fitted));
        // Fitting keeps the aspect ratio, so only one side is certain to fill the viewport, within
        // a pixel of rounding.
        QVERIFY(std::abs(fitted.width() - view->viewport()->width()) <= 1 ||
                std::abs(fitted.height() - view->viewport()->height()) <= 1);
        const double scale = view->Scale();
        // A delta of 120 is one wheel notch. Holding Ctrl makes it zoom by a factor of 1.25 rather
        // than scroll.
        QWheelEvent wheel(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
        QVERIFY(std::abs(view->Scale() - scale * 1.25) < 1e-9);
    }

    void opensOnThePictureItemOfTheGrid() {
        const QString program = Sample("n-cn-hitballoon", "工程1.exe");
        if (program.isEmpty()) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(program), 1);
        CMainFrame* main = m_app->MainFrame();
        const CVBProgram& p = *m_app->Program();
        // The last picture is chosen, and the tree node whose item data equals its object number
        // is found.
        const size_t chosen = p.m_pictures.size() - 1;
        const PictureEntry& entry = p.m_pictures[chosen];
        QTreeWidget* tree = main->ProjectTree()->Tree();
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
            if (CProjectTreeBar::ItemData(*it) == static_cast<qintptr>(entry.owner >> 16)) node = *it;
        QVERIFY(node);
        tree->setCurrentItem(node);
        QComboBox* combo = main->PropertyBar()->ObjectCombo();
        // Stepping through the object combo stops at the entry whose control matches the picture's
        // low 16 bits.
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            if (main->PropertyBar()->SelectedObject()->control == (entry.owner & 0xFFFF)) break;
        }
        QCOMPARE(main->PropertyBar()->SelectedObject()->control, entry.owner & 0xFFFF);
        CPropertyGrid* grid = main->PropertyBar()->Grid();
        const QModelIndex row = grid->FindRow(QString::fromUtf8(entry.info->name.data(), static_cast<qsizetype>(entry.info->name.size())));
        QVERIFY(row.isValid());
        // With the picture's row current in the grid, opening the view must select that same
        // picture.
        grid->View()->setCurrentIndex(row);
        m_app->OnIdle();
        main->Action(ID_VIEW_PICTURES)->trigger();
        CChildFrame* frame = main->ActivePictureFrame();
        QVERIFY(frame);
        QVERIFY(frame->Gallery()->Thumbnails()[chosen]->IsSelected());
    }

    void saveAndReplaceInPlace() {
        // Three pictures, two of them broken: one message for the window.
        const std::vector<uint8_t> old = BmpOf(4, 4, Qt::blue);
        W form;
        form.Begin("Form1", 13).Property(CodeOf(13, "Picture"), W::Picture(old)).End().Raw({0x01});
        form.Begin("Bad1", 0).Property(CodeOf(0, "Picture"), W::Picture({1, 2, 3})).End();
        form.Begin("Bad2", 0).Property(CodeOf(0, "Picture"), W::Picture({4, 5, 6})).End();
        form.Raw({0x02, 0x04});
        test::SyntheticVb vb;
        vb.AddForm(form.Body());
        QCOMPARE(m_app->OpenProgram(Write(m_dir, "synthetic.exe", vb.Build())), 1);
        // Messages raised while opening are cleared, so only those from the picture window are
        // counted.
        m_messages.clear();
        m_app->MainFrame()->OpenOrActivateView(ViewKind::Picture);
        CChildFrame* frame = m_app->MainFrame()->ActivePictureFrame();
        QVERIFY(frame);
        // The images are decoded after the window shows.
        QTRY_VERIFY(std::none_of(frame->Gallery()->Thumbnails().begin(), frame->Gallery()->Thumbnails().end(),
                                 [](const CPicturePreview* t) { return t->IsPending(); }));
        // Two broken pictures still produce a single message.
        QCOMPARE(m_messages, QStringList{QStringLiteral("加载图片出错!")});
        CPicturePreview* first = frame->Gallery()->Thumbnails()[0];
        frame->Gallery()->SelectThumbnail(first, true);

        // Save: the bitmap filter, the title as the name, the stored bytes.
        m_saveTo = m_dir.filePath("saved.bmp");
        frame->SaveAction()->trigger();
        QCOMPARE(m_lastFilter, QStringLiteral("位图(*.bmp)|*.bmp||"));
        QCOMPARE(m_lastSuffix, QStringLiteral("bmp"));
        // The suggested name is the picture's title, and the suffix comes from the bitmap filter.
        QCOMPARE(m_lastName, QStringLiteral("Form1.Form1.Picture"));
        QCOMPARE(ReadAll(m_saveTo), old);

        // A PNG, which VB cannot load, arrives as a bitmap, the slot's kind, in place (the
        // byte count kept, zero padding); the thumbnail and the view show the slot.
        CVBProgram& p = *m_app->Program();
        m_messages.clear();
        // The 3 × 3 PNG is stored as a bitmap in the old slot. The slot keeps its byte count and
        // is padded with zeros, the program is marked modified, and the signal fires once.
        m_replaceWith = Write(m_dir, "small.png", ImageOf(3, 3, Qt::green, "PNG"));
        QSignalSpy modified(m_app.get(), &CVBEditorApp::ProgramModified);
        frame->ReplaceAction()->trigger();
        QVERIFY(m_lastFilter.startsWith(QStringLiteral("所有图片文件|*.bmp;*.dib;")));
        QCOMPARE(m_messages, QStringList{});
        ByteSpan slot = PictureImage(p.FileCopy(), p.m_pictures[0].data);
        QCOMPARE(slot.size, old.size());
        QCOMPARE(PictureFormatOf(slot), PictureFormat::Bmp);
        const std::vector<uint8_t> stored(slot.data, slot.data + slot.size);
        QCOMPARE(m_app->m_bProgramModified, 1);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(first->Image().Width(), 3);
        frame->View()->viewport()->grab();
        QCOMPARE(frame->View()->PictureRect().size(), QSize(3, 3));
        m_saveTo = m_dir.filePath("after.bmp");
        frame->SaveAction()->trigger();
        // Saving writes the whole slot, padding included, not just the bytes of the new image.
        QCOMPARE(ReadAll(m_saveTo), stored);  // the whole slot: n bytes

        // Larger than the slot: the form's block grows, and the slot holds the image whole.
        const std::vector<uint8_t> large = BmpOf(8, 8, Qt::red);
        QVERIFY(large.size() > old.size());
        m_replaceWith = Write(m_dir, "large.bmp", large);
        // The 8 × 8 bitmap does not fit the slot, so the form's block grows and the slot holds the
        // file byte for byte.
        frame->ReplaceAction()->trigger();
        QCOMPARE(m_messages, QStringList{});
        slot = PictureImage(p.FileCopy(), p.m_pictures[0].data);
        QCOMPARE(std::vector<uint8_t>(slot.data, slot.data + slot.size), large);
        QCOMPARE(first->Image().Width(), 8);

        // A broken picture offers no filter and still saves its stored bytes.
        frame->Gallery()->SelectThumbnail(frame->Gallery()->Thumbnails()[1], true);
        m_saveTo = m_dir.filePath("broken.bin");
        frame->SaveAction()->trigger();
        // A picture that fails to decode gets an empty filter, yet its stored bytes are still
        // saved.
        QVERIFY(m_lastFilter.isEmpty());
        QCOMPARE(ReadAll(m_saveTo), (std::vector<uint8_t>{1, 2, 3}));
    }

    void fileDialogPreviewFollowsSelectionNotFolderChanges() {
        const QString bmp = Write(m_dir, "preview.bmp", BmpOf(30, 20, Qt::red));
        CSelectFileDlg dialog(QStringLiteral("位图(*.bmp;*.dib)|*.bmp;*.dib||"), 1252, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("打开图象文件"));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        CPicturePreview* preview = dialog.Preview();
        // Selecting a file loads the preview. Entering a folder clears it and makes the next
        // selection be ignored, so only the second selection of the same file loads it again.
        emit dialog.currentChanged(bmp);
        QVERIFY(preview->Image().IsLoaded());
        emit dialog.directoryEntered(m_dir.path());
        QVERIFY(!preview->Image().IsLoaded());
        emit dialog.currentChanged(bmp);  // the first selection after a folder change
        QVERIFY(!preview->Image().IsLoaded());
        emit dialog.currentChanged(bmp);
        QVERIFY(preview->Image().IsLoaded());
        QCOMPARE(preview->Image().Width(), 30);
    }

    void metafilesArePaintedOrNamed() {
        CPictureImage picture;
        QVERIFY(picture.LoadFromFile(Write(m_dir, "red.wmf", RedWmf()), 1252));
        // The width comes from the metafile's 100-unit window.
        QCOMPARE(picture.Width(), 100);
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            picture.Draw(painter, canvas.rect());
        }
        QCOMPARE(QColor(canvas.pixel(50, 50)), QColor(Qt::red));

        // Records that cannot be read: the kind and size are shown instead.
        std::vector<uint8_t> broken = RedWmf();
        // Eleven header words come first, so byte 22 is the low byte of the first word written by
        // the second loop.
        broken[22] = 7;  // not a metafile type
        QVERIFY(picture.LoadFromFile(Write(m_dir, "broken.wmf", broken), 1252));
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            picture.Draw(painter, canvas.rect());
        }
        // An unreadable metafile is drawn as a white area, and its kind and size are drawn as text
        // inside a margin of 2 pixels.
        QCOMPARE(QColor(canvas.pixel(2, 50)), QColor(Qt::white));
        bool text = false;
        for (int x = 0; x < 100 && !text; ++x)
            for (int y = 0; y < 100 && !text; ++y)
                text = QColor(canvas.pixel(x, y)) != Qt::white && x > 1 && y > 1 && x < 98 && y < 98;
        QVERIFY(text);
    }

private:
    QString Sample(const std::string& name, const QString& file) {
        for (const auto& sample : test::CorpusSamples()) {
            if (sample.name != name) continue;
            const QString copy = m_dir.filePath(QString("copy-%1-%2").arg(++m_run).arg(file));
            QFile::copy(QString::fromStdString(sample.file.string()), copy);
            QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return copy;
        }
        return {};
    }

    QTemporaryDir m_dir;
    int m_run = 0;
    std::unique_ptr<CVBEditorApp> m_app;
    QStringList m_messages;
    QString m_lastFilter, m_lastSuffix, m_lastName;
    QString m_replaceWith, m_saveTo;
};

QTEST_MAIN(PictureViewTest)
#include "PictureViewTest.moc"
