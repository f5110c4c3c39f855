/*
 * Builds the character's skinned triangle mesh procedurally from a biped skeleton, by lofting
 * tubes through elliptical rings for the torso and neck, head, ears, arms, hands, thumbs, legs and
 * shoes, then adding a hair shell and a faceted nose. Each vertex gets atlas coordinates and bone
 * influences from a weight function, and normaliseInfluences reduces these to at most four weights
 * that sum to one. Every part appends to the shared vertices and indices arrays, noting where it
 * started so that smoothNormals and deform touch only that part. The head is lofted as an
 * ellipsoid first, then reshaped, and its normals are recomputed afterwards.
 */
#include "tools/bake/BodyMesh.h"

#include "tools/bake/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace Quarn {
namespace Bake {

namespace {

constexpr float s_Pi = 3.14159265f;
// The figure's axes: y is up, z faces forward and x runs sideways, with positive x treated as the
// figure's left.
const Vector3f s_Up(0, 1, 0), s_Forward(0, 0, 1), s_Side(1, 0, 0);

/// Piecewise-linear profile through (t, value) points.
float profile(float t, std::initializer_list<std::pair<float, float>> points) {
    const auto* prev = points.begin();
    if (t <= prev->first)
        return prev->second;
    for (const auto* it = points.begin() + 1; it != points.end(); ++it) {
        if (t <= it->first)
            return prev->second + (it->second - prev->second) * (t - prev->first) / (it->first - prev->first);
        prev = it;
    }
    return prev->second;
}

// Keeps the sign so that a superellipse exponent can be applied to cosines and sines in all four
// quadrants.
float signedPow(float x, float e) {
    return x < 0.0f ? -std::pow(-x, e) : std::pow(x, e);
}

/// Weights along a chain of bones: bone k owns the stretch between joints k-1 and k, and
/// hands over to the next smoothly within `radius` of each joint.
std::vector<Influence> chain(float t, const std::vector<int>& bones, const std::vector<float>& joints,
                             const std::vector<float>& radius) {
    std::vector<Influence> result;
    for (std::size_t k = 0; k < bones.size(); ++k) {
        float w = 1.0f;
        if (k > 0)
            w *= smoothstep(-1.0f, 1.0f, (t - joints[k - 1]) / radius[k - 1]);
        if (k + 1 < bones.size())
            w *= 1.0f - smoothstep(-1.0f, 1.0f, (t - joints[k]) / radius[k]);
        if (w > 0.0f)
            result.push_back({bones[k], w});
    }
    return result;
}

/// Gives `bone` the share w of a vertex, scaling the others down.
void blendIn(std::vector<Influence>& influences, int bone, float w) {
    if (w <= 0.0f)
        return;
    for (Influence& i : influences)
        i.weight *= 1.0f - w;
    influences.push_back({bone, w});
}

// Removes the component of v along d, which must be a unit vector, and normalises what remains.
Vector3f orthogonal(const Vector3f& v, const Vector3f& d) {
    return (v - d * v.dot(d)).normalized();
}

struct Head {
    Vector3f centre{0.0f, 1.73f, 0.012f};
    // Half-extents of the head ellipsoid: rx across, ry up and rz front to back.
    float rx = 0.086f, ry = 0.118f, rz = 0.103f;

