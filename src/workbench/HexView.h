// The hex window: the open program's file (its working copy, edits included) as rows of
// sixteen bytes, read-only; edits go through the other windows. A bar at the bottom goes
// to a file offset or an RVA. What is selected elsewhere (a control in the property
// window, a picture item, a string) is highlighted, at the range the engine gives for it.
// Only the rows on the screen are painted, so a file of any size shows at once; the view
// asks for the bytes at each paint and keeps no pointer into the model.
#pragma once

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <optional>

#include "export/FileRanges.h"
#include "platform/Bytes.h"
#include "workbench/CopyableView.h"

class QComboBox;
class QLineEdit;

namespace qm {

class CVBEditorApp;
class CVBEditorDoc;

class CHexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kBytesPerRow = 16;

    // bytes: the file as it stands, asked for at every paint (empty while none is open).
    explicit CHexView(std::function<ByteSpan()> bytes, QWidget* parent = nullptr);

    // Marks range and scrolls it into view; nullopt takes the mark away.
    void SetHighlight(std::optional<FileRange> range);
    std::optional<FileRange> Highlight() const { return m_highlight; }
    // Puts the caret on offset and its row at the top third of the view.
    void GoTo(size_t offset);
    size_t Caret() const { return m_nCaret; }
    // The first row on the screen.
    size_t TopRow() const;
    int VisibleRows() const;
    // The file changed size (an edit): the scroll range follows.
    void UpdateScrollRange();
    // The row at offset as the view shows it: offset, hex bytes, then the characters.
    QString RowText(size_t rowOffset) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ScrollToRow(size_t row, bool onlyIfHidden);
    int RowHeight() const;
    int CharWidth() const;

    std::function<ByteSpan()> m_bytes;
    std::optional<FileRange> m_highlight;
    size_t m_nCaret = 0;
};

// The hex window's frame: the view, and the go-to bar at the bottom.
class CHexFrame : public QMainWindow, public CCopyableView {
    Q_OBJECT
public:
    CHexFrame(CVBEditorApp& app, CVBEditorDoc& doc);

    CHexView* View() const { return m_pView; }
    QLineEdit* AddressEdit() const { return m_pAddress; }
    QComboBox* AddressKind() const { return m_pKind; }
    // Goes to the address typed in the bar (hexadecimal, a file offset or an RVA as the
    // list says). False, with a message, when it is not in the file.
    bool GoToTyped();
    // The caret's row as text.
    bool CanCopy() const override;
    void Copy() override;

public slots:
    // What the windows select, highlighted.
    void ShowControl(int form, int control);
    void ShowPicture(int form, int control, const QString& property);
    void ShowString(quint32 key);

private:
    void Show(std::optional<FileRange> range);

    CVBEditorApp& m_app;
    CHexView* m_pView;
    QLineEdit* m_pAddress;
    QComboBox* m_pKind;
};

// Installs the hex window as the hex template's view.
void InstallHexView(CVBEditorApp& app);

}  // namespace qm
