// The decompiler on synthetic P-code: expressions with VB's precedence, each branch and
// loop shape, what it cannot follow kept as comments, headers, and its budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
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
#include "decompile/ProcedureKind.h"
#include "decompile/VbNames.h"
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
    // The index each control's ControlInfo holds (Command1's too); none: 0xFFFF, which no
    // control of a compiled form has, so that the form data's order tells them.
    std::map<std::string, uint16_t> controlIndexes;
    // The catalog class of the object itself, given a ControlInfo when set (Form when not).
    std::string ownClass;
    // More handlers of Command1 (event, code), and the sources of every handler as the
    // list decompiles them, Run's own first.
    std::vector<std::pair<std::string, Bytes>> otherHandlers;
    std::vector<std::string> listSources;
    // Adds to the program before it is built: other objects, and entries after the form's
    // pool (which ends with the button's class and a 0). handler is the procedure decompiled.
    std::function<void(SyntheticVb& vb, uint32_t form, uint32_t handler, std::vector<uint32_t>& pool)> extend;
    // Interfaces of other components, as their type libraries describe them: the program
    // knows them, and their identifiers follow the pool's other entries.
    std::vector<std::pair<std::string, ComponentInterface>> components;
    // Frame slots of declared object variables: the handler's descriptor lists them among
    // the slots its return frees.
    std::vector<int16_t> declaredObjects;
    // Frame slots of declared Variants, listed after the objects.
    std::vector<int16_t> declaredVariants;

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
        const uint32_t handler = vb.AddPCodeProc(form, code);
        const size_t declared = declaredObjects.size() + declaredVariants.size();
        if (declared != 0) {  // room for the freed slots after the descriptor's 0x24 bytes
            EXPECT_EQ(vb.AddBytes(Bytes(4 + 4 * declared, 0), 1), handler + 0x20);
        }
        if (extend) extend(vb, form, handler, pool);
        for (const auto& component : components) pool.push_back(vb.AddBytes(GuidBytes(component.first)));
        vb.SetConstants(form, pool);
        const auto indexOf = [this](const std::string& name) {
            const auto it = controlIndexes.find(name);
            return it == controlIndexes.end() ? uint16_t{0xFFFF} : it->second;
        };
        const uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, indexOf("Command1"), 18});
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
                    vb.AddControl(form, {name, "{" + std::string(info.guidText) + "}", indexOf(name), 18});
            }
            data.Begin("Command1", ClassOf("CommandButton").classIndex).End().Raw({0x02, 0x04});
            vb.AddForm(data.Body());
        }
        vb.SetHandler(form, button, ButtonEvent(event), vb.AddPCodeStub(handler));
        for (const auto& [other, otherCode] : otherHandlers)
            vb.SetHandler(form, button, ButtonEvent(other), vb.AddPCodeStub(vb.AddPCodeProc(form, otherCode)));
        Load(vb.Build());
        ASSERT_NE(program, nullptr);
        if (declared != 0) {
            uint8_t* p = program->VaToImage(handler + 0x1E, 6 + 4 * declared);
            ASSERT_NE(p, nullptr);
            StoreU16(p, static_cast<uint16_t>(declared));
            for (size_t i = 0; i < declared; ++i) {
                const bool object = i < declaredObjects.size();
                StoreU16(p + 6 + 4 * i, static_cast<uint16_t>(object ? declaredObjects[i]
                                                                     : declaredVariants[i - declaredObjects.size()]));
                StoreU16(p + 8 + 4 * i, object ? 3 : 2);  // an object, a Variant
            }
        }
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
        // Form1's list: another form that extend adds has its own.
        const auto found = std::find_if(program->m_codeLists.begin(), program->m_codeLists.end(),
                                        [&](const ProcList& l) { return l.objectIndex == form; });
        ASSERT_NE(found, program->m_codeLists.end());
        const ProcList& list = *found;
        ASSERT_FALSE(list.groups.at(0).empty());
        source = DecompileProcedure(*program, list.groups[0][0], MakeDecompileObject(*program, list), controlArray,
                                    limits);
        for (const DecompiledProcedure& p : DecompileList(*program, list, limits)) listSources.push_back(p.source);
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
        {Cat({RefOf(-12), {0xFD, 0xF5, 0, 0}, Two(0xFD, 0x3D)}), "Close #var_C"},  // NewIfNullRf: by reference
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
        {Cat({errObj, {0x0E, 0x48, 0x00}}), "Err.Clear"},  // VCallFPR8: the same call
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
    const auto compare = [](std::string_view name) {
        const uint16_t get = MemberOffset("CommandButton", name, kAccessorRead);
        return Cat({RefOf(-0x8C), Slot(0x08, -8), {0x0D, uint8_t(get), uint8_t(get >> 8), 0, 0}, Slot(0x6B, -0x8C),
                    {0xF4, 0x00}, {0xC6}, Slot(0x70, -12)});  // FLdI2 the temporary; LitI2_Byte 0; EqI2; FStI2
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
        // Compared with -1 or 0, read back through its temporary.
        {compare("Enabled"), "var_C = var_8.Enabled = False"},
        {compare("TabIndex"), "var_C = var_8.TabIndex = 0"},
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
    // An array whose elements have no ControlInfo (no code handles their events) alike.
    Decompiled f;
    f.controls = controls;
    f.withoutInfo = {"Text1"};
    f.Run(element, {"x"});
    EXPECT_EQ(f.body, (std::vector<std::string>{"  Text1(1) = \"x\""})) << f.source;
}

// The index a control's ControlInfo holds names it, whatever the layout of the form: here
// Label1's elements lie apart, and the records put the array after lblPath, where the order
// of first elements would name lblPath's index Timer1 (and every later control the one
// before it). Line1, which has no record, takes the one index left; an index two records
// claim with different names, or none, stays the instruction.
TEST(Decompile, ControlsByTheIndexesTheirRecordsHold) {
    const auto setTo = [](uint8_t control) {
        const uint16_t index = static_cast<uint16_t>(760 + 4 * control);
        return Cat({{0x21}, {0x0F, uint8_t(index), uint8_t(index >> 8)}, Slot(0x19, -0x88), Slot(0x6C, -0x88),
                    {0xFC, 0xF8, 0xF8, 0xFF}, kExit});  // Set var_8 = control
    };
    const std::vector<std::pair<std::string, std::string>> controls = {
        {"Text1", "TextBox"}, {"Label1", "Label"}, {"Timer1", "Timer"},
        {"lblPath", "Label"}, {"Label1", "Label"}, {"Line1", "Line"}};
    const std::map<std::string, uint16_t> indexes = {
        {"Text1", 1}, {"Timer1", 2}, {"lblPath", 3}, {"Label1", 4}, {"Command1", 6}};
    for (const auto& [control, name] : std::vector<std::pair<uint8_t, std::string>>{
             {1, "Text1"}, {2, "Timer1"}, {3, "lblPath"}, {4, "Label1"}, {5, "Line1"}, {6, "Command1"}}) {
        Decompiled d;
        d.controls = controls;
        d.withoutInfo = {"Line1"};
        d.controlIndexes = indexes;
        d.Run(setTo(control));
        EXPECT_EQ(d.body, (std::vector<std::string>{"  Set var_8 = " + name})) << d.source;
    }
    // Timer1 and lblPath both claim 2: neither is named there, nor is Line1 (two indexes free).
    for (const uint8_t control : {2, 5, 7}) {
        Decompiled d;
        d.controls = controls;
        d.withoutInfo = {"Line1"};
        d.controlIndexes = indexes;
        d.controlIndexes["lblPath"] = 2;
        d.Run(setTo(control));
        ASSERT_FALSE(d.body.empty()) << d.source;
        for (const std::string& line : d.body) {
            EXPECT_TRUE(line.starts_with("  '")) << d.source;
            for (const char* n : {"Timer1", "lblPath", "Line1", "Label1"}) EXPECT_EQ(line.find(n), std::string::npos) << line;
        }
    }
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

// Members by the names the language gives them where the catalog's rows (written for form
// data) say otherwise, and a slot no known member holds left as the instruction: a Menu's
// Enabled (its row "Enable_"), Screen's TwipsPerPixelY and MouseIcon (which the rows give
// the other way round), a UserControl's PopupMenu three slots after its row.
TEST(Decompile, MembersByTheLanguagesNames) {
    // Through var_C, an object of the class at pool 2 (Menu), 3 (Screen) or 4 (UserControl).
    const auto call = [](const Bytes& args, uint16_t offset, uint8_t pool) {
        return Cat({args, Slot(0x08, -12), {0x0D, uint8_t(offset), uint8_t(offset >> 8), pool, 0}, kExit});
    };
    const auto row = [](int row) { return static_cast<uint16_t>(72 + 4 * row); };
    struct Case {
        Bytes code;
        std::string expected;  // empty: the instruction stays, as a comment
    } cases[] = {
        {call(LitI4(-1), MemberOffset("Menu", "Enable_", kAccessorWrite), 2), "var_C.Enabled = True"},
        {call(LitI4(-1), MemberOffset("Menu", "IsSeperator_", kAccessorWrite), 2), ""},
        {call(LitI4(1), row(17), 3), "var_C.TwipsPerPixelY = 1"},
        {call(LdRf(-16), row(19), 3), "var_C.MouseIcon = var_10"},
        {call(LdRf(-16), row(195), 4), "var_C.PopupMenu var_10"},
        {call(LdRf(-16), row(198), 4), "var_C.Line var_10"},
        {call(LdRf(-16), row(193), 4), ""},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
            for (const char* cls : {"Menu", "Screen", "UserControl"})
                pool.push_back(vb.AddBytes(GuidBytes("{" + std::string(ClassOf(cls).guidText) + "}")));
        };
        d.Run(c.code);
        ASSERT_FALSE(d.body.empty()) << d.source;
        if (c.expected.empty()) {
            for (const std::string& line : d.body) EXPECT_TRUE(line.starts_with("  '")) << d.source;
        } else {
            EXPECT_EQ(d.body, (std::vector<std::string>{"  " + c.expected})) << d.source;
        }
    }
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
    // Visible cannot be set in the designer (both its rows read), but code sets it through
    // the second slot of its pair.
    Decompiled show;
    show.ownClass = "Form";
    const uint16_t visible = MemberOffset("Form", "Visible", kAccessorRead) + 4;
    show.Run(Cat({{0xF4, 0xFF}, {0x21}, {0x0D, uint8_t(visible), uint8_t(visible >> 8), 1, 0}, kExit}));
    EXPECT_EQ(show.body, (std::vector<std::string>{"  Me.Visible = True"})) << show.source;
}

// A call of member `offset` of the object held in frame slot `frame` (FLdPr; VCallHresult)
// through the interface whose identifier is pool entry `pool`.
Bytes CallThrough(int16_t frame, uint16_t offset, uint8_t pool) {
    return Cat({Slot(0x08, frame), {0x0D, uint8_t(offset), uint8_t(offset >> 8), pool, 0}});
}

// A class of the program, Reader: its slots' kept names and the records of how callers reach
// them ({flags, method offset | 1}). Truncate a Sub, Data a Property Let and Get, FindByte a
// Function of two parameters; Reader_Ev handles a WithEvents variable's event (offset bit 0
// clear), Seek is a Property Set. Its public variables: Size, a Long (Get 1C, Let 20), then a
// private one, then Owner, an Object (Get 24, Let 28, Set 2C); 30-38 has no member.
constexpr const char* kReaderId = "{C5E76CAD-B452-4D48-AFA7-664DCCC909E0}";
uint32_t AddReader(SyntheticVb& vb) {
    const uint32_t reader = vb.AddObject("Reader", kClassType);
    vb.SetMethods(reader, {0, 0, 0, 0, 0, 0}, {"Truncate", "Data", "Data", "FindByte", "Reader_Ev", "Seek"});
    vb.SetInterface(reader, kReaderId,
                    {{0x0000, 0x3D}, {0x0006, 0xB9}, {0x0105, 0xBD}, {0x010C, 0x75}, {0x0004, 0x44}, {0x0007, 0x49}},
                    {{"Size", 0x1C, 0x08}, {"", 0, 0}, {"Owner", 0x24, 0x13}});
    return reader;
}

