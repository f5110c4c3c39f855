// Frame time of the renderer at 1024 x 768 on the software rasteriser: the title scene and the
// largest layout with six figures (the three newest simulated), with the shadow map and in the
// compatibility mode without it. Run from the build folder (it reads data/).

#include "RenderBench.h"

#include "MachineLoad.h"

#include "render/GameScene.h"

#include "Platform/gpu/Device.h"
#include "game/GameState.h"
#include "game/Scene.h"
#include "render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using QuarnTest::GameScene;

namespace {

const int s_WarmUpFrames = 10;
const int s_Frames = 120;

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

void buildBusyLevel(GameScene& scene) {
    int layout = scene.buildBusiestScene();
    std::printf("largest layout: %d (%d boxes)\n", layout, crateCount);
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

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The parts of the frame being timed: the device is waited for at the end of each, so that
// its time is the drawing of that part alone.
struct PartClock {
    std::chrono::steady_clock::time_point wall;
    double process = 0, caller = 0;
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> wallMs, processMs, callerMs;

    void clear() {
        order.clear();
        wallMs.clear();
        processMs.clear();
        callerMs.clear();
    }
    void start() {
        Quarn::Platform::device()->finish();
        wall = std::chrono::steady_clock::now();
        process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        caller = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    }
    void end(const char* part) {
        Quarn::Platform::device()->finish();
        if (wallMs.find(part) == wallMs.end())
            order.push_back(part);
        wallMs[part].push_back(since(wall));
        processMs[part].push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process);
        callerMs[part].push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - caller);
        start();
    }
};

PartClock* s_PartClock = nullptr;

void partEnded(const char* part) {
    s_PartClock->end(part);
}

// The work of each part of one frame, counted by the device: counting is kept out of the
// timed frames.
std::map<std::string, Quarn::Platform::Device::WorkCounts>* s_PartCounts = nullptr;

void partCounted(const char* part) {
    (*s_PartCounts)[part] = Quarn::Platform::device()->endCounting();
    Quarn::Platform::device()->beginCounting();
}

std::map<std::string, Quarn::Platform::Device::WorkCounts> countParts(GameScene& scene) {
    std::map<std::string, Quarn::Platform::Device::WorkCounts> counts;
    s_PartCounts = &counts;
    observeFrameParts(partCounted);
    Quarn::Platform::device()->beginCounting();
    scene.frame();
    Quarn::Platform::device()->endCounting();
    observeFrameParts(nullptr);
    s_PartCounts = nullptr;
    return counts;
}

// A count, or "-" where the driver cannot count.
std::string counted(long long n) {
    return n < 0 ? "-" : std::to_string(n);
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

std::vector<FramePart> measureFrameParts(const char* picture) {
    GameScene scene(1024, 768, true);
    buildBusyLevel(scene);
    PartClock clock;
    s_PartClock = &clock;
    observeFrameParts(partEnded);
    for (int i = 0; i < s_WarmUpFrames + s_Frames; ++i) {
        if (i == s_WarmUpFrames)
            clock.clear();
        scene.simulate(15);
        clock.start();
        scene.frame();
    }
    observeFrameParts(nullptr);
    s_PartClock = nullptr;
    // The same world once more, its work counted.
    const std::map<std::string, Quarn::Platform::Device::WorkCounts> counts = countParts(scene);
    std::printf("%-22s %8s %13s %15s %9s %10s %10s\n", "part of busiest frame", "wall ms", "processor ms",
                "drawing thread", "vertices", "triangles", "fragments");
    std::vector<FramePart> parts;
    FramePart sum{"sum of the medians"};
    for (const std::string& name : clock.order) {
        FramePart p{name, summarise(clock.wallMs[name]).median, summarise(clock.processMs[name]).median,
                    summarise(clock.callerMs[name]).median};
        const auto c = counts.find(name);
        const Quarn::Platform::Device::WorkCounts work =
            c != counts.end() ? c->second : Quarn::Platform::Device::WorkCounts();
        std::printf("%-22s %8.2f %13.2f %15.2f %9s %10s %10s\n", name.c_str(), p.wallMs, p.cpuMs, p.callerMs,
                    counted(work.vertices).c_str(), counted(work.triangles).c_str(),
                    counted(work.fragments).c_str());
        sum.wallMs += p.wallMs;
        sum.cpuMs += p.cpuMs;
        sum.callerMs += p.callerMs;
        parts.push_back(p);
    }
    std::printf("%-22s %8.2f %13.2f %15.2f\n", sum.part.c_str(), sum.wallMs, sum.cpuMs, sum.callerMs);
    if (picture != nullptr) {
        scene.save(picture);
        std::printf("the last frame: %s\n", picture);
    }
    printLoad();
    return parts;
}
