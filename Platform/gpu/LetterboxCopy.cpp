#include "Platform/gpu/LetterboxCopy.h"

#include "Platform/gpu/Letterbox.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

void copyLetterboxed(unsigned readFramebuffer, int pictureWidth, int pictureHeight, unsigned drawFramebuffer,
                     int targetWidth, int targetHeight, bool bottomRowFirst) {
    const Letterbox box(pictureWidth, pictureHeight, targetWidth, targetHeight);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Only the bars need the black, but one clear of the whole target is cheaper than four
    // small ones and leaves nothing of an earlier, differently shaped frame behind.
    // Whatever channels the last draw wrote, the copy writes them all.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!box.empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        int top = box.y(), bottom = box.y() + box.height();
        if (bottomRowFirst) {
            top = targetHeight - box.y();
            bottom = targetHeight - box.y() - box.height();
        }
        // Nearest at whole multiples keeps every pixel sharp (1:1 is an exact copy); linear
        // at any other scale, where nearest would make pixels of uneven sizes that shimmer
        // as the picture moves.
        glBlitFramebuffer(0, 0, pictureWidth, pictureHeight, box.x(), top, box.x() + box.width(), bottom,
                          GL_COLOR_BUFFER_BIT, box.wholeMultiple() ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace Platform
} // namespace Quarn
