// Feeds arbitrary bytes to the level file reader. Every fault must name the file and a line; a
// file read as good must keep within the limits it is checked against and fit the scene; the
// same bytes must read the same way twice.
#include "game/LevelFile.h"
#include "game/GameState.h"

#include <cstdlib>
#include <string>

namespace {

bool within(float value, float low, float high) {
    return value >= low && value <= high;
}

void checkCall(const BuilderCall& c) {
    if (!within(c.x, LevelLimits::s_MinX, LevelLimits::s_MaxX) ||
        !within(c.y, LevelLimits::s_MinY, LevelLimits::s_MaxY))
        std::abort();
    if (c.builder == BuilderCall::Tower && !within(static_cast<float>(c.crates), 0, LevelLimits::s_MaxCrates))
        std::abort();
    if (c.builder == BuilderCall::Gate && !within(c.x + c.width, LevelLimits::s_MinX, LevelLimits::s_MaxX))
        std::abort();
    if (!within(c.height, LevelLimits::s_MinHeight, LevelLimits::s_MaxPillar))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const LevelFile file = LevelFile::parse("fuzz.txt", text);
    for (const std::string& fault : file.faults()) {
        const std::size_t digits = fault.find_first_not_of("0123456789", 9);
        if (fault.compare(0, 9, "fuzz.txt:") != 0 || digits == 9 || digits == std::string::npos ||
            fault.compare(digits, 2, ": ") != 0)
            std::abort();
    }
    if (file.good()) {
        if (file.title().empty() || file.title().size() > LevelLimits::s_MaxTitle || file.calls().empty() ||
            file.boxCount() > s_MaxCrates)
            std::abort();
        for (const BuilderCall& call : file.calls())
            checkCall(call);
    }
    const LevelFile again = LevelFile::parse("fuzz.txt", text);
    if (again.faults() != file.faults() || again.contentHash() != file.contentHash())
        std::abort();
    return 0;
}
