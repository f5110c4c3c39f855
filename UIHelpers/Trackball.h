#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector.h"

namespace Quarn {
namespace UIHelpers {

/// The camera of the shell: an orientation and a translation, either orbiting a rotation
/// centre or (walk mode) moved from the keyboard with the eye at the translation.
struct Trackball {
    Math::Quaternion m_Orientation;        ///< identity at load
    Math::Vector3f m_Translation{0, 0, 0}; ///< t; the eye position in walk mode
    Math::Vector3f m_Center{0, 0, 0};      ///< p, the rotation centre
    unsigned m_Width = 0, m_Height = 0;    ///< window size
    unsigned m_LastX = 0, m_LastY = 0;     ///< last cursor position of a drag
    unsigned m_DragButtons = 0;            ///< bits of the buttons dragging (1, 2, 4)
    bool m_WalkMode = false;
    float m_Forward = 0.0f; ///< -1, 0 or 1
    float m_Strafe = 0.0f;  ///< -1, 0 or 1
    float m_WalkSpeed = 1.0f;
    bool m_Locked = false; ///< while set, drags do not move the camera

    /// Window size, for drag scaling.
    void reshape(unsigned width, unsigned height);
    /// Walk keys: on key down 'w' forward 1, 's' -1, 'a' strafe -1, 'd' 1; on key up 'w'/'s'
    /// stop forward motion and 'a'/'d' stop strafing.
    void keyPressed(unsigned char key);
    void keyUnpressed(unsigned char key);
    /// Drag bookkeeping: a press remembers the cursor and sets the button's drag bit; a
    /// release clears it.
    void buttonPressed(int x, int y, int button);
    void buttonReleased(int button);
    /// Motion: while a button drags and the camera is not locked, left rotates about the
    /// centre, right pans, middle moves along the view axis.
    void motion(int x, int y);
    /// Walk step of `elapsed` ms (walk mode only): moves t by (strafe, 0, -forward) *
    /// speed * elapsed * 0.0001 in camera coordinates.
    void walk(float elapsed);

    /// Walk mode: R * T(-t); otherwise T(t) * T(p) * R * T(-p).
    Math::Matrix4x4 viewMatrix() const;
    /// Switches mode keeping the view matrix unchanged; the same mode changes nothing.
    void setWalkMode(bool on);
};

} // namespace UIHelpers
} // namespace Quarn
