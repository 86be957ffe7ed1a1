#include "decompile/VbNames.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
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

// The language's enumerations whose values the sources write by name, values as its
// reference gives them.
struct NamedValue {
    int64_t value;
    std::string_view name;
};
constexpr NamedValue kMsgBoxResults[] = {{1, "vbOK"},     {2, "vbCancel"}, {3, "vbAbort"}, {4, "vbRetry"},
                                         {5, "vbIgnore"}, {6, "vbYes"},    {7, "vbNo"}};
constexpr NamedValue kKeyCodeConstants[] = {
    {1, "vbKeyLButton"},   {2, "vbKeyRButton"},    {3, "vbKeyCancel"},    {4, "vbKeyMButton"},
    {8, "vbKeyBack"},      {9, "vbKeyTab"},        {12, "vbKeyClear"},    {13, "vbKeyReturn"},
    {16, "vbKeyShift"},    {17, "vbKeyControl"},   {18, "vbKeyMenu"},     {19, "vbKeyPause"},
    {20, "vbKeyCapital"},  {27, "vbKeyEscape"},    {32, "vbKeySpace"},    {33, "vbKeyPageUp"},
    {34, "vbKeyPageDown"}, {35, "vbKeyEnd"},       {36, "vbKeyHome"},     {37, "vbKeyLeft"},
    {38, "vbKeyUp"},       {39, "vbKeyRight"},     {40, "vbKeyDown"},     {41, "vbKeySelect"},
    {42, "vbKeyPrint"},    {43, "vbKeyExecute"},   {44, "vbKeySnapshot"}, {45, "vbKeyInsert"},
    {46, "vbKeyDelete"},   {47, "vbKeyHelp"},      {48, "vbKey0"},        {49, "vbKey1"},
    {50, "vbKey2"},        {51, "vbKey3"},         {52, "vbKey4"},        {53, "vbKey5"},
    {54, "vbKey6"},        {55, "vbKey7"},         {56, "vbKey8"},        {57, "vbKey9"},
    {65, "vbKeyA"},        {66, "vbKeyB"},         {67, "vbKeyC"},        {68, "vbKeyD"},
    {69, "vbKeyE"},        {70, "vbKeyF"},         {71, "vbKeyG"},        {72, "vbKeyH"},
    {73, "vbKeyI"},        {74, "vbKeyJ"},         {75, "vbKeyK"},        {76, "vbKeyL"},
    {77, "vbKeyM"},        {78, "vbKeyN"},         {79, "vbKeyO"},        {80, "vbKeyP"},
    {81, "vbKeyQ"},        {82, "vbKeyR"},         {83, "vbKeyS"},        {84, "vbKeyT"},
    {85, "vbKeyU"},        {86, "vbKeyV"},         {87, "vbKeyW"},        {88, "vbKeyX"},
    {89, "vbKeyY"},        {90, "vbKeyZ"},         {96, "vbKeyNumpad0"},  {97, "vbKeyNumpad1"},
    {98, "vbKeyNumpad2"},  {99, "vbKeyNumpad3"},   {100, "vbKeyNumpad4"}, {101, "vbKeyNumpad5"},
    {102, "vbKeyNumpad6"}, {103, "vbKeyNumpad7"},  {104, "vbKeyNumpad8"}, {105, "vbKeyNumpad9"},
    {106, "vbKeyMultiply"}, {107, "vbKeyAdd"},     {108, "vbKeySeparator"}, {109, "vbKeySubtract"},
    {110, "vbKeyDecimal"}, {111, "vbKeyDivide"},   {112, "vbKeyF1"},      {113, "vbKeyF2"},
    {114, "vbKeyF3"},      {115, "vbKeyF4"},       {116, "vbKeyF5"},      {117, "vbKeyF6"},
    {118, "vbKeyF7"},      {119, "vbKeyF8"},       {120, "vbKeyF9"},      {121, "vbKeyF10"},
    {122, "vbKeyF11"},     {123, "vbKeyF12"},      {124, "vbKeyF13"},     {125, "vbKeyF14"},
    {126, "vbKeyF15"},     {127, "vbKeyF16"},      {144, "vbKeyNumlock"}, {145, "vbKeyScrollLock"},
};
constexpr NamedValue kShiftConstants[] = {{1, "vbShiftMask"}, {2, "vbCtrlMask"}, {4, "vbAltMask"}};
constexpr NamedValue kMouseButtonConstants[] = {{1, "vbLeftButton"}, {2, "vbRightButton"}, {4, "vbMiddleButton"}};
constexpr NamedValue kQueryUnloadConstants[] = {{0, "vbFormControlMenu"}, {1, "vbFormCode"},   {2, "vbAppWindows"},
                                                {3, "vbAppTaskManager"},  {4, "vbFormMDIForm"}, {5, "vbFormOwner"}};
