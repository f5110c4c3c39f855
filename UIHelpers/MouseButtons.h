#pragma once

namespace Quarn {
namespace UIHelpers {

/// Turns successive mouse states into the shell's button events: code left 1, middle 2,
/// right 4 (left and right held together count as the middle button alone); flags 1 when a
/// button held now was up before (code: the first held, in the order left, middle, right),
/// plus 2 for each button released (code: the released one, the last in that order wins).
class MouseButtons {
public:
    /// One button event; flags 0 means nothing changed.
    struct Event {
        int code = 0;
        int flags = 0;
    };
    /// Feeds the state of one mouse event and returns its button event; the state is then
    /// remembered for the next call.
    Event update(bool left, bool right, bool middle);

private:
    bool m_Down[3] = {false, false, false}; // left, middle, right
};

} // namespace UIHelpers
} // namespace Quarn
