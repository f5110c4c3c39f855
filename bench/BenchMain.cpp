// Every figure of this machine in one table, each beside the limit the game sets itself. It
// measures the physics, the renderer and the real game (start-up and a session of play), and
// asserts nothing: a missed limit is marked. Run from the build folder, which holds the game
// and its baked data/, on a display (a virtual one will do):
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench/tumblewreck_bench [session seconds=20]
//
// (cmake --build <build folder> --target bench_all builds everything and runs it so.)
// --play-only [seconds [game program]] plays only the session, with any build of the game;
// --starts-only [game program] makes only the starts;
// --memory-only [seconds [game program]] plays the session with a filled and an empty shader
// cache for its peak memory; --present-only gives only the rows of presenting (--scaling-only
// only their measurements); --replay-only gives the replay's rows, --export-only the export's.

#include "ExportBench.h"
#include "GameBench.h"
#include "MachineLoad.h"
#include "PhysicsBench.h"
#include "RenderBench.h"
#include "ReplayBench.h"
#include "ScaleBench.h"
#include "Watchdog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr const char* s_Game = "app/tumblewreck";
constexpr const char* s_Data = "data";
constexpr int s_Starts = 5;
constexpr double s_ThreadSeconds = 10;
/// Play time of the recorded run: more than a minute, for the size a minute takes.
constexpr double s_ReplaySeconds = 90;
/// The level whose par run is exported: one of the longest, some 15 s.
constexpr int s_ExportLevel = 1;

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The machine's load while the rows being printed were measured.
double s_RowLoad = -1;

void row(const std::string& figure, const std::string& value, const std::string& limit,
         const std::string& verdict) {
    std::printf("| %-70s | %14s | %-22s | %-8s | %5.2f |\n", figure.c_str(), value.c_str(), limit.c_str(),
                verdict.c_str(), s_RowLoad);
}

const char* atMost(double value, double limit) {
    return value <= limit ? "met" : "MISSED";
}

