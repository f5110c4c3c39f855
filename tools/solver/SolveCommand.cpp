/*
 * Drives one solve of a level file from the command line. It reads and checks the level, makes
 * sure the file can be rewritten, moves into the game's data folder, searches, reports, and can
 * write the solution back. Each failure is reported through refuse on the console and turned into
 * s_Refused; an unwon search gives s_NotWon. Before writing, the file is read again and must still
 * hold the same level, and the new text is parsed back to confirm that it reads as intended.
 */
#include "tools/solver/SolveCommand.h"

#include "game/CustomLevels.h"
#include "game/FileLocations.h"
#include "game/LevelLimits.h"
#include "tools/headless/LevelRun.h"
#include "tools/solver/LevelFileSolution.h"
#include "tools/solver/SearchProgressBar.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Solver {

namespace {

/// Frames after its last throw a solution the file holds gets to bring the level down, as the
/// replay test of the built-in levels gives: far longer than the search waits.
constexpr int s_StoredSettleFrames = 600;

/// The file's text, up to one byte past what a level file may hold; false when it cannot be read.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    // Reading one byte more than the limit lets keep tell an oversized file from one exactly at
    // the limit.
    text.assign(static_cast<std::size_t>(LevelLimits::s_MaxFileBytes) + 1, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A short file sets eof and fail but not bad, so it still counts as read.
    return !in.bad();
}

std::string figures(int count) {
    return std::to_string(count) + (count == 1 ? " figure" : " figures");
}

} // namespace

SolveCommand::SolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* console,
                           bool consoleIsTerminal, const std::string& dataFromProgram)
    : m_Options(options), m_Out(out), m_Console(console), m_Terminal(consoleIsTerminal),
      m_DataFromProgram(dataFromProgram) {}

int SolveCommand::run() {
    if (!readLevel())
        return s_Refused;
    // Named from here: the search runs in the folder of the game's data.
    m_Path = levelFileFromHere(m_Options.file);
    if (m_Options.write && !writable())
        return s_Refused;
    try {
        enterGameData();
        const SearchResult result = search();
        tell(result);
        if (!result.won)
            return s_NotWon;
        return m_Options.write ? keep(result) : s_Won;
    } catch (const std::exception& e) {
        refuse(e.what());
        return s_Refused;
    }
}

bool SolveCommand::readLevel() {
    m_Level = LevelFile::read(m_Options.file);
    // Every fault is printed, whether or not the level is still good.
    for (const std::string& fault : m_Level.faults())
        std::fprintf(m_Console, "%s\n", fault.c_str());
    std::fflush(m_Console);
    return m_Level.good();
}

bool SolveCommand::writable() const {
    // Found out now rather than after a search of many minutes.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(m_Path, error);
    // The parent folder must be writable too, since the new text goes into a temporary file beside
    // the target. errno comes from the failed access call when canonical succeeded.
    if (!error && ::access(target.c_str(), W_OK) == 0 && ::access(target.parent_path().c_str(), W_OK) == 0)
        return true;
    refuse("cannot write " + m_Options.file + " or make a file beside it (" +
           (error ? error.message() : std::string(std::strerror(errno))) + "): nothing searched");
    return false;
}

void SolveCommand::enterGameData() const {
    const FileLocations where = FileLocations::decide(FileLocations::gather(m_DataFromProgram));
    // An empty data root leaves the working folder as it is.
    if (!where.dataRoot().empty() && ::chdir(where.dataRoot().c_str()) != 0)
        throw std::runtime_error("cannot enter the game's folder " + where.dataRoot() + ": " +
                                 std::strerror(errno));
    if (!FileLocations::isGameData("data"))
        throw std::runtime_error("no game data: the game is not installed and this folder holds no data "
                                 "folder of the game (run tumblewreck-solve from the folder that holds it)");
}

SearchResult SolveCommand::search() {
    // Only seed, jobs and seconds come from the options; candidates, widening, figure and wait
    // limits keep their defaults.
    SearchSettings settings;
    settings.seed = m_Options.seed;
    settings.jobs = m_Options.jobs;
    settings.seconds = m_Options.seconds;
    std::fprintf(m_Console, "Solving \"%s\" (%s) for at most %d s\n", m_Level.title().c_str(),
                 m_Options.file.c_str(), m_Options.seconds);
    LevelSearch search(m_Level, settings, m_Console);
    SearchProgressBar bar(m_Console, m_Terminal, m_Options.seconds);
    search.onProgress([&bar](const SearchProgress& p) { bar.show(p); });
    SearchResult result;
    // The bar's open line is ended before the exception travels on, so the refusal starts on a
    // line of its own.
    try {
        result = search.run();
    } catch (...) {
        bar.finish();
        throw;
    }
    bar.finish();
    std::ostringstream note;
    // The note begins with s_NoteStart, so a later solve recognises it and replaces it along with
    // the solution.
    note << LevelFileSolution::s_NoteStart << " --seed " << m_Options.seed << " in "
         << static_cast<int>(result.seconds + 0.5) << " s (" << result.tried << " throws tried)";
    result.solution.note = note.str();
    return result;
}

