/*
 * Documents are made only by CDocTemplate::OpenDocument, which builds the view with the template's
 * factory (or a blank widget) and puts it in an MDI frame that deletes itself on close. The
 * document is parented to that frame, so both go together. The template's list holds the live
 * documents. m_pFrame is a QPointer, so View and SetTitle see null once the frame is gone.
 */
#include "workbench/VBEditorDoc.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

#include "workbench/Icons.h"

namespace qm {

namespace {

// The icon of each kind of view window, as its tab shows it.
constexpr IconId kViewIcons[] = {IconId::PictureView, IconId::CodeView, IconId::StringView, IconId::CodeView};
// Ties the icon table to ViewKind: a kind added after Hex without an icon fails to compile, since
// the kind's value indexes the table.
static_assert(std::size(kViewIcons) == static_cast<size_t>(ViewKind::Hex) + 1);

}  // namespace

CVBEditorDoc::CVBEditorDoc(CDocTemplate& docTemplate, const QString& title)
    : m_template(docTemplate), m_strTitle(title) {}

QWidget* CVBEditorDoc::View() const { return m_pFrame ? m_pFrame->widget() : nullptr; }

void CVBEditorDoc::SetTitle(const QString& title) {
    m_strTitle = title;
    if (m_pFrame) m_pFrame->setWindowTitle(title);
}

CDocTemplate::CDocTemplate(ViewKind kind, QString defaultTitle)
    : m_kind(kind), m_strDefaultTitle(std::move(defaultTitle)) {}

CVBEditorDoc* CDocTemplate::OpenDocument(QMdiArea& area, const QString& title, int objectIndex) {
    auto* doc = new CVBEditorDoc(*this, title.isEmpty() ? m_strDefaultTitle : title);
    doc->m_nObjectIndex = objectIndex;
    QWidget* view = m_factory ? m_factory(*doc) : new QWidget;
    QMdiSubWindow* frame = area.addSubWindow(view);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    doc->setParent(frame);  // the document lives as long as its window
    doc->m_pFrame = frame;
    frame->setWindowTitle(doc->m_strTitle);
    frame->setWindowIcon(Icon(kViewIcons[static_cast<size_t>(m_kind)]));
    m_documents.push_back(doc);
    // The document's destruction with its frame takes it out of the template's list.
    QObject::connect(doc, &QObject::destroyed, [this, doc] {
        m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), doc), m_documents.end());
    });
    frame->show();
    area.setActiveSubWindow(frame);
    return doc;
}

}  // namespace qm
