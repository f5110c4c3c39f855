#include "GameBench.h"

#include "GameProcess.h"
#include "MachineLoad.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* const s_FirstFrame = "first frame shown at ";
const char* const s_StageMark = "start-up: ";
const int s_FirstFrameLimitMs = 60000;
const int s_ColdStarts = 3;
const char* const s_LevelWon = "**** Well done!";
const std::vector<std::string> s_QuietGame = {"TUMBLEWRECK_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy"};

double monotonicUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

/// Seconds a window-system command may take: xdotool waits without limit for a window that
/// never comes or a focus that is never given.
constexpr int s_CommandLimitSeconds = 20;

/// Runs a command to its end, killed after limitSeconds, and returns its standard output (""
/// when it failed or was killed).
std::string run(const std::vector<std::string>& command, int limitSeconds = s_CommandLimitSeconds) {
    std::string line = "timeout -k 2 " + std::to_string(limitSeconds) + " ";
    for (const std::string& word : command)
        line += "'" + word + "' ";
    std::string out;
    if (FILE* p = popen((line + "2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr)
            out += buffer;
        pclose(p);
    }
    return out;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

/// A fresh working folder for the game (its .scores stays there) that links to the data.
class GameFolder {
public:
    explicit GameFolder(const std::string& data) {
        char pattern[] = "/tmp/tumblewreck-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_Path = pattern;
        fs::create_directory_symlink(fs::absolute(data), m_Path / "data");
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    std::string path() const { return m_Path.string(); }

private:
    fs::path m_Path;
};

/// Starts the game with its first frame reported ("report") or ending it ("quit"), and waits
/// for that frame.
std::unique_ptr<GameProcess> startGame(const std::string& program, const GameFolder& folder, const char* mode,
                                       const std::string& cache) {
    std::vector<std::string> environment = s_QuietGame;
    // The driver keeps its compiled shaders below XDG_CACHE_HOME, as the game does its own.
    environment.push_back("XDG_CACHE_HOME=" + cache);
    environment.push_back(std::string("TUMBLEWRECK_FIRST_FRAME=") + mode);
    if (std::string(mode) == "report")
        environment.push_back("TUMBLEWRECK_PLAY_REPORT=1");
    auto game = std::make_unique<GameProcess>(program, folder.path(), environment);
    if (!game->waitForText(" us (monotonic", s_FirstFrameLimitMs))
        throw std::runtime_error("gave up waiting " + std::to_string(s_FirstFrameLimitMs / 1000) +
                                 " s for the game's first frame (" +
                                 (game->running() ? "still running" : "it ended") + "); it wrote:\n" +
                                 game->errorText());
    return game;
}

/// One start to its first frame: milliseconds from process start, and those to the end of
/// each stage of start-up the game marked ("start-up: <stage> at <us> (monotonic us)") added
/// to `stages`.
double firstFrame(const std::string& program, const GameFolder& folder, const std::string& cache,
                  StartStages& stages) {
    const double start = monotonicUs();
    const std::unique_ptr<GameProcess> started = startGame(program, folder, "quit", cache);
    GameProcess& game = *started;
    const std::string text = game.errorText();
    const double shown = std::atof(text.c_str() + text.find(s_FirstFrame) + std::string(s_FirstFrame).size());
    for (std::size_t at = text.find(s_StageMark); at != std::string::npos;
         at = text.find(s_StageMark, at + 1)) {
        char stage[32] = {};
        double us = 0;
        if (std::sscanf(text.c_str() + at, "start-up: %31s at %lf", stage, &us) == 2)
            stages[stage].push_back((us - start) / 1e3);
    }
    int code = 0;
    game.finish(10000, code);
    return (shown - start) / 1e3;
}

/// Whether a mapping of the game belongs to the GL driver: its libraries, or code it made
/// (executable anonymous memory is the rasteriser's compiled shaders).
bool driverMapping(const std::string& header) {
    static const char* const s_DriverLibraries[] = {"libLLVM", "_dri.so", "libGL",  "libglapi",  "libgallium",
                                                    "libEGL",  "libgbm",  "libdrm", "libxcb-glx"};
    for (const char* name : s_DriverLibraries)
        if (header.find(name) != std::string::npos)
            return true;
    std::istringstream fields(header);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode >> path;
    return path.empty() && permissions.find('x') != std::string::npos;
}

/// Splits the game's resident memory now into the GL driver's and the rest.
void residentByOwner(pid_t pid, GameFigures& figures) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool driver = false;
    long driverKb = 0, allKb = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            driver = driverMapping(line);
            continue;
        }
        long kb = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) {
            allKb += kb;
            if (driver)
                driverKb += kb;
        }
    }
    figures.driverMb = static_cast<double>(driverKb) / 1024.0;
    figures.ownMb = static_cast<double>(allKb - driverKb) / 1024.0;
}

