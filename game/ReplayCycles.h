#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Lets a figure's skinning matrices be predicted from the same figure some frames ago
/// instead of from the frames just before: a running figure's bones swing back and forth and
/// come back to nearly the same numbers once every cycle of the run, which no prediction from
/// the last few frames can follow. Each figure of a frame has a reference: 0 for the usual
/// prediction, r for the decoded frame r frames before this one, whose same figure (by its
/// place in the frame's list) must have had as many bones; each number of the figure's bones
/// is then predicted as the same number of that frame's.
///
/// The encoder chooses the references (cheaply: a few numbers of each block shortlist the
/// frames, the shortlist is costed whole); encoder and decoder both remember the decoded
/// frames and take the same predictions from them.
class ReplayCycles {
public:
    /// Frames back a reference may reach: more than one cycle of the run (49 frames of 15 ms,
    /// 44 of 16.7 ms).
    static constexpr std::size_t s_Depth = 64;
    /// Numbers of one skinning matrix among the part's numbers (a quaternion, a translation).
    static constexpr std::size_t s_BoneNumbers = 7;
    /// The reference of a figure predicted as usual.
    static constexpr std::uint64_t s_Usual = 0;

    /// Where a figure's skinning matrices lie, as its numbers say (unchecked in a damaged file).
    struct Figure {
        std::int64_t firstBone = 0;
        std::int64_t boneCount = 0;
    };

    /// Chooses each figure's reference for the skinning numbers `bones` (`size` of them),
    /// whose usual predictions are `usual`: the frame before whose block costs fewest bytes
    /// to code, or s_Usual. Only the encoder calls it. Every frame costs a figure its usual
    /// prediction misses against the frames around its last reference (a cycle keeps its
    /// length); the shortlist of every frame remembered is searched every few frames.
    void choose(const std::vector<Figure>& figures, const std::int64_t* bones, const std::uint64_t* usual,
                std::size_t size, std::vector<std::uint64_t>& references);

    /// Takes the references of the frame being coded, one per figure, for `size` skinning
    /// numbers; "" or what is wrong with them (a frame not remembered, a figure that was not
    /// there or had other bones then, bones outside the part). Until the next call, covers
    /// and predicted answer for this frame.
    std::string use(const std::vector<Figure>& figures, const std::vector<std::uint64_t>& references,
                    std::size_t size);

    /// Whether skinning number k of this frame is predicted from a reference.
    bool covers(std::size_t k) const {
        return k / s_BoneNumbers < m_Source.size() && m_Source[k / s_BoneNumbers];
    }
    /// The prediction of skinning number k, which covers(k).
    std::uint64_t predicted(std::size_t k) const;

    /// The frame just coded (its figures and skinning numbers, as checked) is remembered.
    void keep(const std::vector<Figure>& figures, const std::int64_t* first, const std::int64_t* last);

private:
    /// One remembered frame.
    struct Kept {
        std::vector<Figure> figures;
        std::vector<std::int64_t> bones;
    };

    /// The frame `back` frames before this one (1 the frame before); back <= m_Kept.
    const Kept& before(std::size_t back) const { return m_Frames[(m_Newest + s_Depth + 1 - back) % s_Depth]; }
    /// Whether figure `slot` of the frame `back` frames before had `boneCount` bones.
    bool hadBones(std::size_t back, std::size_t slot, std::int64_t boneCount) const;
    /// The reference for figure `slot` whose numbers take fewer quarter bytes than
    /// `usualQuarters` (their usual prediction's) with the reference's own, or s_Usual.
    std::size_t search(const Figure& figure, const std::int64_t* bones, std::size_t slot,
                       std::uint64_t usualQuarters) const;
    /// Up to s_Shortlist frames before, nearest first, whose figure `slot` lies nearest
    /// the figure's by a few of its numbers; 0 for none.
    void shortlist(const Figure& figure, const std::int64_t* bones, std::size_t slot,
                   std::size_t* backs) const;
    /// The quarter bytes figure's numbers would take coded against the frame `back` frames
    /// before, roughly; counting stops once past `limit`.
    std::uint64_t costAgainst(const Figure& figure, const std::int64_t* bones, std::size_t back,
                              std::size_t slot, std::uint64_t limit) const;

    std::array<Kept, s_Depth> m_Frames;
    std::size_t m_Newest = 0; ///< where the frame before lies in m_Frames
    std::size_t m_Kept = 0;   ///< frames remembered, up to s_Depth
    /// For each skinning matrix of this frame, its reference's numbers, or none.
    std::vector<const std::int64_t*> m_Source;
    std::vector<std::size_t> m_Hints; ///< the encoder's: each figure slot's last reference, 0 for none
    std::size_t m_Frame = 0;          ///< the encoder's: frames chosen for, which spreads the searches
};
