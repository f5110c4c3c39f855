#pragma once

namespace Quarn {
namespace Platform {

/// The cursor a gamepad's stick moves over the game's picture, in back-buffer pixels. A stick
/// inside the dead zone is at rest and moves nothing, so a pad lying on the table never takes
/// the cursor from the mouse. Beyond it the speed grows with the square of the deflection
/// past the dead zone, from a crawl that allows fine aiming to one picture width per second
/// at full deflection. The mouse takes the cursor back by moving: the stick then goes on from
/// where the mouse left it.
class PadCursor {
public:
    /// A stick axis's full deflection, as SDL reports it.
    static constexpr int s_FullDeflection = 32767;
    /// The dead zone SDL suggests for a stick, of s_FullDeflection.
    static constexpr int s_DefaultDeadZone = 8000;
    /// A frame longer than this moves the cursor as far as this would, so that a stall (a
    /// slow level build, a dragged window) does not fling it across the picture.
    static constexpr double s_LongestFrameMs = 100.0;

    /// The picture the cursor moves over, width x height back-buffer pixels (at least 1 x 1);
    /// the cursor starts at its centre.
    void setPicture(int width, int height);
    /// The deflection (along any direction) below which the stick rests; clamped to
    /// 0 .. s_FullDeflection - 1.
    void setDeadZone(int deadZone);
    int deadZone() const { return m_DeadZone; }

    /// The cursor's speed in back-buffer pixels per second for a stick at (stickX, stickY)
    /// (each -32768 .. 32767): 0 up to the dead zone, then the picture's width times the square
    /// of how far past the dead zone the stick is, as a fraction of the way to full deflection.
    double speed(int stickX, int stickY) const;
    /// True when the stick at (stickX, stickY) lies beyond the dead zone.
    bool deflected(int stickX, int stickY) const;

    /// The mouse is at (x, y): the stick goes on from there (clamped to the picture).
    void follow(int x, int y);
    /// One frame of `elapsedMs` with the stick at (stickX, stickY). A resting stick moves
    /// nothing and gives false; a deflected one moves the cursor, kept on the picture, and
    /// gives true, even when the cursor is pressed against an edge.
    bool step(int stickX, int stickY, double elapsedMs);

    /// The cursor in back-buffer pixels, 0 .. width - 1 and 0 .. height - 1.
    int x() const;
    int y() const;

private:
    double m_X = 0.0, m_Y = 0.0;
    int m_Width = 1, m_Height = 1;
    int m_DeadZone = s_DefaultDeadZone;
};

} // namespace Platform
} // namespace Quarn