    /// A point of the scalp at polar angle phi (0 at the crown) and angle theta round the
    /// head (0 at the face, towards the figure's left), shaped with a jaw and a skull.
    Vector3f surface(float phi, float theta, float grow = 0.0f) const {
        float ny = std::cos(phi), s = std::sin(phi);
        // lower runs from 0 at the equator to 1 at the bottom pole; it narrows the width by up to
        // 18% towards the jaw, the face depth by 12% and the back depth by 30%. At phi = pi the
        // width factor is 0.82.
        float lower = std::max(0.0f, -ny);
        float x = (rx + grow) * s * std::sin(theta) * (1.0f - 0.18f * lower * lower);
        float z = (rz + grow) * s * std::cos(theta);
        if (z > 0.0f)
            z *= 1.0f - 0.12f * lower;
        else
            z *= (1.0f - 0.3f * lower) * (1.0f + 0.06f * std::max(0.0f, ny));
        return centre + Vector3f(x, (ry + grow) * ny, z);
    }
};

} // namespace

// A vertex listing spine 0.4, clavicle 0.6 and spine 0.1 becomes clavicle 0.6 and spine 0.5, then
// about 0.545 and 0.455.
std::vector<Influence> normaliseInfluences(std::vector<Influence> influences) {
    // Merge repeated bones, keep the four largest, scale to one.
    std::vector<Influence> merged;
    for (const Influence& i : influences) {
        auto it =
            std::find_if(merged.begin(), merged.end(), [&](const Influence& m) { return m.bone == i.bone; });
        if (it == merged.end())
            merged.push_back(i);
        else
            it->weight += i.weight;
    }
    // stable_sort keeps equal weights in their first-seen order, so truncation to four is
    // repeatable.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    if (merged.size() > 4)
        merged.resize(4);
    // The 0.01 cut applies to weights before rescaling, so it drops shares that are small in the
    // unscaled sum.
    merged.erase(
        std::remove_if(merged.begin(), merged.end(), [](const Influence& i) { return i.weight < 0.01f; }),
        merged.end());
    float sum = 0.0f;
    for (const Influence& i : merged)
        sum += i.weight;
    for (Influence& i : merged)
        i.weight /= sum;
    return merged;
}

void BodyMesh::addTube(const std::vector<Ring>& rings, int segments, const AtlasRect& uv, float roundness,
                       bool closeStart, bool closeEnd, const Weights& weights) {
    std::size_t firstVertex = vertices.size(), firstIndex = indices.size();
    int count = static_cast<int>(rings.size());
    // The superellipse exponent: roundness 2 gives e = 1, a plain ellipse, while larger values
    // square the section off, with 2.4 giving about 0.83 for the torso and 3.2 giving 0.625 for
    // the shoes.
    float e = 2.0f / roundness;
    auto vertex = [&](const Vector3f& p, float u, float v, float t) {
        SkinVertex sv;
        sv.position = p;
        sv.u = uv.u(u);
        sv.v = uv.v(v);
        sv.influences = normaliseInfluences(weights(p, t));
        vertices.push_back(sv);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    };
    // Tangents by central difference between neighbouring centres, one-sided at the first and last
    // rings.
    std::vector<Vector3f> along(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Ring& prev = rings[static_cast<std::size_t>(std::max(0, i - 1))];
        const Ring& next = rings[static_cast<std::size_t>(std::min(count - 1, i + 1))];
        along[static_cast<std::size_t>(i)] = (next.centre - prev.centre).normalized();
    }
    // Grid of (segments + 1) columns: the last repeats the first at u = 1 for the seam.
    for (int i = 0; i < count; ++i) {
        const Ring& r = rings[static_cast<std::size_t>(i)];
        Vector3f d = along[static_cast<std::size_t>(i)];
        // Builds an orthonormal frame per ring: b runs along the projected front direction, and a
        // along side = d × front.
        Vector3f front = orthogonal(r.front, d);
        Vector3f side = Math::cross(d, front);
        for (int j = 0; j <= segments; ++j) {
            // Column `segments` reuses the angle of column 0, so the seam vertices share a
            // position but carry u = 0 and u = 1; smoothNormals, keyed by position, then gives
            // them one normal.
            float theta = -s_Pi + 2.0f * s_Pi * float(j % segments) / segments;
            Vector3f p = r.centre + front * (r.b * signedPow(std::cos(theta), e)) +
                         side * (r.a * signedPow(std::sin(theta), e));
            vertex(p, float(j) / segments, r.v, r.t);
        }
    }
    // Maps ring i and column j to its vertex index in this tube's grid of segments + 1 columns per
    // ring.
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(firstVertex + i * (segments + 1) + j); };
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j < segments; ++j) {
            // Two triangles per quad between ring i and ring i + 1.
            indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            indices.insert(indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    if (closeStart) {
        const Ring& r = rings.front();
        // Each cap pole is pushed out along the tangent by 0.35 of the mean radius, so a ring with
        // a = b = 0.05 bulges 0.0175; the start fan is wound opposite to the end fan so both face
        // outwards.
        float bulge = 0.35f * (r.a + r.b) * 0.5f;
        std::uint32_t pole = vertex(r.centre - along.front() * bulge, 0.5f, r.v, r.t);
        for (int j = 0; j < segments; ++j)
            indices.insert(indices.end(), {at(0, j), pole, at(0, j + 1)});
    }
    if (closeEnd) {
        const Ring& r = rings.back();
        float bulge = 0.35f * (r.a + r.b) * 0.5f;
        std::uint32_t pole = vertex(r.centre + along.back() * bulge, 0.5f, r.v, r.t);
        for (int j = 0; j < segments; ++j)
            indices.insert(indices.end(), {at(count - 1, j), at(count - 1, j + 1), pole});
    }
    // Normals are averaged over this tube's triangles only, so touching parts keep separate
    // normals.
    smoothNormals(firstVertex, firstIndex);
}

// Each group of three corners becomes a flat triangle with its own three vertices and face normal,
// all at one atlas point; any leftover corners are ignored, and the weight function receives t =
// 0.
void BodyMesh::addFacets(const std::vector<Vector3f>& corners, float u, float v, const Weights& weights) {
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        Vector3f n = Math::cross(corners[i + 1] - corners[i], corners[i + 2] - corners[i]).normalized();
        for (int k = 0; k < 3; ++k) {
            SkinVertex sv;
            sv.position = corners[i + static_cast<std::size_t>(k)];
            sv.normal = n;
            sv.u = u;
            sv.v = v;
            sv.influences = normaliseInfluences(weights(sv.position, 0.0f));
            vertices.push_back(sv);
            indices.push_back(static_cast<std::uint32_t>(vertices.size() - 1));
        }
    }
}

