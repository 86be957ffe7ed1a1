#include "decompile/Structure.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace qm {

namespace {

constexpr size_t kNone = kNoStatement;
constexpr std::string_view kIndent = "  ";

std::string LabelName(uint32_t offset) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "L_%04X", static_cast<unsigned>(offset));
    return buffer;
}

// Finds If, loops and For in the statements and writes the lines.
class Structurer {
public:
    // hasLines: the code marks where each source line starts.
    Structurer(const std::vector<Stmt>& stmts, const DecompileLimits& limits, std::string_view exit, bool hasLines)
        : m_s(stmts), m_limits(limits), m_exit(exit), m_hasLines(hasLines), m_jumpsTo(stmts.size()),
          m_exitAt(stmts.size() + 1), m_afterLabels(stmts.size() + 1) {
        // The last exit, with nothing after it but labels and bytes no jump reaches (a
        // Function's return is often followed by a stray ExitProcHresult), is the
        // procedure's end.
        const auto passes = [](const Stmt& s) {
            return s.kind == Stmt::Kind::Label || (s.kind == Stmt::Kind::Text && s.text.starts_with(kNotReached));
        };
        for (size_t i = m_s.size(); i-- > 0;) {
            if (passes(m_s[i])) continue;
            if (m_s[i].kind == Stmt::Kind::Exit) m_end = i;
            break;
        }
        // Found once, so that no statement looks through the others again.
        for (size_t i = 0; i < m_s.size(); ++i)
            if ((m_s[i].kind == Stmt::Kind::Jump || m_s[i].kind == Stmt::Kind::CondJump) && m_s[i].target != kNone)
                m_jumpsTo[m_s[i].target].push_back(i);
        m_exitAt[m_s.size()] = true;
        m_afterLabels[m_s.size()] = m_s.size();
        for (size_t i = m_s.size(); i-- > 0;)
            m_afterLabels[i] = m_s[i].kind == Stmt::Kind::Label ? m_afterLabels[i + 1] : i;
        for (size_t i = m_s.size(); i-- > 0;)
            m_exitAt[i] = passes(m_s[i]) ? m_exitAt[i + 1] : m_s[i].kind == Stmt::Kind::Exit;
    }

    std::vector<std::string> Write() {
        // The first pass finds which labels a GoTo names; the second writes them.
        m_collect = true;
        Block(0, m_s.size(), 1);
        m_collect = false;
        m_lines.clear();
        m_size = 0;
        m_cut = false;
        Block(0, m_s.size(), 1);
        if (m_cut) m_lines.push_back(SourceCutNote(m_limits));
        return std::move(m_lines);
    }

private:
    void Line(int depth, std::string text) {
        if (m_cut) return;
        std::string line;
        for (int i = 0; i < depth; ++i) line += kIndent;
        line += text;
        if (m_size + line.size() > m_limits.maxTextSize) {
            m_cut = true;
            return;
        }
        m_size += line.size() + 1;
        m_lines.push_back(std::move(line));
    }

    static std::string Negated(const Stmt& s) {
        if (s.prec == kPrecNot && s.text.starts_with("Not ")) return s.text.substr(4);
        return s.prec < kPrecNot ? "Not (" + s.text + ")" : "Not " + s.text;
    }
    // The condition under which a conditional jump is taken, and under which it falls through.
    static std::string Taken(const Stmt& s) { return s.whenTrue ? s.text : Negated(s); }
    static std::string FallsThrough(const Stmt& s) { return s.whenTrue ? Negated(s) : s.text; }

    // Whether the jump at i lands where the code goes on anyway (nothing but labels between):
    // the end of a Case whose Case Else is empty, which is no statement of the source.
    bool FallsTo(size_t i, size_t target) const {
        return target != kNone && target > i && m_afterLabels[i + 1] >= target;
    }
    // Nothing but labels between target and an exit or the end.
    bool IsEnd(size_t target) const { return target != kNone && target < m_exitAt.size() && m_exitAt[target]; }

