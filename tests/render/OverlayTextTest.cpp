/*
 * Checks overlayLines, which turns an OverlayState into the overlay's text lines. Each line has a
 * font, a mix mode, and a position and size given as fractions of the screen, where a larger y is
 * higher up. Each test builds a state, often from levelComplete's report figures, and compares
 * texts, order and placement. The tests cover the title delay, the level report with par and a
 * blinking best score, the playing rates, hints and notices, and custom level names. They also
 * cover the key help, the level editor's screen and watched recordings. Lines added by a feature
 * are checked as extras after the lines the phase already shows.
 */
#include "render/OverlayText.h"

#include "game/LevelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keeps only the texts, for tests that compare what is shown rather than where.
std::vector<std::string> texts(const OverlayState& s) {
    std::vector<std::string> result;
    for (const OverlayLine& l : overlayLines(s))
        result.push_back(l.text);
    return result;
}

// A finished level 3 with seven throws, two bone breakers and a best of 5; with newBestScore and
// par left unset, the report has five lines.
OverlayState levelComplete() {
    OverlayState s;
    s.gameState = GameLevelComplete;
    s.levelCounter = 3;
    s.guysThrown = 7;
    s.boneBreakers = 2;
    s.bestScore = 5;
    return s;
}

} // namespace

// The phase is left unset, and these states behave as the title.
TEST(OverlayText, TitleShowsOnlyTheLogoForThreeSeconds) {
    struct Case {
        std::int64_t start;
        std::int64_t now;
        bool texts;
    } cases[] = {
        {1000, 1000, false},
        {1000, 4000, false},
        {1000, 4001, true},
        {5000, 4000, false}, // clock behind start
    };
    // Text appears only once now is more than 3000 past startTime: 4000 − 1000 = 3000 still shows
    // nothing, 4001 shows the three lines, and a now before startTime shows nothing.
    for (const Case& c : cases) {
        OverlayState s;
        s.startTime = c.start;
        s.now = c.now;
        std::vector<OverlayLine> lines = overlayLines(s);
        if (!c.texts) {
            EXPECT_TRUE(lines.empty()) << c.now;
            continue;
        }
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2].text, "F1 or h: keys") << "where the key help is, over the credits";
        // The key help sits above the credits line, since a larger y is higher.
        EXPECT_GT(lines[2].y, lines[1].y);
        EXPECT_EQ(lines[0].text, "(press space to start)");
        EXPECT_EQ(lines[0].font, OverlayFont::Game);
        EXPECT_EQ(lines[0].mix, OverlayMix::AlphaTest);
        EXPECT_FLOAT_EQ(lines[0].x, 0.22f);
        EXPECT_FLOAT_EQ(lines[0].y, 0.4f);
        EXPECT_FLOAT_EQ(lines[0].size, 0.05f);
        EXPECT_EQ(lines[1].text, overlayCreditsLine);
        EXPECT_EQ(lines[1].font, OverlayFont::Base);
        EXPECT_EQ(lines[1].mix, OverlayMix::Blend);
        EXPECT_FLOAT_EQ(lines[1].size, 0.02f);
    }
}

// Every report line uses the game font with alpha test.
TEST(OverlayText, LevelCompleteReportInOrder) {
    OverlayState s = levelComplete();
    std::vector<OverlayLine> lines = overlayLines(s);
    ASSERT_EQ(lines.size(), 5u);
    struct Expected {
        const char* text;
        float x, y, size;
    } expected[] = {
        {"Well done (press space to continue)", 0.04f, 0.9f, 0.05f},
        {" Level 3", 0.04f, 0.84f, 0.04f},
        {"   -> 7 poor guys thrown.", 0.04f, 0.8f, 0.04f},
        {"   Best: 5", 0.6f, 0.8f, 0.04f},
        {"   -> 2 bone breaker.", 0.04f, 0.76f, 0.04f},
    };
    // The best score shares the thrown line's y of 0.8 but starts at x 0.6, to its right, and
    // comes fourth in the order.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_FLOAT_EQ(lines[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(lines[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(lines[i].size, expected[i].size) << i;
        EXPECT_EQ(lines[i].font, OverlayFont::Game);
        EXPECT_EQ(lines[i].mix, OverlayMix::AlphaTest);
    }
}

