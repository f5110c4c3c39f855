#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "game/AimLine.h"

#include <cstdint>

// Aiming: every frame a throw line runs from a grip point carried by the running figure's
// head bone towards the cursor; a click throws the figure the opposite way, like a sling.
// Written by the render thread under worldMutex (the cursor alone without it).

/// The cursor in window pixels, origin top left (written by onMouseMotion, no lock).
extern std::uint32_t mouseX, mouseY;
/// The start of the throw line: a bind-pose point of the head carried by its bone.
extern Quarn::Math::Vector3f gripPoint;
/// The end of the throw line in the world, towards the cursor.
extern Quarn::Math::Vector3f throwLineEnd;
/// The grip's and the cursor's screen positions in normalised device coordinates. The throw
/// line is shown between them; each frame pulls the cursor's one in to the line's longest
/// length (cutThrowLine).
extern Quarn::Math::Vector2f gripScreenPosition;
extern Quarn::Math::Vector2f cursorScreenPosition;
/// The throw line with its sideways part cut to a quarter; the throw pushes against it.
extern Quarn::Math::Vector3f aimVector;

/// Index of the bone that carries the grip point, and that point in the bind pose.
constexpr int s_GripBone = 13;
extern const Quarn::Math::Vector3f s_GripBindPoint;

/// The line from `grip` towards `cursor`, cut to s_ThrowLineMaxLength; not visible when the
/// two are closer than 1e-9.
AimLine aimLineBetween(const Quarn::Math::Vector2f& grip, const Quarn::Math::Vector2f& cursor);

/// The frame's throw line (call with worldMutex held): while playing, the line from the grip's
/// to the cursor's screen position, whose cut end becomes the cursor's screen position; none in
/// any other phase.
AimLine cutThrowLine();

/// Longest throw push; a longer pull is cut to it.
constexpr float s_MaxThrowPush = 0.007f;

/// The camera projection the aim is computed with (the same the scene is drawn with) for a window of the
/// given aspect (width / height): right-handed, 60 degrees vertically, near 0.01, far 20, depth in [0, 1].
Quarn::Math::Matrix4x4 aimProjection(float aspect);

/// The aim for one frame. viewProj is projection * view, grip the grip point in the world,
/// (x, y) the cursor in pixels of a width x height window. Sets gripPoint, throwLineEnd,
/// both screen positions and aimVector. The grip's screen position divides by the third
/// clip coordinate, which matches the cursor's depth-one far-plane point the line is aimed
/// through.
void computeAim(const Quarn::Math::Matrix4x4& viewProj, const Quarn::Math::Vector3f& grip, float x, float y,
                float width, float height);

/// The push of a throw along aim: -0.02 * aim, cut to length s_MaxThrowPush.
Quarn::Math::Vector3f throwVectorFor(const Quarn::Math::Vector3f& aim);
