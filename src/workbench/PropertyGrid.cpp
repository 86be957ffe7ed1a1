/*
 * Shows one control's properties, or one object's event handlers, as a two-column tree and writes
 * edits back to the open program. ShowProperties and ShowEvents fill a flat list of rows, and
 * Rebuild indexes that list into category groups and into one name-sorted order. The model answers
 * the view through Item() in whichever order is current. Typed values go from the delegate's
 * editor through a queued Apply into ApplyPropertyEdit inside an EditTransaction, and all rows are
 * then read back from the program. Button clicks are caught by CPropertyGrid's viewport filter,
 * which then emits a signal, opens a colour or font dialog, or opens the list edit below the row.
 */
#include "workbench/PropertyGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "workbench/InPlaceEdit.h"
#include "workbench/UiHooks.h"
#include "platform/Messages.h"
#include "workbench/QtText.h"

namespace qm {

// Option texts pass through here both in the combo and in the displayed value, so setEditorData
// can find the displayed text among the options.
QString CatalogText(std::string_view text) { return FromView(LocalText(text)); }

namespace {

// The Boolean combo lists these two texts in this order: setEditorData and setModelData read index
// 0 as true and index 1 as false.
const QString kTrueText = QStringLiteral("True");
const QString kFalseText = QStringLiteral("False");

// The height of the list edit under its item.
constexpr int kListEditHeight = 100;
// The description area below the grid: the selected item's name.
constexpr int kDescriptionLines = 3;
// The rows the grid keeps in sight before its description shows.
constexpr int kDescriptionRoomRows = 4;
// The name column fits the names, within these shares of the grid's width (percent).
constexpr int kNameColumnMinShare = 35;
// FitNameColumn uses these shares; for a 400-pixel viewport the name column stays between 140 and
// 200 pixels.
constexpr int kNameColumnMaxShare = 50;
// Font sizes are stored in ten-thousandths of a point.
constexpr double kFontSizeUnit = 10000.0;
// A pixel is a point at the classic 96 dots per inch, for a font given in pixels.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// What a number's editor lets through: a sign and the digits of any 64-bit number, so
// that nothing typed is cut and a number out of range is refused with its range.
constexpr int kNumberDigits = 19;

// Colours are packed with red in the low byte and blue in bits 16 to 23; 0x00FF8000 gives red
// 0x00, green 0x80, blue 0xFF. Bits above 23 are ignored.
QColor ToQColor(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Inverse of ToQColor: alpha is dropped and the top byte is always zero.
uint32_t ToBgr(const QColor& color) {
    return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
           static_cast<uint32_t>(color.blue()) << 16;
}

// Items edited by typing or choosing in the value column; a font's face is typed there
// (a face this machine lacks cannot be chosen in the font dialog), the rest of it chosen.
bool IsTyped(const GridItem& row) {
    // Handler rows are only ever opened through their button, never typed into.
    if (row.handler) return false;
    switch (row.item.kind) {
    case PropertyItemKind::Text:
    case PropertyItemKind::WideText:
    case PropertyItemKind::Number:
    case PropertyItemKind::Boolean:
    case PropertyItemKind::Option:
    case PropertyItemKind::Font: return true;
    default: return false;
    }
}

// Items with a button at the right of their value.
bool HasButton(const GridItem& row) {
    // Every handler row has a button; a picture row has one only while the item is enabled.
    if (row.handler) return true;
    switch (row.item.kind) {
    case PropertyItemKind::Picture: return row.item.enabled;
    case PropertyItemKind::TextList:
    case PropertyItemKind::Color:
    case PropertyItemKind::Font: return true;
    default: return false;
    }
}

// The stored size is turned into points and kept at 1 point or more, so 90000 gives 9.0 points and
// 0 gives 1. The weight is clamped into QFont's range of 1 to 1000.
QFont ToQFont(const FontEdit& edit) {
    QFont font(FromView(edit.name));
    font.setPointSizeF(std::max(1.0, edit.size / kFontSizeUnit));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(edit.weight, 1, 1000)));
    font.setItalic(edit.italic);
    font.setUnderline(edit.underline);
    font.setStrikeOut(edit.strikethrough);
    return font;
}

// The font dialog's answer as an edit of the stored font: only what the user changed.
// The dialog shows the stored font as this machine has it (a face it lacks as its
// substitute, the size in whole points), and gives that back when nothing is changed; a
// part that comes back as the dialog was given it or as it showed it is no change.
FontEdit ChangedFont(const QFont& chosen, const QFont& given, FontEdit edit) {
    // A face is a change only if it differs both from the face asked for and from the substitute
    // this machine actually used.
    const QFontInfo shown(given);
    if (chosen.family() != given.family() && chosen.family() != shown.family())
        edit.name = chosen.family().toStdString();
    // A font given in pixels has no point size; 16 pixels become 12 points here.
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * kPointsPerPixel;
    // Stored 8.5 points: given is 8.5 and the dialog shows 9, so a 9 handed back keeps 8.5, while
    // a 12 is stored as 120000.
    if (points > 0 && points != given.pointSizeF() && qRound(points) != given.pointSize() &&
        qRound(points) != shown.pointSize())
        edit.size = static_cast<uint32_t>(qRound64(points * kFontSizeUnit));
    if (chosen.weight() != given.weight() && chosen.weight() != shown.weight())
        edit.weight = static_cast<uint16_t>(chosen.weight());
    if (chosen.italic() != given.italic() && chosen.italic() != shown.italic()) edit.italic = chosen.italic();
    // Underline and strike-out do not depend on what the machine has, so they are always taken
    // from the dialog.
    edit.underline = chosen.underline();
    edit.strikethrough = chosen.strikeOut();
    return edit;
}

// The list edit hands back only non-empty lines, so the stored list is filtered the same way
// before the two are compared; removing blank lines alone writes nothing.
std::vector<std::string> NonEmpty(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(out), [](const std::string& t) { return !t.empty(); });
    return out;
}

