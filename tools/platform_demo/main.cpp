// A window with a small shadowed box scene drawn through the platform layer.
//   platform_demo [frames [screenshot.png [echo]]]
// Quits by itself after the given number of frames (0: runs until Esc) and can keep the last
// frame as a PNG, after checking that the sky has the clear colour and the floating crate
// casts a shadow. With "echo", every key, raw key and mouse button event the shell delivers
// is printed.

#include "Image/Image_generic.h"
#include "System/Fatal.h"
#include "UIHelpers/SimpleUI.h"
#include "tools/platform_demo/DemoScene.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Quarn::UIHelpers::SimpleUI;

namespace {

std::unique_ptr<Quarn::Demo::DemoScene> s_Scene;
int s_FramesLeft = 0;
bool s_Stopping = false;
std::string s_Screenshot;
int s_Result = 0;

int brightness(const std::vector<std::uint8_t>& rgba, unsigned width, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
    return p[0] + p[1] + p[2];
}

/// Keeps the frame as a PNG and checks what must be seen in it.
void keepFrame() {
    Quarn::Platform::Device& device = *QUARN_DIRECT3D_DEVICE;
    const unsigned w = device.backBufferWidth(), h = device.backBufferHeight();
    std::vector<std::uint8_t> rgba;
    if (Quarn::Platform::FAILED(device.readBackBuffer(rgba)))
        throw Quarn::Errors::Fatal("platform_demo - cannot read the back buffer");
    Quarn::Image::ImageRGB picture(static_cast<int>(w), static_cast<int>(h));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                picture.pixel(static_cast<int>(x), static_cast<int>(y)).m_Data[c] = rgba[(y * w + x) * 4 + c];
    Quarn::Image::saveImage(s_Screenshot, picture);
    std::printf("platform_demo: screenshot %s (%ux%u)\n", s_Screenshot.c_str(), w, h);

    const std::uint8_t* sky = &rgba[0];
    int sx, sy, lx, ly;
    s_Scene->project(Quarn::Demo::DemoScene::shadowedGroundPoint(), sx, sy);
    s_Scene->project(Quarn::Demo::DemoScene::litGroundPoint(), lx, ly);
    int shadow = brightness(rgba, w, sx, sy), lit = brightness(rgba, w, lx, ly);
    std::printf("platform_demo: sky (%d, %d, %d), shadow at (%d, %d) %d, lit ground at (%d, %d) %d\n", sky[0],
                sky[1], sky[2], sx, sy, shadow, lx, ly, lit);
    if (sky[0] != 51 || sky[1] != 51 || sky[2] != 255) {
        std::printf("platform_demo: the sky is not the clear colour (51, 51, 255)\n");
        s_Result = 1;
    }
    if (!(shadow * 10 < lit * 6)) {
        std::printf("platform_demo: the floating crate casts no shadow\n");
        s_Result = 1;
    }
}

void onRender() {
    s_Scene->render();
    if (s_FramesLeft > 0 && --s_FramesLeft == 0 && !s_Stopping) {
        s_Stopping = true;
        if (!s_Screenshot.empty())
            keepFrame();
        SimpleUI::quit();
    }
}

} // namespace

void echoInput() {
    SimpleUI::callbacks().onKeyPressed = [](unsigned char key) {
        std::printf("key down %d\n", key);
        std::fflush(stdout);
    };
    SimpleUI::callbacks().onKeyUnpressed = [](unsigned char key) {
        std::printf("key up %d\n", key);
        std::fflush(stdout);
    };
    SimpleUI::callbacks().onScanCodePressed = [](unsigned char code) {
        std::printf("scan down %d\n", code);
        std::fflush(stdout);
    };
    SimpleUI::callbacks().onScanCodeUnpressed = [](unsigned char code) {
        std::printf("scan up %d\n", code);
        std::fflush(stdout);
    };
    SimpleUI::callbacks().onMouseButtonPressed = [](int x, int y, int button, int flags) {
        std::printf("button %d flags %d at %d %d\n", button, flags, x, y);
        std::fflush(stdout);
    };
}

int main(int argc, char** argv) {
    s_FramesLeft = argc > 1 ? std::atoi(argv[1]) : 0;
    s_Screenshot = argc > 2 ? argv[2] : "";
    if (argc > 3 && std::string(argv[3]) == "echo")
        echoInput();
    try {
        SimpleUI::callbacks().onRender = onRender;
        SimpleUI::callbacks().onAnimate = [](double, float elapsed) { s_Scene->animate(elapsed); };
        SimpleUI::init(800, 600);
        s_Scene.reset(new Quarn::Demo::DemoScene(SimpleUI::backBufferWidth(), SimpleUI::backBufferHeight()));
        SimpleUI::mainLoop();
        s_Scene.reset();
        SimpleUI::shutdown();
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.message());
        return 2;
    }
    return s_Result;
}
