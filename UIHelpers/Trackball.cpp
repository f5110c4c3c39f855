/*
 * A camera driven by window input: key handlers set the walk axes, button handlers keep a bit per
 * dragging button and the press point, and motion turns cursor deltas, scaled by the size from
 * reshape, into rotation or translation. walk moves the eye from the keys each step, and
 * viewMatrix builds the view either orbiting m_Center or from the eye. Until reshape gives a
 * nonzero size, drags move nothing.
 */
#include "UIHelpers/Trackball.h"

#include <cmath>

namespace Quarn {
namespace UIHelpers {

using Math::Matrix4x4;
using Math::Quaternion;
using Math::Vector3f;

void Trackball::reshape(unsigned width, unsigned height) {
    m_Width = width;
    m_Height = height;
}

void Trackball::keyPressed(unsigned char key) {
    if (key == 'w')
        m_Forward = 1.0f;
    else if (key == 's')
        m_Forward = -1.0f;
    else if (key == 'a')
        m_Strafe = -1.0f;
    else if (key == 'd')
        m_Strafe = 1.0f;
}

void Trackball::keyUnpressed(unsigned char key) {
    if (key == 'w' || key == 's')
        m_Forward = 0.0f;
    else if (key == 'a' || key == 'd')
        m_Strafe = 0.0f;
}

void Trackball::buttonPressed(int x, int y, int button) {
    m_LastX = static_cast<unsigned>(x);
    m_LastY = static_cast<unsigned>(y);
    // Buttons are kept as bits, so with two held, releasing one leaves the other still dragging.
    m_DragButtons |= static_cast<unsigned>(button);
}

void Trackball::buttonReleased(int button) {
    m_DragButtons &= ~static_cast<unsigned>(button);
}

void Trackball::motion(int x, int y) {
    // The last position is updated even when no drag applies, so a locked or idle cursor never
    // builds up a jump for the next drag.
    int dx = x - static_cast<int>(m_LastX), dy = y - static_cast<int>(m_LastY);
    m_LastX = static_cast<unsigned>(x);
    m_LastY = static_cast<unsigned>(y);
    // Also guards the divisions below against a zero window size.
    if (m_Locked || m_DragButtons == 0 || m_Width == 0 || m_Height == 0)
        return;
    float fx = static_cast<float>(dx) / static_cast<float>(m_Width);
    float fy = static_cast<float>(dy) / static_cast<float>(m_Height);
    // The left bit wins when several are set: with 1 and 4 held, only the rotation applies.
    if (m_DragButtons & 1) {
        // Half a turn per window width about the view's vertical axis, the same per height
        // about its horizontal axis; applied in camera space, before the current rotation.
        Quaternion yaw = Quaternion::fromAxisAngle(Vector3f(0, 1, 0), fx * 3.14159265f);
        Quaternion pitch = Quaternion::fromAxisAngle(Vector3f(1, 0, 0), fy * 3.14159265f);
        // Renormalizing stops rounding drift from piling up over many drag steps.
        m_Orientation = (pitch * yaw * m_Orientation).normalized();
    } else if (m_DragButtons & 4) {
        // A drag across the whole window width moves the translation 4 units along x.
        m_Translation += Vector3f(fx, -fy, 0) * 4.0f;
    } else if (m_DragButtons & 2) {
        m_Translation += Vector3f(0, 0, fy * 4.0f);
    }
}

void Trackball::walk(float elapsed) {
    if (!m_WalkMode)
        return;
    // Example: speed 20, 16 ms elapsed, forward 1 gives 20 * 16 * 0.0001 = 0.032 units along -z in
    // camera space.
    Vector3f d = Vector3f(m_Strafe, 0.0f, -m_Forward) * (m_WalkSpeed * elapsed * 0.0001f);
    // From camera to world coordinates: the inverse rotation.
    m_Translation += m_Orientation.conjugate().rotate(d);
}

Matrix4x4 Trackball::viewMatrix() const {
    Matrix4x4 r = Matrix4x4::rotation(m_Orientation);
    if (m_WalkMode)
        return r * Matrix4x4::translation(-m_Translation);
    return Matrix4x4::translation(m_Translation) * Matrix4x4::translation(m_Center) * r *
           Matrix4x4::translation(-m_Center);
}

void Trackball::setWalkMode(bool on) {
    if (on == m_WalkMode)
        return;
    if (on) {
        // The eye: where the view matrix sends the origin from.
        m_Translation = viewMatrix().inverse().transformPoint(Vector3f(0, 0, 0));
    } else {
        Matrix4x4 r = Matrix4x4::rotation(m_Orientation);
        // Solves T(t') * T(p) * R * T(-p) = R * T(-t) for the orbit translation, giving t' = -R t
        // - p + R p, so the view does not jump.
        m_Translation = -r.transformVector(m_Translation) - m_Center + r.transformVector(m_Center);
    }
    m_WalkMode = on;
}

} // namespace UIHelpers
} // namespace Quarn
