/*
 * Draws whole frames through FrameFixture and checks back-buffer pixels. It covers compatibility
 * mode when the shadow map cannot be made, where a shadow falls, how surface pictures repeat on
 * boxes, how the throw line is cut, the world lock being free before drawing, drawing from the
 * copy rather than the live world, and the editor's grid and ghost. Tests that loop over cases
 * call makeFolder and TearDown on each pass, so every case gets a fresh folder and renderer. Tests
 * that change gameState set it back to GameTitle at the end.
 */
#include "render/FrameFixture.h"

#include "game/Aim.h"
#include "game/EditorSession.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsThread.h"
#include "render/Overlay.h"
#include "render/Renderer.h"
#include "render/SceneGeometry.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarn;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;
using Quarn::Math::Vector4f;

namespace {

const std::vector<int> s_Red = {255, 0, 0};
const std::vector<int> s_Green = {0, 255, 0};

// The camera's up is +z, the world's vertical.
Matrix4x4 camera(const Vector3f& eye, const Vector3f& target) {
    return Matrix4x4::lookAt(eye, target, Vector3f(0, 0, 1));
}

} // namespace

class FrameOnDevice : public QuarnTest::FrameFixture {
protected:
    // The pixel a world point falls on, for the frame's camera.
    std::pair<unsigned, unsigned> pixelOf(const Matrix4x4& view, const Vector3f& p) {
        // Projects p with the scene's projection at the back buffer's aspect, then divides by w to
        // get x and y in -1 to 1.
        Vector4f clip =
            sceneProjection(static_cast<float>(m_Width) / m_Height) * view * Vector4f(p.x(), p.y(), p.z(), 1);
        float x = clip.x() / clip.w(), y = clip.y() / clip.w();
        // Rows count down from the top, so y is flipped: y = 1 lands on row 0.
        return {static_cast<unsigned>((x + 1) / 2 * m_Width), static_cast<unsigned>((1 - y) / 2 * m_Height)};
    }
    std::vector<int> rgbAt(const std::vector<std::uint8_t>& rgba, std::pair<unsigned, unsigned> at) {
        std::vector<int> p = pixel(rgba, m_Width, at.first, at.second);
        // Alpha is dropped so results compare with three-channel colours.
        return {p[0], p[1], p[2]};
    }
};

// A 20000 by 15000 renderer cannot create its shadow map texture: the D3D error is logged, the
// warning shows once and shadows turn off. The ground then shows its painted 200, 100, 50 exactly,
// while with shadows on, lighting changes that colour.
TEST_F(FrameOnDevice, CompatibilityModeDrawsPlainTexturesWhenTheShadowMapCannotBeMade) {
    struct Case {
        int rendererWidth, rendererHeight;
        bool shadows;
    } cases[] = {{20000, 15000, false}, {128, 96, true}};
    for (const Case& c : cases) {
        makeFolder(128, 96);
        // Both halves get one colour, so any ground pixel is that colour in plain-texture mode.
        writePicture("ground", {200, 100, 50}, {200, 100, 50});
        ::testing::internal::CaptureStderr();
        startRenderer(c.rendererWidth, c.rendererHeight);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shadowsEnabled, c.shadows);
        const std::string warning = "There was an error creating the shadow map\nSwitching to compatibility "
                                    "mode: graphics will look even worse.";
        size_t first = log.find(warning);
        if (c.shadows) {
            EXPECT_EQ(first, std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("Error d3d->CreateTexture("), std::string::npos) << log;
            ASSERT_NE(first, std::string::npos) << log;
            // A second search, starting past the first hit, proves the warning was printed only
            // once.
            EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << "warned twice: " << log;
        }
        frame(camera(Vector3f(0, -1, 5), Vector3f(0, 0, 0)));
        std::vector<int> ground = backBufferPixel(64, 48);
        if (c.shadows)
            EXPECT_NE(std::vector<int>({ground[0], ground[1], ground[2]}), std::vector<int>({200, 100, 50}));
        else
            EXPECT_EQ(std::vector<int>({ground[0], ground[1], ground[2]}), std::vector<int>({200, 100, 50}));
        // Ends this case's folder and renderer so the next makeFolder starts clean.
        TearDown();
    }
}

