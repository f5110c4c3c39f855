#include "app/GameSession.h"

#include "GPUHelpers/Box.h"
#include "GPUHelpers/Square.h"
#include "Image/Image.h"
#include "Mesh/RagdollController.h"
#include "Platform/audio/SoundChannel.h"
#include "Platform/window/MessageBox.h"
#include "System/Clock.h"
#include "System/Fatal.h"
#include "UIHelpers/SimpleUI.h"
#include "app/EditorCallbacks.h"
#include "app/FrameShot.h"
#include "app/GameCallbacks.h"
#include "app/Recording.h"
#include "game/BestScores.h"
#include "game/BuiltInLevels.h"
#include "game/Character.h"
#include "game/CommandLine.h"
#include "game/CustomLevels.h"
#include "game/EditorSession.h"
#include "game/Figures.h"
#include "game/FileLocations.h"
#include "game/GameCore.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelChoice.h"
#include "game/ParReplays.h"
#include "game/Pars.h"
#include "game/PhysicsThread.h"
#include "game/PlayReport.h"
#include "game/Scene.h"
#include "game/Settings.h"
#include "game/ShellServices.h"
#include "game/Sounds.h"
#include "game/ReplayWatch.h"
#include "game/Watching.h"
#include "render/Overlay.h"
#include "render/Renderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;
using Quarn::UIHelpers::SimpleUI;

