// The code view of one object (form, user control, property page or designer): a
// header line and the listing of every procedure, in one read-only coloured text, in a
// frame whose bottom toolbar lists the object's controls and the chosen control's
// procedures. Choosing a procedure brings its header to the top and marks it.
//
// The text and the two lists are built once, when the view opens, from the object's
// procedure list; the windows keep the object index and the places of its procedures
// (group and position), never a pointer into the program. A toolbar toggle shows the
// same procedures as decompiled source instead of their listings, and back.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QMainWindow>
#include <QString>
#include <compare>
#include <map>
#include <vector>

#include "model/StringRefs.h"
#include "workbench/CopyableView.h"
#include "workbench/PrintSupport.h"

namespace qm {

class CFindComboButton;
class CListingLexer;
class CSourceLexer;
class CVBEditorApp;
class CVBEditorDoc;
class CVBProgram;
struct ProcRecord;
struct ProjectNotes;

// The text between the brackets of a procedure's header line: "control.procedure", or
// the procedure's name alone for one found through a call.
std::string ProcHeaderName(const ProcRecord& record);

// The edit control: read-only, no caret, the current line marked white on dark red,
// and navigation that keeps the current line at the top of the view.
class CEditCtrl : public QsciScintilla {
    Q_OBJECT
public:
    enum ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

    explicit CEditCtrl(QWidget* parent = nullptr);

    // Puts the caret at offset and marks its line as the current line. scroll: the line
    // becomes the first visible line whenever it is not (centre: the middle line of the
    // view, as a found line shows with what leads to it), and the view scrolls sideways
    // only when the caret is outside the visible columns. False when the text has no
    // such offset.
    bool GoToOffset(int offset, bool scroll, bool redraw, bool centre = false);
    // GoToOffset at the start of line.
    bool GoToLine(int line, bool centre = false);
    // One step of a scroll bar: vertically by lines (the current line follows the first
    // visible line), horizontally by columns.
    void Scroll(Qt::Orientation bar, ScrollCode code);
    // The marked line, -1 when none.
    int CurrentLine() const { return m_nCurrentLine; }
    // The first line after the current line (forward) or before it that holds text,
    // ignoring case, wrapping past the end or the start (the current line itself last);
    // -1 when no line holds it.
    int FindLine(const QString& text, bool forward);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnVerticalScrolled();

    int m_nCurrentLine = -1;
    bool m_bMoving = false;
};

// A procedure of the view's object: its place in the object's procedure list and the
// names its header and the two lists show.
struct ProcRef {
    int group = -1;
    int record = -1;
    auto operator<=>(const ProcRef&) const = default;
};

struct ProcHeader {
    ProcRef ref;
    int index = 0;  // the record's index: -1 for a procedure found through a call
    QString controlName;
    QString procName;            // as shown: a procedure renamed in the notes by its new name
    QString headerName;          // as the program names it ("control.event", "sub_0040CB44")
    uint32_t procVa = 0;         // the address in a called procedure's "sub_" name; 0 for a handler or a kept name
    uint32_t body = UINT32_MAX;  // its decoded procedure in the program's m_procBodies
};

// The name a header shows: "control.event", or a called procedure's (renamed) name.
QString ShownName(const ProcHeader& header);

class CEventView : public QWidget {
    Q_OBJECT
public:
    explicit CEventView(QWidget* parent = nullptr);

    // Builds the text from the procedure list of the object at objectIndex in the object
    // table, showing its progress in the status bar: each procedure's listing, or with
    // source its decompiled source, with the names and comments of notes. Replaces what
    // the view held. False when the progress bar could not be shown: the view then stays empty.
    bool Build(const CVBProgram& program, uint32_t objectIndex, bool source = false,
               const ProjectNotes* notes = nullptr);
    bool ShowsSource() const { return m_bSource; }

    // Brings the procedure's header to the top of the view and marks it; false when the
    // view does not hold the procedure.
    bool JumpToProcedure(const ProcRef& ref);

