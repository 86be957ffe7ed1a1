#include "workbench/CodeView.h"

#include <Qsci/qsciprinter.h>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "analysis/ProjectNotes.h"
#include "code/CodeListing.h"
#include "code/OpcodeTable.h"
#include "decompile/Decompiler.h"
#include "model/VBProgram.h"
#include "workbench/CommandIds.h"
#include "workbench/CommandTable.h"
#include "workbench/ExportCommands.h"
#include "workbench/FindComboButton.h"
#include "workbench/ListingLexer.h"
#include "workbench/MainFrame.h"
#include "workbench/Navigation.h"
#include "workbench/PropertyBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/SourceLexer.h"
#include "workbench/VBEditorApp.h"
#include "workbench/VBEditorDoc.h"
#include "workbench/QtText.h"
#include "workbench/UiHooks.h"

namespace qm {

namespace {

// Marker and indicator numbers for the current line's dark red background and white text;
// GoToOffset clears and sets both together.
constexpr int kCurrentLineMarker = 1;
constexpr int kCurrentLineIndicator = 8;
// Margins 0 to 4 are all set to width zero in the constructor, so the text has no gutter, and
// SCI_POINTXFROMPOSITION's x starts at the text's left edge.
constexpr int kMargins = 5;
const QColor kCurrentLineText(255, 255, 255);
const QColor kCurrentLineBack(127, 0, 0);
// The progress bar's range is 16 bits wide.
constexpr size_t kMaxProgressRange = 0x7FFF;

// Item data of the control list's "通用": the object's procedures found through calls.
constexpr int kGeneralData = -1;

// Every code frame's two lists get command ids of their own.
int s_nFrameCounter = 0;

// The annotation lines of a reference: "***********Reference To:" and "**********Reference To->".
constexpr std::string_view kReferenceMark = "Reference To";

// The address a listing line starts with (":%08X"), or nothing.
std::optional<uint32_t> LineAddress(const QString& line) {
    // A line needs at least the colon and eight characters; toUInt fails unless the eight are hex
    // digits. For example ":0040CB44 ..." gives 0x0040CB44.
    if (line.size() < 9 || line[0] != QLatin1Char(':')) return std::nullopt;
    bool ok = false;
    const uint32_t address = line.mid(1, 8).toUInt(&ok, 16);
    return ok ? std::optional<uint32_t>(address) : std::nullopt;
}


// The first list with the object's index wins; nullptr when the object has no code list, which
// Build treats as zero groups.
const ProcList* FindProcList(const CVBProgram& program, uint32_t objectIndex) {
    for (const ProcList& list : program.m_codeLists)
        if (list.objectIndex == objectIndex) return &list;
    return nullptr;
}

// Adds an item unless the list already holds its text: the first item's data stays.
void AddUnique(QComboBox* combo, QSet<QString>& seen, const QString& text, int data) {
    // The set holds the texts already added, so the combo is not searched item by item.
    if (seen.contains(text)) return;
    seen.insert(text);
    combo->addItem(text, data);
}

}  // namespace

// A handler is shown as "control.procedure"; index -1 marks a procedure found through calls, which
// is shown by its name alone.
QString ShownName(const ProcHeader& header) {
    return header.index == -1 ? header.procName : header.controlName + QLatin1Char('.') + header.procName;
}

// The std::string form of ShownName, used for the bracketed header lines and the header names of
// the view.
std::string ProcHeaderName(const ProcRecord& record) {
    return record.index == -1 ? record.procName : record.controlName + "." + record.procName;
}

// ---- CEditCtrl ----

CEditCtrl::CEditCtrl(QWidget* parent) : QsciScintilla(parent) {
    // Text enters and leaves as UTF-8 (toUtf8, fromStdString), and SearchInTarget lengths are
    // UTF-8 byte counts.
    setUtf8(true);
    setWrapMode(WrapNone);
    for (int margin = 0; margin < kMargins; ++margin) setMarginWidth(margin, 0);
    // The current line is shown by the marker and the indicator, not by a caret.
    SendScintilla(SCI_SETCARETSTYLE, CARETSTYLE_INVISIBLE);
    // A procedure near the end can still be brought to the top.
    SendScintilla(SCI_SETENDATLASTLINE, 0L);
    // The background marker colours the whole line; the text colour indicator colours only the
    // span that GoToOffset fills, from the line's start to its end.
    markerDefine(Background, kCurrentLineMarker);
    setMarkerBackgroundColor(kCurrentLineBack, kCurrentLineMarker);
    indicatorDefine(TextColorIndicator, kCurrentLineIndicator);
    setIndicatorForegroundColor(kCurrentLineText, kCurrentLineIndicator);
    // Scrolling by any means reaches OnVerticalScrolled, which moves the current line to the new
    // top line.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CEditCtrl::OnVerticalScrolled);
}

bool CEditCtrl::GoToOffset(int offset, bool scroll, bool redraw, bool centre) {
    // m_bMoving keeps OnVerticalScrolled, which setFirstVisibleLine below triggers, from moving
    // the current line a second time.
    m_bMoving = true;
    // The old highlight is removed before the range check, so an offset out of range leaves no
    // current line (-1) and returns false.
    markerDeleteAll(kCurrentLineMarker);
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETINDICATORCURRENT, kCurrentLineIndicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, length);
    m_nCurrentLine = -1;
    // offset == length is accepted: it is the end of the text.
    if (offset < 0 || offset > length) {
        m_bMoving = false;
        return false;
    }
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(offset));
    const int line = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(offset)));
    if (scroll) {
        const int first = centre ? std::max(0, line - static_cast<int>(SendScintilla(SCI_LINESONSCREEN)) / 2) : line;
        if (firstVisibleLine() != first) setFirstVisibleLine(first);
        // x is measured from the view's current horizontal offset, so a caret outside the viewport
        // is brought to the left edge by adding x to that offset. For example, offset 300 and x =
        // -120 give 180.
        const int x = static_cast<int>(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(offset)));
        if (x < 0 || x >= viewport()->width()) {
            const long xOffset = SendScintilla(SCI_GETXOFFSET);
            SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0L, xOffset + x)));
        }
    }
    markerAdd(line, kCurrentLineMarker);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    // The indicator covers the text of the line without its line ending.
    SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(lineStart), lineEnd - lineStart);
    m_nCurrentLine = line;
    if (redraw) viewport()->update();
    setFocus();
    m_bMoving = false;
    return true;
}

