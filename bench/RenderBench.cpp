// Frame time of the renderer at 1024 x 768 on the software rasteriser: the title scene and the
// largest layout with six figures (the three newest simulated), with the shadow map and in the
// compatibility mode without it. Run from the build folder (it reads data/).

#include "RenderBench.h"

#include "MachineLoad.h"

#include "render/GameScene.h"

#include "game/Character.h"
#include "game/GameState.h"
#include "game/Scene.h"
#include "render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Quarn::Math::Vector3f;
using QuarnTest::GameScene;

namespace {

const int s_WarmUpFrames = 10;
const int s_Frames = 120;
const float s_Pi = 3.14159265f;

struct Figures {
    double median = 0, p90 = 0, best = 0;
};

Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.best = ms.front();
    f.median = ms[ms.size() / 2];
    f.p90 = ms[ms.size() * 9 / 10];
    return f;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The layout with the most boxes.
int largestLayout(GameScene& scene) {
    int best = 0, most = -1;
    for (int layout = 0; layout <= 10; ++layout) {
        scene.buildLevel(layout);
        if (crateCount > most) {
            most = crateCount;
            best = layout;
        }
        clearScene();
    }
    return best;
}

void buildBusyLevel(GameScene& scene) {
    int layout = largestLayout(scene);
    scene.buildLevel(layout);
    std::printf("largest layout: %d (%d boxes)\n", layout, crateCount);
    scene.simulate(500);
    for (int i = 0; i < 5; ++i) {
        Character& figure = scene.addFigure(Vector3f(-2.0f + i, -0.5f, 0), s_Pi / 2, true);
        scene.simulate(100);
        scene.fling(figure, Vector3f(0.05f * i, 1.2f, 1.0f));
        scene.simulate(150);
    }
    scene.addFigure(Vector3f(-3.5f, 0, 0), s_Pi / 2, true);
    // As in the game, only the three newest figures stay simulated.
    for (size_t i = 0; i + 3 < figures.size(); ++i)
        scene.freeze(*figures[i]);
    scene.simulate(200);
    scene.aimAt(600, 550);
}

// Median time of whole frames (world, level test, overlay) waited for by reading the picture
// back, and of the read-back alone, which is not part of a frame in the game.
FrameTime measure(const char* name, bool shadows, bool busy) {
    GameScene scene(1024, 768, shadows);
    if (busy)
        buildBusyLevel(scene);
    else
        scene.buildTitle();
    std::vector<double> frames, readBacks;
    for (int i = 0; i < s_WarmUpFrames + s_Frames; ++i) {
        scene.simulate(15);
        auto start = std::chrono::steady_clock::now();
        scene.frame();
        scene.pixels();
        double frameMs = since(start);
        start = std::chrono::steady_clock::now();
        scene.pixels();
        double readBackMs = since(start);
        if (i >= s_WarmUpFrames) {
            frames.push_back(frameMs);
            readBacks.push_back(readBackMs);
        }
    }
    Figures f = summarise(frames), r = summarise(readBacks);
    std::printf("%-28s %-14s %6d %10.2f %10.2f %10.2f %12.2f %10.2f\n", name,
                shadowsEnabled ? "shadow map" : "compatibility", s_Frames, f.median, f.p90, f.best, r.median,
                f.median - r.median);
    return {name, shadows, f.median - r.median, loadAverage()};
}

// The machine's load while measuring: other work on the two cores slows the rasteriser.
void printLoad() {
    double one = 0, five = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf", &one, &five) == 2)
            std::printf("load average while measuring: %.2f (1 min), %.2f (5 min)\n", one, five);
        std::fclose(f);
    }
}

} // namespace

std::vector<FrameTime> measureFrames() {
    std::printf("%-28s %-14s %6s %10s %10s %10s %12s %10s\n", "scene (1024 x 768)", "mode", "frames",
                "median ms", "p90 ms", "best ms", "readback ms", "frame ms");
    std::vector<FrameTime> times;
    for (bool shadows : {true, false}) {
        times.push_back(measure("title", shadows, false));
        times.push_back(measure("largest layout, 6 figures", shadows, true));
    }
    printLoad();
    std::printf("frame ms = median of (frame + read-back) - median read-back\n");
    return times;
}