// The in-place editors of the typed items; everything else edits through its button.
class CPropertyGridDelegate : public QStyledItemDelegate {
public:
    CPropertyGridDelegate(CPropertyGridModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    // Only the value column of a typed row gets an editor; returning null for every other cell
    // opens nothing.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const GridItem* row = m_model.Item(index);
        if (!row || index.column() != 1 || !IsTyped(*row)) return nullptr;
        switch (row->item.kind) {
        case PropertyItemKind::Number: {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            // Partial entries such as a lone sign pass the validator; setModelData drops them
            // instead of writing.
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[-+]?\\d{0,%1}").arg(kNumberDigits)), line));
            return line;
        }
        case PropertyItemKind::Boolean:
        case PropertyItemKind::Option: {
            // Choosing only: the list's texts, no typing.
            auto* combo = new QComboBox(parent);
            combo->setEditable(false);
            combo->setFrame(false);
            if (row->item.kind == PropertyItemKind::Boolean) {
                combo->addItems({kTrueText, kFalseText});
            } else {
                // options and optionValues are parallel lists filled together in ShowProperties,
                // so each entry carries its stored value as item data.
                for (qsizetype i = 0; i < row->options.size(); ++i)
                    combo->addItem(row->options[i], QVariant::fromValue<qint64>(row->optionValues[i]));
            }
            auto* self = const_cast<CPropertyGridDelegate*>(this);
            // Committing on activation writes the choice at once, without leaving the cell. The
            // cast is needed because createEditor is const while commitData is the delegate's own
            // signal.
            connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
            return combo;
        }
        // Text, wide text and a font's face are edited as plain lines.
        default: {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            return line;
        }
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const GridItem* row = m_model.Item(index);
        if (!row) return;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // An option whose stored value no option has chooses none.
            combo->setCurrentIndex(row->item.kind == PropertyItemKind::Boolean ? (row->value.flag ? 0 : 1)
                                                                               : row->options.indexOf(row->text));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            switch (row->item.kind) {
            case PropertyItemKind::Number: line->setText(QString::number(row->value.number)); break;
            case PropertyItemKind::Font: line->setText(FromView(row->value.font.name)); break;
            default: line->setText(FromView(row->value.text)); break;
            }
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const GridItem* row = m_model.Item(index);
        if (!row) return;
        // Starting from the row's current value means only the edited part differs from what is
        // stored.
        PropertyEditValue value = row->value;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A combo that chose nothing, such as an option whose stored value matches no entry,
            // writes nothing.
            if (combo->currentIndex() < 0) return;
            if (row->item.kind == PropertyItemKind::Boolean)
                value.flag = combo->currentIndex() == 0;
            else
                value.number = combo->currentData().value<qint64>();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString text = line->text();
            if (row->item.kind == PropertyItemKind::Number) {
                // An empty entry or a sign alone counts as no edit, and the stored number stays.
                if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+")) return;
                bool ok = false;
                // The validator admits only digits, so this fails only on overflow:
                // 9999999999999999999 has 19 digits but exceeds the 64-bit maximum, and becomes
                // INT64_MAX.
                value.number = text.toLongLong(&ok);
                // Beyond 64 bits: beyond every range, and refused as such.
                if (!ok) value.number = text.startsWith('-') ? INT64_MIN : INT64_MAX;
            } else if (row->item.kind == PropertyItemKind::Font) {
                value.font.name = text.toStdString();
            } else {
                value.text = text.toStdString();
            }
        } else {
            return;
        }
        // Written once the editor has closed: a refusal's message box must not take the
        // focus from an editor that is still committing.
        const QPersistentModelIndex at(index);
        CPropertyGridModel* model = &m_model;
        // A persistent index follows the row until the queued call runs. If a reset drops the row
        // first, Item finds nothing and Apply returns NotEditable.
        QMetaObject::invokeMethod(
            model,
            [model, at, value] { model->Apply(at, value); }, Qt::QueuedConnection);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // An item with a button keeps it clickable beside its editor.
        const GridItem* row = m_model.Item(index);
        QRect rect = option.rect;
        // The editor stops one pixel left of the button square.
        if (row && HasButton(*row)) rect.setRight(ButtonRectOf(option.rect).left() - 1);
        editor->setGeometry(rect);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only value cells of rows with a button get custom painting.
        const GridItem* row = index.column() == 1 ? m_model.Item(index) : nullptr;
        if (!row || !HasButton(*row)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The text is painted in the cell's width minus the button, so a long value does not run
        // under it.
        const QRect button = ButtonRectOf(option.rect);
        QStyleOptionViewItem text(option);
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);

        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        QStyleOptionButton face;
        face.rect = button;
        face.state = QStyle::State_Enabled | QStyle::State_Raised;
        face.palette = option.palette;
        // A text list gets a drop-down arrow; every other button shows an ellipsis.
        const bool dropDown = !row->handler && row->item.kind == PropertyItemKind::TextList;
        if (!dropDown) face.text = QStringLiteral("...");
        style->drawControl(QStyle::CE_PushButton, &face, painter, option.widget);
        if (dropDown) {
            QStyleOption arrow;
            arrow.rect = button.adjusted(4, 4, -4, -4);
            arrow.palette = option.palette;
            arrow.state = QStyle::State_Enabled;
            style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
        }
    }

