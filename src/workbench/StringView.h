// The string window: every string constant of the open program in a table (where it
// is, what it said when the window was made, what the user changed it to, where the
// code uses it), edited in place, sorted on a header click and searched from the find
// box at the bottom. Rows are value snapshots keyed by the string's RVA: an edit looks
// the string up in the program again, so no pointer into the model outlives an event.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <vector>

#include "workbench/CopyableView.h"

namespace qm {

class CFindComboButton;
class CVBEditorApp;
class CVBEditorDoc;

// One place where the code takes a string, as the window shows it.
struct StringUse {
    uint32_t objectIndex = 0;
    QString objectName;
    QString procedure;
    uint32_t address = 0;
};

struct StringRow {
    uint32_t key = 0;   // the string's RVA (StringEntry::key)
    uint32_t room = 0;  // the characters its place holds
    QString original;   // the text in the working copy when the row was made
    QString current;    // the last text the user wrote into the string (an empty one too)
    bool edited = false;  // the string holds another text than original
    std::vector<StringUse> uses;
};

class CStringModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColOffset, ColOriginal, ColCurrent, ColUses, ColRoom, ColumnCount };
    // The number columns sort by this role: the number of uses, the room.
    static constexpr int kSortNumberRole = Qt::UserRole;

    explicit CStringModel(CVBEditorApp& app, QObject* parent = nullptr);

    // One row per string constant of the open program, in the string map's order;
    // rowDone(i) after row i is made.
    void Load(const std::function<void(int)>& rowDone);
    // Lets go of every row (the program is closing).
    void Clear();
    // The program changed under the rows (Undo, Redo, an imported translation): each row
    // shows what its string holds now, as written text when that is not the text the row
    // was made with.
    void Refresh();

    const StringRow& Row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // Whether the row's text as loaded (column 1, never the edited one) contains text.
    bool OriginalContains(int row, const QString& text, Qt::CaseSensitivity cs) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 2 only: writes the text into the string in the working copy. False (the
    // cell keeps its text) when the text does not fit, after the program's message, and
    // when it is the text the string already holds: nothing is written then.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    CVBEditorApp& m_app;
    std::vector<StringRow> m_rows;
    QIcon m_unedited;
    QIcon m_edited;
};

// Texts compare ignoring case; the offsets, all of eight digits, thereby in address
// order; the uses by their number.
class CStringSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

class CStringListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CStringListCtrl(QWidget* parent = nullptr);

    // The source row of a row as shown, and back; -1 when there is none.
    int SourceRow(int shownRow) const;
    // Whether a cell is being edited.
    bool IsEditing() const { return state() == EditingState; }
    // Gives the text columns the width the other columns leave (each at least its own).
    void FitTextColumns();
    // The text columns' widths before any fitting.
    void SetTextColumnMinimum(int width) { m_nTextColumnMinimum = width; }
    using QTableView::edit;

signals:
    // A double click on the uses of a string: the first place that uses it.
    void UseActivated(uint32_t objectIndex, const QString& procedure);

protected:
    // A single click on column 2 starts its edit at once; the other columns never edit.
    void mousePressEvent(QMouseEvent* event) override;
    // A row whose edit starts is deselected: the editor shows over the list's own colours.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // The text columns share the width the others leave.
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_nTextColumnMinimum = 0;
};

class CStringView : public QWidget {
    Q_OBJECT
public:
    CStringView(CVBEditorApp& app, CFindComboButton& findBox, QWidget* parent = nullptr);

    // Search commands: F3 forward, Ctrl+F3 backward, Enter in the find box the current way.
    void OnFindNext();
    void OnFindPrevious();
    void OnFind();
    // Ctrl+F: the keyboard goes to the find box, its text selected.
    void FocusFindBox();
    // Selects the row of the string whose key (RVA) is key; false when the list has none.
    bool SelectString(uint32_t key);
    // Empties the list: the program is closing.
    void Clear();
    // Shows what each string holds now: the program changed under the list.
    void Refresh();

    CStringListCtrl* List() const { return m_pList; }
    CStringModel* Model() const { return m_pModel; }
    int SearchDirection() const { return m_nSearchDirection; }

private:
    void Load();
    int FirstSelectedRow() const;
    void SelectRow(int row);

    CVBEditorApp& m_app;
    CFindComboButton& m_findBox;
    CStringModel* m_pModel;
    CStringSortProxy* m_pProxy;
    CStringListCtrl* m_pList;
    int m_nSearchDirection = 1;  // 1 forward, 0 backward
};

// The string window's frame: the view above, the toolbar with the find box at the bottom.
class CStringFrame : public QMainWindow, public CCopyableView {
    Q_OBJECT
public:
    CStringFrame(CVBEditorApp& app, CVBEditorDoc& doc);

    CStringView* View() const { return m_pView; }
    CFindComboButton* FindBox() const { return m_pFindBox; }
    // The current cell's text, as the list's own copy key gives it.
    bool CanCopy() const override;
    void Copy() override;

signals:
    void UseActivated(uint32_t objectIndex, const QString& procedure);
    // The current row is this string's (its key).
    void StringSelected(quint32 key);

private:
    CFindComboButton* m_pFindBox;
    CStringView* m_pView;
};

}  // namespace qm
