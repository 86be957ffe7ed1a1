#include "decompile/VbNames.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "forms/ControlCatalog.h"

namespace qm {

namespace {

// The runtime's exports that implement a Visual Basic function, with that function. A
// "Bstr" export returns a String, hence the "$" form.
constexpr std::pair<std::string_view, std::string_view> kRuntimeFunctions[] = {
    {"rtcMsgBox", "MsgBox"},
    {"rtcInputBox", "InputBox"},
    {"rtcShell", "Shell"},
    {"rtcEnvironVar", "Environ"},
    {"rtcEnvironBstr", "Environ$"},
    {"rtcLeftCharVar", "Left"},
    {"rtcLeftCharBstr", "Left$"},
    {"rtcRightCharVar", "Right"},
    {"rtcRightCharBstr", "Right$"},
    {"rtcMidCharVar", "Mid"},
    {"rtcMidCharBstr", "Mid$"},
    {"rtcTrimVar", "Trim"},
    {"rtcTrimBstr", "Trim$"},
    {"rtcLeftTrimVar", "LTrim"},
    {"rtcLeftTrimBstr", "LTrim$"},
    {"rtcRightTrimVar", "RTrim"},
    {"rtcRightTrimBstr", "RTrim$"},
    {"rtcUpperCaseVar", "UCase"},
    {"rtcUpperCaseBstr", "UCase$"},
    {"rtcLowerCaseVar", "LCase"},
    {"rtcLowerCaseBstr", "LCase$"},
    {"rtcSpaceVar", "Space"},
    {"rtcSpaceBstr", "Space$"},
    {"rtcStringVar", "String"},
    {"rtcStringBstr", "String$"},
    {"rtcVarBstrFromAnsi", "Chr"},
    {"rtcBstrFromAnsi", "Chr$"},
    {"rtcVarBstrFromChar", "ChrW"},
    {"rtcBstrFromChar", "ChrW$"},
    {"rtcAnsiValueBstr", "Asc"},
    {"rtcCharValueBstr", "AscW"},
    {"rtcR8ValFromBstr", "Val"},
    {"rtcHexVarFromVar", "Hex"},
    {"rtcHexBstrFromVar", "Hex$"},
    {"rtcOctVarFromVar", "Oct"},
    {"rtcOctBstrFromVar", "Oct$"},
    {"rtcStrFromVar", "Str"},
    {"rtcVarStrFromVar", "Str"},
    {"rtcGetTimer", "Timer"},
    {"rtcRandomize", "Randomize"},
    {"rtcRandomNext", "Rnd"},
    {"rtcDir", "Dir"},
    {"rtcCurrentDir", "CurDir"},
    {"rtcCurrentDirBstr", "CurDir$"},
    {"rtcFileLen", "FileLen"},
    {"rtcFileDateTime", "FileDateTime"},
    {"rtcGetFileAttr", "GetAttr"},
    {"rtcSetFileAttr", "SetAttr"},
    {"rtcKillFiles", "Kill"},
    {"rtcMakeDir", "MkDir"},
    {"rtcRemoveDir", "RmDir"},
    {"rtcChangeDir", "ChDir"},
    {"rtcChangeDrive", "ChDrive"},
    {"rtcFileCopy", "FileCopy"},
    {"rtcFreeFile", "FreeFile"},
    {"rtcEndOfFile", "EOF"},
    {"rtcFileLength", "LOF"},
    {"rtcFileSeek", "Seek"},
    {"rtcFileLocation", "Loc"},
    {"rtcInputCharCountVar", "Input"},
    {"rtcDoEvents", "DoEvents"},
    {"rtcBeep", "Beep"},
    {"rtcSendKeys", "SendKeys"},
    {"rtcAppActivate", "AppActivate"},
    {"rtcReplace", "Replace"},
    {"rtcSplit", "Split"},
    {"rtcJoin", "Join"},
    {"rtcInStrRev", "InStrRev"},
    {"rtcStrReverse", "StrReverse"},
    {"rtcStrConvVar2", "StrConv"},
    {"rtcVarFromFormatVar", "Format"},
    {"rtcFormatNumber", "FormatNumber"},
    {"rtcIsNumeric", "IsNumeric"},
    {"rtcIsDate", "IsDate"},
    {"rtcIsEmpty", "IsEmpty"},
    {"rtcIsNull", "IsNull"},
    {"rtcIsArray", "IsArray"},
    {"rtcIsObject", "IsObject"},
    {"rtcIsMissing", "IsMissing"},
    {"rtcGetDateVar", "Date"},
    {"rtcGetDateBstr", "Date$"},
    {"rtcGetTimeVar", "Time"},
    {"rtcGetTimeBstr", "Time$"},
    {"rtcGetPresentDate", "Now"},
    {"rtcDateAdd", "DateAdd"},
    {"rtcDateDiff", "DateDiff"},
    {"rtcDatePart", "DatePart"},
    {"rtcGetYear", "Year"},
    {"rtcGetMonthOfYear", "Month"},
    {"rtcGetDayOfMonth", "Day"},
    {"rtcGetHourOfDay", "Hour"},
    {"rtcGetMinuteOfHour", "Minute"},
    {"rtcGetSecondOfMinute", "Second"},
    {"rtcGetDayOfWeek", "Weekday"},
    {"rtcTypeName", "TypeName"},
    {"rtcVarType", "VarType"},
    {"rtcCreateObject2", "CreateObject"},
    {"rtcCreateObject", "CreateObject"},
    {"rtcGetObject", "GetObject"},
    {"rtcSaveSetting", "SaveSetting"},
    {"rtcGetSetting", "GetSetting"},
    {"rtcDeleteSetting", "DeleteSetting"},
    {"rtcErrObj", "Err"},
    {"rtcCommandVar", "Command"},
    {"rtcCommandBstr", "Command$"},
    {"rtcSin", "Sin"},
    {"rtcCos", "Cos"},
    {"rtcTan", "Tan"},
    {"rtcAtn", "Atn"},
    {"rtcExp", "Exp"},
    {"rtcLog", "Log"},
    {"rtcSqr", "Sqr"},
    {"rtcLoadPicture", "LoadPicture"},
    {"rtcSavePicture", "SavePicture"},
    {"rtcRgb", "RGB"},
    {"rtcQBColor", "QBColor"},
    {"rtcCallByName", "CallByName"},
    {"rtcImmediateIf", "IIf"},
    {"rtcArray", "Array"},
    {"rtcChoose", "Choose"},
    {"rtcSwitch", "Switch"},
    {"rtcPartition", "Partition"},
};

constexpr EventParameter kKeyParams[] = {{"KeyCode", "Integer"}, {"Shift", "Integer"}};
constexpr EventParameter kKeyAsciiParams[] = {{"KeyAscii", "Integer"}};
constexpr EventParameter kMouseParams[] = {
    {"Button", "Integer"}, {"Shift", "Integer"}, {"X", "Single"}, {"Y", "Single"}};
constexpr EventParameter kCancelParams[] = {{"Cancel", "Integer"}};
constexpr EventParameter kQueryUnloadParams[] = {{"Cancel", "Integer"}, {"UnloadMode", "Integer"}};
constexpr EventParameter kDragDropParams[] = {{"Source", "Control"}, {"X", "Single"}, {"Y", "Single"}};
constexpr EventParameter kDragOverParams[] = {
    {"Source", "Control"}, {"X", "Single"}, {"Y", "Single"}, {"State", "Integer"}};
constexpr EventParameter kValidateParams[] = {{"Cancel", "Boolean"}};
constexpr EventParameter kItemCheckParams[] = {{"Item", "Integer"}};
constexpr EventParameter kLinkErrorParams[] = {{"LinkErr", "Integer"}};
constexpr EventParameter kLinkExecuteParams[] = {{"CmdStr", "String"}, {"Cancel", "Integer"}};
constexpr EventParameter kOleCompleteDragParams[] = {{"Effect", "Long"}};
constexpr EventParameter kOleDragDropParams[] = {{"Data", "DataObject"}, {"Effect", "Long"}, {"Button", "Integer"},
                                                 {"Shift", "Integer"},   {"X", "Single"},     {"Y", "Single"}};
constexpr EventParameter kOleDragOverParams[] = {{"Data", "DataObject"}, {"Effect", "Long"}, {"Button", "Integer"},
                                                 {"Shift", "Integer"},   {"X", "Single"},     {"Y", "Single"},
                                                 {"State", "Integer"}};
constexpr EventParameter kOleGiveFeedbackParams[] = {{"Effect", "Long"}, {"DefaultCursors", "Boolean"}};
constexpr EventParameter kOleSetDataParams[] = {{"Data", "DataObject"}, {"DataFormat", "Integer"}};
constexpr EventParameter kOleStartDragParams[] = {{"Data", "DataObject"}, {"AllowedEffects", "Long"}};
constexpr EventParameter kPropBagParams[] = {{"PropBag", "PropertyBag"}};
constexpr EventParameter kAmbientParams[] = {{"PropertyName", "String"}};

constexpr std::pair<std::string_view, std::span<const EventParameter>> kEvents[] = {
    {"KeyDown", kKeyParams},
    {"KeyUp", kKeyParams},
    {"KeyPress", kKeyAsciiParams},
    {"AccessKeyPress", kKeyAsciiParams},
    {"MouseDown", kMouseParams},
    {"MouseUp", kMouseParams},
    {"MouseMove", kMouseParams},
    {"Unload", kCancelParams},
    {"LinkOpen", kCancelParams},
    {"QueryUnload", kQueryUnloadParams},
    {"DragDrop", kDragDropParams},
    {"DragOver", kDragOverParams},
    {"Validate", kValidateParams},
    {"ItemCheck", kItemCheckParams},
    {"LinkError", kLinkErrorParams},
    {"LinkExecute", kLinkExecuteParams},
    {"OLECompleteDrag", kOleCompleteDragParams},
    {"OLEDragDrop", kOleDragDropParams},
    {"OLEDragOver", kOleDragOverParams},
    {"OLEGiveFeedback", kOleGiveFeedbackParams},
    {"OLESetData", kOleSetDataParams},
    {"OLEStartDrag", kOleStartDragParams},
    {"ReadProperties", kPropBagParams},
    {"WriteProperties", kPropBagParams},
    {"AmbientChanged", kAmbientParams},
};

// The ErrObject interface after IDispatch's seven methods, one slot of 4 bytes each: its
// properties' get and let pairs, then Raise, Clear and LastDllError.
constexpr uint16_t kErrObjectFirstSlot = 0x1C;
constexpr std::pair<std::string_view, int32_t> kErrObjectSlots[] = {
    {"Number", kAccessorRead},       {"Number", kAccessorWrite},      {"Source", kAccessorRead},
    {"Source", kAccessorWrite},      {"Description", kAccessorRead},  {"Description", kAccessorWrite},
    {"HelpFile", kAccessorRead},     {"HelpFile", kAccessorWrite},    {"HelpContext", kAccessorRead},
    {"HelpContext", kAccessorWrite}, {"Raise", kAccessorMethod},      {"Clear", kAccessorMethod},
    {"LastDllError", kAccessorRead},
};

// MsgBox's Buttons: one choice of each group, in the order the language's help writes them.
constexpr std::string_view kMsgBoxButtons[] = {"vbOKOnly", "vbOKCancel", "vbAbortRetryIgnore", "vbYesNoCancel",
                                               "vbYesNo", "vbRetryCancel"};
constexpr std::string_view kMsgBoxIcons[] = {{}, "vbCritical", "vbQuestion", "vbExclamation", "vbInformation"};
constexpr std::string_view kMsgBoxDefaults[] = {{}, "vbDefaultButton2", "vbDefaultButton3", "vbDefaultButton4"};
constexpr std::pair<uint32_t, std::string_view> kMsgBoxFlags[] = {
    {0x1000, "vbSystemModal"},        {0x4000, "vbMsgBoxHelpButton"}, {0x10000, "vbMsgBoxSetForeground"},
    {0x80000, "vbMsgBoxRight"},       {0x100000, "vbMsgBoxRtlReading"},
};
constexpr std::string_view kMsgBoxResults[] = {"vbOK", "vbCancel", "vbAbort", "vbRetry", "vbIgnore", "vbYes", "vbNo"};

constexpr std::string_view kKeywords[] = {
    "And",     "As",      "Boolean", "ByRef",   "Byte",     "ByVal",    "Call",   "Case",    "Currency", "Date",
    "Debug",   "Dim",     "Do",      "Double",  "Each",     "Else",     "ElseIf", "End",     "Eqv",      "Error",
    "Exit",    "False",   "For",     "Function", "GoTo",    "If",       "Imp",    "In",      "Integer",  "Is",
    "Like",    "Long",    "Loop",    "Me",      "Mod",      "New",      "Next",   "Not",     "Nothing",  "Object",
    "On",      "Or",      "Print",   "Private", "Resume",   "Select",   "Set",    "Single",  "Step",     "Stop",
    "String",  "Sub",     "Then",    "To",      "True",     "Until",    "Variant", "Wend",   "While",    "Xor",
    "Empty",   "Null",    "GoSub",   "Return",  "With",     "Close",    "Property", "Get",   "Let",
};

}  // namespace

// Exports with a Variant result whose name does not end in "Var" (rtcVarBstrFromAnsi is Chr's).
static constexpr std::string_view kVariantResults[] = {"rtcSplit",           "rtcArray",          "rtcImmediateIf",
                                                       "rtcChoose",          "rtcSwitch",         "rtcVarBstrFromAnsi",
                                                       "rtcVarBstrFromChar", "rtcVarBstrFromByte", "rtcVarFromError"};

RuntimeFunction RuntimeFunctionOf(std::string_view exportName) {
    RuntimeFunction f;
    f.resultThroughFirst = (exportName.starts_with("rtc") && exportName.ends_with("Var")) ||
                           std::find(std::begin(kVariantResults), std::end(kVariantResults), exportName) !=
                               std::end(kVariantResults);
    for (const auto& [name, vb] : kRuntimeFunctions) {
        if (name == exportName) {
            f.name = vb;
            return f;
        }
    }
    f.name = exportName;
    return f;
}

OptionalArguments OptionalArgumentsOf(std::string_view functionName) {
    static constexpr std::string_view kLimitCompare[] = {"-1", "0"};       // Split, InStrRev (Start)
    static constexpr std::string_view kStartCountCompare[] = {"1", "-1", "0"};  // Replace
    static constexpr std::string_view kLocale[] = {"0"};                   // StrConv
    if (functionName == "Split" || functionName == "InStrRev") return {2, kLimitCompare};
    if (functionName == "Replace") return {3, kStartCountCompare};
    if (functionName == "StrConv") return {2, kLocale};
    return {};
}

bool ErrObjectMember(uint16_t methodOffset, std::string_view& name, int32_t& accessor) {
    if (methodOffset < kErrObjectFirstSlot || (methodOffset - kErrObjectFirstSlot) % 4 != 0) return false;
    const size_t slot = (methodOffset - kErrObjectFirstSlot) / 4u;
    if (slot >= std::size(kErrObjectSlots)) return false;
    name = kErrObjectSlots[slot].first;
    accessor = kErrObjectSlots[slot].second;
    return true;
}

const InterfaceMember* CollectionMember(uint16_t methodOffset) {
    // Item(Index) As Variant, Add Item[, Key, Before, After], Count As Long, Remove Index.
    static const std::array<InterfaceMember, 4> kMembers = [] {
        const auto member = [](std::string_view name, uint16_t offset, uint8_t params, bool returnsValue) {
            InterfaceMember m;
            m.method.name = name;
            m.offset = offset;
            m.params = params;
            m.returnsValue = returnsValue;
            return m;
        };
        return std::array<InterfaceMember, 4>{member("Item", 0x1C, 2, true), member("Add", 0x20, 4, false),
                                              member("Count", 0x24, 1, true), member("Remove", 0x28, 1, false)};
    }();
    for (const InterfaceMember& m : kMembers)
        if (m.offset == methodOffset) return &m;
    return nullptr;
}

const RuntimeObjectMember* RuntimeObjectMemberOf(const ClassId& interfaceId, uint16_t methodOffset) {
    struct Row {
        ClassId interfaceId;
        RuntimeObjectMember member;
    };
    const auto row = [](const ClassId& id, std::string_view name, uint16_t offset, uint8_t params, bool isDefault) {
        RuntimeObjectMember m;
        m.member.method.name = name;
        m.member.offset = offset;
        m.member.access = MemberAccess::Get;
        m.member.params = params;
        m.isDefault = isDefault;
        return Row{id, m};
    };
    // Only members the corpus's programs call, each offset read from their listings beside the
    // statement of their sources (an OLEDragDrop handler's "Data.Files(1)" in pc-myauttoexe's
    // FrmRegExp_Renamer and FrmFuncRename, pc-floppyforensics' frmHexEdit and MDIForm1).
    static const std::array<Row, 2> kRows = {
        // DataObject {41A7D760-6018-11CF-9016-00AA0068841E}: Files As DataObjectFiles at 2C.
        row({0x41A7D760, 0x6018, 0x11CF, {0x90, 0x16, 0x00, 0xAA, 0x00, 0x68, 0x84, 0x1E}}, "Files", 0x2C, 1, false),
        // DataObjectFiles {41A7D761-6018-11CF-9016-00AA0068841E}: Item(Index) As String, its
        // default member, at 1C.
        row({0x41A7D761, 0x6018, 0x11CF, {0x90, 0x16, 0x00, 0xAA, 0x00, 0x68, 0x84, 0x1E}}, "Item", 0x1C, 2, true),
    };
    for (const Row& r : kRows) {
        const ClassId& id = r.interfaceId;
        if (r.member.member.offset == methodOffset && id.Data1 == interfaceId.Data1 && id.Data2 == interfaceId.Data2 &&
            id.Data3 == interfaceId.Data3 && id.Data4 == interfaceId.Data4)
            return &r.member;
    }
    return nullptr;
}

std::string MsgBoxStyleText(uint32_t value) {
    const uint32_t buttons = value & 0xF, icon = (value >> 4) & 0xF, defaultButton = (value >> 8) & 0xF;
    if (buttons >= std::size(kMsgBoxButtons) || icon >= std::size(kMsgBoxIcons) ||
        defaultButton >= std::size(kMsgBoxDefaults))
        return {};
    std::string text;
    const auto add = [&text](std::string_view name) {
        if (!name.empty()) text += (text.empty() ? "" : " + ") + std::string(name);
    };
    if (buttons != 0) add(kMsgBoxButtons[buttons]);
    add(kMsgBoxIcons[icon]);
    add(kMsgBoxDefaults[defaultButton]);
    uint32_t rest = value & ~0xFFFu;
    for (const auto& [bit, name] : kMsgBoxFlags) {
        if (!(rest & bit)) continue;
        add(name);
        rest &= ~bit;
    }
    if (rest != 0) return {};
    return text.empty() ? std::string(kMsgBoxButtons[0]) : text;
}

std::string_view MsgBoxResultName(int64_t value) {
    return value >= 1 && value <= static_cast<int64_t>(std::size(kMsgBoxResults)) ? kMsgBoxResults[value - 1]
                                                                                  : std::string_view();
}

std::span<const EventParameter> EventParameters(std::string_view eventName) {
    for (const auto& [name, params] : kEvents)
        if (name == eventName) return params;
    return {};
}

std::span<const std::string_view> VbKeywords() { return kKeywords; }

}  // namespace qm
