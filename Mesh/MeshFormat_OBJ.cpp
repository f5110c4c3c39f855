/*
 * Loads a Wavefront OBJ file line by line into an ObjReader, which keeps the position, texture
 * coordinate and normal lists and cuts each face into triangles. Every distinct position/uv/normal
 * combination a face uses becomes one mesh vertex, numbered in first-use order, and triangles
 * refer to those numbers. After the last line, makeMesh builds a generic mesh from the corners and
 * triangles and runs checkLoadedMesh on it. Lines that cannot be read throw Fatal with the line
 * text, number and file.
 */
#include "Mesh/MeshFormat_OBJ.h"

#include "Mesh/MeshFormatChecks.h"
#include "Mesh/PolygonTriangulation.h"
#include "Mesh/TriangleMeshFormatManager.h"
#include "Mesh/TriangleMeshVertex.h"
#include "Mesh/TriangleMesh_generic.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace Quarn {
namespace Mesh {

namespace {

TriangleMeshFormatRegistrar<MeshFormat_OBJ> s_Registrar;

const char* const s_Loader = "[MeshFormat_OBJ::load]";

/// The lists of one OBJ file as read so far, and the mesh corners made from them.
class ObjReader {
public:
    explicit ObjReader(const char* fileName) : m_FileName(fileName) {}

    void readLine(const std::string& line, int lineNumber);
    TriangleMesh* makeMesh() const;

private:
    using Corner = std::tuple<std::int32_t, std::int32_t, std::int32_t>; // position, uv, normal

    [[noreturn]] void cannotUnderstand() const {
        throw Errors::Fatal("[MeshFormat_OBJ::load] - cannot understand string '%s', line %d\n  in file '%s'",
                            m_Line.c_str(), m_LineNumber, m_FileName);
    }
    std::vector<float> readFloats(std::istringstream& fields, std::size_t least, std::size_t most) const;
    void readFace(std::istringstream& fields);
    Corner readCorner(const std::string& text) const;
    std::int32_t resolveIndex(const std::string& text, std::size_t listSize, const char* what) const;

