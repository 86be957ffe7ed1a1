/*
 * Shows the examined program's strings as a sortable, editable table and writes any edits back
 * into the program. CStringModel builds one row per string in Load, reading texts and their uses
 * from the program. setData replaces a string under an edit transaction, and Refresh compares
 * every row again with the program's current text. CStringSortProxy sorts the rows only when a
 * header is clicked. CStringListCtrl opens the editor on a left click in column 2 and maps shown
 * rows to model rows. CStringView builds all three, shows a progress bar while loading and
 * searches the original texts from the find box. CStringFrame puts the view under a toolbar
 * holding that box and passes selections and use activations on as signals.
 */
#include "workbench/StringView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "platform/ControlEscapes.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"
#include "workbench/FindComboButton.h"
#include "workbench/Icons.h"
#include "workbench/StatusProgressCtrl.h"
#include "workbench/VBEditorApp.h"

namespace qm {

namespace {

// The classic column widths, in pixels; a wider font gets the room it needs instead:
// the icon and eight digits in column 0, a few words in the text columns.
constexpr int kColumnWidths[CStringModel::ColumnCount] = {85, 85, 100, 50, 50};
// Each text column is at least this many average character widths wide.
constexpr int kTextColumnChars = 32;
// A string used in more places than this lists the first ones and says how many there are.
constexpr size_t kMaxListedUses = 20;
// The bar is repainted at most this many times while the rows are made: a native
// program can have tens of thousands of strings, and each repaint is synchronous.
constexpr int kProgressSteps = 200;

// The editor of column 2 takes a string of any length: a line edit's default limit would
// cut a longer one, and ending the edit would then write the cut text.
class CStringEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base delegate's editor is kept, and only a line edit's length limit is raised.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }
};

// Example: 0x1A2B gives "00001A2B", so offsets also sort correctly as plain text.
QString Hex8(uint32_t value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

// A string's text as a cell shows it: line breaks and other controls as escapes ("\r\n"),
// which a one-line cell would otherwise drop or elide.
QString Shown(const QString& text) { return QString::fromStdString(EscapeControls(text.toStdString())); }

// Rich text of our own making: a tooltip that merely looks like markup is shown as
// markup, and the names come from the examined program.
QString UsesTip(const std::vector<StringUse>& uses) {
    // Names are escaped because the tip is rich text and the names come from the examined program.
    QStringList lines;
    for (size_t i = 0; i < uses.size() && i < kMaxListedUses; ++i)
        lines << QStringLiteral("%1  %2  %3")
                     .arg(uses[i].objectName.toHtmlEscaped(), uses[i].procedure.toHtmlEscaped(), Hex8(uses[i].address));
    // Example: 25 uses list the first 20 and add a line holding the total count, 25.
    if (uses.size() > kMaxListedUses) lines << CStringListCtrl::tr("… 共%1处").arg(uses.size());
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(lines.join(QStringLiteral("<br>")));
}

}  // namespace

// ---- the rows ----

CStringModel::CStringModel(CVBEditorApp& app, QObject* parent)
    : QAbstractTableModel(parent),
      m_app(app),
      m_unedited(Icon(IconId::StringUnedited)),
      m_edited(Icon(IconId::StringEdited)) {}

// rowDone is called once per row with that row's index, after the row has been added. The reset
// brackets the whole pass, so attached views never see a partly filled table.
void CStringModel::Load(const std::function<void(int)>& rowDone) {
    beginResetModel();
    m_rows.clear();
    if (const CVBProgram* program = m_app.Program()) {
        m_rows.reserve(program->m_strings.size());
        program->m_strings.ForEach([&](const StringEntry& entry) {
            StringRow row;
            row.key = entry.key;
            // The entry's room is halved to give the number shown in column 4 and in its tooltip
            // as characters.
            row.room = entry.room / 2;
            row.original = QString::fromStdU16String(StringUnits(*program, entry));
            if (auto refs = program->m_stringRefs.find(entry.key); refs != program->m_stringRefs.end()) {
                for (const StringRef& ref : refs->second) {
                    const ObjectDescriptor* object = program->GetObjectDescriptor(ref.objectIndex);
                    // A use whose object descriptor is missing keeps an empty object name, but it
                    // is still listed.
                    const std::string name = object ? program->ToUtf8(program->ObjectName(object)) : std::string();
                    row.uses.push_back({ref.objectIndex, QString::fromStdString(name),
                                        QString::fromStdString(ref.procedure), ref.address});
                }
            }
            m_rows.push_back(std::move(row));
            // The index is the row just added, so it counts up from 0 to the number of strings
            // minus one.
            rowDone(static_cast<int>(m_rows.size()) - 1);
        });
    }
    endResetModel();
}