// Public procedures of the program's own classes are called by their kept names, in the
// shape their record gives, and the runtime Collection's members by theirs; what no named
// member answers stays the instruction.
TEST(Decompile, MembersOfTheProgramsOwnClasses) {
    // Pool: 0 "s", 1 the button's class, 2 nothing, 3 Reader's interface, 4 an identifier one
    // byte off it, 5 Collection's interface, 6 the interface of a class Other, whose variable
    // record puts Ghost on its procedure Run's offset (as a table of another object would).
    const auto run = [](const Bytes& code, Decompiled& d) {
        d.extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
            AddReader(vb);
            const uint32_t other = vb.AddObject("Other", kClassType);
            vb.SetMethods(other, {0}, {"Run"});
            const char* otherId = "{0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9}";
            vb.SetInterface(other, otherId, {{0x0000, 0x1D}}, {{"Ghost", 0x1C, 0x08}});
            ASSERT_EQ(pool.size(), 3u);
            pool.push_back(vb.AddBytes(GuidBytes(kReaderId)));
            pool.push_back(vb.AddBytes(GuidBytes("{C5E76CAD-B452-4D48-AFA7-664DCCC909E1}")));
            pool.push_back(vb.AddBytes(GuidBytes("{A4C46780-499F-101B-BB78-00AA00383CBB}")));
            pool.push_back(vb.AddBytes(GuidBytes(otherId)));
        };
        d.Run(Cat({code, kExit}), {"s"});
    };
    const Bytes missing = {0x27, 0xF4, 0xFE};  // LitVar: an omitted argument
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> named = {
        {CallThrough(-8, 0x3C, 3), "var_8.Truncate"},
        {Cat({LitStr(0), CallThrough(-8, 0xB8, 3)}), "var_8.Data = \"s\""},
        {Cat({RefOf(-0x8C), CallThrough(-8, 0xBC, 3), Slot(0x6C, -0x8C), Slot(0x31, -12)}), "var_C = var_8.Data"},
        // The result's reference first, then the parameters from the last.
        {Cat({RefOf(-0x8C), LdRf(-16), LdRf(-12), CallThrough(-8, 0x74, 3), Slot(0x6C, -0x8C), Slot(0x31, -0x90)}),
         "var_90 = var_8.FindByte(var_C, var_10)"},
        // Public variables' accessors.
        {Cat({RefOf(-0x8C), CallThrough(-8, 0x1C, 3), Slot(0x6C, -0x8C), Slot(0x31, -12)}), "var_C = var_8.Size"},
        {Cat({LdRf(-12), CallThrough(-8, 0x20, 3)}), "var_8.Size = var_C"},
        {Cat({LdRf(-12), CallThrough(-8, 0x2C, 3)}), "Set var_8.Owner = var_C"},
        {CallThrough(-8, 0x1C, 6), "var_8.Run"},
        // Collection.Add Item, Key (Before and After omitted); Count.
        {Cat({missing, missing, LdRf(-16), LdRf(-12), CallThrough(-8, 0x20, 5)}), "var_8.Add var_C, var_10"},
        {Cat({RefOf(-0x8C), CallThrough(-8, 0x24, 5), Slot(0x6C, -0x8C), Slot(0x31, -12)}), "var_C = var_8.Count"},
    };
    for (const Case& c : named) {
        Decompiled d;
        run(c.code, d);
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
    const std::vector<std::pair<const char*, Bytes>> unnamed = {
        {"an offset between the variables and the procedures", CallThrough(-8, 0x30, 3)},
        {"a variable on another member's offset", Cat({LdRf(-12), CallThrough(-8, 0x20, 6)})},
        {"a WithEvents handler", CallThrough(-8, 0x44, 3)},
        {"Property Set", Cat({LdRf(-12), CallThrough(-8, 0x48, 3)})},
        {"another interface", CallThrough(-8, 0x3C, 4)},
        {"a pool entry past the pool", CallThrough(-8, 0x3C, 9)},
        {"a Get without its result's reference", Cat({LdRf(-12), CallThrough(-8, 0xBC, 3)})},
        {"past Collection's members", CallThrough(-8, 0x2C, 5)},
    };
    for (const auto& [what, code] : unnamed) {
        SCOPED_TRACE(what);
        Decompiled d;
        run(code, d);
        EXPECT_TRUE(std::any_of(d.body.begin(), d.body.end(),
                                [](const std::string& l) { return l.starts_with("  ' VCallHresult"); }))
            << d.source;
        EXPECT_EQ(d.source.find("var_8."), std::string::npos) << d.source;
    }
}

// Calls through Me: the object's public procedure by its kept name, an event handler of the
// object by its own name with its event's parameters.
TEST(Decompile, CallsThroughMeNameTheObjectsOwnProcedures) {
    // The method table's entry 0 is the form's public Function Total(x), entry 1 the handler
    // decompiled (Command1_KeyDown); ThisVCallHresult names an entry by 1C + 4 * entry.
    const auto extend = [](SyntheticVb& vb, uint32_t form, uint32_t handler, std::vector<uint32_t>&) {
        const uint32_t total = vb.AddPCodeProc(form, kExit);
        vb.SetMethods(form, {total, handler}, {"Total", ""});
        vb.SetInterface(form, "{9C3B26A1-0D6E-4D55-9A4E-2C1F0B7E5A11}", {{0x0108, 0x0705}, {0, 0}});
        std::vector<uint32_t> stubs;
        for (uint32_t proc : {total, handler}) {
            stubs.push_back(vb.AddBytes({0x33, 0xC0, 0xBA, 0, 0, 0, 0, 0xFF, 0xE2}));
            vb.Put32(stubs.back() + 3, proc);
        }
        vb.SetMethodTable(form, 0, stubs);
    };
    const auto thisCall = [](uint8_t entry) { return Bytes{0x10, uint8_t(0x1C + 4 * entry), 0, 0, 0}; };
    Decompiled total;
    total.extend = extend;
    total.Run(Cat({RefOf(-0x8C), LdRf(-12), thisCall(0), Slot(0x6C, -0x8C), Slot(0x31, -8), kExit}), {}, "KeyDown");
    EXPECT_EQ(total.body, (std::vector<std::string>{"  var_8 = Total(var_C)"})) << total.source;

    // KeyDown's parameters pushed from the last: Shift, then KeyCode.
    Decompiled handler;
    handler.extend = extend;
    handler.Run(Cat({LitI4(1), LdRf(-12), thisCall(1), kExit}), {}, "KeyDown");
    EXPECT_EQ(handler.body, (std::vector<std::string>{"  Command1_KeyDown var_C, 1"})) << handler.source;
}

// New names the class its pool entry points to: one of the program's objects by its
// ObjectInfo, the runtime's Collection by its class identifier; another stays the instruction.
TEST(Decompile, NewNamesTheClassItMakes) {
    const Bytes storeVar8 = {0xFC, 0xF8, 0xF8, 0xFF};  // FStAd var_8
    struct Case {
        uint8_t pool;
        std::string expected;
    };
    // Pool: 0 the button's class, 1 nothing, 2 Reader's ObjectInfo, 3 Collection's record,
    // 4 a record of another class.
    for (const Case& c : std::vector<Case>{{2, "Set var_8 = New Reader"},
                                           {3, "Set var_8 = New Collection"},
                                           {4, "' New"},
                                           {7, "' New"}}) {
        Decompiled d;
        d.extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
            pool.push_back(vb.ObjectInfoVa(AddReader(vb)));
            for (const char* id : {"{A4C4671C-499F-101B-BB78-00AA00383CBB}", "{A4C4671D-499F-101B-BB78-00AA00383CBB}"}) {
                const uint32_t record = vb.Alloc(12);
                vb.Put32(record + 4, vb.AddBytes(GuidBytes(id)));
                pool.push_back(record);
            }
        };
        d.Run(Cat({{0xFD, 0xF4, c.pool, 0}, storeVar8, kExit}));
        ASSERT_FALSE(d.body.empty()) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected) << d.source;
        // The variable is of the class it is set to.
        constexpr std::string_view kSet = "Set var_8 = New ";
        if (c.expected.starts_with(kSet)) {
            EXPECT_NE(d.source.find("  Dim var_8 As " + c.expected.substr(kSet.size()) + "\n"), std::string::npos)
                << d.source;
        }
    }

    // A new object stored where the code keeps objects for a run of calls (FStAdFunc) is its
    // variable's: the calls read the variable (pool 2 Reader's ObjectInfo, 3 its interface).
    Decompiled kept;
    kept.extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
        pool.push_back(vb.ObjectInfoVa(AddReader(vb)));
        pool.push_back(vb.AddBytes(GuidBytes(kReaderId)));
    };
    kept.Run(Cat({{0xFD, 0xF4, 2, 0}, Slot(0x19, -0x88), CallThrough(-0x88, 0x3C, 3), kExit}));
    EXPECT_EQ(kept.body, (std::vector<std::string>{"  Set var_88 = New Reader", "  var_88.Truncate"})) << kept.source;
}

// Another form's own instance is written by the form's name: its public procedures, its
// members as a form's (Form2.Show) and its controls; a global that is no form's instance
// keeps its place.
TEST(Decompile, OtherFormsByTheirNames) {
    const uint16_t show = MemberOffset("Form", "Show", kAccessorMethod);
    const Bytes missing = {0x27, 0xF4, 0xFE};  // LitVar: an omitted argument
    // Pool: 0 TextBox, 1 the button's class, 2 nothing, then 3 Form2's instance, 4 Form2's
    // ObjectInfo, 5 Form2's interface, 6 the interface its form members go through, 7 another
    // global.
    const auto extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
        const uint32_t form2 = vb.AddObject("Form2", kFormType);
        vb.SetMethods(form2, {0}, {"Init"});
        const uint32_t id = vb.SetInterface(form2, "{6A1F0C2B-3D4E-4F50-8192-A3B4C5D6E7F8}", {{0x0004, 0x0705}});
        const uint32_t data = vb.Alloc(16);  // the form's variables: its instance at +8
        vb.Put32(vb.ObjectInfoVa(form2) + 0x1C, data);
        FormDataWriter form;
        form.Begin("Form2", static_cast<uint8_t>(ClassOf("Form").classIndex)).End().Raw({0x01});
        form.Begin("Text2", static_cast<uint8_t>(ClassOf("TextBox").classIndex)).End().Raw({0x02, 0x04});
        vb.AddForm(form.Body());
        ASSERT_EQ(pool.size(), 3u);
        pool.insert(pool.end(), {data + 8, vb.ObjectInfoVa(form2), id,
                                 vb.AddBytes(GuidBytes("{6A1F0C2A-3D4E-4F50-8192-A3B4C5D6E7F8}")), data});
    };
    const auto form2 = [](uint8_t instance) { return Bytes{0x05, instance, 0, 0x24, 4, 0}; };  // ImpAdLdRf; NewIfNullPr
    const auto call = [](uint16_t offset, uint8_t pool) { return Bytes{0x0D, uint8_t(offset), uint8_t(offset >> 8), pool, 0}; };
    struct Case {
        Bytes code;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {Cat({LdRf(-12), form2(3), call(0x704, 5)}), "  Form2.Init var_C"},
             {Cat({missing, missing, form2(3), call(show, 6)}), "  Form2.Show"},
             {Cat({missing, missing, form2(7), call(show, 6)}), "  ' VCallHresult"},
             // Control 1 of Form2 (VCallAd), kept in var_88 for its Text (pool 0: TextBox).
             {Cat({LdRf(-12), form2(3), {0x0F, 0xFC, 0x02}, Slot(0x19, -0x88), Slot(0x08, -0x88),
                   call(MemberOffset("TextBox", "Text", kAccessorWrite), 0), Slot(0x1A, -0x88)}),
              "  Form2.Text2 = var_C"},
         }) {
        Decompiled d;
        d.controls = {{"Text1", "TextBox"}};
        d.extend = extend;
        d.Run(Cat({c.code, kExit}));
        ASSERT_FALSE(d.body.empty()) << d.source;
        EXPECT_TRUE(d.body.back().starts_with(c.expected)) << d.source;
    }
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

