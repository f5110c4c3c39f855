// The level editor in the game, driven as the window drives it (the cursor, clicks, the wheel
// and keys) over the real physics world: levels made, changed, saved, played and left again.

#include "game/EditorSession.h"

#include "CapturedLog.h"
#include "FigureWorld.h"
#include "game/CustomLevels.h"
#include "game/GameFlow.h"
#include "game/LevelCheck.h"
#include "game/ShellServices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Quarn::Math::Vector3f;
using Quarn::Math::Vector4f;

// The window size in pixels. It is passed to animate() and used by pointAt() to turn clip
// coordinates into pixels, giving an aspect ratio of 4:3.
constexpr float s_Width = 1024, s_Height = 768;
constexpr unsigned char s_LeftCtrl = 224;

// Counts calls to the quit service. It is a global because the lambda installed in SetUp captures
// nothing, and SetUp sets it back to 0 for each test.
int s_Quits = 0;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drives a real EditorSession over the FigureWorld physics world, feeding it the same calls a
// window would make. m_Now is the editor's own millisecond time, kept in step with the test clock.
class EditorInGame : public QuarnTest::FigureWorld {
protected:
    void SetUp() override {
        FigureWorld::SetUp();
        s_Quits = 0;
        // Quitting only bumps a counter here, so the tests can count quit requests without
        // anything ending.
        shellServices.quit = [] { ++s_Quits; };
    }
    void TearDown() override {
        // The session is dropped first, then the services and the custom level list are reset, so
        // each test starts with no editor, default services and no custom levels.
        editorSession.reset();
        shellServices = ShellServices();
        clearCustomLevels();
        FigureWorld::TearDown();
    }

    /// Opens the editor on the file `name` of the scratch folder, the game's program being
    /// `program` there.
    EditorSession& open(const char* name, const char* program = "tumblewreck") {
        // The session is given the level path, the program path (the solver test puts its script
        // beside it in the same folder) and the log. begin() and one frame follow, so the editor
        // is live before the first check.
        editorSession.reset(new EditorSession(m_Dir.file(name), m_Dir.file(program), m_Log.file()));
        editorSession->begin();
        frame();
        return *editorSession;
    }
    /// One frame's editor step, the clock moved on.
    void frame() {
        // The test clock and m_Now both move 16 ms per frame, so time-limited notices run out as
        // frames pass.
        clock.advance(16);
        editorSession->animate(cameraHomeView(), s_Width, s_Height, m_Now += 16);
    }
    /// The cursor on the pixel that shows the world point, and a frame.
    void pointAt(const Vector3f& point) {
        // Projects the point with the home camera. x / w and y / w fall in -1 to 1 and are scaled
        // to pixels, with y flipped because pixel rows grow downwards, and + 0.5 rounds. For
        // example, a point at (0, 0) after the divide lands on pixel (512, 384).
        const Vector4f clip = aimProjection(s_Width / s_Height) * cameraHomeView() *
                              Vector4f(point.x(), point.y(), point.z(), 1);
        mouseX = static_cast<std::uint32_t>((clip.x() / clip.w() + 1) / 2 * s_Width + 0.5f);
        mouseY = static_cast<std::uint32_t>((1 - clip.y() / clip.w()) / 2 * s_Height + 0.5f);
        frame();
    }
    // A press (state 1) and a release (state 2) of the same button, then a frame so the result is
    // visible to the checks.
    void click(int button = 1) {
        editorSession->mouseButton(button, 1);
        editorSession->mouseButton(button, 2);
        frame();
    }
    // All the characters are sent before a single frame runs.
    void keys(const std::string& typed) {
        for (char c : typed)
            editorSession->key(static_cast<unsigned char>(c));
        frame();
    }
    // Runs no frame, so a test can check the outcome of the Ctrl shortcut straight away.
    void ctrl(char key) {
        editorSession->rawKey(s_LeftCtrl, true);
        editorSession->key(static_cast<unsigned char>(key));
        editorSession->rawKey(s_LeftCtrl, false);
    }
    /// The builder lines of the level as it stands.
    std::string builders() const {
        std::string lines;
        for (const BuilderCall& call : editorSession->editor().calls())
            lines += LevelEditor::lineOf(call) + "\n";
        return lines;
    }
    /// A low wide gate at y 3.5: key 2, the wheel to 6 wide, [ to legs of 1.5, a click.
    void placeLowGate() {
        keys("2");
        editorSession->wheel(3);
        editorSession->wheel(5);
        keys("[");
        pointAt(Vector3f(0.1f, 3.4f, 0));
        click();
    }

