/*
 * Compiles parsed effect source into one GL program per pass and serves the effect interface over
 * them. D3DXCreateEffect parses the text, and compileEffect fills a Compiled record with the
 * parameter table, the sampler objects and the programs; Effect wraps that record together with
 * the device. Callers look techniques and parameters up by name to get handles, and set values,
 * which are stored in the table. They draw between SetTechnique, Begin, BeginPass, EndPass and
 * End. BeginPass uploads every value, binds the textures and hands the program to the device, and
 * inside a pass each setter uploads its value at once.
 */
#include "Platform/gpu/effect/Effect.h"

#include "Platform/gpu/Device.h"
#include "Platform/gpu/effect/EffectSource.h"
#include "Platform/gpu/effect/ShaderProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace Quarn {
namespace Platform {

namespace {

/// Handles carry the effect's serial number, a kind and an index, so that a handle of
/// another (or a released) effect is refused without being followed.
enum HandleKind : std::uintptr_t { TechniqueHandle = 1, ParameterHandle = 2, ElementHandle = 3 };

// Starts at 1 and is read once per effect, so effects made one after another get different serials
// until the counter wraps; being atomic, it also gives distinct serials to effects made on
// different threads.
std::atomic<std::uint32_t> s_NextSerial{1};

// Bits 24 and up hold the serial, bits 20 to 23 the kind and the low 20 bits the index: serial 5,
// ParameterHandle and index 3 give 0x5200003.
D3DXHANDLE makeHandle(std::uint32_t serial, HandleKind kind, std::uint32_t index) {
    std::uintptr_t value = (static_cast<std::uintptr_t>(serial) << 24) |
                           (static_cast<std::uintptr_t>(kind) << 20) | (index & 0xfffffu);
    return reinterpret_cast<D3DXHANDLE>(value);
}

// Floats per element of a GLSL type. Any type not listed, int and bool included, takes one float;
// texture parameters are built without this and hold no values.
int floatsOf(const std::string& type) {
    if (type == "vec2")
        return 2;
    if (type == "vec3")
        return 3;
    if (type == "vec4")
        return 4;
    if (type == "mat4")
        return 16;
    return 1;
}

// Folds the minification and mip filters into one GL filter. Mip point takes the nearest level,
// mip linear blends two, and any other mip filter samples the base level only; linear min with
// point mip gives GL_LINEAR_MIPMAP_NEAREST.
GLint minFilter(DWORD minF, DWORD mipF) {
    bool linear = minF == D3DTEXF_LINEAR;
    if (mipF == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mipF == D3DTEXF_LINEAR)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

} // namespace

// Everything an effect owns: the values and GL objects of each parameter, sampler and pass, plus
// where the Begin/BeginPass sequence stands. activePass points into a technique's passes, which
// only compileEffect changes.
struct Effect::Compiled {
    struct Parameter {
        std::string name;
        std::string type; ///< GLSL type, or "texture"
        int floats = 0;   ///< per element
        // 0 for a single value; otherwise the number of elements.
        int arraySize = 0;
        // floats times max(1, arraySize) values, element e starting at e * floats; empty for
        // textures.
        std::vector<float> values;
        // Holds a reference taken in SetTexture, dropped when replaced or in the destructor.
        Texture* texture = nullptr;
    };
    struct Pass {
        ShaderProgram program;
        /// Per parameter, the location of each element (one for a single value).
        std::vector<std::vector<GLint>> locations;
        // Per sampler, the location of its sampler uniform in this pass's program, or -1 when the
        // program does not use it.
        std::vector<GLint> samplerLocations;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
        // False when a pass needs a shader model above 3. ValidateTechnique then reports E_FAIL,
        // but SetTechnique and Begin still accept the technique.
        bool valid = true;
    };

    std::uint32_t serial = 0;
    std::vector<Parameter> parameters;
    std::vector<EffectSource::Sampler> samplers;
    std::vector<int> samplerTexture; ///< parameter index of each sampler's texture
    // One GL sampler object per sampler, bound in uploadAll to the unit with the same index.
    std::vector<GLuint> samplerObjects;
    std::vector<Technique> techniques;
    // Index chosen by SetTechnique, 0 until then. Begin copies it into activeTechnique, which is
    // -1 outside Begin and End.
    int current = 0;
    int activeTechnique = -1;
    // The pass between BeginPass and EndPass, or null; while it is set, setters upload straight to
    // its program.
    Pass* activePass = nullptr;

