#pragma once

#include "tools/bake/Atlas.h"
#include "tools/bake/Skeleton.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Quarn {
namespace Bake {

/// One bone's share of a vertex.
struct Influence {
    int bone;
    float weight;
};

/// A vertex of the skinned character in the bind pose.
struct SkinVertex {
    Vector3f position;
    Vector3f normal;
    float u = 0.0f, v = 0.0f;
    std::vector<Influence> influences; ///< at most four, largest first, summing to 1
};

/// One cross-section of a tube: an ellipse (or a rounder superellipse) around `centre`,
/// `front` half-extent b and sideways half-extent a, at texture row v; `t` is handed to
/// the weight function (a height or a distance along the limb).
struct Ring {
    Vector3f centre;
    Vector3f front;
    float a, b;
    float v;
    float t;
};

/// The character's skin: smooth tubes and shells for torso, limbs, head, hair, hands and
/// shoes, in the bind pose, textured into the atlas and weighted to the skeleton. Triangles
/// wind counter-clockwise seen from outside.
class BodyMesh {
public:
    using Weights = std::function<std::vector<Influence>(const Vector3f& position, float t)>;

    /// Models the man on the given skeleton.
    static BodyMesh build(const Skeleton& skeleton);

    /// Adds a tube through the rings, `segments` round, optionally closed at either end.
    void addTube(const std::vector<Ring>& rings, int segments, const AtlasRect& uv, float roundness,
                 bool closeStart, bool closeEnd, const Weights& weights);
    /// Adds a closed shape from explicit triangles (flat-shaded), all in one texture spot.
    void addFacets(const std::vector<Vector3f>& corners, float u, float v, const Weights& weights);
    /// Moves every vertex added since `first` with a function of its position.
    void deform(std::size_t first, const std::function<Vector3f(const Vector3f&)>& f);
    /// Recomputes smooth normals for vertices from `first` on, joining the tube seams.
    void smoothNormals(std::size_t firstVertex, std::size_t firstIndex);

    std::vector<SkinVertex> vertices;
    std::vector<std::uint32_t> indices;
};

/// Keeps the four largest influences, drops tiny ones and scales them to sum to 1.
std::vector<Influence> normaliseInfluences(std::vector<Influence> influences);

} // namespace Bake
} // namespace Quarn
