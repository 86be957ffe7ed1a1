// The decompiler on synthetic P-code: expressions with VB's precedence, each branch and
// loop shape, what it cannot follow kept as comments, headers, and its budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "code/CodeListing.h"
#include "decompile/Decompiler.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace qm::test {
namespace {

// P-code instructions. Frame slots: var_8 at -8 (F8 FF), var_C at -12 (F4 FF), var_10 at -16.
Bytes LitI4(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {0xF5, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
Bytes Slot(uint8_t op, int16_t offset) { return {op, uint8_t(offset), uint8_t(uint16_t(offset) >> 8)}; }
Bytes Two(uint8_t lead, uint8_t op) { return {lead, op}; }
Bytes Jump(uint8_t op, uint16_t target) { return {op, uint8_t(target), uint8_t(target >> 8)}; }
Bytes LitStr(uint16_t pool) { return {0x1B, uint8_t(pool), uint8_t(pool >> 8)}; }
Bytes StR4(int16_t offset) { return Slot(0x71, offset); }   // FStR4
Bytes LdRf(int16_t offset) { return Slot(0x6C, offset); }   // ILdRf: the slot's value
Bytes RefOf(int16_t offset) { return Slot(0x04, offset); }  // FLdRfVar
const Bytes kExit = {0x14};
const Bytes kAdd = {0xAA}, kSub = {0xAE}, kMul = {0xB2}, kEq = {0xC7}, kLt = {0xD1}, kGt = {0xDB}, kAnd = {0xC4},
            kOr = {0xC5}, kNot = {0xC3}, kNeg = {0xB8}, kConcat = {0x2A}, kLen = {0x4A};

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const ControlTypeInfo* FindClass(std::string_view name) {
    for (const ControlTypeInfo& type : kControlTypes)
        if (type.name == name) return &type;
    return nullptr;
}
const ControlTypeInfo& ClassOf(std::string_view name) {
    const ControlTypeInfo* type = FindClass(name);
    if (!type) ADD_FAILURE() << name;
    return type ? *type : kControlTypes[0];
}

// The method offset VCallHresult names a member of a catalog class by.
uint16_t MemberOffset(std::string_view type, std::string_view name, int32_t accessor) {
    for (int64_t slot = 0; slot < 256; ++slot) {
        const PropertyInfo* member = MemberBySlot(ClassOf(type).classIndex, slot);
        if (member && member->name == name && member->accessor == accessor) return static_cast<uint16_t>(72 + 4 * slot);
    }
    ADD_FAILURE() << type << "." << name;
    return 0;
}

// The event index of a CommandButton event.
uint32_t ButtonEvent(std::string_view name) {
    uint32_t classIndex = 0;
    for (const ControlTypeInfo& type : kControlTypes)
        if (type.name == "CommandButton") classIndex = type.classIndex;
    for (uint32_t i = 0; i < 64; ++i)
        if (EventName(classIndex, i) == name) return i;
    ADD_FAILURE() << name;
    return 0;
}

// One form with one button whose handler of `event` is `code`; the pool holds `strings`.
struct Decompiled : LoadedProgram {
    std::string source;
    std::vector<std::string> body;  // the lines between header and End Sub, indentation kept
    // Controls (name, catalog class) the form data holds before Command1; Me's controls
    // are then Me, these, Command1.
    std::vector<std::pair<std::string, std::string>> controls;
    // Controls of `controls` that have no ControlInfo (a Line, or a control whose events the
    // code does not handle); a class the catalog does not know is another component's.
    std::set<std::string> withoutInfo;
    // The catalog class of the object itself, given a ControlInfo when set (Form when not).
    std::string ownClass;
    // Interfaces of other components, as their type libraries describe them: the program
    // knows them, and their identifiers follow the pool's other entries.
    std::vector<std::pair<std::string, ComponentInterface>> components;

    // The pool holds `strings`, then one import thunk per name of `imports` (runtime exports),
    // then the class identifiers of `controls` and of the CommandButton.
    void Run(const Bytes& code, const std::vector<std::string>& strings = {}, std::string_view event = "Click",
             const DecompileLimits& limits = {}, bool controlArray = false,
             const std::vector<std::string>& imports = {}) {
        SyntheticVb::Options options;
        for (const std::string& name : imports) options.imports.push_back({name, 0});
        SyntheticVb vb(options);
        const uint32_t form = vb.AddObject("Form1", kFormType);
        std::vector<uint32_t> pool, thunks;
        for (const std::string& s : strings) pool.push_back(vb.AddBstr(U16(s)));
        for (size_t i = 0; i < imports.size(); ++i) thunks.push_back(vb.AddBytes({0xFF, 0x25, 0, 0, 0, 0}));
        pool.insert(pool.end(), thunks.begin(), thunks.end());
        for (const auto& control : controls)
            if (FindClass(control.second))
                pool.push_back(vb.AddBytes(GuidBytes("{" + std::string(ClassOf(control.second).guidText) + "}")));
        pool.push_back(vb.AddBytes(GuidBytes(kButtonGuid)));
        pool.push_back(0);
        for (const auto& component : components) pool.push_back(vb.AddBytes(GuidBytes(component.first)));
        vb.SetConstants(form, pool);
        const uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 18});
        if (!ownClass.empty())
            vb.AddControl(form, {"Form1", "{" + std::string(ClassOf(ownClass).guidText) + "}", 0xFFFF, 18});
        if (!controls.empty()) {
            FormDataWriter data;
            data.Begin("Form1", ClassOf(ownClass.empty() ? "Form" : ownClass).classIndex).End().Raw({0x01});
            std::map<std::string, uint16_t> elements;  // a repeated name: the elements of a control array
            for (const auto& [name, type] : controls) {
                if (!FindClass(type)) {  // another component's: an external record, no ControlInfo
                    Bytes body = FormDataWriter::ExternalClass("Library." + type);
                    body.insert(body.end(), 9 + 16, 0);
                    data.Begin(name, 255).Raw(body).Close();
                    continue;
                }
                const ControlTypeInfo& info = ClassOf(type);
                const auto [element, first] = elements.try_emplace(name, 0);
                if (!first) {
                    data.Begin(name, static_cast<uint8_t>(info.classIndex), 1, ++element->second).End();
                    continue;
                }
                data.Begin(name, static_cast<uint8_t>(info.classIndex)).End();
                if (!withoutInfo.count(name))
                    vb.AddControl(form, {name, "{" + std::string(info.guidText) + "}", 0xFFFF, 18});
            }
            data.Begin("Command1", ClassOf("CommandButton").classIndex).End().Raw({0x02, 0x04});
            vb.AddForm(data.Body());
        }
        vb.SetHandler(form, button, ButtonEvent(event), vb.AddPCodeStub(vb.AddPCodeProc(form, code)));
        Load(vb.Build());
        ASSERT_NE(program, nullptr);
        if (!controls.empty()) ParseForms(*program, false, sink);
        // Each thunk jumps through its import's slot, which only the loaded program knows.
        for (size_t i = 0; i < imports.size(); ++i) {
            const auto import = std::find_if(program->m_imports.begin(), program->m_imports.end(),
                                             [&](const RuntimeImport& r) { return r.name == imports[i]; });
            ASSERT_NE(import, program->m_imports.end()) << imports[i];
            StoreU32(program->VaToImage(thunks[i] + 2, 4), import->iatSlotVa);
        }
        for (const auto& [iid, interface] : components) {
            const Bytes b = GuidBytes(iid);
            InterfaceId key;
            std::copy(b.begin(), b.end(), key.begin());
            program->m_componentInterfaces[key] = interface;
            program->m_componentInterfaces.defaults.emplace(interface.className, key);
        }
        BuildCode(*program);
        ASSERT_EQ(program->m_codeLists.size(), 1u);
        const ProcList& list = program->m_codeLists[0];
        ASSERT_FALSE(list.groups.at(0).empty());
        source = DecompileProcedure(*program, list.groups[0][0], MakeDecompileObject(*program, list), controlArray,
                                    limits);
        std::istringstream in(source);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 2u) << source;
        EXPECT_EQ(lines.back(), "End Sub");
        body.assign(lines.begin() + 1, lines.end() - 1);
        // Dim lines are checked where they matter; the statements are compared here.
        std::erase_if(body, [](const std::string& l) { return l.starts_with("  Dim "); });
    }
};