namespace {

/// The best-score file: ".scores" in the working folder, or in the user's data folder when the
/// game runs installed (see FileLocations).
std::string s_ScoresFile = ".scores";
const char* const s_ParsFile = "data/pars.txt";

/// What start-up has made so far: a run that fails part way undoes just that, while the
/// window and its graphics context still exist (the renderer's resources cannot outlive them).
struct Made {
    bool window = false;
    bool box = false;
    bool physics = false;
    bool square = false;
};
Made s_Made;
/// What the renderer draws with; made once the device exists, gone before it is.
std::unique_ptr<RendererResources> s_Renderer;
/// What the last run left in the settings file ("" when no folder for it can be named).
std::string s_SettingsFile;
Settings s_Settings;
const char* const s_CharacterFile = "data/characters/male.animesh";
const char* const s_TitlePushBody = "Bip01_Spine2";
/// The pictures the renderer and the overlay read before the first frame, in that order.
const std::vector<std::string> s_StartPictures = {
    "data/textures/logo.png",     "data/textures/arrow.png",         "data/textures/crate.png",
    "data/textures/wood.png",     "data/textures/rust.png",          "data/textures/ground.png",
    "data/textures/concrete.png", "data/characters/male_casual.jpg", "data/font/basefont.png",
    "data/font/gamefont.png"};

/// For start-up measurements (TUMBLEWRECK_FIRST_FRAME set, as for the first frame's line):
/// the moment a stage of start-up ends, on the monotonic clock.
void markStage(const char* stage) {
    if (std::getenv("TUMBLEWRECK_FIRST_FRAME") == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "start-up: %s at %lld (monotonic us)\n", stage,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::fflush(stderr);
}

void log(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// The game's flags go to the platform as they are.
static_assert(SoundAsync == Quarn::Platform::SND_ASYNC && SoundFromMemory == Quarn::Platform::SND_MEMORY &&
                  SoundFromFile == Quarn::Platform::SND_FILENAME,
              "the game's sound flags must be the platform's");

void playOnPlatform(const void* sound, std::size_t, std::uint32_t flags) {
    Quarn::Platform::PlaySoundA(static_cast<const char*>(sound), nullptr, flags);
}

void installShellServices() {
    shellServices.setCameraTranslation = [](const Vector3f& at) { SimpleUI::trackball().m_Translation = at; };
    shellServices.setWalkMode = [](bool on) { SimpleUI::setWalkMode(on); };
    shellServices.quit = [] { SimpleUI::quit(); };
}

/// Without a display the window system may still come up on an invisible off-screen surface;
/// a player would then wait for a window that never shows. An explicitly chosen video driver
/// (SDL_VIDEODRIVER) is taken as meant.
void requireDisplay() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr)
        throw Quarn::Errors::Fatal(
            "Tumblewreck needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

RequestedSize openWindow(const RequestedSize& requested) {
    checkRequestedSize(requested);
    log("Init UI      ");
    requireDisplay();
    // Decoding them takes about as long as opening the window and loading the graphics
    // driver, which mostly wait: done side by side, the first frame comes that much sooner.
    Quarn::Image::preloadImages(s_StartPictures);
    installGameCallbacks();
    if (editorSession != nullptr)
        installEditorCallbacks();
    s_Made.window = true;
    SimpleUI::init(requested.width, requested.height);
    // The window as the last run left it, unless the command line says otherwise; the game
    // still draws at the requested size.
    if (!requested.sizeGiven && s_Settings.windowWidth != Settings::s_NoSize)
        SimpleUI::resizeWindow(s_Settings.windowWidth, s_Settings.windowHeight);
    if (requested.fullscreen || s_Settings.fullscreen)
        SimpleUI::setFullscreen(true);
    SimpleUI::setPadDeadZone(s_Settings.padDeadZone);
    const RequestedSize real{SimpleUI::backBufferWidth(), SimpleUI::backBufferHeight()};
    log("[OK]\n");
    std::fprintf(stderr, "Screen resolution: %ux%u\n", real.width, real.height);
    SimpleUI::bringToFront();
    return real;
}

/// The walking camera at its start pose, locked against mouse drags.
void placeCamera() {
    SimpleUI::setWalkMode(true);
    Quarn::UIHelpers::Trackball& camera = SimpleUI::trackball();
    camera.m_Orientation = cameraHomeOrientation;
    camera.m_Translation = cameraHomeTranslation;
    camera.m_Locked = true;
    installShellServices();
}

void loadSounds() {
    loadGameSounds("data/sounds");
    setSoundPlayer(&playOnPlatform);
    playSoundFile("data/sounds/silence.wav");
}

void startPhysics() {
    s_Made.physics = true;
    startWorld();
}

/// The renderer; a device without the effects the game needs ends the run here.
bool startRenderer(const RequestedSize& size) {
    try {
        s_Renderer =
            setupRenderer(static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height));
    } catch (const TechniqueError& e) {
        std::fprintf(stderr, "%s\n", e.message());
        Quarn::Platform::showMessageBox("Error", "Sorry, your hardware does not support shader model 2",
                                        Quarn::Platform::MessageBoxKind::Error);
        return false;
    }
    characterMesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>(new Quarn::Mesh::AnimatedMesh);
    characterMesh->load(s_CharacterFile);
    setupFigureRenderer(*s_Renderer, characterMesh);
    Quarn::GPUHelpers::Square::create();
    s_Made.square = true;
    setupOverlay(*s_Renderer);
    applyFixedRenderStates();
    drawFramesWith(s_Renderer.get());
    return true;
}

/// The level pars. Without the file the game says so on the console; a damaged one is also
/// shown in a warning. Either way the game goes on without pars.
void readPars() {
    const ParsLoad load = loadPars(s_ParsFile);
    if (load.message.empty())
        return;
    std::fprintf(stderr, "%s\n", load.message.c_str());
    if (load.damaged)
        Quarn::Platform::showMessageBox("Warning", load.message.c_str(),
                                        Quarn::Platform::MessageBoxKind::Warning);
}

/// The title: one tower with a figure falling onto it, pushed up a little from its chest.
void buildTitleScene() {
    addTower(6, Vector2f(0, 0), 1);
    spawnFigure();
    Character& figure = *figures.back();
    figure.position = Vector3f(0, -1, 10);
    figure.goLimp();
    const auto& bodies = ragdollOf(figure).bodyByName();
    const auto chest = bodies.find(s_TitlePushBody);
    if (chest == bodies.end())
        throw Quarn::Errors::Fatal("%s - the skeleton has no frame %s below its ragdoll root",
                                   s_CharacterFile, s_TitlePushBody);
    dBodyAddForce(chest->second, 0, 0, 3 * (1 + dRandReal()));
    playSound(GameSound::Argh);
}

/// The settings of the last run: the window, the sound's mute, whether the player has thrown
/// before, and the pad's dead zone.
void readSettings() {
    s_SettingsFile = Settings::path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!s_SettingsFile.empty())
        s_Settings = Settings::load(s_SettingsFile, stderr);
    setSoundMuted(s_Settings.muted);
    firstThrowMade = s_Settings.firstThrowMade;
}

/// Keeps this run's settings for the next (after a normal run, while the window still exists).
void keepSettings() {
    if (s_Made.window) {
        SimpleUI::windowedSize(s_Settings.windowWidth, s_Settings.windowHeight);
        s_Settings.fullscreen = SimpleUI::isFullscreen();
    }
    s_Settings.muted = soundMuted();
    s_Settings.firstThrowMade = firstThrowMade;
    if (!s_SettingsFile.empty())
        s_Settings.save(s_SettingsFile, stderr);
}

/// The title, with the best scores, the pars and the title scene; or the level editor's screen,
/// which plays no level of the cycle and keeps no score.
void openFirstScreen() {
    if (editorSession != nullptr) {
        editorSession->begin();
        return;
    }
    clearBestScores();
    loadBestScores(s_ScoresFile.c_str(), bestScores, stderr);
    readCustomScores(customScoresFileBeside(s_ScoresFile), stderr);
    // Space on the title continues where the player left off, or plays the one level asked for.
    chooseTitleLevel(customLevelsOnly ? s_LevelCount : firstLevelNotWon(bestScores));
    readPars();
    reportUnusableParReplays(stderr);
    buildTitleScene();
}

/// The level editor of "-edit FILE" (made absolute from where the game was started), before
/// the window opens: a file that cannot be edited ends the run.
void openEditor(const LevelOptions& levels) {
    if (levels.editFile.empty())
        throw Quarn::Errors::Fatal("-edit needs the level file to edit: tumblewreck -edit FILE");
    if (levels.level)
        throw Quarn::Errors::Fatal("-edit and -level go one at a time: the editor plays its own level (p)");
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    editorSession.reset(new EditorSession(levels.editFile, program, stderr));
}

/// Start-up; false when the run must end at once (the error has been reported).
bool startUp(int argc, const char* const* argv) {
    readSettings();
    const RequestedSize size = openWindow(parseCommandLine(argc, argv, stderr));
    markStage("window");
    placeCamera();
    std::fputs("[ESC]    - quit\n", stdout);
    std::fflush(stdout);
    loadSounds();

    Quarn::GPUHelpers::Box::create();
    s_Made.box = true;
    SimpleUI::trackball().m_Center = Vector3f(0.5f, 0.5f, 0.5f);
    SimpleUI::trackball().m_WalkSpeed = 20;
    SimpleUI::device()->SetRenderState(Quarn::Platform::D3DRS_CULLMODE, Quarn::Platform::D3DCULL_CCW);

    startPhysics();
    if (!startRenderer(size))
        return false;
    markStage("renderer");

    openFirstScreen();
    // The editor's test plays are not runs of a level the player keeps.
    if (editorSession == nullptr)
        startRecording(size.width, size.height);

    log("Init thread  ");
    startPhysicsThread();
    log("[OK]\n");
    startTime = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
    markStage("title");
    return true;
}

/// Undoes start-up in reverse order, as far as it got. The physics thread goes first, so that
/// nothing steps the world while it is taken apart; the best scores are saved only after a
/// normal run.
void tearDown(bool saveScores) {
    stopPhysicsThread(1000);
    stopRecording();
    PlayReport::print(stderr);
    const bool editing = editorSession != nullptr;
    if (editing) {
        editorSession->close();
        editorSession.reset();
    }
    // The editor read no best scores: it has none to save.
    if (saveScores && !editing) {
        saveBestScores(s_ScoresFile.c_str(), bestScores, stderr);
        keepCustomScores(stderr);
    }
    if (saveScores)
        keepSettings();
    drawFramesWith(nullptr);
    s_Renderer.reset();
    if (s_Made.square)
        Quarn::GPUHelpers::Square::release();
    if (s_Made.box)
        Quarn::GPUHelpers::Box::release();
    if (s_Made.physics)
        stopWorld();
    characterMesh = nullptr;
    if (s_Made.window)
        SimpleUI::shutdown();
    s_Made = Made();
}

} // namespace

