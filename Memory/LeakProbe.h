#pragma once

#include <map>
#include <string>
#include <typeinfo>

namespace Quarn {
namespace Memory {

/// The process-wide table of live instances per traced class. Created on first use; at
/// static destruction it prints a warning block listing every class whose count is not 0.
class LeakTable {
public:
    LeakTable() = default;
    ~LeakTable();
    LeakTable(const LeakTable&) = delete;
    LeakTable& operator=(const LeakTable&) = delete;

    /// The one table (a lazily created singleton).
    static LeakTable& instance();

    void increment(const std::string& className) { ++m_Counts[className]; }
    void decrement(const std::string& className) { --m_Counts[className]; }
    /// Live instances of a class (0 when never seen).
    int count(const std::string& className) const;

    /// Writes the memory status report (every non-zero count) to standard error.
    void statusReport() const;
    /// The exit report: nothing when every count is 0, otherwise the warning block.
    void exitReport() const;

private:
    std::map<std::string, int> m_Counts;
};

/// Base class that counts the live instances of T_Traced in the leak table.
template <typename T_Traced> class LeakProbe {
public:
    LeakProbe() { LeakTable::instance().increment(typeid(T_Traced).name()); }
    LeakProbe(const LeakProbe&) : LeakProbe() {}
    LeakProbe& operator=(const LeakProbe&) { return *this; }
    ~LeakProbe() { LeakTable::instance().decrement(typeid(T_Traced).name()); }
};

} // namespace Memory
} // namespace Quarn