    // Makes GL calls, so the device's context has to be current when an effect is destroyed.
    ~Compiled() {
        for (Parameter& p : parameters)
            if (p.texture != nullptr)
                p.texture->Release();
        for (Technique& t : techniques)
            for (Pass& p : t.passes)
                p.program.destroy();
        if (!samplerObjects.empty())
            glDeleteSamplers(static_cast<GLsizei>(samplerObjects.size()), samplerObjects.data());
    }

    /// Decodes a handle of this effect: its kind and index, or false.
    bool decode(D3DXHANDLE handle, HandleKind& kind, std::uint32_t& index) const {
        std::uintptr_t v = reinterpret_cast<std::uintptr_t>(handle);
        // Refuses a null handle and one whose serial is not this effect's. The kind is not checked
        // here, so callers compare it themselves.
        if (handle == nullptr || (v >> 24) != serial)
            return false;
        kind = static_cast<HandleKind>((v >> 20) & 0xf);
        index = static_cast<std::uint32_t>(v & 0xfffffu);
        return true;
    }

    /// The values a parameter handle addresses (its first element for a whole array).
    bool target(D3DXHANDLE handle, Parameter*& parameter, int& element) {
        HandleKind kind;
        std::uint32_t index;
        if (!decode(handle, kind, index))
            return false;
        if (kind == ParameterHandle && index < parameters.size()) {
            parameter = &parameters[index];
            element = 0;
            return true;
        }
        // An element handle keeps the parameter index from bit 12 up and the element in the low 12
        // bits: element 2 of parameter 1 is index 0x1002.
        if (kind == ElementHandle && (index >> 12) < parameters.size()) {
            parameter = &parameters[index >> 12];
            element = static_cast<int>(index & 0xfff);
            // The element must lie inside the array; a single value has only element 0.
            return element < std::max(1, parameter->arraySize);
        }
        return false;
    }

    void upload(const Parameter& p, const std::vector<GLint>& locations, int element) const {
        GLint loc = locations[static_cast<size_t>(element)];
        // -1 marks a uniform the program does not use, and such elements are skipped.
        if (loc < 0)
            return;
        // Element e starts at e * floats, the same layout the setters write.
        const float* v = &p.values[static_cast<size_t>(element * p.floats)];
        if (p.type == "mat4")
            glUniformMatrix4fv(loc, 1, GL_TRUE, v); // rows in memory: the shader computes M * v
        else if (p.type == "int" || p.type == "bool")
            glUniform1i(loc, static_cast<GLint>(v[0]));
        else if (p.floats == 2)
            glUniform2fv(loc, 1, v);
        else if (p.floats == 3)
            glUniform3fv(loc, 1, v);
        else if (p.floats == 4)
            glUniform4fv(loc, 1, v);
        else
            glUniform1fv(loc, 1, v);
    }

    // Uploads every element of every non-texture parameter. Then, for each sampler the program
    // uses, binds its texture and sampler object to the unit numbered like the sampler and points
    // the sampler uniform at that unit; a sampler with no texture gets 0.
    void uploadAll(const Pass& pass) const {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].type != "texture")
                for (int e = 0; e < std::max(1, parameters[i].arraySize); ++e)
                    upload(parameters[i], pass.locations[i], e);
        for (size_t s = 0; s < samplers.size(); ++s) {
            if (pass.samplerLocations[s] < 0)
                continue;
            const Texture* tex = parameters[static_cast<size_t>(samplerTexture[s])].texture;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
            glBindTexture(GL_TEXTURE_2D, tex != nullptr ? tex->glTexture() : 0);
            glBindSampler(static_cast<GLuint>(s), samplerObjects[s]);
            glUniform1i(pass.samplerLocations[s], static_cast<GLint>(s));
        }
        // Leaves unit 0 active, as the texture creation and upload code also does.
        glActiveTexture(GL_TEXTURE0);
    }

    /// After a setter: inside a pass the value goes to the program at once.
    void changed(size_t parameter, int element) const {
        // Outside a pass only the stored value changes; BeginPass uploads it later.
        if (activePass == nullptr)
            return;
        // glUniform writes to the current program, so the pass's program is made current first.
        glUseProgram(activePass->program.program);
        // A texture parameter can feed several samplers, so every sampler binding is redone.
        if (parameters[parameter].type == "texture")
            uploadAll(*activePass);
        else
            upload(parameters[parameter], activePass->locations[parameter], element);
    }
};

Effect::Effect(Device* device, std::unique_ptr<Compiled> compiled)
    : m_Device(device), m_Compiled(std::move(compiled)) {}

