#pragma once

#include "Mesh/AnimatedMeshController.h"
#include "Mesh/AnimationEndCallback.h"

#include <cstdint>

namespace Quarn {
namespace Mesh {

/// Plays a range of keys against the millisecond clock, blending between the two keys of the
/// current segment: forward or (first key above last key) backward, looping or stopping at
/// the end key and telling an optional callback once.
class KeyframeController : public AnimatedMeshController {
public:
    /// Plays keys firstKey..lastKey; a firstKey above lastKey plays the range backwards.
    /// Stored key times are divided by `speed`. The range must hold at least two keys and the
    /// mesh at least two tracks (assertions). Starts now and already holds the start pose.
    KeyframeController(const Pointer<AnimatedMesh>& mesh, float speed, const Math::Tuple3f& velocity,
                       std::uint32_t firstKey, std::uint32_t lastKey, bool loop,
                       const Pointer<AnimationEndCallback>& onEnd);

    /// The bone's track blended between the current and the next key; bones without a track
    /// get identity, zero and unit scale.
    void boneTransform(float time, const AnimatedMesh::FramePointer& node, Math::Quaternion& rotation,
                       Math::Tuple3f& translation, Math::Tuple3f& scale) const override;

    /// Moves to the segment the clock is in (skipping keys if a frame was long), then
    /// rebuilds if asked. Key times that never advance throw Fatal rather than spin.
    void update(float time, bool recompute) override;

    /// Plays again from the start key, from now.
    void restart() override;

    /// The velocity given at construction.
    Math::Tuple3f velocity() const override { return m_Velocity; }

    /// Jumps to key k of the range (assertion), as if the clock had just reached it.
    void setKey(std::uint32_t k);

    std::uint32_t currentKey() const { return m_CurrentKey; } ///< key of the segment played
    std::uint32_t nextKey() const { return m_NextKey; }       ///< key the segment blends towards
    float blend() const { return m_Blend; }                   ///< 0 at the current key, 1 at the next
    bool ended() const { return m_Ended; }                    ///< a non-looping range reached its end
    bool reverse() const { return m_Reverse; }                ///< the range plays backwards

private:
    double keyTime(std::uint32_t k) const;
    double relativeKeyTime(std::uint32_t k) const { return keyTime(k) - m_TimeOrigin; }
    std::uint32_t succ(std::uint32_t k) const;
    std::uint32_t pred(std::uint32_t k) const;
    double nextKeyTime(std::uint32_t k) const;
    double prevKeyTime(std::uint32_t k) const;
    std::uint32_t startKey() const { return m_Reverse ? m_LastKey : m_FirstKey; }
    void reachEnd();
    void updateForward(std::int64_t now);
    void updateReverse(std::int64_t now);
    [[noreturn]] void stuck() const;

    std::uint32_t m_CurrentKey = 0;
    std::uint32_t m_FirstKey = 0;
    std::uint32_t m_LastKey = 0;
    bool m_Loop = false;
    bool m_Ended = false;
    bool m_Reverse = false;
    std::uint32_t m_NextKey = 0;
    std::int64_t m_StartTime = 0; ///< clock ms at which the present pass over the range began
    double m_TimeOrigin = 0.0;    ///< key time (ms) of the key the controller started on
    float m_Blend = 0.0f;
    Pointer<AnimationEndCallback> m_OnEnd;
    float m_Speed = 1.0f; ///< divisor applied to stored key times
    Math::Tuple3f m_Velocity;
};

} // namespace Mesh
} // namespace Quarn