    // The button is a square as tall as the cell, flush with its right edge: a cell spanning x 100
    // to 299, 20 pixels high, gives a button spanning x 280 to 299.
    static QRect ButtonRectOf(const QRect& cell) {
        const int side = cell.height();
        return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
    }

private:
    CPropertyGridModel& m_model;
};

}  // namespace

// ---- CPropertyGridModel ----

void CPropertyGridModel::SetProgram(CVBProgram* program, IMessageSink* sink, EditHistory* history) {
    // The form, control and mode stay as they were; the grid stays empty until ShowProperties or
    // ShowEvents is called again.
    beginResetModel();
    m_pProgram = program;
    m_pSink = sink;
    m_pHistory = history;
    m_items.clear();
    Rebuild();
    endResetModel();
}

// Each item is paired with its option texts and values and its current value. With no program open
// the grid simply empties.
void CPropertyGridModel::ShowProperties(size_t form, size_t control) {
    beginResetModel();
    m_bEvents = false;
    m_nForm = form;
    m_nControl = control;
    m_items.clear();
    if (m_pProgram) {
        for (const PropertyItem& item : PropertyItems(*m_pProgram, form, control)) {
            GridItem row;
            row.item = item;
            row.name = FromView(item.name);
            for (const PropertyOption& option : PropertyOptions(*m_pProgram, form, control, item)) {
                row.options << CatalogText(option.text);
                row.optionValues << option.value;
            }
            ReadValue(row);
            m_items.push_back(std::move(row));
        }
    }
    Rebuild();
    endResetModel();
}

