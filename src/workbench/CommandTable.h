// The workbench's menus, accelerators and command texts as data, one row per item,
// in the order the user sees them. The texts are the Chinese source texts of the
// translations; CommandText gives them in the interface language.
#pragma once

#include <QString>
#include <QtGlobal>
#include <span>
#include <string_view>

namespace qm {

// One menu row. id 0 is a separator; the recent-file row stands for the whole list.
struct MenuEntry {
    std::string_view popup;
    int id;
    std::string_view text;
};

struct Accelerator {
    std::string_view keys;  // in QKeySequence's portable form
    int id;
};

// A command's string-table entry: the status-bar text, then after a line feed its tooltip.
struct CommandPrompt {
    int id;
    std::string_view prompt;
};

std::span<const MenuEntry> MainMenu();
std::span<const Accelerator> Accelerators();
std::span<const CommandPrompt> CommandPrompts();

// The popup that only exists while a view window is active, and where it goes.
inline constexpr std::string_view kWindowPopup = QT_TRANSLATE_NOOP("qm::CommandTable", "窗口(&W)");
inline constexpr std::string_view kHelpPopup = QT_TRANSLATE_NOOP("qm::CommandTable", "帮助(&H)");
// The recent-file row's text without and with an active view window.
inline constexpr std::string_view kRecentFilesText = QT_TRANSLATE_NOOP("qm::CommandTable", "最近打开文件");
inline constexpr std::string_view kRecentFilesTextInView = QT_TRANSLATE_NOOP("qm::CommandTable", "最近文件");
// The standard toolbar's caption and the status bar's idle message.
inline constexpr std::string_view kToolbarCaption = QT_TRANSLATE_NOOP("qm::CommandTable", "标准");
inline constexpr std::string_view kIdleMessage = QT_TRANSLATE_NOOP("qm::CommandTable", "就绪");

// A text of these tables in the interface language.
QString CommandText(std::string_view text);

// A command's menu text in the interface language; empty for a command the menus lack.
QString MenuText(int id);

// The status text (before the line feed) and tooltip (after it) of a command in the interface
// language; empty when none.
QString StatusText(int id);
QString ToolTipText(int id);

}  // namespace qm