// What the compiler makes alike but the source did not write is not invented: a declared
// variable tested by a lone If (ans = MsgBox(...): If ans = vbCancel Then Exit Sub) is no
// Select Case, the jump that ends the last Case before an empty Case Else is no Exit Sub
// (it is the empty Case Else).
TEST(Decompile, NothingInventedForWhatCompilesAlike) {
    const Bytes test = Cat({
        LdRf(-12), StR4(-8),                       // 0, 3: var_8 = var_C
        LdRf(-8), LitI4(2), kEq, Jump(0x1C, 19),   // 6, 9, 14, 15
        kExit,                                     // 18
        LitI4(5), StR4(-16), kExit,                // 19, 24, 27
    });
    Decompiled declared;
    declared.declaredVariants = {-8};
    declared.Run(test);
    EXPECT_EQ(declared.body, (std::vector<std::string>{"  var_8 = var_C", "  If var_8 = 2 Then Exit Sub", "  var_10 = 5"}))
        << declared.source;

    Decompiled emptyElse;
    emptyElse.Run(Cat({
        LdRf(-12), StR4(-8),                       // 0, 3: the selector's temporary
        LdRf(-8), LitI4(1), kEq, Jump(0x1C, 29),   // 6, 9, 14, 15: Case 1
        LitI4(5), StR4(-16), Jump(0x1E, 29),       // 18, 23, 26: to End Select, where Case Else begins
        kExit,                                     // 29
    }));
    EXPECT_EQ(emptyElse.body,
              (std::vector<std::string>{"  Select Case var_C", "    Case 1", "      var_10 = 5", "    Case Else",
                                        "  End Select"}))
        << emptyElse.source;
}

// Constants as the source writes them: an 8-byte constant is a Double unless a Date meets
// it (0.5 * x), a string's NUL is vbNullChar; and a floating result of the runtime.
TEST(Decompile, ConstantsOfEightBytesAndNuls) {
    const auto litDate = [](double value) {
        Bytes b{0xFA};
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return b;
    };
    const Bytes mulR8 = {0xB3}, ltR8 = {0xD2}, cDateVar = {0xFC, 0x4E};
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Cat({litDate(0.5), Slot(0x6F, -12), mulR8, Slot(0x74, -8)}), "var_8 = 0.5 * var_C"},
        {Cat({litDate(1e100), Slot(0x74, -8)}), "var_8 = 1e+100"},
        {Cat({RefOf(-12), cDateVar, litDate(0.5), ltR8, StR4(-8)}), "var_8 = CDate(var_C) < #12/30/1899 12:00:00#"},
        {Cat({LitStr(0), Slot(0x31, -8)}), "var_8 = vbNullChar"},
        {Cat({LitStr(1), Slot(0x31, -8)}), "var_8 = \"a\" & vbNullChar & \"b\""},
        {Cat({LitStr(2), Slot(0x31, -8)}), "var_8 = \"\""},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {std::string(1, '\0'), std::string("a\0b", 3), ""});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
    // Val leaves its Double on the FPU, where the conversion after the call reads it.
    Decompiled val;
    val.Run(Cat({LitStr(0), {0x0A, 1, 0, 4, 0}, {0xE8}, StR4(-8), kExit}), {"12"}, "Click", {}, false,
            {"rtcR8ValFromBstr"});
    EXPECT_EQ(val.body, (std::vector<std::string>{"  var_8 = Val(\"12\")"})) << val.source;
}

// Where the code marks where each line starts (a marker counting the line's bytes, itself
// included), a block If ends with a line of no code (End If; Else has none either): an If
// without one was written on one line, whatever its statements.
TEST(Decompile, OneLineIfWhereTheCodeMarksLines) {
    const auto line = [](uint8_t bytes) { return Bytes{0x00, bytes}; };
    const Bytes emptyLine = line(2);
    ExpectBodies({
        {"one line",  // If var_C Then var_8 = 1
         Cat({line(8), LdRf(-12), Jump(0x1C, 18),  // 0, 2, 5: BranchF 18
              line(10), LitI4(1), StR4(-8),        // 8, 10, 15
              line(0), kExit}),                    // 18: End Sub
         {"  If var_C Then var_8 = 1"}},
        {"a block", Cat({line(8), LdRf(-12), Jump(0x1C, 18), line(10), LitI4(1), StR4(-8), emptyLine, line(0), kExit}),
         {"  If var_C Then", "    var_8 = 1", "  End If"}},
        {"a block around Exit Sub",
         Cat({line(8), LdRf(-12), Jump(0x1C, 11), line(3), kExit,  // 0, 2, 5, 8, 10
              emptyLine, line(10), LitI4(1), StR4(-8), line(0), kExit}),  // 11: End If
         {"  If var_C Then", "    Exit Sub", "  End If", "  var_8 = 1"}},
        {"one line with Else",  // If var_C Then var_8 = 1 Else var_8 = 2
         Cat({line(8), LdRf(-12), Jump(0x1C, 21),  // 0, 2, 5: BranchF 21
              line(13), LitI4(1), StR4(-8),        // 8, 10, 15
              Jump(0x1E, 31),                      // 18: Branch 31
              line(10), LitI4(2), StR4(-8),        // 21, 23, 28
              line(0), kExit}),                    // 31
         {"  If var_C Then var_8 = 1 Else var_8 = 2"}},
        {"a block with Else",
         Cat({line(8), LdRf(-12), Jump(0x1C, 23),  // 0, 2, 5: BranchF 23
              line(10), LitI4(1), StR4(-8),        // 8, 10, 15
              emptyLine, Jump(0x1E, 33),           // 18: Else; 20: Branch 33
              line(10), LitI4(2), StR4(-8),        // 23, 25, 30
              emptyLine, line(0), kExit}),         // 33: End If
         {"  If var_C Then", "    var_8 = 1", "  Else", "    var_8 = 2", "  End If"}},
    });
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

// A declared object variable (a slot the return frees) set from an object is a statement of
// its own, where the compiler's temporary is read back in place; set to Nothing after
// statements that name it only before members, it was a With block's.
TEST(Decompile, DeclaredObjectVariables) {
    const Bytes setTemp = Cat({LdRf(-0x8C), Slot(0x19, -0x88)});           // FStAdFunc var_88
    const Bytes setVariable = Cat({LdRf(-0x8C), {0xFC, 0xF8, 0x78, 0xFF}});  // FStAd var_88
    const Bytes readAsValue = Cat({LdRf(-0x88), {0xFC, 0xF8, 0x70, 0xFF}});  // Set var_90 = var_88
    const Bytes release = Cat({{0xFC, 0x63}, {0xFC, 0xF8, 0x78, 0xFF}});       // LitNothing; FStAd var_88
    const struct {
        const char* name;
        bool declared;
        Bytes code;
        std::vector<std::string> body;
    } cases[] = {
        {"a temporary is read back in place", false, Cat({setTemp, readAsValue, kExit}), {"  Set var_90 = var_8C"}},
        {"a declared variable is set", true, Cat({setTemp, readAsValue, kExit}),
         {"  Set var_88 = var_8C", "  Set var_90 = var_88"}},
        {"a declared variable's block", true, Cat({setTemp, LitI4(1), StR4(-8), release, kExit}),
         {"  With var_8C", "    var_8 = 1", "  End With"}},
        {"set by FStAd", true, Cat({setVariable, LitI4(1), StR4(-8), release, kExit}),
         {"  With var_8C", "    var_8 = 1", "  End With"}},
        {"read as a value before Nothing", true, Cat({setVariable, readAsValue, release, kExit}),
         {"  Set var_88 = var_8C", "  Set var_90 = var_88", "  Set var_88 = Nothing"}},
        {"a jump into the statements", true,
         Cat({LdRf(-12), Jump(0x1C, 21), setVariable, LitI4(1), StR4(-12), LitI4(2), StR4(-8), release, kExit}),
         {}},
    };
    for (const auto& c : cases) {
        Decompiled d;
        if (c.declared) d.declaredObjects = {-0x88};
        d.Run(c.code);
        if (c.body.empty()) {
            EXPECT_EQ(d.source.find("With "), std::string::npos) << c.name << "\n" << d.source;
            EXPECT_NE(d.source.find("Set var_88 = Nothing"), std::string::npos) << c.name << "\n" << d.source;
        } else {
            EXPECT_EQ(d.body, c.body) << c.name << "\n" << d.source;
        }
    }

    // A block on Err (pool 0, rtcErrObj): the members are Err's, the default one named after the dot.
    const auto errCall = [](uint8_t slot) { return Bytes{0x0D, slot, 0, 0, 0}; };  // VCallHresult
    Decompiled err;
    err.declaredObjects = {-0x88};
    err.Run(Cat({{0x0B, 0, 0, 0, 0}, Slot(0x19, -0x88),                                         // Set var_88 = Err
                 RefOf(-0x8C), Slot(0x08, -0x88), errCall(0x2C), Slot(0x6C, -0x8C), Slot(0x31, -8),   // Description
                 RefOf(-0x90), Slot(0x08, -0x88), errCall(0x1C), Slot(0x6C, -0x90), Slot(0x31, -12),  // Number
                 release, kExit}),
            {}, "Click", {}, false, {"rtcErrObj"});
    EXPECT_EQ(err.body, (std::vector<std::string>{"  With Err", "    var_8 = .Description", "    var_C = .Number",
                                                  "  End With"}))
        << err.source;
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

    // A condition not understood: the If keeps its statements, its own lines are comments;
    // so is a statement whose object is not understood.
    Decompiled unknownIf;
    unknownIf.Run(Cat({{0x45}, Jump(0x1C, 12), LitI4(5), StR4(-16), kExit}));  // 0, 1: BranchF, 4, 9, 12
    EXPECT_EQ(unknownIf.body, (std::vector<std::string>{"  ' Error", "  ' If ? Then", "    var_10 = 5", "  ' End If"}))
        << unknownIf.source;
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

// A control of another component called and set late-bound, by dispatch id (LateIdCall with
// its argument count, LateIdSt), is named from its class's type library; an id the library
// does not hold stays the instruction, its values kept.
TEST(Decompile, LateBoundCallsAndWritesOfOtherComponentsControls) {
    const std::string listView = "{BDD1F049-858B-11D1-B16A-00C0F0283628}";
    const ComponentInterface view{"ListView", {{0x60, 0x43, InvokeKind::Func, 1, "SendData"},
                                               {0x64, 0x46, InvokeKind::Func, 0, "Close"},
                                               {0x68, 0x0A, InvokeKind::PropertyPut, 1, "LocalPort"},
                                               {0x6C, 0x48, InvokeKind::Func, 3, "GetData"}}};
    // lv (control 2, after Me and Command1) into var_88, which the register then holds.
    const Bytes lv = Cat({{0x21}, {0x0F, 0x00, 0x03}, Slot(0x19, -0x88), Slot(0x08, -0x88)});
    struct Case {
        Bytes code;
        std::vector<std::string> body;
    } cases[] = {
        {Cat({LdRf(-12), lv, {0xFE, 0xA0, 0x43, 0, 0, 0, 1, 0}, kExit}), {"  lv.SendData var_C"}},
        {Cat({lv, {0xFE, 0xA0, 0x46, 0, 0, 0, 0, 0}, kExit}), {"  lv.Close"}},
        {Cat({LdRf(-12), LitI4(8), lv, {0xFE, 0xA0, 0x48, 0, 0, 0, 2, 0}, kExit}), {"  lv.GetData var_C, 8"}},
        {Cat({LitI4(0), lv, {0x2C, 0x0A, 0, 0, 0}, kExit}), {"  lv.LocalPort = 0"}},
        // Close takes no argument: a call passing one is not it.
        {Cat({LdRf(-12), lv, {0xFE, 0xA0, 0x46, 0, 0, 0, 1, 0}, kExit}),
         {"  ' (value left on the stack) var_C", "  ' LateIdCall"}},
        {Cat({lv, {0xFE, 0xA0, 0x47, 0, 0, 0, 0, 0}, kExit}), {"  ' LateIdCall"}},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.controls = {{"lv", "ListView"}};
        d.components = {{listView, view}};
        d.Run(c.code);
        EXPECT_EQ(d.body, c.body) << d.source;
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
        {"Resume at the first statement", Cat({LitI4(1), StR4(-8), {0xFD, 0x0C, 0, 0}, kExit}),
         {"L_0000:", "  var_8 = 1", "  Resume L_0000"}},
        {"Resume without a code offset stays the instruction",
         Cat({LitI4(1), StR4(-8), {0xFD, 0x0C, 0xFF, 0xFF}, kExit}),
         {"  var_8 = 1", "  ' Resume"}},
    });
}

// On Error's operand: FFFF and FFFE name no handler, every other value the handler's offset.
TEST(Decompile, OnErrorStatements) {
    ExpectBodies({
        {"Resume Next", Cat({{0xFD, 0x0B, 0xFF, 0xFF}, LitI4(1), StR4(-8), kExit}),
         {"  On Error Resume Next", "  var_8 = 1"}},
        {"GoTo 0", Cat({{0xFD, 0x0B, 0xFE, 0xFF}, LitI4(1), StR4(-8), kExit}), {"  On Error GoTo 0", "  var_8 = 1"}},
        {"GoTo the first statement", Cat({LitI4(1), StR4(-8), {0xFD, 0x0B, 0, 0}, kExit}),
         {"L_0000:", "  var_8 = 1", "  On Error GoTo L_0000"}},
    });
}

// Procedures of modules and classes, in their objects' method slots, decompiled from the
// lists of the objects without controls. A procedure is given room after its descriptor for
// the list of frame slots its return frees, which the descriptor keeps from +1E on.
struct MethodSources : LoadedProgram {
    SyntheticVb vb;
    struct Freed {
        uint32_t descriptor;
        int16_t slot;
        uint8_t kind;
    };
    std::vector<Freed> freed;
    std::map<uint32_t, std::string> sources;  // by descriptor VA

    uint32_t Add(uint32_t object, const Bytes& code) {
        const uint32_t descriptor = vb.AddPCodeProc(object, code);
        EXPECT_EQ(vb.AddBytes(Bytes(16, 0), 1), descriptor + 0x20);
        return descriptor;
    }
    // The descriptor lists one freed slot, marked as the returned value.
    void FreesResult(uint32_t descriptor, int16_t slot, uint8_t kind) { freed.push_back({descriptor, slot, kind}); }

    void Run() {
        Load(vb.Build());
        ASSERT_NE(program, nullptr);
        for (const Freed& f : freed) {
            uint8_t* p = program->VaToImage(f.descriptor + 0x1E, 10);
            ASSERT_NE(p, nullptr);
            StoreU16(p, 1);
            p[5] = 0x01;
            StoreU16(p + 6, static_cast<uint16_t>(f.slot));
            StoreU16(p + 8, f.kind);
        }
        BuildCode(*program);
        for (const ProcList& list : program->m_codeLists)
            for (const DecompiledProcedure& d : DecompileList(*program, list))
                sources[program->m_procBodies.at(list.groups[d.group][d.record].body).descriptorVa] = d.source;
    }
    std::string Source(uint32_t descriptor) const {
        const auto it = sources.find(descriptor);
        return it == sources.end() ? std::string() : it->second;
    }
};

// What the returning instruction, the descriptor's freed slots and the stores into the
// return slot tell: Sub or Function, the type, and the return slot named after the procedure.
TEST(Decompile, FunctionsByTheirReturn) {
    const Bytes cbHresult4 = {0xFF, 0x2F, 0x0C, 0, 4, 0};  // the caller's buffer at +0C, 4 bytes
    struct Case {
        std::string what;
        bool module;
        Bytes code;
        int16_t freedSlot;  // 0: the descriptor marks no freed slot as the result
        uint8_t freedKind;
        std::string header;  // after "Private ", with "%s" for the procedure's name
        std::vector<std::string> body;
    };
    const std::vector<Case> cases = {
        {"an object's Sub", false, Cat({LitI4(7), StR4(-0x88), {0x13}}), 0, 0, "Sub %s()", {"  var_88 = 7"}},
        {"an object's Long", false, Cat({LitI4(7), StR4(-0x88), cbHresult4}), 0, 0, "Function %s() As Long",
         {"  %s = 7"}},
        {"an object's String", false, Cat({LdRf(0x0C), Slot(0x43, -0x88), {0xFF, 0x2F, 0x10, 0, 4, 0}}), -0x88, 1,
         "Function %s(arg_C) As String", {"  %s = arg_C"}},
        {"an object's object", false, Cat({{0xFC, 0x63}, Slot(0x19, -0x88), {0xFF, 0x2F, 0x0C, 0, 4, 0}}), -0x88, 3,
         "Function %s() As Object", {"  Set %s = Nothing"}},
        {"an object's Boolean", false, Cat({{0xF4, 0xFF}, Slot(0x70, -0x86), {0xFF, 0x2F, 0x0C, 0, 2, 0}}), 0, 0,
         "Function %s() As Boolean", {"  %s = True"}},
        {"the buffer follows every parameter, used or not", false,
         Cat({{0xF3, 5, 0}, Slot(0x70, -0x86), {0xFF, 0x2F, 0x14, 0, 2, 0}}), 0, 0,
         "Function %s(arg_C, arg_10) As Integer", {"  %s = 5"}},
        {"an object's Variant", false, Cat({{0xFF, 0x2F, 0x0C, 0, 16, 0}}), 0, 0, "Function %s() As Variant", {}},
        {"a module's Sub", true, Cat({LitI4(7), StR4(-0x88), kExit}), 0, 0, "Sub %s()", {"  var_88 = 7"}},
        {"a module's String", true, Cat({LdRf(0x0C), Slot(0x43, -0x88), kExit}), -0x88, 1,
         "Function %s(arg_C) As String", {"  %s = arg_C"}},
        {"a module's slot freed for another type", true, Cat({kExit}), -0x88, 0x21, "Function %s() As Variant", {}},
        {"a module's Integer", true, Cat({{0xF3, 5, 0}, Slot(0x70, -0x86), {0x15}}), 0, 0, "Function %s() As Integer",
         {"  %s = 5"}},
        {"a stray return after the last", true, Cat({{0xF3, 5, 0}, Slot(0x70, -0x86), {0x15}, {0x13}}), 0, 0,
         "Function %s() As Integer", {"  %s = 5", "  ' (not reached) ExitProcHresult"}},
        {"a module's Currency", true, Cat({{0x18}}), 0, 0, "Function %s() As Currency", {}},
        {"a module's Variant", true, Cat({{0xFD, 0x95, 16, 0}}), 0, 0, "Function %s() As Variant", {}},
        {"a module's Variant takes the caller's buffer first", true, Cat({LdRf(0x10), StR4(-0x88), {0xFD, 0x95, 16, 0}}),
         0, 0, "Function %s(arg_10) As Variant", {"  var_88 = arg_10"}},
        {"a buffer no parameter list reaches", false, Cat({LitI4(7), StR4(-0x88), {0xFF, 0x2F, 0xFC, 0xFF, 4, 0}}),
         0, 0, "Function %s() As Long", {"  %s = 7"}},
        {"a size no value has", false, Cat({LitI4(7), StR4(-0x88), {0xFF, 0x2F, 0x0C, 0, 3, 0}}), 0, 0, "Sub %s()",
         {"  var_88 = 7"}},
        {"Exit Function", false,
         Cat({LdRf(0x0C), Jump(0x1C, 12), {0xFF, 0x2F, 0x10, 0, 2, 0}, {0xF4, 0}, Slot(0x70, -0x86),
              {0xFF, 0x2F, 0x10, 0, 2, 0}}),
         0, 0, "Function %s(arg_C) As Boolean", {"  If arg_C Then Exit Function", "  %s = False"}},
    };
    const auto named = [](std::string text, const std::string& name) {
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, name);
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MethodSources m;
        const uint32_t object = m.vb.AddObject(c.module ? "Module1" : "Class1", c.module ? kModuleType : kClassType);
        const uint32_t proc = m.Add(object, c.code);
        m.vb.SetMethods(object, {proc}, {});
        if (c.freedSlot != 0) m.FreesResult(proc, c.freedSlot, c.freedKind);
        m.Run();
        const std::string name = DecompiledProcName(proc);
        std::istringstream in(m.Source(proc));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("  Dim ")) lines.push_back(line);
        ASSERT_GE(lines.size(), 2u) << m.Source(proc);
        EXPECT_EQ(lines.front(), "Private " + named(c.header, name));
        EXPECT_EQ(lines.back(), c.header.starts_with("Function") ? "End Function" : "End Sub");
        std::vector<std::string> body;
        for (const std::string& line : c.body) body.push_back(named(line, name));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), body) << m.Source(proc);
        // The return slot is the procedure's name, never a local of its own.
        EXPECT_EQ(m.Source(proc).find("Dim " + name), std::string::npos);
    }
}