void SolveCommand::tell(const SearchResult& r) const {
    std::fprintf(m_Out, "\"%s\" (%s): ", m_Level.title().c_str(), m_Options.file.c_str());
    // The cases, in order: won; out of time with no throw played; out of time part way through;
    // otherwise lastState says what still stood.
    if (r.won)
        std::fprintf(m_Out, "won with %s, found in %.0f s (%d throws tried)\n",
                     figures(r.solution.par).c_str(), r.seconds, r.tried);
    else if (r.outOfTime && r.solution.throws.empty())
        std::fprintf(m_Out, "not won: the time limit of %d s ran out before a throw was tried to its end\n",
                     m_Options.seconds);
    else if (r.outOfTime)
        std::fprintf(m_Out,
                     "not won within the time limit of %d s; the best found leaves %d of %d target boxes "
                     "standing after %s\n",
                     m_Options.seconds, r.standing, r.boxes,
                     figures(static_cast<int>(r.solution.throws.size())).c_str());
    else
        std::fprintf(m_Out, "not won: %s (%d throws tried in %.0f s)\n", r.lastState.c_str(), r.tried,
                     r.seconds);
    std::fflush(m_Out);
}

int SolveCommand::keep(const SearchResult& result) {
    const LevelSolution& found = result.solution;
    // A won result with par 0 means the fresh replay won with no throws at all.
    if (found.par < 1) {
        refuse("the level comes down by itself before a figure is thrown, and a par is at least one "
               "figure: nothing written to " +
               m_Options.file);
        return s_Refused;
    }
    std::string text;
    // The file is read again because it may have changed during a search of many minutes.
    if (!readText(m_Path, text)) {
        refuse("cannot read " + m_Options.file + " again (" + std::strerror(errno) + "): nothing written");
        return s_Refused;
    }
    const LevelFile now = LevelFile::parse(m_Options.file, text);
    // The level must still parse, fit the size limit and hash as the one searched, or the throws
    // may not fit it.
    if (static_cast<long>(text.size()) > LevelLimits::s_MaxFileBytes || !now.good() ||
        now.contentHash() != m_Level.contentHash()) {
        refuse(m_Options.file + " changed while it was being solved: nothing written");
        return s_Refused;
    }
    // Without --force, an existing solution is kept when its par is no worse and it still replays.
    if (!m_Options.force && now.solution() != nullptr && storedStands(now, found)) {
        std::fprintf(m_Out,
                     "%s keeps its par %d, as low as the %d found or lower (--force writes the new one)\n",
                     m_Options.file.c_str(), now.solution()->par, found.par);
        return s_Won;
    }
    const std::string updated = LevelFileSolution::withSolution(text, found);
    const LevelFile check = LevelFile::parse(m_Options.file, updated);
    // Parsing the new text back checks that the inserted lines are read as this solution and leave
    // the level's content hash unchanged.
    if (!check.good() || check.solution() == nullptr || check.solution()->par != found.par ||
        check.contentHash() != m_Level.contentHash()) {
        refuse("the solution would not read back from " + m_Options.file + ": nothing written");
        return s_Refused;
    }
    const std::string failure = LevelFileSolution::write(m_Path, updated);
    if (!failure.empty()) {
        refuse(failure + ": nothing written");
        return s_Refused;
    }
    std::fprintf(m_Out, "wrote par %d and its throws into %s\n", found.par, m_Options.file.c_str());
    std::fflush(m_Out);
    return s_Won;
}

bool SolveCommand::storedStands(const LevelFile& now, const LevelSolution& found) const {
    const LevelSolution& stored = *now.solution();
    // Example: a stored par 4 against a found 3 is replaced at once; a stored 3 against 3 is kept
    // only if it still replays to exactly 3.
    if (stored.par > found.par)
        return false;
    // The stored throws get s_StoredSettleFrames after the last one, more than the search's settle
    // frames.
    const int replayed = Headless::LevelRun::replay(now, stored, s_StoredSettleFrames);
    if (replayed == stored.par)
        return true;
    const std::string outcome = replayed < 0 ? "not won" : "won with " + figures(replayed);
    std::fprintf(m_Out, "the par %d %s held no longer wins when replayed (%s): it is replaced\n", stored.par,
                 m_Options.file.c_str(), outcome.c_str());
    return false;
}

void SolveCommand::refuse(const std::string& why) const {
    std::fprintf(m_Console, "tumblewreck-solve: %s\n", why.c_str());
    std::fflush(m_Console);
}

} // namespace Solver
