// Printing of a view window, for every view that prints (Ctrl+P and the views' own
// print and preview commands): the printer is set up here, the view only draws.
#pragma once

#include <QPrinter>
#include <memory>

class QMenu;
class QWidget;

namespace qm {

class CPrintableView {
public:
    virtual ~CPrintableView() = default;
    // A printer of the kind the view draws on (a view may need a subclass of QPrinter).
    virtual std::unique_ptr<QPrinter> CreatePrinter() const { return std::make_unique<QPrinter>(); }
    // Draws the view's whole content onto printer, page after page; false when nothing was drawn.
    virtual bool PrintTo(QPrinter& printer) = 0;
    // Whether there is anything to print now (the print commands are enabled by it).
    virtual bool CanPrint() const { return true; }
};

// The view of a window, when that view prints; null otherwise.
CPrintableView* PrintableView(QWidget* window);

// The print commands: with the print dialog (57607), on the default printer at once
// (57608), and the preview (57609). dialogParent owns the dialogs.
void FilePrint(CPrintableView& view, QWidget* dialogParent);
void FilePrintDirect(CPrintableView& view);
void FilePrintPreview(CPrintableView& view, QWidget* dialogParent);
// Runs the command id for view; false for an id that is not a print command.
bool RunPrintCommand(int id, CPrintableView& view, QWidget* dialogParent);
// Adds the three print commands to a view's context menu, enabled while the view can print.
void AddPrintCommands(QMenu& menu, CPrintableView& view, QWidget* dialogParent);

}  // namespace qm
