#include "workbench/CommandTable.h"

#include <array>

#include "workbench/CommandIds.h"

namespace qm {

namespace {

constexpr std::array kMainMenu{
    MenuEntry{"反编译(&D)", ID_FILE_OPEN, "打开(&O)...\tCtrl+O"},
    MenuEntry{"反编译(&D)", ID_FILE_SAVE, "保存(&S)\tCtrl+S"},
    MenuEntry{"反编译(&D)", ID_FILE_CLOSE, "关闭(&C)"},
    MenuEntry{"反编译(&D)", 0, {}},
    MenuEntry{"反编译(&D)", ID_EXPORT_PICTURES, "导出所有图片(I)\tCtrl+I"},
    MenuEntry{"反编译(&D)", ID_EXPORT_PROJECT, "导出工程文件(&P)\tCtrl+P"},
    MenuEntry{"反编译(&D)", 0, {}},
    MenuEntry{"反编译(&D)", ID_SETTINGS, "设置(T)"},
    MenuEntry{"反编译(&D)", 0, {}},
    MenuEntry{"反编译(&D)", ID_FILE_MRU_FILE1, kRecentFilesText},
    MenuEntry{"反编译(&D)", 0, {}},
    MenuEntry{"反编译(&D)", ID_APP_EXIT, "退出(&X)"},
    MenuEntry{"编辑(&E)", ID_EDIT_UNDO, "撤消(&U)\tCtrl+Z"},
    MenuEntry{"编辑(&E)", 0, {}},
    MenuEntry{"编辑(&E)", ID_EDIT_CUT, "剪切(&T)\tCtrl+X"},
    MenuEntry{"编辑(&E)", ID_EDIT_COPY, "复制(&C)\tCtrl+C"},
    MenuEntry{"编辑(&E)", ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"},
    MenuEntry{"查看(&V)", ID_VIEW_TOOLBAR, "工具栏(&T)"},
    MenuEntry{"查看(&V)", ID_VIEW_STATUS_BAR, "状态栏(&B)"},
    MenuEntry{"查看(&V)", 0, {}},
    MenuEntry{"查看(&V)", ID_VIEW_PROJECT_BAR, "工程窗口\tCtrl+R"},
    MenuEntry{"查看(&V)", ID_VIEW_PROPERTY_BAR, "属性窗口\tAlt+Enter"},
    MenuEntry{"查看(&V)", ID_VIEW_PICTURES, "查看图片"},
    MenuEntry{"查看(&V)", ID_VIEW_STRINGS, "查看字符串"},
    MenuEntry{"运行(&R)", ID_RUN_START, "启动(&S)\tF5"},
    MenuEntry{"运行(&R)", ID_RUN_STOP, "停止(&T) \tF6"},
    MenuEntry{kWindowPopup, ID_WINDOW_CLOSE_ALL, "关闭所有窗口(&L)"},
    MenuEntry{kHelpPopup, ID_APP_ABOUT, "关于 Quillmarsh(&A)..."},
};

// Ctrl+I and Ctrl+P are shown beside the two export commands but were never bound to
// them: Ctrl+P is print, which only the picture and code views handle.
constexpr std::array kAccelerators{
    Accelerator{"Ctrl+C", ID_EDIT_COPY},
    Accelerator{"Ctrl+O", ID_FILE_OPEN},
    Accelerator{"Ctrl+P", ID_FILE_PRINT},
    Accelerator{"Ctrl+R", ID_VIEW_PROJECT_BAR},
    Accelerator{"Ctrl+S", ID_FILE_SAVE},
    Accelerator{"Ctrl+V", ID_EDIT_PASTE},
    Accelerator{"F3", ID_FIND_NEXT},
    Accelerator{"Ctrl+F3", ID_FIND_PREVIOUS},
    Accelerator{"F5", ID_RUN_START},
    Accelerator{"F6", ID_RUN_STOP},
    Accelerator{"Alt+Return", ID_VIEW_PROPERTY_BAR},
    Accelerator{"Ctrl+X", ID_EDIT_CUT},
    Accelerator{"Ctrl+Z", ID_EDIT_UNDO},
};

constexpr std::array kCommandPrompts{
    CommandPrompt{ID_VIEW_PROPERTY_BAR, "显示或隐藏属性窗口\n显隐属性窗口"},
    CommandPrompt{ID_VIEW_PROJECT_BAR, "显示或隐藏工程窗口\n显隐工程窗口"},
    CommandPrompt{ID_PROPERTY_CATEGORIZED, "按分类排列属性\n按分类"},
    CommandPrompt{ID_PROPERTY_ALPHABETIC, "按字母顺序排列属性\n按字母"},
    CommandPrompt{ID_PROPERTY_MODE_PROPERTIES, "显示控件的属性\n属性"},
    CommandPrompt{ID_PROPERTY_MODE_EVENTS, "显示控件的事件\n事件"},
    CommandPrompt{ID_EXPORT_PICTURES, "导出所有图片"},
    CommandPrompt{ID_VIEW_PICTURES, "查看程序中的所有图片\n查看图片"},
    CommandPrompt{ID_VIEW_STRINGS, "查看程序中的所有字符串\n查看字符串"},
    CommandPrompt{ID_EXPORT_PROJECT, "导出工程文件"},
    CommandPrompt{ID_CODE_CONTROL_LIST, "控件名"},
    CommandPrompt{ID_CODE_PROC_LIST, "函数名"},
    CommandPrompt{ID_WINDOW_CLOSE_ALL, "关闭所有窗口\n关闭所有窗口"},
    CommandPrompt{ID_SETTINGS, "设置反编译选项"},
    CommandPrompt{ID_RUN_START, "运行被修改的程序\n启动"},
    CommandPrompt{ID_RUN_STOP, "停止运行的程序\n停止"},
    CommandPrompt{ID_FILE_OPEN, "打开一个VB程序进行反编译\n打开"},
    CommandPrompt{ID_FILE_CLOSE, "关闭反编译\n关闭"},
    CommandPrompt{ID_FILE_SAVE, "保存所做修改\n保存"},
    CommandPrompt{ID_FILE_PRINT, "打印活动文档\n打印"},
    CommandPrompt{ID_FILE_PRINT_DIRECT, "使用当前选项打印活动文档\n快速打印"},
    CommandPrompt{ID_FILE_PRINT_PREVIEW, "显示整页\n打印预览"},
    CommandPrompt{ID_FILE_MRU_FILE1, "打开该文档"},
    CommandPrompt{ID_EDIT_COPY, "复制被选对象并将其置于剪贴板上\n复制"},
    CommandPrompt{ID_EDIT_CUT, "剪切被选对象并将其置于剪贴板上\n剪切"},
    CommandPrompt{ID_EDIT_PASTE, "插入剪贴板内容\n粘贴"},
    CommandPrompt{ID_EDIT_UNDO, "撤消最后一步操作\n撤消"},
    CommandPrompt{ID_APP_ABOUT, "显示程序信息、版本号和版权\n关于"},
    CommandPrompt{ID_APP_EXIT, "退出应用程序；提示保存文档\n退出"},
    CommandPrompt{ID_VIEW_TOOLBAR, "显示或隐藏工具栏\n显隐工具栏"},
    CommandPrompt{ID_VIEW_STATUS_BAR, "显示或隐藏状态栏\n显隐状态栏"},
};

std::string_view Prompt(int id) {
    for (const auto& row : kCommandPrompts)
        if (row.id == id) return row.prompt;
    return {};
}

}  // namespace

std::span<const MenuEntry> MainMenu() { return kMainMenu; }
std::span<const Accelerator> Accelerators() { return kAccelerators; }
std::span<const CommandPrompt> CommandPrompts() { return kCommandPrompts; }

std::string_view StatusText(int id) {
    std::string_view prompt = Prompt(id);
    return prompt.substr(0, prompt.find('\n'));
}

std::string_view ToolTipText(int id) {
    std::string_view prompt = Prompt(id);
    size_t lf = prompt.find('\n');
    return lf == std::string_view::npos ? std::string_view{} : prompt.substr(lf + 1);
}

}  // namespace qm
