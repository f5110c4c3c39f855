// The level editor's rules, without a window: what a click puts up and where, the limits and
// overlaps it refuses, values changed, builders moved and removed, undo, and the file it saves
// read back by the level file reader as the same level.

#include "game/LevelEditor.h"

#include "CapturedLog.h"
#include "ScratchDir.h"
#include "game/AtomicFile.h"
#include "game/BuiltInLevels.h"
#include "game/LevelCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using Value = LevelEditor::Value;

// Reads in binary, so the text compared with the editor's output keeps its bytes as they are in
// the file.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// An editor with a tower of 6 crates on a post of 1 at (0, 3) and a gate 2 wide with legs of 2
/// from x = 1 at y = 5.
LevelEditor twoBuilders() {
    // The default pattern is a tower of 6 crates on a post of 1. placement(0, 3) needs no
    // snapping, so the tower lands at exactly (0, 3).
    LevelEditor editor("Two");
    EXPECT_TRUE(editor.place(editor.placement(0, 3)).done);
    editor.chooseBuilder(BuilderCall::Gate);
    // A gate is placed by the middle of its span. With a width of 2 centred on x = 2, its left leg
    // stands at x = 1, which is why it is written "gate 1 5 ...".
    EXPECT_TRUE(editor.place(editor.placement(2, 5)).done);
    return editor;
}

// Positions snap to the nearest half unit, so 0.2 becomes 0 and 3.3 becomes 3.5. For the gate,
// -2.1 snaps to -2 and half its width of 2 is taken off, giving x = -3, while 5.76 snaps to 6. The
// pillar's 3.74 and 2.24 become 3.5 and 2.
TEST(LevelEditor, PlacesTheChosenBuilderCentredOnTheNearestGridPoint) {
    LevelEditor editor("New");
    EXPECT_EQ(editor.builder(), BuilderCall::Tower);
    const BuilderCall tower = editor.placement(0.2f, 3.3f);
    EXPECT_EQ(tower.builder, BuilderCall::Tower);
    EXPECT_EQ(tower.x, 0.0f) << "never -0 either";
    EXPECT_EQ(tower.y, 3.5f);
    EXPECT_EQ(tower.crates, 6);
    EXPECT_EQ(tower.height, 1.0f);
    EXPECT_TRUE(editor.place(tower).done);
    editor.chooseBuilder(BuilderCall::Gate);
    const BuilderCall gate = editor.placement(-2.1f, 5.76f);
    EXPECT_EQ(gate.x, -3.0f) << "its 2 wide span centred on -2";
    EXPECT_EQ(gate.y, 6.0f);
    EXPECT_TRUE(editor.place(gate).done);
    editor.chooseBuilder(BuilderCall::Pillar);
    EXPECT_TRUE(editor.place(editor.placement(3.74f, 2.24f)).done);
    EXPECT_EQ(editor.text(), "title New\n"
                             "tower 6 0 3.5 1\n"
                             "gate -3 6 2 2\n"
                             "pillar 3.5 2 4\n");
    // The tower of 6 crates counts 7 boxes, the gate 3 and the pillar 1.
    EXPECT_EQ(editor.boxCount(), 7 + 3 + 1);
    EXPECT_EQ(editor.levelRefusal(), "");
}

