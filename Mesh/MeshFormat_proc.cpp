/*
 * Loads a Doom 3 proc file into one triangle mesh. After the mapProcFile003 header, load reads
 * top-level blocks by name: each model goes to ProcReader, portal, node and shadow-model blocks
 * are skipped, and any other name is fatal. ProcReader reads every surface of a model, appending
 * its vertices and turning its surface-local indices into absolute ones, so all models share one
 * vertex list. Every count read from the file is checked against the remaining text before it
 * drives a loop. The gathered lists go to makeCheckedMesh.
 */
#include "Mesh/MeshFormat_proc.h"

#include "Mesh/MeshFormatChecks.h"
#include "Mesh/MeshFormat_Doom3Lexer.h"
#include "Mesh/TriangleMeshFormatManager.h"
#include "System/ProgressBar.h"

#include <cstdio>
#include <vector>

namespace Quarn {
namespace Mesh {

namespace {

TriangleMeshFormatRegistrar<MeshFormat_proc> s_Registrar;

const char* const s_Reader = "MeshFormat_proc::load";

// The shortest text a vertex "(0 0 0 0 0 0 0 0)" or an index "0 " can take: counts read from
// the file are checked against these before they size anything.
constexpr std::uint64_t s_MinVertexBytes = 17;
// An index is one digit and a separator.
constexpr std::uint64_t s_MinIndexBytes = 2;
// Lower bound per surface, used when checking a model's surface count.
constexpr std::uint64_t s_MinSurfaceBytes = 9;

/// Gathers the surfaces of every model of one proc file.
class ProcReader {
public:
    ProcReader(MeshFormat_Doom3Lexer& lexer, const char* fileName) : m_Lexer(lexer), m_FileName(fileName) {}

    void readModel();

    // Shared by all surfaces: triangle indices refer to positions in m_Vertices, already offset
    // past the vertices of earlier surfaces.
    std::vector<TriangleMeshVertex> m_Vertices;
    std::vector<Math::Tuple3i> m_Triangles;
    int m_Models = 0;

private:
    void readSurface();
    std::int32_t readCount(std::uint64_t minimumBytesEach, const char* what);

    MeshFormat_Doom3Lexer& m_Lexer;
    // Used only to name the file in count errors.
    const char* m_FileName;
};

// For example, 10 indices at 2 bytes need 20 bytes. A file can hold them in 19 remaining bytes
// when the last index has no trailing separator, which the extra byte allows for.
std::int32_t ProcReader::readCount(std::uint64_t minimumBytesEach, const char* what) {
    const std::int32_t count = m_Lexer.readInt();
    // One byte of slack: the last item needs no separator after it.
    checkCountFits(count, minimumBytesEach, m_Lexer.remaining() + 1, what, "[MeshFormat_proc::load]",
                   m_FileName);
    return count;
}

// Reads "{ name count surface... }". The count decides how many surface blocks are read, so a
// surface missing from the file makes a later expect fail.
void ProcReader::readModel() {
    m_Lexer.expect("{");
    m_Lexer.readString(); // model name
    const std::int32_t surfaces = readCount(s_MinSurfaceBytes, "surface");
    for (std::int32_t s = 0; s < surfaces; ++s)
        readSurface();
    m_Lexer.expect("}");
    ++m_Models;
}

// Layout: "{ material numVerts numIndexes", then numVerts vertices of eight floats, then
// numIndexes indices, then "}". Both counts come before any data, so the multiple-of-three rule is
// checked before any vertex is read.
void ProcReader::readSurface() {
    m_Lexer.expect("{");
    m_Lexer.readString(); // material
    const std::int32_t numVerts = readCount(s_MinVertexBytes, "vertex");
    const std::int32_t numIndexes = readCount(s_MinIndexBytes, "index");
    if (numIndexes % 3 != 0)
        m_Lexer.fail("index count " + std::to_string(numIndexes) + " is not a whole number of triangles");
    // The absolute index of this surface's vertex 0. After a first surface of 4 vertices, local
    // index 2 of the next surface becomes 6.
    const std::int32_t first = static_cast<std::int32_t>(m_Vertices.size());
    for (std::int32_t i = 0; i < numVerts; ++i) {
        m_Lexer.expect("(");
        float e[8];
        for (float& v : e)
            v = m_Lexer.readFloat();
        m_Lexer.expect(")");
        TriangleMeshVertex v{};
        v.m_Position = Math::Vector3f(e[0], e[1], e[2]);
        v.m_TexCoord = Math::Vector2f(e[3], e[4]);
        v.m_Normal = Math::Vector3f(e[5], e[6], e[7]);
        m_Vertices.push_back(v);
    }
    for (std::int32_t t = 0; t < numIndexes / 3; ++t) {
        Math::Tuple3i triangle;
        for (int c = 0; c < 3; ++c) {
            const std::int32_t index = m_Lexer.readInt();
            // Checked against this surface's own count, not the running total, so a surface cannot
            // refer to another surface's vertices.
            if (index < 0 || index >= numVerts)
                m_Lexer.fail("index " + std::to_string(index) + " outside the surface's " +
                             std::to_string(numVerts) + " vertices");
            triangle.m_Data[c] = first + index;
        }
        m_Triangles.push_back(triangle);
    }
    m_Lexer.expect("}");
}

} // namespace

TriangleMesh* MeshFormat_proc::load(const char* fileName) {
    MeshFormat_Doom3Lexer lexer(MeshFormat_Doom3Lexer::readFile(s_Reader, fileName), s_Reader, fileName);
    ProcReader reader(lexer, fileName);
    CppHelpers::ProgressBar bar(static_cast<std::int64_t>(lexer.size()), "Doom3 proc file: ");
    try {
        // The header must be the first token; any other file is refused before any block is read.
        const std::string header = lexer.next();
        if (header != "mapProcFile003")
            lexer.fail("not a proc file (starts with '" + header + "')");
        while (!lexer.atEnd()) {
            const std::string block = lexer.next();
            if (block == "model")
                reader.readModel();
            else if (block == "interAreaPortals" || block == "nodes" || block == "shadowModel")
                lexer.skipBlock();
            else
                lexer.fail("unknown block '" + block + "'");
            bar.update(static_cast<std::int64_t>(lexer.position()));
        }
    } catch (const Errors::Fatal&) {
        bar.finish();
        throw;
    }
    bar.finish();
    std::fprintf(stderr, "Doom3 proc file: %d models, %d triangles\n", reader.m_Models,
                 static_cast<int>(reader.m_Triangles.size()));
    return makeCheckedMesh(reader.m_Vertices, reader.m_Triangles, s_Reader, fileName);
}

void MeshFormat_proc::save(const char*, const TriangleMesh&) {
    throw Errors::Fatal("MeshFormat_proc::save - Sorry, cannot save in map format");
}

} // namespace Mesh
} // namespace Quarn