TEST(OverlayText, ParLineFollowsTheReportWhenTheLevelHasOne) {
    OverlayState s = levelComplete();
    s.par = 4;
    // With newBestScore the best line becomes the blinking one, shown at now 500, so both cases
    // keep six lines. Par comes last, 0.04 below the bone-breaker line at 0.76.
    for (bool newBest : {false, true}) {
        s.newBestScore = newBest;
        s.now = 500; // the blinking best line shown
        std::vector<OverlayLine> lines = overlayLines(s);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[4].text, "   -> 2 bone breaker.");
        const OverlayLine& par = lines[5];
        EXPECT_EQ(par.text, "   Par: 4");
        EXPECT_FLOAT_EQ(par.x, 0.04f);
        EXPECT_FLOAT_EQ(par.y, 0.72f);
        EXPECT_FLOAT_EQ(par.size, 0.04f);
        EXPECT_EQ(par.font, OverlayFont::Game);
        EXPECT_EQ(par.mix, OverlayMix::AlphaTest);
    }
    // A par of 0 counts as no par, and a par is also left out outside the report phase.
    s.par = 0;
    for (const std::string& text : texts(s))
        EXPECT_EQ(text.find("Par"), std::string::npos) << "no par known, no par line";
    s.gameState = 0;
    s.par = 4;
    for (const std::string& text : texts(s))
        EXPECT_EQ(text.find("Par"), std::string::npos) << "the par shows only with the report";
}

TEST(OverlayText, NewBestScoreBlinksEveryHalfSecond) {
    OverlayState s = levelComplete();
    s.newBestScore = true;
    struct Case {
        std::int64_t now;
        bool shown;
    } cases[] = {{0, false}, {499, false}, {500, true}, {999, true}, {1000, false}, {123500, true}};
    // The blink line shows when now / 500 is odd: 0 and 499 give 0, hidden; 500 and 999 give 1,
    // shown; 1000 gives 2, hidden; 123500 gives 247, shown.
    for (const Case& c : cases) {
        s.now = c.now;
        std::vector<std::string> t = texts(s);
        bool shown = false;
        // No plain best line appears while the record blinks, so hidden means four lines and shown
        // means five.
        for (const std::string& line : t) {
            EXPECT_EQ(line.find("Best:"), std::string::npos);
            shown = shown || line == "   Best Score !!";
        }
        EXPECT_EQ(shown, c.shown) << c.now;
        EXPECT_EQ(t.size(), c.shown ? 5u : 4u);
    }
}

TEST(OverlayText, PlayingShowsTheRatesOnly) {
    OverlayState s;
    s.gameState = GamePlaying;
    s.framesPerSecond = 59.96f;
    s.stepsPerSecond = 499.6f;
    std::vector<OverlayLine> lines = overlayLines(s);
    ASSERT_EQ(lines.size(), 1u);
    // Rates are rounded: frames to one decimal (59.96 to 60.0) and steps to a whole number (499.6
    // to 500).
    EXPECT_EQ(lines[0].text, "60.0 FPS 500 iter/sec");
    EXPECT_EQ(lines[0].font, OverlayFont::Base);
    EXPECT_EQ(lines[0].mix, OverlayMix::Blend);
    EXPECT_FLOAT_EQ(lines[0].x, 0.04f);
    EXPECT_FLOAT_EQ(lines[0].y, 0.01f);
    // Phases 2 and -2 yield no lines at all.
    for (int phase : {2, -2}) {
        OverlayState state;
        state.gameState = phase;
        EXPECT_TRUE(texts(state).empty()) << phase;
    }
}