    const char* m_FileName;
    std::string m_Line;
    int m_LineNumber = 0;
    std::vector<Math::Vector3f> m_Positions;
    std::vector<Math::Vector2f> m_TexCoords;
    std::vector<Math::Vector3f> m_Normals;
    // Maps each distinct corner to its vertex number; m_Corners holds the same corners in that
    // number order.
    std::map<Corner, std::int32_t> m_CornerIndex;
    std::vector<Corner> m_Corners;
    std::vector<Math::Tuple3i> m_Triangles;
};

void ObjReader::readLine(const std::string& line, int lineNumber) {
    m_Line = line;
    m_LineNumber = lineNumber;
    std::istringstream fields(line);
    std::string keyword;
    // A blank line yields no keyword and is skipped. '#' is tested on the first character, so
    // "#comment" with no space is skipped too.
    if (!(fields >> keyword) || keyword[0] == '#')
        return;
    if (keyword == "v") {
        // x y z, optionally a weight w, or a colour r g b as scanners and many exporters write.
        std::vector<float> v = readFloats(fields, 3, 6);
        // Three values are a point, four add a weight and six add a colour. Five values fit none
        // of these, and only x, y and z are kept.
        if (v.size() == 5)
            cannotUnderstand();
        m_Positions.emplace_back(v[0], v[1], v[2]);
    } else if (keyword == "vt") {
        std::vector<float> v = readFloats(fields, 1, 3);
        // A one-value vt gets 0 as its second coordinate; a third value is read and dropped.
        m_TexCoords.emplace_back(v[0], v.size() > 1 ? v[1] : 0.0f);
    } else if (keyword == "vn") {
        std::vector<float> v = readFloats(fields, 3, 3);
        m_Normals.emplace_back(v[0], v[1], v[2]);
    } else if (keyword == "f") {
        readFace(fields);
    } else if (keyword != "g" && keyword != "o" && keyword != "s" && keyword != "usemtl" &&
               keyword != "mtllib" && keyword != "l" && keyword != "p") {
        cannotUnderstand();
    }
}

std::vector<float> ObjReader::readFloats(std::istringstream& fields, std::size_t least,
                                         std::size_t most) const {
    std::vector<float> values;
    std::string token;
    while (fields >> token) {
        char* end = nullptr;
        float value = std::strtof(token.c_str(), &end);
        // A token counts only if strtof used all of it, and a value beyond most fails as soon as
        // it is met.
        if (end == token.c_str() || *end != '\0' || values.size() == most)
            cannotUnderstand();
        values.push_back(value);
    }
    if (values.size() < least)
        cannotUnderstand();
    return values;
}

void ObjReader::readFace(std::istringstream& fields) {
    std::vector<std::int32_t> corners;
    std::string token;
    while (fields >> token) {
        Corner corner = readCorner(token);
        // emplace inserts only a corner not seen before, giving it the next free number; a
        // repeated corner reuses its first number.
        auto found = m_CornerIndex.emplace(corner, static_cast<std::int32_t>(m_Corners.size()));
        if (found.second)
            m_Corners.push_back(corner);
        corners.push_back(found.first->second);
    }
    if (corners.size() < 3)
        throw Errors::Fatal(
            "[MeshFormat_OBJ::load] - a face needs three corners or more, %d given in '%s', line %d",
            static_cast<int>(corners.size()), m_FileName, m_LineNumber);
    std::vector<Math::Vector3f> positions;
    for (std::int32_t corner : corners)
        positions.push_back(m_Positions[static_cast<std::size_t>(std::get<0>(m_Corners[corner]))]);
    for (const CornerTriangle& cut : triangulatePolygon(positions)) {
        Math::Tuple3i triangle;
        for (int c = 0; c < 3; ++c)
            triangle.m_Data[c] = corners[cut[c]];
        m_Triangles.push_back(triangle);
    }
}

ObjReader::Corner ObjReader::readCorner(const std::string& text) const {
    std::string parts[3];
    std::size_t count = 0, start = 0;
    for (;;) {
        std::size_t slash = text.find('/', start);
        // This is checked before each cut, so "1/2/3/4" fails, while "1//3" gives a position, an
        // empty uv and a normal.
        if (count == 3)
            cannotUnderstand();
        parts[count++] = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (parts[0].empty())
        cannotUnderstand();
    std::int32_t position = resolveIndex(parts[0], m_Positions.size(), "vertex");
    // An absent uv or normal is stored as -1, which makeMesh reads as no value.
    std::int32_t uv =
        parts[1].empty() ? -1 : resolveIndex(parts[1], m_TexCoords.size(), "texture coordinate");
    std::int32_t normal = parts[2].empty() ? -1 : resolveIndex(parts[2], m_Normals.size(), "normal");
    return Corner(position, uv, normal);
}

std::int32_t ObjReader::resolveIndex(const std::string& text, std::size_t listSize, const char* what) const {
    char* end = nullptr;
    errno = 0;
    long index = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || index < INT_MIN || index > INT_MAX)
        cannotUnderstand();
    // OBJ counts from 1; negative indices count back from the newest entry.
    const long size = static_cast<long>(listSize);
    // Indices resolve against what has been read so far, so a face must follow its data. Example
    // with 5 positions: 2 gives 1 and -1 gives 4, while 0, 6 and -6 are out of range.
    const long resolved = index > 0 ? index - 1 : size + index;
    if (index == 0 || resolved < 0 || resolved >= size)
        throw Errors::Fatal(
            "[MeshFormat_OBJ::load] - %s index %ld out of range (%ld read so far) in '%s', line %d", what,
            index, size, m_FileName, m_LineNumber);
    return static_cast<std::int32_t>(resolved);
}

TriangleMesh* ObjReader::makeMesh() const {
    // There is one vertex per distinct corner, not per position: a position used with two
    // different normals yields two vertices.
    auto mesh = std::make_unique<TriangleMesh_generic<TriangleMeshVertex>>(
        static_cast<std::int32_t>(m_Corners.size()), static_cast<std::int32_t>(m_Triangles.size()));
    for (std::size_t i = 0; i < m_Corners.size(); ++i) {
        TriangleMeshVertex& v = mesh->vertex(static_cast<std::int32_t>(i));
        v.m_Position = m_Positions[static_cast<std::size_t>(std::get<0>(m_Corners[i]))];
        if (std::get<1>(m_Corners[i]) >= 0)
            v.m_TexCoord = m_TexCoords[static_cast<std::size_t>(std::get<1>(m_Corners[i]))];
        if (std::get<2>(m_Corners[i]) >= 0)
            v.m_Normal = m_Normals[static_cast<std::size_t>(std::get<2>(m_Corners[i]))];
    }
    for (std::size_t t = 0; t < m_Triangles.size(); ++t)
        mesh->triangleAt(static_cast<std::int32_t>(t)) = m_Triangles[t];
    // The unique_ptr keeps owning the mesh until the check passes, so a throw frees it.
    checkLoadedMesh(*mesh, s_Loader, m_FileName);
    return mesh.release();
}

} // namespace

TriangleMesh* MeshFormat_OBJ::load(const char* fileName) {
    std::ifstream in(fileName);
    if (!in.is_open())
        throw Errors::Fatal("[MeshFormat_OBJ::load] - file '%s' not found", fileName);
    ObjReader reader(fileName);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF line endings, which getline leaves on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        reader.readLine(line, ++lineNumber);
    }
    // Reaching end of file ends the loop normally; only a bad stream counts as a read error.
    if (in.bad())
        throw Errors::Fatal("[MeshFormat_OBJ::load] - cannot read file '%s'", fileName);
    return reader.makeMesh();
}

void MeshFormat_OBJ::save(const char*, const TriangleMesh&) {
    throw Errors::Fatal("MeshFormat_OBJ::save - Sorry, cannot save in OBJ format (NYI)");
}

} // namespace Mesh
} // namespace Quarn