// Each case snaps first and is then judged. A y of 1.6 becomes 1.5, and 7.4 becomes 7.5. A gate
// centred at 4.5 has x = 3.5 and a right leg at 3.5 + 2 = 5.5. The far corner snaps to (5, 7) with
// 12 crates on a post of 1.5, whose top is 1.5 + 0.35 + 6 = 7.85, within 8.
TEST(LevelEditor, RefusesWhatALevelFileMayNotHoldAndSaysWhy) {
    struct Case {
        const char* what;
        BuilderCall::Builder builder;
        float x, y;
        int crateSteps, heightSteps;
        const char* refusal;
    } cases[] = {
        {"in the runners' way", BuilderCall::Tower, 0, 1.6f, 0, 0, "y must be a number from 2 to 7, not 1.5"},
        {"behind the area", BuilderCall::Pillar, 1, 7.4f, 0, 0, "y must be a number from 2 to 7, not 7.5"},
        {"out to the side", BuilderCall::Tower, -5.4f, 4, 0, 0, "x must be a number from -5 to 5, not -5.5"},
        {"a gate's right leg out", BuilderCall::Gate, 4.5f, 4, 0, 0,
         "the gate's right leg (x + w) must stand at x -5 to 5, not 5.5"},
        {"at the far corner", BuilderCall::Tower, 5.2f, 7.2f, 6, 1, ""},
    };
    for (const Case& c : cases) {
        LevelEditor editor("Limits");
        editor.chooseBuilder(c.builder);
        // The pattern is judged alone: a tall tower's crates and post are each good.
        for (int i = 0; i < c.crateSteps; ++i)
            ASSERT_TRUE(editor.change(-1, Value::Main, 1).done) << c.what;
        for (int i = 0; i < c.heightSteps; ++i)
            ASSERT_TRUE(editor.change(-1, Value::Height, 1).done) << c.what;
        const BuilderCall call = editor.placement(c.x, c.y);
        EXPECT_EQ(editor.refusalOf(call), c.refusal) << c.what;
        const LevelEditor::Edit edit = editor.place(call);
        EXPECT_EQ(edit.done, std::string(c.refusal).empty()) << c.what;
        EXPECT_EQ(edit.refusal, c.refusal) << c.what;
        // A refused place adds no builder and leaves nothing to undo, so undo returns false then.
        EXPECT_EQ(editor.calls().size(), edit.done ? 1u : 0u) << c.what;
        EXPECT_EQ(editor.undo(), edit.done) << c.what << ": a refused edit leaves nothing to undo";
    }
    // Values past a limit are refused as they are made: a tower whose top would stand too high
    // never becomes the next one.
    LevelEditor editor("Tall");
    // Six more crates make 12, and one height step of 0.5 makes a post of 1.5 with its top at
    // 7.85. A second step would put the top at 2 + 0.35 + 6 = 8.35, so it is refused and the
    // pattern keeps 1.5.
    ASSERT_TRUE(editor.change(-1, Value::Main, 6).done);
    ASSERT_TRUE(editor.change(-1, Value::Height, 1).done);
    EXPECT_EQ(editor.change(-1, Value::Height, 1).refusal,
              "the tower's top (h + 0.35 + n / 2) would be at 8.35, higher than 8");
    EXPECT_EQ(editor.pattern().height, 1.5f);
}

// The tower stands at (0, 3), and the gate spans x 1 to 3 at y 5.
TEST(LevelEditor, RefusesBuildersThatWouldStartInsideOthers) {
    LevelEditor editor = twoBuilders();
    editor.chooseBuilder(BuilderCall::Pillar);
    // A pillar turns at random: its every turn must keep clear of the tower's crates.
    EXPECT_EQ(editor.place(editor.placement(0.5f, 3)).refusal,
              "this pillar would start inside the tower at 0, 3");
    EXPECT_EQ(editor.place(editor.placement(1, 5)).refusal, "this pillar would start inside the gate at 2, 5")
        << "a gate is named by the middle of its span";
    EXPECT_EQ(editor.calls().size(), 2u);
    // A pillar at (1, 3) only touches the tower, so it goes up, and the builder count grows from 2
    // to 3.
    EXPECT_TRUE(editor.place(editor.placement(1, 3)).done) << "touching is not overlapping";
    EXPECT_EQ(editor.calls().size(), 3u);
}