// A handler row shows its procedure name and its address as eight hex digits, so 0x401A2C reads
// 0x00401A2C. Its name, address and control name are kept for the button.
void CPropertyGridModel::ShowEvents(uint32_t objectIndex, std::vector<HandlerRow> handlers) {
    beginResetModel();
    m_bEvents = true;
    m_nObjectIndex = objectIndex;
    m_items.clear();
    for (HandlerRow& handler : handlers) {
        GridItem row;
        row.handler = true;
        row.name = FromView(handler.procName);
        row.text = QString::asprintf("0x%08X", handler.address);
        row.handlerRow = std::move(handler);
        m_items.push_back(std::move(row));
    }
    Rebuild();
    endResetModel();
}

void CPropertyGridModel::Clear() {
    beginResetModel();
    m_items.clear();
    Rebuild();
    endResetModel();
}

// Rebuild keeps both orders ready, so switching only resets the view; returning early on no change
// avoids a reset that would close editors and lose the scroll position.
void CPropertyGridModel::SetAlphabetical(bool alphabetical) {
    if (alphabetical == m_bAlphabetical) return;
    beginResetModel();
    m_bAlphabetical = alphabetical;
    endResetModel();
}

// Rows are placed into the fixed slots 0 and 1 before empty groups are erased. After the erase no
// group is empty, and with no position items the properties have a single group. The sort is
// stable, so names that compare equal keep their item order.
void CPropertyGridModel::Rebuild() {
    m_groups.clear();
    if (m_bEvents) {
        m_groups.push_back({tr("事件"), {}});
    } else {
        m_groups.push_back({tr("杂项"), {}});
        m_groups.push_back({tr("位置"), {}});
    }
    m_sorted.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool position = !m_items[i].handler && m_items[i].item.positionGroup;
        m_groups[position ? 1 : 0].items.push_back(i);
        m_sorted.push_back(i);
    }
    std::erase_if(m_groups, [](const Group& group) { return group.items.empty(); });
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [this](size_t a, size_t b) {
        return m_items[a].name.compare(m_items[b].name, Qt::CaseInsensitive) < 0;
    });
}

// An unreadable value becomes a default value rather than keeping a stale one. Every caller has
// checked m_pProgram first.
void CPropertyGridModel::ReadValue(GridItem& row) const {
    if (!ReadPropertyValue(*m_pProgram, m_nForm, m_nControl, row.item, row.value)) row.value = PropertyEditValue();
    const std::string text = PropertyDisplayText(*m_pProgram, m_nForm, m_nControl, row.item);
    // An option reads as the list shows it: the same text in the same language.
    row.text = row.item.kind == PropertyItemKind::Option ? CatalogText(text) : FromView(text);
}

// Handler rows, missing rows, and a grid with no program or sink are never edited. The transaction
// is committed only for Written; Unchanged returns before anything is read again, and Modified is
// emitted only for Written.
EditResult CPropertyGridModel::Apply(const QModelIndex& at, const PropertyEditValue& value) {
    const GridItem* row = Item(at);
    if (!row || row->handler || !m_pProgram || !m_pSink) return EditResult::NotEditable;
    EditTransaction transaction(*m_pProgram, m_pHistory, tr("修改 %1").arg(row->name).toStdString());
    const EditResult result = ApplyPropertyEdit(*m_pProgram, m_nForm, m_nControl, row->item, value, *m_pSink);
    if (result == EditResult::Unchanged) return result;
    if (result == EditResult::Written) transaction.Commit();
    // Every row is read again: a text that changes length moves the values after it, and
    // a refused value shows the stored one again.
    ReadValues();
    if (result == EditResult::Written) emit Modified();
    return result;
}

// Rows are re-read in place rather than reset, so the current row, scroll position and open groups
// survive. In grouped mode the top rows are groups, so each group's children are announced too;
// Rebuild leaves no group empty, so that range is never empty.
void CPropertyGridModel::ReadValues() {
    for (GridItem& item : m_items) ReadValue(item);
    const int top = rowCount();
    if (top > 0) emit dataChanged(index(0, 0), index(top - 1, 1));
    for (int group = 0; !m_bAlphabetical && group < top; ++group) {
        const QModelIndex parent = index(group, 0);
        emit dataChanged(index(0, 0, parent), index(rowCount(parent) - 1, 1, parent));
    }
}

