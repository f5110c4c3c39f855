#pragma once

#include "Math/Matrix4x4.h"
#include "game/BuilderShapes.h"
#include "game/EditorOverlay.h"
#include "game/FrameSnapshot.h"
#include "game/LevelEditor.h"
#include "game/SolverJob.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

/// The level editor in the window ("tumblewreck -edit FILE"): one level file opened in the
/// game's camera over a grid on the ground, its builders placed, picked up and moved, changed,
/// removed and taken back with the mouse and keys, played as the game plays a level file and
/// left again as it was, searched by the solver in the background, and saved. The rules of
/// the edits are LevelEditor's; this is the editor's state in the game and the way input
/// reaches it. Everything here is game state, guarded by worldMutex like the rest.
///
/// Keys while editing: 1, 2, 3 choose the tower, the gate or the pillar; a click puts it up
/// at the ground point under the cursor, or picks up the builder there to drag it; a right
/// click, x or Delete removes one; the wheel or + and - change a tower's crates, a gate's
/// width or a pillar's height, [ and ] the height (of the builder selected, else of the next
/// one); u or ctrl+z undoes; p plays the level and p again comes back; f starts or stops the
/// solver; s or ctrl+s saves; q quits (twice with changes not saved).
class EditorSession {
public:
    /// How long the solver may search (seconds).
    static constexpr int s_SolverSeconds = 300;
    /// How long a notice stays on screen (ms).
    static constexpr std::int64_t s_EditorNoticeMs = 4000;

    /// The editor of `path` (an absolute path): the level of an existing file, which must be a
    /// good level, else a new level titled after the file's name. Throws Fatal naming the file
    /// and each of its faults when it cannot be edited. `programFile` is the game's program
    /// file (for the solver beside it); what the editor does is said on `console`.
    EditorSession(const std::string& path, const std::string& programFile, std::FILE* console);

    /// Puts the game on the editor's screen (the phase GameEditing, nothing in the world).
    void begin();

    /// A key as the shell delivers it (a lower-case character).
    void key(unsigned char key);
    /// A raw key message (USB usage code), down or up.
    void rawKey(unsigned char code, bool down);
    /// A mouse button went down (flags 1) or up (flags 2); button: left 1, middle 2, right 4.
    void mouseButton(int button, int flags);
    /// The wheel turned by `steps` notches (away from the player: more than 0).
    void wheel(int steps);

    /// Once a frame before drawing: what the cursor points at through a camera with view
    /// `cameraView` in a width x height picture (the cursor is the aim's mouseX, mouseY), the
    /// camera kept at its home while editing, and the solver's news, at time `now` (ms).
    void animate(const Quarn::Math::Matrix4x4& cameraView, float width, float height, std::int64_t now);

    /// On the editor's screen, the level's boxes (in place of `boxes`) and the grid, ghost and
    /// outlines; nothing while its level is played.
    void show(FrameSnapshot::EditorView& view, std::vector<FrameSnapshot::Box>& boxes) const;
    /// The overlay's texts of the editor.
    EditorOverlay overlay() const;

    /// At shutdown: stops the solver, and keeps changes that were not saved (unless the player
    /// quit without them) in "<file>.unsaved" beside the file, saying so on the console.
    void close();

    /// The rules and the level as they stand.
    const LevelEditor& editor() const { return m_Editor; }
    /// Whether the level differs from its file.
    bool unsaved() const { return m_Editor.text() != m_SavedText; }
    /// Whether the level is being played.
    bool playing() const { return m_Playing; }

private:
    void editKey(unsigned char key);
    void press();
    void release();
    void change(LevelEditor::Value value, int steps);
    void removeBuilder(int index);
    void undo();
    void save();
    void play();
    void backToEditing();
    void solve();
    void quit();
    void takeSolverNews();
    std::string solverLine() const;
    void pinCamera() const;
    /// Says what an edit did to builder `index` (on the console), or why it was refused.
    void afterEdit(const LevelEditor::Edit& edit, const char* what, int index);
    void notice(const std::string& text);
    void log(const std::string& text) const;
    BuilderCall heldTarget() const;
    bool holdingMoved() const;
    const std::string& ghostRefusal(const BuilderCall& call, int index) const;

    std::string m_Path;
    std::string m_Name; ///< the file's name, as the screen shows it
    std::string m_ProgramFile;
    std::FILE* m_Log;
    LevelEditor m_Editor;
    std::string m_SavedText;
    int m_Version = 0; ///< counts the edits, so that what was judged for one is known
    bool m_Playing = false;
    bool m_QuitAsked = false;
    bool m_QuitWithoutSaving = false;
    bool m_LeftCtrl = false, m_RightCtrl = false;
    // What the cursor points at.
    bool m_OnGround = false;
    float m_GroundX = 0, m_GroundY = 0;
    int m_Hover = -1;
    // The builder selected, and the one held by the mouse with where it was taken.
    int m_Selected = -1;
    int m_Held = -1;
    float m_GrabX = 0, m_GrabY = 0;
    std::int64_t m_Now = 0;
    std::string m_Notice;
    std::int64_t m_NoticeUntil = 0;
    std::unique_ptr<SolverJob> m_Solver;
    SolverJob::State m_SolverSeen = SolverJob::State::Idle;
    int m_SolvedVersion = -1; ///< the edit the last search was made for
    // The last ghost judged: the call, the builder it moves (-1: a new one) and the edit.
    mutable BuilderCall m_JudgedCall;
    mutable int m_JudgedIndex = -2;
    mutable int m_JudgedVersion = -1;
    mutable std::string m_JudgedRefusal;
};

/// The editor of "-edit FILE", or null when the game plays.
extern std::unique_ptr<EditorSession> editorSession;
