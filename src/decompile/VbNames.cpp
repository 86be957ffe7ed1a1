#include "decompile/VbNames.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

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

constexpr std::string_view kKeywords[] = {
    "And",     "As",      "Boolean", "ByRef",   "Byte",     "ByVal",    "Call",   "Case",    "Currency", "Date",
    "Debug",   "Dim",     "Do",      "Double",  "Each",     "Else",     "ElseIf", "End",     "Eqv",      "Error",
    "Exit",    "False",   "For",     "Function", "GoTo",    "If",       "Imp",    "In",      "Integer",  "Is",
    "Like",    "Long",    "Loop",    "Me",      "Mod",      "New",      "Next",   "Not",     "Nothing",  "Object",
    "On",      "Or",      "Print",   "Private", "Resume",   "Select",   "Set",    "Single",  "Step",     "Stop",
    "String",  "Sub",     "Then",    "To",      "True",     "Until",    "Variant", "Wend",   "While",    "Xor",
    "Empty",   "Null",    "GoSub",   "Return",
};

}  // namespace

// Exports with a Variant result whose name does not end in "Var".
static constexpr std::string_view kVariantResults[] = {"rtcSplit", "rtcArray", "rtcImmediateIf", "rtcChoose", "rtcSwitch"};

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

std::span<const EventParameter> EventParameters(std::string_view eventName) {
    for (const auto& [name, params] : kEvents)
        if (name == eventName) return params;
    return {};
}

std::span<const std::string_view> VbKeywords() { return kKeywords; }

}  // namespace qm
