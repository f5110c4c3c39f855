#pragma once

#include <memory>

namespace Quarn {
namespace Platform {

/// A plain window of a given size with an OpenGL 3.3 core context current on it (asked for as
/// the game's window is), for tools that time presenting as the game's window does it: a
/// Device made while it is current draws into the window at the back buffer's size
/// (Device::useWindow) or presents into the window's drawable (Device::presentToWindow),
/// finish waits until that drawing is done, and swap hands the frame to the display. Needs a
/// display.
class PresentWindow {
public:
    /// Opens a width x height window at the screen's top-left corner, without vsync, and
    /// makes its context current. Throws Fatal "PresentWindow - ..." naming the step that
    /// failed (no display, no window, no context).
    PresentWindow(int width, int height);
    /// Closes the window and its context (destroy the devices made on it first).
    ~PresentWindow();
    PresentWindow(const PresentWindow&) = delete;
    PresentWindow& operator=(const PresentWindow&) = delete;

    /// The drawable area in pixels (the window system may have given another size).
    int drawableWidth() const;
    int drawableHeight() const;
    /// Waits until every GL command given so far has been carried out.
    void finish();
    /// Shows the frame drawn into the back buffer: with a software renderer, the copy of
    /// its pixels to the display.
    void swap();

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Platform
} // namespace Quarn
