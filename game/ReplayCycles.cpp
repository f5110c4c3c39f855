#include "game/ReplayCycles.h"

#include <algorithm>

namespace {

/// Frames of the shortlist that are costed whole.
constexpr std::size_t s_Shortlist = 3;

/// Frames between a figure's searches of every frame remembered; between them only the
/// frames around its last reference are costed.
constexpr std::size_t s_SearchEvery = 8;

/// What a number missed by `change` adds to the file, in quarter bytes, roughly: the bytes
/// of its variable-length integer, an exact one a share of its run's count.
std::uint64_t quartersOf(std::uint64_t change) {
    const std::uint64_t folded =
        (change << 1) ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(change) >> 63);
    if (folded == 0)
        return 1;
    const int bits = 64 - __builtin_clzll(folded);
    return 4 * static_cast<std::uint64_t>(1 + (bits - 1) / 7);
}

/// What a reference adds to the file, in quarter bytes.
constexpr std::uint64_t s_ReferenceQuarters = 4;

/// How far apart two quantised numbers are, without overflow on any numbers.
std::uint64_t distance(std::int64_t a, std::int64_t b) {
    const std::uint64_t d = static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
    return static_cast<std::int64_t>(d) < 0 ? 0 - d : d;
}

} // namespace

bool ReplayCycles::hadBones(std::size_t back, std::size_t slot, std::int64_t boneCount) const {
    if (back == 0 || back > m_Kept)
        return false;
    const Kept& then = before(back);
    return slot < then.figures.size() && then.figures[slot].boneCount == boneCount;
}

std::uint64_t ReplayCycles::costAgainst(const Figure& figure, const std::int64_t* bones, std::size_t back,
                                        std::size_t slot, std::uint64_t limit) const {
    const Kept& then = before(back);
    const std::int64_t* from = then.bones.data() + then.figures[slot].firstBone * s_BoneNumbers;
    const std::int64_t* now = bones + figure.firstBone * s_BoneNumbers;
    std::uint64_t quarters = 0;
    for (std::int64_t bone = 0; bone < figure.boneCount && quarters < limit; ++bone)
        for (std::size_t i = 0; i < s_BoneNumbers; ++i, ++now, ++from)
            quarters += quartersOf(static_cast<std::uint64_t>(*now) - static_cast<std::uint64_t>(*from));
    return quarters;
}

void ReplayCycles::shortlist(const Figure& figure, const std::int64_t* bones, std::size_t slot,
                             std::size_t* backs) const {
    // The quaternions of three of the bones, spread over the figure.
    const std::size_t count = static_cast<std::size_t>(figure.boneCount);
    const std::size_t probes[] = {0, count / 3, count * 2 / 3};
    const std::int64_t* now = bones + figure.firstBone * s_BoneNumbers;
    std::uint64_t apartOf[s_Shortlist];
    std::fill(apartOf, apartOf + s_Shortlist, UINT64_MAX);
    std::fill(backs, backs + s_Shortlist, std::size_t{0});
    for (std::size_t back = 1; back <= m_Kept; ++back) {
        if (!hadBones(back, slot, figure.boneCount))
            continue;
        const Kept& then = before(back);
        const std::int64_t* from = then.bones.data() + then.figures[slot].firstBone * s_BoneNumbers;
        std::uint64_t apart = 0;
        for (std::size_t probe : probes)
            for (std::size_t i = 0; i < 4; ++i)
                apart += distance(now[probe * s_BoneNumbers + i], from[probe * s_BoneNumbers + i]);
        std::size_t candidate = back;
        for (std::size_t place = 0; place < s_Shortlist; ++place)
            if (apart < apartOf[place]) {
                std::swap(apart, apartOf[place]);
                std::swap(candidate, backs[place]);
            }
    }
}

