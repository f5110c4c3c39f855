#pragma once

#include <cstdio>
#include <string>

namespace Quarn {
namespace Platform {

/// Keeps one notice of the GL driver out of the game's console log while it is in scope:
/// standard error is collected in a temporary file and, when the scope ends, passed on without
/// the lines that begin with `notice`. The driver announces every option set from the
/// environment this way, and the game sets one (its GL thread), which would otherwise break
/// into the documented start-up log. Everything else written meanwhile still reaches standard
/// error, in order.
class DriverNotices {
public:
    explicit DriverNotices(std::string notice);
    ~DriverNotices();
    DriverNotices(const DriverNotices&) = delete;
    DriverNotices& operator=(const DriverNotices&) = delete;

private:
    std::string m_Notice;
    std::FILE* m_Collected = nullptr;
    int m_SavedError = -1;
};

} // namespace Platform
} // namespace Quarn