const char* atLeast(double value, double limit) {
    return value >= limit ? "met" : "MISSED";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void physicsRows(const PhysicsFigures& p) {
    s_RowLoad = p.load;
    row("physicsStep(0.0225), largest layout, falling (mean)", format("%.3f ms", p.falling.mean),
        "2 ms (iteration pace)", atMost(p.falling.mean, 2));
    row("  worst step while falling", format("%.3f ms", p.falling.worst), "2 ms", atMost(p.falling.worst, 2));
    row("physicsStep(0.0225), largest layout, at rest (mean)", format("%.4f ms", p.resting.mean), "2 ms",
        atMost(p.resting.mean, 2));
    row("  worst step at rest", format("%.3f ms", p.resting.worst), "2 ms", atMost(p.resting.worst, 2));
    row("physics iteration, 10 s of play, 3 ragdolls (CPU, mean)", format("%.4f ms", p.split.totalMs),
        "0.2 ms (10 % of 2 ms)", atMost(p.split.totalMs, 0.2));
    row("  collision pass", format("%.4f ms", p.split.collisionMs), "", "");
    row("  quick-step solver", format("%.4f ms", p.split.solverMs), "", "");
    row("  the game's own work (loop, push, rest checks)", format("%.4f ms", p.split.gameMs), "", "");
    row(format("  busiest second (collision %.3f ms, ", p.busiest.collisionMs) +
            format("solver %.3f ms, ", p.busiest.solverMs) + format("game %.3f ms)", p.busiest.gameMs),
        format("%.4f ms", p.busiest.totalMs), "0.2 ms", atMost(p.busiest.totalMs, 0.2));
    row("  the same with far resting geometries in every collision pass",
        format("%.4f ms", p.plainSplit.totalMs), "same world state", p.sameResults ? "met" : "MISSED");
    row("physics thread, 10 s, 3 ragdolls: iterations/s (mean)", format("%.1f", p.meanRate),
        ">= 499 (of 500)", atLeast(p.meanRate, 499));
    row("  lowest one-second window", format("%.1f", p.lowestRate), ">= 499", atLeast(p.lowestRate, 499));
    row("  CPU use (process CPU over wall; the main thread sleeps)", format("%.1f %%", p.threadCpuPercent),
        "<= 10 % of one core", atMost(p.threadCpuPercent, 10));
    row("  the same 10 s of work stepped back to back (thread CPU)", format("%.1f %%", p.pacedCpuPercent),
        "<= 10 % of one core", atMost(p.pacedCpuPercent, 10));
    // The rest: the pacing, waking, locking and the loop's own work.
    row(format("  thread, per step: collision %.3f, ", p.threadStep.collisionMs) +
            format("solver %.3f, ", p.threadStep.solverMs) + format("the rest %.3f ms", p.threadStep.gameMs),
        format("%.4f ms", p.threadStep.totalMs), "", "");
    const double ratio = p.threadCpuPercent / p.busyCpuPercent;
    row("  CPU against a thread busy-waiting for its pace (same run)", format("%.3f x", ratio),
        format("0.1 x (busy: %.0f %%)", p.busyCpuPercent), atMost(ratio, 0.1));
}

// The busiest frame's parts, each waited for on its own (so they overlap less than in a frame).
void framePartRows(const std::vector<FramePart>& parts) {
    row("  its parts waited for one by one: processor ms of all threads", "(wall ms)", "", "");
    for (const FramePart& p : parts)
        row("    " + p.part, format("%.2f", p.cpuMs) + format(" (%.2f)", p.wallMs), "", "");
}

void frameRows(const std::vector<FrameTime>& frames, const std::vector<FramePart>& parts) {
    for (const FrameTime& f : frames) {
        s_RowLoad = f.load;
        // The busiest picture has the tighter limit: 100 frames a second without a GPU.
        const bool busiest = f.shadows && f.scene.find("largest") != std::string::npos;
        const double limit = busiest ? 10.0 : 16.7;
        row("frame 1024 x 768, llvmpipe: " + f.scene + (f.shadows ? ", shadow map" : ", compatibility"),
            format("%.2f ms", f.ms), busiest ? "10 ms (100 Hz)" : "16.7 ms (60 Hz)", atMost(f.ms, limit));
        if (busiest)
            framePartRows(parts);
    }
}

void sessionRows(const GameFigures& g) {
    if (!g.reportError.empty()) {
        row("physics iterations/s during play", "-", ">= 450", "skipped");
        std::printf("(%s)\n", g.reportError.c_str());
        return;
    }
    row("physics iterations/s during play (title, level, throws)", format("%.1f", g.iterationsPerSecond),
        ">= 450", atLeast(g.iterationsPerSecond, 450));
    row("  lowest one-second window", format("%.1f", g.lowestIterationRate), ">= 450",
        atLeast(g.lowestIterationRate, 450));
    long all = 0;
    for (long n : g.subSteps)
        all += n;
    std::string shares;
    for (long n : g.subSteps)
        shares +=
            format(shares.empty() ? "%.0f" : "/%.0f", 100.0 * static_cast<double>(n) / std::max(1L, all));
    row("  sub-steps of up to 1 / 2 / 3 / 4 / 5 ms (% of all)", shares, "", "");
    row("  the physics thread's wait for the lock (99th percentile)", format("%.2f ms", g.physicsWaitP99Ms),
        "", "");
    row("frames per second during play (no vsync on the virtual display)", format("%.1f", g.framesPerSecond),
        "", "");
    row("  world lock held per frame (median)", format("%.2f ms", g.holdMedianMs), "", "");
    row("  world lock held per frame (90th percentile / longest)",
        format("%.2f", g.holdP90Ms) + format(" / %.2f ms", g.holdMaxMs), "", "");
    row(format("  held for: animate %.2f, ", g.animateMs) + format("copying the world %.2f, ", g.worldMs) +
            format("level test %.2f ms", g.overlayMs),
        "(means)", "", "");
    row("  of which the render thread worked (the rest: waiting, not run)", format("%.2f ms", g.workingMs),
        "", "");
    if (g.drawnMs >= 0)
        row("  the frame's drawing, after the lock is released (mean)", format("%.2f ms", g.drawnMs), "", "");
}

/// Where the start-up's time goes: each stage as the median time from the end of the one
/// before (process start for the first; the first frame after the last).
void stageRows(const char* starts, const StartStages& stages, double firstFrameMs) {
    static const char* const s_Stages[][2] = {{"main", "process start to main (loading, linking)"},
                                              {"window", "window, GL context and driver, device"},
                                              {"renderer", "renderer: effects, textures, figure, fonts"},
                                              {"title", "scores, pars, title scene, physics thread"}};
    double before = 0;
    for (const auto& stage : s_Stages) {
        const auto found = stages.find(stage[0]);
        if (found == stages.end() || found->second.empty())
            return;
        const double end = median(found->second);
        row(std::string("    ") + starts + ": " + stage[1], format("%.0f ms", end - before), "", "");
        before = end;
    }
    row(std::string("    ") + starts + ": first frame: drawing, shader variants, presenting",
        format("%.0f ms", firstFrameMs - before), "", "");
}

/// The rows of the starts: warm, then with an empty shader cache, each with its stages.
void startRows(const GameFigures& g) {
    const double best = *std::min_element(g.firstFrameMs.begin(), g.firstFrameMs.end());
    const double middle = median(g.firstFrameMs);
    row(format("process start to first frame (median of %.0f warm starts)", double(g.firstFrameMs.size())),
        format("%.0f ms", middle), "200 ms", atMost(middle, 200));
    row("  fastest start", format("%.0f ms", best), "200 ms", atMost(best, 200));
    stageRows("warm", g.warmStages, middle);
    const double cold = median(g.coldFirstFrameMs);
    row(format("  with an empty shader cache (median of %.0f starts)", double(g.coldFirstFrameMs.size())),
        format("%.0f ms", cold), "600 ms", atMost(cold, 600));
    stageRows("cold", g.coldStages, cold);
}

/// The peaks of the sessions and the split of the warm one; false when it was not measured.
bool memoryRows(const GameFigures& g, int sessionSeconds) {
    if (!g.sessionError.empty()) {
        row("peak resident memory of a game session", "-", "150 MB", "skipped");
        std::printf("(session not measured: %s)\n", g.sessionError.c_str());
        return false;
    }
    row(format("peak resident memory, %.0f s game session", sessionSeconds), format("%.1f MB", g.peakMb),
        "150 MB", atMost(g.peakMb, 150));
    if (g.coldPeakMb > 0)
        row("  the same with an empty shader cache (a first session)", format("%.1f MB", g.coldPeakMb),
            "150 MB", atMost(g.coldPeakMb, 150));
    row("  at the end: the GL driver's (LLVM, llvmpipe, GL libraries, JIT code)",
        format("%.1f MB", g.driverMb), "", "");
    row("  at the end: ours (program, libraries, heap, incl. our textures)", format("%.1f MB", g.ownMb), "",
        "");
    return true;
}

void gameRows(const GameFigures& g, int sessionSeconds) {
    s_RowLoad = g.load;
    if (!g.skipped.empty()) {
        row("process start to first frame", "-", "200 ms", "skipped");
        row("peak resident memory of a game session", "-", "150 MB", "skipped");
        std::printf("(game not measured: %s)\n", g.skipped.c_str());
        return;
    }
    startRows(g);
    if (memoryRows(g, sessionSeconds))
        sessionRows(g);
}

/// The rows of the game alone (--memory-only).
void memoryOnlyRows(const GameFigures& g, int sessionSeconds) {
    s_RowLoad = g.load;
    if (!g.skipped.empty()) {
        row("peak resident memory of a game session", "-", "150 MB", "skipped");
        std::printf("(game not measured: %s)\n", g.skipped.c_str());
        return;
    }
    memoryRows(g, sessionSeconds);
}

/// The rows of a session measured alone (--play-only).
void playRows(const GameFigures& g) {
    s_RowLoad = g.load;
    const std::string why = g.skipped.empty() ? g.sessionError : g.skipped;
    if (!why.empty()) {
        row("physics iterations/s during play", "-", ">= 450", "skipped");
        std::printf("(session not measured: %s)\n", why.c_str());
        return;
    }
    sessionRows(g);
}

/// The replay's rows: what recording costs the render thread per frame, and the file's size.
void replayRows(const ReplayFigures& r) {
    s_RowLoad = r.load;
    if (!r.measured) {
        row("replay recording, per frame", "-", "0.1 ms", "skipped");
        std::printf("(replay not measured: no baked character under data/)\n");
        return;
    }
    row(format("replay recording, per frame (mean, %.0f frames, ", r.frames) + format("%.0f throws)", r.throws),
        format("%.4f ms", r.meanMs), "0.1 ms", atMost(r.meanMs, 0.1));
    row("  median frame / slowest frame", format("%.4f", r.medianMs) + format(" / %.3f ms", r.worstMs), "", "");
    row("  writing the file at the run's end (once)", format("%.2f ms", r.finishMs), "", "");
    row(format("replay size per minute of play (%.0f s played)", r.playSeconds),
        format("%.2f MB", r.megabytesPerMinute), "2 MB", atMost(r.megabytesPerMinute, 2));
    if (r.parLevel < 0) {
        row("busiest baked par run, size per minute", "-", "2 MB", "skipped");
        return;
    }
    row(format("busiest baked par run (level %02.0f), size per minute", r.parLevel),
        format("%.2f MB", r.parMegabytesPerMinute), "2 MB", atMost(r.parMegabytesPerMinute, 2));
}

/// The export's speed: seconds of clip made per second of exporting, 1 or more keeping up with
/// real time. The issue of speed is the player's wait, so it has no limit of its own.
void exportRows(const ExportFigures& e) {
    s_RowLoad = e.load;
    for (const ExportFigures::Clip& c : e.clips) {
        const std::string figure = "replay export to ." + c.type + format(" (level %.0f par run, ", e.level) +
                                   format("%.1f s), against real time", c.clipSeconds);
        if (!c.failure.empty()) {
            row(figure, "-", "", "skipped");
            std::printf("(export not measured: %s)\n", c.failure.c_str());
            continue;
        }
        row(figure, format("%.2f x", c.clipSeconds / c.exportSeconds), "", "");
    }
}

void printHeader() {
    std::printf("| %-70s | %14s | %-22s | %-8s | %5s |\n", "figure", "this machine", "limit", "", "load");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(72, '-').c_str(), std::string(16, '-').c_str(),
                std::string(24, '-').c_str(), std::string(10, '-').c_str(), std::string(7, '-').c_str());
}

