/*
 * Sends standard error into a temporary file while the object lives. When it is destroyed, the
 * saved descriptor is put back and the collected lines are copied through, except those that begin
 * with the notice.
 */
#include "Platform/window/DriverNotices.h"

#include <unistd.h>

namespace Quarn {
namespace Platform {

DriverNotices::DriverNotices(std::string notice) : m_Notice(std::move(notice)) {
    // Flushed first, so that anything still buffered reaches the real standard error before the
    // redirect.
    std::fflush(stderr);
    m_Collected = std::tmpfile();
    if (m_Collected == nullptr)
        return;
    m_SavedError = dup(STDERR_FILENO);
    if (m_SavedError < 0 || dup2(fileno(m_Collected), STDERR_FILENO) < 0) {
        // Without a copy of standard error nothing is collected and nothing is lost.
        if (m_SavedError >= 0)
            close(m_SavedError);
        m_SavedError = -1;
        std::fclose(m_Collected);
        m_Collected = nullptr;
    }
}

DriverNotices::~DriverNotices() {
    if (m_Collected == nullptr)
        return;
    std::fflush(stderr);
    dup2(m_SavedError, STDERR_FILENO);
    close(m_SavedError);
    std::rewind(m_Collected);
    char line[4096];
    // A line longer than the buffer arrives in pieces, and each piece is matched against the
    // notice on its own.
    while (std::fgets(line, sizeof line, m_Collected) != nullptr)
        if (std::string(line).rfind(m_Notice, 0) != 0)
            std::fputs(line, stderr);
    std::fflush(stderr);
    std::fclose(m_Collected);
}

} // namespace Platform
} // namespace Quarn
