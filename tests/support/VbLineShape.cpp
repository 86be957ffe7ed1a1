/*
 * Decides whether one line of text has the shape of a statement line in the language. Tokens
 * splits the line into lower-cased identifiers, numbers, strings, dates and operators, and stops
 * at a ' comment. Reader then walks those tokens by recursive descent with a single cursor, m_p,
 * which only moves forward. Each helper either consumes what it accepts and returns true, or
 * returns false, and a false rejects the whole line because nothing rewinds. Tokens reports a
 * lexical failure as a lone Bad token, and Line checks for that first.
 */
#include "VbLineShape.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace qm::test {
namespace {

// End closes every well-formed token list, so lookahead always has something to read; Bad carries
// the reason for the failure in its text.
enum class Tok { Id, Num, Str, Date, Op, End, Bad };

struct Token {
    Tok kind;
    std::string text;  // an Id in lower case; an Op as written
    bool spaced = false;  // a blank precedes it (`f .x` passes the With block's member .x)
};

// The cast to unsigned char keeps a negative char away from the <cctype> functions, where it would
// be undefined.
bool IdStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of a line up to a comment; a character the language has no token for is Bad.
std::vector<Token> Tokens(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    bool spaced = false;
    // Marks only the first token pushed in this step as spaced, and only if blanks came before it,
    // then clears the flag. In `f .x` the blank makes the `.` token spaced.
    const auto spacedSince = [&out, &spaced](size_t before) {
        for (size_t k = before; k < out.size(); ++k) out[k].spaced = spaced && k == before;
        spaced = false;
    };
    while (i < s.size()) {
        const char c = s[i];
        const size_t before = out.size();
        // Blanks skip spacedSince by continuing, so the flag carries over to the next real token.
        if (c == ' ' || c == '\t') {
            ++i;
            spaced = true;
            continue;
        } else if (c == '\'') {
            break;
        } else if (c == '"') {
            // A doubled quote inside the string is an escaped quote: "a""b" becomes one Str token
            // of six characters, quotes included.
            size_t k = i + 1;
            for (;; ++k) {
                if (k >= s.size()) return {{Tok::Bad, "unterminated string"}};
                if (s[k] == '"') {
                    if (k + 1 < s.size() && s[k + 1] == '"') { ++k; continue; }
                    break;
                }
            }
            out.push_back({Tok::Str, std::string(s.substr(i, k + 1 - i))});
            i = k + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < s.size() &&
                                                                   std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // Digits and dots, then an optional exponent with a sign, then one type suffix. For
            // example, 1e5 is one Num token.
            size_t k = i;
            while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '.')) ++k;
            if (k < s.size() && (s[k] == 'E' || s[k] == 'e')) {
                ++k;
                if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
            }
            if (k < s.size() && std::string_view("#!@&%").find(s[k]) != std::string_view::npos) ++k;
            // A letter, digit or underscore glued to a number, as in 2x, rejects the line instead
            // of splitting it into a number and a name.
            if (k < s.size() && IdChar(s[k])) return {{Tok::Bad, "number"}};
            out.push_back({Tok::Num, std::string(s.substr(i, k - i))});
            i = k;
        } else if (c == '&' && i + 1 < s.size() && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
            size_t k = i + 2;
            while (k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k]))) ++k;
            if (k == i + 2) return {{Tok::Bad, "hex"}};
            if (k < s.size() && s[k] == '&') ++k;
            out.push_back({Tok::Num, std::string(s.substr(i, k - i))});
            i = k;
        } else if (c == '#' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                   s.find('#', i + 1) != std::string_view::npos &&
                   s.substr(i + 1, s.find('#', i + 1) - i - 1).find('/') != std::string_view::npos) {
            const size_t k = s.find('#', i + 1);
            out.push_back({Tok::Date, std::string(s.substr(i, k + 1 - i))});
            i = k + 1;
        } else if (IdStart(c) || c == '[') {
            size_t k = i;
            if (c == '[') {
                k = s.find(']', i);
                if (k == std::string_view::npos) return {{Tok::Bad, "bracket"}};
                ++k;
            } else {
                while (k < s.size() && IdChar(s[k])) ++k;
                // A type suffix (Chr$, Len&): right after the name, not before another name.
                if (k < s.size() && std::string_view("$%&!#@").find(s[k]) != std::string_view::npos &&
                    (k + 1 == s.size() || !IdChar(s[k + 1])))
                    ++k;
            }
            std::string t(s.substr(i, k - i));
            // Lower-casing makes every keyword and name comparison case-insensitive: If, IF and if
            // all match "if".
            std::transform(t.begin(), t.end(), t.begin(), [](unsigned char x) { return std::tolower(x); });
            out.push_back({Tok::Id, t});
            i = k;
        } else {
            // The two-character operators are tried first, so <= becomes one token and never
            // splits into < and =.
            static constexpr std::string_view kTwo[] = {"<>", "<=", ">=", ":="};
            std::string op(1, c);
            for (std::string_view two : kTwo)
                if (s.substr(i, 2) == two) op = two;
            // A character outside the list, such as ? or a lone $, turns the whole line into Bad.
            if (op.size() == 1 && std::string_view("=<>+-*/\\^&(),.:;!#").find(c) == std::string_view::npos)
                return {{Tok::Bad, op}};
            out.push_back({Tok::Op, op});
            i += op.size();
        }
        spacedSince(before);
    }
    out.push_back({Tok::End, {}});
    return out;
}

