#include "app/GameCallbacks.h"

#include "Memory/HeapPolicy.h"
#include "System/Clock.h"
#include "UIHelpers/SimpleUI.h"
#include "app/FrameShot.h"
#include "app/Recording.h"
#include "game/Aim.h"
#include "game/Figures.h"
#include "game/FrameSnapshot.h"
#include "game/GameCore.h"
#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/PhysicsThread.h"
#include "game/PlayReport.h"
#include "game/Watching.h"
#include "render/Renderer.h"

#include <cstdio>
#include <mutex>

using Quarn::UIHelpers::SimpleUI;

namespace {

constexpr int s_LeftButton = 1;
constexpr int s_ButtonWentDown = 1;

std::int64_t now() {
    return static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
}

// What the frame under way has held the lock for, for the play report.
PlayReport::FrameHold s_Hold;

int s_FramesBegun = 0;

// What the frame under way shows, copied under the lock and drawn after it. Kept from frame to
// frame so that its buffers are reused.
FrameSnapshot s_Frame;
// The recorded frame drawn instead while a recording is watched; the game's own copy still goes
// to the recorder.
FrameSnapshot s_Watched;
RendererResources* s_Renderer = nullptr;

} // namespace

void installGameCallbacks() {
    Quarn::UIHelpers::UserCallbacks& callbacks = SimpleUI::callbacks();
    callbacks.onRender = &onRender;
    callbacks.onKeyPressed = &onKeyPressed;
    callbacks.onScanCodePressed = &onRawKeyPressed;
    callbacks.onEscape = &onEscapePressed;
    callbacks.onAnimate = &onAnimate;
    callbacks.onMouseButtonPressed = &onMouseButtonPressed;
    callbacks.onMouseMotion = &onMouseMotion;
}

void drawFramesWith(RendererResources* resources) {
    s_Renderer = resources;
}

void onRender() {
    // Start-up ends once the first frame has been shown.
    if (++s_FramesBegun == 2)
        Quarn::Memory::HeapPolicy::forPlay();
    const bool reporting = PlayReport::enabled();
    const double cpu = reporting ? PlayReport::threadCpuMs() : 0;
    bool watched = false;
    std::int64_t watchedNumber = 0;
    {
        std::lock_guard<WorldMutex> lock(worldMutex);
        copyFrame(s_Frame, SimpleUI::viewMatrix(), stderr, reporting ? &s_Hold : nullptr);
        watched = showWatched(s_Watched);
        watchedNumber = watchedFrameNumber();
    }
    const double released = PlayReport::nowMs();
    const double heldCpu = reporting ? PlayReport::threadCpuMs() - cpu : 0;
    const std::int64_t recordedNumber = recordFrame(s_Frame);
    // The drawing reads only the copy: the physics thread steps while it runs.
    if (s_Renderer != nullptr) {
        drawFrame(*s_Renderer, watched ? s_Watched : s_Frame);
        frameDrawn(watched ? watchedNumber : recordedNumber);
    }
    if (reporting) {
        s_Hold.cpu += heldCpu;
        s_Hold.drawn = PlayReport::nowMs() - released;
        PlayReport::frame(s_Hold);
    }
}

void onAnimate(double, float elapsed) {
    const std::int64_t time = now();
    const double cpu = PlayReport::enabled() ? PlayReport::threadCpuMs() : 0;
    std::lock_guard<WorldMutex> lock(worldMutex);
    animateGame(SimpleUI::viewMatrix(), static_cast<float>(SimpleUI::backBufferWidth()),
                static_cast<float>(SimpleUI::backBufferHeight()), time, elapsed);
    advanceWatching(elapsed);
    if (PlayReport::enabled()) {
        s_Hold.animate = PlayReport::millisecondsSince(worldMutex.acquiredAt(), PlayReport::nowMs());
        s_Hold.cpu = PlayReport::threadCpuMs() - cpu;
    }
}

void onMouseButtonPressed(int, int, int button, int flags) {
    if (button != s_LeftButton || (flags & s_ButtonWentDown) == 0)
        return;
    std::lock_guard<WorldMutex> lock(worldMutex);
    throwFigure();
}

void onMouseMotion(int x, int y) {
    mouseX = static_cast<std::uint32_t>(x);
    mouseY = static_cast<std::uint32_t>(y);
}