// Moves every vertex from first to the end, but leaves normals untouched, so smoothNormals must
// run afterwards.
void BodyMesh::deform(std::size_t first, const std::function<Vector3f(const Vector3f&)>& f) {
    for (std::size_t i = first; i < vertices.size(); ++i)
        vertices[i].position = f(vertices[i].position);
}

void BodyMesh::smoothNormals(std::size_t firstVertex, std::size_t firstIndex) {
    using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
    // Keys on the exact bit pattern of the position, so only bitwise-identical points share a
    // normal; nearly equal points stay apart.
    auto key = [](const Vector3f& p) {
        std::uint32_t k[3];
        std::memcpy(k, p.data(), sizeof k);
        return Key(k[0], k[1], k[2]);
    };
    std::map<Key, Vector3f> sums;
    for (std::size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
        const Vector3f& a = vertices[indices[i]].position;
        const Vector3f& b = vertices[indices[i + 1]].position;
        const Vector3f& c = vertices[indices[i + 2]].position;
        // Because the cross product's length grows with face area, larger triangles pull the
        // average harder.
        Vector3f n = Math::cross(b - a, c - a); // length is twice the area: larger faces count more
        for (std::size_t k = 0; k < 3; ++k)
            sums[key(vertices[indices[i + k]].position)] += n;
    }
    for (std::size_t i = firstVertex; i < vertices.size(); ++i) {
        // operator[] yields a zero sum for a position with no triangle in range, which falls back
        // to straight up.
        Vector3f n = sums[key(vertices[i].position)];
        vertices[i].normal = n.length() > 0.0f ? n.normalized() : s_Up;
    }
}

