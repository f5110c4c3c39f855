#pragma once

#include <string>

namespace Quarn {
namespace Platform {

class ProgramCache;

/// A linked GL program as the device uses it: the program name and the locations of the
/// alpha-test uniforms every program of this layer carries (see EffectSource::pixelStage).
struct ShaderProgram {
    unsigned program = 0;
    int alphaFunc = -1;
    int alphaRef = -1;

    /// Compiles and links a program from the two stage texts. On failure returns false with
    /// the GL compiler's or linker's log in `log` (prefixed with the stage) and leaves
    /// nothing allocated. With a cache, a program kept there is taken instead, and a program
    /// built is kept there. Needs a current GL context.
    bool build(const std::string& vertexText, const std::string& pixelText, std::string& log,
               const ProgramCache* cache = nullptr);
    /// Deletes the program.
    void destroy();

private:
    /// Takes the linked program `p` and looks up its alpha-test uniforms.
    void locate(unsigned p);
};

} // namespace Platform
} // namespace Quarn