// Compares the program's current item list with the shown one by name, entry and kind, position by
// position. Any difference, including a different count, rebuilds the rows with a reset. Events
// mode and an empty grid are left alone.
void CPropertyGridModel::Refresh() {
    if (!m_pProgram || m_bEvents || m_items.empty()) return;
    const std::vector<PropertyItem> items = PropertyItems(*m_pProgram, m_nForm, m_nControl);
    const bool same = std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(),
                                 [](const PropertyItem& a, const GridItem& b) {
                                     return a.name == b.item.name && a.entry == b.item.entry && a.kind == b.item.kind;
                                 });
    if (!same) {
        ShowProperties(m_nForm, m_nControl);
        return;
    }
    // The same items: the view keeps its current row, scroll position and open groups.
    for (size_t i = 0; i < items.size(); ++i) m_items[i].item = items[i];
    ReadValues();
}

// Top-level rows are items only in alphabetical mode, through m_sorted; in grouped mode they are
// groups and give null.
const GridItem* CPropertyGridModel::TopItem(int row) const {
    if (!m_bAlphabetical || row < 0 || static_cast<size_t>(row) >= m_sorted.size()) return nullptr;
    return &m_items[m_sorted[static_cast<size_t>(row)]];
}

// Internal id 0 marks a top-level row and id n marks a child of group n-1, so row 2 with id 2 is
// m_groups[1].items[2]. Indexes from another model are refused.
const GridItem* CPropertyGridModel::Item(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    if (index.internalId() == 0) return TopItem(index.row());
    const size_t group = index.internalId() - 1;
    if (group >= m_groups.size() || static_cast<size_t>(index.row()) >= m_groups[group].items.size()) return nullptr;
    return &m_items[m_groups[group].items[static_cast<size_t>(index.row())]];
}

bool CPropertyGridModel::IsGroup(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == 0 && !m_bAlphabetical;
}

// Children get their group's row plus one as id, keeping 0 free for top-level rows.
QModelIndex CPropertyGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, quintptr{0});
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex CPropertyGridModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

// Alphabetical mode is a flat list whose rows have no children; in grouped mode only group rows
// have children, and items never do.
int CPropertyGridModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_bAlphabetical ? m_sorted.size() : m_groups.size());
    if (!IsGroup(parent) || parent.column() != 0 || static_cast<size_t>(parent.row()) >= m_groups.size()) return 0;
    return static_cast<int>(m_groups[static_cast<size_t>(parent.row())].items.size());
}

int CPropertyGridModel::columnCount(const QModelIndex&) const { return 2; }

// Group rows show their name in column 0 only, since AfterReset spans it across both columns. They
// are drawn bold on the button colour. A colour item shows a swatch of the resolved colour next to
// its text.
QVariant CPropertyGridModel::data(const QModelIndex& index, int role) const {
    if (IsGroup(index)) {
        if (static_cast<size_t>(index.row()) >= m_groups.size()) return {};
        if (role == Qt::DisplayRole && index.column() == 0) return m_groups[static_cast<size_t>(index.row())].name;
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::BackgroundRole) return QApplication::palette().button();
        return {};
    }
    const GridItem* row = Item(index);
    if (!row) return {};
    const QString& text = index.column() == 0 ? row->name : row->text;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return text;
    case Qt::DecorationRole:
        if (index.column() == 1 && !row->handler && row->item.kind == PropertyItemKind::Color)
            return ToQColor(ResolveColor(row->value.color));
        return {};
    default: return {};
    }
}

// A disabled property item gets no flags, so it can be neither selected nor edited. Group rows are
// enabled but not selectable.
Qt::ItemFlags CPropertyGridModel::flags(const QModelIndex& index) const {
    if (IsGroup(index)) return Qt::ItemIsEnabled;
    const GridItem* row = Item(index);
    if (!row) return Qt::NoItemFlags;
    if (!row->handler && !row->item.enabled) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1 && IsTyped(*row)) flags |= Qt::ItemIsEditable;
    return flags;
}

// ---- CPropertyGridView ----

QRect CPropertyGridView::ButtonRect(const QModelIndex& index) const {
    // Gives an empty rect for rows without a button or for disabled rows, so the click test in
    // eventFilter fails for them. Either column of the row may be passed.
    const auto* grid = qobject_cast<const CPropertyGridModel*>(model());
    const QModelIndex value = index.siblingAtColumn(1);
    const GridItem* row = grid ? grid->Item(value) : nullptr;
    if (!row || !HasButton(*row) || !(grid->flags(value) & Qt::ItemIsEnabled)) return {};
    return CPropertyGridDelegate::ButtonRectOf(visualRect(value));
}

