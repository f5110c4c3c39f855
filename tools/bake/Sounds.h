#pragma once

#include "tools/bake/Wave.h"

namespace Quarn {
namespace Bake {

/// The game's sound effects, synthesised: every one mono, 22050 Hz, under two seconds.
class Sounds {
public:
    /// A rising and falling rush of air as the figure is flung.
    static Wave throwWhoosh();
    /// A dull low thud of a body hitting wood or ground.
    static Wave collideThud();
    /// A short brass-like fanfare climbing a major chord.
    static Wave winFanfare();
    /// A long open-vowel scream that rises, wavers and falls.
    static Wave arghScream();
    /// A dry bone crack: a cluster of sharp snaps over a short knock.
    static Wave crackBone();
    /// A short pained "ow" gliding down, ending in a hiss.
    static Wave ouchVoice();
    /// A fraction of a second of silence (it opens the sound device at start-up).
    static Wave silence();
};

} // namespace Bake
} // namespace Quarn