bool CEditCtrl::GoToLine(int line, bool centre) {
    // Only lines from 0 to lines() - 1; the view always scrolls and redraws.
    if (line < 0 || line >= lines()) return false;
    return GoToOffset(static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))), true, true,
                      centre);
}

// Returns the line that holds the match, or -1. Forward searches run from the next line to the end
// and then wrap to the start; backward searches run from the current line's start down to 0 and
// then wrap to the end, so the current line itself is found only after the wrap. With no current
// line, a forward search starts at 0 and a backward one at the end.
int CEditCtrl::FindLine(const QString& text, bool forward) {
    const QByteArray needle = text.toUtf8();
    const long length = SendScintilla(SCI_GETLENGTH);
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    auto lineStart = [this](long line) { return SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)); };
    // Forward from the start of the next line, backward from the start of the current one.
    long from = forward ? 0 : length;
    if (m_nCurrentLine >= 0) from = forward ? (m_nCurrentLine + 1 < lineCount ? lineStart(m_nCurrentLine + 1) : length)
                                            : lineStart(m_nCurrentLine);
    // A target whose start lies after its end is searched backward.
    auto search = [&](long start, long end) {
        SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(start));
        SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(end));
        return SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
    };
    SendScintilla(SCI_SETSEARCHFLAGS, 0UL);  // ignoring case
    long found = forward ? search(from, length) : search(from, 0);
    if (found < 0) found = forward ? search(0, from) : search(length, from);
    // found is a byte position, which LINEFROMPOSITION turns into a line.
    return found < 0 ? -1 : static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(found)));
}

// Vertically, the new top line also becomes the current line. Sideways, only the horizontal offset
// moves; Left and Right come in as LineUp and LineDown.
void CEditCtrl::Scroll(Qt::Orientation bar, ScrollCode code) {
    if (bar == Qt::Vertical) {
        const int top = firstVisibleLine();
        const int last = std::max(0, lines() - 1);
        const int page = static_cast<int>(SendScintilla(SCI_LINESONSCREEN));
        int target = top;
        switch (code) {
        case LineUp: target = top - 1; break;
        case LineDown: target = top + 1; break;
        // A page keeps one line in common: with top 50 and 30 lines on screen, PageDown moves to
        // 79, the old bottom line, and PageUp to 21.
        case PageUp: target = top - page + 1; break;
        case PageDown: target = top + page - 1; break;
        case Top: target = 0; break;
        case Bottom: target = last; break;
        }
        target = std::clamp(target, 0, last);
        if (target == top) return;
        GoToOffset(static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(target))), true, true);
        return;
    }
    // Sideways the current line stays where it is: following the caret back to the
    // line's start would undo the step.
    const long x = SendScintilla(SCI_GETXOFFSET);
    // One step is the width of a "0" in the default style, one column of the fixed-pitch font.
    const long column = SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_DEFAULT), "0");
    const long page = viewport()->width();
    // The furthest offset is the scroll width less the viewport width, 0 when everything fits.
    const long widest = std::max(0L, SendScintilla(SCI_GETSCROLLWIDTH) - page);
    long target = x;
    switch (code) {
    case LineUp: target = x - column; break;
    case LineDown: target = x + column; break;
    case PageUp: target = x - page; break;
    case PageDown: target = x + page; break;
    case Top: target = 0; break;
    case Bottom: target = widest; break;
    }
    target = std::clamp(target, 0L, widest);
    if (target == x) return;
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(target));
}

void CEditCtrl::keyPressEvent(QKeyEvent* event) {
    // While the text is writable the key is ignored, goes to the parent widget, and never reaches
    // the editor.
    if (!isReadOnly()) {
        event->ignore();
        return;
    }
    // Each key is accepted after the switch, listed or not, so letters and editing keys do nothing
    // in the view.
    switch (event->key()) {
    case Qt::Key_Home: Scroll(Qt::Vertical, Top); break;
    case Qt::Key_End: Scroll(Qt::Vertical, Bottom); break;
    case Qt::Key_PageUp:
    // Qt reports Shift+Tab as Backtab, so it pages up like PageUp; the Tab case below covers Tab
    // with Shift held.
    case Qt::Key_Backtab: Scroll(Qt::Vertical, PageUp); break;
    case Qt::Key_PageDown: Scroll(Qt::Vertical, PageDown); break;
    case Qt::Key_Tab:
        Scroll(Qt::Vertical, event->modifiers() & Qt::ShiftModifier ? PageUp : PageDown);
        break;
    case Qt::Key_Up: Scroll(Qt::Vertical, LineUp); break;
    case Qt::Key_Down: Scroll(Qt::Vertical, LineDown); break;
    case Qt::Key_Left: Scroll(Qt::Horizontal, LineUp); break;
    case Qt::Key_Right: Scroll(Qt::Horizontal, LineDown); break;
    default: break;
    }
    event->accept();
}

// Tab pages through the listing instead of moving the focus.
bool CEditCtrl::focusNextPrevChild(bool) { return false; }