TEST(Decompile, ExpressionsTakeOnlyTheParenthesesVbNeeds) {
    struct Case {
        Bytes code;
        std::string expected;  // the statement the code decompiles to
    };
    const std::vector<Case> cases = {
        {Cat({LitI4(1), LitI4(2), kAdd, LitI4(3), kMul, StR4(-8)}), "var_8 = (1 + 2) * 3"},
        {Cat({LitI4(1), LitI4(2), LitI4(3), kMul, kAdd, StR4(-8)}), "var_8 = 1 + 2 * 3"},
        {Cat({LitI4(1), LitI4(2), LitI4(3), kSub, kSub, StR4(-8)}), "var_8 = 1 - (2 - 3)"},
        {Cat({LitI4(1), LitI4(2), kSub, LitI4(3), kSub, StR4(-8)}), "var_8 = 1 - 2 - 3"},
        {Cat({LdRf(-12), LitI4(1), kLt, LdRf(-16), LitI4(2), kGt, kAnd, StR4(-8)}), "var_8 = var_C < 1 And var_10 > 2"},
        {Cat({LdRf(-12), LdRf(-16), kOr, LitI4(0), kEq, StR4(-8)}), "var_8 = (var_C Or var_10) = 0"},
        {Cat({LdRf(-12), LitI4(0), kEq, kNot, StR4(-8)}), "var_8 = Not var_C = 0"},
        {Cat({LdRf(-12), LitI4(1), kAdd, kNeg, StR4(-8)}), "var_8 = -(var_C + 1)"},
        {Cat({LitI4(-5), LdRf(-12), kMul, StR4(-8)}), "var_8 = -5 * var_C"},
        {Cat({LdRf(-12), kLen, StR4(-8)}), "var_8 = Len(var_C)"},
        {Cat({LitStr(0), LitStr(1), kConcat, LitStr(0), kConcat, Slot(0x31, -8)}),
         "var_8 = \"say \"\"hi\"\"\" & vbCrLf & \"say \"\"hi\"\"\""},
        {Cat({LdRf(-12), Two(0xFC, 0x46), StR4(-8)}), "var_8 = CLng(var_C)"},  // FnCLngVar
        {Cat({{0xF4, 0xFF}, Slot(0x70, -8)}), "var_8 = -1"},  // LitI2_Byte is signed: True is FF
        {Cat({LdRf(-12), Two(0xFD, 0x3D)}), "Close #var_C"},
        {Two(0xFD, 0x3E), "Close"},
        {Cat({RefOf(-12), {0x56, 0, 0}, {0xFC, 0xF8, 0xF8, 0xFF}}), "Set var_8 = var_C"},  // NewIfNullAd: As New
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {"say \"hi\"", "\r\n"});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
}