TEST(LevelEditor, ChangesTheValuesOfABuilderOrOfTheNextOne) {
    LevelEditor editor = twoBuilders();
    editor.chooseBuilder(BuilderCall::Pillar);
    // A new pillar takes the default height of 4, so its Height steps below start from 4.
    ASSERT_TRUE(editor.place(editor.placement(-3, 6)).done);
    struct Case {
        int index;
        Value value;
        int steps;
        const char* line; ///< of the builder afterwards
    } cases[] = {
        {0, Value::Main, 2, "tower 8 0 3 1"},    {0, Value::Height, 3, "tower 8 0 3 2.5"},
        {0, Value::Main, -8, "tower 0 0 3 2.5"}, {1, Value::Main, 4, "gate 1 5 4 2"},
        {1, Value::Height, -2, "gate 1 5 4 1"},  {2, Value::Main, 1, "pillar -3 6 4.5"},
        {2, Value::Height, -7, "pillar -3 6 1"},
    };
    // The cases act on the same editor one after another. The tower goes 6 to 8 crates, its post 1
    // to 2.5 in steps of 0.5, then back to 0 crates. On the gate, Main is the width: 2 + 4 × 0.5 =
    // 4, with the left leg kept at x = 1. Its height goes from 2 to 1. The pillar goes 4 to 4.5,
    // then down to 1.
    for (const Case& c : cases) {
        EXPECT_TRUE(editor.change(c.index, c.value, c.steps).done) << c.line;
        EXPECT_EQ(LevelEditor::lineOf(editor.calls()[static_cast<std::size_t>(c.index)]), c.line);
    }
    // Past a limit the builder stays as it was.
    EXPECT_EQ(editor.change(0, Value::Main, -1).refusal, "n must be a whole number from 0 to 12, not \"-1\"");
    EXPECT_EQ(editor.change(2, Value::Height, -2).refusal, "h must be a number from 0.5 to 8, not 0");
    EXPECT_EQ(editor.change(1, Value::Main, 1).refusal,
              "the gate's right leg (x + w) must stand at x -5 to 5, not 5.5");
    EXPECT_EQ(LevelEditor::lineOf(editor.calls()[1]), "gate 1 5 4 1");
    // The next builder's values: the pattern, judged alone.
    editor.chooseBuilder(BuilderCall::Gate);
    // The gate pattern's width of 2 grows by 3 steps to 3.5. Another 14 steps would make 10.5,
    // which is refused.
    EXPECT_TRUE(editor.change(-1, Value::Main, 3).done);
    EXPECT_EQ(editor.pattern().width, 3.5f);
    EXPECT_EQ(editor.change(-1, Value::Main, 14).refusal, "w must be a number from 0.5 to 10, not 10.5");
    EXPECT_EQ(editor.pattern().width, 3.5f);
}

TEST(LevelEditor, MovesAndRemovesBuilders) {
    LevelEditor editor = twoBuilders();
    // movedTo only works out the new position: -2.2 snaps to -2 and half the width is taken off,
    // giving x = -3, while 6.9 snaps to 7.
    EXPECT_EQ(editor.movedTo(1, -2.2f, 6.9f).x, -3.0f) << "a gate's middle goes to the point";
    EXPECT_TRUE(editor.move(1, -2.2f, 6.9f).done);
    EXPECT_EQ(LevelEditor::lineOf(editor.calls()[1]), "gate -3 7 2 2");
    // Moving the tower to (-2, 7) would put it inside the gate's span of x -3 to -1. The gate
    // comes later in the list, so it is the one named as starting inside.
    EXPECT_EQ(editor.moveRefusal(0, -2, 7), "this gate would start inside the tower at -2, 7")
        << "the later builder is the one said to start inside";
    EXPECT_FALSE(editor.move(0, -2, 7).done);
    EXPECT_EQ(LevelEditor::lineOf(editor.calls()[0]), "tower 6 0 3 1");
    EXPECT_FALSE(editor.move(0, 0, 9).done) << "out of the area";
    EXPECT_TRUE(editor.remove(0).done);
    ASSERT_EQ(editor.calls().size(), 1u);
    EXPECT_EQ(LevelEditor::lineOf(editor.calls()[0]), "gate -3 7 2 2");
}

