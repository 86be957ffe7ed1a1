// The code view on synthetic programs and a real sample: its two lists, the text and
// its colours, jumps and line-wise navigation with the current-line marker, typing,
// opening once per object, following the property window, and printing.
#include <QClipboard>
#include <QLineEdit>
#include <Qsci/qsciprinter.h>

#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "code/CodeListing.h"
#include "decompile/Decompiler.h"
#include "model/VBProgram.h"
#include "workbench/CodeView.h"
#include "workbench/CommandIds.h"
#include "workbench/FindComboButton.h"
#include "workbench/ListingLexer.h"
#include "workbench/MainFrame.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/ProjectSummaryView.h"
#include "workbench/PropertyBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/SourceLexer.h"
#include "workbench/StatusProgressCtrl.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

using test::kButtonGuid;
using test::kFormType;

const test::Bytes kExitProc = {0x14};
// The procedure body that ends each synthetic P-code procedure: it is the callee's whole body and
// is appended after Click's call.
test::Bytes CallP1(uint16_t poolIndex) { return {0x0A, uint8_t(poolIndex), uint8_t(poolIndex >> 8), 0x00, 0x00}; }
// Takes the left operand by value, so a + b is a fresh copy of a with b appended; CallP1(0) +
// kExitProc gives a six-byte body of five call bytes and the one-byte end.
test::Bytes operator+(test::Bytes a, const test::Bytes& b) {
    // Appends b at the end of the copy, so the order of the parts is kept: the call bytes first,
    // then the end byte.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A form whose Command1 has Click (which calls a procedure) and GotFocus, and whose
// control array member Command2(3) has Click. pcode false: the handlers are machine code.
test::Bytes FormProgram(bool pcode, uint32_t& formIndex) {
    // The pcode option sets whether the built program's handlers are P-code stubs or native stubs,
    // matching the branch below.
    test::SyntheticVb::Options options;
    options.pcode = pcode;
    test::SyntheticVb vb(options);
    // formIndex is an out parameter; callers pass it on to OpenCodeView to open this form's code
    // view.
    formIndex = vb.AddObject("Form1", kFormType);
    // Command1 carries 0xFFFF where Command2 carries 3, the index of the array member Command2(3)
    // named above.
    const uint32_t button = vb.AddControl(formIndex, {"Command1", kButtonGuid, 0xFFFF, 18});
    const uint32_t array = vb.AddControl(formIndex, {"Command2", kButtonGuid, 3, 17});
    if (pcode) {
        // The callee is added first and its reference stub becomes constant 0 of the form, which
        // is the pool index that CallP1(0) in Click refers to.
        const uint32_t callee = vb.AddPCodeProc(formIndex, kExitProc);
        vb.SetConstants(formIndex, {vb.AddProcRefStub(callee)});
        const uint32_t click = vb.AddPCodeProc(formIndex, CallP1(0) + kExitProc);
        // GotFocus is one procedure reached by two handlers: Command1's slot 3 and Command2's slot
        // 0. The listing test expects it to be listed once, with an "also" line under the first
        // record.
        const uint32_t gotFocus = vb.AddPCodeProc(formIndex, {0xF4, 0x01, 0x14});
        // Slot 0 shows as Click and slot 3 as GotFocus, as the expected headers [Command1.Click]
        // and [Command1.GotFocus] show.
        vb.SetHandler(formIndex, button, 0, vb.AddPCodeStub(click));
        vb.SetHandler(formIndex, button, 3, vb.AddPCodeStub(gotFocus));
        vb.SetHandler(formIndex, array, 0, vb.AddPCodeStub(gotFocus));
    } else {
        // In the native branch all three handlers point at stubs of this one code block, so no
        // procedure is reached through a call and the headers have no sub_ entry.
        const uint32_t code = vb.AddBytes({0x55, 0x8B, 0xEC, 0xC3});
        vb.SetHandler(formIndex, button, 0, vb.AddNativeStub(code));
        vb.SetHandler(formIndex, button, 3, vb.AddNativeStub(code));
        vb.SetHandler(formIndex, array, 0, vb.AddNativeStub(code));
    }
    // Build returns the whole image; OpenSynthetic writes it to a numbered file and opens it.
    return vb.Build();
}

// What the view shows under a record's header: its procedure's text (listing, or source
// and a line end) under its first record, then the other names it is reached by; a later
// record names the first. Lines end in CR LF.
QString Shown(const ProcedureShowings& showings, const ProcRecord& record, const std::string& text) {
    // ShownAt returns the record under which the procedure's text appears. The two records are
    // compared by address, not by value, so an equal copy would not count as the same record.
    const ProcRecord& first = showings.ShownAt(record);
    // A later record shows only the ListedUnderLine pointing back at the first record, plus a
    // newline; the first record shows the full text.
    std::string shown = &first != &record ? ListedUnderLine(first) + "\n" : text;
    // Only the first record carries the AlsoLine list naming the procedure's other records, so the
    // "also" text appears once per procedure.
    if (&first == &record)
        for (const ProcRecord* other : showings.OtherNames(record)) shown += AlsoLine(*other) + "\n";
    // Converts bare LF to CR LF to match the editor text. For example "a\nb\r\n" becomes
    // "a\r\nb\r\n", and the LF that is already preceded by CR is left alone.
    QString crlf;
    for (size_t i = 0; i < shown.size(); ++i) {
        // The i == 0 test keeps shown[i - 1] from reading before the start; a leading "\n" gets
        // its CR too.
        if (shown[i] == '\n' && (i == 0 || shown[i - 1] != '\r')) crlf += '\r';
        crlf += shown[i];
    }
    return crlf;
}

// Index -1 marks a procedure found through calls (see Callee and the data rows), and a
// non-negative index marks a control's handler.
ProcRecord Record(int index, const std::string& control, const std::string& proc) {
    ProcRecord record;
    record.index = index;
    record.controlName = control;
    record.procName = proc;
    return record;
}

// Keeps the combo's order, so the QCOMPAREs on these lists also check the order of the items.
QStringList Items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

QString Text(const CEventView* view) { return view->Edit()->text(); }

// Finds the header by name among the view's procedures, maps its ref through ProcOffsets to a
// character offset, and turns that offset into a line with SCI_LINEFROMPOSITION. Returns -1 when
// no header has that name; at() throws if the ref has no offset.
int HeaderLine(const CEventView* view, const QString& headerName) {
    for (const ProcHeader& proc : view->Procedures())
        if (proc.headerName == headerName) return view->Edit()->SendScintilla(
            QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(view->ProcOffsets().at(proc.ref)));
    return -1;
}

}  // namespace

