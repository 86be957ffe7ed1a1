/*
 * Holds the workbench's main menu, its accelerators and its command prompts as constexpr tables of
 * source texts. Each text is marked with QT_TRANSLATE_NOOP in the "qm::CommandTable" context, so
 * the tables keep the untranslated form, and it is translated only when looked up through
 * CommandText in that same context. MenuText and Prompt find a row by command id with a linear
 * scan and return an empty string when no row has the id. A prompt holds the status text and the
 * tooltip in one string, split at its first newline, and StatusText and ToolTipText split it only
 * after translating.
 */
#include "workbench/CommandTable.h"

#include <QCoreApplication>
#include <array>

#include "workbench/CommandIds.h"
#include "workbench/QtText.h"

namespace qm {

namespace {

// Titles of the popups. Each MenuEntry names the popup it belongs to by one of these texts, so
// every entry of one popup uses the same constant. kWindowPopup, kHelpPopup and kRecentFilesText
// come through the includes.
constexpr std::string_view kDecompilePopup = QT_TRANSLATE_NOOP("qm::CommandTable", "反编译(&D)");
constexpr std::string_view kEditPopup = QT_TRANSLATE_NOOP("qm::CommandTable", "编辑(&E)");
constexpr std::string_view kViewPopup = QT_TRANSLATE_NOOP("qm::CommandTable", "查看(&V)");
constexpr std::string_view kRunPopup = QT_TRANSLATE_NOOP("qm::CommandTable", "运行(&R)");

// Rows in menu order, grouped by popup. A row with id 0 and no text stands between groups. A
// label's '&' marks its mnemonic, and the part after the tab shows a key. Each key shown here is
// also bound in kAccelerators below ("Alt+Enter" is written "Alt+Return" there), so a change to
// one table needs the same change in the other.
constexpr std::array kMainMenu{
    MenuEntry{kDecompilePopup, ID_FILE_OPEN, QT_TRANSLATE_NOOP("qm::CommandTable", "打开(&O)...\tCtrl+O")},
    MenuEntry{kDecompilePopup, ID_FILE_SAVE, QT_TRANSLATE_NOOP("qm::CommandTable", "保存(&S)\tCtrl+S")},
    MenuEntry{kDecompilePopup, ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("qm::CommandTable", "另存为(&A)...\tCtrl+Shift+S")},
    MenuEntry{kDecompilePopup, ID_FILE_CLOSE, QT_TRANSLATE_NOOP("qm::CommandTable", "关闭(&C)")},
    MenuEntry{kDecompilePopup, 0, {}},
    MenuEntry{kDecompilePopup, ID_EXPORT_PICTURES, QT_TRANSLATE_NOOP("qm::CommandTable", "导出所有图片(&I)")},
    MenuEntry{kDecompilePopup, ID_EXPORT_PROJECT, QT_TRANSLATE_NOOP("qm::CommandTable", "导出工程文件(&P)")},
    MenuEntry{kDecompilePopup, ID_EXPORT_PROJECT_WITH_CODE, QT_TRANSLATE_NOOP("qm::CommandTable", "导出工程文件及代码(&W)")},
    MenuEntry{kDecompilePopup, ID_EXPORT_TEXTS, QT_TRANSLATE_NOOP("qm::CommandTable", "导出翻译文件(&L)…")},
    MenuEntry{kDecompilePopup, ID_IMPORT_TEXTS, QT_TRANSLATE_NOOP("qm::CommandTable", "导入翻译文件(&M)…")},
    MenuEntry{kDecompilePopup, ID_EXPORT_SYMBOLS, QT_TRANSLATE_NOOP("qm::CommandTable", "导出符号(&Y)…")},
    MenuEntry{kDecompilePopup, 0, {}},
    MenuEntry{kDecompilePopup, ID_SETTINGS, QT_TRANSLATE_NOOP("qm::CommandTable", "设置(&T)")},
    MenuEntry{kDecompilePopup, 0, {}},
    MenuEntry{kDecompilePopup, ID_FILE_MRU_FILE1, kRecentFilesText},
    MenuEntry{kDecompilePopup, 0, {}},
    MenuEntry{kDecompilePopup, ID_APP_EXIT, QT_TRANSLATE_NOOP("qm::CommandTable", "退出(&X)")},
    MenuEntry{kEditPopup, ID_EDIT_UNDO, QT_TRANSLATE_NOOP("qm::CommandTable", "撤消(&U)\tCtrl+Z")},
    MenuEntry{kEditPopup, ID_EDIT_REDO, QT_TRANSLATE_NOOP("qm::CommandTable", "重做(&R)\tCtrl+Y")},
    MenuEntry{kEditPopup, 0, {}},
    MenuEntry{kEditPopup, ID_EDIT_CUT, QT_TRANSLATE_NOOP("qm::CommandTable", "剪切(&T)\tCtrl+X")},
    MenuEntry{kEditPopup, ID_EDIT_COPY, QT_TRANSLATE_NOOP("qm::CommandTable", "复制(&C)\tCtrl+C")},
    MenuEntry{kEditPopup, ID_EDIT_PASTE, QT_TRANSLATE_NOOP("qm::CommandTable", "粘贴(&P)\tCtrl+V")},
    MenuEntry{kEditPopup, 0, {}},
    MenuEntry{kEditPopup, ID_EDIT_FIND, QT_TRANSLATE_NOOP("qm::CommandTable", "查找(&F)\tCtrl+F")},
    MenuEntry{kEditPopup, ID_GLOBAL_SEARCH, QT_TRANSLATE_NOOP("qm::CommandTable", "全局搜索(&G)…\tCtrl+Shift+F")},
    MenuEntry{kViewPopup, ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("qm::CommandTable", "工具栏(&T)")},
    MenuEntry{kViewPopup, ID_VIEW_STATUS_BAR, QT_TRANSLATE_NOOP("qm::CommandTable", "状态栏(&B)")},
    MenuEntry{kViewPopup, 0, {}},
    MenuEntry{kViewPopup, ID_VIEW_PROJECT_BAR, QT_TRANSLATE_NOOP("qm::CommandTable", "工程窗口(&P)\tCtrl+R")},
    MenuEntry{kViewPopup, ID_VIEW_PROPERTY_BAR, QT_TRANSLATE_NOOP("qm::CommandTable", "属性窗口(&W)\tAlt+Enter")},
    MenuEntry{kViewPopup, ID_VIEW_PICTURES, QT_TRANSLATE_NOOP("qm::CommandTable", "查看图片(&I)")},
    MenuEntry{kViewPopup, ID_VIEW_STRINGS, QT_TRANSLATE_NOOP("qm::CommandTable", "查看字符串(&S)")},
    MenuEntry{kViewPopup, ID_VIEW_HEX, QT_TRANSLATE_NOOP("qm::CommandTable", "查看十六进制(&H)")},
    MenuEntry{kViewPopup, 0, {}},
    MenuEntry{kViewPopup, ID_NAVIGATE_BACK, QT_TRANSLATE_NOOP("qm::CommandTable", "后退(&K)\tAlt+Left")},
    MenuEntry{kViewPopup, ID_NAVIGATE_FORWARD, QT_TRANSLATE_NOOP("qm::CommandTable", "前进(&D)\tAlt+Right")},
    MenuEntry{kRunPopup, ID_RUN_START, QT_TRANSLATE_NOOP("qm::CommandTable", "启动(&S)\tF5")},
    MenuEntry{kRunPopup, ID_RUN_STOP, QT_TRANSLATE_NOOP("qm::CommandTable", "停止(&T) \tF6")},
    MenuEntry{kWindowPopup, ID_WINDOW_CLOSE_ALL, QT_TRANSLATE_NOOP("qm::CommandTable", "关闭所有窗口(&L)")},
    MenuEntry{kHelpPopup, ID_APP_ABOUT, QT_TRANSLATE_NOOP("qm::CommandTable", "关于 Quillmarsh(&A)...")},
};

// The export commands have no keys: Ctrl+P is print, which only the picture and code
// views handle.
constexpr std::array kAccelerators{
    Accelerator{"Ctrl+C", ID_EDIT_COPY},
    Accelerator{"Ctrl+O", ID_FILE_OPEN},
    Accelerator{"Ctrl+P", ID_FILE_PRINT},
    Accelerator{"Ctrl+R", ID_VIEW_PROJECT_BAR},
    Accelerator{"Ctrl+S", ID_FILE_SAVE},
    Accelerator{"Ctrl+Shift+S", ID_FILE_SAVE_AS},
    Accelerator{"Ctrl+V", ID_EDIT_PASTE},
    Accelerator{"F3", ID_FIND_NEXT},
    Accelerator{"Ctrl+F3", ID_FIND_PREVIOUS},
    Accelerator{"F5", ID_RUN_START},
    Accelerator{"F6", ID_RUN_STOP},
    Accelerator{"Alt+Return", ID_VIEW_PROPERTY_BAR},
    Accelerator{"Ctrl+X", ID_EDIT_CUT},
    Accelerator{"Ctrl+Z", ID_EDIT_UNDO},
    Accelerator{"Ctrl+Y", ID_EDIT_REDO},
    Accelerator{"Ctrl+F", ID_EDIT_FIND},
    Accelerator{"Ctrl+Shift+F", ID_GLOBAL_SEARCH},
    Accelerator{"Alt+Left", ID_NAVIGATE_BACK},
    Accelerator{"Alt+Right", ID_NAVIGATE_FORWARD},
};

// Each prompt is "status text\ntooltip". Rows without a newline, such as ID_EXPORT_PICTURES or
// ID_SETTINGS, give a status text and an empty tooltip. The table also covers ids that no
// kMainMenu row uses, such as the property bar's modes and the code view's two lists.
constexpr std::array kCommandPrompts{
    CommandPrompt{ID_VIEW_PROPERTY_BAR, QT_TRANSLATE_NOOP("qm::CommandTable", "显示或隐藏属性窗口\n显隐属性窗口")},
    CommandPrompt{ID_VIEW_PROJECT_BAR, QT_TRANSLATE_NOOP("qm::CommandTable", "显示或隐藏工程窗口\n显隐工程窗口")},
    CommandPrompt{ID_PROPERTY_CATEGORIZED, QT_TRANSLATE_NOOP("qm::CommandTable", "按分类排列属性\n按分类")},
    CommandPrompt{ID_PROPERTY_ALPHABETIC, QT_TRANSLATE_NOOP("qm::CommandTable", "按字母顺序排列属性\n按字母")},
    CommandPrompt{ID_PROPERTY_MODE_PROPERTIES, QT_TRANSLATE_NOOP("qm::CommandTable", "显示控件的属性\n属性")},
    CommandPrompt{ID_PROPERTY_MODE_EVENTS, QT_TRANSLATE_NOOP("qm::CommandTable", "显示控件的事件\n事件")},
    CommandPrompt{ID_EXPORT_PICTURES, QT_TRANSLATE_NOOP("qm::CommandTable", "导出所有图片")},
    CommandPrompt{ID_VIEW_PICTURES, QT_TRANSLATE_NOOP("qm::CommandTable", "查看程序中的所有图片\n查看图片")},
    CommandPrompt{ID_VIEW_STRINGS, QT_TRANSLATE_NOOP("qm::CommandTable", "查看程序中的所有字符串\n查看字符串")},
    CommandPrompt{ID_VIEW_HEX, QT_TRANSLATE_NOOP("qm::CommandTable", "以十六进制查看程序文件, 选中的控件、图片或字符串高亮显示\n查看十六进制")},
    CommandPrompt{ID_EXPORT_PROJECT, QT_TRANSLATE_NOOP("qm::CommandTable", "导出工程文件")},
    CommandPrompt{ID_EXPORT_PROJECT_WITH_CODE,
                  QT_TRANSLATE_NOOP("qm::CommandTable", "导出工程文件，每个窗体文件附上反编译的代码")},
    CommandPrompt{ID_EXPORT_TEXTS,
                  QT_TRANSLATE_NOOP("qm::CommandTable", "把程序的所有文本导出为翻译文件 (PO 或 XLIFF)\n导出翻译文件")},
    CommandPrompt{ID_IMPORT_TEXTS,
                  QT_TRANSLATE_NOOP("qm::CommandTable", "把翻译文件中的译文写入程序\n导入翻译文件")},
    CommandPrompt{ID_EXPORT_SYMBOLS,
                  QT_TRANSLATE_NOOP("qm::CommandTable", "导出处理函数、函数和字符串的地址与名称, 供 Ghidra、IDA、x64dbg 或 radare2 导入\n导出符号")},
    CommandPrompt{ID_EDIT_FIND, QT_TRANSLATE_NOOP("qm::CommandTable", "转到活动窗口的查找框\n查找")},
    CommandPrompt{ID_GLOBAL_SEARCH,
                  QT_TRANSLATE_NOOP("qm::CommandTable", "在全部代码、反编译源代码、字符串、控件名和标题中搜索\n全局搜索")},
    CommandPrompt{ID_NAVIGATE_BACK, QT_TRANSLATE_NOOP("qm::CommandTable", "回到上一次跳转之前的位置\n后退")},
    CommandPrompt{ID_NAVIGATE_FORWARD, QT_TRANSLATE_NOOP("qm::CommandTable", "重新前往后退之前的位置\n前进")},
    CommandPrompt{ID_CODE_CONTROL_LIST, QT_TRANSLATE_NOOP("qm::CommandTable", "控件名")},
    CommandPrompt{ID_CODE_PROC_LIST, QT_TRANSLATE_NOOP("qm::CommandTable", "函数名")},
    CommandPrompt{ID_WINDOW_CLOSE_ALL, QT_TRANSLATE_NOOP("qm::CommandTable", "关闭所有窗口\n关闭所有窗口")},
    CommandPrompt{ID_SETTINGS, QT_TRANSLATE_NOOP("qm::CommandTable", "设置反编译选项")},
    CommandPrompt{ID_RUN_START, QT_TRANSLATE_NOOP("qm::CommandTable", "运行被修改的程序\n启动")},
    CommandPrompt{ID_RUN_STOP, QT_TRANSLATE_NOOP("qm::CommandTable", "停止运行的程序\n停止")},
    CommandPrompt{ID_FILE_OPEN, QT_TRANSLATE_NOOP("qm::CommandTable", "打开一个VB程序进行反编译\n打开")},
    CommandPrompt{ID_FILE_CLOSE, QT_TRANSLATE_NOOP("qm::CommandTable", "关闭反编译\n关闭")},
    CommandPrompt{ID_FILE_SAVE, QT_TRANSLATE_NOOP("qm::CommandTable", "保存所做修改\n保存")},
    CommandPrompt{ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("qm::CommandTable", "将修改后的程序保存为新文件\n另存为")},
    CommandPrompt{ID_FILE_PRINT, QT_TRANSLATE_NOOP("qm::CommandTable", "打印活动文档\n打印")},
    CommandPrompt{ID_FILE_PRINT_DIRECT, QT_TRANSLATE_NOOP("qm::CommandTable", "使用当前选项打印活动文档\n快速打印")},
    CommandPrompt{ID_FILE_PRINT_PREVIEW, QT_TRANSLATE_NOOP("qm::CommandTable", "显示整页\n打印预览")},
    CommandPrompt{ID_FILE_MRU_FILE1, QT_TRANSLATE_NOOP("qm::CommandTable", "打开该文档")},
    CommandPrompt{ID_EDIT_COPY, QT_TRANSLATE_NOOP("qm::CommandTable", "复制被选对象并将其置于剪贴板上\n复制")},
    CommandPrompt{ID_EDIT_CUT, QT_TRANSLATE_NOOP("qm::CommandTable", "剪切被选对象并将其置于剪贴板上\n剪切")},
    CommandPrompt{ID_EDIT_PASTE, QT_TRANSLATE_NOOP("qm::CommandTable", "插入剪贴板内容\n粘贴")},
    CommandPrompt{ID_EDIT_UNDO, QT_TRANSLATE_NOOP("qm::CommandTable", "撤消最后一步操作\n撤消")},
    CommandPrompt{ID_EDIT_REDO, QT_TRANSLATE_NOOP("qm::CommandTable", "重做上次撤消的操作\n重做")},
    CommandPrompt{ID_APP_ABOUT, QT_TRANSLATE_NOOP("qm::CommandTable", "显示程序信息、版本号和版权\n关于")},
    CommandPrompt{ID_APP_EXIT, QT_TRANSLATE_NOOP("qm::CommandTable", "退出应用程序；提示保存文档\n退出")},
    CommandPrompt{ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("qm::CommandTable", "显示或隐藏工具栏\n显隐工具栏")},
    CommandPrompt{ID_VIEW_STATUS_BAR, QT_TRANSLATE_NOOP("qm::CommandTable", "显示或隐藏状态栏\n显隐状态栏")},
};

// The translated prompt: the status text and the tooltip are translated together.
QString Prompt(int id) {
    // The first row with the id wins, so a second row for the same id would never be found. The
    // whole prompt is translated as one string, which keeps both halves of the split in the same
    // translation.
    for (const auto& row : kCommandPrompts)
        if (row.id == id) return CommandText(row.prompt);
    // An unknown id gives an empty prompt, so StatusText and ToolTipText both return empty for it.
    return {};
}

}  // namespace

// The spans view the static constexpr arrays, so they stay valid for the whole run. The texts in
// them are untranslated, and callers pass them to CommandText before showing them.
std::span<const MenuEntry> MainMenu() { return kMainMenu; }
std::span<const Accelerator> Accelerators() { return kAccelerators; }
std::span<const CommandPrompt> CommandPrompts() { return kCommandPrompts; }

// The context matches every QT_TRANSLATE_NOOP marker in this file, so the translations entered for
// these texts are the ones it finds.
QString CommandText(std::string_view text) { return Translated("qm::CommandTable", text); }

// Returns the whole translated label, including its '&' mnemonic and any tab-separated key. The
// scan stops at the first entry with the id.
QString MenuText(int id) {
    for (const MenuEntry& entry : kMainMenu)
        if (entry.id == id) return CommandText(entry.text);
    return {};
}

// The part before the first newline. For ID_VIEW_STRINGS the translated prompt has two parts, and
// section(…, 0, 0) keeps the first. For a prompt with no newline it keeps the whole text.
QString StatusText(int id) { return Prompt(id).section(QLatin1Char('\n'), 0, 0); }

// Everything from the second field to the end, so a prompt with more than one newline would keep
// all the later lines. With no newline, section(…, 1) finds no second field and returns an empty
// string.
QString ToolTipText(int id) { return Prompt(id).section(QLatin1Char('\n'), 1); }

}  // namespace qm
