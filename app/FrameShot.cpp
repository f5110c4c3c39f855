/*
 * Keeps one frame-shot request from the environment in file-level state. readFrameShotRequest
 * parses it into a frame number and an absolute file. holdShotFrame passes the number to a replay
 * watch, and frameDrawn saves that frame's back buffer once. Until readFrameShotRequest finds the
 * variable, nothing is wanted and the other two do nothing.
 */
#include "app/FrameShot.h"

#include "Image/Image.h"
#include "Platform/gpu/Device.h"
#include "System/Fatal.h"
#include "UIHelpers/SimpleUI.h"
#include "game/ReplayWatch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const s_Variable = "TUMBLEWRECK_SHOT_FRAME";
constexpr std::int64_t s_NoFrame = -1;

std::int64_t s_Wanted = s_NoFrame;
std::string s_File; ///< absolute, named from the folder the game was started in
bool s_Saved = false;

/// The frame number of "K:FILE", digits only.
std::int64_t frameNumberOf(const std::string& digits, const char* value) {
    // Nine digits at most keeps stoll in range, and refusing signs means -1, the no-frame value,
    // can never be asked for.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw Quarn::Errors::Fatal("%s: expected FRAME:FILE with FRAME a frame number from 0, got \"%s\"",
                                   s_Variable, value);
    return std::stoll(digits);
}

} // namespace

void readFrameShotRequest() {
    const char* value = std::getenv(s_Variable);
    if (value == nullptr)
        return;
    const std::string text = value;
    const std::size_t colon = text.find(':');
    // A value without a colon, or ending at it, names no file to save to.
    if (colon == std::string::npos || colon + 1 == text.size())
        throw Quarn::Errors::Fatal("%s: expected FRAME:FILE, got \"%s\"", s_Variable, value);
    s_Wanted = frameNumberOf(text.substr(0, colon), value);
    s_File = std::filesystem::absolute(text.substr(colon + 1)).string();
}

void holdShotFrame(ReplayWatch& watch) {
    if (s_Wanted != s_NoFrame)
        watch.holdFrame(s_Wanted);
}

void frameDrawn(std::int64_t number) {
    // The last test matters: a frame of no run can arrive as -1, which equals s_NoFrame when
    // nothing was asked for.
    if (s_Saved || number != s_Wanted || s_Wanted == s_NoFrame)
        return;
    // Once, even when it fails: a picture that cannot be saved now will not be later either.
    s_Saved = true;
    Quarn::Platform::Device* device = Quarn::UIHelpers::SimpleUI::device();
    std::vector<std::uint8_t> rgba;
    // A missing device or a failed read is reported and the frame counts as saved.
    if (device == nullptr || Quarn::Platform::FAILED(device->readBackBuffer(rgba))) {
        std::fprintf(stderr, "%s: cannot read frame %lld back for %s\n", s_Variable,
                     static_cast<long long>(number), s_File.c_str());
        return;
    }
    // A save error is printed and swallowed, so the game goes on.
    try {
        Quarn::Image::saveRgbaPixels(s_File, rgba, static_cast<int>(device->backBufferWidth()),
                                     static_cast<int>(device->backBufferHeight()));
        std::fprintf(stderr, "Frame %lld saved: %s\n", static_cast<long long>(number), s_File.c_str());
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s: %s\n", s_Variable, e.message());
    }
    std::fflush(stderr);
}
