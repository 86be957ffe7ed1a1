#include "workbench/PrintSupport.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qm {

namespace {

void PaintOn(QPrinter& printer, const QString& title, const PaintPage& paint) {
    printer.setDocName(title);
    QPainter painter(&printer);
    if (painter.isActive()) paint(painter, printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                                               -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
}

}  // namespace

bool PrintWidgetContents(QWidget* parent, const QString& title, const PaintPage& paint) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    PaintOn(printer, title, paint);
    return true;
}

void PreviewWidgetContents(QWidget* parent, const QString& title, const PaintPage& paint) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* target) { PaintOn(*target, title, paint); });
    dialog.exec();
}

}  // namespace qm