void scaleRows(const std::vector<ScaleTime>& scaling) {
    for (const ScaleTime& s : scaling) {
        s_RowLoad = s.load;
        // The game presents into its window, whose rows run bottom up: the figure is the
        // window's where there is a display (at the back buffer's size the game draws straight
        // into the window, and so does the measurement), else the same copy into an area off
        // screen.
        const bool inWindow = s.windowMs >= 0;
        const double ms = inWindow ? s.windowMs : s.ms;
        const int width = inWindow ? s.windowWidth : s.width, height = inWindow ? s.windowHeight : s.height;
        row(format("present: 1024 x 768 scaled to %.0f x ", width) + format("%.0f, llvmpipe", height) +
                (inWindow ? "" : " (off screen)"),
            format("%.3f ms", ms), "1 ms", atMost(ms, 1));
        if (!inWindow)
            continue;
        if (s.direct)
            row("  the frame was drawn straight into the window: nothing to copy", "", "", "");
        row("  the same step off screen (into a texture, rows top down)", format("%.3f ms", s.ms), "", "");
        row("  then handing the window's pixels to the display (swap)", format("%.3f ms", s.swapMs), "", "");
    }
}

void printMachine() {
    std::printf("load average at the end: %.2f (1 min); the last column is the load while the row was "
                "measured\n",
                loadAverage());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--frames-only") {
        setenv("TUMBLEWRECK_NO_DIALOGS", "1", 1);
        measureFrames();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--frame-parts") {
        setenv("TUMBLEWRECK_NO_DIALOGS", "1", 1);
        measureFrameParts(argc > 2 ? argv[2] : nullptr);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--replay-only") {
        const ReplayFigures replay = measureReplay(argc > 2 ? std::max(60.0, std::atof(argv[2])) : s_ReplaySeconds);
        std::printf("\n");
        printHeader();
        replayRows(replay);
        printMachine();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--export-only") {
        const ExportFigures exported = measureExport(s_Game, s_ExportLevel);
        std::printf("\n");
        printHeader();
        exportRows(exported);
        printMachine();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--scaling-only") {
        measureScaling();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--present-only") {
        const std::vector<ScaleTime> scaling = measureScaling();
        std::printf("\n");
        printHeader();
        scaleRows(scaling);
        printMachine();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--physics-figures") {
        const PhysicsFigures physics = measurePhysics(s_ThreadSeconds);
        std::printf("\n");
        physicsRows(physics);
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--physics-only") {
        const bool everyGeometry = argc > 3 && std::string(argv[3]) == "--every-geometry";
        profilePhysics(std::max(1, std::atoi(argv[2])), !everyGeometry);
        return 0;
    }
    // Warnings such as the renderer's compatibility notice would otherwise be real dialogs on
    // the display, which nobody answers.
    setenv("TUMBLEWRECK_NO_DIALOGS", "1", 1);
    if (argc > 1 && std::string(argv[1]) == "--starts-only") {
        Watchdog watchdog;
        watchdog.stage("the game's starts", 240);
        const GameFigures game = measureStarts(argc > 2 ? argv[2] : s_Game, s_Data, s_Starts);
        watchdog.stage("printing the table", 10);
        std::printf("\n");
        printHeader();
        s_RowLoad = game.load;
        if (game.skipped.empty())
            startRows(game);
        else
            std::printf("(game not measured: %s)\n", game.skipped.c_str());
        printMachine();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--memory-only") {
        const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 20;
        Watchdog watchdog;
        watchdog.stage("the game's start and two sessions", 80 + 4 * seconds);
        const GameFigures game = measureMemory(argc > 3 ? argv[3] : s_Game, s_Data, seconds);
        watchdog.stage("printing the table", 10);
        std::printf("\n");
        printHeader();
        memoryOnlyRows(game, seconds);
        printMachine();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--play-only") {
        const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 20;
        Watchdog watchdog;
        watchdog.stage("the game session", 60 + 2 * seconds);
        const GameFigures game = measureSession(argc > 3 ? argv[3] : s_Game, s_Data, seconds);
        watchdog.stage("printing the table", 10);
        std::printf("\n");
        printHeader();
        playRows(game);
        printMachine();
        return 0;
    }
    const int sessionSeconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    try {
        Watchdog watchdog;
        // The game first, while this process has no renderer threads of its own.
        std::printf("== the game: starts with an empty shader cache, %d warm starts and a %d s session\n",
                    s_Starts, sessionSeconds);
        std::fflush(stdout);
        watchdog.stage("the game's starts and session", 240 + 2 * sessionSeconds);
        const GameFigures game = measureGame(s_Game, s_Data, s_Starts, sessionSeconds);
        std::printf("\n== physics\n");
        std::fflush(stdout);
        watchdog.stage("the physics figures", 300);
        const PhysicsFigures physics = measurePhysics(s_ThreadSeconds);
        std::printf("\n== renderer\n");
        std::fflush(stdout);
        watchdog.stage("the renderer's frame times", 300);
        const std::vector<FrameTime> frames = measureFrames();
        watchdog.stage("the busiest frame's parts", 120);
        const std::vector<FramePart> parts = measureFrameParts();
        watchdog.stage("the scaling step of presenting", 60);
        const std::vector<ScaleTime> scaling = measureScaling();
        watchdog.stage("recording a replay", 120);
        const ReplayFigures replay = measureReplay(s_ReplaySeconds);
        watchdog.stage("exporting a par run", 300);
        const ExportFigures exported = measureExport(s_Game, s_ExportLevel);
        watchdog.stage("printing the table", 10);

        std::printf("\n");
        printHeader();
        physicsRows(physics);
        frameRows(frames, parts);
        scaleRows(scaling);
        replayRows(replay);
        exportRows(exported);
        gameRows(game, sessionSeconds);
        printMachine();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