// Any edit begun on the name column opens the value column's editor instead.
bool CPropertyGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return QTreeView::edit(index.column() == 0 ? index.siblingAtColumn(1) : index, trigger, event);
}

// ---- CPropertyGrid ----

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent) {
    m_pModel = new CPropertyGridModel(this);
    m_pView = new CPropertyGridView(this);
    m_pView->setModel(m_pModel);
    // The delegate holds the model by reference and is owned by the view.
    m_pView->setItemDelegate(new CPropertyGridDelegate(*m_pModel, m_pView));
    m_pView->setHeaderHidden(true);
    m_pView->setUniformRowHeights(true);
    m_pView->setAllColumnsShowFocus(true);
    m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pView->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged, moving onto a typed row opens its editor at once; AnyKeyPressed starts
    // an edit by typing.
    m_pView->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setIndentation(12);
    // The value column takes what the names leave, however narrow the bar (FitNameColumn).
    m_pView->header()->setStretchLastSection(false);
    m_pView->header()->setMinimumSectionSize(m_pView->fontMetrics().height());
    // Mouse tracking lets moves without a pressed button reach eventFilter, which closes the list
    // edit on hover.
    m_pView->viewport()->setMouseTracking(true);
    m_pView->viewport()->installEventFilter(this);

    m_pDescription = new QLabel(this);
    m_pDescription->setObjectName("description");
    m_pDescription->setFrameShape(QFrame::StyledPanel);
    m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pDescription->setFixedHeight(m_pDescription->fontMetrics().lineSpacing() * kDescriptionLines);

    // As a child of the viewport, the list edit is placed in viewport coordinates. It stays hidden
    // until a text list's button opens it.
    m_pListEdit = new CInPlaceEdit(m_pView->viewport());
    m_pListEdit->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_pDescription);

    // Every reset, whether from a refill, a mode change or a program change, passes through
    // AfterReset.
    connect(m_pModel, &CPropertyGridModel::modelReset, this, &CPropertyGrid::AfterReset);
    connect(m_pModel, &CPropertyGridModel::Modified, this, &CPropertyGrid::Modified);
    connect(m_pView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // Moving to another row closes the list edit; staying on the list's own row keeps it open.
        if (m_pListEdit->isVisible() && current.isValid() && FindRow(m_strListItem) != current.siblingAtColumn(0))
            HideListEdit();
        UpdateDescription();
        const GridItem* row = current.isValid() ? m_pModel->Item(current.siblingAtColumn(1)) : nullptr;
        // A picture row announces itself with the model's form and control whenever it becomes
        // current.
        if (row && !row->handler && row->item.kind == PropertyItemKind::Picture)
            emit PictureItemSelected(static_cast<int>(m_pModel->Form()), static_cast<int>(m_pModel->Control()),
                                     FromView(row->item.name));
    });
    connect(m_pListEdit, &CInPlaceEdit::Committed, this, &CPropertyGrid::CommitListEdit);
    connect(m_pListEdit, &CInPlaceEdit::Cancelled, this, &CPropertyGrid::HideListEdit);
}

// Returns false and leaves the outputs untouched unless the current row is a picture property.
bool CPropertyGrid::CurrentPictureItem(int& form, int& control, QString& property) const {
    const QModelIndex current = m_pView->currentIndex();
    const GridItem* row = current.isValid() ? m_pModel->Item(current.siblingAtColumn(1)) : nullptr;
    if (!row || row->handler || row->item.kind != PropertyItemKind::Picture) return false;
    form = static_cast<int>(m_pModel->Form());
    control = static_cast<int>(m_pModel->Control());
    property = FromView(row->item.name);
    return true;
}

void CPropertyGrid::SetProgram(CVBProgram* program, IMessageSink* sink, EditHistory* history) {
    m_pModel->SetProgram(program, sink, history);
}

void CPropertyGrid::Refresh() { m_pModel->Refresh(); }

// Drops the program and sink, so every later Apply returns NotEditable until SetProgram is called
// again.
void CPropertyGrid::ReleaseProgram() { m_pModel->SetProgram(nullptr, nullptr); }