    CEditCtrl* Edit() const { return m_pEdit; }
    CListingLexer* Lexer() const { return m_pLexer; }
    // The object's procedures in text order.
    const std::vector<ProcHeader>& Procedures() const { return m_procedures; }
    // The offset of each procedure's header in the text.
    const std::map<ProcRef, int>& ProcOffsets() const { return m_mapProcOffsets; }
    // The procedure (in Procedures()) whose text holds line; -1 for none.
    int ProcedureAtLine(int line) const;

private:
    CEditCtrl* m_pEdit;
    CListingLexer* m_pLexer;
    CSourceLexer* m_pSourceLexer;
    bool m_bSource = false;
    std::vector<ProcHeader> m_procedures;
    std::vector<int> m_headerOffsets;  // of m_procedures, in text order
    std::map<ProcRef, int> m_mapProcOffsets;
};

class CEventFrame : public QMainWindow, public CPrintableView, public CCopyableView {
    Q_OBJECT
public:
    CEventFrame(CVBEditorApp& app, CVBEditorDoc& doc);

    CEventView* View() const { return m_pView; }
    QComboBox* ObjectCombo() const { return m_pObjectCombo; }
    QComboBox* ProcCombo() const { return m_pProcCombo; }
    // The toolbar's toggle between the listing and the source.
    QAction* SourceAction() const { return m_pSourceAction; }

    // Chooses the procedure whose header reads "[headerName]" in both lists and jumps
    // to it; false when the object has no such procedure.
    bool SelectProcedure(const QString& headerName);
    // Chooses the control in the control list (its first procedure is shown); false when
    // the list does not hold it.
    bool SelectControl(const QString& controlName);
    // Frame activation: the control list follows the control selected in the property
    // window, and in its events mode the procedure list the event chosen there.
    void SyncWithPropertyBar();

    // A double click on an annotation line "Reference To: sub_0040CB44" (or the name the
    // notes give it) opens that procedure; false when the line names none of the view's.
    bool FollowReference(int line);
    // Names the called procedure whose text holds line, asking for the name; comments the
    // listing line (asking for the text). Both are kept in the notes beside the program.
    bool RenameProcedureAt(int line);
    bool CommentLine(int line);
    // The procedures of the view that call the procedure at position procedure of
    // Procedures(), in text order.
    std::vector<int> Callers(int procedure) const;
    // The uses of the string that the listing line takes, as the string window lists them;
    // opening one shows its line in its object's code view.
    std::vector<StringRef> StringUsesAt(int line, int procedure) const;
    bool GoToUse(const StringRef& use);
    // Jumps to the procedure at position procedure of Procedures(), as a step of the
    // main window's Back and Forward.
    bool GoToProcedure(int procedure);

    // Find in the listing: F3 and Ctrl+F3 set the direction, Enter in the find box
    // searches in the current one. The line found becomes the current line, at the top.
    CFindComboButton* FindBox() const { return m_pFindBox; }
    void OnFindNext();
    void OnFindPrevious();
    void OnFind();
    // Ctrl+F: the keyboard goes to the find box, its text selected.
    void FocusFindBox();

    std::unique_ptr<QPrinter> CreatePrinter() const override;
    bool PrintTo(QPrinter& printer) override;
    // The listing's selected text.
    bool CanCopy() const override;
    void Copy() override;

    // Command ids of the two lists: the bases plus the frame counter at creation.
    static constexpr int kObjectComboIdBase = 61500;
    static constexpr int kProcComboIdBase = 61700;
    int m_nObjectComboId = 0;
    int m_nProcComboId = 0;

private:
    void BuildLists();
    // Fills the two lists from the view's procedures, keeping the chosen control and
    // procedure where they are still there.
    void FillLists();
    void OnObjectComboChanged();
    void OnProcComboChanged();
    void OnSourceToggled(bool source);
    void ShowContextMenu(const QPoint& at);
    // Builds the text again from the program, keeping the lines in view.
    void Rebuild();
    // Rebuild now when the frame is the active window, else when it next becomes it.
    void RebuildWhenShown();
    // Before a jump: where the view stands goes on the main window's Back list.
    void RecordPlace();

    CVBEditorApp& m_app;
    uint32_t m_nObjectIndex = 0;
    CEventView* m_pView;
    QComboBox* m_pObjectCombo = nullptr;
    QComboBox* m_pProcCombo = nullptr;
    QAction* m_pSourceAction = nullptr;
    CFindComboButton* m_pFindBox = nullptr;
    int m_nSearchDirection = 1;  // 1 forward, 0 backward
    bool m_bStale = false;       // the program changed while another window was active
    bool m_bFilling = false;     // the lists are being filled: their changes are no jumps
};

}  // namespace qm
