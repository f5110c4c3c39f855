// The scaling step of presenting, timed on its own: the game's 1024 x 768 back buffer shown
// in drawable areas of 1024 x 768 and 1920 x 1080. Headless, the area is a render target of
// that size instead of the window; the copy is the same one the window gets.

#include "ScaleBench.h"

#include "MachineLoad.h"
#include "Platform/gpu/Device.h"
#include "Platform/window/HeadlessContext.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

using namespace Quarn::Platform;

namespace {

const int s_WarmUp = 10;
const int s_Repeats = 120;

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Median of (scale + read-back) minus median read-back alone: reading the area back is how
/// the copy is waited for, and is no part of presenting.
ScaleTime measure(Device& device, int width, int height) {
    Texture* area = nullptr;
    if (FAILED(device.CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                    D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &area, nullptr)))
        throw std::runtime_error("cannot create a render target for the scaling step");
    Surface* surface = nullptr;
    area->GetSurfaceLevel(0, &surface);
    std::vector<std::uint8_t> pixels;
    std::vector<double> both, readBacks;
    for (int i = 0; i < s_WarmUp + s_Repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (FAILED(device.presentInto(surface)))
            throw std::runtime_error("the scaling step failed");
        device.readPixels(surface, pixels);
        const double bothMs = since(start);
        start = std::chrono::steady_clock::now();
        device.readPixels(surface, pixels);
        const double readBackMs = since(start);
        if (i >= s_WarmUp) {
            both.push_back(bothMs);
            readBacks.push_back(readBackMs);
        }
    }
    surface->Release();
    area->Release();
    const double b = median(both), r = median(readBacks);
    std::printf("%-22s %8d %14.3f %14.3f %10.3f\n",
                (std::to_string(width) + " x " + std::to_string(height)).c_str(), s_Repeats, b, r, b - r);
    return {width, height, b - r, loadAverage()};
}

} // namespace

std::vector<ScaleTime> measureScaling() {
    HeadlessContext context;
    Device device(1024, 768);
    // Something in the picture, though the copy costs the same whatever it shows.
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff3366aa, 1.0f, 0);
    std::printf("%-22s %8s %14s %14s %10s\n", "drawable area", "repeats", "median ms", "readback ms",
                "scale ms");
    std::vector<ScaleTime> times;
    for (const auto& size : {std::pair<int, int>{1024, 768}, {1920, 1080}})
        times.push_back(measure(device, size.first, size.second));
    std::printf("scale ms = median of (scale + read-back) - median read-back\n");
    return times;
}