Effect::~Effect() {
    // Destroyed inside a pass, the effect tells the device to drop the program first. The Compiled
    // record and its programs are destroyed right after this body.
    if (m_Compiled->activePass != nullptr && m_Device != nullptr)
        m_Device->setEffectProgram(nullptr);
}

D3DXHANDLE Effect::GetTechniqueByName(const char* name) {
    // Exact-name linear search; a null or unknown name gives null.
    for (size_t i = 0; name != nullptr && i < m_Compiled->techniques.size(); ++i)
        if (m_Compiled->techniques[i].name == name)
            return makeHandle(m_Compiled->serial, TechniqueHandle, static_cast<std::uint32_t>(i));
    return nullptr;
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, const char* name) {
    // Only top-level parameters are found: any parent handle gives null.
    if (parent != nullptr || name == nullptr)
        return nullptr;
    for (size_t i = 0; i < m_Compiled->parameters.size(); ++i)
        if (m_Compiled->parameters[i].name == name)
            return makeHandle(m_Compiled->serial, ParameterHandle, static_cast<std::uint32_t>(i));
    return nullptr;
}

D3DXHANDLE Effect::GetParameterElement(D3DXHANDLE parameter, UINT index) {
    HandleKind kind;
    std::uint32_t p;
    if (!m_Compiled->decode(parameter, kind, p) || kind != ParameterHandle ||
        p >= m_Compiled->parameters.size())
        return nullptr;
    const Compiled::Parameter& param = m_Compiled->parameters[p];
    // Only a whole-array parameter of this effect gives element handles; a single value has none.
    if (param.arraySize == 0 || index >= static_cast<UINT>(param.arraySize))
        return nullptr;
    // Index 4 of parameter 3 gives index 0x3004 under ElementHandle.
    return makeHandle(m_Compiled->serial, ElementHandle, (p << 12) | index);
}

HRESULT Effect::ValidateTechnique(D3DXHANDLE technique) {
    HandleKind kind;
    std::uint32_t t;
    if (!m_Compiled->decode(technique, kind, t) || kind != TechniqueHandle ||
        t >= m_Compiled->techniques.size())
        return D3DERR_INVALIDCALL;
    return m_Compiled->techniques[t].valid ? D3D_OK : E_FAIL;
}