TEST(OverlayText, NewcomerLinesShowOnlyWhenTheirStateSaysSo) {
    struct Case {
        const char* what;
        int phase;
        bool hint, help;
        int titleLevel;
        OverlayNotice notice;
        std::vector<std::string> expected; // texts beyond the phase's documented ones
    } cases[] = {
        {"no throw yet", GamePlaying, true, false, -1, OverlayNotice::None, {overlayThrowHint}},
        {"thrown before", GamePlaying, false, false, -1, OverlayNotice::None, {}},
        {"a hint has no place on the report", GameLevelComplete, true, false, -1, OverlayNotice::None, {}},
        {"title with a choice",
         GameTitle,
         false,
         false,
         8,
         OverlayNotice::None,
         {"F1 or h: keys", "Level 8   (left, right: choose)"}},
        {"title without one", GameTitle, false, false, -1, OverlayNotice::None, {"F1 or h: keys"}},
        {"muted", GamePlaying, false, false, -1, OverlayNotice::SoundOff, {"Sound off"}},
        {"unmuted on the title",
         GameTitle,
         false,
         false,
         -1,
         OverlayNotice::SoundOn,
         {"F1 or h: keys", "Sound on"}},
    };
    // now is 10000 past startTime, beyond the title's wait, so every case shows its phase's full
    // set.
    for (const Case& c : cases) {
        OverlayState s;
        s.gameState = c.phase;
        s.startTime = 0;
        s.now = 10000;
        s.throwHint = c.hint;
        s.help = c.help;
        s.titleLevel = c.titleLevel;
        s.notice = c.notice;
        std::vector<std::string> texts;
        for (const OverlayLine& l : overlayLines(s))
            texts.push_back(l.text);
        // These are the lines each phase shows anyway: two on the title, one while playing and
        // five on the report. Whatever follows must equal expected exactly, in order.
        const std::size_t documented = c.phase == GameTitle ? 2 : c.phase == GamePlaying ? 1 : 5;
        ASSERT_GE(texts.size(), documented) << c.what;
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(documented), texts.end()),
                  c.expected)
            << c.what;
    }
}

// The phase is unset, as on the title. With a level name and a titleLevel of 12, the name takes
// the fourth line at y 0.33, and the choose hint moves to its own line below it.
TEST(OverlayText, ACustomLevelIsShownByItsTitle) {
    OverlayState s;
    s.startTime = 0;
    s.now = 10000;
    std::snprintf(s.levelName, sizeof s.levelName, "%s", "Low gate");
    s.titleLevel = 12;
    std::vector<OverlayLine> lines = overlayLines(s);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].text, "Low gate") << "chosen on the title";
    EXPECT_FLOAT_EQ(lines[3].y, 0.33f);
    EXPECT_EQ(lines[4].text, "(left, right: choose)") << "below it, out of the way of a long title";
    EXPECT_LT(lines[4].y, lines[3].y);
    // A titleLevel of -1 leaves nothing to choose, so the name is the last of four lines.
    s.titleLevel = -1;
    EXPECT_EQ(texts(s).back(), "Low gate") << "the one level of -level, nothing to choose";
    EXPECT_EQ(texts(s).size(), 4u);

    s = levelComplete();
    std::snprintf(s.levelName, sizeof s.levelName, "%s", "Low gate");
    lines = overlayLines(s);
    ASSERT_EQ(lines.size(), 5u);
    // On the report, the name, led by one space, takes the level number's place and height.
    EXPECT_EQ(lines[1].text, " Low gate") << "in place of \" Level 3\"";
    EXPECT_FLOAT_EQ(lines[1].y, 0.84f);
    EXPECT_EQ(lines[3].text, "   Best: 5");
}

// Whatever else the phase shows, the help lines close the list in their own order, the first of
// them highest.
TEST(OverlayText, HelpListsTheKeysOverEveryPhaseAndEndsTheList) {
    for (int phase : {GameTitle, GamePlaying, GameLevelComplete}) {
        OverlayState s;
        s.gameState = phase;
        s.help = true;
        const std::vector<OverlayLine> lines = overlayLines(s);
        ASSERT_GE(lines.size(), overlayHelpLines.size());
        const std::size_t first = lines.size() - overlayHelpLines.size();
        for (std::size_t i = 0; i < overlayHelpLines.size(); ++i)
            EXPECT_EQ(lines[first + i].text, overlayHelpLines[i]);
        EXPECT_GT(lines[first].y, lines.back().y) << "top to bottom";
        // The last help line stays above 0.04, clear of the rates line at y 0.01.
        EXPECT_GT(lines.back().y, 0.04f) << "above the rates line";
    }
}

