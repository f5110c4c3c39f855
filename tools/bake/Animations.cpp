#include "tools/bake/Animations.h"

#include "tools/bake/Noise.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace Quarn {
namespace Bake {

namespace {

constexpr float s_TwoPi = 6.2831853f;
const Vector3f s_X(1, 0, 0), s_Y(0, 1, 0), s_Z(0, 0, 1);

float fract(float x) {
    return x - std::floor(x);
}

/// A value that moves smoothly through (phase, value) points.
float curve(float p, std::initializer_list<std::pair<float, float>> points) {
    const std::pair<float, float>* prev = points.begin();
    if (p <= prev->first)
        return prev->second;
    for (const auto* it = points.begin() + 1; it != points.end(); ++it) {
        if (p <= it->first)
            return prev->second + (it->second - prev->second) * smoothstep(prev->first, it->first, p);
        prev = it;
    }
    return prev->second;
}

/// How a figure moves its feet and carries its body in one gait cycle.
struct Gait {
    float speed;        ///< model units per second (played)
    float cycle;        ///< seconds per cycle (played)
    float duty;         ///< part of the cycle each foot is on the ground
    Vector3f direction; ///< way the body moves
    float land[2];      ///< where each ball lands, ahead of its rest spot along the direction
    float lift;         ///< highest the ball rises in the swing
    float heelLift;     ///< foot pitch at toe-off, degrees
    float bobCentre, bobAmount, bobPhase;         ///< pelvis height change and when it is highest
    float lean, twist;                            ///< degrees
    float armCentre, armSwing, elbow, elbowSwing; ///< degrees
};

class Poser {
public:
    explicit Poser(const Skeleton& s) : m_S(s) {}

    Pose stand() const { return Pose(m_S.count()); }
    void joint(Pose& p, const char* bone, const Quaternion& q) const {
        p.joint[static_cast<std::size_t>(m_S.find(bone))] = q;
    }
    void shift(Pose& p, const char* bone, const Vector3f& v) const {
        p.shift[static_cast<std::size_t>(m_S.find(bone))] = v;
    }
    Vector3f restBall(int side) const {
        return m_S.bone(m_S.find(side == 0 ? "Bip01_L_Toe0" : "Bip01_R_Toe0")).position;
    }

    /// The torso: forward lean spread over the spine, pelvis twist `twist` (degrees, left hip
    /// forward when positive) with the chest turning against it and the head looking ahead.
    void torso(Pose& p, float lean, float twist, float roll, float breath) const {
        joint(p, "Bip01_Pelvis", turn(s_Y, -twist) * turn(s_Z, roll));
        joint(p, "Bip01_Spine", turn(s_X, lean * 0.4f) * turn(s_Y, twist * 0.8f) * turn(s_Z, -roll * 0.6f));
        joint(p, "Bip01_Spine1", turn(s_X, lean * 0.35f - breath * 0.5f) * turn(s_Y, twist * 0.8f));
        joint(p, "Bip01_Spine2", turn(s_X, lean * 0.25f - breath) * turn(s_Z, -roll * 0.4f));
        joint(p, "Bip01_Neck", turn(s_X, -lean * 0.5f + breath * 0.8f) * turn(s_Y, -twist * 0.3f));
        joint(p, "Bip01_Head", turn(s_X, -lean * 0.45f + breath * 0.5f) * turn(s_Y, -twist * 0.3f));
        joint(p, "Bip01_L_Clavicle", turn(s_Z, breath * 0.8f));
        joint(p, "Bip01_R_Clavicle", turn(s_Z, -breath * 0.8f));
    }

