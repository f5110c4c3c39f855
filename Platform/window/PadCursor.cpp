/*
 * Keeps the stick-driven cursor as doubles, so that sub-pixel steps from a slow stick add up over
 * frames; x and y round it only when read.
 */
#include "Platform/window/PadCursor.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Platform {

namespace {

double clampTo(double value, int size) {
    // setPicture keeps size at 1 or more, so the range 0 .. size - 1 is never empty.
    return std::min(std::max(value, 0.0), static_cast<double>(size - 1));
}

/// How far the stick is pushed along its direction; a square pad's corners reach past full
/// deflection and count as full.
double magnitude(int stickX, int stickY) {
    return std::hypot(static_cast<double>(stickX), static_cast<double>(stickY));
}

} // namespace

void PadCursor::setPicture(int width, int height) {
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
    // The centre of the pixel range: a width of 640 gives 319.5, which x() rounds to 320.
    m_X = (m_Width - 1) / 2.0;
    m_Y = (m_Height - 1) / 2.0;
}

void PadCursor::setDeadZone(int deadZone) {
    // Kept below full deflection so that the divisor in speed, s_FullDeflection - m_DeadZone,
    // stays at least 1.
    m_DeadZone = std::min(std::max(deadZone, 0), s_FullDeflection - 1);
}

bool PadCursor::deflected(int stickX, int stickY) const {
    return magnitude(stickX, stickY) > m_DeadZone;
}

double PadCursor::speed(int stickX, int stickY) const {
    if (!deflected(stickX, stickY))
        return 0.0;
    // With the default dead zone of 8000, a stick at 20383 on one axis gives 12383 / 24767 ≈ 0.5,
    // so a picture 640 wide moves at 640 × 0.25 = 160 pixels per second.
    const double past = (magnitude(stickX, stickY) - m_DeadZone) / (s_FullDeflection - m_DeadZone);
    const double fraction = std::min(past, 1.0);
    return m_Width * fraction * fraction;
}

void PadCursor::follow(int x, int y) {
    m_X = clampTo(x, m_Width);
    m_Y = clampTo(y, m_Height);
}

bool PadCursor::step(int stickX, int stickY, double elapsedMs) {
    if (!deflected(stickX, stickY))
        return false;
    // A negative time counts as 0, and a 250 ms frame moves as far as a 100 ms one.
    const double seconds = std::min(std::max(elapsedMs, 0.0), s_LongestFrameMs) / 1000.0;
    const double distance = speed(stickX, stickY) * seconds;
    // Dividing by the length turns the stick into a unit direction; deflected means length > dead
    // zone ≥ 0, so it is never zero.
    const double length = magnitude(stickX, stickY);
    m_X = clampTo(m_X + distance * stickX / length, m_Width);
    m_Y = clampTo(m_Y + distance * stickY / length, m_Height);
    return true;
}

int PadCursor::x() const {
    return static_cast<int>(std::lround(m_X));
}

int PadCursor::y() const {
    return static_cast<int>(std::lround(m_Y));
}

} // namespace Platform
} // namespace Quarn