int runGame(int argc, const char* const* argv) {
    markStage("main");
    // A benchmark's play report reserves its recordings now, while the heap is fresh: later,
    // the reserve would be cut from memory that loading has touched and freed, and hold it.
    PlayReport::enabled();
    try {
        // The level file to play is named from the folder the game was started in.
        LevelOptions levels = parseLevelOptions(argc, argv);
        levels.levelFile = levelFileFromHere(levels.levelFile);
        levels.editFile = levelFileFromHere(levels.editFile);
        readFrameShotRequest();
        WatchOptions watch = parseWatchOptions(argc, argv);
        if (!watch.replayFile.empty())
            watch.replayFile = levelFileFromHere(watch.replayFile);
        const FileLocations files =
            FileLocations::decide(FileLocations::gather(TUMBLEWRECK_DATA_FROM_PROGRAM));
        files.apply(stderr);
        s_ScoresFile = files.scoresFile();
        // Before the window opens: a missing or damaged level ends the run at once.
        BuiltInLevels::load(BuiltInLevels::s_Folder);
        if (levels.edit)
            openEditor(levels);
        else
            takeCustomLevels(levels.level, levels.levelFile, stderr);
        // Before the window too: a recording that does not read ends the run, named.
        std::unique_ptr<ReplayWatch> watched = openCommandLineWatch(watch, levels);
        if (!startUp(argc, argv)) {
            tearDown(false);
            return -1;
        }
        if (watched != nullptr) {
            holdShotFrame(*watched);
            std::lock_guard<WorldMutex> lock(worldMutex);
            startWatching(std::move(watched), true);
        }
        SimpleUI::mainLoop();
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.message());
        std::fflush(stderr);
        tearDown(false);
        return -1;
    }
    tearDown(true);
    return 0;
}
