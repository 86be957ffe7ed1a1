/*
 * Keeps the user-facing texts in two languages and picks one by a process-wide language setting.
 * Numbered messages are found by id in one constant table; captions and other engine texts without
 * an id are found by their Chinese text in a second table. Both lookups scan their table in order
 * and pass the matching row's two columns to one selector. FormatMessageText takes a numbered text
 * and fills its "%N" markers from a list of values.
 */
#include "platform/Messages.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace qm {

namespace {

struct MessageRow {
    unsigned id;
    std::string_view chinese;
    std::string_view english;
};

// Rows are scanned in order, so for a repeated id the first row wins. The views point at string
// literals, so a returned view stays valid for the whole run.
constexpr MessageRow kStringTable[] = {
    {IDS_OLE_INIT_FAILED, "OLE初始化失败!", "OLE initialization failed!"},
    {IDS_NOT_EXE, "不是一个合法的EXE文件!", "Not a valid EXE file!"},
    {IDS_NOT_PE, "不是一个合法的PE文件!", "Not a valid PE file!"},
    {IDS_OUT_OF_MEMORY, "内存不足", "Out of memory"},
    {IDS_NOT_VB, "不是一个VB程序!", "Not a VB program!"},
    {IDS_PICTURE_TOO_BIG, "指定的图片太大!", "The picture is too big!"},
    {IDS_PICTURE_LOAD_FAILED, "加载图片出错!", "Error loading the picture!"},
    {IDS_SAVE_FAILED, "保存文件失败!", "Saving the file failed!"},
    {IDS_STRING_OVERFLOW, "字符串溢出!", "String overflow!"},
    {IDS_MAYBE_PACKED, "可能被加壳了:P", "Maybe packed :P"},
    {IDS_FIND_STRING, "查找字符串", "Find string"},
    {IDS_STRING_NOT_FOUND, "搜索的字符串没找到!", "The string was not found!"},
    {IDS_UNKNOWN_FORMAT, "不可识别的文件格式", "Unrecognized file format"},
    {IDS_UNKNOWN_PROPERTY, "不可识别的属性", "Unrecognized property"},
    {IDS_NO_SECTION_ROOM, "PE文件头中没有添加新节的空间!", "There is no room in the PE headers for a new section!"},
    {IDS_EDIT_ROOM_FULL, "编辑所增加的空间已用完!", "The room edits may add is used up!"},
    {IDS_FORM_DATA_UNSAFE, "窗体数据无法安全地重写!", "The form's data cannot be rewritten safely!"},
    {IDS_STRING_REFS_UNKNOWN, "字符串的引用不能全部确定, 无法加长!",
     "Not every reference to the string is known: it cannot be made longer!"},
    {IDS_SIGNATURE_DROPPED, "程序的数字签名与修改后的内容不再相符, 已被删除。",
     "The program's digital signature no longer matches its edited contents and was removed."},
    {IDS_VALUE_OUT_OF_RANGE, "数值超出范围! 有效值为 %1 到 %2。", "The value is out of range! Valid values are %1 to %2."},
    {IDS_TEXT_NOT_IN_CODE_PAGE, "文本中有代码页 %1 无法表示的字符!", "The text has a character that code page %1 cannot hold!"},
    {IDS_NOT_AN_OPTION, "不是此属性的可选值!", "Not one of the property's options!"},
    {IDS_PICTURE_TOO_BIG_SIZES, "指定的图片太大! 图片有%1字节, 原图片只有%2字节 (可用格式: %3)",
     "The picture is too big! The image has %1 bytes, the slot only %2 (formats taken: %3)"},
    {IDS_PICTURE_WRONG_FORMAT, "图片格式不能用于此处, 也无法转换. 可用格式: %1",
     "The image cannot be used here and cannot be converted. Formats taken: %1"},
    {IDS_PICTURE_NOT_FILE, "不是普通文件", "Not a regular file"},
    {IDS_PICTURE_FILE_TOO_BIG, "图片文件太大! 文件有%1字节, 最多读取%2字节",
     "The image file is too big! It has %1 bytes; at most %2 are read"},
    {IDS_BACKUP_FAILED, "无法保留文件原来的版本, 没有保存!",
     "The previous version of the file could not be kept; nothing was saved!"},
    {IDS_DISASSEMBLER_MISSING, "无法加载反汇编库, 不能列出机器码 (%1)。请安装 Capstone 库。",
     "The disassembler library could not be loaded, so machine code cannot be listed (%1). Please install the "
     "Capstone library."},
    {IDS_RUN_WORK_BOUND, "分析工作量已达上限, 程序只显示了一部分!",
     "The analysis met its work bound: only part of the program is shown!"},
    {IDS_RUN_OUTPUT_BOUND, "输出已达上限, 其余部分没有输出!", "The output met its bound: the rest is not written!"},
    {IDS_NOTES_READ_FAILED, "无法读取工程文件 %1, 其中的名称和注释没有使用: %2",
     "The project file %1 could not be read; its names and comments are not used: %2"},
    {IDS_NOTES_SAVE_FAILED, "无法保存工程文件 %1: %2", "The project file %1 could not be saved: %2"},
    {IDS_PROC_NAME_INVALID, "\"%1\" 不能作为函数名! 函数名以字母开头, 只含字母、数字和下划线。",
     "\"%1\" cannot name a procedure! A name starts with a letter and holds only letters, digits and underscores."},
};

// Keyed by its Chinese text, which LocalText compares by content.
struct LocalRow {
    std::string_view chinese;
    std::string_view english;
};

// Engine texts shown to the user that have no string-table id: captions, progress titles,
// the export summaries (printf formats whose conversions stay as they are) and the control
// catalog's Chinese option texts.
constexpr std::array<LocalRow, 19> kLocalTexts{{
    {kSystemErrorCaption, "Error"},
    {"导出图象文件", "Exporting picture files"},
    {"导出工程文件", "Exporting the project"},
    {"导入翻译文件", "Importing a translation file"},
    {"共导出%i张图片", "Exported %i pictures"},
    {"共导出\r\n", "Exported\r\n"},
    {"窗体      -%4i\r\n", "Forms          -%4i\r\n"},
    {"用户控件  -%4i\r\n", "User controls  -%4i\r\n"},
    {"属性页    -%4i\r\n", "Property pages -%4i\r\n"},
    {"设计器    -%4i\r\n", "Designers      -%4i\r\n"},
    {"模块      -%4i\r\n", "Modules        -%4i\r\n"},
    {"类模块    -%4i\r\n", "Class modules  -%4i\r\n"},
    {"0 - 手动", "0 - Manual"},
    {"1 - 所有者中心", "1 - CenterOwner"},
    {"2 - 屏幕中心", "2 - CenterScreen"},
    {"3 - 窗口缺省", "3 - Windows Default"},
    {"0 - 无", "0 - None"},
    {"1 - 使用区域", "1 - UseRegion"},
    {"2 - 使用画图", "2 - UsePaint"},
}};

// Chinese until SetMessageLanguage is called; being atomic, a read from any thread sees a whole
// value.
std::atomic<Language> g_language{Language::Chinese};

std::string_view InLanguage(std::string_view chinese, std::string_view english, Language language) {
    return language == Language::English ? english : chinese;
}

}  // namespace

