/*
 * Implements the on-disk program cache. A file holds the magic, three length-prefixed texts
 * (driver, vertex stage, pixel stage), the binary format, the binary's length and bytes, then a
 * 64-bit checksum of everything before it, low word first. store builds that layout, writes it
 * atomically and relinks from the same bytes. load walks it with Reader, checking each field, the
 * exact length and the checksum before the driver sees the binary. Words are copied in host byte
 * order. The file's write time serves as last-use time for both noteUse and prune.
 */
#include "Platform/gpu/effect/ProgramCache.h"

#include "System/UserFolders.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Quarn {
namespace Platform {

namespace {

// Compared and stored without its terminating null, so s_MagicBytes is 8.
const char s_Magic[] = "TWPROG01";
constexpr std::size_t s_MagicBytes = sizeof s_Magic - 1;
/// No program binary of this game comes near this; a longer file is not one of ours.
constexpr std::uintmax_t s_MaxFileBytes = 64u << 20;

// One function serves both for naming files and for the checksum. The seed parameter lets a hash
// continue over more bytes.
std::uint64_t fnv1a(const char* bytes, std::size_t n, std::uint64_t hash = 14695981039346656037ull) {
    for (std::size_t i = 0; i < n; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Copies the word's bytes as they lie in memory, so the reader must run on a machine of the same
// byte order.
void putWord(std::string& out, std::uint32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(std::string& out, const std::string& text) {
    putWord(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

/// Reads the fields of a cache file in order; any read past the end fails, and so does
/// every read after it.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_Bytes(bytes) {}

    bool word(std::uint32_t& value) {
        if (!take(sizeof value))
            return false;
        std::memcpy(&value, m_Bytes.data() + m_At - sizeof value, sizeof value);
        return true;
    }
    /// The next length-prefixed text equals `expected`.
    bool textIs(const std::string& expected) {
        std::uint32_t n = 0;
        // The stored length is checked against expected before take, so a mismatch stops without
        // reading on. A match still requires equal bytes.
        return word(n) && n == expected.size() && take(n) && m_Bytes.compare(m_At - n, n, expected) == 0;
    }
    bool bytes(std::uint32_t n, const char*& first) {
        if (!take(n))
            return false;
        first = m_Bytes.data() + m_At - n;
        return true;
    }
    std::size_t at() const { return m_At; }

private:
    bool take(std::size_t n) {
        // Comparing n with the remaining size avoids overflowing m_At + n. Once m_Ok is false it
        // stays false, so later reads fail too.
        m_Ok = m_Ok && n <= m_Bytes.size() - m_At;
        if (m_Ok)
            m_At += n;
        return m_Ok;
    }
    // Only a reference is kept: the Reader and every pointer from bytes() are valid only while the
    // caller's string lives unchanged.
    const std::string& m_Bytes;
    std::size_t m_At = 0;
    bool m_Ok = true;
};

bool readFile(const std::string& path, std::string& bytes) {
    std::error_code error;
    // Checking the size first bounds the allocation. A missing file shows up as an error here.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > s_MaxFileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof, which still counts as success.
    return in.good() || in.eof();
}

/// Writes under a name of this process's own, then renames over `path`.
void writeFileAtomically(const std::string& path, const std::string& bytes) {
    // The process id keeps two running instances from writing the same temporary file. rename then
    // replaces any older file in one step.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // On any failure the temporary file is removed and the existing cache file is left as it was.
    if (std::fclose(file) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return;
    std::remove(temporary.c_str());
}

/// A use less than this long after the file's time does not move it: a start writes to the
/// disk at most once a day for each program.
constexpr std::chrono::hours s_UseResolution{24};

/// Marks `path` as used now, unless that was already noted today.
void noteUse(const std::string& path) {
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto written = std::filesystem::last_write_time(path, error);
    // For example, a file last written 30 hours ago is touched, while one written 10 hours ago is
    // left alone.
    if (!error && now - written > s_UseResolution)
        std::filesystem::last_write_time(path, now, error);
}

/// A program linked from a binary the driver handed out, or 0 when the driver refuses it.
GLuint programFromBinary(GLenum format, const char* binary, std::uint32_t length) {
    GLuint program = glCreateProgram();
    // Refusal is detected through the link status, not through glGetError.
    glProgramBinary(program, format, binary, static_cast<GLsizei>(length));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool isCacheFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // Also matches temporary files a failed write left behind, whose names end in ".program.tmp"
    // plus a process id.
    return file.extension() == ".program" || name.find(".program.tmp") != std::string::npos;
}

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    // A null string from the driver becomes "", so the description is still built.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

ProgramCache::ProgramCache(std::string folder, std::string driver)
    : m_Folder(std::move(folder)), m_Driver(std::move(driver)) {}

ProgramCache::~ProgramCache() {
    // Pruning runs once per cache lifetime, when the cache goes away.
    prune(std::filesystem::file_time_type::clock::now() - s_KeptUnused);
}

void ProgramCache::prune(std::filesystem::file_time_type unusedSince) const {
    namespace fs = std::filesystem;
    std::error_code error;
    // The loop ends at the first directory error. An error for one file only skips that file.
    for (fs::directory_iterator e(m_Folder, error), end; !error && e != end; e.increment(error)) {
        if (!isCacheFile(e->path()))
            continue;
        std::error_code fileError;
        const fs::file_time_type used = e->last_write_time(fileError);
        // The regular-file test keeps a directory whose name ends in .program from being removed.
        if (!fileError && used < unusedSince && e->is_regular_file(fileError))
            fs::remove(e->path(), fileError);
    }
}

std::unique_ptr<ProgramCache> ProgramCache::forCurrentContext() {
    // epoxy reports 4.1 as 41. Below that, program binaries need the extension.
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
        return nullptr;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    const std::string folder = defaultFolder();
    if (formats <= 0 || folder.empty())
        return nullptr;
    return std::unique_ptr<ProgramCache>(
        new ProgramCache(folder, glText(GL_VENDOR) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION)));
}

std::string ProgramCache::defaultFolder() {
    const std::string cache = CppHelpers::userBaseFolder(CppHelpers::environmentValue("XDG_CACHE_HOME"),
                                                         CppHelpers::homeFolder(), ".cache");
    return cache.empty() ? "" : cache + "/tumblewreck";
}

std::string ProgramCache::fileFor(const std::string& vertexText, const std::string& pixelText) const {
    // Each text is length-prefixed, so moving a boundary changes the key. For example, "ab" then
    // "c" differs from "a" then "bc". A hash collision between two keys is still rejected by load,
    // which compares the stored texts.
    std::string key;
    putText(key, m_Driver);
    putText(key, vertexText);
    putText(key, pixelText);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.program",
                  static_cast<unsigned long long>(fnv1a(key.data(), key.size())));
    return m_Folder + "/" + name;
}

unsigned ProgramCache::load(const std::string& vertexText, const std::string& pixelText) const {
    const std::string file = fileFor(vertexText, pixelText);
    std::string bytes;
    // A cheap rejection of files that are not cache files before any field is parsed.
    if (!readFile(file, bytes) || bytes.compare(0, s_MagicBytes, s_Magic) != 0)
        return 0;
    Reader in(bytes);
    const char* magic = nullptr;
    std::uint32_t format = 0, length = 0, sumLow = 0, sumHigh = 0;
    const char* binary = nullptr;
    // These reads follow exactly the order in which store appends the fields.
    if (!in.bytes(s_MagicBytes, magic) || !in.textIs(m_Driver) || !in.textIs(vertexText) ||
        !in.textIs(pixelText) || !in.word(format) || !in.word(length) || !in.bytes(length, binary))
        return 0;
    // At this point in.at() is the end of the binary, which is the same prefix store summed.
    const std::uint64_t sum = fnv1a(bytes.data(), in.at());
    // Bytes after the checksum make the file invalid, as does a short file.
    if (!in.word(sumLow) || !in.word(sumHigh) || in.at() != bytes.size() ||
        (static_cast<std::uint64_t>(sumHigh) << 32 | sumLow) != sum)
        return 0;
    // The driver checks the binary itself too: one from another build of it does not link.
    const GLuint program = programFromBinary(format, binary, length);
    // The use time moves only for a file whose program the driver accepted.
    if (program != 0)
        noteUse(file);
    return program;
}

unsigned ProgramCache::store(unsigned program, const std::string& vertexText,
                             const std::string& pixelText) const {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return 0;
    std::vector<char> binary(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    // Nothing is stored when the driver hands out no bytes.
    if (written <= 0)
        return 0;
    std::string bytes(s_Magic, s_MagicBytes);
    putText(bytes, m_Driver);
    putText(bytes, vertexText);
    putText(bytes, pixelText);
    putWord(bytes, format);
    // The count actually written is stored, not the length the driver first reported.
    putWord(bytes, static_cast<std::uint32_t>(written));
    bytes.append(binary.data(), static_cast<std::size_t>(written));
    const std::uint64_t sum = fnv1a(bytes.data(), bytes.size());
    putWord(bytes, static_cast<std::uint32_t>(sum));
    putWord(bytes, static_cast<std::uint32_t>(sum >> 32));
    std::error_code ignored;
    // A failure here is ignored. The write below then fails quietly and nothing is cached.
    std::filesystem::create_directories(m_Folder, ignored);
    writeFileAtomically(fileFor(vertexText, pixelText), bytes);
    // The result comes from the same bytes a later run loads. The caller still owns `program` as
    // well as the returned one.
    return programFromBinary(format, binary.data(), static_cast<std::uint32_t>(written));
}

} // namespace Platform
} // namespace Quarn
