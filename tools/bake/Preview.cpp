/*
 * Software preview renderer. clear paints a vertical gradient and resets the depth buffer. draw
 * skins every vertex with the solved pose, turns it by the yaw, projects it orthographically, and
 * fills front-facing triangles using barycentric interpolation, a depth test and simple lighting.
 * Several draw calls after one clear share the depth buffer, so bodies overlap correctly; blit
 * copies finished tiles into a sheet.
 */
#include "tools/bake/Preview.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Bake {

void Preview::clear(const Colour& top, const Colour& bottom) {
    for (int y = 0; y < m_Picture.height(); ++y)
        for (int x = 0; x < m_Picture.width(); ++x)
            m_Picture.set(x, y, mix(top, bottom, float(y) / m_Picture.height()));
    // Sets a depth far behind anything drawn, since larger z is nearer.
    std::fill(m_Depth.begin(), m_Depth.end(), -1e9f);
}

void Preview::draw(const Skeleton& skeleton, const BodyMesh& body, const Pose& pose, const Picture& texture,
                   float yaw, float pixelsPerUnit, float groundRow) {
    SolvedPose solved = solve(skeleton, pose);
    std::vector<Math::Matrix4x4> skin;
    for (int b = 0; b < skeleton.count(); ++b)
        skin.push_back(solved.matrix(b) * skeleton.bindMatrix(b).inverse());
    Quaternion view = turn(Vector3f(0, 1, 0), yaw);
    struct Projected {
        Vector3f screen; // x, y in pixels, z towards the viewer
        Vector3f normal;
        float u, v;
    };
    std::vector<Projected> points;
    points.reserve(body.vertices.size());
    float cx = m_Picture.width() * 0.5f;
    for (const SkinVertex& sv : body.vertices) {
        Vector3f p(0, 0, 0), n(0, 0, 0);
        for (const Influence& i : sv.influences) {
            const Math::Matrix4x4& m = skin[static_cast<std::size_t>(i.bone)];
            // Positions and normals are blended by influence weights; normals are renormalised
            // only after the view turn.
            p += m.transformPoint(sv.position) * i.weight;
            n += m.transformVector(sv.normal) * i.weight;
        }
        p = view.rotate(p);
        n = view.rotate(n);
        // Orthographic projection: model x is centred, and model y, which points up, maps to rows
        // running down with y = 0 on groundRow. With pixelsPerUnit 200, a point 0.93 up lands at
        // groundRow - 186; zero-length normals stay zero.
        points.push_back({Vector3f(cx + p.x() * pixelsPerUnit, groundRow - p.y() * pixelsPerUnit, p.z()),
                          n.length() > 0 ? n.normalized() : n, sv.u, sv.v});
    }
    const Vector3f light = Vector3f(-0.45f, 0.6f, 0.65f).normalized();
    for (std::size_t t = 0; t + 2 < body.indices.size(); t += 3) {
        const Projected& a = points[body.indices[t]];
        const Projected& b = points[body.indices[t + 1]];
        const Projected& c = points[body.indices[t + 2]];
        // Counter-clockwise seen from outside means clockwise in picture rows (y down).
        float area = (b.screen.x() - a.screen.x()) * (c.screen.y() - a.screen.y()) -
                     (b.screen.y() - a.screen.y()) * (c.screen.x() - a.screen.x());
        // Skips back faces and also zero-area triangles, which would divide by zero below.
        if (area >= 0.0f)
            continue;
        // The bounding box is clamped to the picture; a triangle entirely off one side gives an
        // empty range.
        int x0 = std::max(0, int(std::floor(std::min({a.screen.x(), b.screen.x(), c.screen.x()}))));
        int x1 = std::min(m_Picture.width() - 1,
                          int(std::ceil(std::max({a.screen.x(), b.screen.x(), c.screen.x()}))));
        int y0 = std::max(0, int(std::floor(std::min({a.screen.y(), b.screen.y(), c.screen.y()}))));
        int y1 = std::min(m_Picture.height() - 1,
                          int(std::ceil(std::max({a.screen.y(), b.screen.y(), c.screen.y()}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // Barycentric weights at the pixel centre, from signed sub-triangle areas divided
                // by the whole area; a pixel exactly on an edge has a zero weight and is still
                // drawn.
                float wa =
                    ((b.screen.x() - px) * (c.screen.y() - py) - (b.screen.y() - py) * (c.screen.x() - px)) /
                    area;
                float wb =
                    ((c.screen.x() - px) * (a.screen.y() - py) - (c.screen.y() - py) * (a.screen.x() - px)) /
                    area;
                float wc = 1.0f - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                float z = wa * a.screen.z() + wb * b.screen.z() + wc * c.screen.z();
                float& depth = m_Depth[static_cast<std::size_t>(y) * m_Picture.width() + x];
                // Strictly greater: at equal depth the triangle drawn earlier keeps the pixel.
                if (z <= depth)
                    continue;
                depth = z;
                Vector3f n = a.normal * wa + b.normal * wb + c.normal * wc;
                float len = n.length();
                // Dividing by len renormalises the interpolated normal; diffuse is the cosine to a
                // fixed light from the upper left front, clamped at 0.
                float diffuse = len > 0 ? std::max(0.0f, n.dot(light) / len) : 0.0f;
                float u = wa * a.u + wb * b.u + wc * c.u, v = wa * a.v + wb * b.v + wc * c.v;
                Colour tex = texture.sampleWrapped(u * texture.width(), v * texture.height());
                // Brightness runs from 0.4 (unlit) to 1.1 (facing the light); set clamps channels
                // above 1.
                m_Picture.set(x, y, tex * (0.4f + 0.7f * diffuse));
            }
    }
}

void blit(Picture& sheet, const Picture& tile, int x, int y) {
    for (int ty = 0; ty < tile.height(); ++ty)
        for (int tx = 0; tx < tile.width(); ++tx) {
            int sx = x + tx, sy = y + ty;
            if (sx < 0 || sy < 0 || sx >= sheet.width() || sy >= sheet.height())
                continue;
            const std::uint8_t* p = tile.at(tx, ty);
            // Only four-channel tiles can be transparent, at alpha 16 or below; other pixels are
            // copied as opaque RGB without blending, and the sheet's alpha is left as it was.
            bool transparent = tile.channels() == 4 && p[3] <= 16;
            if (!transparent)
                sheet.set(sx, sy, tile.get(tx, ty));
        }
}

} // namespace Bake
} // namespace Quarn
