#pragma once

#include "tools/bake/Pose.h"
#include "tools/bake/Skeleton.h"

#include <string>
#include <vector>

namespace Quarn {
namespace Bake {

/// One named animation as the description file lists it: a key range (last < first plays
/// it backwards) and the displacement rate it gives the figure, model units per second.
struct AnimationRange {
    std::string name;
    int firstKey;
    int lastKey;
    Vector3f velocity;
};

/// All of the character's animations laid one after another on a single key timeline, as
/// the .animesh tracks require: every bone has a key at every time.
class Animations {
public:
    /// Poses every animation of the character.
    explicit Animations(const Skeleton& skeleton);

    /// Number of keys on the timeline.
    int keyCount() const { return static_cast<int>(m_Times.size()); }
    /// Time of key k as stored (milliseconds before the controller's speed divides it).
    float time(int k) const { return m_Times[static_cast<std::size_t>(k)]; }
    /// The pose at key k.
    const Pose& pose(int k) const { return m_Poses[static_cast<std::size_t>(k)]; }
    /// The description records, in file order.
    const std::vector<AnimationRange>& ranges() const { return m_Ranges; }
    /// The description file's text: per animation a name line and a "first last vx vy vz" line.
    std::string descriptionText() const;
    /// The largest distance any stance foot of a moving animation fell short of its target.
    float worstReachShortfall() const { return m_Shortfall; }

    /// Playback speed divisor the game uses for an animation of that name (2.0 for the idle
    /// animations, the run speed 0.7 for everything else).
    static float playbackSpeed(const std::string& name);

private:
    void addLoop(const std::string& name, int keys, float playedSeconds, const Vector3f& velocity,
                 bool weapon, int kind);
    void addOnce(const std::string& name, int keys, float playedSeconds, bool up);
    void addReverse(const std::string& name, const std::string& of, const Vector3f& velocity);

    const Skeleton& m_Skeleton;
    std::vector<float> m_Times;
    std::vector<Pose> m_Poses;
    std::vector<AnimationRange> m_Ranges;
    float m_Shortfall = 0.0f;
};

} // namespace Bake
} // namespace Quarn
