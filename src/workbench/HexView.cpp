/*
 * Shows the open program's file bytes as a hex dump in a scroll area, and wraps the dump in a
 * frame with a go-to bar. CHexView fetches the bytes through the function it is given on every
 * paint, scroll range, key and click, so it follows whatever that function returns at that moment.
 * It also keeps a caret byte and an optional highlighted range, and its vertical scroll bar counts
 * rows. CHexFrame turns a typed file offset, RVA or VA into a file offset for GoTo, and highlights
 * the bytes of a control, picture or string selected elsewhere. Program edits clear the highlight
 * and refresh the scroll range, and closing the program closes the frame's window.
 */
#include "workbench/HexView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>

#include "export/PictureReplace.h"
#include "workbench/MainFrame.h"
#include "workbench/PropertyBar.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"

namespace qm {

namespace {

// The characters of a row: eight of offset, two blanks, three per byte with one more
// after the eighth, a blank, then one per byte.
constexpr int kOffsetChars = 8;
// With 16 bytes per row, the hex part starts at column 10, the text part at 10 + 48 + 2 = 60, and
// a row is 76 characters wide.
constexpr int kHexStart = kOffsetChars + 2;
constexpr int kTextStart = kHexStart + CHexView::kBytesPerRow * 3 + 2;
constexpr int kRowChars = kTextStart + CHexView::kBytesPerRow;

// The second half of the row is shifted by one column. With 16 bytes per row, byte 0 starts at
// column 10, byte 7 at 31, byte 8 at 35 and byte 15 at 56.
int HexColumn(int byte) { return kHexStart + byte * 3 + (byte >= CHexView::kBytesPerRow / 2 ? 1 : 0); }

// Only printable ASCII from 0x20 to 0x7E is shown as itself; every other byte is shown as ".".
QChar Shown(uint8_t byte) { return byte >= 0x20 && byte < 0x7F ? QChar(char16_t{byte}) : QLatin1Char('.'); }

// These values are stored as the item data of the address-kind box, in the order it lists them.
enum AddressKind { kFileOffset, kRva, kVa };

}  // namespace

// ---- the view ----

CHexView::CHexView(std::function<ByteSpan()> bytes, QWidget* parent)
    : QAbstractScrollArea(parent), m_bytes(std::move(bytes)) {
    setObjectName(QStringLiteral("hexView"));
    // In a fixed-width font, every character of a row is one cell of the width of "0".
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateScrollRange();
}

int CHexView::RowHeight() const { return fontMetrics().height(); }

int CHexView::CharWidth() const { return fontMetrics().horizontalAdvance(QLatin1Char('0')); }

// At least one row is counted, so a viewport shorter than one row still gets a page step and a
// scroll range.
int CHexView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

size_t CHexView::TopRow() const { return static_cast<size_t>(verticalScrollBar()->value()); }

void CHexView::UpdateScrollRange() {
    // The row count is rounded up, so 33 bytes at 16 per row take 3 rows. The count is clamped to
    // INT_MAX for the scroll bar.
    const size_t rows = (m_bytes().size + kBytesPerRow - 1) / kBytesPerRow;
    const int last = static_cast<int>(std::min<size_t>(rows, INT_MAX));
    // The largest value puts the last row at the bottom. For 100 rows with 30 visible, the range
    // is 0 to 70.
    verticalScrollBar()->setRange(0, std::max(0, last - VisibleRows()));
    verticalScrollBar()->setPageStep(VisibleRows());
    // One character more than a row covers the half-character margin on each side.
    horizontalScrollBar()->setRange(0, std::max(0, (kRowChars + 1) * CharWidth() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

void CHexView::ScrollToRow(size_t row, bool onlyIfHidden) {
    const size_t top = TopRow();
    // With onlyIfHidden, a row that is already in view does not scroll the dump.
    if (onlyIfHidden && row >= top && row < top + static_cast<size_t>(VisibleRows())) return;
    const size_t third = static_cast<size_t>(VisibleRows()) / 3;
    // The row lands a third of the way down. For 30 visible rows and row 100, the top becomes 90;
    // rows near the start give a top of 0.
    verticalScrollBar()->setValue(static_cast<int>(std::min<size_t>(row > third ? row - third : 0, INT_MAX)));
}

void CHexView::SetHighlight(std::optional<FileRange> range) {
    m_highlight = range;
    if (range) {
        // The caret moves to the range's first byte. A nullopt range only clears the mark.
        m_nCaret = range->offset;
        ScrollToRow(range->offset / kBytesPerRow, true);
    }
    viewport()->update();
}

void CHexView::GoTo(size_t offset) {
    const size_t size = m_bytes().size;
    // The caret is clamped to the last byte, and an empty file puts it at 0. With a size of 0x100,
    // offset 0x500 gives 0xFF.
    m_nCaret = size ? std::min(offset, size - 1) : 0;
    ScrollToRow(m_nCaret / kBytesPerRow, false);
    viewport()->update();
}

QString CHexView::RowText(size_t rowOffset) const {
    const ByteSpan bytes = m_bytes();
    QString line(kRowChars, QLatin1Char(' '));
    // The offset is padded with zeros to eight uppercase hex digits, so 0x1A0 becomes "000001A0".
    const QString offset = QStringLiteral("%1").arg(rowOffset, kOffsetChars, 16, QLatin1Char('0')).toUpper();
    line.replace(0, kOffsetChars, offset);
    for (int i = 0; i < kBytesPerRow; ++i) {
        uint8_t byte = 0;
        // A read past the end stops the row, and the rest of a short last row stays blank.
        if (!bytes.ReadU8(rowOffset + static_cast<size_t>(i), byte)) break;
        line.replace(HexColumn(i), 2, QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
        line[kTextStart + i] = Shown(byte);
    }
    return line;
}

void CHexView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const ByteSpan bytes = m_bytes();
    const int rowHeight = RowHeight();
    const int charWidth = CharWidth();
    // The text starts half a character in, moved left by the horizontal scroll.
    const int x0 = charWidth / 2 - horizontalScrollBar()->value();
    const QColor mark = palette().color(QPalette::Highlight).lighter(170);
    const size_t top = TopRow();
    // One row more than VisibleRows is drawn, to cover a row that is only partly visible at the
    // bottom.
    for (int r = 0; r <= VisibleRows(); ++r) {
        const size_t rowOffset = (top + static_cast<size_t>(r)) * kBytesPerRow;
        if (rowOffset >= bytes.size) break;
        const int y = r * rowHeight;
        for (int i = 0; i < kBytesPerRow; ++i) {
            const size_t at = rowOffset + static_cast<size_t>(i);
            if (at >= bytes.size) break;
            const QRect hex(x0 + HexColumn(i) * charWidth, y, 2 * charWidth, rowHeight);
            const QRect text(x0 + (kTextStart + i) * charWidth, y, charWidth, rowHeight);
            // The test subtracts the offset instead of adding the length, so offset plus length
            // cannot overflow.
            if (m_highlight && at >= m_highlight->offset && at - m_highlight->offset < m_highlight->length) {
                // Bytes in a row of the range join up across their gaps.
                const bool joined = i + 1 < kBytesPerRow && at + 1 - m_highlight->offset < m_highlight->length &&
                                    at + 1 < bytes.size;
                // The fill widens over the gap to the next byte's digits. The gap is one column,
                // or two between the two halves of a row. The range's last byte and a row's last
                // byte are not widened.
                painter.fillRect(joined ? hex.adjusted(0, 0, charWidth * (HexColumn(i + 1) - HexColumn(i) - 2), 0) : hex,
                                 mark);
                painter.fillRect(text, mark);
            }
            // The caret is outlined in both the hex part and the text part. The -1 keeps the
            // outline inside its cell.
            if (at == m_nCaret) {
                painter.setPen(palette().color(QPalette::Text));
                painter.drawRect(hex.adjusted(0, 0, -1, -1));
                painter.drawRect(text.adjusted(0, 0, -1, -1));
            }
        }
        painter.setPen(palette().color(QPalette::Text));
        // The text is drawn after the fills and outlines, so the characters sit on top of them.
        painter.drawText(QRect(x0, y, kRowChars * charWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         RowText(rowOffset));
    }
}

void CHexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range depends on the viewport's size, so it is computed again on every resize.
    UpdateScrollRange();
}

void CHexView::keyPressEvent(QKeyEvent* event) {
    const size_t size = m_bytes().size;
    // An empty file has no caret to move, so every key goes to the scroll area.
    if (size == 0) return QAbstractScrollArea::keyPressEvent(event);
    const size_t page = static_cast<size_t>(VisibleRows()) * kBytesPerRow;
    size_t caret = m_nCaret;
    switch (event->key()) {
    case Qt::Key_Left: caret = caret ? caret - 1 : 0; break;
    case Qt::Key_Right: caret = std::min(caret + 1, size - 1); break;
    // Up on the first row and Down on a row with no byte below it leave the caret where it is.
    case Qt::Key_Up: caret = caret >= kBytesPerRow ? caret - kBytesPerRow : caret; break;
    case Qt::Key_Down: caret = caret + kBytesPerRow < size ? caret + kBytesPerRow : caret; break;
    // A PageUp that would pass the start goes to the same column of the first row. Caret 5 with a
    // page of 480 bytes stays at 5.
    case Qt::Key_PageUp: caret = caret >= page ? caret - page : caret % kBytesPerRow; break;
    // PageDown stops at the last byte, not at the same column.
    case Qt::Key_PageDown: caret = std::min(caret + page, size - 1); break;
    case Qt::Key_Home:
        caret = event->modifiers() & Qt::ControlModifier ? 0 : caret - caret % kBytesPerRow;
        break;
    case Qt::Key_End:
        caret = event->modifiers() & Qt::ControlModifier ? size - 1
                                                         : std::min(caret - caret % kBytesPerRow + kBytesPerRow - 1, size - 1);
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
    m_nCaret = caret;
    ScrollToRow(caret / kBytesPerRow, true);
    // When the caret's row is still below the visible rows after that, the dump scrolls so that it
    // becomes the bottom row.
    if (caret / kBytesPerRow >= TopRow() + static_cast<size_t>(VisibleRows()))
        verticalScrollBar()->setValue(static_cast<int>(caret / kBytesPerRow) - VisibleRows() + 1);
    viewport()->update();
}

void CHexView::mousePressEvent(QMouseEvent* event) {
    const int charWidth = CharWidth();
    // The click's x loses the half-character margin and gains the horizontal scroll. With a width
    // of 8, x 84 and no scroll, the column is 10, the first digit of byte 0.
    const int column = (event->position().toPoint().x() + horizontalScrollBar()->value() - charWidth / 2) / charWidth;
    const size_t row = TopRow() + static_cast<size_t>(std::max(0, event->position().toPoint().y() / RowHeight()));
    int byte = -1;
    // The text part is tried first, then each byte's two hex digits. Blanks and the offset give
    // -1, which leaves the caret unchanged.
    if (column >= kTextStart && column < kTextStart + kBytesPerRow) byte = column - kTextStart;
    for (int i = 0; i < kBytesPerRow && byte < 0; ++i)
        if (column >= HexColumn(i) && column < HexColumn(i) + 2) byte = i;
    const size_t at = row * kBytesPerRow + static_cast<size_t>(std::max(byte, 0));
    // A click past the last byte of a short row is ignored.
    if (byte >= 0 && at < m_bytes().size) {
        m_nCaret = at;
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

// ---- the frame ----

CHexFrame::CHexFrame(CVBEditorApp& app, CVBEditorDoc& doc) : m_app(app) {
    // The program is looked up on each call. With no program, the dump is empty.
    m_pView = new CHexView([&app] { return app.Program() ? app.Program()->FileCopy() : ByteSpan{}; }, this);
    setCentralWidget(m_pView);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("hexGoTo"));
    bar->setMovable(false);
    m_pKind = new QComboBox(bar);
    m_pKind->addItem(tr("文件偏移"), kFileOffset);
    m_pKind->addItem(QStringLiteral("RVA"), kRva);
    m_pKind->addItem(QStringLiteral("VA"), kVa);
    m_pAddress = new QLineEdit(bar);
    m_pAddress->setPlaceholderText(tr("十六进制地址"));
    // The box is as wide as 20 zeros in its font.
    m_pAddress->setMaximumWidth(m_pAddress->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('0'))));
    auto* label = new QLabel(tr("转到(&G):"), bar);
    label->setBuddy(m_pAddress);
    bar->addWidget(label);
    bar->addWidget(m_pKind);
    bar->addWidget(m_pAddress);
    QAction* go = bar->addAction(tr("转到"));
    connect(go, &QAction::triggered, this, [this] { GoToTyped(); });
    addToolBar(Qt::BottomToolBarArea, bar);
    connect(m_pAddress, &QLineEdit::returnPressed, this, [this] {
        // The focus goes to the dump only after a successful go-to, so that a wrong address stays
        // in the box to be corrected.
        if (GoToTyped()) m_pView->setFocus();
    });

    doc.SetTitle(tr("十六进制"));
    if (CMainFrame* main = app.MainFrame()) {
        CPropertyBar* properties = main->PropertyBar();
        // Selecting an object in the property bar highlights its control record. The selection
        // already present is shown at once.
        connect(properties, &CPropertyBar::ObjectSelected, this, [this, properties] {
            if (const ObjectComboItem* item = properties->SelectedObject())
                ShowControl(static_cast<int>(item->form), static_cast<int>(item->control));
        });
        connect(properties, &CPropertyBar::PictureItemSelected, this, &CHexFrame::ShowPicture);
        if (const ObjectComboItem* item = properties->SelectedObject())
            ShowControl(static_cast<int>(item->form), static_cast<int>(item->control));
    }
    // A string chosen elsewhere highlights its bytes.
    connect(&app, &CVBEditorApp::StringSelected, this, &CHexFrame::ShowString);
    // Edits can move and grow what is marked: the mark is taken away, the range follows the size.
    for (auto signal : {&CVBEditorApp::ProgramModified, &CVBEditorApp::ProgramChanged})
        connect(&app, signal, this, [this] {
            m_pView->SetHighlight(std::nullopt);
            m_pView->UpdateScrollRange();
        });
    connect(&app, &CVBEditorApp::ProgramClosing, this, [this] {
        // The frame closes its sub-window, because its bytes come from the program that is
        // closing.
        if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget())) window->close();
    });
}

bool CHexFrame::GoToTyped() {
    const CVBProgram* program = m_app.Program();
    QString text = m_pAddress->text().trimmed();
    // An optional "0x" prefix is dropped, so "0x401000" and "401000" give the same value.
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) text = text.mid(2);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    std::optional<size_t> offset;
    if (ok && program) {
        switch (m_pKind->currentData().toInt()) {
        case kFileOffset:
            // A file offset must be below the file size.
            if (value < program->m_dwFileSize) offset = static_cast<size_t>(value);
            break;
        case kVa:
            // The VA minus the image base must fit in 32 bits to be used as an RVA. With an image
            // base of 0x400000, VA 0x401000 gives RVA 0x1000.
            if (value >= program->m_dwImageBase && value - program->m_dwImageBase <= UINT32_MAX)
                offset = RvaToFileOffset(*program, static_cast<uint32_t>(value - program->m_dwImageBase));
            break;
        default:
            // The remaining kind is RVA, which must fit in 32 bits.
            if (value <= UINT32_MAX) offset = RvaToFileOffset(*program, static_cast<uint32_t>(value));
            break;
        }
    }
    if (!offset) {
        // The warning repeats the address kind and the address as the user typed it.
        ShowMessageBox(this, {tr("%1 %2 不在文件中。").arg(m_pKind->currentText(), m_pAddress->text()), AppTitle(),
                              QMessageBox::Warning, QMessageBox::Ok});
        return false;
    }
    m_pView->GoTo(*offset);
    return true;
}

void CHexFrame::Show(std::optional<FileRange> range) {
    // Without a range, the highlight and the caret stay as they were.
    if (range) m_pView->SetHighlight(range);
}

void CHexFrame::ShowControl(int form, int control) {
    if (const CVBProgram* program = m_app.Program(); program && form >= 0 && control >= 0)
        Show(ControlRecordRange(*program, static_cast<size_t>(form), static_cast<size_t>(control)));
}

void CHexFrame::ShowPicture(int form, int control, const QString& property) {
    const CVBProgram* program = m_app.Program();
    if (!program || form < 0 || control < 0) return;
    // The picture is found by its form, its control and the property's name.
    const size_t picture = FindPictureEntry(*program, {static_cast<size_t>(form), static_cast<size_t>(control)},
                                            property.toStdString());
    Show(PictureRange(*program, picture));
}

void CHexFrame::ShowString(quint32 key) {
    if (const CVBProgram* program = m_app.Program()) Show(StringRange(*program, key));
}

bool CHexFrame::CanCopy() const { return m_app.Program() && m_app.Program()->m_dwFileSize > 0; }

void CHexFrame::Copy() {
    // The whole row of the caret is copied, in the same text as the dump paints it.
    const size_t row = m_pView->Caret() - m_pView->Caret() % CHexView::kBytesPerRow;
    QApplication::clipboard()->setText(m_pView->RowText(row));
}

void InstallHexView(CVBEditorApp& app) {
    // Each hex view the template creates gets its own frame on the shared app.
    app.Template(ViewKind::Hex).SetViewFactory([&app](CVBEditorDoc& doc) { return new CHexFrame(app, doc); });
}

}  // namespace qm