constexpr NamedValue kFormWindowStateConstants[] = {{0, "vbNormal"}, {1, "vbMinimized"}, {2, "vbMaximized"}};
constexpr NamedValue kMousePointerConstants[] = {
    {0, "vbDefault"},        {1, "vbArrow"},          {2, "vbCrosshair"},   {3, "vbIbeam"},   {4, "vbIconPointer"},
    {5, "vbSizePointer"},    {6, "vbSizeNESW"},       {7, "vbSizeNS"},      {8, "vbSizeNWSE"}, {9, "vbSizeWE"},
    {10, "vbUpArrow"},       {11, "vbHourglass"},     {12, "vbNoDrop"},     {13, "vbArrowHourglass"},
    {14, "vbArrowQuestion"}, {15, "vbSizeAll"},       {99, "vbCustom"},
};
constexpr NamedValue kCheckBoxConstants[] = {{0, "vbUnchecked"}, {1, "vbChecked"}, {2, "vbGrayed"}};
constexpr NamedValue kColorConstants[] = {{0x000000, "vbBlack"},   {0x0000FF, "vbRed"},  {0x00FF00, "vbGreen"},
                                          {0x00FFFF, "vbYellow"},  {0xFF0000, "vbBlue"}, {0xFF00FF, "vbMagenta"},
                                          {0xFFFF00, "vbCyan"},    {0xFFFFFF, "vbWhite"}};
constexpr NamedValue kFormShowConstants[] = {{0, "vbModeless"}, {1, "vbModal"}};
constexpr NamedValue kCompareMethodConstants[] = {
    {0, "vbBinaryCompare"}, {1, "vbTextCompare"}, {2, "vbDatabaseCompare"}};
constexpr NamedValue kScaleModeConstants[] = {
    {0, "vbUser"},        {1, "vbTwips"},           {2, "vbPoints"},        {3, "vbPixels"},
    {4, "vbCharacters"},  {5, "vbInches"},          {6, "vbMillimeters"},   {7, "vbCentimeters"},
    {8, "vbHimetric"},    {9, "vbContainerPosition"}, {10, "vbContainerSize"},
};
constexpr NamedValue kAppWinStyleConstants[] = {{0, "vbHide"},          {1, "vbNormalFocus"},   {2, "vbMinimizedFocus"},
                                                {3, "vbMaximizedFocus"}, {4, "vbNormalNoFocus"}, {6, "vbMinimizedNoFocus"}};
constexpr NamedValue kStrConvConstants[] = {{1, "vbUpperCase"}, {2, "vbLowerCase"},  {3, "vbProperCase"},
                                            {4, "vbWide"},      {8, "vbNarrow"},     {16, "vbKatakana"},
                                            {32, "vbHiragana"}, {64, "vbUnicode"},   {128, "vbFromUnicode"}};

