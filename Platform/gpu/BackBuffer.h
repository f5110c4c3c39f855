#pragma once

#include "Platform/gpu/DeviceTypes.h"
#include "Platform/gpu/LetterboxCopy.h"

#include <cstdint>
#include <vector>

namespace Quarn {
namespace Platform {

class ProgramCache;
class Surface;

/// Internal to the device: the back buffer (A8R8G8B8) and its depth buffer (D24S8), and the
/// window's presentation. At the window's size, with a window framebuffer like them, they are
/// the window's own framebuffer and frames are drawn straight into it; otherwise they are
/// drawn off screen and presenting copies the picture into the window, scaled with black bars.
/// Read back, the picture comes top row first either way. Also keeps the clip-space origin:
/// normalised y = +1 is the top row of every picture, wherever its row 0 lies.
class BackBuffer {
public:
    /// Both buffers of width x height (their storage comes when first needed), the framebuffer
    /// that reads pictures back, and the scaled copy's program (taken from `programs` when
    /// kept there). Throws Fatal when that program cannot be built.
    BackBuffer(UINT width, UINT height, const ProgramCache* programs);
    /// Lets both buffers go and deletes the GL objects.
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    UINT width() const { return m_Width; }
    UINT height() const { return m_Height; }
    /// The back buffer and its depth buffer as the surfaces render targets bind.
    Surface* colour() const { return m_Colour; }
    Surface* depth() const { return m_Depth; }

    /// See Device::useWindow; true when frames go somewhere else from now on.
    bool useWindow(int drawableWidth, int drawableHeight);
    /// True while the buffers are the window's framebuffer.
    bool intoWindow() const { return m_IntoWindow; }
    /// Gives the buffers their own storage the first time they are drawn into, read or copied
    /// off screen: while frames are drawn into the window they are never used, and the software
    /// rasteriser's 6 MB for them would only sit in memory.
    void storeOwnBuffers();
    /// Draws from here on go into the window's framebuffer (bottom row first) or into any other
    /// (top row first).
    void useClipOrigin(bool window);

    /// See Device::readPixels.
    HRESULT readPixels(Surface* surface, std::vector<std::uint8_t>& rgba);
    /// See Device::presentToWindow; false when the frame was drawn into the window, which
    /// leaves nothing to do.
    bool presentToWindow(int drawableWidth, int drawableHeight);
    /// See Device::presentInto.
    HRESULT presentInto(Surface* target);

private:
    /// Whether the window's framebuffer has buffers like these (asked once).
    bool windowFramebufferFits();
    /// The window's picture, turned top row first.
    HRESULT readWindow(std::vector<std::uint8_t>& rgba);
    /// The window's picture into the back buffer's own storage, for a scaled copy of it.
    void copyWindowToBackBuffer();
    /// Binds the reading framebuffer with the back buffer as its colour attachment 0.
    void readFromBackBuffer();
    /// The back buffer as the letterbox copy reads it.
    LetterboxCopy::Picture picture() const;

    UINT m_Width = 0, m_Height = 0;
    Surface* m_Colour = nullptr;
    Surface* m_Depth = nullptr;
    /// Whether the buffers' own storage exists (see storeOwnBuffers).
    bool m_OwnBuffersStored = false;
    bool m_IntoWindow = false;
    /// Whether the window's framebuffer has buffers like these (-1: not asked yet).
    int m_WindowFits = -1;
    bool m_WindowClipOrigin = false;
    unsigned m_ReadFramebuffer = 0;
    LetterboxCopy m_Letterbox;
};

} // namespace Platform
} // namespace Quarn
