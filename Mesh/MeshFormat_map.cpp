/*
 * Loads a Doom 3 map into one triangle mesh. A lexer over the whole file feeds MapReader, which
 * walks each entity, consumes its key/value pairs, turns every brushDef3 into a Geometry::Brush of
 * planes and appends each resulting face as a fan of triangles with its own vertices. Patch
 * primitives are skipped and only counted. load drives the reader one entity at a time until the
 * lexer reaches the end, advances a progress bar by lexer position, reports the counts on standard
 * error and hands the gathered vertex and triangle lists to makeCheckedMesh.
 */
#include "Mesh/MeshFormat_map.h"

#include "Geometry/Brush.h"
#include "Mesh/MeshFormatChecks.h"
#include "Mesh/MeshFormat_Doom3Lexer.h"
#include "Mesh/TriangleMeshFormatManager.h"
#include "System/ProgressBar.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace Quarn {
namespace Mesh {

namespace {

// Constructed during static initialization and never referred to again here, so its constructor is
// its only effect.
TriangleMeshFormatRegistrar<MeshFormat_map> s_Registrar;

// Context name handed to readFile, the lexer and makeCheckedMesh, so that their messages name this
// loader.
const char* const s_Reader = "MeshFormat_map::load";

/// Gathers the triangles of every brush of one map file.
class MapReader {
public:
    explicit MapReader(MeshFormat_Doom3Lexer& lexer) : m_Lexer(lexer) {}

    /// One entity: key/value pairs and primitives, from "{" to "}".
    void readEntity();

    // Shared by all brushes: the indices in m_Triangles are absolute positions in m_Vertices,
    // since each face appends its own corners.
    std::vector<TriangleMeshVertex> m_Vertices;
    std::vector<Math::Tuple3i> m_Triangles;
    // Counts only, printed by load after reading.
    int m_Brushes = 0;
    int m_Patches = 0;

private:
    void readPrimitive();
    void readBrush();
    Geometry::Plane readPlane();
    void addFace(const Geometry::Polygon& face, const Math::Vector3f& normal);