// Where the sources write a role's values by name. The figures count, over the sources of
// every corpus sample (the native ones' too), a value that has a constant written by name
// against written as the number in that use; a use is named only where the names are the
// more. A Select Case compiles to the comparisons of an If, so its Case labels go with the
// comparisons unless their own figures differ.
constexpr unsigned Use(RoleUse use) { return 1u << static_cast<unsigned>(use); }
constexpr unsigned kCompared = Use(RoleUse::Compare) | Use(RoleUse::CaseLabel);
struct RoleRule {
    ValueRole role;
    std::span<const NamedValue> constants;
    unsigned uses;           // the RoleUse bits where the name is written
    bool zeroStays = false;  // 0 stays a number even there
};
constexpr RoleRule kRoleRules[] = {
    // KeyCode: Case labels 117 named to 4 numbers, comparisons 16 to 1.
    {ValueRole::KeyCode, kKeyCodeConstants, kCompared},
    // KeyAscii holds a character: compared with 8, 13, 32, 48 or 57 it is a number 67 times
    // to 1; the Case labels of a Select Case on it are named (2 to 0).
    {ValueRole::KeyAscii, kKeyCodeConstants, Use(RoleUse::CaseLabel)},
    // Shift And vbCtrlMask 203 to 0; Shift is compared only with 0, which has no name.
    {ValueRole::Shift, kShiftConstants, Use(RoleUse::Mask)},
    // Button And vbLeftButton 11 to 0; but Button = 2 is a number 16 times to 2.
    {ValueRole::MouseButton, kMouseButtonConstants, Use(RoleUse::Mask)},
    // UnloadMode 2 named to 1 number, and that one is UnloadMode = 0.
    {ValueRole::UnloadMode, kQueryUnloadConstants, kCompared, true},
    // WindowState compared 8 to 1, assigned 4 to 0.
    {ValueRole::WindowState, kFormWindowStateConstants, kCompared | Use(RoleUse::Assign)},
    // MousePointer as a Case label 15 to 0, assigned 17 to 0 (the numbers a control's own
    // pointers take have no name).
    {ValueRole::MousePointer, kMousePointerConstants, kCompared | Use(RoleUse::Assign)},
    // A CheckBox's Value compared 91 to 23; assigned 12 to 12, which stays the number.
    {ValueRole::CheckBoxValue, kCheckBoxConstants, kCompared},
    // ForeColor and BackColor compared 1 to 0, assigned 3 to 1 (colours without a name are
    // numbers anyway).
    {ValueRole::Color, kColorConstants, kCompared | Use(RoleUse::Assign)},
    // Show vbModal 48 to 0.
    {ValueRole::ShowModal, kFormShowConstants, Use(RoleUse::Argument)},
    // The Compare argument of InStr, StrComp, Split, Replace and their kin: vbTextCompare 67
    // to 2 (vbBinaryCompare, the default, is left out as the number would be).
    {ValueRole::CompareMethod, kCompareMethodConstants, Use(RoleUse::Argument)},
    // ScaleX and ScaleY's FromScale and ToScale 192 to 0; ScaleMode assigned 4 to 1, and that
    // one is ScaleMode = 0.
    {ValueRole::ScaleMode, kScaleModeConstants, Use(RoleUse::Argument) | Use(RoleUse::Assign), true},
    // Shell's WindowStyle 11 to 2.
    {ValueRole::WindowStyle, kAppWinStyleConstants, Use(RoleUse::Argument)},
    // MsgBox's result compared, directly and kept in a variable (21 to 0 for the latter).
    {ValueRole::MsgBoxResult, kMsgBoxResults, kCompared},
    // StrConv's Conversion 32 to 0.
    {ValueRole::StringConversion, kStrConvConstants, Use(RoleUse::Argument)},
};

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
static constexpr std::string_view kVariantResults[] = {
    "rtcSplit",           "rtcArray",           "rtcImmediateIf",  "rtcChoose",     "rtcSwitch",
    "rtcVarBstrFromAnsi", "rtcVarBstrFromChar", "rtcVarBstrFromByte", "rtcVarFromError", "rtcStrConvVar2"};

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

