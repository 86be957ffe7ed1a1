#include "platform/Messages.h"

#include <array>
#include <utility>

namespace qm {

namespace {
constexpr std::array<std::pair<unsigned, std::string_view>, 14> kStringTable{{
    {IDS_OLE_INIT_FAILED, "OLE初始化失败!"},
    {IDS_NOT_EXE, "不是一个合法的EXE文件!"},
    {IDS_NOT_PE, "不是一个合法的PE文件!"},
    {IDS_OUT_OF_MEMORY, "内存不足"},
    {IDS_NOT_VB, "不是一个VB程序!"},
    {IDS_PICTURE_TOO_BIG, "指定的图片太大!"},
    {IDS_PICTURE_LOAD_FAILED, "加载图片出错!"},
    {IDS_SAVE_FAILED, "保存文件失败!"},
    {IDS_STRING_OVERFLOW, "字符串溢出!"},
    {IDS_MAYBE_PACKED, "可能被加壳了:P"},
    {IDS_FIND_STRING, "查找字符串"},
    {IDS_STRING_NOT_FOUND, "搜索的字符串没找到!"},
    {IDS_UNKNOWN_FORMAT, "不可识别的文件格式"},
    {IDS_UNKNOWN_PROPERTY, "不可识别的属性"},
}};
}  // namespace

std::string_view MessageText(unsigned id) {
    for (const auto& [tableId, text] : kStringTable)
        if (tableId == id) return text;
    return {};
}

}  // namespace qm