// The program must be let go of before it is closed, so the rows are dropped here and not at the
// next Load.
void CStringModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CStringModel::Refresh() {
    const CVBProgram* program = m_app.Program();
    // With no rows, index(rowCount() - 1, …) would be invalid, so the early return also avoids an
    // empty dataChanged.
    if (!program || m_rows.empty()) return;
    for (StringRow& row : m_rows) {
        const StringEntry* entry = program->m_strings.Find(row.key);
        // A string that is no longer in the program keeps the state it last had.
        if (!entry) continue;
        const QString text = QString::fromStdU16String(StringUnits(*program, *entry));
        row.edited = text != row.original;
        // current is kept only when it differs from the original, and column 2 shows nothing
        // otherwise.
        row.current = row.edited ? text : QString();
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

bool CStringModel::OriginalContains(int row, const QString& text, Qt::CaseSensitivity cs) const {
    return Row(row).original.contains(text, cs);
}

int CStringModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CStringModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CStringModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows give no data, so the view never reads past m_rows.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const StringRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColOffset:
            return Hex8(row.key);
        case ColOriginal:
            return Shown(row.original);
        case ColCurrent:
            return row.edited ? QVariant(Shown(row.current)) : QVariant();
        case ColUses:
            // A string with no uses shows an empty cell and not 0.
            return row.uses.empty() ? QVariant() : QVariant(static_cast<qulonglong>(row.uses.size()));
        case ColRoom:
            return row.room;
        default:
            return {};
        }
    case Qt::EditRole:
        // The editor starts from the text the string holds now, so that ending an edit
        // without typing writes nothing.
        if (index.column() == ColCurrent) {
            const CVBProgram* program = m_app.Program();
            const StringEntry* entry = program ? program->m_strings.Find(row.key) : nullptr;
            // If the string can no longer be found, the editor starts from the last edited text,
            // which is empty for an unedited row.
            return entry ? QString::fromStdU16String(StringUnits(*program, *entry)) : row.current;
        }
        return data(index, Qt::DisplayRole);
    case Qt::TextAlignmentRole:
        if (index.column() == ColRoom) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::DecorationRole:
        if (index.column() == ColOffset) return row.edited ? m_edited : m_unedited;
        return {};
    case Qt::ToolTipRole:
        if (index.column() == ColUses && !row.uses.empty()) return UsesTip(row.uses);
        if (index.column() == ColRoom) return tr("此处可容纳 %1 个字符; 更长的文本移到程序新增的节中").arg(row.room);
        // A long text reads whole in its tip.
        if (index.column() == ColOriginal || (index.column() == ColCurrent && row.edited))
            return data(index, Qt::DisplayRole);
        return {};
    case kSortNumberRole:
        // Only the uses and room columns sort by this role; for every other column it still
        // answers with the use count.
        return static_cast<qulonglong>(index.column() == ColRoom ? row.room : row.uses.size());
    default:
        return {};
    }
}

QVariant CStringModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case ColOffset:
        return tr("偏移地址");
    case ColOriginal:
        return tr("原字符串");
    case ColCurrent:
        return tr("现字符串");
    case ColUses:
        return tr("引用");
    case ColRoom:
        return tr("空间");
    default:
        return {};
    }
}