// A module returns a Long the way it ends a Sub: a call that reads the result shows the
// Function, in every list that holds it.
TEST(Decompile, AModulesLongFunctionByItsCaller) {
    MethodSources m;
    const uint32_t module = m.vb.AddObject("Module1", kModuleType);
    const uint32_t callee = m.Add(module, Cat({LitI4(7), StR4(-0x88), kExit}));
    const uint32_t other = m.Add(module, Cat({LitI4(7), StR4(-0x88), kExit}));
    // ImpAdCallI2 through pool entry 0, which names the callee; its result to var_8C.
    const uint32_t caller = m.Add(module, Cat({{0x0B, 0, 0, 0, 0}, StR4(-0x8C), kExit}));
    // The other is called, its result not read (ImpAdCallFPR4).
    const uint32_t discarding = m.Add(module, Cat({{0x0A, 1, 0, 0, 0}, kExit}));
    m.vb.SetConstants(module, {m.vb.AddProcRefStub(callee), m.vb.AddProcRefStub(other), 0});
    m.vb.SetMethods(module, {callee, other, caller, discarding}, {});
    m.Run();
    EXPECT_TRUE(m.Source(callee).starts_with("Private Function " + DecompiledProcName(callee) + "() As Long\n  " +
                                             DecompiledProcName(callee) + " = 7\nEnd Function"))
        << m.Source(callee);
    EXPECT_TRUE(m.Source(other).starts_with("Private Sub " + DecompiledProcName(other) + "()\n")) << m.Source(other);
    EXPECT_NE(m.Source(other).find("  var_88 = 7\n"), std::string::npos) << m.Source(other);
    EXPECT_NE(m.Source(caller).find("var_8C = " + DecompiledProcName(callee) + "\n"), std::string::npos) << m.Source(caller);
}

// A module's Variant Function is called with the buffer for its result pushed last, in
// front of its parameters: the caller reads the result back from it.
TEST(Decompile, AModulesVariantFunctionReturnsThroughItsFirstArgument) {
    MethodSources m;
    const uint32_t module = m.vb.AddObject("Module1", kModuleType);
    const uint32_t callee = m.Add(module, Cat({LdRf(0x10), StR4(-0x88), {0xFD, 0x95, 16, 0}}));
    // ImpAdCallFPR4 through pool entry 0 with 8 bytes of arguments: 5, then the buffer.
    const uint32_t caller = m.Add(module, Cat({LitI4(5), RefOf(-0x90), {0x0A, 0, 0, 8, 0}, LdRf(-0x90), StR4(-0x94), kExit}));
    m.vb.SetConstants(module, {m.vb.AddProcRefStub(callee), 0});
    m.vb.SetMethods(module, {callee, caller}, {});
    m.Run();
    EXPECT_TRUE(m.Source(callee).starts_with("Private Function " + DecompiledProcName(callee) + "(arg_10) As Variant\n"))
        << m.Source(callee);
    EXPECT_NE(m.Source(caller).find("\n  var_94 = " + DecompiledProcName(callee) + "(5)\n"), std::string::npos)
        << m.Source(caller);
}