    QuarnTest::CapturedLog m_Log;
    std::int64_t m_Now = 1000;
};

TEST_F(EditorInGame, MakesALevelWithTheMouseAndKeysAndSavesAFileCheckCallsGood) {
    EditorSession& editor = open("made.txt");
    // Opening a file that does not exist yet starts an empty level titled after the file name
    // without its extension.
    EXPECT_EQ(gameState, GameEditing);
    EXPECT_EQ(m_Log.text(), "Editing " + m_Dir.file("made.txt") + ": a new level, \"made\", 0 builders\n");
    placeLowGate();
    keys("1");
    pointAt(Vector3f(-2, 5.1f, 0));
    click();
    // Key 1 picks the tower. Pointing at (-2, 5.1) snaps to x -2 and y 5, and the tower gets the
    // other values "6" and "1".
    EXPECT_EQ(builders(), "gate -3 3.5 6 1.5\ntower 6 -2 5 1\n");
    EXPECT_TRUE(editor.unsaved());
    EXPECT_NE(m_Log.text().find("Editor: placed gate -3 3.5 6 1.5\nEditor: placed tower 6 -2 5 1\n"),
              std::string::npos)
        << m_Log.text();
    ctrl('s');
    EXPECT_FALSE(editor.unsaved());
    // The saved text starts with "title made", then one line per builder in the order they were
    // placed.
    EXPECT_EQ(fileText(m_Dir.file("made.txt")), "title made\ngate -3 3.5 6 1.5\ntower 6 -2 5 1\n");
    QuarnTest::CapturedLog out, faults;
    // The level checker finds no faults in the file the editor wrote. Anything it reports is
    // printed if the check fails.
    EXPECT_EQ(checkLevelFiles({m_Dir.file("made.txt")}, out.file(), faults.file()), 0) << faults.text();
    const EditorOverlay shown = editor.overlay();
    EXPECT_STREQ(shown.file, "made.txt");
    EXPECT_STREQ(shown.notice, "Saved made.txt");
    // Ten boxes: the gate's three, plus seven for the tower. The drag test shows the same kind of
    // tower as a seven-box ghost.
    EXPECT_EQ(shown.boxes, 10);
    EXPECT_FALSE(shown.unsaved);
    // The notice goes after a while.
    for (int i = 0; i < 300; ++i)
        frame();
    EXPECT_STREQ(editor.overlay().notice, "");
}

TEST_F(EditorInGame, ShowsTheLevelTheGridAndAGhostThatSaysWhetherItFits) {
    open("made.txt");
    placeLowGate();
    keys("3");
    // The snapshot reads the scene as the renderer would see it, including the editor's grid,
    // ghost and outlines.
    FrameSnapshot frameCopy;
    pointAt(Vector3f(2, 6, 0));
    frameCopy.readWorld(cameraHomeView());
    const FrameSnapshot::EditorView& view = frameCopy.editor();
    EXPECT_TRUE(view.grid);
    // The grid's top matches the highest y a builder may use, which is 7 in the refusal message
    // further down.
    EXPECT_EQ(view.minX, -5.0f);
    EXPECT_EQ(view.maxY, 7.0f);
    EXPECT_EQ(frameCopy.boxes().size(), 3u) << "the gate's legs and beam, though nothing is in the world";
    EXPECT_EQ(crateCount, 0);
    ASSERT_EQ(view.ghost.size(), 1u) << "the pillar a click puts up";
    // The ghost is centred exactly on the x the cursor points at.
    EXPECT_EQ(view.ghost[0].centre.x(), 2.0f);
    EXPECT_FALSE(view.ghostRefused);
    pointAt(Vector3f(1, 3.5f, 0));
    frameCopy.readWorld(cameraHomeView());
    // At (1, 3.5) the pillar would begin inside the gate's beam, so the ghost is marked as refused
    // before anything is clicked.
    EXPECT_TRUE(frameCopy.editor().ghostRefused) << "under the gate's beam";
    click();
    EXPECT_EQ(builders(), "gate -3 3.5 6 1.5\n");
    // A refused click leaves the level unchanged and explains the refusal in the notice.
    EXPECT_STREQ(editorSession->overlay().notice,
                 "Refused: this pillar would start inside the gate at 0, 3.5");
    pointAt(Vector3f(1, 1.6f, 0));
    click();
    // y 1.6 snaps to 1.5, the nearest half, and that is below the allowed range of 2 to 7.
    EXPECT_STREQ(editorSession->overlay().notice, "Refused: y must be a number from 2 to 7, not 1.5");
    // Raised 1.6 above the gate's position, the cursor lands on the gate itself, so it is outlined
    // for picking up and no ghost is shown.
    pointAt(Vector3f(0, 3.5f, 1.6f));
    frameCopy.readWorld(cameraHomeView());
    EXPECT_TRUE(frameCopy.editor().ghost.empty()) << "pointing at the gate picks it up instead";
    EXPECT_EQ(frameCopy.editor().outlines.size(), 1u);
}