HRESULT Effect::SetTechnique(D3DXHANDLE technique) {
    HandleKind kind;
    std::uint32_t t;
    // The current technique cannot change between Begin and End.
    if (!m_Compiled->decode(technique, kind, t) || kind != TechniqueHandle ||
        t >= m_Compiled->techniques.size() || m_Compiled->activeTechnique >= 0)
        return D3DERR_INVALIDCALL;
    m_Compiled->current = static_cast<int>(t);
    return D3D_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() const {
    // Built from the current index, so it equals in value the handle GetTechniqueByName gave for
    // that technique.
    return makeHandle(m_Compiled->serial, TechniqueHandle, static_cast<std::uint32_t>(m_Compiled->current));
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, float value) {
    Compiled::Parameter* p;
    int e;
    if (!m_Compiled->target(parameter, p, e) || p->type == "texture")
        return D3DERR_INVALIDCALL;
    // Writes only the first float of the addressed element; a whole-array handle addresses element
    // 0, and the other floats of a vector or matrix keep their values.
    p->values[static_cast<size_t>(e * p->floats)] = value;
    m_Compiled->changed(static_cast<size_t>(p - m_Compiled->parameters.data()), e);
    return D3D_OK;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) {
    Compiled::Parameter* p;
    int e;
    if (value == nullptr || !m_Compiled->target(parameter, p, e) || p->type == "texture")
        return D3DERR_INVALIDCALL;
    const float v[4] = {value->x, value->y, value->z, value->w};
    // At most four floats are copied, fewer for a smaller type: a float parameter keeps only x,
    // and a mat4 only its first four values.
    std::copy(v, v + std::min(4, p->floats), p->values.begin() + e * p->floats);
    m_Compiled->changed(static_cast<size_t>(p - m_Compiled->parameters.data()), e);
    return D3D_OK;
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value) {
    Compiled::Parameter* p;
    int e;
    if (value == nullptr || !m_Compiled->target(parameter, p, e) || p->type == "texture")
        return D3DERR_INVALIDCALL;
    const float* v = &value->m[0][0];
    // D3DXMATRIX lies row by row, so the rows are stored in that order and upload passes them
    // transposed. A smaller type takes only the leading floats.
    std::copy(v, v + std::min(16, p->floats), p->values.begin() + e * p->floats);
    m_Compiled->changed(static_cast<size_t>(p - m_Compiled->parameters.data()), e);
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, Texture* texture) {
    Compiled::Parameter* p;
    int e;
    if (!m_Compiled->target(parameter, p, e) || p->type != "texture")
        return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held does not destroy it.
    if (texture != nullptr)
        texture->AddRef();
    if (p->texture != nullptr)
        p->texture->Release();
    p->texture = texture;
    // Textures have no elements, so element 0 is passed.
    m_Compiled->changed(static_cast<size_t>(p - m_Compiled->parameters.data()), 0);
    return D3D_OK;
}

HRESULT Effect::Begin(UINT* passes, DWORD flags) {
    Compiled& c = *m_Compiled;
    // Begin does not nest, and an effect with no techniques cannot begin.
    if (c.activeTechnique >= 0 || c.techniques.empty())
        return D3DERR_INVALIDCALL;
    // SetTechnique is refused until End, so the pass count reported here stays the one BeginPass
    // checks against.
    c.activeTechnique = c.current;
    if (passes != nullptr)
        *passes = static_cast<UINT>(c.techniques[static_cast<size_t>(c.current)].passes.size());
    return D3D_OK;
}

HRESULT Effect::BeginPass(UINT pass) {
    Compiled& c = *m_Compiled;
    // Needs Begin first and no open pass, with a pass index below the count Begin reported.
    if (c.activeTechnique < 0 || c.activePass != nullptr ||
        pass >= c.techniques[static_cast<size_t>(c.activeTechnique)].passes.size())
        return D3DERR_INVALIDCALL;
    c.activePass = &c.techniques[static_cast<size_t>(c.activeTechnique)].passes[pass];
    glUseProgram(c.activePass->program.program);
    c.uploadAll(*c.activePass);
    // The device gets the pass's program until EndPass or the destructor passes null.
    m_Device->setEffectProgram(&c.activePass->program);
    return D3D_OK;
}

HRESULT Effect::CommitChanges() {
    // Setters already upload inside a pass, so nothing is pending; outside a pass the call is
    // refused.
    return m_Compiled->activePass != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Effect::EndPass() {
    if (m_Compiled->activePass == nullptr)
        return D3DERR_INVALIDCALL;
    m_Compiled->activePass = nullptr;
    m_Device->setEffectProgram(nullptr);
    return D3D_OK;
}

HRESULT Effect::End() {
    // The open pass has to be ended before End.
    if (m_Compiled->activeTechnique < 0 || m_Compiled->activePass != nullptr)
        return D3DERR_INVALIDCALL;
    m_Compiled->activeTechnique = -1;
    return D3D_OK;
}

namespace {

/// Builds the parameter table, the samplers and one program per pass.
bool compileEffect(const EffectSource& source, const ProgramCache* cache, Effect::Compiled& c,
                   std::string& error) {
    // Uniform parameters come first and texture parameters after them, and a parameter's handle
    // index is its place in this order.
    for (const EffectSource::Uniform& u : source.uniforms()) {
        Effect::Compiled::Parameter p;
        p.name = u.name;
        p.type = u.type;
        p.floats = floatsOf(u.type);
        p.arraySize = u.arraySize;
        // Zeroed values for every element: a vec4 array of 8 takes 32 floats.
        p.values.assign(static_cast<size_t>(p.floats * std::max(1, u.arraySize)), 0.0f);
        c.parameters.push_back(p);
    }
    for (const std::string& t : source.textures()) {
        Effect::Compiled::Parameter p;
        p.name = t;
        p.type = "texture";
        c.parameters.push_back(p);
    }
    if (c.parameters.size() >= 4096) {
        error = "too many parameters";
        return false;
    }
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // uploadAll binds samplers to units 0 upwards by index, so there may be no more samplers than
    // texture units.
    if (static_cast<GLint>(source.samplers().size()) > units) {
        error = "more samplers than the device's " + std::to_string(units) + " texture units";
        return false;
    }
    c.samplers = source.samplers();
    for (const EffectSource::Sampler& s : c.samplers) {
        auto t =
            std::find_if(c.parameters.begin(), c.parameters.end(), [&](const Effect::Compiled::Parameter& p) {
                return p.type == "texture" && p.name == s.texture;
            });
        // Index of the texture parameter named by the sampler.
        c.samplerTexture.push_back(static_cast<int>(t - c.parameters.begin()));
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter(s.minFilter, s.mipFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            s.magFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        // Clamp becomes clamp-to-edge; every other address mode repeats.
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                            s.addressU == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                            s.addressV == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        // A shadow sampler returns the result of a less-or-equal test of the reference coordinate
        // against the stored depth, not the depth itself.
        if (s.shadow) {
            glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        c.samplerObjects.push_back(sampler);
    }
    for (const EffectSource::Technique& t : source.techniques()) {
        Effect::Compiled::Technique technique;
        technique.name = t.name;
        for (const EffectSource::Pass& p : t.passes) {
            // This device runs what shader model 3 runs; later models compile but do not validate.
            if (EffectSource::profileModel(p.vertexProfile, true) > 3 ||
                EffectSource::profileModel(p.pixelProfile, false) > 3)
                technique.valid = false;
            Effect::Compiled::Pass pass;
            std::string log;
            // Built from the stage text of the pass's entry points, with the device's program
            // cache passed along.
            if (!pass.program.build(source.vertexStage(p.vertexEntry), source.pixelStage(p.pixelEntry), log,
                                    cache)) {
                error = "technique '" + t.name + "', pass '" + p.name + "', " + log;
                // Destroys every program built so far, in earlier techniques and in earlier passes
                // of this one. The list is then cleared so the Compiled destructor finds nothing
                // to destroy.
                for (Effect::Compiled::Technique& done : c.techniques)
                    for (Effect::Compiled::Pass& d : done.passes)
                        d.program.destroy();
                for (Effect::Compiled::Pass& d : technique.passes)
                    d.program.destroy();
                c.techniques.clear();
                return false;
            }
            GLuint program = pass.program.program;
            for (const Effect::Compiled::Parameter& param : c.parameters) {
                std::vector<GLint> locations;
                // A single value has one location under its name, and an array has one per element
                // under name[e]. Texture parameters also get the single lookup but are never
                // uploaded as uniforms.
                if (param.arraySize == 0)
                    locations.push_back(glGetUniformLocation(program, param.name.c_str()));
                for (int e = 0; e < param.arraySize; ++e)
                    locations.push_back(
                        glGetUniformLocation(program, (param.name + "[" + std::to_string(e) + "]").c_str()));
                pass.locations.push_back(locations);
            }
            for (const EffectSource::Sampler& s : c.samplers)
                pass.samplerLocations.push_back(glGetUniformLocation(program, s.name.c_str()));
            technique.passes.push_back(std::move(pass));
        }
        c.techniques.push_back(std::move(technique));
    }
    return true;
}

} // namespace

HRESULT D3DXCreateEffect(Device* device, const void* source, UINT length, const void* defines,
                         EffectInclude* include, DWORD flags, void* pool, Effect** effect,
                         TextBuffer** errors) {
    // Both outputs are cleared first, so a failure leaves them null apart from any error text set
    // below.
    if (errors != nullptr)
        *errors = nullptr;
    if (effect == nullptr)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    // Defines and effect pools are refused outright, with a short reason in errors.
    if (device == nullptr || source == nullptr || defines != nullptr || pool != nullptr) {
        if (errors != nullptr)
            *errors = new TextBuffer(device == nullptr ? "no graphics device" : "unsupported arguments");
        return D3DERR_INVALIDCALL;
    }
    // Exactly length bytes are taken, so the source needs no terminating zero.
    std::string text(static_cast<const char*>(source), length);
    EffectSource::IncludeFunction includeFunction;
    if (include != nullptr)
        includeFunction = [include](const std::string& name, bool system, std::string& out,
                                    std::string& why) {
            const void* data = nullptr;
            UINT bytes = 0;
            if (FAILED(include->Open(system ? D3DXINC_SYSTEM : D3DXINC_LOCAL, name.c_str(), nullptr, &data,
                                     &bytes))) {
                why = "the include handler refused it";
                return false;
            }
            out.assign(static_cast<const char*>(data), bytes);
            include->Close(data);
            return true;
        };
    EffectSource parsed;
    std::string error;
    std::unique_ptr<Effect::Compiled> compiled(new Effect::Compiled);
    // Kept to 24 bits; every handle of this effect carries it and decode compares it.
    compiled->serial = s_NextSerial++ & 0xffffffu;
    // Parse and compile errors come back as text with E_FAIL, and the partly built Compiled record
    // is freed by its unique_ptr.
    if (!parsed.parse(text, includeFunction, error) ||
        !compileEffect(parsed, device->programCache(), *compiled, error)) {
        if (errors != nullptr)
            *errors = new TextBuffer(error);
        return E_FAIL;
    }
    *effect = new Effect(device, std::move(compiled));
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn
