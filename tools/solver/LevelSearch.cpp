/*
 * Plays one level greedily on the headless game, one figure at a time. For each figure,
 * tryCandidates samples random throws and has the fork pool simulate each one from the current run
 * state in a child process. It then decodes the text answers into outcomes. run plays the best
 * throw on the parent run and repeats, trying a wider round when the best gains too little. The
 * time limit reaches the pool through m_Until, and the throws found are replayed from a fresh
 * start to decide the win.
 */
#include "tools/solver/LevelSearch.h"

#include "game/LevelFile.h"
#include "tools/headless/LevelRun.h"
#include "tools/solver/ForkPool.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <vector>

using Headless::LevelRun;

namespace Solver {

namespace {

using Outcome = LevelSearch::Outcome;

/// A fall smaller than this (summed over the standing boxes) is no progress.
constexpr float s_Progress = 0.05f;

/// The layout of a search that plays a level file.
constexpr int s_FileLayout = -1;

/// Cursor offsets from the grip tried, in pixels: a pull of about 230 pixels already gives the
/// strongest push, and the sideways part of the aim counts a quarter.
constexpr int s_SidewaysPull = 360;
// Vertical offsets run from 100 pixels above the grip to 450 below, so most sampled cursors lie
// below it.
constexpr int s_UpwardPull = 100;
constexpr int s_DownwardPull = 450;

/// The throw a candidate makes from the state of run: it waits all but the last frame, puts
/// the cursor at its offset from the grip (kept inside the window) and plays the last frame
/// and the click. The cursor plays no part before the last frame, so replaying the stored
/// throw (the cursor there for every frame of the wait) makes the very same throw.
SolutionThrow makeThrow(LevelRun& run, const LevelSearch::Candidate& c) {
    // Sampled waits start at one frame, so this step waits zero or more frames before the frame
    // with the click.
    run.frames(c.frames - 1);
    int x = 0, y = 0;
    LevelRun::gripPixel(x, y);
    SolutionThrow t;
    t.frames = c.frames;
    t.x = std::clamp(x + c.dx, 0, s_SolutionWidth - 1);
    t.y = std::clamp(y + c.dy, 0, s_SolutionHeight - 1);
    // This runs only inside a forked trial, so advancing run here leaves the parent's run
    // unchanged.
    run.play(SolutionThrow{1, t.x, t.y});
    return t;
}

// The answer crosses the pipe as six space-separated numbers, which decode reads back in the same
// order.
std::string encode(const Outcome& o, const SolutionThrow& t) {
    std::ostringstream out;
    out << o.wonWith << ' ' << o.standing << ' ' << o.height << ' ' << t.frames << ' ' << t.x << ' ' << t.y;
    return out.str();
}

Outcome decode(const std::string& text, SolutionThrow& t) {
    Outcome o;
    std::istringstream in(text);
    if (!(in >> o.wonWith >> o.standing >> o.height >> t.frames >> t.x >> t.y))
        throw std::runtime_error("a trial answered \"" + text + "\"");
    return o;
}

} // namespace

// Example: a win beats any non-win; between two non-wins, 2 standing beats 3; with equal standing,
// height 0.4 beats 0.9. Equal outcomes do not beat each other.
bool Outcome::beats(const Outcome& other) const {
    if ((wonWith >= 0) != (other.wonWith >= 0))
        return wonWith >= 0;
    if (standing != other.standing)
        return standing < other.standing;
    return height < other.height;
}

// Mixing the layout into the seed gives each layout its own throw sequence for one settings seed;
// the file layout -1 converts to the largest unsigned value.
LevelSearch::LevelSearch(int layout, const SearchSettings& settings, std::FILE* progress)
    : m_Layout(layout), m_Settings(settings), m_Progress(progress), m_Pool(settings.jobs),
      m_Random(settings.seed * 1000003u + static_cast<std::uint32_t>(layout)) {}

LevelSearch::LevelSearch(const LevelFile& level, const SearchSettings& settings, std::FILE* progress)
    : LevelSearch(s_FileLayout, settings, progress) {
    m_File.reset(new LevelFile(level));
}

LevelSearch::~LevelSearch() = default;

std::unique_ptr<LevelRun> LevelSearch::start() const {
    if (m_File)
        return std::unique_ptr<LevelRun>(new LevelRun(*m_File, m_Settings.seed));
    return std::unique_ptr<LevelRun>(new LevelRun(m_Layout, m_Settings.seed));
}

int LevelSearch::replay(const LevelSolution& solution) const {
    if (m_File)
        return LevelRun::replay(*m_File, solution, m_Settings.settleFrames);
    return LevelRun::replay(solution, m_Settings.settleFrames);
}

double LevelSearch::seconds() const {
    return std::chrono::duration<double>(ForkPool::Clock::now() - m_Start).count();
}

bool LevelSearch::outOfTime() const {
    return ForkPool::Clock::now() >= m_Until;
}

void LevelSearch::show(int figures, int tried, const Outcome& state) const {
    if (!m_Show)
        return;
    SearchProgress p;
    p.figures = figures;
    p.tried = tried;
    p.standing = state.standing;
    p.boxes = m_Result.boxes;
    p.won = state.wonWith >= 0;
    p.seconds = seconds();
    m_Show(p);
}

LevelSearch::Candidate LevelSearch::sample() {
    std::uniform_int_distribution<int> frames(1, m_Settings.maxWaitFrames);
    std::uniform_int_distribution<int> dx(-s_SidewaysPull, s_SidewaysPull);
    std::uniform_int_distribution<int> dy(-s_UpwardPull, s_DownwardPull);
    Candidate c;
    c.frames = frames(m_Random);
    c.dx = dx(m_Random);
    c.dy = dy(m_Random);
    return c;
}

void LevelSearch::tryCandidates(LevelRun& run, int count, const Outcome& now, Outcome& best,
                                SolutionThrow& bestThrow, bool& any) {
    // All candidates are sampled before any trial runs, so the random sequence, and with it the
    // search, is the same however many jobs run or answer.
    std::vector<Candidate> candidates;
    for (int i = 0; i < count; ++i)
        candidates.push_back(sample());
    const int settle = m_Settings.settleFrames;
    ForkPool::Watch watch;
    watch.until = m_Until;
    if (m_Show)
        watch.answered = [&](int answered) { show(run.thrown(), m_Result.tried + answered, now); };
    const std::vector<std::string> answers = m_Pool.run(
        count,
        [&](int i) {
            const SolutionThrow t = makeThrow(run, candidates[static_cast<std::size_t>(i)]);
            run.settle(settle);
            Outcome o;
            o.wonWith = run.wonWith();
            o.standing = run.standing();
            o.height = run.heightAboveDown();
            return encode(o, t);
        },
        watch);
    // Answers come back in candidate order. An empty answer is a trial stopped by the time limit,
    // and it counts neither as tried nor as a candidate.
    for (int i = 0; i < count; ++i) {
        const std::string& answer = answers[static_cast<std::size_t>(i)];
        if (answer.empty()) {
            m_Result.outOfTime = true;
            continue;
        }
        ++m_Result.tried;
        SolutionThrow t;
        const Outcome o = decode(answer, t);
        // beats is strict, so among equal outcomes the earliest candidate is kept; while any is
        // false, the first answer is taken unconditionally.
        if (!any || o.beats(best)) {
            best = o;
            bestThrow = t;
            any = true;
        }
    }
}

void LevelSearch::report(int figure, bool stalled, const Outcome& best, double seconds) {
    // With a callback, the figure is shown through it in place of a printed line.
    if (m_Show) {
        show(figure, m_Result.tried, best);
        return;
    }
    std::fprintf(m_Progress,
                 "level %2d figure %2d: %s%d throws tried so far, best leaves %d of %d standing (%.2f to "
                 "fall)%s, %.0f s\n",
                 m_Result.solution.level, figure, stalled ? "widened, " : "", m_Result.tried, best.standing,
                 m_Result.boxes, static_cast<double>(best.height), best.wonWith >= 0 ? ", won" : "", seconds);
    std::fflush(m_Progress);
}

SearchResult LevelSearch::run() {
    m_Start = ForkPool::Clock::now();
    // With seconds at 0, m_Until stays at the time point maximum, so outOfTime never fires.
    if (m_Settings.seconds > 0)
        m_Until = m_Start + std::chrono::duration_cast<ForkPool::Clock::duration>(
                                std::chrono::duration<double>(m_Settings.seconds));
    m_Result.solution.level = m_File ? s_FileLayout : (m_Layout + 1) % s_SolutionLevels;
    m_Result.solution.layout = m_Layout;
    m_Result.solution.seed = m_Settings.seed;
    {
        // The run lives only in this block, so it is gone before the fresh replay below.
        const std::unique_ptr<LevelRun> started = start();
        LevelRun& run = *started;
        m_Result.boxes = run.standing();
        Outcome now{-1, run.standing(), run.heightAboveDown()};
        show(0, 0, now);
        // At least one round is tried, unless the run starts won, maxFigures is below one or the
        // time is already up.
        while (!run.won() && run.thrown() < m_Settings.maxFigures) {
            if (outOfTime()) {
                m_Result.outOfTime = true;
                break;
            }
            Outcome best;
            SolutionThrow bestThrow;
            bool any = false;
            tryCandidates(run, m_Settings.candidates, now, best, bestThrow, any);
            // Example: with now at 5 standing and height 2.00, a best of 5 standing at 1.97 is
            // stalled (it is not below 1.95), while 1.90, or 4 standing, is progress.
            const bool stalled =
                best.wonWith < 0 && best.standing >= now.standing && best.height > now.height - s_Progress;
            // The wider round adds to best and bestThrow from the first round, so it can only
            // improve on them. It is skipped once any answer has been cut off by time.
            const bool widen = any && stalled && !m_Result.outOfTime;
            if (widen) {
                ++m_Result.widenings;
                tryCandidates(run, m_Settings.widened, now, best, bestThrow, any);
            }
            // No trial answered, so there is no throw to play.
            if (!any)
                break;
            // The parent's run advances only by the chosen throw, so the next round forks from the
            // state that throw leaves.
            run.play(bestThrow);
            m_Result.solution.throws.push_back(bestThrow);
            now = best;
            report(run.thrown(), widen, best, seconds());
            if (best.wonWith >= 0) {
                // A slow collapse may finish while the last candidate still waits for its click:
                // that click was not needed.
                m_Result.solution.throws.resize(static_cast<std::size_t>(best.wonWith));
                break;
            }
            if (m_Result.outOfTime)
                break;
        }
        m_Result.standing = now.standing;
        std::ostringstream state;
        state << now.standing << " of " << m_Result.boxes << " target boxes standing after "
              << m_Result.solution.throws.size() << " figures";
        m_Result.lastState = state.str();
    }
    // The throws must win from a fresh start too, exactly as the replay test will play them.
    m_Result.solution.par = static_cast<int>(m_Result.solution.throws.size());
    const int replayed = replay(m_Result.solution);
    m_Result.won = replayed == m_Result.solution.par;
    // When the replay does not win at all, lastState keeps the search's own description.
    if (!m_Result.won && replayed >= 0)
        m_Result.lastState = "a fresh replay won with " + std::to_string(replayed) + " figures, not " +
                             std::to_string(m_Result.solution.par);
    m_Result.seconds = seconds();
    std::ostringstream note;
    note << "found with --seed " << m_Settings.seed << " --candidates " << m_Settings.candidates
         << " --widened " << m_Settings.widened << ": " << m_Result.boxes << " target boxes, "
         << m_Result.tried << " throws tried, " << static_cast<int>(m_Result.seconds + 0.5) << " s";
    m_Result.solution.note = note.str();
    return m_Result;
}

} // namespace Solver