// However the view was scrolled (scroll bar, wheel), the current line follows its top.
void CEditCtrl::OnVerticalScrolled() {
    // Moves made by GoToOffset, and scrolling while Build writes the text, are skipped. scroll is
    // false, so the view stays where the user put it.
    if (m_bMoving || !isReadOnly()) return;
    GoToOffset(static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstVisibleLine()))),
               false, true);
}

// ---- CEventView ----

CEventView::CEventView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pEdit = new CEditCtrl(this);
    layout->addWidget(m_pEdit);
    // Every opcode mnemonic of kOpcodeTable is a keyword of the listing lexer.
    m_pLexer = new CListingLexer(m_pEdit);
    for (const OpcodeInfo& row : kOpcodeTable) m_pLexer->AddKeyword(row.mnemonic);
    m_pSourceLexer = new CSourceLexer(m_pEdit);
    // The listing is laid out in columns (the tab is one character wide): a fixed-pitch
    // font keeps them aligned.
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Style -1 sets the font and paper of every style of both lexers.
    for (QsciLexer* lexer : {static_cast<QsciLexer*>(m_pLexer), static_cast<QsciLexer*>(m_pSourceLexer)}) {
        lexer->setDefaultFont(font);
        lexer->setFont(font, -1);
        lexer->setDefaultPaper(Qt::white);
        lexer->setPaper(Qt::white, -1);
    }
    // The listing lexer is the first in use; Build chooses the lexer again on each call.
    m_pEdit->setLexer(m_pLexer);
    // Read-only from the start: a view whose text could not be built stays empty.
    m_pEdit->setReadOnly(true);
}

// Returns false only when the progress bar cannot begin, and the view is then left untouched.
// Otherwise it replaces the text, the procedure table and the header offsets, one header and body
// per record of the object's list, group by group.
bool CEventView::Build(const CVBProgram& program, uint32_t objectIndex, bool source, const ProjectNotes* notes) {
    const ProjectNotes none;
    // A null notes pointer counts as empty notes.
    if (!notes) notes = &none;
    const ProcList* list = FindProcList(program, objectIndex);
    const size_t groups = list ? list->groups.size() : 0;
    CStatusBarProgress progress;
    // The range is capped at 0x7FFF groups: with 40000 groups the bar stays full for the last
    // 7233.
    if (!progress.Begin(tr("加载代码").toStdString(), static_cast<int>(std::min(groups, kMaxProgressRange))))
        return false;

    // Writable only while the text is replaced; it is read-only again at the end.
    m_pEdit->setReadOnly(false);
    m_pEdit->clear();
    // The lexer goes on while the text is empty: set on a full text it styles all of it at
    // once (a third of a second on a large form), where the view styles only what it shows.
    m_pEdit->setLexer(source ? static_cast<QsciLexer*>(m_pSourceLexer) : static_cast<QsciLexer*>(m_pLexer));
    // A tab is four columns in the source, one in the listing.
    m_pEdit->setTabWidth(source ? 4 : 1);
    m_procedures.clear();
    m_headerOffsets.clear();
    m_mapProcOffsets.clear();
    m_bSource = source;
    // The source of every record, in list order: the decompiler's work, done once here.
    const std::vector<DecompiledProcedure> sources =
        source && list ? DecompileList(program, *list) : std::vector<DecompiledProcedure>();
    size_t nextSource = 0;
    // Each procedure once, under its first record; a later record names that one.
    const ProcedureShowings showings(list ? std::vector<const ProcList*>{list} : std::vector<const ProcList*>());
    // Undo collection stays off while building; the undo buffer is emptied at the end, so the view
    // never holds an undo history.
    m_pEdit->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    // Nothing listens for changes while the text is built; the notifications would take
    // most of the time of a large object's listing.
    const long eventMask = m_pEdit->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    m_pEdit->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    size_t offset = 0;
    std::string chunk;
    // Each group is built as one chunk and appended with a single SCI_APPENDTEXT.
    for (size_t g = 0; g < groups; ++g) {
        chunk.clear();
        const ProcGroup& group = list->groups[g];
        for (size_t r = 0; r < group.size(); ++r) {
            const ProcRecord& record = group[r];
            // A record is found by its group and its place in the group, the key of
            // m_mapProcOffsets.
            const ProcRef ref{static_cast<int>(g), static_cast<int>(r)};
            const std::string name = ProcHeaderName(record);
            // A body index out of range gives no body, so procVa is 0 and the procedure cannot be
            // renamed.
            const ProcBody* body = record.body < program.m_procBodies.size() ? &program.m_procBodies[record.body] : nullptr;
            // Only a name of the listing's own form ("sub_0040CB44") is the analyst's to change.
            const uint32_t procVa =
                record.index == -1 && body && record.procName == ProcNameAt({}, body->descriptorVa) ? body->descriptorVa : 0;
            // The procedure lists show procName with the analyst's names applied; headerName keeps
            // the record's own name, which SelectProcedure matches.
            m_procedures.push_back({ref, record.index, QString::fromStdString(record.controlName),
                                    QString::fromStdString(ApplyProcNames(record.procName, *notes)),
                                    QString::fromStdString(name), procVa, record.body});
            // A byte offset into the whole text: the earlier chunks plus this chunk so far. Pushed
            // in record order, the offsets rise, as ProcedureAtLine's binary search needs, and
            // their index is the procedure's index in m_procedures.
            m_headerOffsets.push_back(static_cast<int>(offset + chunk.size()));
            m_mapProcOffsets[ref] = m_headerOffsets.back();
            chunk += '[';
            // The header line reads like "[Command1.Command1_Click]", with the analyst's names
            // applied when there are any.
            chunk += notes->names.empty() ? name : ApplyProcNames(name, *notes);
            chunk += "]\r\n";
            const ProcRecord& shown = showings.ShownAt(record);
            std::string text;
            // A record whose procedure is already shown under an earlier record gets only a line
            // naming that record.
            if (&shown != &record)
                text = ListedUnderLine(shown) + "\n";
            else if (source)
                text = (notes->names.empty() ? sources[nextSource].source
                                             : ApplyProcNames(sources[nextSource].source, *notes)) + "\n";
            else
                text = notes->empty() ? ListingText(program, record)
                                      : AnnotateListing(ListingText(program, record), *notes);
            // Under the record that shows the procedure, one line for each other record of the
            // same procedure.
            if (&shown == &record)
                for (const ProcRecord* other : showings.OtherNames(record)) text += AlsoLine(*other) + "\n";
            // Counts every record, shown or not, because sources holds one entry per record in
            // list order.
            ++nextSource;
            // The source's lines end in LF; the listing's, and so the view's, in CR LF.
            for (size_t i = 0; i < text.size(); ++i) {
                // A lone LF becomes CR LF and an existing CR LF stays: "a\nb\r\n" becomes
                // "a\r\nb\r\n".
                if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) chunk += '\r';
                chunk += text[i];
            }
            // A blank line ends each record.
            chunk += "\r\n";
        }
        m_pEdit->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, chunk.size(), chunk.data());
        offset += chunk.size();
        progress.SetPos(static_cast<int>(std::min(g + 1, kMaxProgressRange)));
    }

    m_pEdit->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));

    // Header lines go to the lexer in use; the map is ordered by ref, so they are sorted into line
    // order.
    std::vector<int> headerLines;
    headerLines.reserve(m_mapProcOffsets.size());
    for (const auto& [ref, at] : m_mapProcOffsets)
        headerLines.push_back(static_cast<int>(
            m_pEdit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at))));
    std::sort(headerLines.begin(), headerLines.end());
    if (source)
        m_pSourceLexer->SetHeaderLines(std::move(headerLines));
    else
        m_pLexer->SetHeaderLines(std::move(headerLines));
    // Read-only again with an empty undo buffer and no modified flag, so the view starts clean.
    m_pEdit->setReadOnly(true);
    m_pEdit->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_pEdit->setModified(false);
    // The bar is only destroyed, as the string list's is: the caption stays in the pane.
    return true;
}

