#include "Memory/HeapPolicy.h"
#include "app/ClipExport.h"
#include "app/GameSession.h"
#include "game/CommandLine.h"
#include "game/LevelCheck.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Checking level files needs neither window nor data: it ends before the game starts.
    const LevelOptions levels = parseLevelOptions(argc, argv);
    if (levels.check)
        return checkLevelFiles(levels.checks, stdout, stderr);
    // Exporting a recording to a clip draws off screen: it too ends before the window.
    const WatchOptions watch = parseWatchOptions(argc, argv);
    if (watch.exportClip)
        return exportClip(watch, levels);
    // Until the first frame has been shown (see onRender), then as for the rest of the run.
    Quarn::Memory::HeapPolicy::forStartUp();
    return runGame(argc, argv);
}
