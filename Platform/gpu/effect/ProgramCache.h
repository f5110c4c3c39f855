#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace Quarn {
namespace Platform {

/// Linked GL programs kept on disk between runs, so that a start after the first skips the
/// shader compiler and linker. One file per program in the cache folder, named by a hash of
/// the driver's description and the two stage texts; inside, those texts again, the driver's
/// program binary and a checksum. A file that is cut short, damaged, or made for another
/// driver or other source is ignored, and the rebuilt program replaces it. Files are written
/// under a temporary name and renamed into place, so no reader ever sees half of one.
/// Failing to read or write is never an error: the program is then simply built.
/// A file's time is that of its last use (written, or loaded on another day); files of other
/// drivers or of sources no longer built stop being used, and are deleted a month later.
class ProgramCache {
public:
    /// A cache in `folder` (made when the first program is stored) for programs of the driver
    /// that `driver` describes.
    ProgramCache(std::string folder, std::string driver);
    /// Deletes the files unused for a month (prune()).
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    /// The cache for the current GL context: in defaultFolder(), for the driver named by
    /// GL_VENDOR, GL_RENDERER and GL_VERSION. Null when the driver cannot hand out program
    /// binaries (no binary format) or there is no folder for the cache.
    static std::unique_ptr<ProgramCache> forCurrentContext();
    /// $XDG_CACHE_HOME/tumblewreck, else $HOME/.cache/tumblewreck; "" when neither is set.
    static std::string defaultFolder();

    /// A linked program for the two stage texts from the cache, or 0 when there is none that
    /// the driver accepts. Needs a current GL context.
    unsigned load(const std::string& vertexText, const std::string& pixelText) const;
    /// Keeps the linked `program` of the two stage texts for later runs, and returns it made
    /// again from what was kept, as a later run loads it (0 when the driver hands out nothing
    /// or refuses it; the caller owns the new program).
    unsigned store(unsigned program, const std::string& vertexText, const std::string& pixelText) const;

    /// The file that holds, or would hold, the program of the two stage texts.
    std::string fileFor(const std::string& vertexText, const std::string& pixelText) const;

    /// Deletes the program files (and temporary files a write left behind) last used before
    /// `unusedSince`; other files in the folder are left alone.
    void prune(std::filesystem::file_time_type unusedSince) const;
    /// How long a program file is kept without being used.
    static constexpr std::chrono::hours s_KeptUnused{24 * 30};

private:
    std::string m_Folder;
    std::string m_Driver;
};

} // namespace Platform
} // namespace Quarn
