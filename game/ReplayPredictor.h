#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Predicts the numbers of one part of a replay frame from the same part of the frames before,
/// so that only the miss is written. A number is predicted as 2 p1 - p2 (p1 and p2 the same
/// number in the frame before and the one before that; p1 with only one frame before, 0 with
/// none; modulo 2^64), which codes steady motion as nothing. A placement (a quaternion and,
/// when moved, its translation after it) is predicted as a body in free flight moves: turning
/// again by the turn between the two frames before, and its centre (the point that moves in a
/// straight line, found from the three frames before) going on in a straight line.
///
/// Every prediction is made from numbers the decoder has too (the frames before and the
/// numbers of this frame before the one predicted), by the same IEEE operations in the same
/// order, so the encoder and the decoder predict the same to the last bit.
class ReplayPredictor {
public:
    /// Where a part's placements lie among its numbers.
    struct Placements {
        std::size_t first = 0;  ///< where the first placement's numbers begin
        std::size_t stride = 0; ///< numbers from one placement to the next; 0 when the part has none
        std::size_t turnAt = 0; ///< where a placement's quaternion lies among its numbers
        double turnStep = 0;    ///< the step its quaternion is quantised at
        bool moved = false;     ///< whether its translation's three numbers follow the quaternion
    };

    /// A part without placements.
    ReplayPredictor() = default;
    /// A part whose placements lie as `placements` says.
    explicit ReplayPredictor(const Placements& placements) : m_Placements(placements) {}

    /// The prediction of number k of this part of the frame being coded; `current` holds its
    /// numbers before k. Called for k = 0, 1, 2 ... in turn, by the encoder and the decoder
    /// alike; any numbers (a damaged file's too) give some prediction, never a fault.
    std::uint64_t predicted(const std::int64_t* current, std::size_t k);

    /// Whether number k is the first of a placement's quaternion.
    bool turnsAt(std::size_t k) const;

    /// This part of the frame before, empty before the first frame.
    const std::vector<std::int64_t>& previous() const { return m_Frames[0]; }

    /// This part of the frame just coded becomes that of the frame before.
    void keep(const std::int64_t* first, const std::int64_t* last);

private:
    /// Frames of history kept: the centre of a placement is found from three.
    static constexpr std::size_t s_History = 3;

    /// 2 p1 - p2, p1 or 0, as the frames before allow.
    std::uint64_t linear(std::size_t k) const;
    /// Whether the `frames` frames before all hold numbers [k, k + count).
    bool held(std::size_t frames, std::size_t k, std::size_t count) const;
    /// Predicts the quaternion at k into m_Turn.
    void predictTurn(std::size_t k);
    /// Predicts the translation at k into m_Move; `turn` is this frame's quaternion before it.
    void predictMove(std::size_t k, const std::int64_t turn[4]);
    /// The centre (in position steps, in the placement's own space) whose place the three
    /// frames before have moving most nearly in a straight line; 0 when the turns barely
    /// changed, so that it cannot be told.
    void centreOf(std::size_t k, double c[3]) const;

    Placements m_Placements;
    std::vector<std::int64_t> m_Frames[s_History]; ///< the frame before first
    std::int64_t m_Turn[4] = {};
    std::int64_t m_Move[3] = {};
};
