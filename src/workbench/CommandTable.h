// The workbench's menus, accelerators and command texts as data, one row per item,
// in the order the user sees them.
#pragma once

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
inline constexpr std::string_view kWindowPopup = "窗口(&W)";
inline constexpr std::string_view kHelpPopup = "帮助(&H)";
// The recent-file row's text without and with an active view window.
inline constexpr std::string_view kRecentFilesText = "最近打开文件";
inline constexpr std::string_view kRecentFilesTextInView = "最近文件";
// The standard toolbar's caption and the status bar's idle message.
inline constexpr std::string_view kToolbarCaption = "标准";
inline constexpr std::string_view kIdleMessage = "就绪";

// The status text (before the line feed) and tooltip (after it) of a command; empty when none.
std::string_view StatusText(int id);
std::string_view ToolTipText(int id);

}  // namespace qm
