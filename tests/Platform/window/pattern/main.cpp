// A window that shows a known picture (see PatternScene) through the application framework,
// for the tests that look at it on screen at the back buffer's size and at others.
//   window_pattern
// Prints the picture's probes first ("probe X Y R G B what", back-buffer pixels), then a line
// whenever the frames start being drawn into another place ("frame N: into the window" or
// "frame N: off screen"). The key r reads the next frame back through the device (directly,
// and copied into a render target of its size) and prints
// "read-back: upright (into the window)" (or off screen), or "read-back: wrong: ..." naming
// what is wrong. An error the GL driver recorded since the last frame (its drawing,
// presenting and swap included) is printed as "GL error 0x... before frame N". Esc closes the
// window.

#include "Platform/window/Application.h"
#include "System/Fatal.h"
#include "tests/Platform/window/pattern/PatternScene.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace Quarn::Platform;
using QuarnTest::PatternScene;

namespace {

std::unique_ptr<PatternScene> s_Scene;
bool s_ReadBack = false;
long s_Frame = 0;
int s_Place = -1; // 1: into the window, 0: off screen, -1: no frame yet

const char* place(bool intoWindow) {
    return intoWindow ? "into the window" : "off screen";
}

/// What is wrong with the back buffer read back directly, and with its copy into a render
/// target of its size (the way tools show it off screen); empty when both are right.
std::string readBack(Device& device) {
    std::vector<std::uint8_t> rgba;
    if (FAILED(device.readBackBuffer(rgba)))
        return "the read-back failed";
    std::string wrong = PatternScene::check(rgba);
    if (!wrong.empty())
        return "read directly: " + wrong;
    Texture* texture = nullptr;
    Surface* copy = nullptr;
    if (FAILED(device.CreateTexture(PatternScene::s_Width, PatternScene::s_Height, 1, D3DUSAGE_RENDERTARGET,
                                    D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)) ||
        FAILED(texture->GetSurfaceLevel(0, &copy)))
        throw Quarn::Errors::Fatal("window_pattern - cannot make a render target for the copy");
    if (FAILED(device.presentInto(copy)) || FAILED(device.readPixels(copy, rgba)))
        wrong = "the copy into a render target failed";
    else if (!(wrong = PatternScene::check(rgba)).empty())
        wrong = "copied into a render target: " + wrong;
    copy->Release();
    texture->Release();
    return wrong;
}

void frame(Device& device) {
    ++s_Frame;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::printf("GL error 0x%04x before frame %ld\n", error, s_Frame);
    if (static_cast<int>(device.drawsIntoWindow()) != s_Place) {
        s_Place = device.drawsIntoWindow() ? 1 : 0;
        std::printf("frame %ld: %s\n", s_Frame, place(device.drawsIntoWindow()));
    }
    if (FAILED(device.BeginScene()))
        throw Quarn::Errors::Fatal("window_pattern - BeginScene failed");
    s_Scene->draw();
    if (FAILED(device.EndScene()))
        throw Quarn::Errors::Fatal("window_pattern - EndScene failed");
    if (s_ReadBack) {
        s_ReadBack = false;
        const std::string wrong = readBack(device);
        if (wrong.empty())
            std::printf("read-back: upright (%s)\n", place(device.drawsIntoWindow()));
        else
            std::printf("read-back: wrong: %s\n", wrong.c_str());
    }
    std::fflush(stdout);
}

} // namespace

int main() {
    try {
        for (const PatternScene::Probe& p : PatternScene::probes())
            std::printf("probe %d %d %d %d %d %s\n", p.x, p.y, p.r, p.g, p.b, p.what);
        Application& app = Application::instance();
        app.init("");
        app.setDeviceCallbacks([](Device& device, UINT, UINT) { s_Scene.reset(new PatternScene(device)); },
                               {}, {}, [] { s_Scene.reset(); });
        app.setFrameRenderCallback(frame);
        app.setKeyboardCallback([](unsigned char key, bool down) {
            if (key == 'r' && down)
                s_ReadBack = true;
        });
        app.createWindow("Tumblewreck window pattern");
        app.createDevice(true, PatternScene::s_Width, PatternScene::s_Height);
        app.mainLoop();
        app.shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