    MeshFormat_Doom3Lexer& m_Lexer;
};

// Loops until the closing brace: a nested "{" starts a primitive, and anything else is consumed as
// a key followed by its value. An entity with only key/value pairs adds no geometry.
void MapReader::readEntity() {
    m_Lexer.expect("{");
    while (!m_Lexer.peekIs("}")) {
        if (m_Lexer.peekIs("{")) {
            readPrimitive();
        } else {
            m_Lexer.readString(); // key
            m_Lexer.readString(); // value
        }
    }
    m_Lexer.expect("}");
}

// The primitive's kind follows its opening brace. Patches are skipped whole by skipBlock and
// counted, and any other kind is fatal. The outer "}" is expected after the primitive's own block
// has been read.
void MapReader::readPrimitive() {
    m_Lexer.expect("{");
    const std::string kind = m_Lexer.next();
    if (kind == "brushDef3") {
        readBrush();
    } else if (kind == "patchDef2" || kind == "patchDef3") {
        m_Lexer.skipBlock();
        ++m_Patches;
    } else {
        m_Lexer.fail("unknown primitive '" + kind + "'");
    }
    m_Lexer.expect("}");
}

Geometry::Plane MapReader::readPlane() {
    m_Lexer.expect("(");
    float e[4];
    for (float& v : e)
        v = m_Lexer.readFloat();
    m_Lexer.expect(")");
    const Math::Vector3f normal(e[0], e[1], e[2]);
    const float length = normal.length();
    // Written as !(length > 1e-6f) so that a NaN length, for which every comparison is false, also
    // fails. The normal is passed to Plane as read, not normalised.
    if (!(length > 1e-6f) || !std::isfinite(length))
        m_Lexer.fail("brush plane without a usable normal");
    return Geometry::Plane(normal, e[3]);
}

// Each side is a plane, a texture matrix, a material string and three integers, and only the plane
// is kept. The cap is checked before the next plane is read, so exactly s_MaxBrushSides sides are
// accepted and one more is fatal.
void MapReader::readBrush() {
    m_Lexer.expect("{");
    Geometry::Brush brush;
    while (!m_Lexer.peekIs("}")) {
        if (static_cast<int>(brush.planes().size()) == MeshFormat_map::s_MaxBrushSides)
            m_Lexer.fail("brush with more than " + std::to_string(MeshFormat_map::s_MaxBrushSides) +
                         " sides");
        brush.addPlane(readPlane());
        // Texture matrix ( ( a b c ) ( d e f ) ), material and three flags: not needed for shape.
        m_Lexer.expect("(");
        for (int row = 0; row < 2; ++row) {
            m_Lexer.expect("(");
            for (int i = 0; i < 3; ++i)
                m_Lexer.readFloat();
            m_Lexer.expect(")");
        }
        m_Lexer.expect(")");
        m_Lexer.readString();
        for (int i = 0; i < 3; ++i)
            m_Lexer.readInt();
    }
    m_Lexer.expect("}");
    ++m_Brushes;
    // The face normal is the cross product of the first two edges from corner 0, so it follows the
    // winding that Brush::faces gives. addFace normalises it.
    for (const Geometry::Polygon& face : brush.faces())
        addFace(face,
                Math::cross(face.corners()[1] - face.corners()[0], face.corners()[2] - face.corners()[0]));
}

// Appends the polygon's corners as new vertices, shared with no other face, then a fan from the
// first of them. A face of n corners adds n vertices and n - 2 triangles: a quad at first = 10
// gives (10, 11, 12) and (10, 12, 13). A zero-length normal is stored unnormalised rather than
// divided by zero.
void MapReader::addFace(const Geometry::Polygon& face, const Math::Vector3f& normal) {
    const std::int32_t first = static_cast<std::int32_t>(m_Vertices.size());
    const float length = normal.length();
    for (const Math::Vector3f& corner : face.corners()) {
        TriangleMeshVertex v{};
        v.m_Position = corner;
        v.m_Normal = length > 0 ? normal * (1.0f / length) : normal;
        m_Vertices.push_back(v);
    }
    for (std::int32_t i = 1; i + 1 < static_cast<std::int32_t>(face.corners().size()); ++i) {
        Math::Tuple3i triangle;
        triangle.m_Data[0] = first;
        triangle.m_Data[1] = first + i;
        triangle.m_Data[2] = first + i + 1;
        m_Triangles.push_back(triangle);
    }
}

} // namespace

TriangleMesh* MeshFormat_map::load(const char* fileName) {
    MeshFormat_Doom3Lexer lexer(MeshFormat_Doom3Lexer::readFile(s_Reader, fileName), s_Reader, fileName);
    MapReader reader(lexer);
    CppHelpers::ProgressBar bar(static_cast<std::int64_t>(lexer.size()), "Doom3 map file: ");
    try {
        // An optional "Version n" header may come before the first entity.
        if (lexer.peekIs("Version")) {
            lexer.next();
            lexer.readInt();
        }
        while (!lexer.atEnd()) {
            reader.readEntity();
            bar.update(static_cast<std::int64_t>(lexer.position()));
        }
    } catch (const Errors::Fatal&) {
        bar.finish();
        throw;
    }
    bar.finish();
    std::fprintf(stderr, "Doom3 map file: %d brushes, %d triangles", reader.m_Brushes,
                 static_cast<int>(reader.m_Triangles.size()));
    if (reader.m_Patches > 0)
        std::fprintf(stderr, "; %d patches not converted", reader.m_Patches);
    std::fprintf(stderr, "\n");
    // Brushes and patch counts only reach standard error; the mesh holds just the gathered
    // vertices and triangles.
    return makeCheckedMesh(reader.m_Vertices, reader.m_Triangles, s_Reader, fileName);
}

void MeshFormat_map::save(const char*, const TriangleMesh&) {
    throw Errors::Fatal("MeshFormat_map::save - Sorry, cannot save in map format");
}

} // namespace Mesh
} // namespace Quarn