// Calls of the runtime: MsgBox's buttons and result by their constants, the Err object's
// members by their slots in its interface.
TEST(Decompile, RuntimeCallsNameTheirConstantsAndTheErrObject) {
    // Pool: 0 "x", 1 rtcMsgBox, 2 rtcErrObj. ImpAdCallFPR4 (0A) leaves the result as a
    // statement's; ImpAdCallI2 (0B) pushes it. Its operands: pool index, bytes of arguments.
    const Bytes missing = {0x27, 0xF4, 0xFE};                          // LitVar: an omitted argument
    const auto msgBox = [&](const Bytes& buttons, uint8_t call) {
        return Cat({missing, missing, missing, buttons, {0x3A, 0x64, 0xFF, 0, 0}, {0x4E, 0x54, 0xFF},
                    RefOf(-0xAC), {call, 1, 0, 0x14, 0}});               // LitVarStr "x"; FStVarCopyObj; FLdRfVar
    };
    const Bytes errObj = Cat({{0x0B, 2, 0, 0, 0}, Slot(0x19, -0x88), Slot(0x08, -0x88)});  // Err; FStAdFunc; FLdPr
    const auto errCall = [](uint8_t slot) { return Bytes{0x0D, slot, 0, 0, 0}; };          // VCallHresult
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {msgBox(LitI4(16), 0x0A), "MsgBox \"x\", vbCritical"},
        {msgBox(LitI4(0x124), 0x0A), "MsgBox \"x\", vbYesNo + vbQuestion + vbDefaultButton2"},
        {msgBox(LitI4(0), 0x0A), "MsgBox \"x\""},
        {msgBox(LitI4(0x99), 0x0A), "MsgBox \"x\", 153"},  // no buttons group 9: the number stays
        {Cat({msgBox(LitI4(4), 0x0B), LitI4(6), kEq, StR4(-8)}), "var_8 = MsgBox(\"x\", vbYesNo) = vbYes"},
        {Cat({missing, missing, missing, missing, LitI4(40), errObj, errCall(0x44)}), "Err.Raise 40"},
        {Cat({RefOf(-0x8C), errObj, errCall(0x2C), Slot(0x6C, -0x8C), Slot(0x31, -8)}), "var_8 = Err.Description"},
        {Cat({errObj, errCall(0x48)}), "Err.Clear"},
        // A result nobody reads is a statement once, when its slot is freed.
        {Cat({RefOf(-0x8C), errObj, errCall(0x2C), Slot(0x35, -0x8C)}), "var_8C = Err.Description"},
        // A result read back after the next call has kept its own: both stay in the expression.
        {Cat({RefOf(-0xB0), errObj, errCall(0x2C), RefOf(-0xB4), errObj, errCall(0x1C), Slot(0x6C, -0xB0),
              Slot(0x6C, -0xB4), kConcat, Slot(0x31, -8)}),
         "var_8 = Err.Description & Err"},
        {Cat({LitI4(5), errObj, errCall(0x20)}), "Err.Number = 5"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {"x"}, "Click", {}, false, {"rtcMsgBox", "rtcErrObj"});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
}

// A Boolean property of a control takes True and False; another property keeps the number.
TEST(Decompile, BooleanPropertiesTakeTrueAndFalse) {
    const auto putSlot = [](std::string_view name) { return MemberOffset("CommandButton", name, kAccessorWrite); };
    // A button held in var_8 (FLdPr), then VCallHresult with the button's class at pool 0.
    const auto put = [](uint16_t member, const Bytes& value) {
        return Cat({value, Slot(0x08, -8), {0x0D, uint8_t(member), uint8_t(member >> 8), 0, 0}});
    };
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {put(putSlot("Enabled"), {0xF4, 0x00}), "var_8.Enabled = False"},
        {put(putSlot("Visible"), {0xF4, 0xFF}), "var_8.Visible = True"},
        {put(putSlot("Visible"), LdRf(-12)), "var_8.Visible = var_C"},
        {put(putSlot("TabIndex"), {0xF4, 0x00}), "var_8.TabIndex = 0"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}));
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
}

// The default member of a TextBox, ComboBox or Label is left out after a control's name, as
// sources write it; another member, or the member of an object that is no control, keeps it.
TEST(Decompile, DefaultMembersOfControlsAreLeftOut) {
    // Control k of Me (VCallAd) kept in var_88 for one VCallHresult of the class at pool `pool`.
    const auto call = [](uint8_t control, uint16_t member, uint8_t pool) {
        const uint16_t index = static_cast<uint16_t>(760 + 4 * control);
        return Cat({{0x21}, {0x0F, uint8_t(index), uint8_t(index >> 8)}, Slot(0x19, -0x88), Slot(0x08, -0x88),
                    {0x0D, uint8_t(member), uint8_t(member >> 8), pool, 0}, Slot(0x1A, -0x88)});
    };
    // Pool: 0 "x", 1 TextBox, 2 Label, 3 CommandButton.
    const uint16_t textPut = MemberOffset("TextBox", "Text", kAccessorWrite);
    const Bytes text = Cat({RefOf(-0x8C), call(1, MemberOffset("TextBox", "Text", kAccessorRead), 1),
                            Slot(0x6C, -0x8C), Slot(0x31, -8)});
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Cat({LitStr(0), call(1, textPut, 1)}), "Text1 = \"x\""},
        {text, "var_8 = Text1"},
        {Cat({LitStr(0), call(2, MemberOffset("Label", "Caption", kAccessorWrite), 2)}), "Label1 = \"x\""},
        {Cat({LitStr(0), call(1, MemberOffset("TextBox", "Tag", kAccessorWrite), 1)}), "Text1.Tag = \"x\""},
        {Cat({LitStr(0), Slot(0x08, -12), {0x0D, uint8_t(textPut), uint8_t(textPut >> 8), 1, 0}}),
         "var_C.Text = \"x\""},  // a TextBox held in a variable
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Decompiled d;
        d.controls = {{"Text1", "TextBox"}, {"Label1", "Label"}};
        d.Run(Cat({cases[i].code, kExit}), {"x"});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + cases[i].expected);
    }
}

