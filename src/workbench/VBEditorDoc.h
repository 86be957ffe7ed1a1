// The documents through which the picture, code and string windows are opened. A
// document reads nothing from a file: all of them work on the application's one open
// program. Each template makes the view of its kind; until a kind's view is in the
// build, its windows open empty, with their title.
#pragma once

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QMdiArea;
class QWidget;

namespace qm {

enum class ViewKind { Picture, Code, String, Hex };

class CDocTemplate;

class CVBEditorDoc : public QObject {
    Q_OBJECT
public:
    CVBEditorDoc(CDocTemplate& docTemplate, const QString& title);

    CDocTemplate& Template() const { return m_template; }
    // The frame of the document's view, null before it is shown and after it is closed.
    QMdiSubWindow* Frame() const { return m_pFrame; }
    QWidget* View() const;
    QString Title() const { return m_strTitle; }
    void SetTitle(const QString& title);

    // The object whose code the document shows, by its position in the object table
    // (code view only); -1 for none.
    int m_nObjectIndex = -1;

private:
    friend class CDocTemplate;
    CDocTemplate& m_template;
    QPointer<QMdiSubWindow> m_pFrame;
    QString m_strTitle;
};

class CDocTemplate {
public:
    using ViewFactory = std::function<QWidget*(CVBEditorDoc&)>;

    CDocTemplate(ViewKind kind, QString defaultTitle);
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    ViewKind Kind() const { return m_kind; }
    // Installs the view of this kind; without one a window opens empty.
    void SetViewFactory(ViewFactory factory) { m_factory = std::move(factory); }

    // Opens a new document with its view in area and shows it. title empty: the default.
    // objectIndex: the object the view shows (code view).
    CVBEditorDoc* OpenDocument(QMdiArea& area, const QString& title = QString(), int objectIndex = -1);
    // The open documents, oldest first.
    const std::vector<CVBEditorDoc*>& Documents() const { return m_documents; }

private:
    ViewKind m_kind;
    QString m_strDefaultTitle;
    ViewFactory m_factory;
    std::vector<CVBEditorDoc*> m_documents;
};

}  // namespace qm
