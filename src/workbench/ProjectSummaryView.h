// The project summary that the property window shows in its grid's place while the
// project tree's root is selected: the facts of the engine's SummariseProject, read-only,
// as a two-column list (the lists of components and imports folded under their heads).
#pragma once

#include <QTreeWidget>

#include "analysis/ProjectObjects.h"

namespace qm {

class CProjectSummaryView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CProjectSummaryView(QWidget* parent = nullptr);

    // Shows a copy of the facts; nothing of the program is kept. sha256: the file's, in hex.
    void ShowSummary(const ProjectSummary& summary, const QString& sha256);
    // The value on the line whose label is label ("" when there is none), for tests and tools.
    QString ValueOf(const QString& label) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace qm