// The elements of a control array share one control index: the controls after the array
// keep their own names, and an element is the array's name with its index.
TEST(Decompile, AControlArrayTakesOneControlIndex) {
    const uint16_t textPut = MemberOffset("TextBox", "Text", kAccessorWrite);
    // "x" to the Text of control 2 of Me (pool 0 "x", 1 TextBox).
    const Bytes code = Cat({LitStr(0), {0x21}, {0x0F, 0x00, 0x03}, Slot(0x19, -0x88), Slot(0x08, -0x88),
                            {0x0D, uint8_t(textPut), uint8_t(textPut >> 8), 1, 0}, Slot(0x1A, -0x88), kExit});
    // "x" to the Text of element 1 of control 1: the array's method 40 (its class at pool 6,
    // none of the catalog) gives the element through var_8C.
    const Bytes element = Cat({LitStr(0), RefOf(-0x8C), {0xF4, 0x01}, {0x21}, {0x0F, 0xFC, 0x02}, Slot(0x19, -0x88),
                               Slot(0x08, -0x88), {0x0D, 0x40, 0x00, 6, 0}, Slot(0x08, -0x8C),
                               {0x0D, uint8_t(textPut), uint8_t(textPut >> 8), 1, 0}, kExit});
    const std::vector<std::pair<std::string, std::string>> controls = {
        {"Text1", "TextBox"}, {"Text1", "TextBox"}, {"Text1", "TextBox"}, {"Text2", "TextBox"}};
    Decompiled d;
    d.controls = controls;
    d.Run(code, {"x"});
    EXPECT_EQ(d.body, (std::vector<std::string>{"  Text2 = \"x\""})) << d.source;
    Decompiled e;
    e.controls = controls;
    e.Run(element, {"x"});
    EXPECT_EQ(e.body, (std::vector<std::string>{"  Text1(1) = \"x\""})) << e.source;
}

// Every intrinsic control takes an index in form order, with a ControlInfo or without;
// the controls of other components take theirs after them.
TEST(Decompile, ControlsOfOtherComponentsFollowTheIntrinsicOnes) {
    const auto setTo = [](uint8_t control) {
        const uint16_t index = static_cast<uint16_t>(760 + 4 * control);
        return Cat({{0x21}, {0x0F, uint8_t(index), uint8_t(index >> 8)}, Slot(0x19, -0x88), Slot(0x6C, -0x88),
                    {0xFC, 0xF8, 0xF8, 0xFF}, kExit});  // Set var_8 = control
    };
    for (const auto& [control, name] :
         std::vector<std::pair<uint8_t, std::string>>{{1, "Line1"}, {2, "Text1"}, {4, "Ext1"}}) {
        Decompiled d;
        d.controls = {{"Ext1", "Grid"}, {"Line1", "Line"}, {"Text1", "TextBox"}};
        d.withoutInfo = {"Line1"};
        d.Run(setTo(control));
        EXPECT_EQ(d.body, (std::vector<std::string>{"  Set var_8 = " + name})) << d.source;
    }
}

// A UserControl's controls stand 43 slots further in its interface than a form's, and its
// own members are reached through the object Me holds at +10.
TEST(Decompile, UserControlsReachTheirControlsAndOwnMembers) {
    const uint16_t widthGet = MemberOffset("UserControl", "Width", kAccessorRead);
    const uint16_t widthPut = MemberOffset("PictureBox", "Width", kAccessorWrite);
    // Picture1.Width = UserControl.Width (pool 0: PictureBox; 2 nothing the catalog knows).
    const Bytes code = Cat({RefOf(-0x8C), Slot(0x08, 8), Slot(0x58, 0x10),
                            {0x0D, uint8_t(widthGet), uint8_t(widthGet >> 8), 2, 0}, Slot(0x6E, -0x8C), {0x21},
                            {0x0F, 0xA8, 0x03}, Slot(0x19, -0x88), Slot(0x08, -0x88),
                            {0x0D, uint8_t(widthPut), uint8_t(widthPut >> 8), 0, 0}, Slot(0x1A, -0x88), kExit});
    Decompiled d;
    d.ownClass = "UserControl";
    d.controls = {{"Picture1", "PictureBox"}};
    d.Run(code);
    EXPECT_EQ(d.body, (std::vector<std::string>{"  Picture1.Width = UserControl.Width"})) << d.source;
}