std::size_t ReplayCycles::search(const Figure& figure, const std::int64_t* bones, std::size_t slot,
                                 std::uint64_t usualQuarters) const {
    // The last reference and its neighbours (a cycle keeps its length, give or take the
    // frames' pace; a figure whose bones jitter keeps the frame before), and every few frames
    // the shortlist of every frame remembered.
    const std::size_t last = slot < m_Hints.size() ? m_Hints[slot] : 0;
    std::size_t backs[3 + s_Shortlist] = {last, last + 1, last > 1 ? last - 1 : 0};
    const bool searching = (m_Frame + slot) % s_SearchEvery == 0;
    if (searching)
        shortlist(figure, bones, slot, backs + 3);
    else
        std::fill(backs + 3, backs + 3 + s_Shortlist, std::size_t{0});
    // A reference costs a byte of its own.
    std::uint64_t fewest = usualQuarters - s_ReferenceQuarters;
    std::size_t chosen = s_Usual;
    for (std::size_t back : backs) {
        if (back == 0 || back == chosen || !hadBones(back, slot, figure.boneCount))
            continue;
        const std::uint64_t quarters = costAgainst(figure, bones, back, slot, fewest);
        if (quarters < fewest) {
            fewest = quarters;
            chosen = back;
        }
    }
    return chosen;
}

void ReplayCycles::choose(const std::vector<Figure>& figures, const std::int64_t* bones,
                          const std::uint64_t* usual, std::size_t size,
                          std::vector<std::uint64_t>& references) {
    references.assign(figures.size(), s_Usual);
    m_Hints.resize(figures.size());
    ++m_Frame;
    for (std::size_t slot = 0; slot < figures.size(); ++slot) {
        const Figure& figure = figures[slot];
        const std::size_t first = static_cast<std::size_t>(figure.firstBone) * s_BoneNumbers;
        const std::size_t count = static_cast<std::size_t>(figure.boneCount) * s_BoneNumbers;
        if (figure.firstBone < 0 || figure.boneCount <= 0 || first + count > size)
            continue;
        // A figure at rest is predicted well already; most figures are. Told by a count that
        // vectorises, before any costing.
        std::size_t missed = 0;
        for (std::size_t k = first; k < first + count; ++k)
            missed += static_cast<std::uint64_t>(bones[k]) != usual[k];
        if (missed <= 1)
            continue;
        std::uint64_t usualQuarters = 0;
        for (std::size_t k = first; k < first + count; ++k)
            usualQuarters += quartersOf(static_cast<std::uint64_t>(bones[k]) - usual[k]);
        references[slot] = search(figure, bones, slot, usualQuarters);
        // A figure that found nothing keeps what it found before, for when its cycle comes
        // round again.
        if (references[slot] != s_Usual)
            m_Hints[slot] = references[slot];
    }
}

std::string ReplayCycles::use(const std::vector<Figure>& figures,
                              const std::vector<std::uint64_t>& references, std::size_t size) {
    m_Source.assign(size / s_BoneNumbers, nullptr);
    if (references.size() != figures.size())
        return "not one figure reference for each figure";
    for (std::size_t slot = 0; slot < figures.size(); ++slot) {
        const std::uint64_t back = references[slot];
        if (back == s_Usual)
            continue;
        const Figure& figure = figures[slot];
        if (back > m_Kept)
            return "a figure's reference to a frame not yet read";
        if (!hadBones(static_cast<std::size_t>(back), slot, figure.boneCount))
            return "a figure's reference to a frame in which it had other bones";
        if (figure.firstBone < 0 || figure.boneCount <= 0 ||
            static_cast<std::uint64_t>(figure.firstBone) + static_cast<std::uint64_t>(figure.boneCount) >
                m_Source.size())
            return "a figure's bones out of range";
        const Kept& then = before(static_cast<std::size_t>(back));
        // Checked when it was kept: the figure's bones lay inside that frame's.
        const std::int64_t* from = then.bones.data() + then.figures[slot].firstBone * s_BoneNumbers;
        for (std::int64_t b = 0; b < figure.boneCount; ++b)
            m_Source[static_cast<std::size_t>(figure.firstBone + b)] = from + b * s_BoneNumbers;
    }
    return "";
}

std::uint64_t ReplayCycles::predicted(std::size_t k) const {
    return static_cast<std::uint64_t>(m_Source[k / s_BoneNumbers][k % s_BoneNumbers]);
}

void ReplayCycles::keep(const std::vector<Figure>& figures, const std::int64_t* first,
                        const std::int64_t* last) {
    m_Newest = (m_Newest + 1) % s_Depth;
    m_Kept = std::min(m_Kept + 1, s_Depth);
    Kept& now = m_Frames[m_Newest];
    now.figures = figures;
    now.bones.assign(first, last);
}
