/*
 * Carries out the three print commands for any view that implements CPrintableView. Each command
 * asks the view for a fresh printer, may run a Qt print or preview dialog over it, and then has
 * the view draw onto it. RunPrintCommand maps a command id to one of these functions.
 * AddPrintCommands puts all three on a menu, and each action calls back into RunPrintCommand.
 */
#include "workbench/PrintSupport.h"

#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QWidget>

#include "workbench/CommandIds.h"
#include "workbench/CommandTable.h"
#include "workbench/QtText.h"

namespace qm {

// dynamic_cast gives null for a window whose class does not derive from CPrintableView, and for a
// null window, so callers must check the result before using it.
CPrintableView* PrintableView(QWidget* window) { return dynamic_cast<CPrintableView*>(window); }

void FilePrint(CPrintableView& view, QWidget* dialogParent) {
    std::unique_ptr<QPrinter> printer = view.CreatePrinter();
    QPrintDialog dialog(printer.get(), dialogParent);
    // The view draws only when the dialog is accepted; a cancelled dialog leaves the printer
    // unused, and the unique_ptr destroys it on return.
    if (dialog.exec() == QDialog::Accepted) view.PrintTo(*printer);
}

void FilePrintDirect(CPrintableView& view) {
    std::unique_ptr<QPrinter> printer = view.CreatePrinter();
    view.PrintTo(*printer);
}

void FilePrintPreview(CPrintableView& view, QWidget* dialogParent) {
    std::unique_ptr<QPrinter> printer = view.CreatePrinter();
    QPrintPreviewDialog dialog(printer.get(), dialogParent);
    // The preview dialog emits paintRequested with its own printer whenever it needs pages, so the
    // view may draw several times; capturing view by reference holds because exec blocks until the
    // dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&view](QPrinter* target) { view.PrintTo(*target); });
    dialog.exec();
}

bool RunPrintCommand(int id, CPrintableView& view, QWidget* dialogParent) {
    switch (id) {
    case ID_FILE_PRINT:
        FilePrint(view, dialogParent);
        return true;
    case ID_FILE_PRINT_DIRECT:
        FilePrintDirect(view);
        return true;
    case ID_FILE_PRINT_PREVIEW:
        FilePrintPreview(view, dialogParent);
        return true;
    default:
        return false;
    }
}

void AddPrintCommands(QMenu& menu, CPrintableView& view, QWidget* dialogParent) {
    const std::pair<int, const char*> commands[] = {
        {ID_FILE_PRINT, QT_TRANSLATE_NOOP("qm::PrintSupport", "打印(&P)...\tCtrl+P")},
        {ID_FILE_PRINT_DIRECT, QT_TRANSLATE_NOOP("qm::PrintSupport", "快速打印(&D)")},
        {ID_FILE_PRINT_PREVIEW, QT_TRANSLATE_NOOP("qm::PrintSupport", "打印预览(&V)")}};
    for (const auto& [id, text] : commands) {
        QAction* action = menu.addAction(Translated("qm::PrintSupport", text), dialogParent,
                                         [&view, dialogParent, id] { RunPrintCommand(id, view, dialogParent); });
        action->setStatusTip(StatusText(id));
        // The enabled state is read once, as the menu is built, and is not refreshed later.
        action->setEnabled(view.CanPrint());
    }
}

}  // namespace qm