class CodeViewTest : public QObject {
    Q_OBJECT

private slots:
    // Settings go to a file in the temporary directory, and every message box is answered Ok at
    // once, so no modal dialog stops the run.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        WorkbenchSettings::UseFile(m_dir.filePath("settings.ini"));
        SetUiHooks({[](const MessageRequest&) { return QMessageBox::Ok; }, {}, {}, {}});
    }

    // Each test function gets a fresh application and main frame at a fixed size; cleanup destroys
    // them again.
    void init() {
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
        m_frame->resize(900, 600);
    }

    void cleanup() {
        // The modified flag is cleared before the app is destroyed, so teardown runs as for an
        // unmodified program.
        m_app->m_bProgramModified = 0;
        m_app.reset();
    }

    // Which controls the control list offers, and which procedures each of them lists.
    void listsOfControlsAndProcedures_data() {
        // Each row gives the groups of one object's list, the control items expected in order, and
        // for each item the procedure names expected in its list.
        QTest::addColumn<std::vector<ProcGroup>>("groups");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QList<QStringList>>("procedures");
        QTest::newRow("only procedures found through calls")
            << std::vector<ProcGroup>{{Record(-1, "", "sub_00401000")}, {Record(-1, "", "sub_00402000")}}
            << QStringList{"通用"} << QList<QStringList>{{"sub_00401000", "sub_00402000"}};
        // Both groups have Command1, but only one item is offered, and it lists only the first
        // group's Click. GotFocus, from the second group, is not listed.
        QTest::newRow("one control name in two groups: the first group's procedures")
            << std::vector<ProcGroup>{{Record(0, "Command1", "Click")}, {Record(1, "Command1", "GotFocus")}}
            << QStringList{"Command1"} << QList<QStringList>{{"Click"}};
        // The called procedure in Text1's group moves to a 通用 item placed first; Text1 keeps only
        // Change, and List1 lists both of its handlers.
        QTest::newRow("a called procedure in a control's group lists under 通用 only")
            << std::vector<ProcGroup>{{Record(0, "Text1", "Change"), Record(-1, "", "sub_00403000")},
                                      {Record(2, "List1", "Click"), Record(2, "List1", "DblClick")}}
            << QStringList{"通用", "Text1", "List1"}
            << QList<QStringList>{{"sub_00403000"}, {"Change"}, {"Click", "DblClick"}};
        // One empty group gives an empty control list, so the loop in the test body never runs.
        QTest::newRow("no procedures") << std::vector<ProcGroup>{{}} << QStringList{} << QList<QStringList>{};
    }
    void listsOfControlsAndProcedures() {
        QFETCH(std::vector<ProcGroup>, groups);
        QFETCH(QStringList, controls);
        QFETCH(QList<QStringList>, procedures);
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(true, form)));
        ProcList list;
        list.objectIndex = form;
        list.groups = groups;
        m_app->Program()->m_codeLists = {list};

        CEventFrame* view = m_frame->OpenCodeView(form);
        QVERIFY(view);
        QCOMPARE(Items(view->ObjectCombo()), controls);
        for (int i = 0; i < controls.size(); ++i) {
            // Choosing a control item also chooses its first procedure. The header on the current
            // line is "[name]" for 通用 items and "[control.proc]" for others, e.g.
            // "[Text1.Change]".
            view->ObjectCombo()->setCurrentIndex(i);
            QCOMPARE(Items(view->ProcCombo()), procedures[i]);
            // The first procedure of the control is chosen: its header is the current line.
            const int line = view->View()->Edit()->CurrentLine();
            QCOMPARE(view->View()->Edit()->text(line).trimmed(),
                     "[" + (controls[i] == "通用" ? procedures[i][0] : controls[i] + "." + procedures[i][0]) + "]");
        }
    }

    void textIsEachProcedureUnderItsHeader_data() {
        QTest::addColumn<bool>("pcode");
        QTest::newRow("P-code") << true;
        QTest::newRow("native code") << false;
    }
    // Rebuilds the expected text from the program's own list: each record's header, CR LF, what
    // Shown gives for it, then CR LF. This is checked against the editor's text in full.
    void textIsEachProcedureUnderItsHeader() {
        QFETCH(bool, pcode);
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(pcode, form)));
        CEventFrame* view = m_frame->OpenCodeView(form);
        QVERIFY(view);
        const CVBProgram& program = *m_app->Program();
        QString expected;
        QStringList headers;
        // One ProcedureShowings over the single list decides which records show text and which
        // point back.
        const ProcedureShowings showings({&program.m_codeLists.at(0)});
        for (const ProcGroup& group : program.m_codeLists.at(0).groups)
            for (const ProcRecord& record : group) {
                headers << "[" + QString::fromStdString(ProcHeaderName(record)) + "]";
                expected += headers.back() + "\r\n" + Shown(showings, record, ListingText(program, record)) + "\r\n";
            }
        QCOMPARE(Text(view->View()), expected);
        if (pcode) {
            // The callee's real address comes from the built image, so Callee replaces the
            // placeholder 00401000 in the expected header.
            QCOMPARE(headers, (QStringList{"[Command1.Click]", "[sub_00401000]", "[Command1.GotFocus]", "[Command2.Click]"})
                                  .replaceInStrings("00401000", Callee(program)));
            // The P-code listing of Click's call includes a "Reference To" line.
            QVERIFY(expected.contains("Reference To"));
            // The two handlers of one procedure: listed once.
            QVERIFY(expected.contains("' handler of Command2.Click too\r\n\r\n[Command2.Click]\r\n"
                                      "' listed under [Command1.GotFocus]\r\n"));
        } else {
            QCOMPARE(headers, (QStringList{"[Command1.Click]", "[Command1.GotFocus]", "[Command2.Click]"}));
        }
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("代码 - Form1"));
        // The listing is read-only in both the P-code and the native case.
        QVERIFY(view->View()->Edit()->isReadOnly());
    }

    // The toolbar's toggle shows the same procedures as source, under the same headers and
    // lists, keeps the chosen procedure at the top, and goes back to the listing.
    void togglesBetweenListingAndSource() {
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(true, form)));
        CEventFrame* frame = m_frame->OpenCodeView(form);
        QVERIFY(frame && frame->SourceAction());
        const QString listing = Text(frame->View());
        const QStringList controls = Items(frame->ObjectCombo());
        // A procedure is chosen before the toggle so the test can check that the same one stays
        // current in source mode.
        QVERIFY(frame->SelectProcedure("Command1.GotFocus"));

        frame->SourceAction()->trigger();
        QVERIFY(frame->View()->ShowsSource());
        const CVBProgram& program = *m_app->Program();
        const std::vector<DecompiledProcedure> sources = DecompileList(program, program.m_codeLists.at(0));
        QString expected;
        const ProcedureShowings showings({&program.m_codeLists.at(0)});
        for (const DecompiledProcedure& p : sources) {
            const ProcRecord& record = program.m_codeLists.at(0).groups.at(p.group).at(p.record);
            expected += "[" + QString::fromStdString(ProcHeaderName(record)) + "]\r\n" +
                        Shown(showings, record, p.source + "\n") + "\r\n";
        }
        QCOMPARE(Text(frame->View()), expected);
        QVERIFY(expected.contains("Private Sub Command1_GotFocus()\r\n"));
        // The toggle also swaps the lexer, so source is coloured by CSourceLexer and the listing
        // by CListingLexer.
        QVERIFY(qobject_cast<CSourceLexer*>(frame->View()->Edit()->lexer()));
        QCOMPARE(Items(frame->ObjectCombo()), controls);
        QCOMPARE(frame->ProcCombo()->currentText(), QStringLiteral("GotFocus"));
        QCOMPARE(frame->View()->Edit()->CurrentLine(), HeaderLine(frame->View(), "Command1.GotFocus"));

        // A second trigger restores the listing text exactly as captured at the start, with the
        // same procedure still current.
        frame->SourceAction()->trigger();
        QVERIFY(!frame->View()->ShowsSource());
        QCOMPARE(Text(frame->View()), listing);
        QVERIFY(qobject_cast<CListingLexer*>(frame->View()->Edit()->lexer()));
        QCOMPARE(frame->View()->Edit()->CurrentLine(), HeaderLine(frame->View(), "Command1.GotFocus"));
    }

    void coloursOfSource() {
        struct Case {
            std::string line;
            std::vector<char> styles;
        };
        using S = CSourceLexer::Style;
        // run gives one style entry per byte of text, so cat of the runs has exactly the line's
        // length.
        auto run = [](std::string_view text, S style) { return std::vector<char>(text.size(), static_cast<char>(style)); };
        auto cat = [](std::initializer_list<std::vector<char>> parts) {
            std::vector<char> out;
            for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
            return out;
        };
        // The first case checks that a keyword after ' is comment. The second checks that doubled
        // quotes and an apostrophe inside quotes stay string. The third checks that Next after a
        // dot and the longer word Ifs are not keywords, while Me is.
        const std::vector<Case> cases = {
            {"If x Then ' If", cat({run("If", S::Keyword), run(" x ", S::Default), run("Then", S::Keyword),
                                    run(" ", S::Default), run("' If", S::Comment)})},
            {"s = \"a\"\"b' \" & End", cat({run("s = ", S::Default), run("\"a\"\"b' \"", S::String),
                                           run(" & ", S::Default), run("End", S::Keyword)})},
            {"Me.Next = Ifs", cat({run("Me", S::Keyword), run(".Next = Ifs", S::Default)})},
        };
        for (const Case& c : cases) {
            std::vector<char> styles;
            // The false argument styles the line as ordinary text; the true call below styles a
            // header line.
            CSourceLexer::StyleLine(c.line, false, styles);
            QCOMPARE(styles, c.styles);
        }
        std::vector<char> header;
        CSourceLexer::StyleLine("[Command1.Click]", true, header);
        // A header line is styled Header from its first byte to its last, brackets included.
        QCOMPARE(header, run("[Command1.Click]", S::Header));
    }

    void coloursOfAListing() {
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(true, form)));
        CEventView* view = m_frame->OpenCodeView(form)->View();
        QsciScintilla* edit = view->Edit();
        // Styles the whole document, from 0 to the end (-1), before any style is read, so
        // SCI_GETSTYLEAT sees final styles.
        edit->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        // The column is a byte offset added to the line's start position, so it counts bytes, not
        // characters.
        auto styleAt = [&](int line, int column) {
            const long at = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            return static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at + column)));
        };
        // The first instruction of Click: a call, with its annotation above it.
        const int header = HeaderLine(view, "Command1.Click");
        // Instruction lines begin with ':'; the scan from just below the header stops at Click's
        // first one.
        int instruction = header + 1;
        while (!edit->text(instruction).startsWith(':')) ++instruction;
        // The call's annotation takes the two lines above the instruction; the first of them
        // starts with '*'.
        QVERIFY(edit->text(instruction - 2).startsWith('*'));
        struct Expect {
            int line, column, style;
        };
        // Columns come from the listing's fixed layout constants. The mnemonic is probed one byte
        // in, and the description at its start and two bytes in.
        const Expect expected[] = {
            {header, 0, CListingLexer::Header},
            {header, 5, CListingLexer::Header},
            {instruction - 2, 0, CListingLexer::Annotation},
            {instruction - 1, static_cast<int>(edit->text(instruction - 1).indexOf('|')), CListingLexer::Annotation},
            {instruction, 0, CListingLexer::Address},
            {instruction, 8, CListingLexer::Address},
            {instruction, static_cast<int>(kListingBytesColumn), CListingLexer::Bytes},
            {instruction, static_cast<int>(kListingMnemonicColumn) + 1, CListingLexer::Keyword},
            {instruction, static_cast<int>(kListingDescriptionColumn), CListingLexer::Description},
            {instruction, static_cast<int>(kListingDescriptionColumn) + 2, CListingLexer::Description},
        };
        for (const Expect& e : expected)
            QVERIFY2(styleAt(e.line, e.column) == e.style,
                     qPrintable(QString("line %1 column %2: %3").arg(e.line).arg(e.column).arg(edit->text(e.line))));

        // Each style's colour is checked through the lexer's color(), not by reading pixels.
        const std::pair<int, QColor> colours[] = {
            {CListingLexer::Header, QColor(128, 128, 128)},   {CListingLexer::Address, QColor(127, 127, 127)},
            {CListingLexer::Description, QColor(0, 127, 0)}, {CListingLexer::Annotation, QColor(0, 0, 0)},
            {CListingLexer::Bytes, QColor(127, 0, 0)},        {CListingLexer::Keyword, QColor(0, 127, 127)},
        };
        for (const auto& [style, colour] : colours) QCOMPARE(view->Lexer()->color(style), colour);
        // Mnemonics are keywords as the table spells them, and only there.
        std::vector<char> styles;
        // Offsets: "litI4" is at 0, "LitI4x" at 6 and "LitI4" at 13 after the tabs. Only the exact
        // spelling at 13 is a keyword; a different case or a longer word stays Default.
        view->Lexer()->StyleLine("litI4\tLitI4x\tLitI4", false, styles);
        QCOMPARE(styles[0], char(CListingLexer::Default));
        QCOMPARE(styles[6], char(CListingLexer::Default));
        QCOMPARE(styles[13], char(CListingLexer::Keyword));
        // Whatever a line holds (names and strings come from the examined file), every
        // byte gets exactly one style.
        for (std::string_view line : {std::string_view(""), std::string_view(":"), std::string_view(" "),
                                      std::string_view(":0040\t ;"), std::string_view("\t*x"),
                                      std::string_view("\xE4\xB8\xAD:\xFF \x00;\x80", 9)}) {
            // The nine-byte case is built with its explicit length so its zero byte is kept. For
            // every case, StyleLine must give exactly one entry per byte.
            styles.clear();
            view->Lexer()->StyleLine(line, false, styles);
            QCOMPARE(styles.size(), line.size());
        }
    }

    void jumpsAndNavigationMoveTheCurrentLine() {
        uint32_t form = 0;
        // The window is shown because scrolling and SCI_LINESONSCREEN need a real viewport.
        CEventFrame* frame = ShowFormCodeView(form);
        QVERIFY(frame);
        CEventView* view = frame->View();
        CEditCtrl* edit = view->Edit();
        // The first item of the lists is chosen at once: "通用" and the called procedure.
        QCOMPARE(frame->ObjectCombo()->currentText(), QStringLiteral("通用"));
        // The first item is 通用, and its first procedure is the callee, so the view opens on the
        // callee's header at the top.
        const int callee = HeaderLine(view, frame->ProcCombo()->currentText());
        QCOMPARE(edit->CurrentLine(), callee);
        QCOMPARE(edit->firstVisibleLine(), callee);

        // The last handler's header is on screen lower down; choosing it brings it to the top.
        const int last = HeaderLine(view, "Command2.Click");
        // The Command2 header is already on the first screen, so the check below shows that
        // choosing it still scrolls it to the top line.
        QVERIFY(last > callee && last < callee + edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        frame->ObjectCombo()->setCurrentIndex(frame->ObjectCombo()->findText("Command2"));
        QCOMPARE(edit->firstVisibleLine(), last);
        QCOMPARE(edit->CurrentLine(), last);
        // The current line carries a marker, which moves with the current line.
        QCOMPARE(edit->markersAtLine(last) != 0, true);

        // One line up: the view and the marker move together; the old line is unmarked.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->firstVisibleLine(), last - 1);
        QCOMPARE(edit->CurrentLine(), last - 1);
        QCOMPARE(edit->markersAtLine(last), 0u);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->CurrentLine(), last);

        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int firstLine;
        };
        // end is the last line's index; End and Down put both the top line and the current line
        // there.
        const int end = edit->lines() - 1;
        const Step steps[] = {
            {Qt::Key_Home, Qt::NoModifier, 0},
            {Qt::Key_Up, Qt::NoModifier, 0},
            {Qt::Key_End, Qt::NoModifier, end},
            {Qt::Key_Down, Qt::NoModifier, end},  // at the end a step down changes nothing
            {Qt::Key_Tab, Qt::ShiftModifier, 0},
            {Qt::Key_Tab, Qt::NoModifier, std::min(end, int(edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) - 1)},
        };
        for (const Step& step : steps) {
            QTest::keyClick(edit, step.key, step.modifiers);
            QCOMPARE(edit->firstVisibleLine(), step.firstLine);
            QCOMPARE(edit->CurrentLine(), step.firstLine);
        }

        // OpenCodeView with a procedure name activates the open view and jumps there.
        QCOMPARE(m_frame->OpenCodeView(form, "Command1.GotFocus"), frame);
        QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(edit->firstVisibleLine(), HeaderLine(view, "Command1.GotFocus"));
        QCOMPARE(frame->ObjectCombo()->currentText(), QStringLiteral("Command1"));
        QCOMPARE(frame->ProcCombo()->currentText(), QStringLiteral("GotFocus"));
        // A name the object does not have leaves the view where it was.
        QCOMPARE(m_frame->OpenCodeView(form, "Command9.Click"), frame);
        QCOMPARE(edit->firstVisibleLine(), HeaderLine(view, "Command1.GotFocus"));
    }

    // F3, Ctrl+F3 and Enter in the find box search the listing from the current line,
    // ignoring case and wrapping at either end; the line found becomes the current line.
    void findInTheListingMovesTheCurrentLine() {
        QStringList messages;
        // The hook records each message text and answers Ok, so a failed search can be checked
        // without a dialog.
        SetUiHooks({[&](const MessageRequest& request) {
                        messages << request.text;
                        return QMessageBox::Ok;
                    },
                    {}, {}, {}});
        uint32_t form = 0;
        CEventFrame* frame = ShowFormCodeView(form);
        QVERIFY(frame);
        CEventView* view = frame->View();
        CEditCtrl* edit = view->Edit();
        // OnIdle updates the actions' enabled state, which the check below reads.
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_FIND_NEXT)->isEnabled());
        const int first = HeaderLine(view, "Command1.Click"), last = HeaderLine(view, "Command2.Click");
        // The view opens on the callee's header, which lies between the two Click headers.
        QVERIFY(edit->CurrentLine() > first && edit->CurrentLine() < last);  // the called procedure

        // Upper case proves the search ignores case. Searching forward from the callee, the first
        // match is the Command2.Click header.
        frame->FindBox()->setEditText("CLICK]");
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(edit->CurrentLine(), last);
        // A found line shows in the middle of the view, with what leads to it above.
        const int half = static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) / 2;
        QVERIFY(half > 0);
        QCOMPARE(edit->firstVisibleLine(), std::max(0, last - half));
        QVERIFY(edit->markersAtLine(last) != 0);
        // Forward from the last match wraps to the top and finds Command1.Click; backward from the
        // first wraps to the bottom.
        m_frame->Action(ID_FIND_NEXT)->trigger();  // past the end: from the top
        QCOMPARE(edit->CurrentLine(), first);
        m_frame->Action(ID_FIND_PREVIOUS)->trigger();  // before the start: from the bottom
        QCOMPARE(edit->CurrentLine(), last);
        // Enter goes on the way the last command went: backward.
        QTest::keyClick(frame->FindBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(edit->CurrentLine(), first);
        QVERIFY(messages.isEmpty());

        // A text held only by the current line finds that line again.
        frame->FindBox()->setEditText("command2.");
        // Lower case again; after two searches forward the current line is the Command2.Click
        // header.
        m_frame->Action(ID_FIND_NEXT)->trigger();
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(edit->CurrentLine(), last);

        frame->FindBox()->setEditText("no such text");
        // A miss shows one message and leaves the current line where it was.
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(messages, QStringList{QStringLiteral("搜索的字符串没找到!")});
        QCOMPARE(edit->CurrentLine(), last);
        // The recording hook captures the local messages list by reference, so it is swapped back
        // before that list goes out of scope.
        SetUiHooks({[](const MessageRequest&) { return QMessageBox::Ok; }, {}, {}, {}});
    }

    void typingChangesNothing() {
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(true, form)));
        CEditCtrl* edit = m_frame->OpenCodeView(form)->View()->Edit();
        const QString before = edit->text();
        // Letters, Return, Backspace, Delete, Space, Ctrl+V and Ctrl+X all leave the text the same
        // and the modified flag unset.
        QTest::keyClicks(edit, "abc");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space})
            QTest::keyClick(edit, key);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(edit->text(), before);
        QVERIFY(!edit->isModified());
    }

    // The menu's and toolbar's copy takes the listing's selection; the keys go to a focused edit box first.
    void menuCopyTakesTheActiveViewsSelection() {
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(true, form)));
        CEditCtrl* edit = m_frame->OpenCodeView(form)->View()->Edit();
        QAction* copy = m_frame->Action(ID_EDIT_COPY);
        m_app->OnIdle();
        QVERIFY(!copy->isEnabled());
        edit->setSelection(0, 0, 0, 5);
        m_app->OnIdle();
        QVERIFY(copy->isEnabled());
        // The read-only view keeps cut, paste and undo disabled even while there is a selection.
        for (int id : {ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO}) QVERIFY(!m_frame->Action(id)->isEnabled());
        // The clipboard is emptied first, so equal text afterwards shows the copy wrote it.
        QApplication::clipboard()->clear();
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), edit->selectedText());
        QVERIFY(!QApplication::clipboard()->text().isEmpty());

        // A focused line edit takes the key's copy; the menu's still goes to the view.
        auto* line = new QLineEdit("Caption1", m_frame->PropertyBar());
        line->show();
        m_frame->activateWindow();
        line->setFocus();
        // Focus arrives asynchronously after activation, so the test waits before it selects and
        // copies.
        QVERIFY(QTest::qWaitFor([&] { return line->hasFocus(); }));
        line->setSelection(0, 7);
        // The accelerator's copy goes to the focused line edit: characters 0 to 6 of "Caption1"
        // give "Caption".
        m_frame->EditAccelerator(ID_EDIT_COPY)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Caption"));
        // The menu action still copies the view's selection, whatever widget has focus.
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), edit->selectedText());
    }

    void withoutItsProgressBarTheViewStaysEmpty() {
        uint32_t form = 0;
        QVERIFY(OpenSynthetic(FormProgram(true, form)));
        // The progress bar is removed only while the view opens and is restored right away, so
        // later tests open views normally.
        CStatusProgressCtrl::SetMainWindow(nullptr);
        CEventFrame* view = m_frame->OpenCodeView(form);
        CStatusProgressCtrl::SetMainWindow(m_frame);
        QVERIFY(view);
        // Without it the view opens empty and read-only, with no control items and a title without
        // the object name; typing still adds nothing.
        QVERIFY(view->View()->Edit()->text().isEmpty());
        QVERIFY(view->View()->Edit()->isReadOnly());
        QCOMPARE(view->ObjectCombo()->count(), 0);
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("代码"));
        QTest::keyClicks(view->View()->Edit(), "abc");
        QVERIFY(view->View()->Edit()->text().isEmpty());
    }

    // Two frames' lists have ids of their own; closing the program closes the views.
    void framesHaveListIdsOfTheirOwn() {
        // FindSample returns null when the corpus is absent, and the test is then skipped instead
        // of failing.
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        // OpenProgram returns 1 on success, as every open in this file checks.
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        const auto& lists = m_app->Program()->m_codeLists;
        QVERIFY(lists.size() >= 2);
        CEventFrame* first = m_frame->OpenCodeView(lists[0].objectIndex);
        CEventFrame* second = m_frame->OpenCodeView(lists[1].objectIndex);
        QVERIFY(first && second && first != second);
        // Each new frame's combo ids are one above the previous frame's, and each frame's
        // procedure combo id is its object combo id plus 200.
        QCOMPARE(second->m_nObjectComboId, first->m_nObjectComboId + 1);
        QCOMPARE(second->m_nProcComboId, first->m_nProcComboId + 1);
        QCOMPARE(first->m_nProcComboId - first->m_nObjectComboId, 200);
        QVERIFY(first->ObjectCombo()->objectName() != second->ObjectCombo()->objectName());
        // Closing the program also closes every sub-window, code views included.
        QCOMPARE(m_frame->CloseProgram(), 1);
        QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
    }

    // Coming back to a code window selects the control chosen in the property window.
    void activationFollowsThePropertyWindow() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        // The path is root, then first folder, then first object; the check below shows the node
        // stands for an object with code.
        QTreeWidgetItem* node = m_frame->ProjectTree()->Tree()->topLevelItem(0)->child(0)->child(0);
        QVERIFY(CProjectTreeBar::ObjectIndexOf(node) != kNoCodeObject);
        // Emitting the tree's double-click opens the object's code view, which becomes the active
        // sub-window.
        emit m_frame->ProjectTree()->Tree()->itemDoubleClicked(node, 0);
        CEventFrame* view = qobject_cast<CEventFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(view);
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), "代码 - " + node->text(0));
        // Opening the string view deactivates the code view, so the reactivation below is what
        // makes it follow the property window.
        m_frame->OpenOrActivateView(ViewKind::String);

        // A control of the object with handlers, other than the one the code window shows.
        m_frame->ProjectTree()->Tree()->setCurrentItem(node);
        QComboBox* objects = m_frame->PropertyBar()->ObjectCombo();
        QString wanted;
        // Walks the property bar's controls until a group has a handler (index != -1) for a
        // control other than the one the code view shows.
        for (int i = 0; i < objects->count() && wanted.isEmpty(); ++i) {
            objects->setCurrentIndex(i);
            const ProcGroup* group = m_frame->PropertyBar()->SelectedRecords().group;
            for (const ProcRecord& record : group ? *group : ProcGroup{})
                if (record.index != -1 && QString::fromStdString(record.controlName) != view->ObjectCombo()->currentText()) {
                    wanted = QString::fromStdString(record.controlName);
                    break;
                }
        }
        QVERIFY(!wanted.isEmpty());
        // Reactivating the code view's sub-window makes it choose the property bar's control, with
        // that control's procedure header on the current line.
        m_frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        QCOMPARE(view->ObjectCombo()->currentText(), wanted);
        QCOMPARE(view->View()->Edit()->text(view->View()->Edit()->CurrentLine()).trimmed(),
                 "[" + wanted + "." + view->ProcCombo()->currentText() + "]");

        // In events mode the code view shows each handler as it is chosen in the grid.
        QString control, handler;
        // Picks a control's second handler, so that choosing it in the grid changes the code
        // view's procedure to something other than the first one.
        for (int i = 0; i < objects->count() && handler.isEmpty(); ++i) {
            objects->setCurrentIndex(i);
            const ProcGroup* group = m_frame->PropertyBar()->SelectedRecords().group;
            int handlers = 0;
            for (const ProcRecord& record : group ? *group : ProcGroup{})
                if (record.index != -1 && ++handlers == 2) {
                    control = QString::fromStdString(record.controlName);
                    handler = QString::fromStdString(record.procName);
                }
        }
        QVERIFY(!handler.isEmpty());
        // In events mode the grid lists handlers, and FindRow locates the chosen handler's row by
        // name.
        m_frame->PropertyBar()->ToolbarAction(ID_PROPERTY_MODE_EVENTS)->trigger();
        CPropertyGrid* grid = m_frame->PropertyBar()->Grid();
        const QModelIndex row = grid->FindRow(handler);
        QVERIFY(row.isValid());
        // Setting the grid's current row alone moves the code view to that handler's header, with
        // no reactivation.
        grid->View()->setCurrentIndex(row);
        QCOMPARE(view->ObjectCombo()->currentText(), control);
        QCOMPARE(view->ProcCombo()->currentText(), handler);
        QCOMPARE(view->View()->Edit()->text(view->View()->Edit()->CurrentLine()).trimmed(), "[" + control + "." + handler + "]");
    }

    // Modules get a folder after the form-like objects' folders and open a code view with
    // "通用" as the only control item; the root shows the project summary in the grid's place.
    // The components' type libraries in the configured folders are read at open, so that
    // calls through their interfaces are named in the listing and the source.
    void componentsFromTheTypeLibraryPath() {
        const test::CorpusSample* sample = FindSample("pc-simpleftp");
        const test::CorpusSample* library = FindSample("tlb-mscomctl");
        if (!sample || !library) QSKIP("corpus not found");
        // The search path is set only for the open and cleared right after, because settings
        // persist in the settings file shared by every test.
        WorkbenchSettings::SetValue(kTypeLibSearchPathKey, QString::fromStdString(library->file.parent_path().string()));
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        WorkbenchSettings::SetValue(kTypeLibSearchPathKey, QString());
        // Reading the type library during the open fills the component interfaces of the program.
        QVERIFY(!m_app->Program()->m_componentInterfaces.empty());
    }

    void modulesInTheTreeAndTheProjectSummary() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        QTreeWidget* tree = m_frame->ProjectTree()->Tree();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QStringList folders;
        for (int i = 0; i < root->childCount(); ++i) folders << root->child(i)->text(0);
        // The three folders come in this order, with modules after the form-like objects' folders.
        QCOMPARE(folders, QStringList({"窗体", "用户控件", "模块"}));
        QTreeWidgetItem* modules = root->child(2);
        QStringList names;
        for (int i = 0; i < modules->childCount(); ++i) names << modules->child(i)->text(0);
        QCOMPARE(names, QStringList({"General", "LibraryFx", "bin"}));

        QTreeWidgetItem* general = modules->child(0);
        emit tree->itemDoubleClicked(general, 0);
        auto* view = qobject_cast<CEventFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(view);
        QCOMPARE(Items(view->ObjectCombo()), QStringList({"通用"}));
        QCOMPARE(view->ProcCombo()->count(), 10);  // General.bas has ten procedures
        // Instruction lines begin with ':', so a line break followed by ':' shows the listings are
        // present.
        QVERIFY(view->View()->Edit()->text().contains("\r\n:"));  // each with its listing

        CPropertyBar* bar = m_frame->PropertyBar();
        // Selecting the root shows the summary and hides the grid; the values checked are the
        // sample's project data.
        tree->setCurrentItem(root);
        QVERIFY(bar->Summary()->isVisibleTo(bar));
        QVERIFY(!bar->Grid()->isVisibleTo(bar));
        QCOMPARE(bar->Summary()->ValueOf("工程名称"), QString("floppyForensics"));
        QCOMPARE(bar->Summary()->ValueOf("启动对象"), QString("MDIForm1"));
        QCOMPARE(bar->Summary()->ValueOf("编译方式"), QString("P-Code"));
        QCOMPARE(bar->Summary()->ValueOf("模块"), QString("3"));
        QCOMPARE(bar->Summary()->ValueOf("对象"), QString("9"));
        QCOMPARE(bar->Summary()->ValueOf("运行库"), QString("MSVBVM60.DLL"));

        // A module has no controls: the object list stays empty and the summary goes.
        tree->setCurrentItem(general);
        QVERIFY(!bar->Summary()->isVisibleTo(bar));
        QCOMPARE(bar->ObjectCombo()->count(), 0);
        // The root is selected again before closing, so the test can check that closing hides the
        // summary and clears its items.
        tree->setCurrentItem(root);
        QCOMPARE(m_frame->CloseProgram(), 1);
        QVERIFY(!bar->Summary()->isVisibleTo(bar));
        QCOMPARE(bar->Summary()->topLevelItemCount(), 0);
    }

    void printsEveryPage() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        CEventFrame* view = m_frame->OpenCodeView(m_app->Program()->m_codeLists.at(0).objectIndex);
        QVERIFY(view);
        // OnIdle updates the print action's state before the check.
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_FILE_PRINT)->isEnabled());
        // CreatePrinter gives a printer the view can draw to; it is set to write a PDF into the
        // temporary directory.
        std::unique_ptr<QPrinter> printer = view->CreatePrinter();
        printer->setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_dir.filePath("listing.pdf");
        printer->setOutputFileName(pdf);
        QVERIFY(view->PrintTo(*printer));
        printer.reset();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The object's listing runs to many pages.
        QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ") +
                    bytes.count("/Type /Page/") > 2);
        // A printer of another kind draws nothing.
        QPrinter plain;
        // A default QPrinter is not of the kind CreatePrinter gives, so PrintTo returns false.
        QVERIFY(!view->PrintTo(plain));
    }

