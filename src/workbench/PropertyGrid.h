// The property grid of the property window: the items of one control (groups "杂项" and
// "位置") or its event handlers (group "事件"), by category or alphabetically, edited in
// place. Rows hold the control's indexes and value snapshots taken from the engine's
// property items; every edit goes through ApplyPropertyEdit and the rows are read again
// afterwards, so the grid never keeps a pointer into the program across an event.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>
#include <string_view>
#include <vector>

#include "edit/EditHistory.h"
#include "edit/PropertyEdit.h"

class QLabel;

namespace qm {

class CInPlaceEdit;

// A display text of the control catalog (an option of an enumerated property) in the
// interface language; the engine holds the translations of its own texts.
QString CatalogText(std::string_view text);

// Fits a list of names and values to its width: the names as wide as they need, within a
// share of the width that always leaves the values room; the values take the rest.
void FitNameColumn(QTreeView& view);

// An event handler as the events mode lists it.
struct HandlerRow {
    std::string controlName;
    std::string procName;
    uint32_t address = 0;
};

// One item of the grid, a snapshot.
struct GridItem {
    PropertyItem item;        // properties mode
    bool handler = false;     // events mode: a handler, shown as a button item
    HandlerRow handlerRow;    // events mode
    QString name;             // the item's name as shown
    QString text;             // the value as shown
    PropertyEditValue value;  // properties mode: the value as read
    QStringList options;      // Option items: the texts to choose from
    QList<qint64> optionValues;  // and the value of each
};

class CPropertyGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    // The program the items are read from and written to, with the sink of the
    // refusals and the history that records each edit as a step (may be null); null when
    // none is open (the grid is then empty).
    void SetProgram(CVBProgram* program, IMessageSink* sink, EditHistory* history = nullptr);
    // The items of control `control` of form `form`.
    void ShowProperties(size_t form, size_t control);
    // The handlers of a control; objectIndex is the object's place in the object table.
    void ShowEvents(uint32_t objectIndex, std::vector<HandlerRow> handlers);
    void Clear();
    // Alphabetical: the items without groups, sorted by name; otherwise by category.
    void SetAlphabetical(bool alphabetical);

    // Writes value into the item's bytes, as one step of the history; on success the rows
    // are read again and Modified goes out. A refused value leaves the stored one, and the
    // rows show it.
    EditResult Apply(const QModelIndex& index, const PropertyEditValue& value);
    // The program changed under the rows (Undo, Redo): the control's items are listed
    // again, in place when they are the same items.
    void Refresh();

    // The item a row shows; null for a group row.
    const GridItem* Item(const QModelIndex& index) const;
    bool IsGroup(const QModelIndex& index) const;
    bool IsEventsMode() const { return m_bEvents; }
    size_t Form() const { return m_nForm; }
    size_t Control() const { return m_nControl; }
    uint32_t ObjectIndex() const { return m_nObjectIndex; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The working copy was changed by an edit.
    void Modified();

private:
    struct Group {
        QString name;
        std::vector<size_t> items;
    };
    void Rebuild();
    void ReadValue(GridItem& row) const;
    // Reads every row's value again and tells the view.
    void ReadValues();
    const GridItem* TopItem(int row) const;

    CVBProgram* m_pProgram = nullptr;
    IMessageSink* m_pSink = nullptr;
    EditHistory* m_pHistory = nullptr;
    size_t m_nForm = 0;
    size_t m_nControl = 0;
    uint32_t m_nObjectIndex = 0;
    bool m_bEvents = false;
    bool m_bAlphabetical = false;
    std::vector<GridItem> m_items;
    std::vector<Group> m_groups;   // by category: the groups that have items
    std::vector<size_t> m_sorted;  // alphabetical: the items by name
};

// The grid's view: groups span the row, the value column edits in place, and the
// items with a button (pictures, handlers, lists, colours, fonts) draw it at the right
// of their value.
class CPropertyGridView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::edit;
    using QTreeView::QTreeView;
    using QTreeView::sizeHintForColumn;
    // Where a row's button is drawn, in viewport coordinates; empty without one.
    QRect ButtonRect(const QModelIndex& index) const;

protected:
    // A click on the name edits the value.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

class CPropertyGrid : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyGrid(QWidget* parent = nullptr);

    // The program of the rows, and the history of its edits; null empties the grid.
    void SetProgram(CVBProgram* program, IMessageSink* sink, EditHistory* history = nullptr);
    // ProgramClosing: empties the grid and lets go of the program.
    void ReleaseProgram();
    // ProgramChanged: the rows are read again.
    void Refresh();

    CPropertyGridModel* Model() const { return m_pModel; }
    CPropertyGridView* View() const { return m_pView; }
    // The picture item that is the current row (form, control, property); false when the
    // current row is none.
    bool CurrentPictureItem(int& form, int& control, QString& property) const;
    CInPlaceEdit* ListEdit() const { return m_pListEdit; }
    // The row shown by name (item or group name), or an invalid index.
    QModelIndex FindRow(const QString& name) const;
    // What a click on the row's button does.
    void ClickButton(const QModelIndex& index);

signals:
    void Modified();
    // A picture item's button: the control's picture of that property.
    void PictureButtonClicked(int form, int control, const QString& property);
    // A picture item became the current row.
    void PictureItemSelected(int form, int control, const QString& property);
    // A handler's button: the object (its place in the object table) and the handler.
    void EventButtonClicked(quint32 objectIndex, const QString& controlName, const QString& procName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AfterReset();
    void ToggleListEdit(const QModelIndex& index);
    void CommitListEdit();
    void HideListEdit();
    void ChooseColor(const QModelIndex& index);
    void ChooseFont(const QModelIndex& index);
    void UpdateDescription();

    CPropertyGridModel* m_pModel;
    CPropertyGridView* m_pView;
    QLabel* m_pDescription;
    CInPlaceEdit* m_pListEdit;
    QString m_strListItem;  // the list item the edit belongs to
};

}  // namespace qm
