#include "app/GameCallbacks.h"

#include "Memory/HeapPolicy.h"
#include "System/Clock.h"
#include "UIHelpers/SimpleUI.h"
#include "game/Aim.h"
#include "game/Figures.h"
#include "game/GameFlow.h"
#include "game/Impacts.h"
#include "game/Keys.h"
#include "game/PhysicsThread.h"
#include "game/PlayReport.h"
#include "render/Renderer.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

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

double sinceMs(std::chrono::steady_clock::time_point from, double nowMs) {
    return nowMs - std::chrono::duration<double, std::milli>(from.time_since_epoch()).count();
}

} // namespace

void installGameCallbacks() {
    Quarn::UIHelpers::UserCallbacks& callbacks = SimpleUI::callbacks();
    callbacks.onRender = &onRender;
    callbacks.onKeyPressed = &onKeyPressed;
    callbacks.onAnimate = &onAnimate;
    callbacks.onMouseButtonPressed = &onMouseButtonPressed;
    callbacks.onMouseMotion = &onMouseMotion;
}

void onRender() {
    // Start-up ends once the first frame has been shown.
    if (++s_FramesBegun == 2)
        Quarn::Memory::HeapPolicy::forPlay();
    const double cpu = PlayReport::enabled() ? PlayReport::threadCpuMs() : 0;
    FrameStart frame = renderFrame(SimpleUI::viewMatrix());
    const double copied = PlayReport::nowMs();
    const double held = sinceMs(worldMutex.acquiredAt(), copied);
    levelCompleteTest(frame.allDown, stderr);
    const FrameSnapshot& shown = releaseFrame(std::move(frame.lock));
    const double released = PlayReport::nowMs();
    const double heldCpu = PlayReport::enabled() ? PlayReport::threadCpuMs() - cpu : 0;
    // The drawing reads only the copy: the physics thread steps while it runs.
    drawFrame(shown);
    if (PlayReport::enabled()) {
        s_Hold.world = held;
        s_Hold.overlay = released - copied;
        s_Hold.cpu += heldCpu;
        s_Hold.drawn = PlayReport::nowMs() - released;
        PlayReport::frame(s_Hold);
    }
}

void onAnimate(double, float elapsed) {
    const std::int64_t time = now();
    countFrame(time);
    const double cpu = PlayReport::enabled() ? PlayReport::threadCpuMs() : 0;
    std::lock_guard<WorldMutex> lock(worldMutex);
    runnerCheck();
    updateAim(SimpleUI::viewMatrix(), static_cast<float>(SimpleUI::backBufferWidth()),
              static_cast<float>(SimpleUI::backBufferHeight()));
    animateFigures(elapsed);
    screamRule(time);
    if (PlayReport::enabled()) {
        s_Hold.animate = sinceMs(worldMutex.acquiredAt(), PlayReport::nowMs());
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