private:
    bool OpenSynthetic(const test::Bytes& bytes) {
        // The shared counter gives each written image its own file name, so opening a second
        // program never overwrites a file already open.
        const QString path = m_dir.filePath(QString("synthetic-%1.exe").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        // Returns true only when OpenProgram reports 1; a file that cannot be written returns
        // false before any open.
        return m_app->OpenProgram(path) == 1;
    }

    // The synthetic form program opened, with its form's code view in the shown main window.
    CEventFrame* ShowFormCodeView(uint32_t& form) {
        // Shows the main window and waits until it is exposed, because the jump and find tests
        // need real scrolling; returns null if either step fails.
        if (!OpenSynthetic(FormProgram(true, form))) return nullptr;
        m_frame->show();
        CEventFrame* frame = m_frame->OpenCodeView(form);
        return frame && QTest::qWaitForWindowExposed(m_frame) ? frame : nullptr;
    }

    QString Copy(const test::CorpusSample& sample) {
        // The numbered name keeps two copies of one sample in a run apart.
        const QString target = m_dir.filePath(QString("%1-%2").arg(++m_files).arg(QString::fromStdString(sample.file.filename().string())));
        if (!QFile::copy(QString::fromStdString(sample.file.string()), target)) return {};
        // Owner read and write are set on the copy, whatever permissions the corpus file has. On a
        // failed copy an empty path is returned and OpenProgram gets it.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Searches the corpus list by exact name and returns null when there is no match.
    static const test::CorpusSample* FindSample(const std::string& name) {
        for (const auto& sample : test::CorpusSamples())
            if (sample.name == name) return &sample;
        return nullptr;
    }

    // The address part of the called procedure's name in the synthetic program.
    static QString Callee(const CVBProgram& program) {
        // Takes the first record with index -1 in the first group; mid(4) drops the "sub_" prefix,
        // so "sub_00401000" gives "00401000". Returns empty when no record has index -1.
        for (const ProcRecord& record : program.m_codeLists.at(0).groups.at(0))
            if (record.index == -1) return QString::fromStdString(record.procName).mid(4);
        return {};
    }

    // The temporary directory holds the settings file, the synthetic images, the corpus copies and
    // the PDF, and it is removed with the test object.
    QTemporaryDir m_dir;
    // One counter serves both OpenSynthetic and Copy, so their file names never repeat within a
    // run.
    int m_files = 0;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
};

QTEST_MAIN(CodeViewTest)
#include "CodeViewTest.moc"