BodyMesh BodyMesh::build(const Skeleton& s) {
    BodyMesh mesh;
    auto bone = [&](const char* name) { return s.find(name); };
    auto pos = [&](const std::string& name) { return s.bone(s.find(name)).position; };

    // Torso and neck: one loft from the crotch to inside the head.
    {
        struct Section {
            float y, a, b, z;
        };
        // Each section gives height y, half-width a, half-depth b and a forward offset z; the 16
        // rings run from the crotch at 0.87 to 1.68, inside the head.
        const Section sections[] = {{0.87f, 0.12f, 0.085f, 0.0f},      {0.92f, 0.158f, 0.104f, 0.0f},
                                    {0.99f, 0.172f, 0.112f, -0.005f},  {1.06f, 0.162f, 0.104f, -0.01f},
                                    {1.13f, 0.150f, 0.098f, -0.012f},  {1.21f, 0.156f, 0.104f, -0.008f},
                                    {1.29f, 0.170f, 0.114f, -0.003f},  {1.36f, 0.178f, 0.118f, -0.006f},
                                    {1.41f, 0.18f, 0.11f, -0.015f},    {1.45f, 0.168f, 0.095f, -0.022f},
                                    {1.49f, 0.14f, 0.08f, -0.028f},    {1.525f, 0.095f, 0.066f, -0.03f},
                                    {1.555f, 0.068f, 0.06f, -0.026f}, {1.6f, 0.059f, 0.056f, -0.018f},
                                    {1.64f, 0.053f, 0.05f, -0.01f},   {1.68f, 0.042f, 0.042f, -0.004f}};
        std::vector<Ring> rings;
        for (const Section& sec : sections) {
            // v runs from 0 at Atlas::s_TorsoTop down to 1 at Atlas::s_TorsoBottom, and the ring's
            // t is its height, which the weights use.
            float v = (Atlas::s_TorsoTop - sec.y) / (Atlas::s_TorsoTop - Atlas::s_TorsoBottom);
            rings.push_back({Vector3f(0, sec.y, sec.z), s_Forward, sec.a, sec.b, v, sec.y});
        }
        std::vector<int> spine = {bone("Bip01_Pelvis"), bone("Bip01_Spine"), bone("Bip01_Spine1"),
                                  bone("Bip01_Spine2"), bone("Bip01_Neck"),  bone("Bip01_Head")};
        mesh.addTube(rings, 20, Atlas::s_Torso, 2.4f, true, true, [&](const Vector3f& p, float y) {
            // Spine joints by height: at y = 1.2, Spine and Spine1 share the vertex at about 0.5
            // each.
            std::vector<Influence> w =
                chain(y, spine, {1.06f, 1.2f, 1.34f, 1.52f, 1.635f}, {0.05f, 0.05f, 0.06f, 0.05f, 0.03f});
            bool left = p.x() > 0.0f;
            float ax = std::fabs(p.x());
            // Clavicle, upper-arm and thigh shares grow with distance from the centre line and are
            // gated by height, so only shoulder corners and the crotch sides are affected.
            blendIn(w, bone(left ? "Bip01_L_Clavicle" : "Bip01_R_Clavicle"),
                    0.6f * smoothstep(0.09f, 0.17f, ax) * smoothstep(1.3f, 1.42f, y));
            blendIn(w, bone(left ? "Bip01_L_UpperArm" : "Bip01_R_UpperArm"),
                    0.35f * smoothstep(0.15f, 0.2f, ax) * smoothstep(1.36f, 1.44f, y));
            blendIn(w, bone(left ? "Bip01_L_Thigh" : "Bip01_R_Thigh"),
                    0.7f * (1.0f - smoothstep(0.88f, 1.0f, y)) * smoothstep(0.02f, 0.1f, ax));
            return w;
        });
    }

    // Head: a shaped ellipsoid, bottom to crown, mapped spherically onto the face picture.
    Head head;
    {
        const int rows = 16;
        std::vector<Ring> rings;
        for (int k = 0; k < rows; ++k) {
            // phi runs from pi - 0.16 down to 0.16 over 16 rows, stopping short of both poles,
            // which the caps then close.
            float phi = s_Pi - 0.16f - k * (s_Pi - 0.32f) / (rows - 1);
            Vector3f c = head.centre + Vector3f(0, head.ry * std::cos(phi), 0);
            rings.push_back(
                {c, s_Forward, head.rx * std::sin(phi), head.rz * std::sin(phi), phi / s_Pi, phi});
        }
        std::size_t first = mesh.vertices.size(), firstIndex = mesh.indices.size();
        // Roundness 2 makes plain elliptical rings; the jaw and skull shape is applied afterwards
        // by deform.
        mesh.addTube(rings, 24, Atlas::s_Head, 2.0f, true, true, [&](const Vector3f& p, float) {
            std::vector<Influence> w{{bone("Bip01_Head"), 1.0f}};
            blendIn(w, bone("Bip01_Neck"), 0.5f * (1.0f - smoothstep(1.635f, 1.68f, p.y())));
            return w;
        });
        // Give the ellipsoid its jaw and skull, keeping the seam and poles together.
        mesh.deform(first, [&](const Vector3f& p) {
            Vector3f d = p - head.centre;
            // Clamping keeps acos defined for cap poles, which bulge past the ellipsoid's ry.
            float phi = std::acos(std::max(-1.0f, std::min(1.0f, d.y() / head.ry)));
            // Dividing by the radii recovers the ellipsoid's own angle, with theta 0 at the face.
            float theta = std::atan2(d.x() / head.rx, d.z() / head.rz);
            return head.surface(phi, theta);
        });
        // Normals from addTube belong to the plain ellipsoid, so they are recomputed for the
        // reshaped head.
        mesh.smoothNormals(first, firstIndex);
    }

    // Hair: a shell over the scalp from the hairline to the crown.
    {
        const int rows = 7, segments = 24;
        std::size_t firstVertex = mesh.vertices.size(), firstIndex = mesh.indices.size();
        std::vector<std::uint32_t> grid;
        for (int k = 0; k < rows; ++k) {
            // f runs from 0 at the hairline to 6/7, and phi shrinks towards the crown as f grows.
            float f = float(k) / rows;
            for (int j = 0; j <= segments; ++j) {
                float theta = -s_Pi + 2.0f * s_Pi * float(j % segments) / segments;
                float phi = Atlas::hairline(theta) * (1.0f - f);
                // The shell thickens from 0.004 towards the crown, with up to 0.004 more at the
                // back, where cos(theta) < 0.
                float grow =
                    0.004f + 0.012f * std::sqrt(f) + 0.004f * (std::cos(theta) < 0 ? 1.0f : 0.0f) * f;
                SkinVertex sv;
                sv.position = head.surface(phi, theta, grow);
                sv.u = Atlas::s_Hair.u(float(j) / segments);
                sv.v = Atlas::s_Hair.v(1.0f - f);
                sv.influences = {{bone("Bip01_Head"), 1.0f}};
                mesh.vertices.push_back(sv);
                grid.push_back(static_cast<std::uint32_t>(mesh.vertices.size() - 1));
            }
        }
        auto at = [&](int k, int j) { return grid[static_cast<std::size_t>(k * (segments + 1) + j)]; };
        for (int k = 0; k + 1 < rows; ++k)
            for (int j = 0; j < segments; ++j) {
                // The hairline row lies below: rows climb towards the crown.
                mesh.indices.insert(mesh.indices.end(), {at(k, j), at(k, j + 1), at(k + 1, j)});
                mesh.indices.insert(mesh.indices.end(), {at(k + 1, j), at(k, j + 1), at(k + 1, j + 1)});
            }
        // A single crown vertex, grown 0.014, closes the top ring with a fan.
        SkinVertex crown;
        crown.position = head.surface(0.0f, 0.0f, 0.014f);
        crown.u = Atlas::s_Hair.u(0.5f);
        crown.v = Atlas::s_Hair.v(0.0f);
        crown.influences = {{bone("Bip01_Head"), 1.0f}};
        mesh.vertices.push_back(crown);
        std::uint32_t pole = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
        for (int j = 0; j < segments; ++j)
            mesh.indices.insert(mesh.indices.end(), {at(rows - 1, j), at(rows - 1, j + 1), pole});
        mesh.smoothNormals(firstVertex, firstIndex);
    }

    // Ears and nose.
    auto headOnly = [&](const Vector3f&, float) {
        return std::vector<Influence>{{bone("Bip01_Head"), 1.0f}};
    };
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? 1.0f : -1.0f;
        std::vector<Ring> rings;
        for (int k = 0; k < 5; ++k) {
            // Five rings up each side of the head with radius following a sine bump; the zero-size
            // atlas rect paints the whole ear from the single skin-centre point.
            float f = float(k) / 4.0f, r = std::sin(s_Pi * (0.15f + 0.7f * f));
            rings.push_back({Vector3f(sx * 0.083f, 1.703f + 0.058f * f, -0.004f - 0.01f * f), s_Forward,
                             0.009f * r, 0.02f * r, 0.5f, 0.0f});
        }
        mesh.addTube(
            rings, 8,
            {Atlas::s_Skin.u(0.5f), Atlas::s_Skin.v(0.5f), Atlas::s_Skin.u(0.5f), Atlas::s_Skin.v(0.5f)},
            2.0f, true, true, headOnly);
    }
    {
        // Four triangles meet at the tip: two upper faces from the bridge and two lower faces to a
        // point behind the nostrils.
        Vector3f tip(0, 1.713f, 0.132f), top(0, 1.758f, 0.108f), left(0.014f, 1.705f, 0.106f),
            right(-0.014f, 1.705f, 0.106f);
        Vector3f back(0, 1.705f, 0.1f);
        mesh.addFacets({top, right, tip, top, tip, left, right, back, tip, tip, back, left},
                       Atlas::s_Skin.u(0.5f), Atlas::s_Skin.v(0.5f), headOnly);
    }

    // Arms, hands and thumbs.
    for (int side = 0; side < 2; ++side) {
        std::string p = side == 0 ? "Bip01_L_" : "Bip01_R_";
        float sx = side == 0 ? 1.0f : -1.0f;
        // The arm is lofted along a straight line from the shoulder towards the forearm joint,
        // with t as the distance along it, used for both placement and bone weights.
        Vector3f shoulder = pos(p + "UpperArm");
        Vector3f dir = (pos(p + "Forearm") - shoulder).normalized();
        std::vector<int> armBones = {bone((p + "Clavicle").c_str()), bone((p + "UpperArm").c_str()),
                                     bone((p + "Forearm").c_str()), bone((p + "Hand").c_str())};
        std::vector<Ring> rings;
        const int armRows = 17;
        for (int k = 0; k < armRows; ++k) {
            float t = Atlas::s_ArmStart + (Atlas::s_ArmEnd - Atlas::s_ArmStart) * k / (armRows - 1);
            float r = profile(t, {{-0.06f, 0.036f},
                                  {-0.02f, 0.05f},
                                  {0.05f, 0.052f},
                                  {0.16f, 0.05f},
                                  {0.26f, 0.045f},
                                  {0.3f, 0.043f},
                                  {0.36f, 0.046f},
                                  {0.46f, 0.04f},
                                  {0.54f, 0.031f},
                                  {0.6f, 0.028f}});
            // Rings past t = 0.32 are flattened front to back to 82%.
            float flat = t > 0.32f ? 0.82f : 1.0f;
            float v = (t - Atlas::s_ArmStart) / (Atlas::s_ArmEnd - Atlas::s_ArmStart);
            rings.push_back({shoulder + dir * t, s_Forward, r, r * flat, v, t});
        }
        mesh.addTube(rings, 12, Atlas::s_Arm, 2.0f, true, true, [&](const Vector3f&, float t) {
            // Shoulder, elbow and wrist joints lie at t = -0.01, 0.3 and 0.575.
            return chain(t, armBones, {-0.01f, 0.3f, 0.575f}, {0.05f, 0.05f, 0.025f});
        });

        std::vector<Ring> hand;
        const int handRows = 9;
        for (int k = 0; k < handRows; ++k) {
            // The hand runs from t = 0.565 to 0.745, overlapping the wrist, and is set 0.004
            // forward.
            float t = 0.565f + 0.18f * k / (handRows - 1);
            float thick = profile(
                t, {{0.565f, 0.021f}, {0.6f, 0.019f}, {0.68f, 0.016f}, {0.72f, 0.012f}, {0.745f, 0.008f}});
            float wide = profile(
                t, {{0.565f, 0.03f}, {0.6f, 0.042f}, {0.66f, 0.046f}, {0.7f, 0.042f}, {0.745f, 0.026f}});
            hand.push_back({shoulder + dir * t + s_Forward * 0.004f, s_Forward, thick, wide,
                            float(k) / (handRows - 1), t});
        }
        std::vector<int> handBones = {bone((p + "Forearm").c_str()), bone((p + "Hand").c_str())};
        mesh.addTube(hand, 10, Atlas::s_Hand, 2.2f, true, true,
                     [&](const Vector3f&, float t) { return chain(t, handBones, {0.575f}, {0.02f}); });

        // The thumb starts near the palm's front, angled forward and inwards by sx, and is tied
        // wholly to the hand bone.
        Vector3f thumbBase = shoulder + dir * 0.6f + s_Forward * 0.03f - s_Side * (sx * 0.004f);
        Vector3f thumbDir = (dir * 0.75f + s_Forward * 0.55f - s_Side * (sx * 0.15f)).normalized();
        std::vector<Ring> thumb;
        for (int k = 0; k < 5; ++k) {
            float f = float(k) / 4.0f;
            float r = 0.0125f - 0.0035f * f;
            thumb.push_back(
                {thumbBase + thumbDir * (0.065f * f), s_Side, r, r * 0.85f, 0.3f + 0.6f * f, 0.0f});
        }
        int handBone = bone((p + "Hand").c_str());
        mesh.addTube(thumb, 8, Atlas::s_Hand, 2.0f, true, true, [&](const Vector3f&, float) {
            return std::vector<Influence>{{handBone, 1.0f}};
        });
    }

    // Legs in trousers, and trainers.
    for (int side = 0; side < 2; ++side) {
        std::string p = side == 0 ? "Bip01_L_" : "Bip01_R_";
        float sx = side == 0 ? 1.0f : -1.0f;
        Vector3f hip = pos(p + "Thigh"), knee = pos(p + "Calf"), ankle = pos(p + "Foot");
        float thigh = (knee - hip).length();
        // Leg distance t follows hip to knee, then knee to ankle, so the tube bends at the knee.
        auto pathPoint = [&](float t) {
            if (t <= thigh)
                return hip + (knee - hip).normalized() * t;
            return knee + (ankle - knee).normalized() * (t - thigh);
        };
        std::vector<int> legBones = {bone("Bip01_Pelvis"), bone((p + "Thigh").c_str()),
                                     bone((p + "Calf").c_str()), bone((p + "Foot").c_str())};
        std::vector<Ring> rings;
        const int legRows = 19;
        for (int k = 0; k < legRows; ++k) {
            float t = Atlas::s_LegStart + (Atlas::s_LegEnd - Atlas::s_LegStart) * k / (legRows - 1);
            float r = profile(t, {{-0.08f, 0.086f},
                                  {0.0f, 0.092f},
                                  {0.1f, 0.088f},
                                  {0.25f, 0.075f},
                                  {0.4f, 0.063f},
                                  {0.44f, 0.061f},
                                  {0.52f, 0.063f},
                                  {0.62f, 0.059f},
                                  {0.75f, 0.053f},
                                  {0.9f, 0.05f}});
            // Pushes the rings back by up to 0.008 around t = 0.56.
            float back = profile(t, {{0.45f, 0.0f}, {0.56f, -0.008f}, {0.7f, 0.0f}});
            // Thighs lean in a little at the top, where the legs meet under the pelvis.
            float in = profile(t, {{-0.08f, 0.018f}, {0.05f, 0.0f}});
            float v = (t - Atlas::s_LegStart) / (Atlas::s_LegEnd - Atlas::s_LegStart);
            // in moves the ring towards the centre line by -sx * in, reaching 0.018 at the top.
            rings.push_back({pathPoint(t) + Vector3f(-sx * in, 0, back), s_Forward, r, r * 0.95f, v, t});
        }
        mesh.addTube(rings, 14, Atlas::s_Leg, 2.0f, true, true, [&](const Vector3f&, float t) {
            return chain(t, legBones, {-0.03f, 0.44f, 0.865f}, {0.06f, 0.06f, 0.04f});
        });

        std::vector<int> shoeBones = {bone((p + "Foot").c_str()), bone((p + "Toe0").c_str())};
        std::vector<Ring> shoe;
        const int shoeRows = 14;
        for (int k = 0; k < shoeRows; ++k) {
            float z = Atlas::s_ShoeBack + (Atlas::s_ShoeFront - Atlas::s_ShoeBack) * k / (shoeRows - 1);
            float half = profile(z, {{-0.08f, 0.03f},
                                     {-0.065f, 0.041f},
                                     {-0.02f, 0.046f},
                                     {0.04f, 0.049f},
                                     {0.1f, 0.052f},
                                     {0.15f, 0.05f},
                                     {0.19f, 0.044f},
                                     {0.22f, 0.028f}});
            float height = profile(z, {{-0.08f, 0.07f},
                                       {-0.065f, 0.1f},
                                       {-0.03f, 0.125f},
                                       {0.02f, 0.118f},
                                       {0.07f, 0.088f},
                                       {0.12f, 0.066f},
                                       {0.17f, 0.054f},
                                       {0.205f, 0.045f},
                                       {0.22f, 0.03f}});
            float v = (z - Atlas::s_ShoeBack) / (Atlas::s_ShoeFront - Atlas::s_ShoeBack);
            // Ring centres sit at half the height with a vertical half-extent of the same size, so
            // every ring's bottom is at y = 0; the front axis is up, so `half` is the sideways
            // extent.
            shoe.push_back({Vector3f(sx * (0.097f + 0.012f * smoothstep(0.0f, 0.2f, z)), height * 0.5f, z),
                            s_Up, half, height * 0.5f, v, z});
        }
        mesh.addTube(shoe, 16, Atlas::s_Shoe, 3.2f, true, true,
                     [&](const Vector3f&, float z) { return chain(z, shoeBones, {0.125f}, {0.035f}); });
    }
    return mesh;
}

} // namespace Bake
} // namespace Quarn