// The form's own members go through its own interface: written after Me, but PopupMenu,
// which sources call alone.
TEST(Decompile, OwnMembersOfAForm) {
    const auto call = [](std::string_view member, const Bytes& args) {
        const uint16_t at = MemberOffset("Form", member, kAccessorMethod);
        return Cat({args, {0x21}, {0x0D, uint8_t(at), uint8_t(at >> 8), 1, 0}, kExit});  // pool 1: nothing known
    };
    Decompiled hide, popup;
    hide.ownClass = popup.ownClass = "Form";
    hide.Run(call("Hide", {}));
    EXPECT_EQ(hide.body, (std::vector<std::string>{"  Me.Hide"})) << hide.source;
    popup.Run(call("PopupMenu", LdRf(-12)));
    EXPECT_EQ(popup.body, (std::vector<std::string>{"  PopupMenu var_C"})) << popup.source;
}

TEST(Decompile, StoresNameTheirTypesInDimLines) {
    Decompiled d;
    d.Run(Cat({LitI4(7), StR4(-8), LitStr(0), Slot(0x31, -12), kExit}), {"x"});
    EXPECT_NE(d.source.find("  Dim var_8 As Long\n"), std::string::npos) << d.source;
    EXPECT_NE(d.source.find("  Dim var_C As String\n"), std::string::npos) << d.source;
}

// A procedure's code and the statements it decompiles to, by the shape they take.
struct ShapeCase {
    const char* shape;
    Bytes code;
    std::vector<std::string> body;
};

void ExpectBodies(const std::vector<ShapeCase>& cases) {
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        Decompiled d;
        d.Run(c.code);
        EXPECT_EQ(d.body, c.body) << d.source;
    }
}

// Branch and loop shapes. Offsets count from the procedure's first byte.
TEST(Decompile, BranchAndLoopShapes) {
    ExpectBodies({
        {"If ElseIf Else",  // If var_C Then var_8 = 1 ElseIf var_10 Then var_8 = 2 Else var_8 = 3
         Cat({
             LdRf(-12), Jump(0x1C, 17),             // 0, 3: BranchF 17
             LitI4(1), StR4(-8), Jump(0x1E, 42),    // 6, 11, 14: Branch end
             LdRf(-16), Jump(0x1C, 34),             // 17, 20: BranchF 34
             LitI4(2), StR4(-8), Jump(0x1E, 42),    // 23, 28, 31
             LitI4(3), StR4(-8),                    // 34, 39
             kExit,                                 // 42
         }),
         {"  If var_C Then", "    var_8 = 1", "  ElseIf var_10 Then", "    var_8 = 2", "  Else", "    var_8 = 3",
          "  End If"}},
        {"Do While",  // Do While var_8 < 10: var_8 = var_8 + 1: Loop
         Cat({
             LdRf(-8), LitI4(10), kLt, Jump(0x1C, 27),  // 0, 3, 8, 9
             LdRf(-8), LitI4(1), kAdd, StR4(-8),        // 12, 15, 20, 21
             Jump(0x1E, 0),                             // 24
             kExit,                                     // 27
         }),
         {"  Do While var_8 < 10", "    var_8 = var_8 + 1", "  Loop"}},
        {"Loop Until",  // Do: var_8 = var_8 + 1: Loop Until var_8 > 10 (BranchF back: loops while false)
         Cat({LdRf(-8), LitI4(1), kAdd, StR4(-8), LdRf(-8), LitI4(10), kGt, Jump(0x1C, 0), kExit}),
         {"  Do", "    var_8 = var_8 + 1", "  Loop Until var_8 > 10"}},
        {"For Step",  // For var_8 = 1 To 10 Step 2: var_C = var_8: Next
         Cat({
             LitI4(1), RefOf(-8), LitI4(10), LitI4(2),        // 0, 5, 8, 13
             {0xFE, 0x6C, 0xE0, 0xFF, 42, 0},                 // 18: ForStepI4 state, exit 42
             LdRf(-8), StR4(-12),                             // 24, 27
             RefOf(-8), {0x67, 0xE0, 0xFF, 24, 0},            // 30, 33: NextStepI4 back to 24
             {0x00, 0x00}, {0x00, 0x00},                      // 38, 40: line markers
             kExit,                                           // 42
         }),
         {"  For var_8 = 1 To 10 Step 2", "    var_C = var_8", "  Next"}},
    });
}

// The compiler's Select Case: the selector copied to a temporary, then an If/ElseIf chain
// testing it. It is folded back only while nothing else reads the temporary.
TEST(Decompile, SelectCaseFromItsTemporaryAndChain) {
    const auto code = [](const Bytes& after) {
        return Cat({
            LdRf(-12), StR4(-8),                                   // 0, 3: var_8 = var_C
            LdRf(-8), LitI4(1), kEq, Jump(0x1C, 29),               // 6, 9, 14, 15
            LitI4(5), StR4(-16), Jump(0x1E, 70),                   // 18, 23, 26
            LdRf(-8), LitI4(2), kEq, LdRf(-8), LitI4(3), kEq, kOr, // 29 .. 47
            Jump(0x1C, 62),                                        // 48
            LitI4(6), StR4(-16), Jump(0x1E, 70),                   // 51, 56, 59
            LitI4(7), StR4(-16),                                   // 62, 67
            after, kExit,                                          // 70
        });
    };
    Decompiled folded;
    folded.Run(code({}));
    EXPECT_EQ(folded.body, (std::vector<std::string>{"  Select Case var_C", "    Case 1", "      var_10 = 5",
                                                     "    Case 2, 3", "      var_10 = 6", "    Case Else",
                                                     "      var_10 = 7", "  End Select"}))
        << folded.source;
    EXPECT_EQ(folded.source.find("Dim var_8 "), std::string::npos) << folded.source;

    Decompiled kept;
    kept.Run(code(Cat({LdRf(-8), StR4(-12)})));
    ASSERT_GE(kept.body.size(), 2u) << kept.source;
    EXPECT_EQ(kept.body[0], "  var_8 = var_C");
    EXPECT_EQ(kept.body[1], "  If var_8 = 1 Then");
    EXPECT_EQ(kept.body.back(), "  var_C = var_8");
}