// Only column 2 can be edited, and every other column keeps the base flags.
Qt::ItemFlags CStringModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == ColCurrent) flags |= Qt::ItemIsEditable;
    return flags;
}

// Text equal to what the string holds now changes nothing: no transaction is opened, the program
// is not marked modified, and false is returned.
bool CStringModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != ColCurrent || index.row() >= rowCount()) return false;
    CVBProgram* program = m_app.Program();
    StringRow& row = m_rows[static_cast<size_t>(index.row())];
    const StringEntry* entry = program ? program->m_strings.Find(row.key) : nullptr;
    if (!entry) return false;
    const QString text = value.toString();
    const std::u16string units = text.toStdU16String();
    if (units == StringUnits(*program, *entry)) return false;
    EditTransaction transaction(*program, m_app.History(), tr("修改字符串 %1").arg(Hex8(row.key)).toStdString());
    // The transaction is committed only when ReplaceString reports Written; on any other result
    // the row is not touched.
    if (ReplaceString(*program, entry->key, std::u16string_view(units), m_app.Sink()) != ReplaceResult::Written)
        return false;
    transaction.Commit();
    row.current = text;
    row.edited = text != row.original;
    // Example: editing a string back to its original text still writes it, but the row turns
    // unedited again.
    m_app.SetModified();
    // Columns 0 to 2 are announced because the icon in column 0 changes together with the current
    // text.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColCurrent));
    return true;
}

// Example: room 9 sorts before room 10 by number, where the text "10" would come first.
bool CStringSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (left.column() == CStringModel::ColUses || left.column() == CStringModel::ColRoom)
        return left.data(CStringModel::kSortNumberRole).toULongLong() <
               right.data(CStringModel::kSortNumberRole).toULongLong();
    // Other columns compare their display text in upper case, so letter case does not affect the
    // order.
    return left.data().toString().toUpper() < right.data().toString().toUpper();
}

// ---- the list ----

CStringListCtrl::CStringListCtrl(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("111"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With no triggers, an edit starts only through the left click handled in mousePressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    // Rows are 4 pixels taller than the font so that the 16-pixel icon and text are not clipped.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegateForColumn(CStringModel::ColCurrent, new CStringEditDelegate(this));
}

// Returns -1 when the model is not a proxy or the shown row is out of range.
int CStringListCtrl::SourceRow(int shownRow) const {
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    if (!proxy || shownRow < 0 || shownRow >= proxy->rowCount()) return -1;
    return proxy->mapToSource(proxy->index(shownRow, 0)).row();
}

void CStringListCtrl::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the click selects the row before any editor opens on it.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.column() == CStringModel::ColCurrent) edit(index);
}

bool CStringListCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QTableView::edit(index, trigger, event);
    // Selection is cleared only when the view has really entered its editing state.
    if (started && state() == EditingState) selectionModel()->clearSelection();
    return started;
}

void CStringListCtrl::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitTextColumns();
}

void CStringListCtrl::FitTextColumns() {
    // A minimum of 0 means the view has not set one yet, and the widths are left alone until it
    // does.
    if (!model() || m_nTextColumnMinimum <= 0) return;
    int others = 0;
    for (int column : {CStringModel::ColOffset, CStringModel::ColUses, CStringModel::ColRoom}) others += columnWidth(column);
    // Example: a viewport 800 pixels wide and other columns of 85, 50 and 50 give (800 - 185) / 2
    // = 307 for each text column, or the minimum if that is wider.
    const int each = std::max(m_nTextColumnMinimum, (viewport()->width() - others) / 2);
    setColumnWidth(CStringModel::ColOriginal, each);
    setColumnWidth(CStringModel::ColCurrent, each);
}

void CStringListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    auto* strings = proxy ? qobject_cast<CStringModel*>(proxy->sourceModel()) : nullptr;
    // Only a double click in the uses column opens a use, and only the first listed use.
    if (!strings || !index.isValid() || index.column() != CStringModel::ColUses) return;
    const StringRow& row = strings->Row(SourceRow(index.row()));
    if (!row.uses.empty()) emit UseActivated(row.uses.front().objectIndex, row.uses.front().procedure);
}