/// The values after "play report: <name>" in the game's standard error, read with pattern.
template <typename... T_Values>
bool reportLine(const std::string& text, const std::string& name, const char* pattern, T_Values*... values) {
    const std::size_t at = text.find("play report: " + name);
    return at != std::string::npos && std::sscanf(text.c_str() + at, pattern, values...) == sizeof...(values);
}

void readPlayReport(const std::string& text, GameFigures& f) {
    double seconds = 0;
    long iterations = 0;
    const bool ok =
        reportLine(text, "iterations",
                   "play report: iterations %ld in %lf s, %lf per second, lowest window %lf", &iterations,
                   &seconds, &f.iterationsPerSecond, &f.lowestIterationRate) &&
        reportLine(text, "sub-steps", "play report: sub-steps up to 1 2 3 4 5 ms: %ld %ld %ld %ld %ld",
                   &f.subSteps[0], &f.subSteps[1], &f.subSteps[2], &f.subSteps[3], &f.subSteps[4]) &&
        reportLine(text, "physics lock wait", "play report: physics lock wait median %*f p99 %lf",
                   &f.physicsWaitP99Ms) &&
        reportLine(text, "frames", "play report: frames %*d, %lf", &f.framesPerSecond) &&
        reportLine(text, "lock per frame median", "play report: lock per frame median %lf p90 %lf max %lf",
                   &f.holdMedianMs, &f.holdP90Ms, &f.holdMaxMs) &&
        reportLine(text, "lock per frame mean",
                   "play report: lock per frame mean animate %lf world %lf overlay %lf ms, working %lf",
                   &f.animateMs, &f.worldMs, &f.overlayMs, &f.workingMs);
    if (!ok)
        f.reportError = "the game wrote no complete play report";
    // Builds that draw the whole frame under the lock do not write this line.
    reportLine(text, "frame drawn", "play report: frame drawn after the release mean %lf", &f.drawnMs);
}

void play(const std::string& program, const GameFolder& folder, const std::string& cache, int seconds,
          GameFigures& figures) {
    const std::unique_ptr<GameProcess> started = startGame(program, folder, "report", cache);
    GameProcess& game = *started;
    const std::string window = run({"xdotool", "search", "--sync", "--name", "^Tumblewreck"});
    const std::string id = window.substr(0, window.find('\n'));
    if (id.empty())
        throw std::runtime_error("gave up waiting " + std::to_string(s_CommandLimitSeconds) +
                                 " s for a window named Tumblewreck on " + std::getenv("DISPLAY"));
    int width = 1024, height = 768;
    const std::string shape = run({"xdotool", "getwindowgeometry", "--shell", id});
    std::sscanf(shape.c_str() + std::min(shape.size(), shape.find("WIDTH=")), "WIDTH=%d\nHEIGHT=%d", &width,
                &height);
    if (run({"xdotool", "windowfocus", "--sync", id, "getwindowfocus"}).empty())
        throw std::runtime_error("gave up waiting " + std::to_string(s_CommandLimitSeconds) +
                                 " s for the game's window to take the keyboard focus");
    run({"xdotool", "key", "space"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // A runner reaches the middle about 2.65 s after it appears; a click there throws it.
    while (std::chrono::steady_clock::now() < end && game.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2650));
        run({"xdotool", "mousemove", "--window", id, std::to_string(width / 2),
             std::to_string(height * 675 / 768), "click", "1"});
        ++figures.throws;
        if (count(game.errorText(), s_LevelWon) > figures.levelsWon) {
            ++figures.levelsWon;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            run({"xdotool", "key", "space"});
        }
    }
    residentByOwner(game.pid(), figures);
    run({"xdotool", "key", "Escape"});
    figures.peakMb = static_cast<double>(game.finish(10000, figures.exitCode)) / 1024.0;
    const std::string text = game.errorText();
    readPlayReport(text, figures);
    for (std::size_t at = text.find("play report: "); at != std::string::npos;
         at = text.find("play report: ", at + 1))
        std::printf("%s\n", text.substr(at, text.find('\n', at) - at).c_str());
    figures.load = loadAverage();
}

/// Why the game cannot be measured here; empty when it can.
std::string whyNotMeasured(const std::string& program, const std::string& data) {
    if (std::getenv("DISPLAY") == nullptr)
        return "no display: run under xvfb-run";
    if (run({"xdotool", "version"}).empty())
        return "xdotool is not installed";
    if (access(program.c_str(), X_OK) != 0 || !fs::exists(fs::path(data) / "characters"))
        return "no game at " + program + " or no baked data at " + data;
    return "";
}

