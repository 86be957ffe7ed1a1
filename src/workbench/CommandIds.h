// Command ids of the workbench. The numbers are the ones the menus, accelerators and
// status texts have always used, so that every table below can be read against them.
#pragma once

namespace qm {

enum CommandId : int {
    ID_VIEW_PROPERTY_BAR = 108,
    ID_VIEW_PROJECT_BAR = 109,
    ID_PROPERTY_CATEGORIZED = 32827,
    ID_PROPERTY_ALPHABETIC = 32828,
    ID_PROPERTY_MODE_PROPERTIES = 32829,
    ID_PROPERTY_MODE_EVENTS = 32830,
    ID_EXPORT_PICTURES = 32839,
    ID_VIEW_PICTURES = 32840,
    ID_VIEW_STRINGS = 32841,
    ID_EXPORT_PROJECT = 32842,
    ID_EXPORT_PROJECT_WITH_CODE = 32843,
    ID_CODE_CONTROL_LIST = 32844,
    ID_CODE_PROC_LIST = 32845,
    ID_WINDOW_CLOSE_ALL = 32846,
    ID_SETTINGS = 32847,
    ID_FIND_NEXT = 32850,
    ID_FIND_PREVIOUS = 32851,
    ID_RUN_START = 32854,
    ID_RUN_STOP = 32855,
    ID_EXPORT_TEXTS = 32856,
    ID_IMPORT_TEXTS = 32857,
    ID_VIEW_HEX = 32870,
    // The analyst's commands: Back and Forward over the code views' jumps, the find box,
    // the search of the whole program and the symbols for other tools.
    ID_NAVIGATE_BACK = 32880,
    ID_NAVIGATE_FORWARD = 32881,
    ID_EDIT_FIND = 32882,
    ID_GLOBAL_SEARCH = 32883,
    ID_EXPORT_SYMBOLS = 32884,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// The workbench's one private notification: the selected tree node's item data
// goes to the property bar with it.
inline constexpr int WM_SELECT_ITEM = 1124;

}  // namespace qm
