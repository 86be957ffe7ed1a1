/*
 * Implements the global search bar. Search starts a ProgramSearch over the open program, and a
 * zero-interval timer then calls OnStep. OnStep runs one step, appends the new hits to m_hits and
 * as rows to the tree, and updates the status label until the search has nothing more to do.
 * m_hits and the tree's top-level rows stay in the same order, so OpenHit can use a row number as
 * an index into m_hits. Stop ends the timer and releases the search after showing a last status. A
 * change, modification or close of the program drops both the search and its results.
 */
#include "workbench/GlobalSearch.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QMdiArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/FormCode.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "workbench/CodeView.h"
#include "workbench/MainFrame.h"
#include "workbench/VBEditorApp.h"

namespace qm {

namespace {

// The order matches the header labels set in the constructor.
enum Column { KindColumn, WhereColumn, TextColumn };

// Control, and any value the switch does not list, gets the control text.
QString KindText(SearchHitKind kind) {
    switch (kind) {
    case SearchHitKind::Listing: return CGlobalSearchBar::tr("代码");
    case SearchHitKind::Source: return CGlobalSearchBar::tr("源代码");
    case SearchHitKind::String: return CGlobalSearchBar::tr("字符串");
    case SearchHitKind::Control: break;
    }
    return CGlobalSearchBar::tr("控件");
}

}  // namespace

CGlobalSearchBar::CGlobalSearchBar(CVBEditorApp& app, QWidget* parent)
    : QDockWidget(tr("全局搜索"), parent), m_app(app) {
    setObjectName(QStringLiteral("GlobalSearch"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    m_pBox = new QLineEdit(body);
    m_pBox->setPlaceholderText(tr("在代码、源代码、字符串、控件名和标题中搜索"));
    m_pBox->setClearButtonEnabled(true);
    m_pStatus = new QLabel(body);
    row->addWidget(m_pBox, 1);
    row->addWidget(m_pStatus);
    layout->addLayout(row);
    m_pResults = new QTreeWidget(body);
    m_pResults->setRootIsDecorated(false);
    m_pResults->setUniformRowHeights(true);
    m_pResults->setHeaderLabels({tr("类型"), tr("位置"), tr("内容")});
    m_pResults->header()->setStretchLastSection(true);
    m_pResults->setColumnWidth(KindColumn, 70);
    m_pResults->setColumnWidth(WhereColumn, 260);
    layout->addWidget(m_pResults, 1);
    setWidget(body);

    // Enter searches for the box's text. An empty text only clears the results and the status.
    connect(m_pBox, &QLineEdit::returnPressed, this, [this] { Search(m_pBox->text()); });
    // Down leaves the box for the results, so that the keyboard alone reaches every row.
    new QShortcut(
        QKeySequence(Qt::Key_Down), m_pBox, this,
        [this] {
            // With no results, Down does nothing. Otherwise the first row becomes current when
            // none is, so the keyboard always lands on a row.
            if (m_pResults->topLevelItemCount() == 0) return;
            if (!m_pResults->currentItem()) m_pResults->setCurrentItem(m_pResults->topLevelItem(0));
            m_pResults->setFocus(Qt::ShortcutFocusReason);
        },
        Qt::WidgetShortcut);
    connect(m_pResults, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenHit(m_pResults->indexOfTopLevelItem(item)); });
    // A zero interval fires once the event queue is empty, so each step runs between user events.
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &CGlobalSearchBar::OnStep);
    // What was found belongs to the program as it was searched.
    const auto drop = [this] {
        Stop();
        m_hits.clear();
        m_pResults->clear();
        m_pStatus->clear();
    };
    connect(&app, &CVBEditorApp::ProgramClosing, this, drop);
    connect(&app, &CVBEditorApp::ProgramChanged, this, drop);
    connect(&app, &CVBEditorApp::ProgramModified, this, drop);
}

CGlobalSearchBar::~CGlobalSearchBar() = default;

void CGlobalSearchBar::Activate() {
    show();
    raise();
    m_pBox->setFocus(Qt::ShortcutFocusReason);
    m_pBox->selectAll();
}

void CGlobalSearchBar::Search(const QString& text) {
    // A search that is still running is stopped, and its results are cleared before the new one
    // starts.
    Stop();
    m_hits.clear();
    m_pResults->clear();
    const CVBProgram* program = m_app.Program();
    if (!program || text.isEmpty()) {
        m_pStatus->clear();
        return;
    }
    // The text is searched as UTF-8, together with the project notes.
    m_pSearch = std::make_unique<ProgramSearch>(*program, text.toStdString(), m_app.Notes());
    // The status is shown before the first step, so the label shows zero parts done.
    ShowStatus();
    m_stepTimer.start();
}

void CGlobalSearchBar::OnStep() {
    if (!m_pSearch) return;
    // Only the hits that this step added become new rows.
    const size_t first = m_hits.size();
    const bool more = m_pSearch->Step(m_hits);
    QList<QTreeWidgetItem*> items;
    for (size_t i = first; i < m_hits.size(); ++i)
        items << new QTreeWidgetItem(
            {KindText(m_hits[i].kind), QString::fromStdString(m_hits[i].where),
             QString::fromStdString(m_hits[i].text).replace(QLatin1Char('\t'), QLatin1Char(' '))});
    m_pResults->addTopLevelItems(items);
    ShowStatus();
    // After the last step, Stop shows the final count and releases the search.
    if (!more) Stop();
}

void CGlobalSearchBar::Stop() {
    m_stepTimer.stop();
    if (m_pSearch) {
        // The final status is shown before the reset, because ShowStatus needs the search.
        ShowStatus();
        m_pSearch.reset();
    }
}

void CGlobalSearchBar::ShowStatus() {
    if (!m_pSearch) return;
    // The search counts as done when every part has been searched or when the hit limit has been
    // reached.
    const bool done = m_pSearch->PartsDone() >= m_pSearch->Parts() || m_pSearch->Full();
    QString status = done ? tr("找到 %1 处").arg(m_hits.size())
                          : tr("正在搜索 (%1/%2), 已找到 %3 处")
                                .arg(m_pSearch->PartsDone())
                                .arg(m_pSearch->Parts())
                                .arg(m_hits.size());
    // When the limit is reached, the label adds that only the first kMaxHits hits are listed.
    if (m_pSearch->Full()) status += tr(", 只列出前 %1 处").arg(ProgramSearch::kMaxHits);
    m_pStatus->setText(status);
}

bool CGlobalSearchBar::OpenHit(int row) {
    CMainFrame* main = m_app.MainFrame();
    const CVBProgram* program = m_app.Program();
    // A row outside m_hits, or a missing main frame or program, opens nothing.
    if (!main || !program || row < 0 || static_cast<size_t>(row) >= m_hits.size()) return false;
    const SearchHit& hit = m_hits[static_cast<size_t>(row)];
    switch (hit.kind) {
    case SearchHitKind::String: return main->ShowString(hit.stringKey);
    case SearchHitKind::Control: {
        // The control in its object's code view, when the object has code.
        const std::vector<int32_t> lists = FormProcLists(*program);
        // A form with no procedure list has no code view to open.
        if (hit.form >= lists.size() || lists[hit.form] == kNoProcList) return false;
        // The current place is recorded before opening, so that navigation can go back to it.
        main->Navigation().Record(main->CurrentPlace());
        CEventFrame* frame = main->OpenCodeView(program->m_codeLists[static_cast<size_t>(lists[hit.form])].objectIndex);
        const ControlList& controls = program->m_forms[hit.form];
        // With no usable control record, the result is only whether the code view opened.
        if (!frame || hit.control == 0 || hit.control >= controls.size() || controls[hit.control].empty()) return frame;
        return frame->SelectControl(
            QString::fromStdString(program->ToUtf8(ControlRecordName(program->FileCopy(), controls[hit.control]))));
    }
    case SearchHitKind::Listing:
    case SearchHitKind::Source: break;
    }
    main->Navigation().Record(main->CurrentPlace());
    CEventFrame* frame = main->OpenCodeView(hit.objectIndex);
    if (!frame) return false;
    const bool source = hit.kind == SearchHitKind::Source;
    // Switching the view means checking the source action. The mode is tested again because the
    // switch may not take effect.
    if (frame->View()->ShowsSource() != source) frame->SourceAction()->setChecked(source);
    if (frame->View()->ShowsSource() != source || !frame->SelectProcedure(QString::fromStdString(hit.procedure)))
        return false;
    CEditCtrl* edit = frame->View()->Edit();
    // The hit's line is found by its text. When no line is found, the result is false.
    const int line = edit->FindLine(QString::fromStdString(hit.text), true);
    return line >= 0 && edit->GoToLine(line, true);
}

}  // namespace qm
