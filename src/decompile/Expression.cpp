#include "decompile/Expression.h"

#include <cmath>
#include <cstdio>

namespace qm {

std::string_view TypeName(ValueType type) {
    switch (type) {
    case ValueType::Boolean: return "Boolean";
    case ValueType::Byte: return "Byte";
    case ValueType::Integer: return "Integer";
    case ValueType::Long: return "Long";
    case ValueType::Single: return "Single";
    case ValueType::Double: return "Double";
    case ValueType::Currency: return "Currency";
    case ValueType::Date: return "Date";
    case ValueType::String: return "String";
    case ValueType::Object: return "Object";
    // Variant and Unknown both fall through to the default name, so a local of untold type is
    // dimmed As Variant.
    case ValueType::Variant:
    case ValueType::Unknown: break;
    }
    return "Variant";
}

Expr Atom(std::string text, ValueType type, uint8_t bytes) {
    Expr e;
    e.text = std::move(text);
    e.type = type;
    e.bytes = bytes;
    return e;
}

namespace {

std::string Wrapped(const Expr& e, bool parens) { return parens ? "(" + e.text + ")" : e.text; }

}  // namespace

Expr Binary(const Expr& left, std::string_view op, int prec, const Expr& right, ValueType type) {
    Expr e;
    // Concatenation is associative: a & (b & c) is written a & b & c.
    const bool rightParens = op == "&" ? right.prec < prec : right.prec <= prec;
    // The left operand is wrapped only below the operator's precedence, so a - b - c stays bare,
    // while a - (b - c) keeps its parentheses because the right operand's kPrecAdd equals the
    // operator's.
    e.text = Wrapped(left, left.prec < prec) + " " + std::string(op) + " " + Wrapped(right, rightParens);
    e.prec = prec;
    e.type = type;
    // Stack room follows the result type: the three 8-byte types take 8, and every other type,
    // Single and Boolean included, takes 4.
    e.bytes = type == ValueType::Double || type == ValueType::Currency || type == ValueType::Date ? 8 : 4;
    e.unknown = left.unknown || right.unknown;
    return e;
}

Expr Unary(std::string_view op, int prec, const Expr& operand, ValueType type) {
    Expr e;
    e.text = std::string(op) + Wrapped(operand, operand.prec < prec);
    e.prec = prec;
    e.type = type;
    e.bytes = operand.bytes;
    e.unknown = operand.unknown;
    return e;
}

Expr StringLiteral(std::string_view utf8) {
    std::string out;
    bool open = false;
    auto part = [&](const std::string& piece) {
        if (!out.empty()) out += " & ";
        out += piece;
    };
    std::string run;
    int parts = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            if (open || !run.empty()) part("\"" + run + "\""), ++parts;
            run.clear();
            open = false;
            const bool crLf = u == 13 && i + 1 < utf8.size() && utf8[i + 1] == '\n';
            if (crLf) ++i;
            // "a\r\nb" becomes "a" & vbCrLf & "b": the CR and LF make one constant, i skips the
            // LF, and parts reaches 3.
            std::string code = crLf ? "vbCrLf" : u == 13 ? "vbCr" : u == 10 ? "vbLf" : u == 9 ? "vbTab" : u == 0 ? "vbNullChar"
                                                                                  : "Chr$(" + std::to_string(u) + ")";
            part(code);
            ++parts;
            continue;
        }
        open = true;
        run += c;
        if (c == '"') run += '"';
    }
    // An empty input still gives the literal "", and an input ending in a control character gets
    // no trailing empty quotes.
    if (open || parts == 0) part("\"" + run + "\""), ++parts;
    Expr e = Atom(out, ValueType::String);
    // Two or more parts form a concatenation, so an enclosing operator of higher precedence than &
    // wraps it.
    if (parts > 1) e.prec = kPrecConcat;
    return e;
}

std::string NumberText(double value) {
    // Whole finite values below 1e15 print without a fraction (3.0 gives 3); others take 15
    // significant digits, so 0.1 gives 0.1 rather than its longer binary expansion.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace qm