TEST_F(FrameOnDevice, ShadowFallsAwayFromTheLight) {
    // The shadow map, drawn with a colour target that stores nothing, works at the back
    // buffer's size and at others.
    struct Case {
        int shadowWidth, shadowHeight;
    } cases[] = {{256, 192}, {512, 384}, {128, 96}};
    for (const Case& c : cases) {
        makeFolder(256, 192);
        // These sizes are the renderer's, and so the shadow map's: one equal to the back buffer,
        // one larger and one smaller.
        startRenderer(c.shadowWidth, c.shadowHeight);
        addBox(2, 0.0f, 2.0f, 1.5f, 0.5f, 0.5f, 3.0f);                  // a pillar 3 high at (0, 2)
        Matrix4x4 view = camera(Vector3f(-3, 9, 7), Vector3f(0, 3, 0)); // from where the shadow falls
        frame(view);
        std::vector<std::uint8_t> rgba = backBuffer();
        // The light stands at (1, -4, 12): the pillar's shadow reaches towards -x, +y.
        Vector3f away = Vector3f(-1.0f, 6.0f, 0.0f).normalized();
        Vector3f behind = Vector3f(0, 2, 0) + away * 0.9f;
        Vector3f beside = Vector3f(1.2f, 2.0f, 0.0f);
        std::vector<int> shade = rgbAt(rgba, pixelOf(view, behind));
        std::vector<int> lit = rgbAt(rgba, pixelOf(view, beside));
        // The ground is white, so its red channel is about 0.3 of full in shadow and above 200 in
        // light.
        EXPECT_NEAR(shade[0], 0.3 * 255, 12)
            << "ground behind the pillar is in shadow, map " << c.shadowWidth;
        EXPECT_GT(lit[0], 200) << "ground beside the pillar is lit, map " << c.shadowWidth;
        TearDown();
    }
}

// Kind 0 repeats the painted picture with the box's size, so a 2-long side shows red, green, red,
// green: 3 changes. Kind 1 shows it once, red then green: 1 change.
TEST_F(FrameOnDevice, SurfacePictureRepeatsWithSizeOnSupportsOnlyOnce) {
    struct Case {
        int kind;
        int changes; // red-green changes across the long side
    } cases[] = {{0, 3}, {1, 1}};
    for (const Case& c : cases) {
        makeFolder(256, 192);
        writePicture("concrete", s_Red, s_Green);
        writePicture("crate", s_Red, s_Green);
        startRenderer(20000, 15000); // plain textures: colours as painted
        addBox(c.kind, 0.0f, 0.0f, 0.5f, 2.0f, 1.0f, 1.0f);
        frame(camera(Vector3f(0, -4, 0.5f), Vector3f(0, 0, 0.5f)));
        std::vector<std::uint8_t> rgba = backBuffer();
        int changes = 0, last = 0;
        for (unsigned x = 0; x < m_Width; ++x) {
            std::vector<int> p = pixel(rgba, m_Width, x, m_Height / 2);
            // Pixels that are neither red nor green count 0, and last keeps the last coloured
            // pixel, so background between colours does not end a run.
            int colour = (p[0] > 150 && p[1] < 100) ? 1 : (p[1] > 150 && p[0] < 100) ? 2 : 0;
            if (colour != 0 && last != 0 && colour != last)
                ++changes;
            if (colour != 0)
                last = colour;
        }
        EXPECT_EQ(changes, c.changes) << "kind " << c.kind;
        TearDown();
    }
}

