#pragma once

#include "game/LevelLimits.h"

/// What the overlay shows of the level editor ("tumblewreck -edit FILE"), copied under the
/// world lock like the rest of the overlay's inputs. Texts are kept in the state itself, so
/// that copying it never allocates.
struct EditorOverlay {
    bool open = false;    ///< the editor runs
    bool playing = false; ///< its level is being played: the game's own screens, and the way back
    char file[48] = {};   ///< the level file's name, cut to fit
    char title[LevelLimits::s_MaxTitle + 1] = {}; ///< the level's title
    bool unsaved = false;                         ///< the level differs from its file
    int builder = 0;                              ///< a BuilderCall::Builder: the one whose values show
    bool selected = false;                        ///< they are a placed builder's; else the next placement's
    int crates = 0;                               ///< a tower's
    float width = 0.0f;                           ///< a gate's
    float height = 0.0f;                          ///< of a post, a gate's legs or a pillar
    int boxes = 0;                                ///< boxes the level puts up
    int par = 0;                                  ///< the par known for the level as it stands; 0: none
    char notice[128] = {}; ///< what the last action did or why it was refused; empty: none
    char solver[128] = {}; ///< where the background solver stands, or what it found; empty: none
};
