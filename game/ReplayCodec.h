#pragma once

#include "game/ReplayBytes.h"
#include "game/ReplayCycles.h"
#include "game/ReplayFrame.h"
#include "game/ReplayPredictor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Turns a frame into the payload of a replay's frame record and back. A matrix that is only
/// turned and moved (the camera, the figures' placements, their skinning matrices) is stored
/// as a rotation quaternion and a translation, a scene box's model as the rotation of its
/// centre and sides, and is formed again on reading; any other matrix keeps its 16 elements.
/// Every number is quantised to a fixed step, then written as its change from a prediction
/// out of the frames before (ReplayPredictor; a figure's skinning matrices may instead be
/// predicted from the same figure a cycle of its animation ago, ReplayCycles; a run of exactly
/// predicted numbers as one count), each as a variable-length integer (ReplayBytes). An encoder and a decoder
/// each remember the frames before, so a file is decoded by one decoder from its first frame on.
///
/// The steps keep a replayed picture within a fraction of a pixel of the live one: positions
/// (translations, box centres and sides) to 1/2048 unit, the quaternions of figures, bones and
/// boxes to 1/4096, the camera's quaternion, other matrices' elements and the throw line's
/// screen coordinates and angle to 1/32768. The frame and physics rates shown are kept exactly,
/// as the bits of their floats.
class ReplayCodec {
public:
    static constexpr double s_PositionStep = 1.0 / 2048;  ///< translations, centres, sides
    static constexpr double s_FineStep = 1.0 / 32768;     ///< the camera's turn, screen coordinates
    static constexpr double s_TurnStep = 1.0 / 4096;      ///< figures', bones' and boxes' turns
    static constexpr std::size_t s_MaxFigures = 256;      ///< figures a frame may hold
    static constexpr std::size_t s_MaxBones = 256 * 64;   ///< skinning matrices of all figures
    static constexpr std::size_t s_MaxRagdollBoxes = 256; ///< physics boxes of one figure
    /// Numbers a frame of the largest counts holds, rounded up: a frame record beyond it is damaged.
    static constexpr std::size_t s_MaxValues = std::size_t{1} << 20;

    /// A codec that has seen no frame yet.
    ReplayCodec();

    /// Appends the payload of `frame`'s record to `payload`; the frame becomes the one before.
    void encode(const ReplayFrame& frame, std::vector<std::uint8_t>& payload);
    /// Reads a frame record's payload into `frame`; returns "" or what is wrong with it. A
    /// damaged payload leaves `frame` in no particular state, but always one the renderer can
    /// draw (every bone range inside the bones, every kind and phase a known one).
    std::string decode(const std::uint8_t* payload, std::size_t size, ReplayFrame& frame);

    /// Hash (64-bit FNV-1a) of a frame's boxes as they are stored (kind, support marker,
    /// centre and sides quantised): the boxes a level was built with, told apart from another
    /// level's or a changed one's.
    static std::uint64_t boxesHash(const ReplayFrame& frame);

    /// The parts a frame's numbers fall in (time, counts and camera; figures; skinning
    /// matrices; scene boxes; physics boxes; the rest), each predicted from the same part of
    /// the frames before.
    static constexpr std::size_t s_Parts = 6;

private:
    /// Writes a part's length and its numbers' misses from `prediction(k)`.
    template <class T_Prediction>
    void encodePart(std::size_t part, T_Prediction prediction, std::vector<std::uint8_t>& payload) const;
    /// Writes the figures' references and the skinning part, each matrix predicted as its
    /// figure's reference says.
    void encodeSkinning(std::vector<std::uint8_t>& payload);
    /// Reads a part's length and numbers onto the values; "" or what is wrong.
    std::string decodePart(ReplayBytes::Reader& in, std::size_t part);
    /// Reads the figures' references, which come before the skinning part; "" or what is wrong.
    std::string decodeReferences(ReplayBytes::Reader& in);
    /// The figures of the frame being coded, as its figures part says.
    void findFigures();
    /// The frame just coded becomes the one before.
    void keep();

    std::vector<std::int64_t> m_Values;
    std::vector<std::size_t> m_Starts;     ///< where each part of m_Values begins, then its end
    ReplayPredictor m_Predictors[s_Parts]; ///< each part's, which remembers it in the frames before
    ReplayCycles m_Cycles;                 ///< the skinning matrices of the frames further before
    std::vector<ReplayCycles::Figure> m_Figures;
    std::vector<std::uint64_t> m_References; ///< each figure's, of the frame being coded
    std::vector<std::uint64_t> m_Usual;      ///< the usual predictions of the skinning numbers
};