// The index into Procedures() of the procedure whose header is at or above the line, or -1. With
// headers at offsets 0, 500 and 1200, a line starting at 700 makes upper_bound stop at 1200 (index
// 2), so the result is 1.
int CEventView::ProcedureAtLine(int line) const {
    const long offset = m_pEdit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (line < 0 || offset < 0) return -1;
    const auto after = std::upper_bound(m_headerOffsets.begin(), m_headerOffsets.end(), static_cast<int>(offset));
    return after == m_headerOffsets.begin() ? -1 : static_cast<int>(after - m_headerOffsets.begin()) - 1;
}

bool CEventView::JumpToProcedure(const ProcRef& ref) {
    auto it = m_mapProcOffsets.find(ref);
    // An unknown ref returns false; a known one puts its header line at the top as the current
    // line.
    return it != m_mapProcOffsets.end() && m_pEdit->GoToOffset(it->second, true, true);
}

// ---- CEventFrame ----

CEventFrame::CEventFrame(CVBEditorApp& app, CVBEditorDoc& doc) : m_app(app) {
    // The frame always starts on the listing; the source toggle rebuilds it.
    m_pView = new CEventView(this);
    setCentralWidget(m_pView);
    const CVBProgram* program = app.Program();
    // With no program or no object index the view stays empty, and the title is set only when
    // Build succeeds.
    if (program && doc.m_nObjectIndex >= 0) {
        m_nObjectIndex = static_cast<uint32_t>(doc.m_nObjectIndex);
        if (m_pView->Build(*program, m_nObjectIndex, false, &app.Notes())) {
            const std::string name = program->ToUtf8(program->ObjectName(program->GetObjectDescriptor(m_nObjectIndex)));
            doc.SetTitle(tr("代码 - ") + QString::fromStdString(name));
        }
    }
    BuildLists();

    m_pView->Edit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pView->Edit(), &QWidget::customContextMenuRequested, this, &CEventFrame::ShowContextMenu);
    // A double-click follows the reference written on the line clicked.
    connect(m_pView->Edit(), &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int line, int) { FollowReference(line); });
    connect(&app, &CVBEditorApp::NotesChanged, this, &CEventFrame::RebuildWhenShown);
    // Nothing here points into the program, but a window of a closed program has nothing to show.
    connect(&app, &CVBEditorApp::ProgramClosing, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                sub->close();
                return;
            }
    });
    if (CMainFrame* main = app.MainFrame()) {
        // On activation a stale view is built again first, then lined up with the property
        // window's selection.
        connect(main->MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
            if (!window || window->widget() != this) return;
            if (m_bStale) Rebuild();
            SyncWithPropertyBar();
        });
        // The handler chosen in the property window's events mode is shown at once.
        connect(main->PropertyBar()->Grid()->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, main] {
                    if (main->PropertyBar()->m_bPropertyMode == 0) SyncWithPropertyBar();
                });
        // The model changed under the listing (Undo, Redo): it is built again from it, a
        // window out of sight when it comes to the front.
        connect(&app, &CVBEditorApp::ProgramChanged, this, &CEventFrame::RebuildWhenShown);
    }
}

void CEventFrame::RebuildWhenShown() {
    CMainFrame* main = m_app.MainFrame();
    // Only the active subwindow rebuilds now; any other frame waits for its next activation.
    QMdiSubWindow* active = main ? main->MdiArea()->activeSubWindow() : nullptr;
    if (active && active->widget() == this)
        Rebuild();
    else
        m_bStale = true;
}

