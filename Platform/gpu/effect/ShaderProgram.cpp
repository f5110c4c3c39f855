#include "Platform/gpu/effect/ShaderProgram.h"

#include "Platform/gpu/effect/ProgramCache.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, &log[0])
            : glGetShaderInfoLog(object, length, nullptr, &log[0]);
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    return log;
}

GLuint compile(GLenum stage, const std::string& text, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

void ShaderProgram::locate(unsigned p) {
    program = p;
    alphaFunc = glGetUniformLocation(p, "quarn_AlphaFunc");
    alphaRef = glGetUniformLocation(p, "quarn_AlphaRef");
}

bool ShaderProgram::build(const std::string& vertexText, const std::string& pixelText, std::string& log,
                          const ProgramCache* cache) {
    if (cache != nullptr) {
        if (const GLuint cached = cache->load(vertexText, pixelText)) {
            locate(cached);
            return true;
        }
    }
    std::string stageLog;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexText, stageLog);
    if (vs == 0) {
        log = "vertex stage: " + stageLog;
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, pixelText, stageLog);
    if (fs == 0) {
        glDeleteShader(vs);
        log = "pixel stage: " + stageLog;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindFragDataLocation(p, 0, "quarn_FragColor");
    if (cache != nullptr)
        glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    // A shader still attached is only marked for deletion and keeps its compiled form (some
    // megabytes for the fixed-function program) for as long as the program lives; detached,
    // it goes now. The linked program needs neither.
    glDetachShader(p, vs);
    glDetachShader(p, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = "link: " + infoLog(p, true);
        glDeleteProgram(p);
        return false;
    }
    if (cache != nullptr) {
        // The program as the driver reloads it holds only what drawing needs, not what the
        // compiler and linker kept of their work: in a first run, use the one made again
        // from what the cache kept.
        if (const GLuint reloaded = cache->store(p, vertexText, pixelText)) {
            glDeleteProgram(p);
            p = reloaded;
        }
    }
    locate(p);
    return true;
}

void ShaderProgram::destroy() {
    if (program != 0)
        glDeleteProgram(program);
    program = 0;
}

} // namespace Platform
} // namespace Quarn