// The list edit is closed because its row may be gone. Groups are expanded, group rows span both
// columns, and the name column is refitted to the new names.
void CPropertyGrid::AfterReset() {
    HideListEdit();
    m_pView->expandAll();
    for (int row = 0; row < m_pModel->rowCount(); ++row)
        m_pView->setFirstColumnSpanned(row, QModelIndex(), m_pModel->IsGroup(m_pModel->index(row, 0)));
    FitNameColumn(*m_pView);
    UpdateDescription();
}

// Returns the first column-0 row whose name matches, checking group names and items (a handler by
// its procedure name); an invalid index if none matches.
QModelIndex CPropertyGrid::FindRow(const QString& name) const {
    auto matches = [&](const QModelIndex& index) {
        if (m_pModel->IsGroup(index)) return m_pModel->data(index, Qt::DisplayRole).toString() == name;
        const GridItem* row = m_pModel->Item(index);
        if (!row) return false;
        return FromView(row->handler ? row->handlerRow.procName : row->item.name) == name;
    };
    for (int top = 0; top < m_pModel->rowCount(); ++top) {
        const QModelIndex parent = m_pModel->index(top, 0);
        if (matches(parent)) return parent;
        for (int child = 0; child < m_pModel->rowCount(parent); ++child)
            if (matches(m_pModel->index(child, 0, parent))) return m_pModel->index(child, 0, parent);
    }
    return {};
}

// A handler's button emits the object index and names; other kinds emit a signal or open their
// editor.
void CPropertyGrid::ClickButton(const QModelIndex& index) {
    const GridItem* row = m_pModel->Item(index.siblingAtColumn(1));
    if (!row || !HasButton(*row)) return;
    if (row->handler) {
        emit EventButtonClicked(m_pModel->ObjectIndex(), FromView(row->handlerRow.controlName),
                                FromView(row->handlerRow.procName));
        return;
    }
    switch (row->item.kind) {
    case PropertyItemKind::Picture:
        emit PictureButtonClicked(static_cast<int>(m_pModel->Form()), static_cast<int>(m_pModel->Control()),
                                  FromView(row->item.name));
        break;
    case PropertyItemKind::TextList: ToggleListEdit(index); break;
    case PropertyItemKind::Color: ChooseColor(index); break;
    case PropertyItemKind::Font: ChooseFont(index); break;
    default: break;
    }
}

// A second click on the same item closes the list. The item is remembered by name, not by index,
// because a reset can invalidate indexes, and FindRow finds the row again.
void CPropertyGrid::ToggleListEdit(const QModelIndex& index) {
    const GridItem* row = m_pModel->Item(index.siblingAtColumn(1));
    if (!row) return;
    const QString name = FromView(row->item.name);
    if (m_pListEdit->isVisible() && name == m_strListItem) {
        HideListEdit();
        return;
    }
    m_strListItem = name;
    const QRect item = m_pView->visualRect(index.siblingAtColumn(1));
    const int left = m_pView->columnViewportPosition(1) + 1;
    m_pListEdit->setFont(m_pView->font());
    // The list opens just below the value cell, from the value column to the viewport's right
    // edge, 100 pixels high.
    m_pListEdit->setGeometry(left, item.bottom() + 1, qMax(0, m_pView->viewport()->width() - left), kListEditHeight);
    QStringList lines;
    for (const std::string& text : row->value.texts) lines << FromView(text);
    m_pListEdit->SetLines(lines);
    m_pListEdit->show();
    m_pListEdit->raise();
    m_pListEdit->setFocus();
}

// Applies synchronously, unlike the delegate, since no cell editor is committing here. A row that
// disappeared just closes the list.
void CPropertyGrid::CommitListEdit() {
    const QModelIndex index = FindRow(m_strListItem).siblingAtColumn(1);
    const GridItem* row = m_pModel->Item(index);
    if (!row) {
        HideListEdit();
        return;
    }
    PropertyEditValue value = row->value;
    value.texts.clear();
    for (const QString& line : m_pListEdit->NonEmptyLines()) value.texts.push_back(line.toStdString());
    if (value.texts == NonEmpty(row->value.texts)) {
        HideListEdit();
        return;
    }
    const EditResult result = m_pModel->Apply(index, value);
    if (result == EditResult::Written) {
        HideListEdit();
        return;
    }
    if (result == EditResult::Unchanged) {
        HideListEdit();
        return;
    }
    // Refused: the edit shows the stored items again and stays open.
    QStringList lines;
    // Apply neither resets the model nor removes rows, so the index still finds the row, whose
    // value has been read back from the program.
    for (const std::string& text : m_pModel->Item(index)->value.texts) lines << FromView(text);
    m_pListEdit->SetLines(lines);
    m_pListEdit->show();
    m_pListEdit->setFocus();
}