void CEventFrame::Rebuild() {
    // Cleared before the checks, so a failed build is not retried on every activation.
    m_bStale = false;
    const CVBProgram* program = m_app.Program();
    if (!program) return;
    CEditCtrl* edit = m_pView->Edit();
    // Kept as line numbers, not content: after a rebuild the same numbers may hold other text.
    const int top = edit->firstVisibleLine();
    const int current = edit->CurrentLine();
    // A failed build leaves the old text and lists in place.
    if (!m_pView->Build(*program, m_nObjectIndex, m_pView->ShowsSource(), &m_app.Notes())) return;
    FillLists();
    // The same lines in view, the current line where it was.
    edit->setFirstVisibleLine(top);
    // scroll is false, so the top line just set stays at the top.
    if (current >= 0 && current < edit->lines())
        edit->GoToOffset(static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                              static_cast<unsigned long>(current))),
                         false, true);
}

void CEventFrame::RecordPlace() {
    CMainFrame* main = m_app.MainFrame();
    // Nothing is recorded while m_bFilling is set, so filling the lists adds no history entries.
    if (main && !m_bFilling) main->Navigation().Record({this, m_pView->Edit()->CurrentLine()});
}

void CEventFrame::BuildLists() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("112");
    bar->setFloatable(false);
    addToolBar(Qt::BottomToolBarArea, bar);

    // s_nFrameCounter is raised at the end of this method, so each frame's two combos get ids, and
    // object names, of their own.
    m_nObjectComboId = kObjectComboIdBase + s_nFrameCounter;
    m_nProcComboId = kProcComboIdBase + s_nFrameCounter;
    m_pObjectCombo = new QComboBox(bar);
    m_pProcCombo = new QComboBox(bar);
    // The command ids give each list its tooltip and status text.
    const std::pair<QComboBox*, int> lists[] = {{m_pObjectCombo, ID_CODE_CONTROL_LIST}, {m_pProcCombo, ID_CODE_PROC_LIST}};
    for (const auto& [combo, prompt] : lists) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setMinimumContentsLength(16);
        combo->setToolTip(StatusText(prompt));
        combo->setStatusTip(StatusText(prompt));
        bar->addWidget(combo);
    }
    m_pObjectCombo->setObjectName(QString::number(m_nObjectComboId));
    m_pProcCombo->setObjectName(QString::number(m_nProcComboId));
    m_pSourceAction = bar->addAction(tr("源代码"));
    m_pSourceAction->setCheckable(true);
    m_pSourceAction->setToolTip(tr("在反汇编列表与反编译的源代码之间切换"));
    m_pSourceAction->setStatusTip(m_pSourceAction->toolTip());
    // Only P-code is decompiled: a native program has its listing alone.
    const CVBProgram* program = m_app.Program();
    m_pSourceAction->setEnabled(program && program->m_bPCode);
    connect(m_pSourceAction, &QAction::toggled, this, &CEventFrame::OnSourceToggled);
    m_pFindBox = new CFindComboButton(bar);
    bar->addWidget(m_pFindBox);
    connect(m_pFindBox, &CFindComboButton::FindRequested, this, &CEventFrame::OnFind);
    // Escape in the find box sends the focus back to the text.
    connect(m_pFindBox, &CFindComboButton::EscapePressed, m_pView->Edit(), [this] { m_pView->Edit()->setFocus(); });

    // Filled before the signals are connected, so the filling calls no handler; the procedure list
    // is then filled by the call below.
    FillLists();
    connect(m_pObjectCombo, &QComboBox::currentIndexChanged, this, &CEventFrame::OnObjectComboChanged);
    connect(m_pProcCombo, &QComboBox::currentIndexChanged, this, &CEventFrame::OnProcComboChanged);
    m_bFilling = true;  // the first procedure is where the view starts, not a jump
    OnObjectComboChanged();
    m_bFilling = false;
    ++s_nFrameCounter;
}

void CEventFrame::FillLists() {
    // The control chosen before the refill, clamped below to the new count: index 3 with only two
    // items left becomes 1.
    const int control = std::max(0, m_pObjectCombo->currentIndex());
    // -1 on the first filling, when the procedure list is still empty.
    const int proc = m_pProcCombo->currentIndex();
    // Clearing and refilling the control list does not call OnObjectComboChanged; it is called by
    // hand below.
    const QSignalBlocker blockObjects(m_pObjectCombo);
    m_pObjectCombo->clear();
    // "通用" first, when the object has procedures found through calls; then each
    // control once, in control order.
    QSet<QString> seen;
    for (const ProcHeader& header : m_pView->Procedures())
        if (header.index == -1) AddUnique(m_pObjectCombo, seen, tr("通用"), kGeneralData);
    for (const ProcHeader& header : m_pView->Procedures())
        if (header.index != -1) AddUnique(m_pObjectCombo, seen, header.controlName, header.ref.group);
    m_pObjectCombo->setCurrentIndex(m_pObjectCombo->count() ? std::min(control, m_pObjectCombo->count() - 1) : -1);
    if (proc < 0) return;  // the frame's first filling: BuildLists goes on
    // Filled again (names changed): the procedure list follows, without a jump.
    m_bFilling = true;
    OnObjectComboChanged();
    // The procedure list keeps its position when it still has that many items.
    if (proc < m_pProcCombo->count()) m_pProcCombo->setCurrentIndex(proc);
    m_bFilling = false;
}

