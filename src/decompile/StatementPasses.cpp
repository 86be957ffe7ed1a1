#include "decompile/StatementPasses.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qm {

bool JumpsTo(const Stmt& s) {
    return s.kind != Stmt::Kind::Text && s.kind != Stmt::Kind::Label && s.kind != Stmt::Kind::Exit;
}

// A Case with several values compiles to one test per value: each but the last jumps to
// the Case's statements when it holds, the last jumps past them when it fails. Such a run
// becomes one test of the values joined with Or (the form a Case list folds from).
void JoinCaseLists(std::vector<Stmt>& stmts) {
    std::map<uint32_t, size_t> jumpsTo;  // code offset: how many statements jump there
    for (const Stmt& st : stmts)
        if (JumpsTo(st)) ++jumpsTo[st.offset];
    std::vector<Stmt> out;
    out.reserve(stmts.size());
    for (size_t i = 0; i < stmts.size();) {
        size_t k = i;
        while (k < stmts.size() && stmts[k].kind == Stmt::Kind::CondJump && stmts[k].whenTrue &&
               stmts[k].offset == stmts[i].offset)
            ++k;
        const size_t last = k;  // the test that jumps past the statements
        const bool joins = k > i && last + 1 < stmts.size() && stmts[last].kind == Stmt::Kind::CondJump &&
                           !stmts[last].whenTrue && stmts[last + 1].kind == Stmt::Kind::Label &&
                           stmts[last + 1].offset == stmts[i].offset && jumpsTo[stmts[i].offset] == last - i &&
                           std::none_of(stmts.begin() + static_cast<std::ptrdiff_t>(i),
                                        stmts.begin() + static_cast<std::ptrdiff_t>(last + 1),
                                        [](const Stmt& st) { return st.text == "?"; });
        if (!joins) {
            out.push_back(std::move(stmts[i]));
            ++i;
            continue;
        }
        Stmt joined = stmts[last];
        joined.text.clear();
        for (size_t j = i; j <= last; ++j) {
            const Stmt& test = stmts[j];
            joined.text += (j > i ? " Or " : "") + (test.prec <= kPrecOr ? "(" + test.text + ")" : test.text);
        }
        joined.prec = kPrecOr;
        out.push_back(std::move(joined));
        i = last + 2;  // the Label only these tests jumped to goes
    }
    stmts = std::move(out);
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t FindWord(const std::string& text, const std::string& name, size_t from) {
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !(IsNameChar(text[at - 1]) || text[at - 1] == '.')) &&
            (end == text.size() || !IsNameChar(text[end])))
            return at;
    }
    return std::string::npos;
}
std::map<std::string, size_t> LocalNameUses(const std::vector<Stmt>& stmts) {
    std::map<std::string, size_t> uses;
    for (const Stmt& st : stmts)
        for (size_t at = st.text.find("var_"); at != std::string::npos; at = st.text.find("var_", at + 1)) {
            if (at > 0 && (IsNameChar(st.text[at - 1]) || st.text[at - 1] == '.')) continue;
            size_t end = at + 4;
            while (end < st.text.size() && IsNameChar(st.text[end])) ++end;
            ++uses[st.text.substr(at, end - at)];
        }
    return uses;
}

