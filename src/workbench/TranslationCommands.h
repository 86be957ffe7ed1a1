// The translation-file commands of the main window: "导出翻译文件…" writes every text of
// the program as a PO or XLIFF file the user names; "导入翻译文件…" applies one, every
// entry or none, and shows what it applied and what it refused (offering to apply the
// rest when some entries are refused). The windows then show the imported texts.
#pragma once

class QWidget;

namespace qm {

class CVBEditorApp;

void ExportTextsCommand(QWidget* owner, CVBEditorApp& app);
void ImportTextsCommand(QWidget* owner, CVBEditorApp& app);

}  // namespace qm