// ---- the view ----

CStringView::CStringView(CVBEditorApp& app, CFindComboButton& findBox, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_findBox(findBox),
      m_pModel(new CStringModel(app, this)),
      m_pProxy(new CStringSortProxy(this)),
      m_pList(new CStringListCtrl(this)) {
    // Rows stay where they are when their text changes; only a header click sorts.
    m_pProxy->setDynamicSortFilter(false);
    // The list sees only the proxy, so every row index taken from the list must go through
    // SourceRow before it reaches the model.
    m_pProxy->setSourceModel(m_pModel);
    m_pList->setModel(m_pProxy);
    // Map order until the user sorts.
    m_pList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_pList->setSortingEnabled(true);
    const QFontMetrics metrics = m_pList->fontMetrics();
    // The padding is two average characters plus the focus frame margin on each side.
    const int padding = 2 * metrics.averageCharWidth() + m_pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) * 2;
    // Column 0 needs the icon plus eight hex digits, and the uses and room columns need their
    // translated headers, each with padding on both sides.
    const int needed[CStringModel::ColumnCount] = {
        m_pList->iconSize().width() + metrics.horizontalAdvance(QStringLiteral("DDDDDDDD")) + 2 * padding,
        kTextColumnChars * metrics.averageCharWidth(), kTextColumnChars * metrics.averageCharWidth(),
        metrics.horizontalAdvance(CStringModel::tr("引用")) + 2 * padding,
        metrics.horizontalAdvance(CStringModel::tr("空间")) + 2 * padding};
    for (int column = 0; column < CStringModel::ColumnCount; ++column)
        m_pList->setColumnWidth(column, std::max(kColumnWidths[column], needed[column]));
    // The width just set for the original-text column becomes the floor FitTextColumns keeps for
    // both text columns.
    m_pList->SetTextColumnMinimum(m_pList->columnWidth(CStringModel::ColOriginal));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_pList);

    connect(&m_findBox, &CFindComboButton::FindRequested, this, &CStringView::OnFind);
    connect(&m_findBox, &CFindComboButton::EscapePressed, m_pList, [this] { m_pList->setFocus(); });
    Load();
}

void CStringView::Load() {
    const CVBProgram* program = m_app.Program();
    // The count is capped at INT_MAX so that it fits the int arithmetic below.
    const int count = program ? static_cast<int>(std::min<size_t>(program->m_strings.size(), INT_MAX)) : 0;
    // No strings: no bar. The range travels as 16-bit values, so a larger count is scaled.
    const int range = std::min(count, 0xFFFF);
    // The bar lives only for this call and is destroyed together with its parent link when Load
    // returns.
    CStatusProgressCtrl bar;
    const bool showBar = count > 0 && bar.CreateInStatusBar(tr("加载字符串"));
    if (showBar) {
        bar.SetBarColor(kProgressBarColor);
        bar.SetRange16(0, range);
    }
    // Example: 10000 strings give a stride of 50, so the bar moves at rows 50, 100 and so on, and
    // always at the last row.
    const int stride = std::max(1, count / kProgressSteps);
    m_pModel->Load([&](int row) {
        // Example: with 100000 strings the range is 65535, and row 499 sets 500 × 65535 / 100000 =
        // 327; the 64-bit product keeps this from overflowing.
        if (showBar && ((row + 1) % stride == 0 || row + 1 == count))
            bar.SetPos(static_cast<int>(int64_t{row + 1} * range / count));
    });
}

void CStringView::Clear() { m_pModel->Clear(); }

void CStringView::Refresh() { m_pModel->Refresh(); }

// Nonzero searches forward and zero backward; a request from the find box reuses the last
// direction set.
void CStringView::OnFindNext() {
    m_nSearchDirection = 1;
    OnFind();
}

