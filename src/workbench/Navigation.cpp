/*
 * Keeps two bounded lists of code-view places. Record pushes onto Back and empties Forward. Back
 * and Forward both run Step, which pops from one list and pushes the current place onto the other.
 * Places hold guarded pointers, so a closed frame leaves a null entry that Step skips and HasPlace
 * ignores.
 */
#include "workbench/Navigation.h"

#include <algorithm>

#include "workbench/CodeView.h"

namespace qm {

void CNavigationHistory::Push(std::deque<Place>& places, const Place& place) {
    if (!place.frame || place.line < 0) return;
    // The same frame and line twice in a row are kept once.
    if (!places.empty() && places.back().frame == place.frame && places.back().line == place.line) return;
    places.push_back(place);
    // A 101st place drops the oldest, keeping kMaxPlaces.
    if (places.size() > kMaxPlaces) places.pop_front();
}

void CNavigationHistory::Record(const Place& place) {
    // Checked here as well as in Push so that an invalid place also leaves the Forward list
    // untouched.
    if (!place.frame || place.line < 0) return;
    Push(m_back, place);
    m_forward.clear();
}

bool CNavigationHistory::HasPlace(const std::deque<Place>& places) {
    return std::any_of(places.begin(), places.end(), [](const Place& p) { return !p.frame.isNull(); });
}

std::optional<CNavigationHistory::Place> CNavigationHistory::Step(std::deque<Place>& from, std::deque<Place>& to,
                                                                  const Place& current) {
    while (!from.empty()) {
        Place place = from.back();
        from.pop_back();
        if (!place.frame) continue;
        // Where the view already stands is no step.
        if (place.frame == current.frame && place.line == current.line) continue;
        // Push drops a current with no frame or line, so a step from no active view still returns
        // the place but records nothing to return to.
        Push(to, current);
        return place;
    }
    return std::nullopt;
}

std::optional<CNavigationHistory::Place> CNavigationHistory::Back(const Place& current) {
    return Step(m_back, m_forward, current);
}

std::optional<CNavigationHistory::Place> CNavigationHistory::Forward(const Place& current) {
    return Step(m_forward, m_back, current);
}

void CNavigationHistory::Clear() {
    m_back.clear();
    m_forward.clear();
}

}  // namespace qm