TEST(OverlayText, TheEditorsScreenShowsItsLevelWhatHappenedAndItsKeys) {
    OverlayState s;
    s.gameState = GameEditing;
    // GameEditing alone is not enough; the editor must also be marked open.
    EXPECT_TRUE(overlayLines(s).empty()) << "the phase alone, with no editor open, prints nothing";
    EditorOverlay& e = s.editor;
    e.open = true;
    std::snprintf(e.file, sizeof e.file, "%s", "made.txt");
    std::snprintf(e.title, sizeof e.title, "%s", "Low gate");
    e.builder = BuilderCall::Gate;
    e.width = 6;
    e.height = 1.5f;
    e.boxes = 3;
    std::vector<std::string> shown = texts(s);
    // The header is the quoted title, then the file. The builder line gives the gate's width and
    // leg height, then the box count, and reads no par yet while par is unset.
    std::vector<std::string> expected = {"\"Low gate\" - made.txt",
                                         "Gate (next): 6 wide, legs of 1.5     3 boxes, no par yet"};
    expected.insert(expected.end(), overlayEditorKeys.begin(), overlayEditorKeys.end());
    EXPECT_EQ(shown, expected);

    // unsaved appends "(not saved)", selected replaces "(next)", one crate is written in the
    // singular, and a par of 3 replaces "no par yet". The notice and solver texts follow as lines
    // of their own.
    e.unsaved = true;
    e.selected = true;
    e.builder = BuilderCall::Tower;
    e.crates = 1;
    e.height = 2;
    e.par = 3;
    std::snprintf(e.notice, sizeof e.notice, "%s", "Refused: y must be a number from 2 to 7, not 1.5");
    std::snprintf(e.solver, sizeof e.solver, "%s",
                  "Solver: won with 3 figures, the level's par (s saves it)");
    const std::vector<OverlayLine> lines = overlayLines(s);
    ASSERT_EQ(lines.size(), 4u + overlayEditorKeys.size());
    EXPECT_EQ(lines[0].text, "\"Low gate\" - made.txt (not saved)");
    EXPECT_EQ(lines[1].text, "Tower (selected): 1 crate on a post of 2     3 boxes, par 3");
    EXPECT_EQ(lines[2].text, e.notice);
    EXPECT_EQ(lines[3].text, e.solver);
    // Lines descend strictly in y, and none falls below the bottom of the screen.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_LT(lines[i].y, lines[i - 1].y) << "top to bottom, line " << i;
    for (const OverlayLine& l : lines) {
        EXPECT_EQ(l.font, OverlayFont::Game) << l.text;
        EXPECT_GE(l.y, 0.0f) << l.text;
    }
    // A pillar is described by its height alone.
    e.builder = BuilderCall::Pillar;
    EXPECT_EQ(overlayLines(s)[1].text, "Pillar (selected): 2 high     3 boxes, par 3");

    // Its level played: the game's own screens, and the way back.
    s.gameState = GamePlaying;
    // While the editor's level is being played, the way-back line ends the game's own lines, on
    // the report as well.
    e.playing = true;
    EXPECT_EQ(texts(s).back(), overlayEditorWayBack);
    s = levelComplete();
    s.editor.open = s.editor.playing = true;
    EXPECT_EQ(texts(s).front(), "Well done (press space to continue)");
    EXPECT_EQ(texts(s).back(), overlayEditorWayBack);
}

