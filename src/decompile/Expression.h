// Expressions of decompiled source: text with its precedence, so that an operator
// writes only the parentheses Visual Basic needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Visual Basic's operator precedence, lowest first.
enum Precedence : int {
    kPrecImp = 1,
    kPrecEqv,
    kPrecXor,
    kPrecOr,
    kPrecAnd,
    kPrecNot,
    kPrecCompare,  // = <> < > <= >= Like Is
    kPrecConcat,   // &
    kPrecAdd,      // + -
    kPrecMod,
    kPrecIntDiv,   // backslash
    kPrecMul,      // * /
    kPrecNegate,
    kPrecPower,
    kPrecAtom,
};

// The value types the opcodes tell; a local's Dim line names the type it was stored as.
enum class ValueType : uint8_t { Unknown, Boolean, Byte, Integer, Long, Single, Double, Currency, Date, String,
                                 Variant, Object };
std::string_view TypeName(ValueType type);

// What a value stands for where an enumeration of the language names its values: an event
// parameter (KeyCode), a property (WindowState), a method's argument (Show's Modal), a
// function's result (MsgBox's).
enum class ValueRole : uint8_t { None, KeyCode, KeyAscii, Shift, MouseButton, UnloadMode, WindowState, MousePointer,
                                 CheckBoxValue, Color, ShowModal, CompareMethod, ScaleMode, WindowStyle,
                                 StringConversion, MsgBoxResult };

struct Expr {
    std::string text;
    int prec = kPrecAtom;
    ValueType type = ValueType::Unknown;
    uint8_t bytes = 4;           // room it takes on the evaluation stack
    int32_t frameRef = 0;        // a reference to the frame slot at this offset (FLdRfVar), or 0
    bool isRef = false;          // frameRef is set
    bool missing = false;        // an omitted optional argument
    bool unknown = false;        // holds a value the decompiler could not follow
    bool elementRef = false;     // a reference to an array's element, which a frame slot may keep for later reads
    ValueRole role = ValueRole::None;
    bool roleCopy = false;       // role: read back from a local the code copied it to (a Select Case's selector)
    // An 8-byte constant's text as a date literal. The compiler pushes every Double constant
    // it cannot write shorter with the same instruction as a date (0.5 in `0.5 * x`), so
    // the constant is a number unless a Date meets it.
    std::string dateText;
};

Expr Atom(std::string text, ValueType type = ValueType::Unknown, uint8_t bytes = 4);
// left op right; left-associative: the right operand takes parentheses at equal precedence.
Expr Binary(const Expr& left, std::string_view op, int prec, const Expr& right, ValueType type);
// "Not x" or "-x".
Expr Unary(std::string_view op, int prec, const Expr& operand, ValueType type);
// A string literal: quotes doubled, control characters as Chr$(n) joined with &.
Expr StringLiteral(std::string_view utf8);
// A number as source writes it.
std::string NumberText(double value);

}  // namespace qm