// A call of a procedure that takes a ParamArray builds its arguments' array in a slot (ReDim,
// a store per element, the call, Erase): the call takes the arguments as the source writes
// them, unless the slot is named elsewhere.
TEST(Decompile, ParamArrayCallsTakeTheirArguments) {
    const Bytes redimVariant = {0xFE, 0x8E, 1, 0, 0x0C, 0, 0x10, 0, 0, 0};
    const auto element = [](uint8_t index) { return Bytes{0xFC, 0x8F, 0xF0, 0xFF, index, 0}; };  // ParmAry1St var_10
    const Bytes build = Cat({LitI4(0), LitI4(1), RefOf(-16), redimVariant, LitI4(7), element(0), LdRf(-12), element(1),
                             RefOf(-16), {0x0A, 0, 0, 4, 0}, RefOf(-16), {0x5A}});
    MethodSources m;
    const uint32_t module = m.vb.AddObject("Module1", kModuleType);
    const uint32_t callee = m.Add(module, kExit);
    const uint32_t packed = m.Add(module, Cat({build, kExit}));
    const uint32_t namedAgain = m.Add(module, Cat({build, LdRf(-16), StR4(-8), kExit}));
    // A statement that evaluates an element's value comes between the stores, and stays.
    const uint32_t between = m.Add(module, Cat({LitI4(0), LitI4(1), RefOf(-16), redimVariant, LitI4(7), element(0),
                                                LitI4(3), StR4(-20), LdRf(-20), element(1), RefOf(-16),
                                                {0x0A, 0, 0, 4, 0}, RefOf(-16), {0x5A}, kExit}));
    m.vb.SetConstants(module, {m.vb.AddProcRefStub(callee), 0});
    m.vb.SetMethods(module, {callee, packed, namedAgain, between}, {});
    m.Run();
    const std::string call = DecompiledProcName(callee);
    EXPECT_TRUE(m.Source(packed).ends_with("\n  " + call + " 7, var_C\nEnd Sub")) << m.Source(packed);
    EXPECT_EQ(m.Source(packed).find("var_10"), std::string::npos) << m.Source(packed);
    EXPECT_TRUE(m.Source(between).ends_with("\n  var_14 = 3\n  " + call + " 7, var_14\nEnd Sub")) << m.Source(between);
    EXPECT_NE(m.Source(namedAgain).find("\n  ReDim var_10(1)\n  var_10(0) = 7\n  var_10(1) = var_C\n  " + call +
                                        " var_10\n  Erase var_10\n"),
              std::string::npos)
        << m.Source(namedAgain);
}

// An object keeps the names of its public procedures; a Property Get and its Let share theirs.
TEST(Decompile, PropertiesByTheirSharedName) {
    MethodSources m;
    const uint32_t cls = m.vb.AddObject("Class1", kClassType);
    const uint32_t get = m.Add(cls, Cat({LitI4(5), StR4(-0x88), {0xFF, 0x2F, 0x0C, 0, 4, 0}}));
    const uint32_t let = m.Add(cls, Cat({LdRf(0x0C), Jump(0x1C, 7), {0x13}, LitI4(1), StR4(-0x8C), {0x13}}));
    const uint32_t alone = m.Add(cls, Cat({LitI4(5), StR4(-0x88), {0xFF, 0x2F, 0x0C, 0, 4, 0}}));
    const uint32_t ignoring = m.Add(cls, {0x13});  // a Let that does not read its value
    const uint32_t reading = m.Add(cls, {0xFF, 0x2F, 0x0C, 0, 4, 0});
    m.vb.SetMethods(cls, {get, let, alone, reading, ignoring}, {"Value", "Value", "Other", "Size", "Size"});
    m.Run();
    EXPECT_EQ(m.Source(get), "Private Property Get " + DecompiledProcName(get) + "() As Long\n  " + DecompiledProcName(get) +
                                 " = 5\nEnd Property");
    EXPECT_EQ(m.Source(let), "Private Property Let " + DecompiledProcName(let) + "(arg_C)\n  Dim var_8C As Long\n" +
                                 "  If arg_C Then Exit Property\n  var_8C = 1\nEnd Property");
    EXPECT_EQ(m.Source(ignoring), "Private Property Let " + DecompiledProcName(ignoring) + "(arg_C)\nEnd Property");
    // A name of its own may be a Function's or a read-only property's: the Function stays.
    EXPECT_TRUE(m.Source(alone).starts_with("Private Function " + DecompiledProcName(alone) + "() As Long\n")) << m.Source(alone);
}

// The record of how other code calls a public procedure says when it is a property: a
// Property Get or Let of a name of its own is one too, and the record outweighs the names.
TEST(Decompile, PropertiesByTheirMemberRecords) {
    MethodSources m;
    const uint32_t cls = m.vb.AddObject("Class1", kClassType);
    const Bytes returnsLong = Cat({LitI4(5), StR4(-0x88), {0xFF, 0x2F, 0x0C, 0, 4, 0}});
    const uint32_t get = m.Add(cls, returnsLong);
    const uint32_t function = m.Add(cls, returnsLong);
    const uint32_t let = m.Add(cls, {0x13});
    const uint32_t sub = m.Add(cls, {0x13});
    const uint32_t sharing = m.Add(cls, {0x13});
    m.vb.SetMethods(cls, {get, function, let, sub, sharing}, {"Size", "Total", "Mode", "Reset", "Size"});
    // Flags: bits 0-1 the way of calling (0 a method, 1 Property Get, 2 Property Let), from
    // bit 2 the values passed, 0x100 a result.
    m.vb.SetInterface(cls, "{5D0C9E42-7A1B-4C3D-8E9F-0A1B2C3D4E5F}",
                      {{0x0105, 0x0701}, {0x0104, 0x0705}, {0x0006, 0x0709}, {0x0000, 0x070D}, {0x0000, 0x0711}});
    m.Run();
    const auto starts = [&](uint32_t proc, const std::string& keyword, const std::string& rest) {
        EXPECT_TRUE(m.Source(proc).starts_with("Private " + keyword + " " + DecompiledProcName(proc) + rest))
            << m.Source(proc);
    };
    starts(get, "Property Get", "() As Long\n");
    starts(function, "Function", "() As Long\n");
    starts(let, "Property Let", "(arg_C)\n");
    starts(sub, "Sub", "()\n");
    starts(sharing, "Sub", "()\n");  // its record says a method, though it shares Size's name
}

// A call through the object's own method table: a Function's deepest argument is the
// buffer its result comes back through, a Sub's is its last parameter passed by reference.
TEST(Decompile, OwnMethodCallsByTheCalleesReturn) {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t sub = vb.AddPCodeProc(form, {0x13});
    const uint32_t function = vb.AddPCodeProc(form, Cat({LitI4(7), StR4(-0x88), {0xFF, 0x2F, 0x0C, 0, 4, 0}}));
    std::vector<uint32_t> stubs;
    for (const uint32_t method : {sub, function}) {
        stubs.push_back(vb.AddBytes({0x33, 0xC0, 0xBA, 0, 0, 0, 0, 0xFF, 0xE2}));
        vb.Put32(stubs.back() + 3, method);
    }
    vb.SetMethodTable(form, 0, stubs);
    const Bytes callSub = {0x10, 28, 0, 8, 0}, callFunction = {0x10, 32, 0, 4, 0};  // ThisVCallHresult
    const uint32_t click = vb.AddPCodeProc(
        form, Cat({RefOf(-0x8C), LitI4(1), callSub, RefOf(-0x90), callFunction, LdRf(-0x90), StR4(-0x94),
                   RefOf(-0x98), callFunction, Slot(0x35, -0x98), RefOf(-0x98), callFunction, Slot(0x35, -0x98),
                   kExit}));  // FFree1Var after each
    vb.SetHandler(form, vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 18}), 0, vb.AddPCodeStub(click));
    LoadedProgram loaded;
    loaded.Load(vb.Build());
    ASSERT_NE(loaded.program, nullptr);
    BuildCode(*loaded.program);
    ASSERT_EQ(loaded.program->m_codeLists.size(), 1u);
    const std::vector<DecompiledProcedure> sources = DecompileList(*loaded.program, loaded.program->m_codeLists[0]);
    ASSERT_FALSE(sources.empty());
    const std::string& source = sources[0].source;
    EXPECT_NE(source.find("\n  " + DecompiledProcName(sub) + " 1, var_8C\n"), std::string::npos) << source;
    EXPECT_NE(source.find("\n  var_94 = " + DecompiledProcName(function) + "\n"), std::string::npos) << source;
    // Results into a slot nothing reads are discarded: each call is a statement.
    const std::string discarded = "\n  " + DecompiledProcName(function);
    EXPECT_NE(source.find(discarded + discarded + "\nEnd Sub"), std::string::npos) << source;
}

// A procedure that handles several events is decompiled once, at its first record; the
// later records name it, and the joined source names them under it.
TEST(Decompile, OneProcedureOfSeveralHandlersOnce) {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t click = vb.AddPCodeProc(form, Cat({LitI4(7), StR4(-0x88), kExit}));
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 18});
    for (const uint32_t event : {0u, 1u}) vb.SetHandler(form, control, event, vb.AddPCodeStub(click));
    LoadedProgram loaded;
    loaded.Load(vb.Build());
    ASSERT_NE(loaded.program, nullptr);
    BuildCode(*loaded.program);
    const ProcList& list = loaded.program->m_codeLists.at(0);
    const std::vector<DecompiledProcedure> sources = DecompileList(*loaded.program, list);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0].firstOfBody);
    EXPECT_FALSE(sources[1].firstOfBody);
    EXPECT_EQ(sources[1].sameAs, 0u);
    EXPECT_TRUE(sources[1].source.empty());
    RunBudget run = RunBudget::Unlimited();
    const std::string joined = JoinedSource(list, sources, run);
    EXPECT_EQ(joined, "\n" + sources[0].source + "\n' handler of Command1.DragDrop too\n");
    EXPECT_TRUE(sources[0].source.starts_with("Private Sub Command1_Click()\n")) << sources[0].source;
}

// Every word of the headers and Exit statements the decompiler writes is a keyword the
// source view colours.
TEST(Decompile, ProcedureKeywordsAreColoured) {
    const std::set<std::string_view> keywords(VbKeywords().begin(), VbKeywords().end());
    using Kind = ProcedureKind::Kind;
    for (const Kind kind : {Kind::Sub, Kind::Function, Kind::PropertyGet, Kind::PropertyLet}) {
        std::istringstream words(std::string(ProcedureKeyword(kind)) + " " + std::string(ExitStatement(kind)));
        for (std::string word; words >> word;) EXPECT_TRUE(keywords.count(word)) << word;
    }
}

// A 16-bit variable given -1 or 0 is a Boolean, written True or False, where the code
// tests it as it is or gives it a comparison; one the code counts with, or gives another
// number, is an Integer and keeps the numbers.
TEST(Decompile, BooleanVariablesTakeTrueAndFalse) {
    const auto litI2 = [](int8_t v) { return Bytes{0xF4, uint8_t(v)}; };  // LitI2_Byte
    const auto stI2 = [](int16_t offset) { return Slot(0x70, offset); };  // FStI2
    const auto ldI2 = [](int16_t offset) { return Slot(0x6B, offset); };  // FLdI2
    const Bytes me = {0x21};                                              // FLdPrThis
    const Bytes eqI2 = {0xC6};
    ExpectBodies({
        {"tested alone",
         Cat({litI2(-1), stI2(-8), ldI2(-8), Jump(0x1C, 19), LitI4(1), StR4(-12), kExit}),  // 0 2 5 8 11 16 19
         {"  var_8 = True", "  If var_8 Then", "    var_C = 1", "  End If"}},
        {"tested with Not, compared",
         Cat({litI2(0), stI2(-8), ldI2(-8), kNot, Jump(0x1C, 20), LitI4(1), StR4(-12),  // 0 2 5 8 9 12 17
              ldI2(-8), litI2(-1), eqI2, Jump(0x1C, 37), LitI4(2), StR4(-12), kExit}),    // 20 23 25 26 29 34 37
         {"  var_8 = False", "  If Not var_8 Then", "    var_C = 1", "  End If", "  If var_8 = True Then",
          "    var_C = 2", "  End If"}},
        {"given a comparison",
         Cat({LdRf(-12), LitI4(3), kGt, stI2(-8), litI2(0), stI2(-8), kExit}),
         {"  var_8 = var_C > 3", "  var_8 = False"}},
        {"module variable",
         Cat({litI2(-1), me, {0x8E, 0x34, 0x00}, me, {0x89, 0x34, 0x00}, Jump(0x1C, 21),  // 0 2 3 6 7 10
              LitI4(1), StR4(-12), kExit}),                                                 // 13 18 21
         {"  mvar_34 = True", "  If mvar_34 Then", "    var_C = 1", "  End If"}},
        {"also given another number",
         Cat({litI2(-1), stI2(-8), ldI2(-8), Jump(0x1C, 16), litI2(5), stI2(-8), kExit}),  // 0 2 5 8 11 13 16
         {"  var_8 = -1", "  If var_8 Then", "    var_8 = 5", "  End If"}},
        {"counted with", Cat({litI2(-1), stI2(-8), ldI2(-8), Jump(0x1C, 20), ldI2(-8), litI2(1), kAdd, stI2(-12), kExit}),
         {"  var_8 = -1", "  If var_8 Then", "    var_C = var_8 + 1", "  End If"}},
        {"compared with another number",
         Cat({litI2(0), stI2(-8), ldI2(-8), Jump(0x1C, 20), ldI2(-8), litI2(2), eqI2, stI2(-12), kExit}),
         {"  var_8 = 0", "  If var_8 Then", "    var_C = var_8 = 2", "  End If"}},
        {"never tested", Cat({litI2(-1), stI2(-8), LdRf(-8), StR4(-12), kExit}), {"  var_8 = -1", "  var_C = var_8"}},
    });
    // A module variable one handler gives True and another tests: the program's other
    // procedures tell, also to one procedure decompiled alone; a local of another procedure
    // does not.
    Decompiled d;
    d.otherHandlers = {{"GotFocus", Cat({me, {0x89, 0x34, 0x00}, Jump(0x1C, 7), ldI2(-8), Jump(0x1C, 13), kExit})}};
    d.Run(Cat({litI2(-1), me, {0x8E, 0x34, 0x00}, litI2(-1), stI2(-8), kExit}));
    ASSERT_EQ(d.listSources.size(), 2u);
    EXPECT_NE(d.listSources[0].find("  mvar_34 = True\n  var_8 = -1\n"), std::string::npos) << d.listSources[0];
    EXPECT_NE(d.source.find("  mvar_34 = True\n"), std::string::npos) << d.source;
}