// A cursor 1.0 from the grip is pulled back to 0.6 from it, to 0.1; one 0.3 away stays where it
// is; one on the grip draws nothing; and in state 1 nothing is drawn and the cursor is left as
// set.
TEST_F(FrameOnDevice, ThrowLineIsCutToItsLongestAndDrawnOnlyWhilePlaying) {
    struct Case {
        int state;
        Vector2f grip, cursor;
        Vector2f storedCursor; // the aim's cursor after the frame
        float greenAt, redAt;  // x where the line shows green, red (NaN: no line)
    } cases[] = {
        {0, Vector2f(-0.5f, 0), Vector2f(0.5f, 0), Vector2f(0.1f, 0), -0.45f, 0.05f},
        {0, Vector2f(-0.5f, 0), Vector2f(-0.2f, 0), Vector2f(-0.2f, 0), -0.48f, -0.22f},
        {0, Vector2f(0.3f, 0.2f), Vector2f(0.3f, 0.2f), Vector2f(0.3f, 0.2f), NAN, NAN},
        {1, Vector2f(-0.5f, 0), Vector2f(0.5f, 0), Vector2f(0.5f, 0), NAN, NAN},
    };
    makeFolder(256, 192);
    startRenderer(256, 192);
    for (const Case& c : cases) {
        gameState = c.state;
        gripScreenPosition = c.grip;
        cursorScreenPosition = c.cursor;
        // Only sky is behind row 96, so every pixel but the line's is sky, 51, 51, 255 with alpha
        // 0.
        frame(camera(Vector3f(0, 0, 1), Vector3f(0, 10, 8))); // looking at the sky
        EXPECT_NEAR(cursorScreenPosition.x(), c.storedCursor.x(), 1e-6f);
        EXPECT_NEAR(cursorScreenPosition.y(), c.storedCursor.y(), 1e-6f);
        std::vector<std::uint8_t> rgba = backBuffer();
        unsigned row = m_Height / 2;
        auto at = [&](float x) {
            // Turns a screen x in -1 to 1 into its column on the middle row.
            return pixel(rgba, m_Width, static_cast<unsigned>((x + 1) / 2 * m_Width), row);
        };
        if (std::isnan(c.greenAt)) {
            for (unsigned x = 0; x < m_Width; ++x)
                EXPECT_EQ(pixel(rgba, m_Width, x, row), std::vector<int>({51, 51, 255, 0})) << x;
            continue;
        }
        // The line shows green near the grip and redder towards its cut end.
        std::vector<int> green = at(c.greenAt), red = at(c.redAt);
        EXPECT_GT(green[1], 150);
        EXPECT_LT(green[0], 100);
        EXPECT_EQ(green[2], 0);
        EXPECT_GT(red[0], green[0]);
        EXPECT_LT(red[1], green[1]);
        // Just past the stored cursor the line has ended and sky shows.
        EXPECT_EQ(at(c.storedCursor.x() + 0.05f), std::vector<int>({51, 51, 255, 0})) << "beyond the end";
    }
    gameState = GameTitle;
}

TEST_F(FrameOnDevice, LockIsReleasedBeforeAnythingIsDrawn) {
    makeFolder(64, 48);
    startRenderer(64, 48); // no fonts: printing fails
    struct Case {
        int state;
        bool fails;
    } cases[] = {{2, false}, {1, true}, {0, true}};
    for (const Case& c : cases) {
        gameState = c.state;
        const FrameSnapshot& shown = copy(camera(Vector3f(0, -2, 3), Vector3f(0, 2, 0)));
        // Unlocking a lock nobody holds is an error: the frame block has already let it go.
        EXPECT_THROW(worldMutex.unlock(), Errors::Fatal) << c.state;
        if (c.fails)
            EXPECT_THROW(drawFrame(*m_Renderer, shown), Errors::Fatal) << c.state;
        else
            EXPECT_NO_THROW(drawFrame(*m_Renderer, shown)) << c.state;
    }
    gameState = GameTitle;
}