// A Case of several values compiles to one test per value, all but the last jumping to its
// statements: they are joined again.
TEST(Decompile, SelectCaseWithAListOfValues) {
    const Bytes code = Cat({
        LdRf(-12), StR4(-8),                            // 0, 3: var_8 = var_C
        LdRf(-8), LitI4(1), kEq, Jump(0x1D, 30),        // 6, 9, 14, 15: BranchT to the statements
        LdRf(-8), LitI4(2), kEq, Jump(0x1C, 41),        // 18, 21, 26, 27: BranchF past them
        LitI4(5), StR4(-16), Jump(0x1E, 49),            // 30, 35, 38
        LitI4(7), StR4(-16),                            // 41, 46
        kExit,                                          // 49
    });
    Decompiled d;
    d.Run(code);
    EXPECT_EQ(d.body, (std::vector<std::string>{"  Select Case var_C", "    Case 1, 2", "      var_10 = 5",
                                                "    Case Else", "      var_10 = 7", "  End Select"}))
        << d.source;
}

// With: the object kept in a slot, the slot set to Nothing at the block's end.
TEST(Decompile, WithBlockFromItsKeptObject) {
    const Bytes keepObject = Cat({LdRf(-0x8C), Slot(0x19, -0x88)});  // FStAdFunc var_88
    const Bytes release = Cat({{0xFC, 0x63}, {0xFC, 0xF8, 0x78, 0xFF}});              // LitNothing; FStAd
    Decompiled block;
    block.Run(Cat({keepObject, LitI4(1), StR4(-8), release, kExit}));
    EXPECT_EQ(block.body, (std::vector<std::string>{"  With var_8C", "    var_8 = 1", "  End With"})) << block.source;

    // A jump from before the store into the statements: no block, the release stays.
    Decompiled entered;
    entered.Run(Cat({LdRf(-12), Jump(0x1C, 20), keepObject, LitI4(1), StR4(-12), LitI4(2), StR4(-8), release, kExit}));
    EXPECT_EQ(entered.source.find("With "), std::string::npos) << entered.source;
    EXPECT_NE(entered.source.find("Set var_88 = Nothing"), std::string::npos) << entered.source;
}

// Jumps that no structure fits become GoTo with a label; a jump to the end is Exit Sub.
// A lone jump out of an If is written on the If's line; a lone assignment keeps its block.
TEST(Decompile, JumpsNoStructureFits) {
    ExpectBodies({
        {"GoTo",
         Cat({
             LdRf(-12), Jump(0x1C, 20),  // 0, 3: If var_C Then
             LdRf(-16), Jump(0x1D, 28),  // 6, 9: a jump out of the If, past its end
             LitI4(1), StR4(-8),         // 12, 17
             LitI4(2), StR4(-8),         // 20, 25
             LitI4(3), StR4(-12),        // 28, 33
             kExit,                      // 36
         }),
         {"  If var_C Then", "    If var_10 Then GoTo L_001C", "    var_8 = 1", "  End If", "  var_8 = 2", "L_001C:",
          "  var_C = 3"}},
        {"Exit Sub", Cat({LdRf(-12), Jump(0x1C, 7), kExit, LitI4(1), StR4(-8), kExit}),
         {"  If var_C Then Exit Sub", "  var_8 = 1"}},
        {"assignment", Cat({LdRf(-12), Jump(0x1C, 14), LitI4(1), StR4(-8), LitI4(2), StR4(-12), kExit}),
         {"  If var_C Then", "    var_8 = 1", "  End If", "  var_C = 2"}},
    });
}

TEST(Decompile, WhatItCannotFollowStaysAComment) {
    // An opcode the decompiler does not follow (45 Error) between two statements.
    const Bytes code = Cat({LitI4(1), StR4(-8), {0x45}, LitI4(2), StR4(-12), kExit});
    Decompiled d;
    d.Run(code);
    ASSERT_EQ(d.body.size(), 3u) << d.source;
    EXPECT_EQ(d.body[0], "  var_8 = 1");
    EXPECT_EQ(d.body[1], "  ' Error");
    EXPECT_EQ(d.body[2], "  var_C = 2");

    // A value the unknown instruction leaves to a store: the store stays visible, as a comment.
    Decompiled e;
    e.Run(Cat({LitI4(5), {0xFE, 0xA0, 0, 0, 0, 0, 0, 0}, StR4(-8), kExit}));
    ASSERT_EQ(e.body.size(), 3u) << e.source;
    EXPECT_EQ(e.body[0], "  ' (value left on the stack) 5");
    EXPECT_TRUE(e.body[1].starts_with("  ' LateIdCall")) << e.body[1];
    EXPECT_EQ(e.body[2], "  ' var_8 = ?");
}