// Example: "en_GB.UTF-8" is cut at the '_' to "en", giving English. "english" stays whole and is
// neither "zh" nor "en", so it gives nothing. So does an empty name.
std::optional<Language> ParseLanguage(std::string_view name) {
    // LANG-style: language, then optionally _TERRITORY, .CODESET and @MODIFIER.
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    if (language == "zh") return Language::Chinese;
    if (language == "en") return Language::English;
    return std::nullopt;
}

void SetMessageLanguage(Language language) { g_language = language; }

Language MessageLanguage() { return g_language; }

// Unknown ids give an empty view, which FormatMessageText then turns into an empty string.
std::string_view MessageText(unsigned id, Language language) {
    for (const MessageRow& row : kStringTable)
        if (row.id == id) return InLanguage(row.chinese, row.english, language);
    return {};
}

std::string_view MessageText(unsigned id) { return MessageText(id, MessageLanguage()); }

// Example: IDS_VALUE_OUT_OF_RANGE in English with {"0", "255"} gives "The value is out of range!
// Valid values are 0 to 255." A marker with no matching value, such as "%3" with two values, is
// copied as written.
std::string FormatMessageText(unsigned id, std::initializer_list<std::string_view> values) {
    const std::string_view format = MessageText(id);
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        // The character after '%' minus '1' gives the value's index, so '1' to '9' give 0 to 8.
        // Any smaller character, and a '%' that ends the text, give a number at or above
        // values.size(), so nothing is replaced. Only one digit is read, so "%10" becomes value 0
        // followed by '0'.
        const size_t n = i + 1 < format.size() && format[i] == '%' ? static_cast<size_t>(format[i + 1] - '1') : SIZE_MAX;
        if (n < values.size()) {
            text += values.begin()[n];
            // Steps past the digit so that it is not copied as well.
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

// A text with no row comes back unchanged, so the view points at the caller's own storage.
// Example: kSystemErrorCaption in English gives "Error".
std::string_view LocalText(std::string_view chinese) {
    for (const LocalRow& row : kLocalTexts)
        if (row.chinese == chinese) return InLanguage(row.chinese, row.english, MessageLanguage());
    return chinese;
}

}  // namespace qm
