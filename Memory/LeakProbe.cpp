/*
 * Keeps one count of live instances per traced class name in a singleton table. Each LeakProbe
 * constructor increments its class's entry through instance(), and each destructor decrements it.
 * The table writes reports to standard error: statusReport on request, and exitReport from its own
 * destructor.
 */
#include "Memory/LeakProbe.h"

#include <loki/Singleton.h>

#include <cstdio>

namespace Quarn {
namespace Memory {

namespace {
// A traced object destroyed after the table (one kept in static storage) quietly re-creates
// it rather than ending the program inside a destructor; the late table is left to the
// system at exit.
using LeakTableHolder = Loki::SingletonHolder<LeakTable, Loki::CreateUsingNew, Loki::PhoenixSingleton>;

// Zero counts are skipped, so classes whose instances have all been destroyed do not appear.
void writeLines(const std::map<std::string, int>& counts) {
    for (const auto& entry : counts)
        if (entry.second != 0)
            std::fprintf(stderr, "[%s] %d instance(s)\n", entry.first.c_str(), entry.second);
}

// Any non-zero count counts as live, negative ones included.
bool anyLive(const std::map<std::string, int>& counts) {
    for (const auto& entry : counts)
        if (entry.second != 0)
            return true;
    return false;
}
} // namespace

LeakTable& LeakTable::instance() {
    return LeakTableHolder::Instance();
}

// The report runs before the map is cleared, because the counts are gone once it is cleared.
LeakTable::~LeakTable() {
    exitReport();
    m_Counts.clear();
}

// find() rather than operator[], so looking up an unseen class does not insert an entry.
int LeakTable::count(const std::string& className) const {
    auto it = m_Counts.find(className);
    return it == m_Counts.end() ? 0 : it->second;
}

void LeakTable::statusReport() const {
    std::fprintf(stderr, "\n============== Quarn memory leak tracker ===============\n");
    std::fprintf(stderr, "                    Memory status report\n\n");
    writeLines(m_Counts);
    std::fprintf(stderr, "\n(NOTE: Only classes inheriting from LeakProbe are traced.)\n");
    std::fprintf(stderr, "==========================================================\n\n");
}

// Prints nothing at all when every count is 0.
void LeakTable::exitReport() const {
    if (!anyLive(m_Counts))
        return;
    std::fprintf(stderr, "\n============== Quarn memory leak tracker ===============\n");
    std::fprintf(stderr, "WARNING: non deleted instances found for:\n\n");
    writeLines(m_Counts);
    std::fprintf(stderr, "\n(NOTE: Only classes inheriting from LeakProbe are traced.)\n");
    std::fprintf(stderr, "(      After an exception, objects within the block are  )\n");
    std::fprintf(stderr, "(      not destroyed.                                    )\n");
    std::fprintf(stderr, "==========================================================\n\n");
    // Flushed because this runs while the program is exiting.
    std::fflush(stderr);
}

} // namespace Memory
} // namespace Quarn