    std::string JumpText(size_t target, uint32_t offset) {
        if (!m_loops.empty() && target == m_loops.back().exit) return m_loops.back().isFor ? "Exit For" : "Exit Do";
        if (target != kNone && IsEnd(target)) return std::string(m_exit);
        if (target == kNone) return "GoTo " + LabelName(offset) + " ' (no statement begins there)";
        m_labels.insert(target);
        return "GoTo " + LabelName(offset);
    }


    // Folds "Else" followed by a lone If block (the lines after elseLine) into "ElseIf".
    void FoldElseIf(size_t elseLine, int depth) {
        std::string outer, inner;
        for (int i = 0; i < depth; ++i) outer += kIndent;
        inner = outer + std::string(kIndent);
        const size_t first = elseLine + 1, last = m_lines.size() - 1;
        if (first >= last) return;
        const std::string& head = m_lines[first];
        if (!head.starts_with(inner + "If ") || !head.ends_with(" Then") || m_lines[last] != inner + "End If") return;
        for (size_t k = first + 1; k < last; ++k) {
            const std::string& line = m_lines[k];
            if (!line.starts_with(inner)) return;  // a label: keep the block as it is
            if (line.size() > inner.size() && line[inner.size()] != ' ' && line != inner + "Else" &&
                !line.starts_with(inner + "ElseIf "))
                return;
        }
        m_lines[elseLine] = outer + "ElseIf " + head.substr(inner.size() + 3);
        m_lines.pop_back();
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(first));
        for (size_t k = first; k < m_lines.size(); ++k) m_lines[k].erase(0, kIndent.size());
    }

    void Block(size_t lo, size_t hi, int depth) {
        for (size_t i = lo; i < hi && !m_cut;) i = One(i, hi, depth);
    }

    // The statements [lo, hi) as a part of a one-line If: simple statements joined by ":",
    // none a block of its own nor a label a GoTo names.
    bool OneLinePart(size_t lo, size_t hi, std::string& text) {
        for (size_t k = lo; k < hi; ++k) {
            const Stmt& x = m_s[k];
            if (x.kind == Stmt::Kind::Label) {
                if (m_labels.count(k)) return false;
                continue;
            }
            std::string one;
            if (x.kind == Stmt::Kind::Text && !x.text.starts_with("'")) one = x.text;
            else if (x.kind == Stmt::Kind::Exit) one = m_exit;
            else if (x.kind == Stmt::Kind::Jump && FallsTo(k, x.target)) continue;
            else if (x.kind == Stmt::Kind::Jump) one = JumpText(x.target, x.offset);
            else return false;
            text += (text.empty() ? "" : ": ") + one;
        }
        return !text.empty();
    }

    // Where the code marks lines, a block If ends with a line of no code of its own (End If);
    // an If without one was written on one line (`If c Then a: b Else d`). next: the
    // statement after it.
    bool OneLineIf(size_t i, size_t hi, int depth, size_t& next) {
        const Stmt& s = m_s[i];
        if (!m_hasLines || s.unknown) return false;
        const size_t t = s.target;
        std::string thenPart, elsePart;
        const Stmt& last = m_s[t - 1];
        if (t - 1 > i && last.kind == Stmt::Kind::Jump && last.target != kNone && last.target > t &&
            last.target <= hi && (m_loops.empty() || last.target != m_loops.back().exit)) {
            next = last.target;
            if (!OneLinePart(i + 1, t - 1, thenPart) || !OneLinePart(t, next, elsePart)) return false;
        } else {
            next = t;
            if (!OneLinePart(i + 1, t, thenPart)) return false;
        }
        if (next < m_s.size() && m_s[next].kind == Stmt::Kind::Label && m_s[next].emptyLine) return false;
        Line(depth, "If " + FallsThrough(s) + " Then " + thenPart + (elsePart.empty() ? "" : " Else " + elsePart));
        return true;
    }

    // Writes the statement at i and what it opens; returns the index after them.
    size_t One(size_t i, size_t hi, int depth) {
        const Stmt& s = m_s[i];
        const bool flat = static_cast<size_t>(depth) > m_limits.maxNesting;
        switch (s.kind) {
        case Stmt::Kind::Label: {
            if (m_labels.count(i)) Line(0, LabelName(s.offset) + ":");
            if (flat) return i + 1;
            // A loop: the last jump back to this label within the block.
            const std::vector<size_t>& from = m_jumpsTo[i];
            const auto last = std::lower_bound(from.begin(), from.end(), hi);
            if (last == from.begin() || *(last - 1) <= i) return i + 1;
            const size_t j = *(last - 1);
            const size_t exit = j + 1;
            if (m_s[j].kind == Stmt::Kind::Jump && i + 1 < j && m_s[i + 1].kind == Stmt::Kind::CondJump &&
                m_s[i + 1].target == exit) {
                const std::string mark = m_s[i + 1].unknown ? "' " : "";
                Line(depth, mark + (m_s[i + 1].whenTrue ? "Do Until " : "Do While ") + m_s[i + 1].text);
                Loop(i + 2, j, depth, exit, false);
                Line(depth, mark + "Loop");
                return exit;
            }
            const std::string mark = m_s[j].kind == Stmt::Kind::CondJump && m_s[j].unknown ? "' " : "";
            Line(depth, mark + "Do");
            Loop(i + 1, j, depth, exit, false);
            if (m_s[j].kind == Stmt::Kind::CondJump)
                Line(depth, mark + (m_s[j].whenTrue ? "Loop While " : "Loop Until ") + m_s[j].text);
            else
                Line(depth, "Loop");
            return exit;
        }
        case Stmt::Kind::CondJump: {
            const size_t t = s.target;
            if (!flat && t != kNone && t > i + 1 && t <= hi &&
                (m_loops.empty() || t != m_loops.back().exit)) {
                size_t next = 0;
                if (OneLineIf(i, hi, depth, next)) return next;
                const std::string mark = s.unknown ? "' " : "";
                Line(depth, mark + "If " + FallsThrough(s) + " Then");
                const Stmt& last = m_s[t - 1];
                if (t - 1 > i && last.kind == Stmt::Kind::Jump && last.target != kNone && last.target > t &&
                    last.target <= hi && (m_loops.empty() || last.target != m_loops.back().exit)) {
                    const size_t e = last.target;
                    Block(i + 1, t - 1, depth + 1);
                    const size_t elseLine = m_lines.size();
                    Line(depth, mark + "Else");
                    Block(t, e, depth + 1);
                    if (!m_collect && !m_cut && !s.unknown) FoldElseIf(elseLine, depth);
                    Line(depth, mark + "End If");
                    return e;
                }
                if (t - 1 > i && last.kind == Stmt::Kind::Jump && FallsTo(t - 1, last.target)) {
                    // A jump over nothing: an empty Else (an empty Case Else after the last Case).
                    Block(i + 1, t - 1, depth + 1);
                    Line(depth, mark + "Else");
                    Line(depth, mark + "End If");
                    return t;
                }
                Block(i + 1, t, depth + 1);
                Line(depth, mark + "End If");
                return t;
            }
            Line(depth, (s.unknown ? "' If " : "If ") + Taken(s) + " Then " + JumpText(t, s.offset));
            return i + 1;
        }
        case Stmt::Kind::Jump:
            if (!FallsTo(i, s.target)) Line(depth, JumpText(s.target, s.offset));
            return i + 1;
        case Stmt::Kind::ForHead:
        case Stmt::Kind::EachHead: {
            const bool each = s.kind == Stmt::Kind::EachHead;
            const size_t x = s.target;
            const Stmt::Kind next = each ? Stmt::Kind::EachNext : Stmt::Kind::ForNext;
            if (!flat && x != kNone && x > i + 1 && x <= hi && m_s[x - 1].kind == next) {
                const std::string mark = s.unknown ? "' " : "";
                Line(depth, mark + (each ? "For Each " : "For ") + s.text);
                Loop(i + 1, x - 1, depth, x, true);
                Line(depth, mark + "Next");
                return x;
            }
            Line(depth, std::string("' ") + (each ? "For Each " : "For ") + s.text + " (its Next is not found)");
            return i + 1;
        }
        case Stmt::Kind::ForNext:
        case Stmt::Kind::EachNext: Line(depth, "' Next (its For is not found)"); return i + 1;
        case Stmt::Kind::Exit:
            if (i != m_end) Line(depth, std::string(m_exit));
            return i + 1;
        case Stmt::Kind::ToLabel:
            if (s.target != kNone) m_labels.insert(s.target);
            Line(depth, s.text + " " + LabelName(s.offset) +
                            (s.target == kNone ? " ' (no statement begins there)" : ""));
            return i + 1;
        case Stmt::Kind::Text: Line(depth, s.text); return i + 1;
        }
        return i + 1;
    }

    void Loop(size_t lo, size_t hi, int depth, size_t exit, bool isFor) {
        m_loops.push_back({exit, isFor});
        Block(lo, hi, depth + 1);
        m_loops.pop_back();
    }

    struct LoopContext {
        size_t exit;
        bool isFor;
    };
    const std::vector<Stmt>& m_s;
    const DecompileLimits& m_limits;
    std::string_view m_exit;  // the statement that leaves the procedure
    bool m_hasLines;
    std::vector<std::vector<size_t>> m_jumpsTo;  // per label: the jumps to it, ascending
    std::vector<bool> m_exitAt;                  // per statement: IsEnd
    std::vector<size_t> m_afterLabels;           // per statement: the first at or after it that is no label
    size_t m_end = kNone;
    bool m_collect = false;
    std::set<size_t> m_labels;
    std::vector<LoopContext> m_loops;
    std::vector<std::string> m_lines;
    size_t m_size = 0;
    bool m_cut = false;
};