bool CodeMemberName(std::string_view className, uint16_t methodOffset, std::string& name) {
    constexpr int64_t kFirstMemberSlot = 72;  // a catalog row's method offset is 72 + 4 * row
    const int64_t row = (int64_t{methodOffset} - kFirstMemberSlot) / 4;
    // Rows the runtime's interfaces hold otherwise than the catalog. Screen's: both rows after
    // TwipsPerPixelX carry code 8, and MouseIcon is read at the second pair (a program outside
    // the corpus reads Screen.MouseIcon there), so the first is TwipsPerPixelY.
    if (className == "Screen" && (row == 16 || row == 17)) {
        name = "TwipsPerPixelY";
        return true;
    }
    if (className == "Screen" && (row == 18 || row == 19)) {
        name = "MouseIcon";
        return true;
    }
    // A UserControl's interface holds three slots more than its catalog rows before its
    // drawing methods: PopupMenu, row 192, is called at row 195's offset (a program outside
    // the corpus calls it there). The methods after it follow in the order every form-like
    // class's rows give them; what the three slots before hold is not known.
    constexpr int64_t kUserControlPopupMenuRow = 192, kUserControlExtraSlots = 3;
    if (className == "UserControl" && row >= kUserControlPopupMenuRow) {
        if (row < kUserControlPopupMenuRow + kUserControlExtraSlots) return false;
        uint32_t classIndex = 0;
        for (const ControlTypeInfo& type : kControlTypes)
            if (type.name == className) classIndex = type.classIndex;
        const PropertyInfo* member = MemberBySlot(classIndex, row - kUserControlExtraSlots);
        if (!member) return false;
        name = member->name;
        return true;
    }
    // Rows named as form data stores them, and rows that hold no member code names.
    static constexpr std::array<std::tuple<std::string_view, std::string_view, std::string_view>, 9> kSpellings = {{
        {"Menu", "Enable", "Enabled"},
        {"Menu", "IsSeperator", ""},
        {"Menu", "SubMenu", ""},
        {"Menu", "Shortcut", ""},
        {"", "DraWMode", "DrawMode"},
        {"", "NegotiatePositon", "NegotiatePosition"},
        {"", "WhatThisButton", "WhatsThisButton"},
        {"", "WhatThisHelp", "WhatsThisHelp"},
        {"", "UnKown", ""},
    }};
    for (const auto& [cls, catalog, language] : kSpellings) {
        if ((!cls.empty() && cls != className) || catalog != name) continue;
        if (language.empty()) return false;
        name = language;
        return true;
    }
    return true;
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


std::span<const EventParameter> EventParameters(std::string_view eventName) {
    for (const auto& [name, params] : kEvents)
        if (name == eventName) return params;
    return {};
}

ValueRole EventParameterRole(std::string_view parameter) {
    static constexpr std::pair<std::string_view, ValueRole> kParameters[] = {
        {"KeyCode", ValueRole::KeyCode}, {"KeyAscii", ValueRole::KeyAscii},       {"Shift", ValueRole::Shift},
        {"Button", ValueRole::MouseButton}, {"UnloadMode", ValueRole::UnloadMode},
    };
    for (const auto& [name, role] : kParameters)
        if (name == parameter) return role;
    return ValueRole::None;
}

ValueRole PropertyRole(std::string_view className, std::string_view property) {
    if (property == "WindowState") return ValueRole::WindowState;
    if (property == "MousePointer") return ValueRole::MousePointer;
    if (property == "ScaleMode") return ValueRole::ScaleMode;
    if (property == "ForeColor" || property == "BackColor" || property == "FillColor") return ValueRole::Color;
    // An OptionButton's Value is a Boolean; a scroll bar's is a position.
    if (property == "Value" && className == "CheckBox") return ValueRole::CheckBoxValue;
    return ValueRole::None;
}

ValueRole ArgumentRole(std::string_view className, std::string_view method, size_t argument) {
    if (className.empty()) {
        // The runtime's functions that take a Compare, with its position among their arguments.
        static constexpr std::pair<std::string_view, size_t> kCompareAt[] = {
            {"InStr", 3}, {"InStrB", 3}, {"InStrRev", 3}, {"StrComp", 2}, {"Split", 3}, {"Replace", 5}, {"Filter", 3},
        };
        for (const auto& [function, at] : kCompareAt)
            if (function == method) return argument == at ? ValueRole::CompareMethod : ValueRole::None;
        if (method == "Shell" && argument == 1) return ValueRole::WindowStyle;
        if (method == "StrConv" && argument == 1) return ValueRole::StringConversion;
        return ValueRole::None;
    }
    // ScaleX(Width, FromScale, ToScale), and ScaleY alike.
    if ((method == "ScaleX" || method == "ScaleY") && (argument == 1 || argument == 2)) return ValueRole::ScaleMode;
    return method == "Show" && argument == 0 && (className == "Form" || className == "MDIForm") ? ValueRole::ShowModal
                                                                                                : ValueRole::None;
}

ValueRole ResultRole(std::string_view functionName) {
    return functionName == "MsgBox" ? ValueRole::MsgBoxResult : ValueRole::None;
}

std::string_view RoleConstantName(ValueRole role, RoleUse use, int64_t value) {
    for (const RoleRule& rule : kRoleRules) {
        if (rule.role != role) continue;
        if (!(rule.uses & Use(use)) || (rule.zeroStays && value == 0)) return {};
        for (const NamedValue& constant : rule.constants)
            if (constant.value == value) return constant.name;
        return {};
    }
    return {};
}

std::span<const std::string_view> VbKeywords() { return kKeywords; }

}  // namespace qm
