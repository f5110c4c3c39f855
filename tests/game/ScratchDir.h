#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace QuarnTest {

/// A fresh empty directory below the system's temporary folder, removed with its content.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tumblewreck-XXXXXX").string();
        m_Path = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// The path of name inside the directory.
    std::string file(const char* name) const { return (std::filesystem::path(m_Path) / name).string(); }

private:
    std::string m_Path;
};

} // namespace QuarnTest