// Splits a condition at the top-level occurrences of `separator` (outside parentheses and
// string literals).
std::vector<std::string> SplitTopLevel(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts(1);
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') inString = !inString;
        if (!inString && c == '(') ++depth;
        if (!inString && c == ')') --depth;
        if (!inString && depth == 0 && text.compare(i, separator.size(), separator) == 0) {
            parts.emplace_back();
            i += separator.size() - 1;
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// Whether the text is one parenthesised group: "(a Or b)" is, "(a) Or (b)" is not.
bool Wrapped(const std::string& text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '"') inString = !inString;
        if (inString) continue;
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return false;
    }
    return true;
}

bool HasWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if ((at == 0 || !isName(text[at - 1])) && (end == text.size() || !isName(text[end]))) return true;
    }
    return false;
}

// The Case list a condition on the selector's temporary tests ("V = 1 Or V > 5" gives
// "1, Is > 5"), or empty when the condition is anything else.
std::string CaseList(const std::string& condition, const std::string& temp) {
    std::string list;
    for (const std::string& part : SplitTopLevel(condition, " Or ")) {
        std::string item;
        const std::vector<std::string> range = SplitTopLevel(part, " And ");
        if (range.size() == 2 && range[0].starts_with(temp + " >= ") && range[1].starts_with(temp + " <= ")) {
            item = range[0].substr(temp.size() + 4) + " To " + range[1].substr(temp.size() + 4);
        } else if (range.size() == 1) {
            for (std::string_view op : {" = ", " <> ", " <= ", " >= ", " < ", " > "}) {
                if (!part.starts_with(temp + std::string(op))) continue;
                const std::string value = part.substr(temp.size() + op.size());
                item = op == " = " ? value : "Is" + std::string(op) + value;
                break;
            }
        }
        if (item.empty() || HasWord(item, temp)) return {};
        list += (list.empty() ? "" : ", ") + item;
    }
    return list;
}

}  // namespace

