// Printing and print preview of what a view draws, through Qt's print dialogs. The view
// hands over a painter callback that draws its contents onto the page rectangle.
#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace qm {

using PaintPage = std::function<void(QPainter& painter, const QRect& page)>;

// The print dialog, then one page drawn by paint. False when cancelled.
bool PrintWidgetContents(QWidget* parent, const QString& title, const PaintPage& paint);
// The print preview dialog showing the page drawn by paint.
void PreviewWidgetContents(QWidget* parent, const QString& title, const PaintPage& paint);

}  // namespace qm