/// Plays the session with the shader cache in `cache` and prints its summary; a session that
/// could not be measured leaves its reason in figures.sessionError.
void playSession(const std::string& game, const GameFolder& folder, const std::string& cache,
                 int sessionSeconds, GameFigures& figures) {
    try {
        play(game, folder, cache, sessionSeconds, figures);
    } catch (const std::runtime_error& e) {
        figures.sessionError = e.what();
        std::printf("session not measured: %s\n", e.what());
        return;
    }
    std::printf("session: %d s, %d throws, %d levels won, peak %.1f MB, exit code %d\n", sessionSeconds,
                figures.throws, figures.levelsWon, figures.peakMb, figures.exitCode);
}

/// The session with the shader cache in folder/cache (filled by the caller's starts), then the
/// same with an empty one, whose peak becomes figures.coldPeakMb.
void playSessions(const std::string& game, const GameFolder& folder, int sessionSeconds,
                  GameFigures& figures) {
    playSession(game, folder, folder.path() + "/cache", sessionSeconds, figures);
    // A player's first session compiles every shader variant it meets: the driver's compiler
    // then holds the most memory.
    std::printf("the same session with an empty shader cache:\n");
    GameFigures cold;
    playSession(game, folder, folder.path() + "/session-cold", sessionSeconds, cold);
    if (cold.sessionError.empty())
        figures.coldPeakMb = cold.peakMb;
}

/// The shader cache in folder/cache filled by a start that is not counted. False (with
/// figures.skipped saying why) when the start failed.
bool fillCache(const std::string& game, const GameFolder& folder, GameFigures& figures) {
    try {
        StartStages uncounted;
        firstFrame(game, folder, folder.path() + "/cache", uncounted);
    } catch (const std::runtime_error& e) {
        figures.skipped = e.what();
        return false;
    }
    return true;
}

/// The starts of measureGame in `folder`: cold ones, then warm ones sharing one cache. False
/// (with figures.skipped saying why) when a start failed.
bool makeStarts(const std::string& game, const GameFolder& folder, int starts, GameFigures& figures) {
    try {
        for (int i = 0; i < s_ColdStarts; ++i) {
            // Each in a cache folder of its own that is still empty: the first start ever.
            figures.coldFirstFrameMs.push_back(
                firstFrame(game, folder, folder.path() + "/cold" + std::to_string(i), figures.coldStages));
            std::printf("start %d with an empty shader cache: first frame after %.0f ms\n", i + 1,
                        figures.coldFirstFrameMs.back());
            std::fflush(stdout);
        }
        // The warm starts share one cache, filled by a start that is not counted.
        if (!fillCache(game, folder, figures))
            return false;
        for (int i = 0; i < starts; ++i) {
            figures.firstFrameMs.push_back(
                firstFrame(game, folder, folder.path() + "/cache", figures.warmStages));
            std::printf("start %d: first frame after %.0f ms\n", i + 1, figures.firstFrameMs.back());
            std::fflush(stdout);
            figures.load = loadAverage();
        }
    } catch (const std::runtime_error& e) {
        figures.skipped = e.what();
        return false;
    }
    return true;
}

/// The figures `measure(game, folder, figures)` takes of the game `program` in a fresh folder
/// with the data, or in figures.skipped the reason it cannot be measured here.
template <typename T_Measure>
GameFigures measured(const std::string& program, const std::string& data, T_Measure measure) {
    GameFigures figures;
    figures.skipped = whyNotMeasured(program, data);
    if (figures.skipped.empty()) {
        GameFolder folder(data);
        measure(fs::absolute(program).string(), folder, figures);
    }
    return figures;
}

} // namespace

GameFigures measureStarts(const std::string& program, const std::string& data, int starts) {
    return measured(program, data,
                    [&](const std::string& game, const GameFolder& folder, GameFigures& figures) {
                        makeStarts(game, folder, starts, figures);
                    });
}

GameFigures measureGame(const std::string& program, const std::string& data, int starts, int sessionSeconds) {
    return measured(program, data,
                    [&](const std::string& game, const GameFolder& folder, GameFigures& figures) {
                        if (makeStarts(game, folder, starts, figures))
                            playSessions(game, folder, sessionSeconds, figures);
                    });
}

GameFigures measureMemory(const std::string& program, const std::string& data, int sessionSeconds) {
    return measured(program, data,
                    [&](const std::string& game, const GameFolder& folder, GameFigures& figures) {
                        if (fillCache(game, folder, figures))
                            playSessions(game, folder, sessionSeconds, figures);
                    });
}

GameFigures measureSession(const std::string& program, const std::string& data, int sessionSeconds) {
    return measured(program, data,
                    [&](const std::string& game, const GameFolder& folder, GameFigures& figures) {
                        playSession(game, folder, folder.path() + "/cache", sessionSeconds, figures);
                    });
}