// Each pass copies, then takes the lock as the physics would, moves the box and draws the copy. On
// the first pass the box was copied at 0.5, so it shows in the middle although it now sits at 3.
// On the second pass it was copied at 3, so it stays out of view although it is moved back to 0.5.
TEST_F(FrameOnDevice, FrameShowsTheWorldAsCopiedWhileThePhysicsHoldsTheLock) {
    makeFolder(128, 96);
    writePicture("crate", s_Red, s_Red);
    startRenderer(20000, 15000); // plain textures: colours as painted
    addBox(1, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    const Matrix4x4 view = camera(Vector3f(0, -4, 0.5f), Vector3f(0, 0, 0.5f));
    const std::pair<unsigned, unsigned> centre = pixelOf(view, Vector3f(0, 0, 0.5f));
    for (bool moved : {false, true}) {
        const FrameSnapshot& shown = copy(view);
        // The physics thread steps during the drawing: it holds the lock and moves the box.
        worldMutex.lock();
        dBodySetPosition(crateBodies[0], 0.0f, 0.0f, moved ? 0.5f : 3.0f);
        drawWorld(*m_Renderer, shown);
        worldMutex.unlock();
        // Drawn where the copy had it: in view before the move, out of it after.
        EXPECT_EQ(rgbAt(backBuffer(), centre) == s_Red, !moved) << (moved ? "after the move" : "before it");
    }
}

TEST_F(FrameOnDevice, TheEditorsGridAndGhostShowOnItsScreenOnly) {
    const std::vector<int> red = {255, 0, 0}, green = {0, 160, 0}, olive = {128, 128, 0};
    makeFolder(1024, 768); // the grid's thinnest lines are about a pixel wide
    writePicture("concrete", red, red);
    writePicture("ground", green, green);
    writePicture("crate", olive, olive);
    startRenderer(20000, 15000); // plain textures: colours as painted
    const Matrix4x4 view = cameraHomeView();
    // Red runs along a row of the ground across the level's area: the grid's lines along y.
    auto gridLinesCrossed = [&] {
        const std::vector<std::uint8_t> rgba = backBuffer();
        // Picks the screen row through ground point (0, 4.25), within the level's area, where the
        // grid's lines along y cross it.
        const unsigned row = pixelOf(view, Vector3f(0, 4.25f, 0)).second;
        int runs = 0;
        bool inRun = false;
        for (unsigned x = 0; x < m_Width; ++x) {
            const std::vector<int> p = pixel(rgba, m_Width, x, row);
            const bool lineColour = p[0] > 150 && p[1] < 80;
            // Counts the start of each run of red pixels, so a line several pixels wide counts
            // once.
            runs += lineColour && !inRun ? 1 : 0;
            inRun = lineColour;
        }
        return runs;
    };
    // The point where the ghost's top crate should appear; without the editor only sky is there.
    const std::pair<unsigned, unsigned> ghostCrate = pixelOf(view, Vector3f(2, 5, 3.5f));
    frame(view);
    EXPECT_EQ(gridLinesCrossed(), 0) << "the game's frame has no grid";
    EXPECT_EQ(rgbAt(backBuffer(), ghostCrate), std::vector<int>({51, 51, 255})) << "nor a ghost: sky";

    // An editor session on a new level file in the temporary folder, with its messages going to
    // standard error.
    editorSession.reset(new EditorSession(m_Folder + "/new.txt", "", stderr));
    editorSession->begin();
    // The cursor over the ground at (2, 5): a tower's ghost stands there.
    const std::pair<unsigned, unsigned> ground = pixelOf(view, Vector3f(2.1f, 5.1f, 0));
    mouseX = ground.first;
    mouseY = ground.second;
    // animate reads mouseX and mouseY, set over the ground at (2.1, 5.1), to place the ghost
    // tower.
    editorSession->animate(view, static_cast<float>(m_Width), static_cast<float>(m_Height), 0);
    frame(view);
    EXPECT_EQ(gridLinesCrossed(), 21) << "a line every 0.5 from -5 to 5";
    const std::vector<int> ghost = rgbAt(backBuffer(), ghostCrate);
    EXPECT_NE(ghost, std::vector<int>({51, 51, 255})) << "the ghost's top crate over the sky";
    // Not the crate's painted olive, because the ghost is blended with the sky behind it.
    EXPECT_NE(ghost, olive) << "blended with the sky behind it, not solid";
    EXPECT_GT(ghost[0], 51);
    // The session is dropped and the state reset so frames drawn afterwards are the game's own
    // again.
    editorSession.reset();
    gameState = GameTitle;
}