// A control of another component reads its own properties late-bound, by dispatch id, and
// the objects they give are called through their interfaces: both named from the type
// library of the control's class; without it the instructions stay.
TEST(Decompile, MembersOfOtherComponentsControls) {
    const std::string listView = "{BDD1F049-858B-11D1-B16A-00C0F0283628}";
    const std::string listItems = "{BDD1F04C-858B-11D1-B16A-00C0F0283628}";
    const ComponentInterface view{"ListView", {{0x54, 7, InvokeKind::PropertyGet, 0, "ListItems"},
                                               {0x58, 7, InvokeKind::PropertyPut, 1, "ListItems"}}};
    const ComponentInterface items{"ListItems", {{0x1C, 1, InvokeKind::PropertyGet, 0, "Count"},
                                                 {0x24, 0, InvokeKind::PropertyGet, 1, "ControlDefault"},
                                                 {0x2C, 3, InvokeKind::Func, 0, "Clear"}}};
    // lv (control 2, after Me and Command1) into var_88; its property 7 read late-bound
    // into a temporary, made an object in var_114; then a member of pool entry 2 (ListItems).
    auto onItems = [](uint16_t member) {
        return Cat({{0x21}, {0x0F, 0x00, 0x03}, Slot(0x19, -0x88), Slot(0x08, -0x88), {0x61, 0x54, 0xFF, 7, 0, 0, 0},
                    {0xFD, 0xF3, 0x31, 0x00}, Slot(0x19, -0x114), Slot(0x08, -0x114),
                    {0x0D, uint8_t(member), uint8_t(member >> 8), 2, 0}});
    };
    struct Case {
        Bytes code;
        bool withLibrary;
        std::vector<std::string> body;
    } cases[] = {
        {Cat({onItems(0x2C), kExit}), true, {"  lv.ListItems.Clear"}},
        // The value comes back through the reference pushed first.
        {Cat({RefOf(-0xB4), onItems(0x1C), LdRf(-0xB4), StR4(-8), kExit}), true, {"  var_8 = lv.ListItems.Count"}},
        {Cat({onItems(0x2C), kExit}), false,
         {"  ' LateIdLdVar", "  ' VCallHresult Call ptr_" + std::string(8, '?')}},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.controls = {{"lv", "ListView"}};
        if (c.withLibrary) d.components = {{listItems, items}, {listView, view}};
        d.Run(c.code);
        ASSERT_EQ(d.body.size(), c.body.size()) << d.source;
        for (size_t i = 0; i < c.body.size(); ++i)
            EXPECT_TRUE(d.body[i].starts_with(c.body[i].substr(0, c.body[i].find('?')))) << d.source;
    }
}

TEST(Decompile, HeadersFollowTheEventAndControlArrays) {
    // KeyDown's second parameter is at 0x10, after Me at 8 and KeyCode at 0x0C; with an
    // Index first, it moves to 0x14.
    const Bytes code = Cat({Slot(0x7F, 0x10), Slot(0x70, -8), kExit});  // ILdI2 [0x10]; FStI2 var_8
    Decompiled plain;
    plain.Run(code, {}, "KeyDown");
    EXPECT_TRUE(plain.source.starts_with("Private Sub Command1_KeyDown(KeyCode As Integer, Shift As Integer)\n"))
        << plain.source;
    EXPECT_EQ(plain.body, (std::vector<std::string>{"  var_8 = Shift"}));
    Decompiled array;
    array.Run(code, {}, "KeyDown", {}, true);
    EXPECT_TRUE(
        array.source.starts_with("Private Sub Command1_KeyDown(Index As Integer, KeyCode As Integer, Shift As Integer)\n"))
        << array.source;
    EXPECT_EQ(array.body, (std::vector<std::string>{"  var_8 = KeyCode"}));
}

TEST(Decompile, BudgetsCutHostileCodeVisibly) {
    {
        DecompileLimits limits;
        limits.maxInstructions = 3;
        Decompiled d;
        d.Run(Cat({LitI4(1), StR4(-8), LitI4(2), StR4(-12), kExit}), {}, "Click", limits);
        EXPECT_EQ(d.body, (std::vector<std::string>{"  var_8 = 1", "  ' (value left on the stack) 2",
                                                    "  ' (instruction budget reached: the rest is not decompiled)"}))
            << d.source;
    }
    {
        DecompileLimits limits;
        limits.maxStackDepth = 4;
        Bytes code;
        for (int i = 0; i < 6; ++i) code = Cat({code, LitI4(i)});
        Decompiled d;
        d.Run(Cat({code, kExit}), {}, "Click", limits);
        EXPECT_NE(d.source.find("' (evaluation stack deeper than 4: values dropped)"), std::string::npos) << d.source;
    }
    {
        // Nested Ifs beyond the nesting budget are written flat, with labels.
        DecompileLimits limits;
        limits.maxNesting = 1;
        const Bytes code = Cat({LdRf(-12), Jump(0x1C, 20), LdRf(-16), Jump(0x1C, 20), LitI4(1), StR4(-8),
                                LitI4(2), StR4(-12), kExit});
        Decompiled d;
        d.Run(code, {}, "Click", limits);
        EXPECT_EQ(d.body, (std::vector<std::string>{"  If var_C Then", "    If Not var_10 Then GoTo L_0014",
                                                    "    var_8 = 1", "  End If", "L_0014:", "  var_C = 2"}))
            << d.source;
    }
    {
        // An expression no program writes (a concatenation of 20000 characters) is cut to
        // an unknown value rather than copied at every step.
        Bytes code = LitStr(0);
        for (int i = 0; i < 200; ++i) code = Cat({code, LitStr(0), kConcat});
        Decompiled d;
        d.Run(Cat({code, Slot(0x31, -8), kExit}), {std::string(100, 'x')});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_TRUE(d.body[0].starts_with("  ' var_8 = ? & \"xxx")) << d.body[0].substr(0, 40);
        EXPECT_LT(d.body[0].size(), 4096u + 200u);
    }
    {
        DecompileLimits limits;
        limits.maxTextSize = 40;
        Bytes code;
        for (int i = 0; i < 10; ++i) code = Cat({code, LitI4(i), StR4(-8)});
        Decompiled d;
        d.Run(Cat({code, kExit}), {}, "Click", limits);
        EXPECT_NE(d.source.find("' (source cut at 40 bytes)"), std::string::npos) << d.source;
        EXPECT_LT(d.source.size(), 200u);
    }
}

