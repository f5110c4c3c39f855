/*
 * Parses 3DS bytes with lib3ds inside a forked child and sends the result back over a pipe. In the
 * child, readHere feeds the bytes to the library through BoundedMemoryIo, and addMesh appends each
 * mesh's points and faces. runChild writes a status byte, followed by either counts and raw
 * records or an error text. The parent drains this under a time limit, reaps the child and
 * rebuilds the vectors with unpack. Each of a timeout, a signal, an error report or a malformed
 * report becomes a Fatal.
 */
#include "Mesh/MeshFormat_3DSReader.h"

#include "System/Fatal.h"

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/mesh.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Quarn {
namespace Mesh {

namespace {

struct FileDeleter {
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};

struct IoDeleter {
    void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

/// The file's bytes as lib3ds reads them. The library trusts chunk lengths: a chunk of length
/// 0 makes it read the same header forever, and a short read leaves its values uninitialised.
/// So reads past the end give zeros, and once the parse has done far more reads and seeks than
/// any honest file of this size needs, every read gives zeros too: a zero chunk id ends each
/// of the library's chunk loops, and the load fails instead of hanging.
class BoundedMemoryIo {
public:
    // The budget counts read and seek calls together; a 1000-byte file allows 16*1000+4096 = 20096
    // calls before spend marks the source failed.
    explicit BoundedMemoryIo(std::vector<char> bytes)
        : m_Bytes(std::move(bytes)), m_Budget(16 * static_cast<long>(m_Bytes.size()) + 4096) {}

    Lib3dsIo* open() {
        return lib3ds_io_new(this, &BoundedMemoryIo::error, &BoundedMemoryIo::seek, &BoundedMemoryIo::tell,
                             &BoundedMemoryIo::read, &BoundedMemoryIo::write);
    }
    bool failed() const { return m_Failed; }

private:
    static BoundedMemoryIo& of(void* self) { return *static_cast<BoundedMemoryIo*>(self); }

    static Lib3dsBool error(void* self) { return of(self).m_Failed; }
    static long tell(void* self) { return of(self).m_Position; }
    static size_t write(void*, const void*, size_t) { return 0; }

    // offset is bounded to ±size before base + offset is formed, so the sum cannot overflow. A
    // target outside [0, size] fails and leaves the position unchanged, which keeps m_Position
    // within the bytes for read.
    static long seek(void* self, long offset, Lib3dsIoSeek origin) {
        BoundedMemoryIo& io = of(self);
        io.spend();
        const long size = static_cast<long>(io.m_Bytes.size());
        const long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? io.m_Position : size;
        if (offset > size || offset < -size || base + offset < 0 || base + offset > size) {
            io.m_Failed = true;
            return -1;
        }
        io.m_Position = base + offset;
        return 0;
    }

    // The buffer is zeroed before any check, so even a refused read hands back defined values, and
    // once m_Failed is set every later read refuses. Example: with 10 bytes and position 8, a
    // request for 4 finds left = 2 and fails.
    static size_t read(void* self, void* buffer, size_t size) {
        BoundedMemoryIo& io = of(self);
        io.spend();
        std::memset(buffer, 0, size);
        const size_t left = io.m_Bytes.size() - static_cast<size_t>(io.m_Position);
        if (io.m_Failed || size > left) {
            io.m_Failed = true;
            return 0;
        }
        std::memcpy(buffer, io.m_Bytes.data() + io.m_Position, size);
        io.m_Position += static_cast<long>(size);
        return size;
    }

    void spend() {
        if (--m_Budget < 0)
            m_Failed = true;
    }

    std::vector<char> m_Bytes;
    long m_Budget;
    long m_Position = 0;
    bool m_Failed = false;
};

// first is the count of vertices gathered from earlier meshes, and face indices are local to their
// mesh: with 4 points already gathered, index 2 here becomes vertex 6.
void addMesh(const Lib3dsMesh& source, std::vector<TriangleMeshVertex>& vertices,
             std::vector<Math::Tuple3i>& triangles, const char* fileName) {
    const std::size_t first = vertices.size();
    for (Lib3dsDword i = 0; i < source.points; ++i) {
        TriangleMeshVertex v{};
        v.m_Position =
            Math::Vector3f(source.pointL[i].pos[0], source.pointL[i].pos[1], source.pointL[i].pos[2]);
        // A mesh may carry fewer texels than points; the rest keep the texture coordinate from
        // value-initialising v.
        if (i < source.texels)
            v.m_TexCoord = Math::Vector2f(source.texelL[i][0], source.texelL[i][1]);
        vertices.push_back(v);
    }
    for (Lib3dsDword f = 0; f < source.faces; ++f) {
        Math::Tuple3i triangle;
        for (int c = 0; c < 3; ++c) {
            // The library hands face indices through unchecked.
            const Lib3dsWord index = source.faceL[f].points[c];
            // The check uses this mesh's own point count, before the shift, so a face cannot reach
            // another mesh's vertices.
            if (index >= source.points)
                throw Errors::Fatal(
                    "[MeshFormat_3DS::load] - face %u of mesh '%.64s' uses point %u of %u in '%s'",
                    static_cast<unsigned>(f), source.name, static_cast<unsigned>(index),
                    static_cast<unsigned>(source.points), fileName);
            triangle.m_Data[c] = static_cast<std::int32_t>(first + index);
        }
        triangles.push_back(triangle);
    }
}

/// Writes all bytes to the pipe (the reader drains it as it goes).
void writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-length write or a hard error ends the child with status 2; a partial success
        // report left behind then fails unpack in the parent.
        if (n <= 0)
            _exit(2);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

/// The child: parse, then report "1" + counts + records, or "0" + the error text.
[[noreturn]] void runChild(int fd, const std::vector<char>& bytes, const char* fileName,
                           void (*readHere)(const std::vector<char>&, const char*,
                                            std::vector<TriangleMeshVertex>&, std::vector<Math::Tuple3i>&)) {
    std::vector<TriangleMeshVertex> vertices;
    std::vector<Math::Tuple3i> triangles;
    // Only std::exception is caught. Its text goes back after a '0' byte and the parent throws it
    // unchanged.
    try {
        readHere(bytes, fileName, vertices, triangles);
    } catch (const std::exception& e) {
        writeAll(fd, "0", 1);
        writeAll(fd, e.what(), std::strlen(e.what()));
        // _exit ends the child without running atexit handlers or flushing stdio buffers it
        // inherited at fork.
        _exit(0);
    }
    // The counts go first, as two 64-bit values, so the parent can check the record sizes before
    // copying the raw records.
    const std::uint64_t counts[2] = {vertices.size(), triangles.size()};
    writeAll(fd, "1", 1);
    writeAll(fd, counts, sizeof counts);
    writeAll(fd, vertices.data(), vertices.size() * sizeof(TriangleMeshVertex));
    writeAll(fd, triangles.data(), triangles.size() * sizeof(Math::Tuple3i));
    _exit(0);
}

/// Everything the child wrote, or false when it ran past the time limit.
bool drain(int fd, std::string& out, int timeLimitMs) {
    // The deadline is fixed once, so timeLimitMs bounds the whole drain rather than each poll;
    // each poll waits only for the time left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A return of 0 means the time ran out. A poll error ends the drain as complete, leaving
        // what was read to the checks in read.
        if (ready <= 0)
            return ready == 0 ? false : true;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file arrives once every write end is closed, so the parent must have closed its
        // own copy first.
        if (n <= 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

/// Unpacks the child's success report; false when it is not whole.
bool unpack(const std::string& report, std::vector<TriangleMeshVertex>& vertices,
            std::vector<Math::Tuple3i>& triangles) {
    std::uint64_t counts[2];
    if (report.size() < 1 + sizeof counts)
        return false;
    std::memcpy(counts, report.data() + 1, sizeof counts);
    const std::uint64_t body = report.size() - 1 - sizeof counts;
    // Each count is first compared with what the body could hold, so the multiplications cannot
    // overflow; then both blocks must fill the body exactly. For instance, if a vertex took 24
    // bytes and a triangle 12, counts {2, 1} would need a body of exactly 60.
    if (counts[0] > body / sizeof(TriangleMeshVertex) || counts[1] > body / sizeof(Math::Tuple3i) ||
        counts[0] * sizeof(TriangleMeshVertex) + counts[1] * sizeof(Math::Tuple3i) != body)
        return false;
    const char* p = report.data() + 1 + sizeof counts;
    vertices.resize(counts[0]);
    // memcpy is skipped for empty vectors, whose data() may be null.
    if (counts[0] > 0)
        std::memcpy(static_cast<void*>(vertices.data()), p, counts[0] * sizeof(TriangleMeshVertex));
    triangles.resize(counts[1]);
    if (counts[1] > 0)
        std::memcpy(static_cast<void*>(triangles.data()), p + counts[0] * sizeof(TriangleMeshVertex),
                    counts[1] * sizeof(Math::Tuple3i));
    return true;
}

} // namespace

void MeshFormat_3DSReader::readHere(const std::vector<char>& bytes, const char* fileName,
                                    std::vector<TriangleMeshVertex>& vertices,
                                    std::vector<Math::Tuple3i>& triangles) {
    // source is declared before io, so it outlives the Lib3dsIo that holds a pointer to it.
    BoundedMemoryIo source(bytes);
    std::unique_ptr<Lib3dsIo, IoDeleter> io(source.open());
    std::unique_ptr<Lib3dsFile, FileDeleter> file(lib3ds_file_new());
    if (!io || !file)
        throw Errors::Fatal("[MeshFormat_3DS::load] - out of memory reading '%s'", fileName);
    // The library can report success after the source ran out of bytes or budget and fed it zeros,
    // so the source's failure flag is checked too.
    if (!lib3ds_file_read(file.get(), io.get()) || source.failed())
        throw Errors::Fatal("[MeshFormat_3DS::load] - '%s' is not a readable 3DS file", fileName);
    for (const Lib3dsMesh* mesh = file->meshes; mesh != nullptr; mesh = mesh->next)
        addMesh(*mesh, vertices, triangles, fileName);
}

void MeshFormat_3DSReader::read(const std::vector<char>& bytes, const char* fileName,
                                std::vector<TriangleMeshVertex>& vertices,
                                std::vector<Math::Tuple3i>& triangles) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw Errors::Fatal("[MeshFormat_3DS::load] - cannot start the reader for '%s' (%s)", fileName,
                            std::strerror(errno));
    // The child has its own copy of bytes after fork, so the pipe only carries the result.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Errors::Fatal("[MeshFormat_3DS::load] - cannot start the reader for '%s' (%s)", fileName,
                            std::strerror(errno));
    }
    if (child == 0) {
        // A crash of the library ends this child quietly; the parent reports it.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(sig, SIG_DFL);
        ::close(fds[0]);
        runChild(fds[1], bytes, fileName, &MeshFormat_3DSReader::readHere);
    }
    ::close(fds[1]);
    // The write end was closed just above; otherwise drain would never see end of file after the
    // child exits.
    std::string report;
    // Draining comes before waitpid because a report larger than the pipe buffer blocks the child
    // in write until the parent reads; waiting first would deadlock.
    const bool inTime = drain(fds[0], report, s_TimeLimitMs);
    ::close(fds[0]);
    // A late child is killed here, then reaped by the waitpid below like any other.
    if (!inTime)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!inTime)
        throw Errors::Fatal("[MeshFormat_3DS::load] - reading '%s' took longer than %d ms: stopped", fileName,
                            s_TimeLimitMs);
    // This is checked before the report, because a crash can leave a partial one.
    if (WIFSIGNALED(status))
        throw Errors::Fatal("[MeshFormat_3DS::load] - the 3DS library crashed (signal %d) reading '%s'",
                            WTERMSIG(status), fileName);
    // The child's text is passed as an argument to "%s", so a % inside it is not read as a format
    // directive.
    if (!report.empty() && report[0] == '0')
        throw Errors::Fatal("%s", report.c_str() + 1);
    // An empty report, for example from a child that exited without writing, ends here.
    if (report.empty() || report[0] != '1' || !unpack(report, vertices, triangles))
        throw Errors::Fatal("[MeshFormat_3DS::load] - the 3DS reader failed on '%s'", fileName);
}

} // namespace Mesh
} // namespace Quarn