TEST(OverlayText, AWatchedRecordingSaysWhatItIsAndItsKeysOverTheRecordedLines) {
    struct Case {
        WatchOverlay watch;
        const char* name;
        std::vector<std::string> added;
    };
    // Each case adds a heading and the watch keys after the recorded lines. The speed note joins
    // the heading, and "paused" follows the keys. A level name replaces "Level 3", and a par run
    // states its figures and par.
    const std::vector<Case> cases = {
        {{WatchKind::Replay, false, false, 4, 0}, "", {"Replay - Level 3", overlayWatchKeys}},
        {{WatchKind::Replay, true, true, 4, 0},
         "",
         {"Replay - Level 3   (twice as fast)", overlayWatchKeys, "paused"}},
        {{WatchKind::Par, false, false, 2, 2},
         "",
         {"Par run - Level 3: won with 2 figures, par 2", overlayWatchKeys}},
        {{WatchKind::Replay, false, false, 9, 0}, "Cliffs", {"Replay - Cliffs", overlayWatchKeys}},
    };
    for (const Case& c : cases) {
        OverlayState s;
        s.gameState = GamePlaying;
        s.levelCounter = 3;
        std::snprintf(s.levelName, sizeof s.levelName, "%s", c.name);
        // The lines shown without the watch are computed first, so the test checks only what
        // watching appends.
        const std::vector<std::string> recorded = texts(s);
        s.watch = c.watch;
        std::vector<std::string> expected = recorded;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        // Failures are labelled with the case's heading line.
        EXPECT_EQ(texts(s), expected) << c.added.front();
    }
}

TEST(OverlayText, AReplayMarksTheRecordedCursorWhilePlayingAndAClipTellsNoKeys) {
    OverlayState s;
    s.gameState = GamePlaying;
    // The cursor is at (256, 600) in a 1024 × 800 recording. That is 256 / 1024 = 0.25 across, and
    // 600 down from the top is 1 − 600 / 800 = 0.25 up from the bottom, since overlay y runs
    // upward.
    s.cursorX = 256;
    s.cursorY = 600;
    s.watch.kind = WatchKind::Replay;
    s.watch.width = 1024;
    s.watch.height = 800;
    const std::vector<OverlayLine> lines = overlayLines(s);
    const auto mark = std::find_if(lines.begin(), lines.end(),
                                   [](const OverlayLine& l) { return l.text == overlayCursorMark; });
    ASSERT_NE(mark, lines.end());
    // Centred on the cursor: a quarter across, a quarter up from the bottom.
    EXPECT_FLOAT_EQ(mark->x + mark->size / 2, 0.25f);
    EXPECT_FLOAT_EQ(mark->y + mark->size / 2, 0.25f);

    const auto hasMark = [](const OverlayState& state) {
        const std::vector<std::string> t = texts(state);
        return std::find(t.begin(), t.end(), overlayCursorMark) != t.end();
    };
    // There is no mark on the title, without a replay, or with a recording width of zero.
    OverlayState title = s;
    title.gameState = GameTitle;
    OverlayState live = s;
    live.watch = WatchOverlay();
    OverlayState sizeless = s;
    sizeless.watch.width = 0;
    EXPECT_FALSE(hasMark(title));
    EXPECT_FALSE(hasMark(live));
    EXPECT_FALSE(hasMark(sizeless));

    OverlayState clip = s;
    clip.watch.inClip = true;
    // Inside a clip the keys line is left out but the heading stays; levelCounter is unset here,
    // and the heading names Level 0.
    const std::vector<std::string> clipTexts = texts(clip);
    EXPECT_EQ(std::find(clipTexts.begin(), clipTexts.end(), overlayWatchKeys), clipTexts.end());
    EXPECT_NE(std::find(clipTexts.begin(), clipTexts.end(), "Replay - Level 0"), clipTexts.end());
}

TEST(OverlayText, NoticesOfNothingToWatch) {
    const std::pair<OverlayNotice, const char*> cases[] = {
        {OverlayNotice::NoReplay, "No replay of this level yet"},
        {OverlayNotice::ReplayUnreadable, "The replay cannot be read (see the console)"},
        {OverlayNotice::NoParRun, "No par run for this level"},
    };
    // Each notice adds exactly one line after the unchanged report.
    for (const auto& c : cases) {
        OverlayState s = levelComplete();
        const std::vector<std::string> before = texts(s);
        s.notice = c.first;
        std::vector<std::string> expected = before;
        expected.push_back(c.second);
        EXPECT_EQ(texts(s), expected);
    }
}