// The focus goes back to the view so keyboard navigation continues there.
void CPropertyGrid::HideListEdit() {
    if (!m_pListEdit->isVisible()) return;
    m_pListEdit->hide();
    m_pView->setFocus();
}

// A cancelled dialog (an invalid colour) or the colour as shown writes nothing; otherwise the
// choice is stored packed with red in the low byte.
void CPropertyGrid::ChooseColor(const QModelIndex& index) {
    const QModelIndex value = index.siblingAtColumn(1);
    const GridItem* row = m_pModel->Item(value);
    if (!row) return;
    // The dialog shows a system colour as the colour it stands for: given back, it is no change.
    const QColor shown = ToQColor(ResolveColor(row->value.color));
    const QColor chosen = qm::ChooseColor(this, shown);
    if (!chosen.isValid() || chosen.rgb() == shown.rgb()) return;
    PropertyEditValue edit = row->value;
    edit.color = ToBgr(chosen);
    m_pModel->Apply(value, edit);
}

// A cancelled dialog writes nothing; otherwise only the parts that ChangedFont finds changed are
// merged into the stored font.
void CPropertyGrid::ChooseFont(const QModelIndex& index) {
    const QModelIndex value = index.siblingAtColumn(1);
    const GridItem* row = m_pModel->Item(value);
    if (!row) return;
    const QFont given = ToQFont(row->value.font);
    const std::optional<QFont> chosen = qm::ChooseFont(this, given);
    if (!chosen) return;
    PropertyEditValue edit = row->value;
    edit.font = ChangedFont(*chosen, given, row->value.font);
    m_pModel->Apply(value, edit);
}

// The current row's column-0 text is shown in bold, and a group row gives its group name. It is
// HTML-escaped so that a name containing markup characters shows as typed.
void CPropertyGrid::UpdateDescription() {
    const QModelIndex current = m_pView->currentIndex();
    const QString name =
        current.isValid() ? m_pModel->data(current.siblingAtColumn(0), Qt::DisplayRole).toString() : QString();
    m_pDescription->setText(name.isEmpty() ? QString() : QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped()));
}

// Resizes of the viewport refit the columns. A left press inside a button makes that row current
// and runs its button; returning true consumes the press, so no editor opens and the selection
// does not change.
bool CPropertyGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pView->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) FitNameColumn(*m_pView);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_pView->indexAt(at);
        if (mouse->button() == Qt::LeftButton && m_pView->ButtonRect(index).contains(at)) {
            m_pView->setCurrentIndex(index.siblingAtColumn(0));
            ClickButton(index);
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && m_pListEdit->isVisible()) {
        // Moving over another item's value closes the list edit.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_pView->indexAt(at);
        // Only the value column of a different, valid row closes the list; moving over the list
        // itself does not.
        if (at.x() >= m_pView->columnViewportPosition(1) && index.isValid() &&
            index.siblingAtColumn(0) != FindRow(m_strListItem) && !m_pListEdit->geometry().contains(at))
            HideListEdit();
    }
    return QWidget::eventFilter(watched, event);
}

// The list edit's geometry was fixed when it opened, so any resize closes it.
void CPropertyGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    HideListEdit();
    // In a low window the description gives its room to the rows: a few of them matter more.
    const int rows = kDescriptionRoomRows * (m_pView->fontMetrics().height() + 4);
    // With a font height of 16 the rows need 80 pixels; with a 48-pixel description and a 24-pixel
    // header hint, the description shows from a grid height of 152.
    m_pDescription->setVisible(height() - m_pDescription->minimumHeight() - m_pView->header()->sizeHint().height() >= rows);
}

// Names 120 pixels wide in a 400-pixel viewport get clamp(120, 140, 200) = 140, and the value
// column gets the remaining 260.
void FitNameColumn(QTreeView& view) {
    view.resizeColumnToContents(0);
    const int names = view.columnWidth(0);
    const int w = view.viewport()->width();
    const int name = std::clamp(names, w * kNameColumnMinShare / 100, w * kNameColumnMaxShare / 100);
    view.header()->resizeSection(0, name);
    view.header()->resizeSection(1, w - name);
}

}  // namespace qm