TEST_F(EditorInGame, DragsChangesRemovesAndUndoes) {
    EditorSession& editor = open("made.txt");
    pointAt(Vector3f(0, 3, 0));
    click();
    // A click with the tower already chosen, at (0, 3), gives "tower 6 0 3 1".
    ASSERT_EQ(builders(), "tower 6 0 3 1\n");
    // Picked up by its post, where the ground under the cursor lies a little behind it, and
    // carried so that it keeps that offset: two along and two back.
    pointAt(Vector3f(0.05f, 3, 0.3f));
    // The button is pressed but not released, so the drag stays open through the next pointAt.
    editor.mouseButton(1, 1);
    pointAt(Vector3f(2.05f, 5.65f, 0));
    FrameSnapshot frameCopy;
    frameCopy.readWorld(cameraHomeView());
    EXPECT_EQ(frameCopy.editor().ghost.size(), 7u) << "the tower where it would go";
    editor.mouseButton(1, 2);
    frame();
    // The tower moves by the cursor's travel, two along x and two along y, so it lands on "tower 6
    // 2 5 1".
    EXPECT_EQ(builders(), "tower 6 2 5 1\n");
    // Selected by the drag: the wheel and the keys change it.
    editor.wheel(2);
    keys("]]-");
    EXPECT_EQ(builders(), "tower 7 2 5 2\n");
    EXPECT_TRUE(editor.overlay().selected);
    EXPECT_EQ(editor.overlay().crates, 7);
    // Refused changes say why and change nothing.
    editor.wheel(5);
    EXPECT_STREQ(editor.overlay().notice,
                 "Refused: the tower's top (h + 0.35 + n / 2) would be at 8.35, higher than 8");
    EXPECT_EQ(builders(), "tower 7 2 5 2\n");
    pointAt(Vector3f(2, 5, 2.5f));
    click(4);
    EXPECT_EQ(builders(), "") << "a right click removes";
    // Ctrl+Z and u both step back one change. Ctrl+Z plus the first five u presses undo the
    // removal, "-", the two "]", the wheel step and the drag. The refused wheel turn left nothing
    // to undo. The sixth u removes the placed tower, and the seventh finds nothing left.
    ctrl('z');
    EXPECT_EQ(builders(), "tower 7 2 5 2\n");
    keys("uuu");
    EXPECT_EQ(builders(), "tower 8 2 5 1\n");
    keys("uu");
    EXPECT_EQ(builders(), "tower 6 0 3 1\n");
    keys("uu");
    EXPECT_EQ(builders(), "");
    EXPECT_STREQ(editor.overlay().notice, "Nothing to undo");
    // x removes only the builder under the cursor, and here nothing is there.
    keys("x");
    EXPECT_STREQ(editor.overlay().notice, "Point at a builder to remove it");
}

