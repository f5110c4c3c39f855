/*
 * Plays a key range of the mesh's keyframe tracks against the millisecond clock. update() moves
 * m_CurrentKey through the range until the elapsed time of the present pass falls inside the
 * segment towards m_NextKey, then stores the fraction reached as m_Blend. boneTransform then
 * interpolates every track between those two keys by that blend. Key times come from the first
 * track, divided by the speed and taken relative to the start key, so forward passes count up from
 * 0 and backward passes count down from 0. A pass restarts its clock whenever it wraps onto the
 * start key.
 */
#include "Mesh/KeyframeController.h"

#include "Mesh/Slerp.h"
#include "System/Assert.h"
#include "System/Clock.h"
#include "System/Fatal.h"

#include <utility>

namespace Quarn {
namespace Mesh {

namespace {

std::int64_t now() {
    return static_cast<std::int64_t>(CppHelpers::milliseconds());
}

Math::Tuple3f mix(const Math::Tuple3f& a, const Math::Tuple3f& b, float t) {
    // A t of 0 gives a and a t of 1 gives b; a t of 0.25 between 0 and 8 gives 2.
    return a * (1.0f - t) + b * t;
}

} // namespace

KeyframeController::KeyframeController(const Pointer<AnimatedMesh>& mesh, float speed,
                                       const Math::Tuple3f& velocity, std::uint32_t firstKey,
                                       std::uint32_t lastKey, bool loop,
                                       const Pointer<AnimationEndCallback>& onEnd)
    : AnimatedMeshController(mesh), m_OnEnd(onEnd) {
    m_Loop = loop;
    m_Speed = speed;
    m_Ended = false;
    // Example: keys 10 to 2 play backwards over the range 2..10, starting at key 10.
    m_Reverse = firstKey > lastKey;
    std::uint32_t firstkey = m_Reverse ? lastKey : firstKey;
    std::uint32_t lastkey = m_Reverse ? firstKey : lastKey;
    m_FirstKey = firstkey;
    m_LastKey = lastkey;
    // The assertion text is the condition as written; keep the formatter off it.
    // clang-format off
    QUARN_ASSERT(lastkey-firstkey+1 > 1);
    // clang-format on
    m_CurrentKey = m_NextKey = startKey();
    m_Velocity = velocity;
    m_Blend = 0.0f;
    QUARN_ASSERT(m_AnimatedMesh->keyframes().bonekeys.size() > 1);
    // The origin is read after the start key is chosen, so the start key's relative time is 0.
    m_TimeOrigin = keyTime(m_CurrentKey);
    m_StartTime = now();
    computeSkeleton(0);
}

double KeyframeController::keyTime(std::uint32_t k) const {
    // The first track's rotation times are the timeline of the whole animation.
    return m_AnimatedMesh->keyframes().bonekeys[0].rotations[static_cast<std::int32_t>(k)].time / m_Speed;
}

std::uint32_t KeyframeController::succ(std::uint32_t k) const {
    if (k + 1 <= m_LastKey)
        return k + 1;
    return m_Loop ? m_FirstKey : m_LastKey;
}

std::uint32_t KeyframeController::pred(std::uint32_t k) const {
    if (k > m_FirstKey)
        return k - 1;
    return m_Loop ? m_LastKey : m_FirstKey;
}

double KeyframeController::nextKeyTime(std::uint32_t k) const {
    if (k + 1 <= m_LastKey)
        return relativeKeyTime(k + 1);
    // The wrap segment from the last key back to the first lasts as long as the first one.
    if (m_Loop)
        return relativeKeyTime(k) + (keyTime(m_FirstKey + 1) - keyTime(m_FirstKey));
    return relativeKeyTime(m_LastKey);
}

double KeyframeController::prevKeyTime(std::uint32_t k) const {
    if (k > m_FirstKey)
        return relativeKeyTime(k - 1);
    if (m_Loop)
        return relativeKeyTime(k) - (keyTime(m_LastKey) - keyTime(m_LastKey - 1));
    return relativeKeyTime(m_FirstKey);
}

void KeyframeController::reachEnd() {
    // m_Ended makes the callback fire only on the first update that reaches the end; restart and
    // setKey clear it.
    if (!m_Ended && !m_OnEnd.isNull())
        m_OnEnd->onEnd();
    m_Ended = true;
}

void KeyframeController::stuck() const {
    throw Errors::Fatal(
        "KeyframeController::update - the times of keys %u to %u never advance (%g to %g ms at "
        "speed %g)",
        m_FirstKey, m_LastKey, keyTime(m_FirstKey), keyTime(m_LastKey), static_cast<double>(m_Speed));
}

void KeyframeController::update(float time, bool recompute) {
    std::int64_t t = now();
    if (m_Reverse)
        updateReverse(t);
    else
        updateForward(t);
    if (recompute)
        computeSkeleton(time);
}

// With key times that grow, one update steps through the range at most once before a wrap
// and not at all after it; any more steps mean the times do not grow and the loop would spin.
void KeyframeController::updateForward(std::int64_t now) {
    // Example: three keys give 2 * 3 + 2 = 8 steps.
    std::uint64_t maxSteps = 2 * (std::uint64_t(m_LastKey) - m_FirstKey + 1) + 2;
    for (std::uint64_t steps = 0;; ++steps) {
        if (!m_Loop && m_CurrentKey == m_LastKey) {
            reachEnd();
            break;
        }
        std::int64_t elapsed = now - m_StartTime;
        if (elapsed <= nextKeyTime(m_CurrentKey))
            break;
        if (steps == maxSteps)
            stuck();
        m_CurrentKey = succ(m_CurrentKey);
        if (m_CurrentKey == m_FirstKey)
            m_StartTime = now;
    }
    double a = relativeKeyTime(m_CurrentKey);
    m_NextKey = succ(m_CurrentKey);
    double b = nextKeyTime(m_CurrentKey);
    // Example: at 150 ms on the segment from key 1 to key 2, with times 100 and 200, the blend is
    // (150 - 100) / (200 - 100) = 0.5. At a non-looping end both times are the last key's, so a
    // equals b and the blend is 0.
    m_Blend = a == b ? 0.0f : static_cast<float>((double(now - m_StartTime) - a) / (b - a));
}

void KeyframeController::updateReverse(std::int64_t now) {
    std::uint64_t maxSteps = 2 * (std::uint64_t(m_LastKey) - m_FirstKey + 1) + 2;
    for (std::uint64_t steps = 0;; ++steps) {
        if (!m_Loop && m_CurrentKey == m_FirstKey) {
            reachEnd();
            break;
        }
        // e is the time since the pass began, negated, so it runs down from 0 like the relative
        // key times.
        double e = double(m_StartTime - now);
        if (!(prevKeyTime(m_CurrentKey) > e))
            break;
        if (steps == maxSteps)
            stuck();
        m_CurrentKey = pred(m_CurrentKey);
        if (m_CurrentKey == m_LastKey)
            m_StartTime = now;
    }
    double a = relativeKeyTime(m_CurrentKey);
    m_NextKey = pred(m_CurrentKey);
    double b = prevKeyTime(m_CurrentKey);
    double e = double(m_StartTime - now);
    // Example: with times 0, 100 and 200 played from key 2, at 150 ms e is -150 on the segment
    // from key 1 to key 0, giving (-150 + 100) / (-200 + 100) = 0.5.
    m_Blend = a == b ? 0.0f : static_cast<float>((e - a) / (b - a));
}

void KeyframeController::boneTransform(float time, const AnimatedMesh::FramePointer& node,
                                       Math::Quaternion& rotation, Math::Tuple3f& translation,
                                       Math::Tuple3f& scale) const {
    // Unanimated frames get rest translation and scale and keep the caller's identity rotation.
    // The time argument is not read, since the pose follows the state that update() left.
    const BoneKeys* track = m_AnimatedMesh->keyframes().trackOrRest(node->data().name, translation, scale);
    if (track == nullptr)
        return;
    const BoneKeys& keys = *track;
    std::int32_t cur = static_cast<std::int32_t>(m_CurrentKey);
    std::int32_t next = static_cast<std::int32_t>(m_NextKey);
    // One index addresses all three key arrays, so every track must hold keys up to the range's
    // last index.
    rotation = slerp(m_Blend, keys.rotations[cur].q, keys.rotations[next].q);
    translation = mix(keys.translations[cur].v, keys.translations[next].v, m_Blend);
    scale = mix(keys.scales[cur].v, keys.scales[next].v, m_Blend);
}

void KeyframeController::restart() {
    m_Ended = false;
    m_Blend = 0.0f;
    m_CurrentKey = m_NextKey = startKey();
    m_StartTime = now();
}

void KeyframeController::setKey(std::uint32_t k) {
    QUARN_ASSERT(k >= m_FirstKey && k <= m_LastKey);
    // Move the start of the pass so that the clock stands exactly at key k: forward the
    // elapsed time is k's time, backward the (non-positive) running value is.
    double at = relativeKeyTime(k);
    std::int64_t t = now();
    m_StartTime = m_Reverse ? t + static_cast<std::int64_t>(at) : t - static_cast<std::int64_t>(at);
    m_CurrentKey = k;
    m_NextKey = m_Reverse ? pred(k) : succ(k);
    m_Blend = 0.0f;
    m_Ended = false;
}

} // namespace Mesh
} // namespace Quarn
