/*
 * Holds the level editor's game-side state and routes the shell's keys, raw keys, mouse buttons
 * and wheel either to edit actions or, while m_Playing is set, to the game's own handlers. Edits
 * go through LevelEditor, and each accepted edit bumps m_Version, which invalidates the ghost
 * judgement cached by ghostRefusal. Once a frame, animate must run before show and overlay: it
 * records the time, collects solver news, pins the camera and recomputes the ground point and
 * hovered builder that press, release, show and overlay read. Unsaved changes are found by
 * comparing the editor's text with m_SavedText, which the constructor and a successful save set.
 */
#include "game/EditorSession.h"

#include "System/Fatal.h"
#include "game/Aim.h"
#include "game/AtomicFile.h"
#include "game/CustomLevels.h"
#include "game/Figures.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/LevelLimits.h"
#include "game/Scene.h"
#include "game/ShellServices.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

// Stays null unless a session is created, so callers check it before use.
std::unique_ptr<EditorSession> editorSession;

namespace {

/// Raw key codes the editor listens to (USB keyboard usage codes).
enum EditorRawKey : unsigned char {
    RawKeyKeypadMinus = 86,
    RawKeyKeypadPlus = 87,
    RawKeyLeftCtrl = 224,
    RawKeyRightCtrl = 228
};
// Button numbers and flag bits as the shell reports them. Flags are tested as bits, so one message
// with both bits set presses and then releases.
constexpr int s_LeftButton = 1;
constexpr int s_RightButton = 4;
constexpr int s_ButtonWentDown = 1;
constexpr int s_ButtonWentUp = 2;
/// How far an outline stands off a builder's footprint.
constexpr float s_OutlineMargin = 0.2f;

// The "%s" format keeps text from being read as a format string; snprintf truncates to size - 1
// characters and terminates the buffer.
void copyText(char* to, std::size_t size, const std::string& text) {
    std::snprintf(to, size, "%s", text.c_str());
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The level of an existing file, which must be good; Fatal naming each fault otherwise.
LevelEditor editorOfFile(const std::string& path) {
    // The error_code overload makes a failure to stat count as "not a regular file" instead of
    // throwing a filesystem exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Quarn::Errors::Fatal("%s: not a level file: it is not a regular file", path.c_str());
    const LevelFile file = LevelFile::read(path);
    if (!file.good()) {
        // Every fault goes on its own line under one heading, so the player sees all of them at
        // once.
        std::string text = "The level cannot be edited:";
        for (const std::string& fault : file.faults())
            text += "\n" + fault;
        throw Quarn::Errors::Fatal("%s", text.c_str());
    }
    // The file's text is read a second time and handed over together with the parsed file.
    return LevelEditor::of(file, fileText(path));
}

// Boxes are drawn unrotated, hence the identity rotation. The index is the caller's running
// position in its list, and only crate supports are flagged as support.
FrameSnapshot::Box frameBox(const ShownBox& shown, std::int32_t index) {
    FrameSnapshot::Box box;
    box.centre = shown.centre;
    box.sides = shown.sides;
    box.model = boxModelMatrix(shown.centre, Matrix4x4::identity(), shown.sides);
    box.kind = shown.kind;
    box.index = index;
    box.support = shown.kind == CrateSupport;
    return box;
}

FrameSnapshot::Outline outlineOf(const BuilderCall& call) {
    FrameSnapshot::Outline o;
    LevelEditor::centreOf(call, o.x, o.y);
    // A tower's crates and a pillar are the widest part of them; a gate spans its legs.
    o.halfX = (call.builder == BuilderCall::Gate ? call.width / 2 + 0.15f : 0.25f) + s_OutlineMargin;
    o.halfY = (call.builder == BuilderCall::Gate ? 0.15f : 0.25f) + s_OutlineMargin;
    return o;
}

std::string figureCount(int count) {
    // Only a count of exactly 1 is singular, so 0 gives "0 figures".
    return std::to_string(count) + (count == 1 ? " figure" : " figures");
}

bool samePlace(const BuilderCall& a, const BuilderCall& b) {
    // Exact float equality; ghost and drag code use it to tell whether a target differs from where
    // the builder stands.
    return a.x == b.x && a.y == b.y;
}

// Compares every field that shapes a builder, so a cached ghost judgement is reused only for the
// identical builder.
bool sameCall(const BuilderCall& a, const BuilderCall& b) {
    return a.builder == b.builder && a.crates == b.crates && samePlace(a, b) && a.width == b.width &&
           a.height == b.height;
}

} // namespace

EditorSession::EditorSession(const std::string& path, const std::string& programFile, std::FILE* console)
    : m_Path(path), m_Name(std::filesystem::path(path).filename().string()), m_ProgramFile(programFile),
      m_Log(console), m_Editor(LevelEditor::titleFor(path)) {
    std::error_code error;
    // A failure to stat is treated like a missing file, which then leads to the folder check.
    const bool exists = std::filesystem::exists(path, error);
    if (exists) {
        m_Editor = editorOfFile(path);
    } else {
        // A new level will be saved beside the path, so its folder must exist now. An empty parent
        // path is not a directory and also ends here.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!std::filesystem::is_directory(folder, error))
            throw Quarn::Errors::Fatal("%s: the level cannot be saved there: no folder %s", path.c_str(),
                                       folder.string().c_str());
    }
    // The baseline for unsaved() is the editor's own text, not the file's bytes, so a freshly
    // opened level counts as saved.
    m_SavedText = m_Editor.text();
    log("Editing " + m_Path + ": " + (exists ? "" : "a new level, ") + "\"" + m_Editor.title() + "\", " +
        std::to_string(m_Editor.calls().size()) + " builders");
}

void EditorSession::begin() {
    clearScene();
    gameState = GameEditing;
    pinCamera();
}

void EditorSession::key(unsigned char key) {
    // Any other key cancels a pending quit confirmation, so quitting with unsaved changes needs
    // two q presses in a row.
    if (key != 'q')
        m_QuitAsked = false;
    if (!m_Playing) {
        editKey(key);
        return;
    }
    // While playing, only p and q belong to the editor; every other key goes to the game.
    if (key == 'p')
        backToEditing();
    else if (key == 'q')
        quit();
    else
        handleKey(key);
}

void EditorSession::editKey(unsigned char key) {
    // With either Ctrl held, only z and s act. Other letters are swallowed so that a Ctrl chord
    // never triggers the plain command.
    if (m_LeftCtrl || m_RightCtrl) {
        if (key == 'z')
            undo();
        else if (key == 's')
            save();
        return;
    }
    switch (key) {
    case '1':
    case '2':
    case '3':
        // Digits map in order onto the builder values: '1' gives 0, '3' gives 2.
        m_Editor.chooseBuilder(static_cast<BuilderCall::Builder>(key - '1'));
        // Clearing the selection makes the following +, - and [ ] change the pattern of the next
        // builder placed.
        m_Selected = -1;
        break;
    case '+':
    case '=':
        change(LevelEditor::Value::Main, 1);
        break;
    case '-':
        change(LevelEditor::Value::Main, -1);
        break;
    case ']':
        change(LevelEditor::Value::Height, 1);
        break;
    case '[':
        change(LevelEditor::Value::Height, -1);
        break;
    case 'u':
        undo();
        break;
    case 'x':
    case '\b':
    case 127: // Delete
        // The selected builder goes first, else the hovered one; with neither, removeBuilder only
        // shows a notice.
        removeBuilder(m_Selected >= 0 ? m_Selected : m_Hover);
        break;
    case 'p':
        play();
        break;
    case 'f':
        solve();
        break;
    case 's':
        save();
        break;
    case 'q':
        quit();
        break;
    case 'm':
        // This key reaches the game's handler even while editing.
        handleKey(key);
        break;
    default:
        break;
    }
}

void EditorSession::rawKey(unsigned char code, bool down) {
    // Ctrl state follows both presses and releases in either mode, so editKey sees the true chord
    // state after a play.
    if (code == RawKeyLeftCtrl)
        m_LeftCtrl = down;
    else if (code == RawKeyRightCtrl)
        m_RightCtrl = down;
    // Releases only update the Ctrl flags.
    if (!down)
        return;
    if (m_Playing)
        handleRawKey(code);
    else if (code == RawKeyKeypadPlus || code == RawKeyKeypadMinus)
        change(LevelEditor::Value::Main, code == RawKeyKeypadPlus ? 1 : -1);
}

void EditorSession::mouseButton(int button, int flags) {
    if (m_Playing) {
        if (button == s_LeftButton && (flags & s_ButtonWentDown) != 0)
            throwFigure();
        return;
    }
    if (button == s_LeftButton && (flags & s_ButtonWentDown) != 0)
        press();
    if (button == s_LeftButton && (flags & s_ButtonWentUp) != 0)
        release();
    if (button == s_RightButton && (flags & s_ButtonWentDown) != 0)
        removeBuilder(m_Hover);
}

void EditorSession::wheel(int steps) {
    // Each notch is one step: turning three notches away changes the value by +3.
    if (!m_Playing && steps != 0)
        change(LevelEditor::Value::Main, steps);
}

void EditorSession::press() {
    if (m_Hover >= 0) {
        // Picked up where the cursor holds it, so that it does not jump to the cursor.
        m_Selected = m_Held = m_Hover;
        float x = 0, y = 0;
        LevelEditor::centreOf(m_Editor.calls()[static_cast<std::size_t>(m_Held)], x, y);
        m_GrabX = m_OnGround ? x - m_GroundX : 0;
        m_GrabY = m_OnGround ? y - m_GroundY : 0;
        return;
    }
    // Clicking empty space with the cursor off the ground does nothing.
    if (!m_OnGround)
        return;
    m_Selected = -1;
    // afterEdit reads calls()[index] for its log line, so the count before placing serves as the
    // new builder's index.
    const int index = static_cast<int>(m_Editor.calls().size());
    afterEdit(m_Editor.place(m_Editor.placement(m_GroundX, m_GroundY)), "placed", index);
}

void EditorSession::release() {
    if (m_Held < 0)
        return;
    const int held = m_Held;
    // Read before clearing m_Held, because holdingMoved depends on it. A click without a drag only
    // selects.
    const bool moved = holdingMoved();
    m_Held = -1;
    if (moved)
        afterEdit(m_Editor.move(held, m_GroundX + m_GrabX, m_GroundY + m_GrabY), "moved", held);
}

void EditorSession::change(LevelEditor::Value value, int steps) {
    const LevelEditor::Edit edit = m_Editor.change(m_Selected, value, steps);
    // With a selection, the change is a real edit that is versioned and logged. Without one, only
    // the pattern for the next builder changes, and only a refusal is shown.
    if (m_Selected >= 0)
        afterEdit(edit, "changed", m_Selected);
    else if (!edit.done)
        notice("Refused: " + edit.refusal);
}

void EditorSession::removeBuilder(int index) {
    if (index < 0) {
        notice("Point at a builder to remove it");
        return;
    }
    // The line is captured first because the call is gone after remove.
    const std::string line = LevelEditor::lineOf(m_Editor.calls()[static_cast<std::size_t>(index)]);
    m_Editor.remove(index);
    ++m_Version;
    // Indexes held from before may now name shifted builders, so all of them are dropped.
    m_Selected = m_Held = m_Hover = -1;
    log("Editor: removed " + line);
}

void EditorSession::undo() {
    if (!m_Editor.undo()) {
        notice("Nothing to undo");
        return;
    }
    // An undo is an edit too, so cached judgements and indexes are reset.
    ++m_Version;
    m_Selected = m_Held = m_Hover = -1;
    notice("Undone");
    log("Editor: undone");
}

void EditorSession::save() {
    const std::string refusal = m_Editor.levelRefusal();
    const std::string text = m_Editor.text();
    // The file is written only when the editor accepts the level. An empty string means success.
    const std::string why = refusal.empty() ? writeFileAtomically(m_Path, text) : refusal;
    if (!why.empty()) {
        notice("Not saved: " + why);
        log("Editor: not saved: " + why);
        return;
    }
    // The baseline moves only after a successful write, so a failed save leaves the level unsaved.
    m_SavedText = text;
    const LevelSolution* solution = m_Editor.solution();
    notice("Saved " + m_Name + (solution != nullptr ? " with its par " + std::to_string(solution->par) : ""));
    log("Editor: saved " + m_Path);
}

void EditorSession::play() {
    const std::string refusal = m_Editor.levelRefusal();
    if (!refusal.empty()) {
        notice("Cannot play: " + refusal);
        return;
    }
    // Drops any drag in progress so it cannot continue once editing resumes.
    m_Held = -1;
    // The game's own play of a level file, as "-level FILE" plays it.
    playOnlyLevel(m_Editor.level());
    clearScene();
    buildLevel();
    spawnFigure();
    m_Playing = true;
    log("Editor: playing \"" + m_Editor.title() + "\"");
}

void EditorSession::backToEditing() {
    clearScene();
    // Forgets the level registered for play, so the editor's level is not kept as a custom level.
    clearCustomLevels();
    gameState = GameEditing;
    m_Playing = false;
    // The camera as the editor opened it, whatever the play did with it.
    if (shellServices.setWalkMode)
        shellServices.setWalkMode(true);
    // Restores the walk mode and camera flag the editor opened with.
    cameraModeToggle = true;
    pinCamera();
    log("Editor: back to editing");
}

void EditorSession::solve() {
    if (m_Solver != nullptr && m_Solver->state() == SolverJob::State::Running) {
        m_Solver->stop();
        // The seen state is reset, so whatever state the stopped job reports next is compared
        // against Idle.
        m_SolverSeen = SolverJob::State::Idle;
        notice("Solver stopped");
        log("Editor: solver stopped");
        return;
    }
    const std::string refusal = m_Editor.levelRefusal();
    if (!refusal.empty()) {
        notice("Cannot solve: " + refusal);
        return;
    }
    // An empty result means no solver program was found.
    const std::string program = SolverJob::findProgram(m_ProgramFile);
    if (program.empty()) {
        notice("No solver: tumblewreck-solve is neither beside the game nor on PATH");
        return;
    }
    // One job is kept and reused across searches.
    if (m_Solver == nullptr)
        m_Solver.reset(new SolverJob);
    const bool started =
        m_Solver->start(program, m_Editor.text(), s_SolverSeconds, m_Editor.level().contentHash());
    // Recorded now so that takeSolverNews reports only changes after the start.
    m_SolverSeen = m_Solver->state();
    if (!started) {
        notice("The solver cannot start: " + m_Solver->message());
        return;
    }
    log("Editor: solving with " + program);
}

void EditorSession::quit() {
    if (unsaved() && !m_QuitAsked) {
        m_QuitAsked = true;
        notice("Not saved: s saves, q again quits without saving");
        return;
    }
    // Remembered so that close does not write an .unsaved copy after a deliberate quit.
    m_QuitWithoutSaving = unsaved();
    if (shellServices.quit)
        shellServices.quit();
}

void EditorSession::animate(const Matrix4x4& cameraView, float width, float height, std::int64_t now) {
    // Set first, because notices raised later in this frame time out from it.
    m_Now = now;
    // Solver news is collected even while playing.
    takeSolverNews();
    if (m_Playing)
        return;
    pinCamera();
    const CursorRay ray =
        cursorRay(cameraView, width, height, static_cast<float>(mouseX), static_cast<float>(mouseY));
    m_OnGround = groundPoint(ray, m_GroundX, m_GroundY);
    // While dragging, the hover stays on the held builder, so its outline follows the drag.
    m_Hover = m_Held >= 0 ? m_Held : builderUnder(m_Editor.calls(), ray);
}

void EditorSession::takeSolverNews() {
    if (m_Solver == nullptr)
        return;
    m_Solver->poll();
    const SolverJob::State state = m_Solver->state();
    // Only changes of state are reported, once each.
    if (state == m_SolverSeen)
        return;
    m_SolverSeen = state;
    if (state == SolverJob::State::Won) {
        // The solution is stored with the hash of the level that was searched.
        m_Editor.keepSolution(m_Solver->solution(), m_Solver->hash());
        const int par = m_Solver->solution().par;
        log("Editor: the solver won the level with " + figureCount(par) + ": par " + std::to_string(par));
    } else if (state == SolverJob::State::NotWon) {
        log("Editor: the solver did not win the level: " + m_Solver->message());
    } else if (state == SolverJob::State::Failed) {
        log("Editor: the solver failed: " + m_Solver->message());
    }
}

void EditorSession::pinCamera() const {
    // The walking keys move the camera; the editor's view stays where the level is seen from.
    if (shellServices.setCameraTranslation)
        shellServices.setCameraTranslation(cameraHome);
}

void EditorSession::show(FrameSnapshot::EditorView& view, std::vector<FrameSnapshot::Box>& boxes) const {
    // While playing, the game's boxes are left as they are.
    if (m_Playing)
        return;
    boxes.clear();
    for (const BuilderCall& call : m_Editor.calls())
        for (const ShownBox& shown : shownBoxes(call))
            boxes.push_back(frameBox(shown, static_cast<std::int32_t>(boxes.size())));
    view.grid = true;
    view.minX = LevelLimits::s_MinX;
    view.maxX = LevelLimits::s_MaxX;
    view.minY = LevelLimits::s_MinY;
    view.maxY = LevelLimits::s_MaxY;
    view.step = LevelEditor::s_Step;
    bool ghost = false;
    BuilderCall call;
    // Two ghost cases: a dragged builder that has moved is shown at its target and judged as a
    // move, otherwise a bare cursor on the ground shows what a click would place.
    if (holdingMoved()) {
        call = heldTarget();
        view.ghostRefused = !ghostRefusal(call, m_Held).empty();
        ghost = true;
    } else if (m_Held < 0 && m_Hover < 0 && m_OnGround) {
        call = m_Editor.placement(m_GroundX, m_GroundY);
        view.ghostRefused = !ghostRefusal(call, -1).empty();
        ghost = true;
    }
    if (ghost)
        for (const ShownBox& shown : shownBoxes(call))
            view.ghost.push_back(frameBox(shown, static_cast<std::int32_t>(view.ghost.size())));
    // The selected and hovered builders each get an outline, and the same builder may get two.
    // Indexes are bounds-checked against the current calls.
    for (int index : {m_Selected, m_Hover})
        if (index >= 0 && index < static_cast<int>(m_Editor.calls().size()))
            view.outlines.push_back(outlineOf(m_Editor.calls()[static_cast<std::size_t>(index)]));
}

EditorOverlay EditorSession::overlay() const {
    EditorOverlay o;
    o.open = true;
    o.playing = m_Playing;
    copyText(o.file, sizeof o.file, m_Name);
    copyText(o.title, sizeof o.title, m_Editor.title());
    o.unsaved = unsaved();
    const bool selected = m_Selected >= 0 && m_Selected < static_cast<int>(m_Editor.calls().size());
    // The overlay shows the selected builder's values, else the pattern of the next one.
    const BuilderCall& shown =
        selected ? m_Editor.calls()[static_cast<std::size_t>(m_Selected)] : m_Editor.pattern();
    o.selected = selected;
    o.builder = shown.builder;
    o.crates = shown.crates;
    o.width = shown.width;
    o.height = shown.height;
    o.boxes = m_Editor.boxCount();
    const LevelSolution* solution = m_Editor.solution();
    o.par = solution != nullptr ? solution->par : 0;
    // A notice disappears once m_Now reaches its deadline.
    if (m_Now < m_NoticeUntil)
        copyText(o.notice, sizeof o.notice, m_Notice);
    copyText(o.solver, sizeof o.solver, solverLine());
    return o;
}

std::string EditorSession::solverLine() const {
    if (m_Solver == nullptr)
        return "";
    const SolverJob& job = *m_Solver;
    // With limit 300 and 12 s elapsed, a search without progress reads "Solver: searching, 12 s of
    // 300 s (f stops it)".
    const std::string limit = " s of " + std::to_string(job.limit()) + " s (f stops it)";
    if (job.state() == SolverJob::State::Running) {
        const SolverJob::Progress& p = job.progress();
        if (!p.known)
            return "Solver: searching, " + std::to_string(job.seconds()) + limit;
        return "Solver: " + std::to_string(p.down) + " of " + std::to_string(p.boxes) + " boxes down, " +
               figureCount(p.figures) + ", " + std::to_string(p.tried) + " throws tried, " +
               std::to_string(job.seconds()) + limit;
    }
    // What it found holds for the builders it searched.
    if (m_Editor.level().contentHash() != job.hash())
        return "";
    switch (job.state()) {
    case SolverJob::State::Won:
        return "Solver: won with " + figureCount(job.solution().par) + ", the level's par" +
               (unsaved() ? " (s saves it)" : "");
    case SolverJob::State::NotWon:
        return "Solver: " + job.message();
    case SolverJob::State::Failed:
        return "Solver failed: " + job.message();
    default:
        return "";
    }
}

void EditorSession::close() {
    // Resetting destroys the job before anything is written.
    m_Solver.reset();
    if (!unsaved() || m_QuitWithoutSaving)
        return;
    // The copy goes beside the level as "<path>.unsaved", which leaves the level file itself
    // untouched.
    const std::string kept = m_Path + ".unsaved";
    const std::string why = writeFileAtomically(kept, m_Editor.text());
    log(why.empty() ? "Editor: the changes not saved are kept in " + kept
                    : "Editor: the changes not saved are lost: " + why);
}

void EditorSession::afterEdit(const LevelEditor::Edit& edit, const char* what, int index) {
    if (!edit.done) {
        notice("Refused: " + edit.refusal);
        log("Editor: refused: " + edit.refusal);
        return;
    }
    // Bumping the version invalidates the cached ghost judgement.
    ++m_Version;
    log(std::string("Editor: ") + what + " " +
        LevelEditor::lineOf(m_Editor.calls()[static_cast<std::size_t>(index)]));
}

void EditorSession::notice(const std::string& text) {
    m_Notice = text;
    // The deadline is counted from the last animate time.
    m_NoticeUntil = m_Now + s_EditorNoticeMs;
}

void EditorSession::log(const std::string& text) const {
    std::fprintf(m_Log, "%s\n", text.c_str());
    // Flushed so each line reaches the console at once.
    std::fflush(m_Log);
}

BuilderCall EditorSession::heldTarget() const {
    // The place the held builder would move to: the ground point plus the grab offset.
    return m_Editor.movedTo(m_Held, m_GroundX + m_GrabX, m_GroundY + m_GrabY);
}

bool EditorSession::holdingMoved() const {
    // False while the cursor is off the ground; only the position is compared.
    return m_Held >= 0 && m_OnGround &&
           !samePlace(heldTarget(), m_Editor.calls()[static_cast<std::size_t>(m_Held)]);
}

const std::string& EditorSession::ghostRefusal(const BuilderCall& call, int index) const {
    // The cache key is index, version and call. The initial index of -2 never matches, so the
    // first call always judges.
    if (m_JudgedIndex != index || m_JudgedVersion != m_Version || !sameCall(m_JudgedCall, call)) {
        m_JudgedCall = call;
        m_JudgedIndex = index;
        m_JudgedVersion = m_Version;
        // A move is judged with the same ground point plus grab that heldTarget uses. The returned
        // reference stays valid until the next judgement.
        m_JudgedRefusal = index < 0 ? m_Editor.refusalOf(call)
                                    : m_Editor.moveRefusal(index, m_GroundX + m_GrabX, m_GroundY + m_GrabY);
    }
    return m_JudgedRefusal;
}
