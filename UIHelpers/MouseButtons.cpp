#include "UIHelpers/MouseButtons.h"

namespace Quarn {
namespace UIHelpers {

MouseButtons::Event MouseButtons::update(bool left, bool right, bool middle) {
    static const int s_Codes[3] = {1, 2, 4};
    const bool now[3] = {left, middle, right};
    // Left and right held together stand for the middle button alone; which button is
    // reported uses that reading, while changes are found on the buttons themselves.
    const bool seen[3] = {left && !right, middle || (left && right), right && !left};
    Event event;
    for (int i = 0; i < 3; ++i)
        if (now[i] && !m_Down[i])
            event.flags |= 1;
    if (event.flags & 1)
        for (int i = 2; i >= 0; --i)
            if (seen[i])
                event.code = s_Codes[i];
    for (int i = 0; i < 3; ++i)
        if (m_Down[i] && !now[i]) {
            event.flags |= 2;
            event.code = s_Codes[i];
        }
    for (int i = 0; i < 3; ++i)
        m_Down[i] = now[i];
    return event;
}

} // namespace UIHelpers
} // namespace Quarn