// texts keeps the level text from before each edit that is done. The refused change and the
// pattern change add no entry, and the text after the remove needs none. So the four undos pass
// back through texts from its last entry to its first.
TEST(LevelEditor, UndoTakesBackEachEditInTurn) {
    LevelEditor editor("Undo");
    std::vector<std::string> texts = {editor.text()};
    ASSERT_TRUE(editor.place(editor.placement(0, 3)).done);
    texts.push_back(editor.text());
    ASSERT_TRUE(editor.change(0, Value::Main, 1).done);
    texts.push_back(editor.text());
    ASSERT_FALSE(editor.change(0, Value::Main, 20).done);
    ASSERT_TRUE(editor.move(0, 2, 4).done);
    texts.push_back(editor.text());
    ASSERT_TRUE(editor.remove(0).done);
    // Values of the next builder are no edit of the level.
    ASSERT_TRUE(editor.change(-1, Value::Height, 1).done);
    for (std::size_t i = texts.size(); i-- > 0;) {
        EXPECT_TRUE(editor.undo());
        EXPECT_EQ(editor.text(), texts[i]);
    }
    EXPECT_FALSE(editor.undo());
    EXPECT_EQ(editor.pattern().height, 1.5f) << "undo leaves the next builder's values";
}

// The pillar's -3.3 and 6.2 snap to -3.5 and 6, and one height step makes it 4.5. That gives 7 + 3
// + 1 = 11 boxes, which the check must report. writeFileAtomically returns an empty string on
// success.
TEST(LevelEditor, SavesWhatCheckCallsGoodAndReadsBackTheSameLevel) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("made.txt");
    LevelEditor editor = twoBuilders();
    editor.chooseBuilder(BuilderCall::Pillar);
    ASSERT_TRUE(editor.change(-1, Value::Height, 1).done);
    ASSERT_TRUE(editor.place(editor.placement(-3.3f, 6.2f)).done);
    ASSERT_EQ(editor.levelRefusal(), "");
    ASSERT_EQ(writeFileAtomically(path, editor.text()), "");
    QuarnTest::CapturedLog out, faults;
    EXPECT_EQ(checkLevelFiles({path}, out.file(), faults.file()), 0) << faults.text();
    EXPECT_EQ(out.text(), path + ": a good level, \"Two\": 11 boxes\n");
    const LevelFile read = LevelFile::read(path);
    EXPECT_EQ(read.normalisedCalls(), editor.level().normalisedCalls());
    EXPECT_EQ(read.contentHash(), editor.level().contentHash());
    // Opened again, it is the same level, and unchanged it writes the same text.
    const LevelEditor again = LevelEditor::of(read, fileText(path));
    EXPECT_EQ(again.text(), editor.text());
}

TEST(LevelEditor, ALevelWithNothingToKnockDownCannotBeSaved) {
    LevelEditor editor("Bare");
    EXPECT_EQ(editor.levelRefusal(), "nothing to knock down: no tower, gate or pillar in the file");
    // Six steps down leave a tower of 0 crates, a bare post that is placed but cannot be saved.
    ASSERT_TRUE(editor.change(-1, Value::Main, -6).done);
    ASSERT_TRUE(editor.place(editor.placement(0, 3)).done) << "a bare post, on the way to a level";
    EXPECT_EQ(editor.levelRefusal(),
              "nothing to knock down: no crate, pillar or beam stands above the height "
              "that counts as down");
    ASSERT_TRUE(editor.change(0, Value::Main, 1).done);
    EXPECT_NE(editor.levelRefusal(), "")
        << "one crate on a post of 1 rests right at the height that counts as down";
    ASSERT_TRUE(editor.change(0, Value::Main, 1).done);
    EXPECT_EQ(editor.levelRefusal(), "");
}

// Each built-in layout must survive a round trip: opened in the editor, written out and parsed
// again, it keeps its title and its normalised builder calls.
TEST(LevelEditor, OpensEveryBuiltInLevelAsTheSameLevel) {
    for (int layout = 0; layout < BuiltInLevels::s_Count; ++layout) {
        const std::string path = BuiltInLevels::fileOf(BuiltInLevels::s_Folder, layout);
        const LevelFile file = LevelFile::read(path);
        ASSERT_TRUE(file.good()) << path;
        const LevelEditor editor = LevelEditor::of(file, fileText(path));
        EXPECT_EQ(editor.title(), file.title()) << path;
        EXPECT_EQ(editor.level().normalisedCalls(), file.normalisedCalls()) << path;
        const LevelFile saved = LevelFile::parse(path, editor.text());
        EXPECT_TRUE(saved.good()) << path << "\n" << editor.text();
        EXPECT_EQ(saved.normalisedCalls(), file.normalisedCalls()) << path;
    }
}