    /// One arm: swing forward (negative) or back (positive) at the shoulder, elbow bent
    /// forward, forearm turned towards the body's middle by `inward` degrees.
    void arm(Pose& p, int side, float swing, float spread, float elbow, float inward) const {
        std::string prefix = side == 0 ? "Bip01_L_" : "Bip01_R_";
        int upper = m_S.find(prefix + "UpperArm"), fore = m_S.find(prefix + "Forearm");
        Vector3f along = (m_S.bone(fore).position - m_S.bone(upper).position).normalized();
        Vector3f hinge = Math::cross(along, s_Z).normalized();
        float sx = side == 0 ? 1.0f : -1.0f;
        p.joint[static_cast<std::size_t>(upper)] =
            turn(s_X, swing) * turn(s_Z, sx * spread) * turn(along, side == 0 ? inward : -inward);
        p.joint[static_cast<std::size_t>(fore)] = turn(hinge, elbow);
        p.joint[static_cast<std::size_t>(m_S.find(prefix + "Hand"))] = turn(hinge, elbow * 0.12f);
    }

    /// Both arms holding a gun in front of the chest.
    void weaponArms(Pose& p, float bob) const {
        arm(p, 0, -48.0f + bob, -12.0f, 40.0f, 30.0f);
        arm(p, 1, -22.0f + bob, 4.0f, 100.0f, 35.0f);
    }

    /// The whole body at phase p of a gait.
    Pose gait(const Gait& g, float phase, bool weapon, float& shortfall) const {
        Pose pose = stand();
        float c = std::cos(s_TwoPi * phase);
        float bob = g.bobCentre + g.bobAmount * std::cos(s_TwoPi * 2.0f * (phase - g.bobPhase));
        float sway = 0.012f * std::cos(s_TwoPi * (phase - g.duty * 0.5f));
        Vector3f across = Math::cross(s_Y, g.direction); // the side the sway goes to
        shift(pose, "Bip01", Vector3f(0, bob, 0) + across * (sway * (g.direction.z() > 0.5f ? 1.0f : 0.3f)));
        torso(pose, g.lean, g.twist * c, 3.0f * c * (g.direction.z() > 0.5f ? 1.0f : 0.3f), 0.0f);
        if (weapon) {
            weaponArms(pose, 3.0f * std::cos(s_TwoPi * 2.0f * phase));
        } else {
            for (int side = 0; side < 2; ++side) {
                float cs = side == 0 ? c : -c;
                arm(pose, side, g.armCentre + g.armSwing * cs, 6.0f, g.elbow - g.elbowSwing * cs, 25.0f);
            }
        }
        for (int side = 0; side < 2; ++side) {
            float q = fract(phase - 0.5f * side);
            float travel = g.speed * g.cycle * g.duty;
            float along, height = 0.0f, pitch, toe = 0.0f;
            if (q < g.duty) {
                float t = q / g.duty;
                along = g.land[side] - travel * t;
                pitch = g.heelLift * smoothstep(0.5f, 1.0f, t);
            } else {
                float s = (q - g.duty) / (1.0f - g.duty);
                // The heel kicks up behind first, then the foot reaches forward to land.
                along = g.land[side] - travel + travel * smoothstep(0.12f, 1.0f, s);
                height = g.lift * std::sin(3.14159265f * std::pow(s, 0.75f)) * (1.0f - 0.3f * s);
                pitch = g.heelLift * (1.0f - smoothstep(0.0f, 0.45f, s)) -
                        12.0f * std::sin(3.14159265f * smoothstep(0.4f, 1.0f, s));
                toe = pitch * smoothstep(0.0f, 0.35f, s);
            }
            Vector3f ball = restBall(side) + g.direction * along + Vector3f(0, height, 0);
            float miss = placeLeg(m_S, pose, side, ball, pitch, toe);
            if (q < g.duty)
                shortfall = std::max(shortfall, miss);
        }
        return pose;
    }

