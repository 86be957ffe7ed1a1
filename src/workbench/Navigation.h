// Back and Forward over the jumps of the code views (a procedure chosen, a reference
// followed, a line found, a caller or a string's use opened): each jump leaves the place
// it left, the code frame and its current line, on the Back list.
#pragma once

#include <QPointer>
#include <deque>
#include <optional>

namespace qm {

class CEventFrame;

class CNavigationHistory {
public:
    struct Place {
        QPointer<CEventFrame> frame;
        int line = -1;
    };
    // Each list keeps this many places; older ones are dropped.
    static constexpr size_t kMaxPlaces = 100;

    // A jump leaves place: it goes on the Back list and the Forward list empties. A place
    // of no frame or no line is no place to come back to.
    void Record(const Place& place);
    // The place to go back (forward) to from current, which goes on the other list;
    // places of closed frames are passed over. Nothing when there is none.
    std::optional<Place> Back(const Place& current);
    std::optional<Place> Forward(const Place& current);
    bool CanGoBack() const { return HasPlace(m_back); }
    bool CanGoForward() const { return HasPlace(m_forward); }
    void Clear();

private:
    static bool HasPlace(const std::deque<Place>& places);
    static std::optional<Place> Step(std::deque<Place>& from, std::deque<Place>& to, const Place& current);
    static void Push(std::deque<Place>& places, const Place& place);

    std::deque<Place> m_back, m_forward;
};

}  // namespace qm
