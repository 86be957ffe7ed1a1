/*
 * Shows what is selected in the project tree. OnSelectItem either shows the project summary for
 * the root, hashing the file once, or fills the object combo with a form's controls. Each combo
 * line is remembered in m_items with its form, control, procedure list and handler group. A change
 * of combo line or of mode emits ObjectSelected, and FillPropertyGrid answers it by showing the
 * control's properties or its event handlers. The program is fetched through the m_program
 * callback on each use; the client has no layout, so Layout places the combo, toolbar, grid and
 * summary by hand.
 */
#include "workbench/PropertyBar.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QPainter>
#include <cstdint>
#include <utility>

#include "analysis/FormCode.h"
#include "analysis/OpenSequence.h"
#include "analysis/ProjectObjects.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "workbench/CommandIds.h"
#include "workbench/CommandTable.h"
#include "workbench/ControlRecordText.h"
#include "workbench/Icons.h"
#include "workbench/ProjectSummaryView.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/QtText.h"

namespace qm {

namespace {

// Drop-down height in pixels, divided by the font height to get the number of visible rows; a
// 16-pixel font gives 12 rows.
constexpr int kComboDropHeight = 200;

struct ToolbarButton {
    int id;
    IconId icon;
};

// An id of 0 stands for a separator; every other id becomes a checkable action stored in
// m_actions.
constexpr ToolbarButton kToolbarButtons[] = {
    {ID_PROPERTY_CATEGORIZED, IconId::Categorized},
    {ID_PROPERTY_ALPHABETIC, IconId::Alphabetic},
    {0, IconId::App},
    {ID_PROPERTY_MODE_PROPERTIES, IconId::PropertiesMode},
    {ID_PROPERTY_MODE_EVENTS, IconId::EventsMode},
};

// The position of the first group of the procedure list with a handler of the control number.
int32_t FindGroup(const ProcList& procedures, uint32_t number) {
    for (size_t g = 0; g < procedures.groups.size(); ++g)
        for (const ProcRecord& record : procedures.groups[g])
            if (record.index >= 0 && static_cast<uint32_t>(record.index) == number) return static_cast<int32_t>(g);
    return -1;
}

template <typename T>
const T* At(const std::vector<T>& items, int64_t index) {
    // A bounds-checked lookup: a negative or past-the-end index gives null instead of touching the
    // vector.
    return index >= 0 && static_cast<uint64_t>(index) < items.size() ? &items[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// Lays the bar out on every resize and frames the grid's area.
class CPropertyBarClient : public QWidget {
public:
    CPropertyBarClient(CPropertyBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar) {}

protected:
    // Every resize of the client lays the children out again through the bar.
    void resizeEvent(QResizeEvent*) override { m_bar.Layout(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QRect grid = m_bar.m_pGrid->geometry();
        painter.fillRect(grid, Qt::white);
        painter.setPen(palette().color(QPalette::Dark));
        // The frame lies one pixel outside the grid on the left and top, matching the one-pixel
        // inset Layout gives the grid.
        painter.drawRect(grid.adjusted(-1, -1, 0, 0));
    }

private:
    CPropertyBar& m_bar;
};

CPropertyBar::CPropertyBar(const AnalysisSettings& settings, ProgramSource program, QWidget* parent)
    : QDockWidget(tr("属性"), parent), m_settings(settings), m_program(std::move(program)) {
    setObjectName("108");
    m_pClient = new CPropertyBarClient(*this, this);
    m_pCombo = new QComboBox(m_pClient);
    m_pCombo->setObjectName("110");
    m_pCombo->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // qMax keeps the division safe if the font height is zero.
    m_pCombo->setMaxVisibleItems(kComboDropHeight / qMax(1, m_pCombo->fontMetrics().height()));

    m_pGrid = new CPropertyGrid(m_pClient);
    m_pGrid->setObjectName("2");
    // The grid and the summary start hidden; a selection decides which of them to show.
    m_pGrid->hide();
    m_pSummary = new CProjectSummaryView(m_pClient);
    m_pSummary->hide();

    m_pToolbar = new QToolBar(m_pClient);
    m_pToolbar->setObjectName("157");
    m_pToolbar->setMovable(false);
    m_pToolbar->setFloatable(false);
    m_pToolbar->setIconSize(QSize(16, 16));
    m_pToolbar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    for (const ToolbarButton& button : kToolbarButtons) {
        if (button.id == 0) {
            m_pToolbar->addSeparator();
            continue;
        }
        QAction* action = m_pToolbar->addAction(Icon(button.icon), ToolTipText(button.id));
        action->setStatusTip(StatusText(button.id));
        action->setCheckable(true);
        // Keyed by command id, so the connects below and UpdateToolbar can look the actions up.
        m_actions[button.id] = action;
    }
    connect(m_actions[ID_PROPERTY_CATEGORIZED], &QAction::triggered, this, [this] { SetAlphabetical(false); });
    connect(m_actions[ID_PROPERTY_ALPHABETIC], &QAction::triggered, this, [this] { SetAlphabetical(true); });
    // Mode 1 shows properties and 0 shows events; a change redraws through ObjectSelected.
    connect(m_actions[ID_PROPERTY_MODE_PROPERTIES], &QAction::triggered, this, [this] { SetPropertyMode(1); });
    connect(m_actions[ID_PROPERTY_MODE_EVENTS], &QAction::triggered, this, [this] { SetPropertyMode(0); });
    // Combo changes and mode changes both reach FillPropertyGrid through the ObjectSelected
    // signal.
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this] { emit ObjectSelected(); });
    connect(this, &CPropertyBar::ObjectSelected, this, &CPropertyBar::FillPropertyGrid);
    connect(m_pGrid, &CPropertyGrid::PictureButtonClicked, this, &CPropertyBar::PictureButtonClicked);
    connect(m_pGrid, &CPropertyGrid::PictureItemSelected, this, &CPropertyBar::PictureItemSelected);
    connect(m_pGrid, &CPropertyGrid::EventButtonClicked, this, &CPropertyBar::EventButtonClicked);

    setWidget(m_pClient);
    // The object list, the toolbar and a few rows of the grid stay in sight (the client has
    // no layout, so nothing else stops the bar from shrinking to its title); the grid's
    // description gives way to its rows where the room is short.
    m_pClient->setMinimumSize(kMinimumBarWidth, m_pCombo->sizeHint().height() + m_pToolbar->sizeHint().height() +
                                                    4 * m_pGrid->fontMetrics().height());
    UpdateToolbar();
    Layout();
}

QAction* CPropertyBar::ToolbarAction(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CPropertyBar::Layout() {
    const int w = m_pClient->width();
    const int h = m_pClient->height();
    const int c = m_pCombo->sizeHint().height();
    const int t = m_pToolbar->sizeHint().height();
    m_pCombo->setGeometry(0, 0, w, c);
    m_pToolbar->setGeometry(0, c, w, t);
    // The grid sits one pixel inside on each side, below the combo and the toolbar, with its size
    // floored at zero; a 200x300 client with a 22-pixel combo and a 26-pixel toolbar puts the grid
    // at 1,49, sized 198x250.
    m_pGrid->setGeometry(1, c + t + 1, qMax(0, w - 2), qMax(0, h - c - t - 2));
    // The summary takes the grid's rectangle.
    m_pSummary->setGeometry(m_pGrid->geometry());
    m_pClient->update();
}

void CPropertyBar::SetPropertyMode(int mode) {
    m_bPropertyMode = mode;
    emit ObjectSelected();
}

void CPropertyBar::SetAlphabetical(bool alphabetical) {
    m_bAlphabetical = alphabetical;
    // Only the sort order changes; the grid is not refilled.
    m_pGrid->Model()->SetAlphabetical(alphabetical);
    UpdateToolbar();
}

void CPropertyBar::ClearPropertyWindow() {
    // Signals are blocked so that clearing the combo does not emit ObjectSelected against stale
    // m_items.
    m_pCombo->blockSignals(true);
    m_pCombo->clear();
    m_pCombo->blockSignals(false);
    m_items.clear();
    m_pGrid->Model()->Clear();
    m_pGrid->hide();
    m_pSummary->clear();
    m_pSummary->hide();
}

void CPropertyBar::FocusContent() {
    show();
    raise();
    // Focus goes to the grid or the summary, whichever is shown, and otherwise to the combo.
    if (m_pGrid->isVisibleTo(this))
        m_pGrid->View()->setFocus(Qt::ShortcutFocusReason);
    else if (m_pSummary->isVisibleTo(this))
        m_pSummary->setFocus(Qt::ShortcutFocusReason);
    else
        m_pCombo->setFocus(Qt::ShortcutFocusReason);
}

void CPropertyBar::ReleaseProgram() {
    ClearPropertyWindow();
    // Clearing the hash makes the next root selection compute it afresh.
    m_formProcLists.clear();
    m_strSha256.clear();
}

void CPropertyBar::FillPropertyGrid() {
    const ObjectComboItem* item = SelectedObject();
    const CVBProgram* program = m_program ? m_program() : nullptr;
    // With no selected line or no program, nothing is changed.
    if (!item || !program) return;
    m_pGrid->Model()->Clear();
    m_pGrid->hide();
    // Both mode buttons are disabled: nothing to show.
    if (!m_settings.m_bParseProperties && !m_settings.m_bParseEvents) return;
    const ObjectRecords records = SelectedRecords();
    // A stale index, such as a control past the end, leaves the grid hidden.
    if (!records.record) return;
    if (m_bPropertyMode == 1) {
        m_pGrid->Model()->ShowProperties(item->form, item->control);
    } else {
        // A group is only found in a list that exists.
        if (!records.group) return;
        std::vector<HandlerRow> handlers;
        for (const ProcRecord& record : *records.group)
            if (record.index != -1) handlers.push_back({record.controlName, record.procName, record.address});
        // procList indexes m_codeLists here, because records.group was found through that same
        // list.
        m_pGrid->Model()->ShowEvents(program->m_codeLists[static_cast<size_t>(item->procList)].objectIndex,
                                     std::move(handlers));
    }
    m_pGrid->show();
}

void CPropertyBar::OnSelectItem(qintptr itemData) {
    // Every selection starts from an empty window.
    ClearPropertyWindow();
    const CVBProgram* program = m_program ? m_program() : nullptr;
    if (program && itemData == kRootItemData) {
        // Hashed once per program: the root is selected as it opens, while the working copy is the file.
        if (m_strSha256.isEmpty())
            m_strSha256 = QString::fromLatin1(
                QCryptographicHash::hash(QByteArrayView(program->m_pFileCopy(), static_cast<qsizetype>(program->m_dwFileSize)),
                                         QCryptographicHash::Sha256)
                    .toHex());
        m_pSummary->ShowSummary(SummariseProject(*program, ProjectObjects(*program)), m_strSha256);
        m_pSummary->show();
        return;
    }
    // Item data that is not a valid form index (root, folder, code or no-item values) makes At
    // give null, and the window stays empty.
    const ControlList* controls = program ? At(program->m_forms, itemData) : nullptr;
    if (!controls) return;
    const auto form = static_cast<uint32_t>(itemData);
    const int32_t* paired = At(m_formProcLists, form);
    // With events off, or no pairing for the form, no procedure list is used, and every item's
    // group stays -1.
    const int32_t procList = m_settings.m_bParseEvents && paired ? *paired : kNoProcList;
    const ProcList* procedures = At(program->m_codeLists, procList);

    m_items.reserve(controls->size());
    m_pCombo->blockSignals(true);
    for (size_t c = 0; c < controls->size(); ++c) {
        const ControlRecord& record = (*controls)[c];
        // Empty control records get no combo line, so combo lines and control indexes can differ;
        // m_items maps one to the other.
        if (record.empty()) continue;
        ObjectComboItem item{form, static_cast<uint32_t>(c), procList, -1};
        // The handler group is found from the number of the record's first key.
        if (procedures) item.group = FindGroup(*procedures, KeyNumber(record.front().key));
        m_items.push_back(item);
        m_pCombo->addItem(QString::fromStdString(ObjectComboLine(*program, record)));
    }
    m_pCombo->setCurrentIndex(m_items.empty() ? -1 : 0);
    m_pCombo->blockSignals(false);
    if (!m_items.empty()) emit ObjectSelected();
}

const ObjectComboItem* CPropertyBar::SelectedObject() const {
    int line = m_pCombo->currentIndex();
    return At(m_items, line);
}

ObjectRecords CPropertyBar::SelectedRecords() const {
    const ObjectComboItem* item = SelectedObject();
    const CVBProgram* program = m_program ? m_program() : nullptr;
    if (!item || !program) return {};
    const ControlList* controls = At(program->m_forms, item->form);
    const ProcList* procedures = At(program->m_codeLists, item->procList);
    // Either pointer is null when its index is stale or absent.
    return {controls ? At(*controls, item->control) : nullptr, procedures ? At(procedures->groups, item->group) : nullptr};
}

void CPropertyBar::UpdateToolbar() {
    m_actions[ID_PROPERTY_CATEGORIZED]->setChecked(!m_bAlphabetical);
    m_actions[ID_PROPERTY_ALPHABETIC]->setChecked(m_bAlphabetical);

    QAction* properties = m_actions[ID_PROPERTY_MODE_PROPERTIES];
    QAction* events = m_actions[ID_PROPERTY_MODE_EVENTS];
    const bool canProperties = m_settings.m_bParseProperties != 0;
    const bool canEvents = m_settings.m_bParseEvents != 0;
    // The properties button's pass runs first, so with both settings off the mode ends at 1.
    if (canProperties && !canEvents) m_bPropertyMode = 1;
    if (!canProperties && canEvents) m_bPropertyMode = 0;
    if (!canProperties && !canEvents) m_bPropertyMode = 1;
    properties->setEnabled(canProperties);
    // Properties is checked for mode 1, or whenever events cannot be shown.
    properties->setChecked(canProperties && (m_bPropertyMode == 1 || !canEvents));
    events->setEnabled(canEvents);
    events->setChecked(canEvents && m_bPropertyMode == 0);
}

}  // namespace qm