    /// Standing still and breathing; `breath` in [-1, 1].
    Pose idle(float phase, bool weapon) const {
        Pose pose = stand();
        float breath = std::sin(s_TwoPi * phase);
        float shiftWeight = std::sin(s_TwoPi * phase + 0.7f);
        shift(pose, "Bip01", Vector3f(0.008f * shiftWeight, -0.018f - 0.004f * breath, 0));
        torso(pose, 2.0f, 1.5f * shiftWeight, -1.0f * shiftWeight, 1.6f * breath);
        if (weapon) {
            weaponArms(pose, 1.0f * breath);
        } else {
            arm(pose, 0, 2.0f + 1.5f * breath, 1.0f, 14.0f + 2.0f * breath, 20.0f);
            arm(pose, 1, 2.5f - 1.5f * breath, 1.0f, 12.0f - 2.0f * breath, 20.0f);
        }
        for (int side = 0; side < 2; ++side)
            placeLeg(m_S, pose, side, restBall(side), 0.0f, 0.0f);
        return pose;
    }

    /// Taking off (up) or landing (down), p from 0 to 1.
    Pose jump(float p, bool up) const {
        Pose pose = stand();
        float hip, lean, arms, lift, pitch;
        if (up) {
            hip = curve(p, {{0.0f, -0.02f}, {0.4f, -0.24f}, {0.7f, 0.06f}, {1.0f, 0.28f}});
            lean = curve(p, {{0.0f, 2.0f}, {0.4f, 28.0f}, {0.7f, 4.0f}, {1.0f, 0.0f}});
            arms = curve(p, {{0.0f, 5.0f}, {0.4f, 55.0f}, {0.75f, -140.0f}, {1.0f, -150.0f}});
            lift = curve(p, {{0.0f, 0.0f}, {0.72f, 0.0f}, {1.0f, 0.22f}});
            pitch = curve(p, {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.72f, 40.0f}, {1.0f, 30.0f}});
        } else {
            hip = curve(p, {{0.0f, 0.22f}, {0.3f, 0.0f}, {0.5f, -0.22f}, {1.0f, -0.02f}});
            lean = curve(p, {{0.0f, 0.0f}, {0.3f, 5.0f}, {0.5f, 24.0f}, {1.0f, 2.0f}});
            arms = curve(p, {{0.0f, -120.0f}, {0.3f, -60.0f}, {0.5f, -30.0f}, {1.0f, 5.0f}});
            lift = curve(p, {{0.0f, 0.12f}, {0.3f, 0.0f}, {1.0f, 0.0f}});
            pitch = curve(p, {{0.0f, 20.0f}, {0.3f, 0.0f}, {1.0f, 0.0f}});
        }
        shift(pose, "Bip01", Vector3f(0, hip, 0));
        torso(pose, lean, 0.0f, 0.0f, 0.0f);
        arm(pose, 0, arms, 12.0f, 25.0f, 10.0f);
        arm(pose, 1, arms, 12.0f, 25.0f, 10.0f);
        for (int side = 0; side < 2; ++side) {
            // Heel up about the ball on the ground; in the air the ball follows the body.
            Vector3f ball = restBall(side) + Vector3f(0, lift, 0);
            placeLeg(m_S, pose, side, ball, pitch, lift > 0.0f ? pitch * 0.5f : 0.0f);
        }
        return pose;
    }

private:
    const Skeleton& m_S;
};

// A jog: about two units a second, so a runner crosses the eight units of the scene in
// four seconds at the game's run speed; both feet leave the ground between steps.
const Gait s_Run = {2.0f,  0.72f, 0.36f, s_Z,  {0.18f, 0.18f}, 0.36f, 35.0f, -0.045f,
                    0.03f, 0.43f, 12.0f, 7.0f, 5.0f,           42.0f, 85.0f, 15.0f};
// A walk: always one foot down, the body highest over the standing foot.
const Gait s_Walk = {0.9f,   1.0f, 0.6f, s_Z,  {0.15f, 0.15f}, 0.1f,  25.0f, -0.03f,
                     0.012f, 0.3f, 3.0f, 5.0f, 3.0f,           18.0f, 20.0f, 8.0f};
// Side steps to the figure's left: the leading left foot reaches out, the right one closes.
const Gait s_Stride = {0.5f, 0.9f, 0.6f, s_X,  {0.16f, -0.02f}, 0.08f, 10.0f, -0.03f, 0.01f, 0.3f,
                       4.0f, 2.0f, 2.0f, 4.0f, 15.0f,           3.0f};

} // namespace