TEST_F(EditorInGame, PlaysTheLevelAsTheGameDoesAndComesBackToItAsItWas) {
    EditorSession& editor = open("made.txt");
    // Playing an empty level is refused, and the session stays in the editing state.
    keys("p");
    EXPECT_EQ(std::string(editor.overlay().notice).find("Cannot play: nothing to knock down"), 0u);
    EXPECT_EQ(gameState, GameEditing);
    placeLowGate();
    // Kept so the check after play can show that playing leaves the level text exactly as it was.
    const std::string before = editor.editor().text();
    keys("p");
    EXPECT_TRUE(editor.playing());
    EXPECT_EQ(gameState, GamePlaying);
    // While playing, the gate's three boxes become crates in the physics world and one runner is
    // sent in.
    EXPECT_EQ(crateCount, 3);
    EXPECT_EQ(figures.size(), 1u);
    EXPECT_TRUE(customLevelsOnly);
    // The level being played has the same normalised calls as the one in the editor.
    EXPECT_EQ(currentCustomLevel().file.normalisedCalls(), editor.editor().level().normalisedCalls());
    EXPECT_TRUE(currentOverlayState().editor.playing);
    // The game's keys and clicks play it.
    editor.mouseButton(1, 1);
    EXPECT_EQ(guysThrown, 1);
    editor.key('r');
    EXPECT_EQ(guysThrown, 0) << "r restarts the level";
    // Key 3 would pick the pillar while editing, but during play it is ignored: the builder is
    // still Gate after returning.
    keys("3"); // no editing while it plays
    FrameSnapshot frameCopy;
    frameCopy.readWorld(cameraHomeView());
    EXPECT_FALSE(frameCopy.editor().grid);
    keys("p");
    EXPECT_FALSE(editor.playing());
    EXPECT_EQ(gameState, GameEditing);
    // Returning to editing clears the crates and the figures and switches custom-levels-only play
    // off.
    EXPECT_EQ(crateCount, 0);
    EXPECT_TRUE(figures.empty());
    EXPECT_FALSE(customLevelsOnly);
    EXPECT_EQ(editor.editor().text(), before);
    EXPECT_EQ(editor.editor().builder(), BuilderCall::Gate);
    EXPECT_NE(m_Log.text().find("Editor: playing \"made\"\n"), std::string::npos);
    EXPECT_NE(m_Log.text().find("Editor: back to editing\n"), std::string::npos);
}

TEST_F(EditorInGame, QuitsAtOnceWhenSavedAndAsksOnceWhenNot) {
    EditorSession& editor = open("made.txt");
    // With nothing unsaved, q quits on the first press.
    keys("q");
    EXPECT_EQ(s_Quits, 1) << "nothing to lose";
    placeLowGate();
    // With unsaved changes, the first q only warns, and a second q in a row quits.
    keys("q");
    EXPECT_EQ(s_Quits, 1);
    EXPECT_STREQ(editor.overlay().notice, "Not saved: s saves, q again quits without saving");
    keys("q");
    EXPECT_EQ(s_Quits, 2);
    // After an explicit quit without saving, closing writes no ".unsaved" copy.
    editor.close();
    EXPECT_FALSE(std::filesystem::exists(m_Dir.file("made.txt.unsaved"))) << "quit without saving, as asked";
}

TEST_F(EditorInGame, KeepsChangesNotSavedBesideTheFileWhenTheWindowCloses) {
    // The hand-written comment line is kept in the editor's text and appears in the copy it
    // writes.
    std::ofstream(m_Dir.file("mine.txt")) << "# by hand\ntitle Mine\npillar 0 4 5\n";
    EditorSession& editor = open("mine.txt");
    EXPECT_EQ(builders(), "pillar 0 4 5\n");
    EXPECT_FALSE(editor.unsaved());
    placeLowGate();
    // Closing with unsaved changes leaves the original file untouched and writes the full edited
    // text to the same name plus ".unsaved".
    editor.close();
    EXPECT_EQ(fileText(m_Dir.file("mine.txt")), "# by hand\ntitle Mine\npillar 0 4 5\n") << "untouched";
    EXPECT_EQ(fileText(m_Dir.file("mine.txt.unsaved")),
              "# by hand\ntitle Mine\npillar 0 4 5\ngate -3 3.5 6 1.5\n");
    EXPECT_NE(
        m_Log.text().find("Editor: the changes not saved are kept in " + m_Dir.file("mine.txt.unsaved")),
        std::string::npos);
}