// Words that cannot name a variable or procedure (members after a dot may be any word).
bool Reserved(const std::string& w) {
    // Name checks this list, but Member does not, so obj.Print and As String are still accepted.
    static constexpr std::string_view kWords[] = {
        "if", "then", "else", "elseif", "end", "select", "case", "for", "to", "step", "next", "do", "loop",
        "while", "wend", "until", "with", "each", "in", "not", "and", "or", "xor", "eqv", "imp", "mod", "like",
        "is", "new", "set", "let", "call", "exit", "goto", "gosub", "resume", "on", "as", "sub", "function",
        "property", "dim", "static", "redim", "preserve", "const", "byval", "byref", "optional", "private",
        "public", "typeof", "addressof", "paramarray", "erase", "open", "close", "get", "put", "print", "raiseevent"};
    return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

// Built fresh for each line; it consumes its own token vector.
class Reader {
public:
    explicit Reader(std::vector<Token> t) : m_t(std::move(t)) {}

    // A line that was only blanks or a comment has just the End token and passes. A label is
    // exactly three tokens: a name, a colon and End. An If with nothing after Then opens a block
    // If; otherwise it is a one-line If whose Then part may be followed by Else and more
    // statements.
    bool Line() {
        if (m_t.size() == 1 && m_t[0].kind == Tok::Bad) return false;
        if (AtEnd()) return true;
        // A label: a name and a colon, alone.
        if (m_t.size() == 3 && m_t[0].kind == Tok::Id && Op(1, ":") && !Reserved(m_t[0].text)) return true;
        if (Word("if")) {
            if (!Expr() || !Word("then")) return false;
            if (AtEnd()) return true;
            if (!Statements(true)) return false;
            if (Word("else") && !Statements(false)) return false;
            return AtEnd();
        }
        if (!Statements(false)) return false;
        return AtEnd();
    }

private:
    // Clamps to the last token, so looking past the end returns End rather than reading out of
    // range.
    const Token& Peek(size_t ahead = 0) const { return m_t[std::min(m_p + ahead, m_t.size() - 1)]; }
    bool AtEnd() const { return Peek().kind == Tok::End; }
    bool Op(size_t ahead, std::string_view op) const { return Peek(ahead).kind == Tok::Op && Peek(ahead).text == op; }
    bool IsWord(std::string_view w, size_t ahead = 0) const { return Peek(ahead).kind == Tok::Id && Peek(ahead).text == w; }
    bool Word(std::string_view w) {
        if (!IsWord(w)) return false;
        ++m_p;
        return true;
    }
    bool Punct(std::string_view op) {
        if (!Op(0, op)) return false;
        ++m_p;
        return true;
    }
    bool Name() {
        if (Peek().kind != Tok::Id || Reserved(Peek().text)) return false;
        ++m_p;
        return true;
    }
    bool Member() {  // any word after a dot
        if (Peek().kind != Tok::Id) return false;
        m_lastMember = Peek().text;
        ++m_p;
        return true;
    }

    // Statements joined by ":"; inThen: a one-line If's Then part, which Else may end.
    bool Statements(bool inThen) {
        for (;;) {
            if (!Statement()) return false;
            if (!Punct(":")) break;
        }
        // In a Then part the statements must reach the end or an Else, so `If a Then b: c Else d`
        // stops cleanly before Else.
        return inThen ? AtEnd() || IsWord("else") : true;
    }

    bool Statement() {
        // After End, a block word is optional; any other word is left unconsumed, so Line's final
        // end check rejects `End Foo`.
        if (Word("end")) {
            static constexpr std::string_view kBlocks[] = {"if", "sub", "function", "property", "select", "with", "type", "enum"};
            for (std::string_view b : kBlocks)
                if (Word(b)) return true;
            return true;  // End alone
        }
        if (Word("elseif")) return Expr() && Word("then");
        if (Word("else")) return true;
        if (Word("do") || Word("loop")) {
            if (Word("while") || Word("until")) return Expr();
            return true;
        }
        if (Word("while")) return Expr();
        if (Word("wend") || Word("stop") || Word("return")) return true;
        if (Word("select")) return Word("case") && Expr();
        // Each Case item is an Is comparison, or an expression with an optional To range, as in
        // `Case 1 To 3, Is > 5`.
        if (Word("case")) {
            if (Word("else")) return true;
            do {
                if (Word("is")) {
                    if (!Compare()) return false;
                } else if (!Expr() || (Word("to") && !Expr())) {
                    return false;
                }
            } while (Punct(","));
            return true;
        }
        if (Word("for")) {
            // A For Each target may be any chain, while a counted For needs a plain name for its
            // counter.
            if (Word("each")) return Chain() && Word("in") && Expr();
            return Name() && Punct("=") && Expr() && Word("to") && Expr() && (!Word("step") || Expr());
        }
        if (Word("next")) return AtEndOfStatement() || Name();
        if (Word("exit")) return Word("sub") || Word("function") || Word("property") || Word("do") || Word("for");
        if (Word("goto") || Word("gosub")) return Label();
        if (Word("resume")) return AtEndOfStatement() || Word("next") || Label();
        // Only On Error Resume Next and On Error GoTo label are accepted.
        if (Word("on")) {
            if (!Word("error")) return false;
            if (Word("resume")) return Word("next");
            return Word("goto") && Label();
        }
        if (Word("with")) return Expr();
        // Private or Public starts a declaration unless a procedure keyword follows it;
        // Word(Peek().text) consumes that Private or Public. For example, `Private x As Long` is a
        // declaration, and `Private Sub f()` goes on to Procedure.
        if (Word("dim") || Word("static") || ((IsWord("private") || IsWord("public")) && !IsProcedure(1) && Word(Peek().text)))
            return Declarations();
        if (Word("private") || Word("public")) {
            Word("static");
            return Procedure();
        }
        // IsWord leaves the keyword in place, because Procedure consumes it itself.
        if (IsWord("sub") || IsWord("function") || IsWord("property")) return Procedure();
        if (Word("set") || Word("let")) return Chain() && Punct("=") && Expr();
        if (Word("redim")) {
            Word("preserve");
            do {
                if (!Name()) return false;
                while (Punct("."))  // an array of a record's field
                    if (!Member()) return false;
                if (!Punct("(") || !Bounds() || !Punct(")")) return false;
                if (Word("as") && !TypeName()) return false;
            } while (Punct(","));
            return true;
        }
        if (Word("erase")) {
            do {
                if (!Chain()) return false;
            } while (Punct(","));
            return true;
        }
        if (Word("open")) return OpenRest();
        if (Word("close")) {
            if (AtEndOfStatement()) return true;
            do {
                Punct("#");
                if (!Expr()) return false;
            } while (Punct(","));
            return true;
        }
        // A bare Print requires a file number, as in `Print #1, a; b`; obj.Print is handled by the
        // assignment-or-call fallback instead.
        if (Word("print")) return Punct("#") && Expr() && (!Punct(",") || PrintItems());
        if (Word("get") || Word("put"))
            return Punct("#") && Expr() && Punct(",") && (Op(0, ",") || Expr()) && Punct(",") && Chain();
        // Line and Input are not reserved, so the pair is recognised by looking two tokens ahead.
        if (IsWord("line") && IsWord("input", 1)) {
            m_p += 2;
            return Punct("#") && Expr() && Punct(",") && Chain();
        }
        if (Word("call")) return Chain();
        if (Word("raiseevent")) return Name() && (!Punct("(") || (Arguments() && Punct(")")));
        // An assignment, or a call with its arguments after the name.
        const bool member = Op(0, ".");
        if (!member && !(Peek().kind == Tok::Id && !Reserved(Peek().text))) return false;
        if (!Chain()) return false;
        if (Punct("=")) return Expr();
        if (AtEndOfStatement()) return true;
        if (m_lastMember == "print") return PrintItems();  // object.Print items; separated
        return Arguments() && AtEndOfStatement();
    }

    // Else also ends a statement, so a one-line If's Then part can stop before it.
    bool AtEndOfStatement() const { return AtEnd() || Op(0, ":") || IsWord("else"); }
    bool Label() {
        if (Peek().kind == Tok::Num) return ++m_p, true;
        return Name();
    }
    bool IsProcedure(size_t ahead) const {
        return IsWord("sub", ahead) || IsWord("function", ahead) || IsWord("property", ahead) ||
               (IsWord("static", ahead) && (IsWord("sub", ahead + 1) || IsWord("function", ahead + 1)));
    }
    // An optional New, then a dotted name in which any word may appear, then an optional `* n` for
    // a fixed length, given as a number or a constant name.
    bool TypeName() {
        Word("new");
        if (!Member()) return false;
        while (Punct("."))
            if (!Member()) return false;
        if (!Punct("*")) return true;  // String * n: a fixed length
        if (Peek().kind == Tok::Num) return ++m_p, true;
        return Name();
    }
    bool Declarations() {
        do {
            Word("withevents");
            if (!Name()) return false;
            // Empty parentheses declare a dynamic array, as in `x()`; otherwise bounds are
            // required, as in `x(1 To 5, 3)`.
            if (Punct("(") && !Punct(")")) {
                if (!Bounds() || !Punct(")")) return false;
            }
            if (Word("as") && !TypeName()) return false;
        } while (Punct(","));
        return true;
    }
    bool Bounds() {
        do {
            if (!Expr() || (Word("to") && !Expr())) return false;
        } while (Punct(","));
        return true;
    }
    bool Procedure() {
        if (Word("property")) {
            if (!Word("get") && !Word("let") && !Word("set")) return false;
        } else if (!Word("sub") && !Word("function")) {
            return false;
        }
        if (!Name() || !Punct("(")) return false;
        if (!Punct(")")) {
            do {
                Word("optional");
                if (!Word("byval")) Word("byref");
                Word("paramarray");
                if (!Name()) return false;
                // A parameter array may only carry empty parentheses.
                if (Punct("(") && !Punct(")")) return false;
                if (Word("as") && !TypeName()) return false;
                if (Punct("=") && !Expr()) return false;
            } while (Punct(","));
            if (!Punct(")")) return false;
        }
        return !Word("as") || TypeName();
    }
    // Accepts the shape `Open f For Binary Access Read As #1 Len = 128`, where Access may be Read,
    // Write or Read Write, and the # is optional.
    bool OpenRest() {
        if (!Expr() || !Word("for")) return false;
        if (!Word("input") && !Word("output") && !Word("append") && !Word("random") && !Word("binary")) return false;
        if (Word("access")) {
            const bool read = Word("read");
            if (!Word("write") && !read) return false;
        }
        if (!Word("as")) return false;
        Punct("#");
        if (!Expr()) return false;
        return !Word("len") || (Punct("=") && Expr());
    }
    bool PrintItems() {
        while (!AtEndOfStatement()) {
            // Separators may appear anywhere, a trailing one included, as in `Print #1, a;`.
            if (Punct(";") || Punct(",")) continue;
            if (!Expr()) return false;
        }
        return true;
    }
    // Arguments of a call, inside parentheses or after a statement's name: each may be left
    // out but the last, and may be named (Name:=value).
    bool Arguments() {
        bool omittedLast = false;
        for (;;) {
            if (Punct(",")) {
                omittedLast = true;
                continue;
            }
            if (Op(0, ")") || AtEndOfStatement()) return !omittedLast;
            // A named argument skips its name and the := token before its value.
            if (Peek().kind == Tok::Id && Op(1, ":=")) m_p += 2;
            Punct("#");
            Word("byval");
            if (!Expr()) return false;
            if (!Punct(",")) return true;
            omittedLast = true;
        }
    }
    // A name with its members, indexes and calls; in a With block it may begin with the dot.
    bool Chain() {
        m_lastMember.clear();
        if (Op(0, ".") || Op(0, "!")) {
            ++m_p;
            if (!Member()) return false;
        } else if (!Name()) {
            return false;
        }
        for (;;) {
            // A spaced dot ends the chain. In `f .x`, the chain is just f, and .x is then read as
            // an argument.
            if ((Op(0, ".") || Op(0, "!")) && Peek().spaced) return true;  // another argument: .x of a With
            if (Punct(".") || Punct("!")) {
                if (!Member()) return false;
            } else if (Punct("(")) {
                // Empty parentheses, as in `f()`, are allowed and the chain continues after them.
                if (Punct(")")) continue;
                if (!Arguments() || !Punct(")")) return false;
            } else {
                return true;
            }
        }
    }
    bool Compare() {
        // The tokenizer has already joined <= and >=, so the order of this list cannot split them.
        static constexpr std::string_view kOps[] = {"=", "<>", "<", ">", "<=", ">="};
        for (std::string_view op : kOps)
            if (Punct(op)) return Expr();
        return false;
    }

    // Binary operators by precedence, lowest first.
    static int Precedence(const Token& t) {
        if (t.kind == Tok::Op) {
            static constexpr std::pair<std::string_view, int> kOps[] = {
                {"=", 7}, {"<>", 7}, {"<", 7}, {">", 7}, {"<=", 7}, {">=", 7}, {"&", 8},
                {"+", 9}, {"-", 9}, {"\\", 11}, {"*", 12}, {"/", 12}, {"^", 14}};
            for (const auto& [op, prec] : kOps)
                if (t.text == op) return prec;
            return 0;
        }
        if (t.kind != Tok::Id) return 0;
        static constexpr std::pair<std::string_view, int> kWords[] = {
            {"imp", 1}, {"eqv", 2}, {"xor", 3}, {"or", 4}, {"and", 5}, {"like", 7}, {"is", 7}, {"mod", 10}};
        for (const auto& [w, prec] : kWords)
            if (t.text == w) return prec;
        return 0;
    }
    // Precedence climbing: each operator's right side is parsed with a minimum one above its own
    // precedence. Trace of `1 + 2 * 3`: + has 9, so the right side is Expr(10), which takes * (12)
    // and then 3. For `1 - 2 - 3`, the second - has 9, which is below 10, so it is consumed back
    // in the outer loop and the operators group from the left.
    bool Expr(int min = 1) {
        if (!Unary()) return false;
        for (int prec = Precedence(Peek()); prec >= min; prec = Precedence(Peek())) {
            ++m_p;
            if (!Expr(prec + 1)) return false;
        }
        return true;
    }
    bool Unary() {
        // Expr(6) lets the operand of Not take comparisons (7) but stop before And (5). So `Not a
        // = b` negates the comparison, and `Not a And b` negates only a.
        if (Word("not")) return Expr(6);
        // Recurses so that repeated signs, as in `--x`, are accepted.
        if (Punct("-") || Punct("+")) return Unary();
        return Primary();
    }
    bool Primary() {
        const Token& t = Peek();
        if (t.kind == Tok::Num || t.kind == Tok::Str || t.kind == Tok::Date) return ++m_p, true;
        if (Punct("(")) return Expr() && Punct(")");
        if (Word("new")) return TypeName();
        if (Word("addressof")) return Name();
        // Accepts the shape `TypeOf x Is T`.
        if (Word("typeof")) return Primary() && Word("is") && TypeName();
        return Chain();
    }

    std::vector<Token> m_t;
    // Index of the next unread token; it only ever moves forward.
    size_t m_p = 0;
    std::string m_lastMember;  // the last member a chain named
};

}  // namespace

// Leading blanks are skipped by the tokenizer, so indentation does not matter; a new Reader per
// call keeps lines independent of each other.
bool IsVbLine(std::string_view line) { return Reader(Tokens(line)).Line(); }

}  // namespace qm::test
