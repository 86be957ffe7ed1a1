/*
 * Resolves an object name and a control name to a position in program.m_forms. SplitIndex
 * separates an optional "(Index)" suffix from the control name, and FindControl looks for the
 * first decoded form whose own record bears the object's name, then searches that form's records
 * for the control. Stored names are read back through ControlRecordName, cut at their first zero
 * byte and converted to UTF-8 before they are compared.
 */
#include "forms/ControlLookup.h"

#include <charconv>
#include <string>

#include "forms/FormDecoder.h"
#include "model/VBProgram.h"

namespace qm {

namespace {

// Lengths must match. Only 'A' to 'Z' are folded, so bytes outside ASCII must match exactly:
// "Text1" equals "TEXT1" but not "Text1 ".
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Splits "Name(Index)"; false when the text has a malformed index part.
bool SplitIndex(std::string_view text, std::string_view& name, bool& hasIndex, unsigned& index) {
    hasIndex = false;
    name = text;
    // With no closing parenthesis, the whole text is the name and no index is asked for: "Cmd"
    // gives the name "Cmd" with hasIndex false.
    if (text.empty() || text.back() != ')') return true;
    const size_t open = text.find('(');
    // The first '(' is taken, so "A(1)(2)" leaves the digits "1)(2", which from_chars does not
    // consume whole. An empty name before '(' is malformed.
    if (open == std::string_view::npos || open == 0) return false;
    // The digits lie between '(' and the final ')'. For "Cmd(12)", open is 3 and the digits are
    // "12".
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Rejects "Cmd()", signs, spaces and values that overflow unsigned. On failure, name keeps the
    // whole text.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
    name = text.substr(0, open);
    hasIndex = true;
    return true;
}

}  // namespace

ControlLookupResult FindControl(const CVBProgram& program, std::string_view objectName,
                                std::string_view controlName, ControlPosition& position) {
    const ByteSpan bytes = program.FileCopy();
    std::string_view name;
    bool hasIndex = false;
    unsigned index = 0;
    // A malformed index is held back, so that an unknown object still reports NoObject before the
    // bad index counts.
    const bool wellFormed = SplitIndex(controlName, name, hasIndex, index);
    // A name that gave its room to a longer text ends in zero bytes, which are not part of it.
    auto nameOf = [&](const ControlRecord& record) {
        const std::string_view stored = ControlRecordName(bytes, record);
        return program.ToUtf8(stored.substr(0, stored.find('\0')));
    };
    // Only the first form whose object name matches is searched; other forms with the same name
    // are never reached.
    for (size_t f = 0; f < program.m_forms.size(); ++f) {
        const ControlList& form = program.m_forms[f];
        if (form.empty() || !SameName(nameOf(form.front()), objectName)) continue;
        position = {f, 0};
        if (!wellFormed) return ControlLookupResult::NoControl;
        bool arrayNamed = false;
        for (size_t c = 0; c < form.size(); ++c) {
            if (form[c].empty() || !SameName(nameOf(form[c]), name)) continue;
            const uint32_t key = form[c].front().key;
            // An entry is passed over when its array membership differs from whether an index was
            // typed. A stored array member seen this way makes the result IndexRequired, unless a
            // later record matches.
            if (KeyIsArrayMember(key) != hasIndex) {
                arrayNamed = arrayNamed || KeyIsArrayMember(key);
                continue;
            }
            if (hasIndex && KeyArrayIndex(key) != index) continue;
            position = {f, c};
            return ControlLookupResult::Found;
        }
        return arrayNamed ? ControlLookupResult::IndexRequired : ControlLookupResult::NoControl;
    }
    return ControlLookupResult::NoObject;
}

}  // namespace qm
