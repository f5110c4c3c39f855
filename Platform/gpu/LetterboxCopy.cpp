#include "Platform/gpu/LetterboxCopy.h"

#include "Platform/gpu/Letterbox.h"
#include "Platform/gpu/effect/ShaderProgram.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

namespace {

// One rectangle over the viewport from four strip vertices, texture coordinates (0, 0) at
// the picture's top-left. The device's clip control puts y = +1 on the viewport's first row
// in memory, so `upsideDown` = -1 keeps the top there and +1 sends it to the last row.
// The coordinates are interpolated with perspective (w is 1 everywhere, so the values are the
// same as without): the software rasteriser's fast path for textured rectangles takes only
// such shaders, a plain texture read of an interpolated coordinate.
const char* const s_VertexText = R"(#version 330 core
uniform float upsideDown;
out vec2 pictureAt;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    pictureAt = corner;
    gl_Position = vec4(corner.x * 2.0 - 1.0, (corner.y * 2.0 - 1.0) * upsideDown, 0.0, 1.0);
}
)";

const char* const s_PixelText = R"(#version 330 core
uniform sampler2D picture;
in vec2 pictureAt;
out vec4 quarn_FragColor;
void main() {
    quarn_FragColor = texture(picture, pictureAt);
}
)";

} // namespace

bool LetterboxCopy::build(std::string& log, const ProgramCache* cache) {
    ShaderProgram program;
    if (!program.build(s_VertexText, s_PixelText, log, cache))
        return false;
    m_Program = program.program;
    m_UpsideDown = glGetUniformLocation(m_Program, "upsideDown");
    glGenVertexArrays(1, &m_VertexArray);
    // Clamped at the edges: a linear read at the picture's border must not wrap round to
    // the opposite side.
    glGenSamplers(1, &m_Sampler);
    glSamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void LetterboxCopy::destroy() {
    if (m_Program != 0) {
        glDeleteProgram(m_Program);
        glDeleteVertexArrays(1, &m_VertexArray);
        glDeleteSamplers(1, &m_Sampler);
    }
    if (m_Stage.texture != 0) {
        glDeleteFramebuffers(1, &m_Stage.framebuffer);
        glDeleteTextures(1, &m_Stage.texture);
    }
    m_Program = m_VertexArray = m_Sampler = 0;
    m_Stage = Stage();
}

void LetterboxCopy::copy(const Picture& picture, unsigned drawFramebuffer, int targetWidth, int targetHeight,
                         bool bottomRowFirst) {
    const Letterbox box(picture.width, picture.height, targetWidth, targetHeight);
    const bool scaled = !box.empty() && (box.width() != picture.width || box.height() != picture.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (drawFramebuffer == 0 && scaled) {
        copyThroughStage(picture, drawFramebuffer, targetWidth, targetHeight);
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Only the bars need the black, but one clear of the whole target costs no more than
    // clearing the bars alone (measured) and leaves nothing of an earlier, differently shaped
    // frame behind. Whatever channels the last draw wrote, the copy writes them all.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!box.empty()) {
        // Rows counted from the target's first row in memory.
        const int y = bottomRowFirst ? targetHeight - box.y() - box.height() : box.y();
        if (box.width() == picture.width && box.height() == picture.height) {
            // 1:1 is an exact copy of every pixel: a memory copy off screen; into a window, whose
            // rows run bottom up and which has no alpha, the software rasteriser draws it.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.readFramebuffer);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            const int top = bottomRowFirst ? y + box.height() : y;
            const int bottom = bottomRowFirst ? y : y + box.height();
            glBlitFramebuffer(0, 0, picture.width, picture.height, box.x(), top, box.x() + box.width(),
                              bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
            // Nearest at whole multiples keeps every pixel sharp; linear at any other scale,
            // where nearest would make pixels of uneven sizes that shimmer as the picture moves.
            drawScaled(picture, box.x(), y, box.width(), box.height(), box.wholeMultiple(), bottomRowFirst);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void LetterboxCopy::copyThroughStage(const Picture& picture, unsigned drawFramebuffer, int targetWidth,
                                     int targetHeight) {
    const Letterbox box(picture.width, picture.height, targetWidth, targetHeight);
    const bool made = sizeStage(targetWidth, targetHeight);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Stage.framebuffer);
    // The draw covers the picture's rectangle whole, so the bars need black only where the
    // picture was not before.
    if (made || box.x() != m_Stage.boxX || box.y() != m_Stage.boxY || box.width() != m_Stage.boxWidth ||
        box.height() != m_Stage.boxHeight) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_Stage.boxX = box.x();
        m_Stage.boxY = box.y();
        m_Stage.boxWidth = box.width();
        m_Stage.boxHeight = box.height();
    }
    drawScaled(picture, box.x(), box.y(), box.width(), box.height(), box.wholeMultiple(), false);
    // The stage keeps the top row first, as the window's memory does (its bottom-up rows are
    // a matter of addressing): turned round in these coordinates the copy is row for row, a
    // plain memory copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Stage.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, targetHeight, targetWidth, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool LetterboxCopy::sizeStage(int width, int height) {
    if (m_Stage.texture != 0 && m_Stage.width == width && m_Stage.height == height)
        return false;
    if (m_Stage.texture == 0) {
        glGenTextures(1, &m_Stage.texture);
        glGenFramebuffers(1, &m_Stage.framebuffer);
    }
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, m_Stage.texture);
    // An unsized format given blue-first bytes is stored blue first, as the window is.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Stage.framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Stage.texture, 0);
    m_Stage.width = width;
    m_Stage.height = height;
    return true;
}

void LetterboxCopy::drawScaled(const Picture& picture, int x, int y, int width, int height, bool nearest,
                               bool bottomRowFirst) {
    GLint program = 0, vertexArray = 0, texture = 0, sampler = 0, unit = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);

    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(m_Sampler, GL_TEXTURE_MAG_FILTER, filter);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(x, y, width, height);
    glUseProgram(m_Program);
    glUniform1f(m_UpsideDown, bottomRowFirst ? 1.0f : -1.0f);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glBindSampler(0, m_Sampler);
    glBindVertexArray(m_VertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glBindSampler(0, static_cast<GLuint>(sampler));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(unit));
    glUseProgram(static_cast<GLuint>(program));
}

} // namespace Platform
} // namespace Quarn