// Elements of Variant arrays (indices pushed before the array), of arrays of records (the
// element in the object register) and of the array a ParamArray argument is built in.
TEST(Decompile, ArrayElements) {
    const auto varIndexRef = [](uint8_t count) { return Bytes{0xFE, 0xF2, 0x38, 0xFF, 0xA4, 0xFE, count, 0}; };
    const auto varIndexSt = [](uint8_t count) { return Bytes{0xFE, 0xB0, count, 0}; };
    const Bytes aryLock = {0x2E, 0x80, 0xFE}, ary1LdPr = {0x41};
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // A reference to an element kept in a slot and read back from it (a ByRef argument).
        {Cat({LdRf(-12), RefOf(-16), varIndexRef(1), StR4(-0x8C), LdRf(-0x8C), Two(0xFD, 0x3D)}), "Close #var_10(var_C)"},
        {Cat({LdRf(-12), LitI4(2), RefOf(-16), varIndexRef(2), StR4(-0x8C), LdRf(-0x8C), Two(0xFD, 0x3D)}),
         "Close #var_10(var_C, 2)"},
        {Cat({LdRf(-12), LitStr(0), RefOf(-16), varIndexSt(1)}), "var_10(var_C) = \"ab\""},
        {Cat({LdRf(-12), LitI4(2), LitStr(0), RefOf(-16), varIndexSt(2)}), "var_10(var_C, 2) = \"ab\""},
        {Cat({LdRf(-12), LdRf(-16), aryLock, ary1LdPr, {0x89, 0x04, 0x00}, Slot(0x70, -8)}),
         "var_8 = var_10(var_C).field_4"},
        {Cat({LitStr(0), {0xFC, 0x8F, 0xF0, 0xFF, 2, 0}}), "var_10(2) = \"ab\""},  // ParmAry1St
        // VarIndexLdVar leaves the element in its temporary too: PopAd drops the stack's copy
        // and the code reads the temporary; a value no slot keeps stays visible.
        {Cat({LdRf(-12), RefOf(-16), {0xFE, 0xAE, 0x40, 0xFF, 1, 0}, {0xFC, 0x8B}, RefOf(-0xC0), Two(0xFD, 0x3D)}),
         "Close #var_10(var_C)"},
        {Cat({LitI4(5), {0xFC, 0x8B}}), "' (value left on the stack) 5"},
        {Cat({RefOf(-16), {0x5A}}), "Erase var_10"},
        // A Variant's array given to an array variable: StAryVar, then StAryCopy.
        {Cat({RefOf(-12), {0xFF, 0x36, 0x08, 0x20}, RefOf(-16), {0xFF, 0x02}}), "var_10 = var_C"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {"ab"});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
    // An element's index lost to an instruction not followed: the element stays unknown.
    Decompiled lost;
    lost.Run(Cat({{0x45}, RefOf(-16), varIndexRef(1), StR4(-0x8C), LdRf(-0x8C), Two(0xFD, 0x3D), kExit}), {"ab"});
    EXPECT_EQ(lost.body, (std::vector<std::string>{"  ' Error", "  ' Close #var_10(?)"})) << lost.source;
}

// Members late-bound by name: the name is a string of the constant pool (pool: 0
// "ListCount", 1 "List", 2 "ListIndex", 3 "Clear", 4 "a b").
TEST(Decompile, MembersLateBoundByName) {
    const Bytes onVarC = Slot(0x08, -12);  // FLdPr var_C: the object register
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Cat({onVarC, {0x57, 0x44, 0xFF, 0, 0}, StR4(-8)}), "var_8 = var_C.ListCount"},               // LateMemLdVar
        {Cat({LdRf(-16), onVarC, {0xFE, 0x9A, 0x34, 0xFF, 1, 0, 1, 0}, StR4(-8)}), "var_8 = var_C.List(var_10)"},
        {Cat({LdRf(-16), onVarC, {0xFE, 0x9B, 2, 0}}), "var_C.ListIndex = var_10"},                  // LateMemSt
        {Cat({onVarC, {0xFE, 0x98, 3, 0, 0, 0}}), "var_C.Clear"},                                    // LateMemCall
        {Cat({RefOf(-16), {0xFF, 0x41, 0x10, 0xFF, 1, 0}, StR4(-8)}), "var_8 = var_10.List"},        // VarLateMemLdVar
        // What is not a name, and calls of two arguments, whose order is not known, stay.
        {Cat({onVarC, {0x57, 0x44, 0xFF, 4, 0}}), "' LateMemLdVar vbaVarMove"},
        {Cat({onVarC, {0x57, 0x44, 0xFF, 9, 0}}), "' LateMemLdVar vbaVarMove"},  // past the pool
        {Cat({LdRf(-16), LdRf(-16), onVarC, {0xFE, 0x9A, 0x34, 0xFF, 1, 0, 2, 0}}), "' LateMemCallLdVar"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {"ListCount", "List", "ListIndex", "Clear", "a b"});
        ASSERT_FALSE(d.body.empty()) << d.source;
        EXPECT_EQ(d.body.back(), "  " + c.expected) << d.source;
    }
}

// A Case of a range compiles to one Between test of the selector's temporary.
TEST(Decompile, SelectCaseWithARange) {
    const Bytes code = Cat({
        LdRf(-12), StR4(-8),                                          // 0, 3: var_8 = var_C
        LdRf(-8), LitI4(0), LitI4(15), {0xFB, 0x86}, Jump(0x1C, 32),  // 6, 9, 14, 19, 21: BetweenI4
        LitI4(5), StR4(-16),                                          // 24, 29
        kExit,                                                        // 32
    });
    Decompiled d;
    d.Run(code);
    EXPECT_EQ(d.body, (std::vector<std::string>{"  Select Case var_C", "    Case 0 To 15", "      var_10 = 5",
                                                "  End Select"}))
        << d.source;
}

// FStVarZero moves a Variant into a slot the code reads back once (For Each x In
// Split(...)); a value nobody reads is an assignment.
TEST(Decompile, AMovedVariantIsReadFromItsSlot) {
    const Bytes move = {0xFE, 0xF7, 0x2C, 0xFF};  // FStVarZero var_D4
    Decompiled read, unread;
    read.Run(Cat({LdRf(-12), LitI4(1), kAdd, move, RefOf(-0xD4), Two(0xFD, 0x3D), kExit}));
    EXPECT_EQ(read.body, (std::vector<std::string>{"  Close #var_C + 1"})) << read.source;
    unread.Run(Cat({LdRf(-12), LitI4(1), kAdd, move, kExit}));
    EXPECT_EQ(unread.body, (std::vector<std::string>{"  var_D4 = var_C + 1"})) << unread.source;
}

// Runtime functions as the sources write them: the optional last arguments the compiler
// passes with their defaults left out, as far as they are the defaults; a Variant result
// written through the first parameter (pool: 0 "ab", 1 rtcSplit, 2 rtcReplace, 3
// rtcVarBstrFromAnsi).
TEST(Decompile, RuntimeFunctionsAsTheSourcesWriteThem) {
    const auto call = [](uint8_t function, uint8_t argBytes, const Bytes& args) {  // ImpAdCallFPR4, read back
        return Cat({args, LdRf(-12), RefOf(-0x8C), {0x0A, function, 0, argBytes, 0}, Slot(0x6C, -0x8C), StR4(-8)});
    };
    const auto split = [&](int32_t limit, int32_t compare) {
        return call(1, 20, Cat({LitI4(compare), LitI4(limit), LitStr(0)}));
    };
    const auto replace = [](int32_t start) {  // a String result: ImpAdCallI2 pushes it
        return Cat({LitI4(0), LitI4(-1), LitI4(start), LitStr(0), LitStr(0), LdRf(-12), {0x0B, 2, 0, 24, 0}, StR4(-8)});
    };
    struct Case {
        Bytes code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {split(-1, 0), "var_8 = Split(var_C, \"ab\")"},
        {split(2, 0), "var_8 = Split(var_C, \"ab\", 2)"},
        {split(-1, 1), "var_8 = Split(var_C, \"ab\", -1, vbTextCompare)"},
        {replace(1), "var_8 = Replace(var_C, \"ab\", \"ab\")"},
        {replace(2), "var_8 = Replace(var_C, \"ab\", \"ab\", 2)"},
        {call(3, 8, {}), "var_8 = Chr(var_C)"},
        // VarType returns an Integer (ImpAdCallI2 pushes it): its argument is no result buffer.
        {Cat({LdRf(-12), {0x0B, 4, 0, 4, 0}, StR4(-8)}), "var_8 = VarType(var_C)"},
        // InStr's Start is left out only without Compare, which would take its place.
        {Cat({LitI4(1), LdRf(-12), LitStr(0), LitI4(0), {0xFE, 0xFD}, StR4(-8)}), "var_8 = InStr(var_C, \"ab\")"},
        {Cat({LitI4(1), LdRf(-12), LitStr(0), LitI4(1), {0xFE, 0xFD}, StR4(-8)}), "var_8 = InStr(1, var_C, \"ab\", vbTextCompare)"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}), {"ab"}, "Click", {}, false, {"rtcSplit", "rtcReplace", "rtcVarBstrFromAnsi", "rtcVarType"});
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
}