void CStringView::OnFindPrevious() {
    m_nSearchDirection = 0;
    OnFind();
}

// Returns the lowest selected shown row, or -1 when nothing is selected.
int CStringView::FirstSelectedRow() const {
    const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void CStringView::SelectRow(int row) {
    const QModelIndex index = m_pProxy->index(row, 0);
    m_pList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // In the middle of the list, with the rows before it in sight.
    m_pList->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Rows are scanned in shown order. The first row with the key is selected, and false is returned
// with the selection untouched when no row has it.
bool CStringView::SelectString(uint32_t key) {
    for (int row = 0; row < m_pProxy->rowCount(); ++row)
        if (m_pModel->Row(m_pList->SourceRow(row)).key == key) {
            SelectRow(row);
            m_pList->setFocus();
            return true;
        }
    return false;
}

void CStringView::FocusFindBox() {
    m_findBox.setFocus(Qt::ShortcutFocusReason);
    m_findBox.lineEdit()->selectAll();
}

void CStringView::OnFind() {
    m_pList->setFocus();
    const QString text = m_findBox.currentText();
    // The text goes into the history before the empty check.
    m_findBox.AddToHistory(text);
    if (text.isEmpty()) return;

    // Only the texts as loaded are searched. Forward ignores case, backward matches it.
    const int count = m_pProxy->rowCount();
    const int anchor = FirstSelectedRow();
    int found = -1;
    if (m_nSearchDirection) {
        for (int row = anchor + 1; row < count && found < 0; ++row)
            if (m_pModel->OriginalContains(m_pList->SourceRow(row), text, Qt::CaseInsensitive)) found = row;
    } else {
        // With nothing selected, a backward search starts from the last row.
        for (int row = (anchor < 0 ? count : anchor) - 1; row >= 0 && found < 0; --row)
            if (m_pModel->OriginalContains(m_pList->SourceRow(row), text, Qt::CaseSensitive)) found = row;
    }
    if (found < 0) {
        // Clearing the selection makes the next search start again from the first row going
        // forward, or from the last going backward.
        m_pList->clearSelection();
        m_app.Sink().ShowMessage(IDS_STRING_NOT_FOUND, MessageIcon::Information);
        return;
    }
    SelectRow(found);
}

// ---- the frame ----

CStringFrame::CStringFrame(CVBEditorApp& app, CVBEditorDoc& doc) : m_pFindBox(new CFindComboButton) {
    auto* toolbar = new QToolBar(this);
    // The toolbar is placed at the bottom but can be moved to any side.
    toolbar->setObjectName(QStringLiteral("190"));
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar->addWidget(m_pFindBox);
    addToolBar(Qt::BottomToolBarArea, toolbar);

    m_pView = new CStringView(app, *m_pFindBox, this);
    setCentralWidget(m_pView);
    doc.SetTitle(tr("字符串"));
    connect(m_pView->List(), &CStringListCtrl::UseActivated, this, &CStringFrame::UseActivated);
    // Selection changes are reported as string keys, and a row that does not map to the model
    // reports nothing.
    connect(m_pView->List()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int row = m_pView->List()->SourceRow(current.row());
                if (row >= 0) emit StringSelected(m_pView->Model()->Row(row).key);
            });
    // The rows let go of the program before it goes, and the window closes.
    connect(&app, &CVBEditorApp::ProgramChanged, this, [this] { m_pView->Refresh(); });
    // Clearing the rows first means no row refers to the program when it is closed.
    connect(&app, &CVBEditorApp::ProgramClosing, this, [this] {
        m_pView->Clear();
        if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget())) window->close();
    });
}

bool CStringFrame::CanCopy() const { return m_pView->List()->currentIndex().isValid(); }

void CStringFrame::Copy() {
    const QModelIndex current = m_pView->List()->currentIndex();
    // The copied text is the cell as shown, so control characters arrive in their escaped form.
    if (current.isValid()) QGuiApplication::clipboard()->setText(current.data(Qt::DisplayRole).toString());
}

}  // namespace qm