float Animations::playbackSpeed(const std::string& name) {
    return name.rfind("rest", 0) == 0 ? 2.0f : 0.7f;
}

Animations::Animations(const Skeleton& skeleton) : m_Skeleton(skeleton) {
    addLoop("rest", 24, 3.6f, Vector3f(0, 0, 0), false, 0);
    addLoop("rest_weapon", 24, 3.6f, Vector3f(0, 0, 0), true, 0);
    addLoop("forward_run", 20, s_Run.cycle, s_Run.direction * s_Run.speed, false, 1);
    addLoop("forward_run_weapon", 20, s_Run.cycle, s_Run.direction * s_Run.speed, true, 1);
    addLoop("forward_walk", 24, s_Walk.cycle, s_Walk.direction * s_Walk.speed, false, 2);
    addLoop("forward_walk_weapon", 24, s_Walk.cycle, s_Walk.direction * s_Walk.speed, true, 2);
    addReverse("backward_walk", "forward_walk", s_Walk.direction * -s_Walk.speed);
    addReverse("backward_walk_weapon", "forward_walk_weapon", s_Walk.direction * -s_Walk.speed);
    addLoop("stride_left", 24, s_Stride.cycle, s_Stride.direction * s_Stride.speed, false, 3);
    addLoop("stride_left_weapon", 24, s_Stride.cycle, s_Stride.direction * s_Stride.speed, true, 3);
    addReverse("stride_right", "stride_left", s_Stride.direction * -s_Stride.speed);
    addReverse("stride_right_weapon", "stride_left_weapon", s_Stride.direction * -s_Stride.speed);
    addOnce("jump_up", 12, 0.6f, true);
    addOnce("jump_down", 12, 0.6f, false);
}

void Animations::addLoop(const std::string& name, int keys, float playedSeconds, const Vector3f& velocity,
                         bool weapon, int kind) {
    Poser poser(m_Skeleton);
    // Stored times are the played ones multiplied by the speed the game divides them by.
    float step = playedSeconds * 1000.0f * playbackSpeed(name) / keys;
    int first = keyCount();
    for (int k = 0; k < keys; ++k) {
        float phase = float(k) / keys;
        m_Times.push_back(m_Times.empty() ? 0.0f : m_Times.back() + step);
        if (kind == 0)
            m_Poses.push_back(poser.idle(phase, weapon));
        else
            m_Poses.push_back(poser.gait(kind == 1   ? s_Run
                                         : kind == 2 ? s_Walk
                                                     : s_Stride,
                                         phase, weapon, m_Shortfall));
    }
    m_Ranges.push_back({name, first, keyCount() - 1, velocity});
}

void Animations::addOnce(const std::string& name, int keys, float playedSeconds, bool up) {
    Poser poser(m_Skeleton);
    float step = playedSeconds * 1000.0f * playbackSpeed(name) / (keys - 1);
    int first = keyCount();
    for (int k = 0; k < keys; ++k) {
        m_Times.push_back(m_Times.empty() ? 0.0f : m_Times.back() + step);
        m_Poses.push_back(poser.jump(float(k) / (keys - 1), up));
    }
    m_Ranges.push_back({name, first, keyCount() - 1, Vector3f(0, 0, 0)});
}

void Animations::addReverse(const std::string& name, const std::string& of, const Vector3f& velocity) {
    for (const AnimationRange& r : m_Ranges)
        if (r.name == of) {
            m_Ranges.push_back({name, r.lastKey, r.firstKey, velocity});
            return;
        }
}

std::string Animations::descriptionText() const {
    std::string text;
    char line[256];
    for (const AnimationRange& r : m_Ranges) {
        std::snprintf(line, sizeof line, "%s\n%d %d %.6f %.6f %.6f\n", r.name.c_str(), r.firstKey, r.lastKey,
                      double(r.velocity.x()), double(r.velocity.y()), double(r.velocity.z()));
        text += line;
    }
    return text;
}

} // namespace Bake
} // namespace Quarn
