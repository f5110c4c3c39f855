#pragma once

#include "Math/Vector.h"

#include <cstdint>

class LevelFile;

// The crate scene: builders that put boxes into the physics world and record them in the
// scene-box tables, and the levels made from them as their level files say (BuiltInLevels).
// Called with worldMutex held (or before the physics thread exists).

/// A post of height h at `at` with n crates stacked above it, each turned at random about +Z.
/// Throws Fatal "Too many boxes in scene" before a box that would not fit in the tables.
void addTower(int n, const Quarn::Math::Vector2f& at, float h);

/// Two legs of height h, w apart along X from `at`, with a beam across their tops.
/// Throws Fatal "Too many boxes in scene", adding nothing, when the three boxes do not fit.
void addGate(const Quarn::Math::Vector2f& at, float w, float h);

/// One pillar of height h at `at`, turned at random about +Z; silently skipped when the
/// tables are full.
void addPillar(const Quarn::Math::Vector2f& at, float h);

/// Puts up the boxes of a level file: its builder calls, in order.
void buildLayoutFrom(const LevelFile& level);

/// Builds the custom level chosen (see CustomLevels.h), else the layout selected by
/// levelCounter from its level file, advancing levelCounter (it then names the level shown to
/// the player, 1..10 then 0); either way starts the level's counters afresh.
void buildLevel();

/// Destroys every scene box and releases every figure.
void clearScene();

/// Whether scene box `index` is a support, as the marker on its body says.
bool isSupportBox(std::int32_t index);