std::string SourceCutNote(const DecompileLimits& limits) {
    return "' (source cut at " + std::to_string(limits.maxTextSize) + " bytes)";
}

std::vector<std::string> StructureLines(const std::vector<Stmt>& stmts, const DecompileLimits& limits,
                                        std::string_view exit, bool hasLines) {
    return Structurer(stmts, limits, exit, hasLines).Write();
}

// Every "var_" name in the lines, in order of offset.
std::set<uint32_t> LocalsIn(const std::vector<std::string>& lines) {
    std::set<uint32_t> offsets;
    for (const std::string& line : lines) {
        for (size_t at = line.find("var_"); at != std::string::npos; at = line.find("var_", at + 4)) {
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_')) continue;
            uint32_t v = 0;
            size_t k = at + 4, digits = 0;
            for (; k < line.size() && std::isxdigit(static_cast<unsigned char>(line[k])) && digits < 8; ++k, ++digits)
                v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(line[k]))
                                                       ? line[k] - '0'
                                                       : std::toupper(static_cast<unsigned char>(line[k])) - 'A' + 10);
            if (digits > 0) offsets.insert(v);
        }
    }
    return offsets;
}

// The compiler writes Select Case as a copy of the selector into a temporary and an
// If/ElseIf chain testing it: such a chain, where nothing else reads the temporary,
// becomes Select Case again. Works on the written lines, whose indentation is the depth.
// declared: the String, Variant and object locals the return frees, which hold the source's
// variables and the Variant copies of Select Case alike; a lone If on one is the source's
// (`ans = MsgBox(...)` then `If ans = vbCancel Then Exit Sub`).
void FoldSelectCase(std::vector<std::string>& lines, std::string_view exit, const std::set<std::string>& declared) {
    const auto depthOf = [](const std::string& line) {
        size_t n = 0;
        while (n < line.size() && line[n] == ' ') ++n;
        return n;
    };
    const std::string indent(kIndent);
    size_t work = kMaxFoldWork;
    for (size_t i = 0; i + 1 < lines.size() && work > 2 * lines.size(); ++i) {
        const size_t d = depthOf(lines[i]);
        const std::string head = lines[i].substr(d);
        if (!head.starts_with("var_")) continue;
        const size_t eq = head.find(" = ");
        if (eq == std::string::npos) continue;
        const std::string temp = head.substr(0, eq), selector = head.substr(eq + 3);
        if (!std::all_of(temp.begin() + 4, temp.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) ||
            HasWord(selector, temp))
            continue;
        const std::string pad = lines[i].substr(0, d);
        if (!lines[i + 1].starts_with(pad + "If ") || !lines[i + 1].ends_with(" Then")) continue;
        // The chain: its If, ElseIf and Else lines at depth d, its bodies deeper.
        std::vector<std::string> out{pad + "Select Case " + selector};
        size_t k = i + 1;
        bool ok = true, closed = false;
        for (; k < lines.size() && ok; ++k) {
            const std::string& line = lines[k];
            const std::string rest = line.substr(std::min(line.size(), pad.size()));
            if (line.starts_with(pad + indent)) {
                out.push_back(indent + line);
            } else if (!line.starts_with(pad) || depthOf(line) != d) {
                ok = false;
            } else if (rest == "End If") {
                closed = true;
                break;
            } else if (rest == "Else") {
                // A last Case with no statements, at the procedure's end: its test jumps
                // to the end when it fails, which is written as the Exit statement.
                const std::string lead = pad + indent + "If Not ", tail = " Then " + std::string(exit);
                if (k + 2 == lines.size() - 1 && lines[k + 2] == pad + "End If" && lines[k + 1].starts_with(lead) &&
                    lines[k + 1].ends_with(tail)) {
                    std::string condition = lines[k + 1].substr(lead.size(), lines[k + 1].size() - lead.size() - tail.size());
                    if (Wrapped(condition)) condition = condition.substr(1, condition.size() - 2);
                    const std::string cases = CaseList(condition, temp);
                    if (!cases.empty()) {
                        out.push_back(pad + indent + "Case " + cases);
                        k += 2;
                        closed = true;
                        break;
                    }
                }
                out.push_back(pad + indent + "Case Else");
            } else {
                const size_t kw = rest.starts_with("If ") ? 3 : rest.starts_with("ElseIf ") ? 7 : 0;
                const std::string cases =
                    kw && rest.ends_with(" Then") ? CaseList(rest.substr(kw, rest.size() - kw - 5), temp) : std::string();
                if (cases.empty() || (kw == 3 && k != i + 1) || (kw == 7 && k == i + 1)) ok = false;
                out.push_back(pad + indent + "Case " + cases);
            }
        }
        // A lone If on a variable nothing else reads becomes a Select Case too: the two
        // compile alike, and the corpus's sources hold more one-Case Selects than such Ifs;
        // not on a declared variable.
        work -= k - i;
        if (!ok || !closed) continue;
        const bool lone = std::count_if(out.begin(), out.end(), [&](const std::string& line) {
                              return line.starts_with(pad + indent + "Case ");
                          }) == 1;  // Case Else counts too
        if (lone && declared.count(temp)) continue;
        // Nothing else may read the temporary.
        work -= lines.size();
        bool usedElsewhere = false;
        for (size_t j = 0; j < lines.size() && !usedElsewhere; ++j)
            usedElsewhere = (j < i || j > k) && HasWord(lines[j], temp);
        for (size_t j = 1; j < out.size() && !usedElsewhere; ++j)
            usedElsewhere = !out[j].starts_with(pad + indent + "Case ") && HasWord(out[j], temp);
        if (usedElsewhere) continue;
        out.push_back(pad + "End Select");
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(k + 1));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), out.begin(), out.end());
        i += out.size() - 1;
    }
}