// Statements of the runtime that take their operands from the stack, in VB's own form.
TEST(Decompile, ArrayAndFileStatements) {
    struct Case {
        Bytes code;
        std::string expected;
    };
    const Bytes redimByte = {0xFE, 0x8E, 1, 0, 0x11, 0, 1, 0, 0, 0};  // one dimension of Byte
    const Bytes preserveVariant = {0xFE, 0x8F, 1, 0, 0x0C, 0, 0x10, 0, 0, 0};
    const Bytes redimVar = {0xFE, 0x90, 1, 0, 0x0C, 0x20};        // a Variant holding the array
    const std::vector<Case> cases = {
        {Cat({LitI4(0), LdRf(-12), LitI4(1), kSub, RefOf(-8), redimByte}), "ReDim var_8(var_C - 1)"},
        {Cat({LitI4(1), LdRf(-12), RefOf(-8), preserveVariant}), "ReDim Preserve var_8(1 To var_C)"},
        {Cat({LitI4(0), LitI4(0), RefOf(-8), redimVar}), "ReDim var_8(0)"},
        // Open: the mode in the low byte, the access in the high one; a record length of -1 is none.
        {Cat({LitStr(0), LdRf(-12), LitI4(-1), {0xFE, 0x5D, 0x20, 0x01}}), "Open \"ab\" For Binary Access Read As #var_C"},
        {Cat({LdRf(-8), LdRf(-12), LitI4(64), {0xFE, 0x5D, 0x04, 0x00}}), "Open var_8 For Random As #var_C Len = 64"},
        {Cat({LdRf(-8), LdRf(-12), LitI4(-1), {0xFE, 0x5D, 0x08, 0x03}}), "Open var_8 For Append Access Read Write As #var_C"},
        // Get and Put, with and without a position; the data's byte size is not written.
        {Cat({LdRf(-12), RefOf(-8), LitI4(0), Two(0xFC, 0x77)}), "Put #var_C, , var_8"},
        {Cat({LdRf(-12), LdRf(-16), RefOf(-8), LitI4(16), Two(0xFC, 0x76)}), "Get #var_C, var_10, var_8"},
        // Mid statements: the length the source left out is the runtime's 3FFFFFFF.
        {Cat({RefOf(-8), LdRf(-12), LitI4(0x3FFFFFFF), LitStr(0), {0x4F, 0, 0}}), "Mid$(var_8, var_C) = \"ab\""},
        {Cat({RefOf(-8), LitI4(2), LitI4(3), LdRf(-16), Two(0xFC, 0xBB)}), "Mid(var_8, 2, 3) = var_10"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {"ab"});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }

    // Two dimensions: the order of their bounds is not known, so the instruction stays.
    Decompiled two;
    two.Run(Cat({LitI4(0), LitI4(3), LitI4(0), LitI4(4), RefOf(-8), {0xFE, 0x8E, 2, 0, 0x11, 0, 1, 0, 0, 0}, kExit}));
    EXPECT_NE(std::find(two.body.begin(), two.body.end(), "  ' Redim"), two.body.end()) << two.source;
    EXPECT_EQ(two.source.find("ReDim"), std::string::npos) << two.source;

    // An Open with a bit beyond mode and access (a lock) stays the instruction.
    Decompiled locked;
    locked.Run(Cat({LdRf(-8), LdRf(-12), LitI4(-1), {0xFE, 0x5D, 0x20, 0x10}, kExit}));
    EXPECT_NE(std::find(locked.body.begin(), locked.body.end(), "  ' OpenFile vbaFileOpen"), locked.body.end())
        << locked.source;
    EXPECT_EQ(locked.source.find("Open var_8"), std::string::npos) << locked.source;
}

// Resume to a label is written with the label the handler's On Error GoTo also uses.
TEST(Decompile, ResumeAtALabel) {
    const Bytes resumeAt3 = {0xFD, 0x0C, 3, 0};
    ExpectBodies({
        {"Resume label",
         Cat({
             Jump(0x4B, 12),       // 0: On Error GoTo
             LitI4(1), StR4(-8),   // 3
             kExit,                // 11
             LitI4(2), StR4(-12),  // 12: the handler
             resumeAt3,            // 20
             kExit,                // 24
         }),
         {"  On Error GoTo L_000C", "L_0003:", "  var_8 = 1", "  Exit Sub", "L_000C:", "  var_C = 2",
          "  Resume L_0003"}},
        {"plain Resume stays the instruction", Cat({LitI4(1), StR4(-8), {0xFD, 0x0C, 0, 0}, kExit}),
         {"  var_8 = 1", "  ' Resume"}},
    });
}

}  // namespace
}  // namespace qm::test