// Opening a file keeps the comment lines and blank lines above the title, drops the comment after
// the gate, and puts a blank line before the comment above the solution, as the expected text
// shows.
TEST(LevelEditor, KeepsTheFilesOpeningCommentsAndItsSolutionWhileTheBuildersStand) {
    const std::string text = "# A gate for the test\n"
                             "# second line\n"
                             "\n"
                             "title Low gate\n"
                             "gate -3 3.5 6 1.5   # its one beam\n"
                             "# found by hand\n"
                             "solution seed 7 par 1\n"
                             "  throw 40 500 700\n";
    const LevelFile file = LevelFile::parse("gate.txt", text);
    ASSERT_TRUE(file.good());
    LevelEditor editor = LevelEditor::of(file, text);
    const std::string expected = "# A gate for the test\n"
                                 "# second line\n"
                                 "\n"
                                 "title Low gate\n"
                                 "gate -3 3.5 6 1.5\n"
                                 "\n"
                                 "# found by hand\n"
                                 "solution seed 7 par 1\n"
                                 "  throw 40 500 700\n";
    EXPECT_EQ(editor.text(), expected);
    ASSERT_NE(editor.solution(), nullptr);
    EXPECT_EQ(editor.solution()->par, 1);
    // A solution holds for the builders it was found for only.
    ASSERT_TRUE(editor.change(0, Value::Height, 1).done);
    EXPECT_EQ(editor.solution(), nullptr);
    EXPECT_EQ(editor.text().find("solution"), std::string::npos);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.text(), expected) << "back to its builders, back to its solution";
    LevelSolution found;
    found.seed = 3;
    found.par = 2;
    // Each throw is written in the order frames, x, y, the same order as a "throw" line, so
    // throws[1].x is 3.
    found.throws = {{10, 1, 2}, {20, 3, 4}};
    found.note = "found by the solver";
    editor.keepSolution(found, file.contentHash());
    const LevelFile saved = LevelFile::parse("gate.txt", editor.text());
    ASSERT_TRUE(saved.good()) << editor.text();
    ASSERT_NE(saved.solution(), nullptr);
    EXPECT_EQ(saved.solution()->par, 2);
    EXPECT_EQ(saved.solution()->note, "found by the solver");
    EXPECT_EQ(saved.solution()->throws[1].x, 3);
}

// The title comes from the file name without its folder and ".txt": "_" becomes a space, "#" is
// dropped, and the result is cut to 32 characters. A name made only of underscores, or an empty
// path, gets s_DefaultTitle. Each title must be valid, so a new level made with it has just the
// one fault of having nothing to knock down.
TEST(LevelEditor, TitlesANewLevelAfterItsFileName) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/home/p/levels/low_gate.txt", "low gate"},
        {"mine.txt", "mine"},
        {"/x/#tricky#name.txt", "trickyname"},
        {"/x/a-very-long-name-for-a-level-file-of-mine.txt", "a-very-long-name-for-a-level-fil"},
        {"/x/___.txt", LevelEditor::s_DefaultTitle},
        {"/x/.txt", ".txt"},
        {"", LevelEditor::s_DefaultTitle},
    };
    for (const auto& c : cases) {
        const std::string title = LevelEditor::titleFor(c.path);
        EXPECT_EQ(title, c.title) << c.path;
        EXPECT_TRUE(LevelEditor(title).level().faults().size() == 1u)
            << c.path << ": only nothing to knock down";
    }
}

// A value is written with the fewest digits that read back as the same float. 1/3 needs nine
// significant digits.
TEST(LevelEditor, WritesValuesAsShortAsReadBackTheSame) {
    EXPECT_EQ(LevelEditor::valueText(2.0f), "2");
    EXPECT_EQ(LevelEditor::valueText(-1.5f), "-1.5");
    EXPECT_EQ(LevelEditor::valueText(3.2f), "3.2");
    EXPECT_EQ(LevelEditor::valueText(1.0f / 3.0f), "0.333333343");
}

} // namespace
