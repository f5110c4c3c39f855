#include "Platform/window/ShaderWarmUp.h"

#include "Platform/gpu/ProgramCache.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Quarn {
namespace Platform {

namespace {

/// Set in the helper's environment only: "<descriptor>:<game's process id>". The descriptor
/// is the reading end of a pipe whose writing end only the game holds: it reads as ended
/// once the game has shown its first frame or has ended.
constexpr const char* s_HelperVariable = "TUMBLEWRECK_SHADER_WARM_UP";
constexpr int s_HelperEnd = 3;
/// The helper's whole life is well under a second; a helper stuck for any reason goes.
constexpr unsigned s_HelperLimitSeconds = 20;

/// Measured on two cores: a helper at this lower priority left the game's start-up slowed the
/// least and helped the most.
constexpr int s_HelperNiceness = 10;

/// Memory left free for the helper, with a margin, or it is not started.
constexpr long s_HelperNeedsMiB = 512;

/// In the game: the pipe's writing end while the helper may still work (-1: none).
int s_GameEnd = -1;

/// This process's command line, as it was started.
std::vector<std::string> ownCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return words;
}

/// The game's environment with the helper's own settings: no sound device and no dialog.
std::vector<std::string> helperEnvironment() {
    std::vector<std::string> values;
    const std::vector<std::string> replaced = {s_HelperVariable, "SDL_AUDIODRIVER", "TUMBLEWRECK_NO_DIALOGS"};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string value = *e;
        bool keep = true;
        for (const std::string& name : replaced)
            keep = keep && value.compare(0, name.size() + 1, name + "=") != 0;
        if (keep)
            values.push_back(value);
    }
    values.push_back(std::string(s_HelperVariable) + "=" + std::to_string(s_HelperEnd) + ":" +
                     std::to_string(getpid()));
    values.push_back("SDL_AUDIODRIVER=dummy");
    values.push_back("TUMBLEWRECK_NO_DIALOGS=1");
    return values;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

/// Starts this program again as the helper, reading `readEnd` as its descriptor 3 and
/// writing nothing anywhere; its process id, or -1.
pid_t spawnHelper(int readEnd) {
    std::vector<std::string> arguments = ownCommandLine();
    if (arguments.empty())
        return -1;
    std::vector<std::string> environment = helperEnvironment();
    std::vector<char*> argv = pointersTo(arguments), envp = pointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, readEnd, s_HelperEnd);
    // The program's own path, so that the helper is listed under the game's name.
    char program[PATH_MAX] = {};
    pid_t helper = -1;
    if (readlink("/proc/self/exe", program, sizeof program - 1) <= 0 ||
        posix_spawn(&helper, program, &actions, nullptr, argv.data(), envp.data()) != 0)
        helper = -1;
    posix_spawn_file_actions_destroy(&actions);
    return helper;
}

/// Memory the system says it can give without swapping, in MiB (0 when it does not say).
long availableMiB() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    long kib = 0;
    while (in >> name >> kib) {
        if (name == "MemAvailable:")
            return kib / 1024;
        in.ignore(256, '\n');
    }
    return 0;
}

bool worthStarting() {
    // Every start but the first ends here.
    const std::string folder = ProgramCache::defaultFolder();
    if (folder.empty() || ProgramCache::holdsPrograms(folder))
        return false;
    // The driver's disk cache is what the game and the helper share.
    const char* disabled = std::getenv("MESA_SHADER_CACHE_DISABLE");
    if (disabled != nullptr && (std::strcmp(disabled, "true") == 0 || std::strcmp(disabled, "1") == 0))
        return false;
    // The helper holds about as much memory as the game (some 130 MB) for under a second.
    return sysconf(_SC_NPROCESSORS_ONLN) >= 2 && availableMiB() >= s_HelperNeedsMiB;
}

/// In the helper: ends it with the game, and in any case after a time limit; the game's own
/// start-up comes first where both want a core.
void beginHelping() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string value = std::getenv(s_HelperVariable);
    const std::size_t colon = value.find(':');
    const long game = colon == std::string::npos ? -1 : std::strtol(value.c_str() + colon + 1, nullptr, 10);
    // The game may have ended before the line above took effect.
    if (getppid() != game)
        _exit(0);
    alarm(s_HelperLimitSeconds);
    // The helper's threads, all made after this, share the lower priority.
    setpriority(PRIO_PROCESS, 0, s_HelperNiceness);
}

/// In the helper: whether the game has shown its first frame or has ended.
bool gameIsPastFirstFrame() {
    pollfd end{s_HelperEnd, POLLIN, 0};
    return poll(&end, 1, 0) != 0;
}

} // namespace

void ShaderWarmUp::begin() {
    if (isHelper()) {
        beginHelping();
        return;
    }
    if (s_GameEnd >= 0 || !worthStarting())
        return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t helper = spawnHelper(ends[0]);
    close(ends[0]);
    if (helper < 0) {
        close(ends[1]);
        return;
    }
    s_GameEnd = ends[1];
    // Collects the helper's exit, so that it never lingers as a finished process.
    std::thread([helper] {
        int status = 0;
        while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void ShaderWarmUp::firstFrameShown() {
    if (s_GameEnd < 0)
        return;
    close(s_GameEnd);
    s_GameEnd = -1;
}

bool ShaderWarmUp::isHelper() {
    static const bool helper = std::getenv(s_HelperVariable) != nullptr;
    return helper;
}

void ShaderWarmUp::drawFrameBackwards(Device& device, const std::function<void()>& drawFrame) {
    // A first pass draws nothing and only counts the groups.
    device.drawOnlyGroup(INT_MAX);
    drawFrame();
    const int groups = device.drawGroupsSeen();
    for (int group = groups - 1; group >= 0 && !gameIsPastFirstFrame(); --group) {
        device.drawOnlyGroup(group);
        drawFrame();
        // The driver compiles as it draws: wait, so that the game's progress is read after it.
        device.finish();
    }
    device.drawOnlyGroup(-1);
}

} // namespace Platform
} // namespace Quarn