// A block If around a lone Exit or GoTo becomes the one-line If: the two compile alike,
// and the corpus's sources write such a jump on the If's line thirteen times as often
// (an assignment or a call as often either way).
void FoldOneLineIf(std::vector<std::string>& lines) {
    static constexpr std::string_view kJumps[] = {"Exit Sub", "Exit Function", "Exit Property", "Exit Do", "Exit For",
                                                  "GoTo "};
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        const size_t d = lines[i].find_first_not_of(' ');
        if (d == std::string::npos || !lines[i].ends_with(" Then")) continue;
        const std::string pad = lines[i].substr(0, d);
        if (lines[i].compare(d, 3, "If ") != 0 || lines[i + 2] != pad + "End If") continue;
        const std::string inner = pad + std::string(kIndent);
        const std::string& body = lines[i + 1];
        if (!body.starts_with(inner)) continue;
        const std::string_view statement = std::string_view(body).substr(inner.size());
        if (std::none_of(std::begin(kJumps), std::end(kJumps),
                         [&](std::string_view k) { return statement.starts_with(k); }))
            continue;
        lines[i] += " " + std::string(statement);
        const auto next = lines.begin() + static_cast<std::ptrdiff_t>(i + 1);
        lines.erase(next, next + 2);
    }
}

// The lines inside a With block, which the structure writes at the block's own depth,
// one level deeper.
void IndentWith(std::vector<std::string>& lines) {
    size_t open = 0;
    for (std::string& line : lines) {
        const size_t d = line.find_first_not_of(' ');
        if (d == 0) continue;  // a label
        const std::string_view text = d == std::string::npos ? std::string_view() : std::string_view(line).substr(d);
        if (text == "End With" && open > 0) --open;
        const bool opens = text.starts_with("With ");  // text views line, which the insert moves
        std::string pad;
        for (size_t i = 0; i < open; ++i) pad += kIndent;
        line.insert(0, pad);
        if (opens) ++open;
    }
}

// A Boolean Function's stores of True and False, which the code holds as -1 and 0.
void NameTruthValues(std::vector<std::string>& lines, const std::string& name) {
    for (std::string& line : lines) {
        const size_t d = line.find_first_not_of(' ');
        if (d == std::string::npos || line.compare(d, name.size() + 3, name + " = ") != 0) continue;
        const std::string_view value = std::string_view(line).substr(d + name.size() + 3);
        if (value == "-1" || value == "0")
            line.replace(d + name.size() + 3, std::string::npos, value == "0" ? "False" : "True");
    }
}

}  // namespace qm
