/*
 * Keeps the eleven parsed layouts in one array that is replaced only as a whole: load fills a
 * fresh array and installs it once every file read well, layout loads on first use, and forget
 * drops it.
 */
#include "game/BuiltInLevels.h"

#include "System/Fatal.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<std::array<LevelFile, BuiltInLevels::s_Count>> s_Levels;

/// The layout's level number as shown (layout 10 is level 0).
int levelNumber(int layout) {
    // Layout 0 gives level 1 and layout 10 gives 11 % 11, level 0.
    return (layout + 1) % BuiltInLevels::s_Count;
}

/// Every fault of a damaged file, one a line, as many whole lines as a Fatal holds.
std::string faultLines(const LevelFile& file) {
    constexpr std::size_t s_Room = 900;
    std::string text = "The level file " + file.name() + " is damaged:";
    for (const std::string& fault : file.faults()) {
        // Stops before the fault that would take the text past 900 characters, then notes that
        // more were left out.
        if (text.size() + fault.size() + 1 > s_Room) {
            text += "\n(and more)";
            break;
        }
        text += "\n" + fault;
    }
    return text;
}

} // namespace

const char* const BuiltInLevels::s_Folder = "data/levels";

std::string BuiltInLevels::fileOf(const std::string& folder, int layout) {
    char name[32];
    std::snprintf(name, sizeof name, "level-%02d.txt", levelNumber(layout));
    return folder + "/" + name;
}

void BuiltInLevels::load(const std::string& folder) {
    // Cleared first, so a throw below leaves nothing read.
    s_Levels.reset();
    auto levels = std::make_unique<std::array<LevelFile, s_Count>>();
    for (int layout = 0; layout < s_Count; ++layout) {
        LevelFile file = LevelFile::read(fileOf(folder, layout));
        if (file.missing())
            throw Quarn::Errors::Fatal("%s", file.faults().front().c_str());
        if (!file.good())
            throw Quarn::Errors::Fatal("%s", faultLines(file).c_str());
        (*levels)[static_cast<std::size_t>(layout)] = std::move(file);
    }
    s_Levels = std::move(levels);
}

const LevelFile& BuiltInLevels::layout(int layout) {
    if (!s_Levels)
        load(s_Folder);
    // Any layout outside 1 to 10, 0 and negatives included, falls back to index 0.
    const int index = layout >= 1 && layout < s_Count ? layout : 0;
    return (*s_Levels)[static_cast<std::size_t>(index)];
}

void BuiltInLevels::forget() {
    s_Levels.reset();
}