// A literal passed to a ByRef parameter is stored in a frame slot first, whose reference
// the call takes (LitStr; FStStrCopy var_A4; FLdRfVar var_A4; ... call): where the slot is
// written only there, by a literal of its type, and read only as an argument of the next
// call (a statement or a test), the call takes the literal as the source writes it
// ("proc_X a, 0"). A local the source reads again is read elsewhere, and stays.
void InlineByRefLiterals(std::vector<Stmt>& stmts, const std::map<int32_t, ValueType>& localTypes, size_t& work) {
    const auto isLiteral = [](std::string_view text, ValueType type) {
        if (type == ValueType::String) {  // one literal, its quotes doubled inside
            if (text == "vbNullString") return true;
            if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
            text = text.substr(1, text.size() - 2);
            for (size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', q + 2))
                if (q + 1 == text.size() || text[q + 1] != '"') return false;
            return true;
        }
        if (text.starts_with('-')) text.remove_prefix(1);
        return type != ValueType::Variant && type != ValueType::Object && !text.empty() && text.size() <= 24 &&
               std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    };
    if (stmts.size() > work) return;
    work -= stmts.size();
    std::map<std::string, size_t> uses = LocalNameUses(stmts);
    // Each store of such a literal with the call after it; a slot the compiler reuses for
    // several calls has several.
    struct Pass {
        size_t store, call;
        std::string literal;
    };
    std::map<std::string, std::vector<Pass>> passes;
    for (size_t i = 0; i < stmts.size(); ++i) {
        const Stmt& store = stmts[i];
        const size_t eq = store.text.find(" = ");
        if (store.kind != Stmt::Kind::Text || !store.text.starts_with("var_") || eq == std::string::npos) continue;
        const std::string name = store.text.substr(0, eq);
        const std::string literal = store.text.substr(eq + 3);
        uint32_t slot = 0;
        if (std::from_chars(name.data() + 4, name.data() + name.size(), slot, 16).ptr != name.data() + name.size() ||
            slot > 0x8000)
            continue;
        const auto type = localTypes.find(-static_cast<int32_t>(slot));
        if (type == localTypes.end() || !isLiteral(literal, type->second)) continue;
        // The call follows the stores of its other literals, a call's few.
        size_t j = i + 1;
        const size_t last = std::min(stmts.size(), i + 1 + kMaxLiteralRun);
        while (j < last && stmts[j].kind == Stmt::Kind::Text && stmts[j].text.starts_with("var_") &&
               FindWord(stmts[j].text, name, 0) == std::string::npos && stmts[j].text.find(" = ") != std::string::npos)
            ++j;
        if (j == last || (stmts[j].kind != Stmt::Kind::Text && stmts[j].kind != Stmt::Kind::CondJump)) continue;
        const std::string& call = stmts[j].text;
        const size_t at = FindWord(call, name, 0);
        if (at == std::string::npos || FindWord(call, name, at + 1) != std::string::npos) continue;
        const size_t end = at + name.size();
        const bool before = call.compare(at >= 2 ? at - 2 : 0, 2, ", ") == 0 || (at > 0 && call[at - 1] == '(') ||
                            (at > 0 && call[at - 1] == ' ' && call.find_first_of(" =(") == at - 1);
        const bool after = end == call.size() || call[end] == ',' || call[end] == ')';
        if (before && after) passes[name].push_back({i, j, literal});
    }
    // Only a slot named nowhere else: each value it holds is read by its call alone.
    std::vector<bool> gone(stmts.size());
    for (const auto& [name, list] : passes) {
        if (uses[name] != 2 * list.size()) continue;
        for (const Pass& pass : list) {
            std::string& call = stmts[pass.call].text;
            call.replace(FindWord(call, name, 0), name.size(), pass.literal);
            gone[pass.store] = true;
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < stmts.size(); ++i) {
        if (gone[i]) continue;
        if (kept != i) stmts[kept] = std::move(stmts[i]);
        ++kept;
    }
    stmts.resize(kept);
}

// A call of a procedure that takes a ParamArray builds the array of its arguments in a
// frame slot: ReDim v(n), a store of each element in order, the call taking v, Erase v.
// Where the slot is named nowhere else, the call takes the arguments as the source writes
// them (`proc_X 1, "a"`) and the array's statements go.
void PackParamArrays(std::vector<Stmt>& stmts, size_t& work) {
    if (stmts.size() > work) return;
    work -= stmts.size();
    std::map<std::string, size_t> uses = LocalNameUses(stmts);
    std::vector<bool> gone(stmts.size());
    const auto text = [&stmts](size_t i) -> const std::string* {
        return i < stmts.size() && stmts[i].kind == Stmt::Kind::Text ? &stmts[i].text : nullptr;
    };
    constexpr std::string_view kRedim = "ReDim ";
    for (size_t i = 0; i < stmts.size(); ++i) {
        const std::string* head = text(i);
        if (!head || !head->starts_with(kRedim) || !head->ends_with(")")) continue;
        const size_t open = head->find('(');
        const std::string name = head->substr(kRedim.size(), open - kRedim.size());
        size_t upper = 0;
        const char* end = head->data() + head->size() - 1;
        if (open == std::string::npos || !name.starts_with("var_") ||
            std::from_chars(head->data() + open + 1, end, upper).ptr != end || upper >= kMaxLiteralRun)
            continue;
        // The elements in order; statements that evaluate an element's value (a literal
        // stored for passing by reference) may come between, and stay.
        std::string list;
        std::vector<size_t> stores;
        size_t k = i + 1;
        const size_t last = std::min(stmts.size(), i + 2 + 2 * kMaxLiteralRun);
        for (; k < last && text(k); ++k) {
            const std::string prefix = name + "(" + std::to_string(stores.size()) + ") = ";
            if (stmts[k].text.starts_with(prefix)) {
                list += (stores.empty() ? "" : ", ") + stmts[k].text.substr(prefix.size());
                stores.push_back(k);
            } else if (stores.size() > upper || FindWord(stmts[k].text, name) != std::string::npos) {
                break;
            }
        }
        const std::string* call = text(k);
        const std::string* erase = text(k + 1);
        if (stores.size() != upper + 1 || !call || !erase || *erase != "Erase " + name || uses[name] != upper + 4)
            continue;
        const size_t at = FindWord(*call, name);
        if (at == std::string::npos) continue;
        stmts[k].text.replace(at, name.size(), list);
        gone[i] = gone[k + 1] = true;
        for (size_t g : stores) gone[g] = true;
        i = k + 1;
    }
    size_t kept = 0;
    for (size_t i = 0; i < stmts.size(); ++i) {
        if (gone[i]) continue;
        if (kept != i) stmts[kept] = std::move(stmts[i]);
        ++kept;
    }
    stmts.resize(kept);
}

// A call's result stored in a local that no other statement names was discarded by the
// source (`FindName s, -1`, not `var_AC = FindName(s, -1)`): the slot is the compiler's.
void DropDiscardedResults(std::vector<Stmt>& stmts) {
    const auto target = [](const Stmt& st) {
        const std::string_view text = st.text.starts_with("' ") ? std::string_view(st.text).substr(2) : st.text;
        return std::string(text.substr(0, text.find(" = ")));
    };
    std::map<std::string, size_t> results;  // local: the discarded results stored there
    for (const Stmt& st : stmts)
        if (!st.discarded.empty()) ++results[target(st)];
    if (results.empty()) return;
    const std::map<std::string, size_t> uses = LocalNameUses(stmts);
    for (Stmt& st : stmts) {
        if (st.discarded.empty()) continue;
        const std::string name = target(st);
        const auto used = uses.find(name);
        if (name.starts_with("var_") && used != uses.end() && used->second == results[name]) st.text = st.discarded;
    }
}

}  // namespace qm