// A number met with a value whose role has an enumeration of the language (an event's
// parameter, a control's property, a method's argument) is the constant the sources write
// in that use; in the uses where they write the number, and for a value no constant has, it
// stays the number.
TEST(Decompile, NumbersTakeTheConstantsOfTheirRole) {
    const Bytes first = Slot(0x7F, 0x0C), second = Slot(0x7F, 0x10);  // ILdI2: the event's parameters
    const Bytes local = Slot(0x6B, -12);                               // FLdI2 var_C
    const auto test = [](const Bytes& value, int32_t number, const Bytes& op) {
        return Cat({value, LitI4(number), op, StR4(-8)});
    };
    // The value copied to var_C and read back, as a Select Case keeps its selector.
    const auto copied = [&](const Bytes& value) { return Cat({value, Slot(0x70, -12), local}); };
    // Check1 (pool 0) held in var_8: a property set (FLdPr; VCallHresult), and one read
    // back through its temporary and compared (FLdI2; LitI2_Byte; EqI2; FStI2 var_C).
    const auto put = [](std::string_view type, std::string_view name, int32_t value) {
        const uint16_t at = MemberOffset(type, name, kAccessorWrite);
        return Cat({LitI4(value), Slot(0x08, -8), {0x0D, uint8_t(at), uint8_t(at >> 8), 0, 0}});
    };
    const auto compare = [](std::string_view type, std::string_view name, uint8_t value) {
        const uint16_t get = MemberOffset(type, name, kAccessorRead);
        return Cat({RefOf(-0x8C), Slot(0x08, -8), {0x0D, uint8_t(get), uint8_t(get >> 8), 0, 0}, Slot(0x6B, -0x8C),
                    {0xF4, value}, {0xC6}, Slot(0x70, -12)});
    };
    // The form's own members (FLdPrThis; VCallHresult through a pool entry nothing knows).
    const auto own = [](std::string_view name, int32_t accessor, int32_t value) {
        const uint16_t at = MemberOffset("Form", name, accessor);
        return Cat({LitI4(value), {0x21}, {0x0D, uint8_t(at), uint8_t(at >> 8), 1, 0}});
    };
    struct Case {
        std::string_view event;
        std::string control;  // the class of Check1, the first control; none when empty
        Bytes code;
        std::vector<std::string> body;
    };
    const std::vector<Case> cases = {
        {"KeyDown", "", test(first, 27, kEq), {"var_8 = KeyCode = vbKeyEscape"}},
        {"KeyDown", "", Cat({LitI4(46), first, kEq, StR4(-8)}), {"var_8 = vbKeyDelete = KeyCode"}},
        {"KeyDown", "", test(first, 200, kEq), {"var_8 = KeyCode = 200"}},  // no constant has it
        {"KeyDown", "", test(second, 2, kAnd), {"var_8 = Shift And vbCtrlMask"}},
        {"KeyDown", "", test(second, 2, kEq), {"var_8 = Shift = 2"}},
        // KeyAscii compared is a number; a Case label of a Select Case on it is named.
        {"KeyPress", "", test(first, 13, kEq), {"var_8 = KeyAscii = 13"}},
        {"KeyPress", "", test(copied(first), 13, kEq), {"var_C = KeyAscii", "var_8 = var_C = vbKeyReturn"}},
        // A local given another value since holds no key.
        {"KeyPress", "", test(Cat({first, Slot(0x70, -12), LitI4(5), Slot(0x70, -12), local}), 13, kEq),
         {"var_C = KeyAscii", "var_C = 5", "var_8 = var_C = 13"}},
        {"Click", "", test(local, 13, kEq), {"var_8 = var_C = 13"}},
        {"MouseDown", "", test(first, 1, kAnd), {"var_8 = Button And vbLeftButton"}},
        {"MouseDown", "", test(first, 2, kEq), {"var_8 = Button = 2"}},
        {"Click", "CheckBox", compare("CheckBox", "Value", 1), {"var_C = var_8.Value = vbChecked"}},
        {"Click", "CheckBox", put("CheckBox", "Value", 1), {"var_8.Value = 1"}},
        {"Click", "HScrollBar", compare("HScrollBar", "Value", 1), {"var_C = var_8.Value = 1"}},
        {"Click", "CheckBox", put("CheckBox", "MousePointer", 11), {"var_8.MousePointer = vbHourglass"}},
        {"Click", "CheckBox", put("CheckBox", "ForeColor", 0xFFFF), {"var_8.ForeColor = vbYellow"}},
        {"Click", "CheckBox", put("CheckBox", "BackColor", 0xEFEFEF), {"var_8.BackColor = 15724527"}},
        {"Click", "CheckBox", put("CheckBox", "TabIndex", 11), {"var_8.TabIndex = 11"}},
        {"Click", "", own("WindowState", kAccessorWrite, 2), {"Me.WindowState = vbMaximized"}},
        {"Click", "", own("Show", kAccessorMethod, 1), {"Me.Show vbModal"}},
        {"Click", "", own("ScaleMode", kAccessorWrite, 3), {"Me.ScaleMode = vbPixels"}},
        {"Click", "", own("ScaleMode", kAccessorWrite, 0), {"Me.ScaleMode = 0"}},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.ownClass = "Form";
        if (!c.control.empty()) d.controls = {{"Check1", c.control}};
        d.Run(Cat({c.code, kExit}), {}, c.event);
        std::vector<std::string> expected;
        for (const std::string& line : c.body) expected.push_back("  " + line);
        EXPECT_EQ(d.body, expected) << d.source;
    }
    // The runtime's functions (pool: 0 "x", 1 rtcStrConvVar2, whose Variant result comes back
    // through the reference pushed last, read back; 2 rtcShell; 3 rtcMsgBox, its result pushed
    // by ImpAdCallI2 and kept in var_C).
    const Bytes missing = {0x27, 0xF4, 0xFE};  // LitVar: an omitted argument
    const Bytes msgBox = Cat({missing, missing, missing, LitI4(1), {0x3A, 0x64, 0xFF, 0, 0}, {0x4E, 0x54, 0xFF},
                              RefOf(-0xAC), {0x0B, 3, 0, 0x14, 0}});
    const std::pair<Bytes, std::vector<std::string>> calls[] = {
        {Cat({LitI4(0), LitI4(128), LdRf(-12), RefOf(-0x8C), {0x0A, 1, 0, 16, 0}, Slot(0x6C, -0x8C), StR4(-8)}),
         {"var_8 = StrConv(var_C, vbFromUnicode)"}},
        {Cat({LitI4(1), LdRf(-12), {0x0A, 2, 0, 8, 0}}), {"Shell var_C, vbNormalFocus"}},
        {test(Cat({msgBox, Slot(0x70, -12), local}), 2, kEq),
         {"var_C = MsgBox(\"x\", vbOKCancel)", "var_8 = var_C = vbCancel"}},
        // Kept in a Variant (CVarI4; FStVar), compared through its reference (FLdRfVar;
        // LitVarI4; HardType; EqVarBool; FStI2).
        {Cat({msgBox, {0xFD, 0x69, 0x9C, 0xFE}, {0xFC, 0xF6, 0xF4, 0xFF}, RefOf(-12), {0xFE, 0xC1, 0x54, 0xFF, 2, 0, 0, 0},
              {0x5D}, {0xFB, 0x33}, Slot(0x70, -8)}),
         {"var_C = MsgBox(\"x\", vbOKCancel)", "var_8 = var_C = vbCancel"}},
    };
    for (const auto& [code, body] : calls) {
        Decompiled d;
        d.Run(Cat({code, kExit}), {"x"}, "Click", {}, false, {"rtcStrConvVar2", "rtcShell", "rtcMsgBox"});
        std::vector<std::string> expected;
        for (const std::string& line : body) expected.push_back("  " + line);
        EXPECT_EQ(d.body, expected) << d.source;
    }
}

// The runtime's own objects that no type library describes: the DataObject an OLE drop
// hands its handler (Data, the first parameter, at +C), its Files collection by its default
// member; Clipboard's methods, which the catalog lists as properties. Another offset of the
// same interfaces stays the instruction.
TEST(Decompile, RuntimeObjectsOfDragAndDropAndTheClipboard) {
    // Pool: 0 "ab", 1 the button's class, 2 nothing, 3 DataObject's interface, 4 DataObjectFiles',
    // 5 Clipboard's.
    const auto extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
        ASSERT_EQ(pool.size(), 3u);
        for (const char* id : {"{41A7D760-6018-11CF-9016-00AA0068841E}", "{41A7D761-6018-11CF-9016-00AA0068841E}",
                               "{33AD4F49-6699-11CF-B70C-00AA0060D393}"})
            pool.push_back(vb.AddBytes(GuidBytes(id)));
    };
    const Bytes data = {0x48, 0x0C, 0x00};  // ILdPr: the object register := Data
    const auto vcall = [](uint16_t offset, uint8_t pool) {
        return Bytes{0x0D, uint8_t(offset), uint8_t(offset >> 8), pool, 0};
    };
    // Data.Files into var_88, then its element 1 into var_8C, as the corpus's handlers do.
    const auto files = [&](uint16_t filesAt, uint16_t itemAt) {
        return Cat({RefOf(-0x8C), LitI4(1), RefOf(-0x88), data, vcall(filesAt, 3), Slot(0x08, -0x88),
                    vcall(itemAt, 4), Slot(0x6C, -0x8C), Slot(0x31, -8)});
    };
    const Bytes missing = {0x27, 0xF4, 0xFE, 0x25};  // LitVar, PopAdLdVar: an omitted Variant argument
    // GetText(Format) into var_8 through its result's reference.
    const auto getText = [](const Bytes& format) {
        return Cat({RefOf(-0x8C), format, CallThrough(-0x88, 0x5C, 5), Slot(0x6C, -0x8C), Slot(0x31, -8)});
    };
    struct Case {
        Bytes code;
        std::string expected;  // empty: the instruction stays, and no member is named
    };
    const std::vector<Case> cases = {
        {files(0x2C, 0x1C), "var_8 = Data.Files(1)"},
        {files(0x30, 0x1C), {}},  // past DataObject's one member the corpus shows
        {files(0x2C, 0x20), {}},
        {CallThrough(-0x88, 0x50, 5), "var_88.Clear"},
        {Cat({missing, LitStr(0), CallThrough(-0x88, 0x60, 5)}), "var_88.SetText \"ab\""},
        {getText(missing), "var_8 = var_88.GetText()"},
        {getText(LitI4(1)), "var_8 = var_88.GetText(1)"},
        {CallThrough(-0x88, 0x4C, 5), {}},  // the catalog's placeholder before Clear
        {CallThrough(-0x88, 0x68, 5), {}},  // past GetFormat, the last
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.extend = extend;
        d.Run(Cat({c.code, kExit}), {"ab"}, "OLEDragDrop");
        if (c.expected.empty()) {
            EXPECT_TRUE(std::any_of(d.body.begin(), d.body.end(),
                                    [](const std::string& l) { return l.starts_with("  ' VCallHresult"); }))
                << d.source;
            EXPECT_EQ(d.source.find(".Files("), std::string::npos) << d.source;
            EXPECT_EQ(d.source.find("var_88."), std::string::npos) << d.source;
            continue;
        }
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
}

