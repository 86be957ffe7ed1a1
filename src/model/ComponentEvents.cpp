/*
 * Parses event signatures of known component classes into a name and typed parameters, and writes
 * parameter lists back as text. KnownComponentEvents builds a map from kComponentEventRows on its
 * first call through ParseEventSignature, then returns a class's list or null. ParameterList
 * writes "ByVal x As T" items joined by commas, the inverse of the parameter parsing.
 */
#include "model/ComponentEvents.h"

#include <map>

namespace qm {

namespace {

// Only spaces are trimmed; tabs stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string ParameterList(const std::vector<ComponentEventParam>& params) {
    std::string text;
    for (const ComponentEventParam& p : params) {
        if (!text.empty()) text += ", ";
        if (p.byVal) text += "ByVal ";
        text += p.name + " As " + p.type;
    }
    return text;
}

// Only slot 0 has a name, GotFocus.
std::string_view ExtenderEventName(uint32_t slot) { return slot == 0 ? "GotFocus" : std::string_view(); }

// Slot 3 gives "Event3".
std::string SlotEventName(uint32_t slot) { return "Event" + std::to_string(slot); }

bool ParseEventSignature(std::string_view text, ComponentEvent& event) {
    const size_t open = text.find('(');
    if (open == std::string_view::npos || text.empty() || text.back() != ')') return false;
    event.name = Trim(text.substr(0, open));
    event.params.clear();
    // The text between the first '(' and the final ')'.
    std::string_view rest = text.substr(open + 1, text.size() - open - 2);
    // A blank list, as in "Click()", gives no parameters.
    while (!Trim(rest).empty()) {
        const size_t comma = rest.find(',');
        std::string_view part = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        ComponentEventParam p;
        if (part.starts_with("ByVal ")) {
            p.byVal = true;
            part = Trim(part.substr(6));
        }
        const size_t as = part.find(" As ");
        // One part without " As " rejects the whole signature.
        if (as == std::string_view::npos) return false;
        p.name = Trim(part.substr(0, as));
        p.type = Trim(part.substr(as + 4));
        event.params.push_back(std::move(p));
    }
    return true;  // an event whose name could not be read still holds its slot
}

const std::vector<ComponentEvent>* KnownComponentEvents(std::string_view libraryClass) {
    // Read once: the table is small, and every open of a program looks classes up in it.
    static const std::map<std::string, std::vector<ComponentEvent>, std::less<>> kTable = [] {
        std::map<std::string, std::vector<ComponentEvent>, std::less<>> table;
        for (const ComponentEventRow& row : kComponentEventRows) {
            // A class gets an entry even when none of its signatures parse, so it returns an empty
            // list rather than null; rows with the same class add to one list.
            std::vector<ComponentEvent>& events = table[std::string(row.libraryClass)];
            for (std::string_view text : row.events) {
                ComponentEvent e;
                if (ParseEventSignature(text, e)) events.push_back(std::move(e));
            }
        }
        return table;
    }();
    const auto it = kTable.find(libraryClass);
    return it == kTable.end() ? nullptr : &it->second;
}

}  // namespace qm