TEST_F(EditorInGame, RefusesFilesItCannotEditNamingEachFault) {
    std::ofstream(m_Dir.file("broken.txt")) << "title Broken\ngate -3 1 6 1.5\ntower 6 0 3\n";
    std::filesystem::create_directories(m_Dir.file("folder.txt"));
    // Pairs each path the editor must refuse with the exact message of the Quarn::Errors::Fatal it
    // is expected to throw.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {m_Dir.file("broken.txt"), "The level cannot be edited:\n" + m_Dir.file("broken.txt") +
                                       ":2: y must be a number from 2 to 7, not 1\n" +
                                       m_Dir.file("broken.txt") +
                                       ":3: tower takes 4 values (n x y h), this line has 3"},
        {m_Dir.file("folder.txt"), m_Dir.file("folder.txt") + ": not a level file: it is not a regular file"},
        {m_Dir.file("none/new.txt"),
         m_Dir.file("none/new.txt") + ": the level cannot be saved there: no folder " + m_Dir.file("none")},
    };
    for (const auto& c : cases) {
        try {
            // The constructor itself is expected to throw. ADD_FAILURE runs only if construction
            // succeeds.
            EditorSession editor(c.path, "", m_Log.file());
            ADD_FAILURE() << c.path << " opened";
        } catch (const Quarn::Errors::Fatal& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(EditorInGame, RunsTheSolverInTheBackgroundAndSavesItsParWithTheLevel) {
    // A stand-in for tumblewreck-solve beside the game's program, which wins at once.
    const std::string solver = m_Dir.file("tumblewreck-solve");
    // The script takes its last argument as the level file, prints a winning progress line on
    // stderr and appends a solution block with par 1 to the file.
    std::ofstream(solver)
        << "#!/bin/sh\nfor a; do file=$a; done\n"
           "echo '[########################] 3 of 3 boxes down, 1 figure, 12 throws tried, 1 s "
           "of 300 s, won' >&2\n"
           "printf '\\nsolution seed 1 par 1\\n  throw 40 512 700\\n' >>\"$file\"\n";
    ::chmod(solver.c_str(), 0755);
    EditorSession& editor = open("made.txt");
    keys("f");
    EXPECT_EQ(std::string(editor.overlay().notice).find("Cannot solve: nothing to knock down"), 0u);
    placeLowGate();
    // s saves the level before f starts the solver.
    keys("s");
    keys("f");
    EXPECT_EQ(std::string(editor.overlay().solver).find("Solver: "), 0u) << "its progress shows at once";
    // Waits up to 1000 times 10 ms, about 10 s, running a frame each time so the session can pick
    // up the solver's result once it finishes.
    for (int i = 0; i < 1000 && editor.overlay().par == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame();
    }
    const EditorOverlay shown = editor.overlay();
    EXPECT_EQ(shown.par, 1);
    EXPECT_STREQ(shown.solver, "Solver: won with 1 figure, the level's par (s saves it)");
    // The par is shown at once, but the level counts as unsaved until s writes the solution into
    // the file.
    EXPECT_TRUE(shown.unsaved) << "the par is the level's once saved";
    keys("s");
    const LevelFile saved = LevelFile::read(m_Dir.file("made.txt"));
    ASSERT_TRUE(saved.good());
    ASSERT_NE(saved.solution(), nullptr);
    EXPECT_EQ(saved.solution()->par, 1);
    EXPECT_NE(m_Log.text().find("Editor: the solver won the level with 1 figure: par 1\n"), std::string::npos)
        << m_Log.text();
    // A change makes the par the old level's: neither shown nor saved.
    pointAt(Vector3f(0, 3.5f, 1.6f));
    editor.mouseButton(1, 1);
    editor.mouseButton(1, 2);
    keys("]");
    EXPECT_EQ(editor.overlay().par, 0);
    EXPECT_STREQ(editor.overlay().solver, "");
    EXPECT_EQ(editor.editor().text().find("solution"), std::string::npos);
}

} // namespace