void CEventFrame::OnObjectComboChanged() {
    // Signals are blocked during the refill; after it, OnProcComboChanged is called once by hand.
    m_pProcCombo->blockSignals(true);
    m_pProcCombo->clear();
    const int selected = m_pObjectCombo->currentIndex();
    if (selected >= 0) {
        const int group = m_pObjectCombo->itemData(selected).toInt();
        const std::vector<ProcHeader>& procedures = m_pView->Procedures();
        QSet<QString> seen;
        for (size_t i = 0; i < procedures.size(); ++i) {
            const ProcHeader& proc = procedures[i];
            // "通用" lists the procedures found through calls; a control lists only the handlers of
            // the group in its data, the first group with that name.
            const bool listed = group == kGeneralData ? proc.index == -1 : proc.ref.group == group && proc.index != -1;
            // The data is the procedure's index in Procedures(); a name listed twice keeps its
            // first index.
            if (listed) AddUnique(m_pProcCombo, seen, proc.procName, static_cast<int>(i));
        }
        m_pProcCombo->setCurrentIndex(m_pProcCombo->count() ? 0 : -1);
    }
    m_pProcCombo->blockSignals(false);
    if (selected >= 0) OnProcComboChanged();
}

void CEventFrame::OnProcComboChanged() {
    const int selected = m_pProcCombo->currentIndex();
    // Does nothing while the list's signals are blocked, during its refill.
    if (selected < 0 || m_pProcCombo->signalsBlocked()) return;
    RecordPlace();
    // The item data is an index into Procedures(), checked before the jump.
    const size_t i = static_cast<size_t>(m_pProcCombo->itemData(selected).toInt());
    if (i < m_pView->Procedures().size()) m_pView->JumpToProcedure(m_pView->Procedures()[i].ref);
}

// The same procedures in the other form: the lists stay, the view keeps the procedure
// chosen in them.
void CEventFrame::OnSourceToggled(bool source) {
    const CVBProgram* program = m_app.Program();
    // Also returns when the view already shows that form.
    if (!program || source == m_pView->ShowsSource()) return;
    // The places of the other text are lines of another text.
    if (CMainFrame* main = m_app.MainFrame()) main->Navigation().Clear();
    // On failure the toggle goes back to the form shown, with its signal blocked so this method is
    // not entered again.
    if (!m_pView->Build(*program, m_nObjectIndex, source, &m_app.Notes())) {
        const QSignalBlocker block(m_pSourceAction);
        m_pSourceAction->setChecked(m_pView->ShowsSource());
        return;
    }
    m_bFilling = true;
    // Jumps to the procedure chosen in the lists, in the new text, without a history entry.
    OnProcComboChanged();
    m_bFilling = false;
}