// Print # and an object's Print in the one form the corpus compiles (one item, then the line's
// end), as its descriptor in the constant pool tells; Get and Put of arrays and records (the
// "owner" forms, which pass no byte size), a record cleared before Get fills it.
TEST(Decompile, PrintAndGetOrPutOfArraysAndRecords) {
    // Pool: 0 "ab", 1 the button's class, 2 nothing, then descriptors: 3 one String item, 4 one
    // Variant item, 5 two items, 6 one item without the line's end.
    const auto extend = [](SyntheticVb& vb, uint32_t, uint32_t, std::vector<uint32_t>& pool) {
        ASSERT_EQ(pool.size(), 3u);
        for (const Bytes& descriptor : {Bytes{1, 0, 0x88, 0}, Bytes{1, 0, 0x8C, 0}, Bytes{2, 0, 0x88, 0, 0x88, 0},
                                        Bytes{1, 0, 0x08, 0}})
            pool.push_back(vb.AddBytes(descriptor));
    };
    const auto printFile = [](uint8_t descriptor, uint8_t argBytes) {
        return Cat({LitStr(0), LdRf(-12), {0xFF, 0x0E, descriptor, 0, argBytes, 0}});
    };
    const Bytes destructRecord = {0xFF, 0x2A, 0, 0};
    struct Case {
        Bytes code;
        std::string expected;  // empty: the instruction stays
    };
    const std::vector<Case> cases = {
        {printFile(3, 12), "Print #var_C, \"ab\""},
        {Cat({LdRf(-16), LdRf(-8), {0xFF, 0x0D, 4, 0, 12, 0}}), "var_8.Print var_10"},
        {printFile(5, 16), {}},
        {printFile(6, 12), {}},
        {printFile(3, 16), {}},
        {printFile(9, 12), {}},  // past the pool
        {Cat({LdRf(-12), RefOf(-8), {0xFF, 0x16, 0, 0}}), "Get #var_C, , var_8"},
        {Cat({LdRf(-12), RefOf(-8), {0xFF, 0x18, 0, 0}}), "Put #var_C, , var_8"},
        {Cat({LdRf(-12), LdRf(-16), RefOf(-8), destructRecord, {0xFF, 0x17, 0, 0}}), "Get #var_C, var_10, var_8"},
        {Cat({LdRf(-12), LdRf(-16), RefOf(-8), {0xFF, 0x19, 0, 0}}), "Put #var_C, var_10, var_8"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.extend = extend;
        d.Run(Cat({c.code, kExit}), {"ab"});
        if (c.expected.empty()) {
            EXPECT_NE(std::find(d.body.begin(), d.body.end(), "  ' PrintFile"), d.body.end()) << d.source;
            EXPECT_EQ(d.source.find("Print #"), std::string::npos) << d.source;
            continue;
        }
        ASSERT_EQ(d.body.size(), 1u) << d.source;
        EXPECT_EQ(d.body[0], "  " + c.expected);
    }
}

// A String stored to a slot and moved out of it (FLdZeroAd, which empties the slot) right
// after is the compiler's temporary: its value goes where it is moved to. A read that leaves
// the slot its value, or a statement between, keeps the store.
TEST(Decompile, AStringMovedOutOfItsSlotIsATemporary) {
    const Bytes concat = Cat({LdRf(-12), LdRf(-16), kConcat, Slot(0x31, -0x90)});  // FStStr var_90
    const Bytes moveOut = Slot(0x3E, -0x90);                                           // FLdZeroAd var_90
    ExpectBodies({
        {"moved out at once", Cat({concat, moveOut, Slot(0x31, -8), kExit}), {"  var_8 = var_C & var_10"}},
        {"a statement between", Cat({concat, LdRf(-12), StR4(-0x14), moveOut, Slot(0x31, -8), kExit}),
         {"  var_90 = var_C & var_10", "  var_14 = var_C", "  var_8 = var_90"}},
        {"read, not moved", Cat({concat, LdRf(-0x90), Slot(0x31, -8), kExit}),
         {"  var_90 = var_C & var_10", "  var_8 = var_90"}},
        {"another slot moved", Cat({concat, Slot(0x3E, -0x94), Slot(0x31, -8), kExit}),
         {"  var_90 = var_C & var_10", "  var_8 = var_94"}},
        // An object kept after the store (FStAdFunc var_88) still begins its With block where
        // the statements using it do, once the store is taken back; LitNothing, FStAd ends it.
        {"an object kept between", Cat({concat, LdRf(-0x8C), Slot(0x19, -0x88), moveOut, Slot(0x31, -8),
                                        {0xFC, 0x63}, {0xFC, 0xF8, 0x78, 0xFF}, kExit}),
         {"  With var_8C", "    var_8 = var_C & var_10", "  End With"}},
    });
}

// Input(Number, #FileNumber) as sources write it (pool: 0 rtcInputCharCountVar, whose Variant
// result goes through the reference pushed last).
TEST(Decompile, InputReadsFromAFileNumber) {
    Decompiled d;
    d.Run(Cat({LdRf(-16), LdRf(-12), RefOf(-0x8C), {0x0A, 0, 0, 12, 0}, Slot(0x6C, -0x8C), StR4(-8), kExit}), {},
          "Click", {}, false, {"rtcInputCharCountVar"});
    EXPECT_EQ(d.body, (std::vector<std::string>{"  var_8 = Input(var_C, #var_10)"})) << d.source;
}


// A module's variables are globals: a literal another object gives one through its pool is
// True or False when any object's code tests it, and a module variable is known by its
// address, so that another object's variable at the same offset stays a number.
TEST(Decompile, BooleanGlobalsAcrossObjects) {
    MethodSources m;
    const uint32_t module = m.vb.AddObject("Module1", kModuleType);
    const uint32_t data = m.vb.AddBytes(Bytes(16, 0));
    m.vb.Put32(m.vb.ObjectInfoVa(module) + 0x1C, data);  // lpObjectData
    const Bytes ldMember4 = {0x93, 0x08, 0x00, 0x04, 0x00};  // FMemLdI2 [[STACK_0008]+0004]
    // If mvar_4 Then var_88 = 1                              0 5 8 13 16
    const uint32_t test = m.Add(module, Cat({ldMember4, Jump(0x1C, 16), LitI4(1), StR4(-0x88), kExit}));
    m.vb.SetMethods(module, {test}, {});
    const uint32_t other = m.vb.AddObject("Module2", kModuleType);
    // ImpAdStI2 through pool entries 0 (Module1's variable at +4) and 1 (at +6, never tested).
    const uint32_t sets = m.Add(other, Cat({{0xF4, 0xFF, 0x7A, 0, 0}, {0xF4, 0x00, 0x7A, 1, 0}, kExit}));
    m.vb.SetConstants(other, {data + 8 + 4, data + 8 + 6, 0});
    m.vb.SetMethods(other, {sets}, {});
    // A class's own variable at the same offset 4, given -1: another object's, not tested.
    const uint32_t cls = m.vb.AddObject("Class1", kClassType);
    const uint32_t own = m.Add(cls, Cat({{0xF4, 0xFF, 0x21, 0x8E, 0x04, 0x00}, kExit}));  // FLdPrThis; MemStI2
    m.vb.SetMethods(cls, {own}, {});
    m.Run();
    EXPECT_NE(m.Source(test).find("\n  If mvar_4 Then\n"), std::string::npos) << m.Source(test);
    EXPECT_NE(m.Source(sets).find("\n  gvar_0000 = True\n  gvar_0001 = 0\n"), std::string::npos) << m.Source(sets);
    EXPECT_NE(m.Source(own).find("\n  mvar_4 = -1\n"), std::string::npos) << m.Source(own);
}

// A literal passed to a ByRef parameter goes through a frame slot the call takes by
// reference: written once by the literal and read only by the call, the slot is the literal.
TEST(Decompile, LiteralsPassedByReference) {
    const Bytes stStrCopy = {0x43, 0x78, 0xFF};  // FStStrCopy var_88
    const auto callWith = [](uint8_t args) { return Bytes{0x0A, 1, 0, uint8_t(4 * args), 0}; };  // ImpAdCallFPR4
    struct Case {
        std::string name;
        Bytes code;
        std::vector<std::string> expected;  // the caller's statements
    };
    const std::vector<Case> cases = {
        {"a number", Cat({LitI4(5), StR4(-0x88), RefOf(-0x88), callWith(1)}), {"@ 5"}},
        {"a string", Cat({LitStr(0), stStrCopy, RefOf(-0x88), callWith(1)}), {"@ \"ab\""}},
        {"one slot for two calls",
         Cat({LitI4(5), StR4(-0x88), RefOf(-0x88), callWith(1), LitI4(6), StR4(-0x88), RefOf(-0x88), callWith(1)}),
         {"@ 5", "@ 6"}},
        {"two, stored last to first",
         Cat({LitI4(7), StR4(-0x8C), LitI4(5), StR4(-0x88), RefOf(-0x8C), RefOf(-0x88), callWith(2)}), {"@ 5, 7"}},
        // A 0 stored as a String is a null string pointer.
        {"a null string", Cat({LitI4(0), stStrCopy, RefOf(-0x88), callWith(1)}), {"@ vbNullString"}},
        // What must stay: a slot read again, given twice, read in an expression, or given
        // strings joined.
        {"read again", Cat({LitI4(5), StR4(-0x88), RefOf(-0x88), callWith(1), LdRf(-0x88), StR4(-0x8C)}),
         {"var_88 = 5", "@ var_88", "var_8C = var_88"}},
        {"given twice", Cat({LitI4(5), StR4(-0x88), LitI4(6), StR4(-0x88), RefOf(-0x88), callWith(1)}),
         {"var_88 = 5", "var_88 = 6", "@ var_88"}},
        {"in an expression", Cat({LitI4(5), StR4(-0x88), LdRf(-0x88), LitI4(1), kAdd, StR4(-0x8C)}),
         {"var_88 = 5", "var_8C = var_88 + 1"}},
        {"strings joined", Cat({LitStr(0), LitStr(0), {0x2A}, stStrCopy, RefOf(-0x88), callWith(1)}),
         {"var_88 = \"ab\" & \"ab\"", "@ var_88"}},
    };
    for (const Case& c : cases) {
        MethodSources m;
        const uint32_t module = m.vb.AddObject("Module1", kModuleType);
        const uint32_t sub = m.Add(module, {0x13});
        const uint32_t caller = m.Add(module, Cat({c.code, kExit}));
        m.vb.SetConstants(module, {m.vb.AddBstr(U16("ab")), m.vb.AddProcRefStub(sub), 0});
        m.vb.SetMethods(module, {sub, caller}, {});
        m.Run();
        std::string expected = "Private Sub " + DecompiledProcName(caller) + "()\n";
        for (std::string line : c.expected) {
            if (line.starts_with("@")) line.replace(0, 1, DecompiledProcName(sub));
            expected += "  " + line + "\n";
        }
        std::string source = m.Source(caller);
        // Dim lines are checked where they matter.
        for (size_t at = source.find("  Dim "); at != std::string::npos; at = source.find("  Dim "))
            source.erase(at, source.find('\n', at) + 1 - at);
        EXPECT_EQ(source, expected + "End Sub") << c.name;
    }
}

// A whole array stored to a local: written "var_88 = ..." as most sources write it, and
// declared as an array where the code tells its elements' type (a Variant's array, taken
// with its VarType).
TEST(Decompile, WholeArraysAsTargets) {
    const auto fromVariant = [](uint8_t elements) {  // StAryVar; PopTmpLdAdStr; StAryCopy
        return Cat({RefOf(-0xA8), {0xFF, 0x36, elements, 0x20}, {0x59, 0x58, 0xFF}, RefOf(-0x88), {0xFF, 0x02}});
    };
    struct Case {
        Bytes code;
        std::string statement, dim;
    };
    const std::vector<Case> cases = {
        {fromVariant(0x08), "var_88 = var_A8", "Dim var_88() As String"},
        {fromVariant(0x0C), "var_88 = var_A8", "Dim var_88() As Variant"},
        {fromVariant(0x11), "var_88 = var_A8", "Dim var_88() As Byte"},
        // Moved from a temporary (StAryMove): the elements' type is not told, nor the array.
        {Cat({RefOf(-0x8C), RefOf(-0x88), {0xFF, 0x01}}), "var_88 = var_8C", "Dim var_88 As Variant"},
    };
    for (const Case& c : cases) {
        Decompiled d;
        d.Run(Cat({c.code, kExit}));
        EXPECT_EQ(d.body, std::vector<std::string>{"  " + c.statement}) << d.source;
        EXPECT_NE(d.source.find("\n  " + c.dim + "\n"), std::string::npos) << d.source;
    }
}

// A 16-bit variable only ever given -1 and 0 and compared with them, -1 among them, is a
// Boolean though no code tests it as it is (If flag = True); one also given another value,
// or never -1, stays a number.
TEST(Decompile, FlagsComparedWithTrue) {
    const auto litI2 = [](int8_t v) { return Bytes{0xF4, uint8_t(v)}; };  // LitI2_Byte
    const auto stI2 = [](int16_t offset) { return Slot(0x70, offset); };  // FStI2
    const auto ldI2 = [](int16_t offset) { return Slot(0x6B, offset); };  // FLdI2
    const Bytes eqI2 = {0xC6};
    // Given first, then var_C = 2 and: If var_8 = literal Then var_C = 1 (from the end of
    // given: 0 5 8 11 13 14 17 22 25).
    const auto compared = [&](const Bytes& given, int8_t literal) {
        return Cat({given, LitI4(2), StR4(-12), ldI2(-8), litI2(literal), eqI2,
                    Jump(0x1C, uint16_t(given.size() + 25)), LitI4(1), StR4(-12), kExit});
    };
    ExpectBodies({
        {"given False, compared with True", compared(Cat({litI2(0), stI2(-8)}), -1),
         {"  var_8 = False", "  var_C = 2", "  If var_8 = True Then", "    var_C = 1", "  End If"}},
        {"given True, compared with False", compared(Cat({litI2(-1), stI2(-8)}), 0),
         {"  var_8 = True", "  var_C = 2", "  If var_8 = False Then", "    var_C = 1", "  End If"}},
        {"also given another value", compared(Cat({litI2(0), stI2(-8), ldI2(-16), stI2(-8)}), -1),
         {"  var_8 = 0", "  var_8 = var_10", "  var_C = 2", "  If var_8 = -1 Then", "    var_C = 1", "  End If"}},
        {"never -1", compared(Cat({litI2(0), stI2(-8)}), 0),
         {"  var_8 = 0", "  var_C = 2", "  If var_8 = 0 Then", "    var_C = 1", "  End If"}},
    });
}
}  // namespace
}  // namespace qm::test
