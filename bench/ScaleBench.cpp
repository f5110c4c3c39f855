// The scaling step of presenting, timed on its own: the game's 1024 x 768 back buffer shown
// in drawable areas of 1024 x 768 and 1920 x 1080. Headless, the area is a render target of
// that size instead of the window; the picture is drawn into it as the window's is into its
// stage, which is then copied to the window (see LetterboxCopy). Then, on the
// display, the same step into a real window's drawable, and apart from it the swap that hands
// the window's pixels to the display (with a software renderer a copy of every pixel). In the
// window each repeat draws a frame first, as the game does: where the drawable has the back
// buffer's size, the frame goes straight into the window and presenting has nothing to copy.

#include "ScaleBench.h"

#include "MachineLoad.h"
#include "Platform/gpu/Device.h"
#include "Platform/window/HeadlessContext.h"
#include "Platform/window/PresentWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

using namespace Quarn::Platform;

namespace {

const int s_WarmUp = 10;
const int s_Repeats = 120;
const D3DCOLOR s_Picture = 0xff3366aa;

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Median of the work waited for. Not by reading the area back: the driver keeps a converted
/// copy of what was read last, so a read-back after the work costs more than one alone, and
/// the difference would count as presenting.
double timed(HeadlessContext& context, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < s_WarmUp + s_Repeats; ++i) {
        context.finish();
        const auto start = std::chrono::steady_clock::now();
        work();
        context.finish();
        if (i >= s_WarmUp)
            ms.push_back(since(start));
    }
    return median(ms);
}

/// The step into an off-screen area of width x height.
void measureOffScreen(HeadlessContext& context, Device& device, ScaleTime& t) {
    Texture* texture = nullptr;
    if (FAILED(device.CreateTexture(static_cast<UINT>(t.width), static_cast<UINT>(t.height), 1,
                                    D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                    nullptr)))
        throw std::runtime_error("cannot create a render target for the scaling step");
    Surface* area = nullptr;
    texture->GetSurfaceLevel(0, &area);
    t.ms = timed(context, [&] {
        if (FAILED(device.presentInto(area)))
            throw std::runtime_error("the scaling step failed");
    });
    area->Release();
    texture->Release();
}

/// The step into a window's drawable after a frame's drawing (not timed), waited for, then
/// the swap.
void measureWindow(ScaleTime& t) {
    PresentWindow window(t.width, t.height);
    t.windowWidth = window.drawableWidth();
    t.windowHeight = window.drawableHeight();
    Device device(1024, 768);
    std::vector<double> steps, swaps;
    for (int i = 0; i < s_WarmUp + s_Repeats; ++i) {
        device.useWindow(t.windowWidth, t.windowHeight);
        t.direct = device.drawsIntoWindow();
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, s_Picture, 1.0f, 0);
        window.finish();
        auto start = std::chrono::steady_clock::now();
        device.presentToWindow(t.windowWidth, t.windowHeight);
        window.finish();
        const double stepMs = since(start);
        start = std::chrono::steady_clock::now();
        window.swap();
        window.finish();
        const double swapMs = since(start);
        if (i >= s_WarmUp) {
            steps.push_back(stepMs);
            swaps.push_back(swapMs);
        }
    }
    t.windowMs = median(steps);
    t.swapMs = median(swaps);
}

} // namespace

std::vector<ScaleTime> measureScaling() {
    std::vector<ScaleTime> times;
    for (const auto& size : {std::pair<int, int>{1024, 768}, {1920, 1080}}) {
        ScaleTime t;
        t.width = size.first;
        t.height = size.second;
        times.push_back(t);
    }
    {
        HeadlessContext context;
        Device device(1024, 768);
        // Something in the picture, though the copy costs the same whatever it shows.
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, s_Picture, 1.0f, 0);
        for (ScaleTime& t : times)
            measureOffScreen(context, device, t);
    }
    std::string noWindow;
    for (ScaleTime& t : times) {
        try {
            measureWindow(t);
        } catch (const std::exception& e) {
            noWindow = e.what();
            break;
        }
    }
    std::printf("%-14s %8s %14s %12s %8s %14s %10s\n", "drawable area", "repeats", "off screen ms", "window",
                "way", "in window ms", "swap ms");
    for (ScaleTime& t : times) {
        t.load = loadAverage();
        std::printf("%-14s %8d %14.3f %12s %8s %14.3f %10.3f\n",
                    (std::to_string(t.width) + " x " + std::to_string(t.height)).c_str(), s_Repeats, t.ms,
                    (std::to_string(t.windowWidth) + " x " + std::to_string(t.windowHeight)).c_str(),
                    t.direct ? "direct" : "scaled", t.windowMs, t.swapMs);
    }
    std::printf("off screen and in the window: the step waited for; in the window the swap to the display "
                "apart\n");
    if (!noWindow.empty())
        std::printf("(not measured in a window: %s)\n", noWindow.c_str());
    return times;
}