bool CEventFrame::SelectProcedure(const QString& headerName) {
    const std::vector<ProcHeader>& procedures = m_pView->Procedures();
    // Matched on the header name, which has no analyst's names applied.
    auto it = std::find_if(procedures.begin(), procedures.end(),
                           [&](const ProcHeader& proc) { return proc.headerName == headerName; });
    if (it == procedures.end()) return false;
    // A procedure found through calls is under "通用", found by its data; a handler is under its
    // control's name, matched exactly.
    const int control = it->index == -1 ? m_pObjectCombo->findData(kGeneralData)
                                        : m_pObjectCombo->findText(it->controlName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (control >= 0) m_pObjectCombo->setCurrentIndex(control);
    // Looked up in the procedure list that choosing the control has just filled.
    const int proc = m_pProcCombo->findText(it->procName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (proc >= 0) m_pProcCombo->setCurrentIndex(proc);
    // A control name held by two groups lists the first group's procedures: the jump
    // still goes to the very procedure asked for.
    return m_pView->JumpToProcedure(it->ref);
}

bool CEventFrame::SelectControl(const QString& controlName) {
    const int control = m_pObjectCombo->findText(controlName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (control < 0) return false;
    // Choosing the control already chosen raises no signal, so the chosen procedure is shown again
    // by hand.
    if (control != m_pObjectCombo->currentIndex())
        m_pObjectCombo->setCurrentIndex(control);
    else
        OnProcComboChanged();
    return true;
}

void CEventFrame::SyncWithPropertyBar() {
    CMainFrame* main = m_app.MainFrame();
    const CVBProgram* program = m_app.Program();
    // The property window's selected group is compared by address with this object's groups.
    const ProcGroup* group = main ? main->PropertyBar()->SelectedRecords().group : nullptr;
    if (!group || !program) return;
    const ProcList* list = FindProcList(*program, m_nObjectIndex);
    if (!list) return;
    bool ours = false;
    for (size_t g = 0; g < list->groups.size() && !ours; ++g) {
        if (&list->groups[g] != group) continue;
        ours = true;
        // A control is found by the group in its data, the group of its first record.
        const int control = m_pObjectCombo->findData(static_cast<int>(g));
        // Only a change of control moves the view: coming back to the window keeps its place.
        if (control >= 0 && control != m_pObjectCombo->currentIndex()) m_pObjectCombo->setCurrentIndex(control);
    }
    if (!ours) return;
    // In events mode the handler chosen in the grid is the procedure shown.
    CPropertyBar* bar = main->PropertyBar();
    const QModelIndex current = bar->Grid()->View()->currentIndex();
    // The item is in column 1 of the grid's current row, and is read only in events mode.
    const GridItem* item = bar->m_bPropertyMode == 0 && current.isValid()
                               ? bar->Grid()->Model()->Item(current.siblingAtColumn(1))
                               : nullptr;
    if (!item || !item->handler) return;
    // The handler is matched by name in the control's procedure list; choosing it jumps there.
    const int proc = m_pProcCombo->findText(QString::fromStdString(item->handlerRow.procName),
                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (proc >= 0 && proc != m_pProcCombo->currentIndex()) m_pProcCombo->setCurrentIndex(proc);
}

bool CEventFrame::GoToProcedure(int procedure) {
    const std::vector<ProcHeader>& procedures = m_pView->Procedures();
    // Out of range returns false and records nothing.
    if (procedure < 0 || static_cast<size_t>(procedure) >= procedures.size()) return false;
    RecordPlace();
    return m_pView->JumpToProcedure(procedures[static_cast<size_t>(procedure)].ref);
}

bool CEventFrame::FollowReference(int line) {
    const QString text = m_pView->Edit()->text(line);
    // Only a line carrying the reference mark can be followed.
    const qsizetype mark = text.indexOf(QLatin1String(kReferenceMark.data(), static_cast<qsizetype>(kReferenceMark.size())));
    if (mark < 0) return false;
    // What follows ":" or "->": the name of the procedure referred to.
    QString name = text.mid(mark + static_cast<qsizetype>(kReferenceMark.size()));
    // For "**********Reference To->sub_0040CB44" the leading "->" is dropped, leaving
    // "sub_0040CB44".
    while (!name.isEmpty() && (name[0] == QLatin1Char(':') || name[0] == QLatin1Char('-') || name[0] == QLatin1Char('>') ||
                               name[0].isSpace()))
        name.remove(0, 1);
    name = name.trimmed();
    const std::vector<ProcHeader>& procedures = m_pView->Procedures();
    for (size_t i = 0; i < procedures.size(); ++i)
        if (procedures[i].index == -1 && procedures[i].procName == name) return GoToProcedure(static_cast<int>(i));
    return false;
}

bool CEventFrame::RenameProcedureAt(int line) {
    // The procedure whose header is at or above the line.
    const int at = m_pView->ProcedureAtLine(line);
    if (at < 0) return false;
    // Copies: the view is built anew once the name is kept.
    const uint32_t procVa = m_pView->Procedures()[static_cast<size_t>(at)].procVa;
    const QString shown = m_pView->Procedures()[static_cast<size_t>(at)].procName;
    // Only a procedure still under a name of the listing's own form can be renamed.
    if (procVa == 0) return false;
    const QString own = QString::fromStdString(ProcNameAt({}, procVa));
    const std::optional<QString> name =
        AskText(this, tr("重命名函数"), tr("%1 的新名称 (留空则恢复原名):").arg(own), shown == own ? QString() : shown);
    // With no answer nothing is changed; otherwise the notes are saved and NotesChanged rebuilds
    // the views.
    return name && m_app.RenameProcedure(procVa, *name);
}

bool CEventFrame::CommentLine(int line) {
    const std::optional<uint32_t> address = LineAddress(m_pView->Edit()->text(line));
    // Source text has no addresses, so only listing lines with an address take a comment.
    if (!address || m_pView->ShowsSource()) return false;
    const auto kept = m_app.Notes().comments.find(*address);
    const std::optional<QString> text =
        AskText(this, tr("注释"), tr("%1 行的注释 (留空则删除):").arg(QString::asprintf(":%08X", *address)),
                kept == m_app.Notes().comments.end() ? QString() : QString::fromStdString(kept->second));
    return text && m_app.SetLineComment(*address, *text);
}

std::vector<StringRef> CEventFrame::StringUsesAt(int line, int procedure) const {
    const CVBProgram* program = m_app.Program();
    const std::optional<uint32_t> address = line >= 0 ? LineAddress(m_pView->Edit()->text(line)) : std::nullopt;
    // Only a listing line with an address, in a known procedure, can have string uses.
    if (!program || !address || procedure < 0 || m_pView->ShowsSource()) return {};
    const uint32_t body = m_pView->Procedures()[static_cast<size_t>(procedure)].body;
    if (body >= program->m_procBodies.size()) return {};
    for (const ProcBody::StringUse& use : program->m_procBodies[body].strings) {
        if (use.address != *address) continue;
        // The string's address less the image base is the key of m_stringRefs; the first use at
        // the line's address decides.
        const auto refs = program->m_stringRefs.find(use.stringVa - program->m_dwImageBase);
        if (refs != program->m_stringRefs.end()) return refs->second;
    }
    return {};
}

bool CEventFrame::GoToUse(const StringRef& use) {
    CMainFrame* main = m_app.MainFrame();
    if (!main) return false;
    RecordPlace();
    // Opens, or brings forward, the code view of the object that uses the string, at the procedure
    // named.
    CEventFrame* frame = main->OpenCodeView(use.objectIndex, QString::fromStdString(use.procedure));
    if (!frame) return false;
    CEditCtrl* edit = frame->View()->Edit();
    // Searched forward from the opened frame's current line, wrapping at the end; the line found
    // is centred.
    const int line = edit->FindLine(QString::asprintf(":%08X ", use.address), true);
    return line >= 0 && edit->GoToLine(line, true);
}

std::vector<int> CEventFrame::Callers(int procedure) const {
    const std::vector<ProcHeader>& procedures = m_pView->Procedures();
    const CVBProgram* program = m_app.Program();
    std::vector<int> callers;
    if (!program || procedure < 0 || static_cast<size_t>(procedure) >= procedures.size()) return callers;
    const uint32_t body = procedures[static_cast<size_t>(procedure)].body;
    if (body >= program->m_procBodies.size()) return callers;
    // A procedure calls this one when its body's callees hold this body's descriptor address.
    const uint32_t descriptor = program->m_procBodies[body].descriptorVa;
    // Each calling procedure once, at its first record in the view.
    QSet<uint32_t> seen;
    for (size_t i = 0; i < procedures.size(); ++i) {
        const uint32_t caller = procedures[i].body;
        if (caller >= program->m_procBodies.size() || seen.contains(caller)) continue;
        const std::vector<uint32_t>& callees = program->m_procBodies[caller].callees;
        if (std::find(callees.begin(), callees.end(), descriptor) == callees.end()) continue;
        seen.insert(caller);
        callers.push_back(static_cast<int>(i));
    }
    return callers;
}

void CEventFrame::OnFindNext() {
    // 1 searches forward, 0 backward; OnFind passes the direction to FindLine.
    m_nSearchDirection = 1;
    OnFind();
}

void CEventFrame::OnFindPrevious() {
    m_nSearchDirection = 0;
    OnFind();
}

void CEventFrame::OnFind() {
    CEditCtrl* edit = m_pView->Edit();
    edit->setFocus();
    const QString text = m_pFindBox->currentText();
    m_pFindBox->AddToHistory(text);
    if (text.isEmpty()) return;
    // FindLine starts from the current line, so repeated finds step from match to match.
    const int line = edit->FindLine(text, m_nSearchDirection != 0);
    if (line < 0) {
        m_app.Sink().ShowMessage(IDS_STRING_NOT_FOUND, MessageIcon::Information);
        return;
    }
    // Recorded only once a match is found, before the move.
    RecordPlace();
    edit->GoToLine(line, true);
}

void CEventFrame::FocusFindBox() {
    // A narrow view keeps the find box in its toolbar's overflow: that opens first (a hidden
    // widget takes the focus when it shows).
    if (!m_pFindBox->isVisible())
        if (auto* more = m_pFindBox->parentWidget()->findChild<QToolButton*>("qt_toolbar_ext_button")) more->click();
    // ShortcutFocusReason and selectAll leave the whole text selected, ready to be replaced by
    // typing.
    m_pFindBox->setFocus(Qt::ShortcutFocusReason);
    m_pFindBox->lineEdit()->selectAll();
}

// A QsciPrinter, the only kind of printer PrintTo can print with.
std::unique_ptr<QPrinter> CEventFrame::CreatePrinter() const { return std::make_unique<QsciPrinter>(); }

bool CEventFrame::PrintTo(QPrinter& printer) {
    // A printer not made by CreatePrinter fails the cast, and nothing is printed.
    auto* listing = dynamic_cast<QsciPrinter*>(&printer);
    return listing && listing->printRange(m_pView->Edit());
}

bool CEventFrame::CanCopy() const { return m_pView->Edit()->hasSelectedText(); }

void CEventFrame::Copy() { m_pView->Edit()->copy(); }

void CEventFrame::ShowContextMenu(const QPoint& at) {
    CEditCtrl* edit = m_pView->Edit();
    // The menu acts on the line clicked, which becomes the current line.
    const long position = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(at.x()),
                                              static_cast<long>(at.y()));
    if (position >= 0) edit->GoToOffset(static_cast<int>(position), false, true);
    const int line = edit->CurrentLine();
    // No current line gives no procedure, and then no callers, handlers or string uses.
    const int procedure = line >= 0 ? m_pView->ProcedureAtLine(line) : -1;
    const ProcHeader* header = procedure >= 0 ? &m_pView->Procedures()[static_cast<size_t>(procedure)] : nullptr;

    QMenu menu(this);
    QAction* copy = menu.addAction(tr("复制(&C)"), edit, &QsciScintilla::copy);
    copy->setEnabled(edit->hasSelectedText());
    menu.addSeparator();
    // Each action captures the line by value, so it acts on the line clicked even after the view
    // has moved.
    QAction* follow = menu.addAction(tr("转到引用的函数(&G)"), this, [this, line] { FollowReference(line); });
    follow->setEnabled(line >= 0 && edit->text(line).contains(QLatin1String(kReferenceMark.data(), static_cast<qsizetype>(kReferenceMark.size()))));
    QAction* rename = menu.addAction(tr("重命名函数(&N)..."), this, [this, line] { RenameProcedureAt(line); });
    rename->setEnabled(header && header->procVa != 0);
    QAction* comment = menu.addAction(tr("注释此行(&M)..."), this, [this, line] { CommentLine(line); });
    // Enabled only on a listing line that starts with an address.
    comment->setEnabled(line >= 0 && !m_pView->ShowsSource() && LineAddress(edit->text(line)));
    // Cross-references: who calls the procedure, the handlers of its control.
    QMenu* callers = menu.addMenu(tr("调用者(&L)"));
    // Each caller once, under its shown name; choosing it jumps to its header.
    for (int caller : Callers(procedure))
        callers->addAction(ShownName(m_pView->Procedures()[static_cast<size_t>(caller)]), this,
                           [this, caller] { GoToProcedure(caller); });
    callers->setEnabled(!callers->isEmpty());
    QMenu* uses = menu.addMenu(tr("字符串的引用(&S)"));
    // Each use is labelled "object: [procedure]  :address" and opens that place.
    for (const StringRef& use : StringUsesAt(line, procedure)) {
        const QString object = QString::fromStdString(
            m_app.Program()->ToUtf8(m_app.Program()->ObjectName(m_app.Program()->GetObjectDescriptor(use.objectIndex))));
        uses->addAction(QStringLiteral("%1: [%2]  :%3")
                            .arg(object, QString::fromStdString(use.procedure), QString::asprintf("%08X", use.address)),
                        this, [this, use] { GoToUse(use); });
    }
    uses->setEnabled(!uses->isEmpty());
    QMenu* handlers = menu.addMenu(tr("控件的事件处理函数(&H)"));
    const std::vector<ProcHeader>& procedures = m_pView->Procedures();
    // Every handler of the clicked procedure's group, itself included; a procedure found through
    // calls has none.
    for (size_t i = 0; header && header->index != -1 && i < procedures.size(); ++i)
        if (procedures[i].index != -1 && procedures[i].ref.group == header->ref.group)
            handlers->addAction(ShownName(procedures[i]), this, [this, i] { GoToProcedure(static_cast<int>(i)); });
    handlers->setEnabled(!handlers->isEmpty());
    menu.addSeparator();
    AddPrintCommands(menu, *this, this);
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(edit->mapToGlobal(at));
}

}  // namespace qm
