/*
 * Turns effect source text into two GLSL 3.30 stage texts, one for the vertex stage and one for
 * the pixel stage, and collects the techniques, passes, uniforms, textures, samplers and int
 * constants it declares. parse first resets all state and expands #include lines. It then cuts the
 * expanded text into top-level items and hands each one to handleItem, which copies it, rewrites
 * it, or replaces it by blank lines. Every rewrite keeps the item's line ends, so a line in either
 * stage text matches the same line of the expanded source. Function definitions are recorded with
 * their offsets in each stage text, and vertexStage and pixelStage use these to blank the other
 * stage's entry points and wrap the chosen entry in a main.
 */
#include "Platform/gpu/effect/EffectSource.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace Quarn {
namespace Platform {

namespace {

bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int lineOf(const std::string& text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

/// Tokens of a comment-free item: identifiers, numbers and single punctuation characters.
std::vector<std::string> tokenize(const std::string& s) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (isIdentChar(c)) {
            size_t j = i;
            // Dots continue a token, so "0.5" and "Pos.xy" each stay one token, while "-1" gives
            // "-" and "1".
            while (j < s.size() && (isIdentChar(s[j]) || s[j] == '.'))
                ++j;
            tokens.push_back(s.substr(i, j - i));
            i = j;
        } else {
            tokens.push_back(std::string(1, c));
            ++i;
        }
    }
    return tokens;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// Replaces every character but line ends by a space, so that line numbers stay.
std::string blanked(const std::string& s) {
    // Used for comments and skipped gaps, so they never reach GLSL while the line count stays.
    std::string out(s);
    for (char& c : out)
        if (c != '\n')
            c = ' ';
    return out;
}

/// `replacement` followed by the original's line ends, so that later lines keep their numbers.
std::string replaced(const std::string& original, const std::string& replacement) {
    // For example, an original spanning three line ends with replacement "x;" gives "x;\n\n\n".
    return replacement +
           std::string(static_cast<size_t>(std::count(original.begin(), original.end(), '\n')), '\n');
}

const char* const s_AlphaTest = "uniform int quarn_AlphaFunc;\n"
                                "uniform float quarn_AlphaRef;\n"
                                "bool quarn_alphaPasses(float alpha) {\n"
                                "    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
                                "    switch (quarn_AlphaFunc) {\n"
                                "    case 1: return false;\n"
                                "    case 2: return a < quarn_AlphaRef;\n"
                                "    case 3: return a == quarn_AlphaRef;\n"
                                "    case 4: return a <= quarn_AlphaRef;\n"
                                "    case 5: return a > quarn_AlphaRef;\n"
                                "    case 6: return a != quarn_AlphaRef;\n"
                                "    case 7: return a >= quarn_AlphaRef;\n"
                                "    default: return true;\n"
                                "    }\n"
                                "}\n";

} // namespace

/// One top-level declaration or definition of the source: its range, and its text with
/// comments turned into spaces.
struct EffectSource::Item {
    // Offset of the item's first character in the expanded text.
    size_t begin = 0;
    // One past the item's last character, that is, just past its ';' or closing '}'.
    size_t end = 0;
    // Comments are replaced by spaces and line ends are kept, so this has the same length and line
    // count as the item's range.
    std::string clean;
    // Tokens of `clean`, so words inside comments never become tokens.
    std::vector<std::string> tokens;
};

int EffectSource::attributeSlot(const std::string& semantic) {
    // The index is the vertex input location. A bare TEXCOORD maps to 2, the same slot as
    // TEXCOORD2.
    static const char* const s_Semantics[] = {"POSITION", "NORMAL", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2"};
    for (int i = 0; i < 5; ++i)
        if (semantic == s_Semantics[i])
            return i;
    if (semantic == "TEXCOORD")
        return 2;
    return -1;
}

// Checks only the prefix, one digit and the '_' after it, and returns that digit. "vs_2_0" gives
// 2, "ps_3_0" asked as a vertex profile gives -1, and "vs_4_0" gives 4; nothing here limits the
// range.
int EffectSource::profileModel(const std::string& profile, bool vertex) {
    const std::string prefix = vertex ? "vs_" : "ps_";
    if (profile.size() < 6 || profile.compare(0, 3, prefix) != 0 ||
        !std::isdigit(static_cast<unsigned char>(profile[3])) || profile[4] != '_')
        return -1;
    return profile[3] - '0';
}

// Rebuilds the text line by line into `out`, putting an included text in place of its directive
// line. Lines after an include therefore move by the included line count minus one, and later line
// numbers refer to this expanded text.
bool EffectSource::expandIncludes(const std::string& text, const IncludeFunction& include, std::string& out,
                                  std::string& error, int depth) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool first = true;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Each line except the first is preceded by '\n'. A recursive call's first line therefore
        // lands exactly where the directive line would have gone.
        if (!first)
            out += '\n';
        first = false;
        size_t p = line.find_first_not_of(" \t");
        // `word` is the first non-blank after a leading '#', so "#  include" also counts as a
        // directive.
        size_t word = p == std::string::npos || line[p] != '#' ? std::string::npos
                                                               : line.find_first_not_of(" \t", p + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) {
            out += line;
            continue;
        }
        // The name lies between quotes or angle brackets, and the closing character follows the
        // opening one. Angle brackets set the system flag passed to the handler.
        size_t open = line.find_first_of("\"<", p);
        char close = open == std::string::npos ? '\0' : (line[open] == '"' ? '"' : '>');
        size_t end = open == std::string::npos ? std::string::npos : line.find(close, open + 1);
        if (end == std::string::npos) {
            error = "line " + std::to_string(lineNumber) + ": malformed #include";
            return false;
        }
        if (!include) {
            error = "line " + std::to_string(lineNumber) + ": #include without an include handler";
            return false;
        }
        // Only texts at depths 0 to 8 may include, so an included text at depth 9 fails if it has
        // an #include of its own.
        if (depth > 8) {
            error = "line " + std::to_string(lineNumber) + ": includes nested too deeply";
            return false;
        }
        std::string name = line.substr(open + 1, end - open - 1), included, why;
        if (!include(name, close == '>', included, why)) {
            error = "line " + std::to_string(lineNumber) + ": cannot include '" + name + "'" +
                    (why.empty() ? std::string() : ": " + why);
            return false;
        }
        if (!expandIncludes(included, include, out, error, depth + 1))
            return false;
    }
    return true;
}

bool EffectSource::parse(const std::string& text, const IncludeFunction& include, std::string& error) {
    *this = EffectSource();
    if (!expandIncludes(text, include, m_Text, error, 0))
        return false;
    const std::string& s = m_Text;
    size_t i = 0;
    while (i < s.size()) {
        // Skip blanks and comments between items, copying them through.
        size_t start = i;
        while (i < s.size()) {
            if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (s.compare(i, 2, "//") == 0) {
                i = s.find('\n', i);
                i = i == std::string::npos ? s.size() : i;
            } else if (s.compare(i, 2, "/*") == 0) {
                size_t e = s.find("*/", i + 2);
                i = e == std::string::npos ? s.size() : e + 2;
            } else {
                break;
            }
        }
        // Blanks and comments between items go to both stages as spaces, keeping their line ends.
        std::string gap = blanked(s.substr(start, i - start));
        m_Vertex += gap;
        m_Pixel += gap;
        if (i >= s.size())
            break;

        Item item;
        item.begin = i;
        // A preprocessor line reaches both stages without being parsed.
        if (s[i] == '#') {
            // A preprocessor line (with continuations) is kept as it is for both stages.
            size_t e = i;
            do {
                e = s.find('\n', e + 1);
            } while (e != std::string::npos && s[e - 1] == '\\');
            item.end = e == std::string::npos ? s.size() : e;
            m_Vertex += s.substr(item.begin, item.end - item.begin);
            m_Pixel += s.substr(item.begin, item.end - item.begin);
            i = item.end;
            continue;
        }
        // `depth` counts braces. A '=' at depth 0 marks an initialiser such as `sampler_state {
        // ... }`, and that item, like a struct, ends only at its ';' rather than at its closing
        // brace. Functions and techniques end at the '}' that returns to depth 0.
        int depth = 0;
        bool assignment = false, isStruct = false, done = false;
        while (i < s.size() && !done) {
            char c = s[i];
            if (s.compare(i, 2, "//") == 0) {
                size_t e = s.find('\n', i);
                e = e == std::string::npos ? s.size() : e;
                item.clean += std::string(e - i, ' ');
                i = e;
                continue;
            }
            if (s.compare(i, 2, "/*") == 0) {
                size_t e = s.find("*/", i + 2);
                e = e == std::string::npos ? s.size() : e + 2;
                item.clean += blanked(s.substr(i, e - i));
                i = e;
                continue;
            }
            item.clean += c;
            ++i;
            if (c == '=' && depth == 0)
                assignment = true;
            if (c == '{') {
                // An opening brace at depth 0 marks a struct only when the first token is
                // "struct", so a function merely named like one is not caught.
                if (depth == 0 && item.clean.find("struct") != std::string::npos &&
                    tokenize(item.clean).front() == "struct")
                    isStruct = true;
                ++depth;
            } else if (c == '}') {
                if (--depth < 0) {
                    error = "line " + std::to_string(lineOf(s, i - 1)) + ": unbalanced '}'";
                    return false;
                }
                if (depth == 0 && !assignment && !isStruct)
                    done = true;
            } else if (c == ';' && depth == 0) {
                done = true;
            }
        }
        // The text ended before the item's ';' or closing brace.
        if (!done) {
            error = "line " + std::to_string(lineOf(s, item.begin)) + ": declaration is not terminated";
            return false;
        }
        item.end = i;
        item.tokens = tokenize(item.clean);
        if (!handleItem(item, error))
            return false;
    }
    if (m_Techniques.empty()) {
        error = "the effect has no technique";
        return false;
    }
    return true;
}

void EffectSource::blankInto(const Item& item, const std::string& vertexText, const std::string& pixelText) {
    std::string original = m_Text.substr(item.begin, item.end - item.begin);
    m_Vertex += replaced(original, vertexText);
    m_Pixel += replaced(original, pixelText);
}

// Dispatches on the item's first token. Techniques, texture declarations and sampler_state
// samplers are removed from the GLSL, attributes and varyings are rewritten per stage, and
// uniforms and everything else are copied as they are.
bool EffectSource::handleItem(const Item& item, std::string& error) {
    const std::vector<std::string>& t = item.tokens;
    const std::string original = m_Text.substr(item.begin, item.end - item.begin);
    const std::string where = "line " + std::to_string(lineOf(m_Text, item.begin)) + ": ";
    const std::string& head = t.front();
    if (head == "technique")
        return parseTechnique(item, error);
    // A sampler without sampler_state falls through and is copied as plain GLSL.
    if ((head == "sampler2D" || head == "sampler2DShadow" || head == "sampler") &&
        std::find(t.begin(), t.end(), "sampler_state") != t.end())
        return parseSampler(item, error);
    if (head == "texture") {
        // Accepts exactly the tokens `texture`, a name and `;`. The name must come before any
        // sampler that refers to it.
        if (t.size() != 3 || !isIdentStart(t[1][0]) || t[2] != ";") {
            error = where + "expected 'texture <name>;'";
            return false;
        }
        m_Textures.push_back(t[1]);
        blankInto(item, "", "");
        return true;
    }
    if (head == "attribute") {
        // attribute <type> <name> : <SEMANTIC> ;
        if (t.size() != 6 || t[3] != ":" || t[5] != ";" || attributeSlot(t[4]) < 0) {
            error = where + "expected 'attribute <type> <name> : <POSITION|NORMAL|TEXCOORD0..2>;'";
            return false;
        }
        // For example, "attribute vec2 UV : TEXCOORD0;" becomes "layout(location = 2) in vec2 UV;"
        // in the vertex stage and "vec2 UV;" in the pixel stage.
        blankInto(item,
                  "layout(location = " + std::to_string(attributeSlot(t[4])) + ") in " + t[1] + " " + t[2] +
                      ";",
                  t[1] + " " + t[2] + ";");
        return true;
    }
    if (head == "varying") {
        // `rest` is everything after the keyword, semicolon included, so "varying vec2 UV;"
        // becomes "out vec2 UV;" and "in vec2 UV;".
        std::string rest = item.clean.substr(item.clean.find("varying") + 7);
        blankInto(item, "out" + rest, "in" + rest);
        return true;
    }
    if (head == "uniform")
        return parseUniform(item, error);
    // Recorded for later array sizes in uniforms and still copied through below, since there is no
    // return here. Only constants declared before a uniform can size it.
    if (t.size() == 6 && head == "const" && t[1] == "int" && t[3] == "=" && t[5] == ";")
        m_IntConstants.emplace_back(t[2], std::atoi(t[4].c_str()));
    // A function definition: "<type> <name> ( ... ) { ... }".
    size_t paren = std::find(t.begin(), t.end(), "(") - t.begin();
    if (t.back() == "}" && paren > 0 && paren < t.size() && isIdentStart(t[paren - 1][0])) {
        m_VertexFunctions.push_back({t[paren - 1], m_Vertex.size(), original.size()});
        m_PixelFunctions.push_back({t[paren - 1], m_Pixel.size(), original.size()});
    }
    m_Vertex += original;
    m_Pixel += original;
    return true;
}

// Accepts one of the listed types and one or more comma-separated declarators. "uniform vec4 A,
// B[4];" records A and a four-element B, and the declaration itself goes to both stages unchanged.
bool EffectSource::parseUniform(const Item& item, std::string& error) {
    static const char* const s_Types[] = {"float", "vec2", "vec3", "vec4", "mat4", "int", "bool"};
    const std::vector<std::string>& t = item.tokens;
    const std::string where = "line " + std::to_string(lineOf(m_Text, item.begin)) + ": ";
    if (t.size() < 4 || std::find(std::begin(s_Types), std::end(s_Types), t[1]) == std::end(s_Types)) {
        if (t.size() >= 2 && (t[1] == "sampler2D" || t[1] == "sampler2DShadow"))
            error = where + "declare samplers with sampler_state and a texture";
        else
            error = where + "unsupported parameter type '" + (t.size() > 1 ? t[1] : "") + "'";
        return false;
    }
    size_t k = 2;
    while (k < t.size()) {
        Uniform u;
        u.type = t[1];
        if (!isIdentStart(t[k][0])) {
            error = where + "expected a parameter name";
            return false;
        }
        u.name = t[k++];
        if (k < t.size() && t[k] == "[") {
            if (k + 2 >= t.size() || t[k + 2] != "]") {
                error = where + "array size of '" + u.name + "' must be a number or a const int";
                return false;
            }
            const std::string& size = t[k + 1];
            // A size starting with a digit is read as a number; any other size must name an
            // earlier const int. For example, with "const int MAX_BONES = 40;" before it,
            // Bones[MAX_BONES] gets 40.
            if (std::isdigit(static_cast<unsigned char>(size[0]))) {
                u.arraySize = std::atoi(size.c_str());
            } else {
                auto c = std::find_if(m_IntConstants.begin(), m_IntConstants.end(),
                                      [&](const std::pair<std::string, int>& p) { return p.first == size; });
                if (c == m_IntConstants.end()) {
                    error = where + "array size '" + size + "' of '" + u.name +
                            "' is not a const int declared before";
                    return false;
                }
                u.arraySize = c->second;
            }
            if (u.arraySize <= 0) {
                error = where + "array '" + u.name + "' must have at least one element";
                return false;
            }
            k += 3;
        }
        m_Uniforms.push_back(u);
        // Skip an initialiser up to the next declarator or the end.
        while (k < t.size() && t[k] != "," && t[k] != ";")
            ++k;
        if (k < t.size())
            ++k;
    }
    std::string original = m_Text.substr(item.begin, item.end - item.begin);
    m_Vertex += original;
    m_Pixel += original;
    return true;
}

// Expects `<type> <name> = sampler_state { key = value; ... } ;`, which is why at least seven
// tokens are needed. Keys are matched without case, as are filter and address values.
bool EffectSource::parseSampler(const Item& item, std::string& error) {
    const std::vector<std::string>& t = item.tokens;
    const std::string where = "line " + std::to_string(lineOf(m_Text, item.begin)) + ": ";
    Sampler sampler;
    sampler.shadow = t[0] == "sampler2DShadow";
    if (t.size() < 7 || !isIdentStart(t[1][0]) || t[2] != "=" || t[3] != "sampler_state" || t[4] != "{") {
        error = where + "expected '<sampler type> <name> = sampler_state { ... };'";
        return false;
    }
    sampler.name = t[1];
    size_t k = 5;
    while (k < t.size() && t[k] != "}") {
        // <Key> = <Value> ; or Texture = <Name> ; or Texture = (Name) ;
        if (k + 3 >= t.size() || t[k + 1] != "=") {
            error = where + "malformed sampler state in '" + sampler.name + "'";
            return false;
        }
        std::string key = lower(t[k]);
        size_t v = k + 2;
        // Skips the '<' or '(' before a texture name. For "Texture = <Tex>;" the value is "Tex",
        // `semi` is four tokens after the key's '=' sign, and the next key starts just past it.
        if (t[v] == "<" || t[v] == "(")
            ++v;
        std::string value = t[v];
        size_t semi = std::find(t.begin() + static_cast<long>(v), t.end(), ";") - t.begin();
        if (semi >= t.size()) {
            error = where + "missing ';' in sampler '" + sampler.name + "'";
            return false;
        }
        std::string lv = lower(value);
        // Filter and address values are derived for every value but used only when the value
        // really is one of those words.
        DWORD filter = lv == "none" ? D3DTEXF_NONE : lv == "point" ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        bool isFilter = lv == "none" || lv == "point" || lv == "linear";
        DWORD address = lv == "clamp" ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        bool isAddress = lv == "clamp" || lv == "wrap";
        // Any value is taken here; whether it names a declared texture is checked once all states
        // are read.
        if (key == "texture") {
            sampler.texture = value;
        } else if (key == "minfilter" && isFilter) {
            sampler.minFilter = filter;
        } else if (key == "magfilter" && isFilter) {
            sampler.magFilter = filter;
        } else if (key == "mipfilter" && isFilter) {
            sampler.mipFilter = filter;
        } else if (key == "addressu" && isAddress) {
            sampler.addressU = address;
        } else if (key == "addressv" && isAddress) {
            sampler.addressV = address;
        } else {
            error =
                where + "unsupported sampler state '" + t[k] + " = " + value + "' in '" + sampler.name + "'";
            return false;
        }
        k = semi + 1;
    }
    if (sampler.texture.empty() ||
        std::find(m_Textures.begin(), m_Textures.end(), sampler.texture) == m_Textures.end()) {
        error = where + "sampler '" + sampler.name + "' names no declared texture";
        return false;
    }
    m_Samplers.push_back(sampler);
    // The sampler becomes a plain uniform in both stages, and a `sampler` declaration turns into
    // sampler2D.
    std::string decl =
        std::string("uniform ") + (sampler.shadow ? "sampler2DShadow " : "sampler2D ") + sampler.name + ";";
    blankInto(item, decl, decl);
    return true;
}

bool EffectSource::parseTechnique(const Item& item, std::string& error) {
    const std::vector<std::string>& t = item.tokens;
    const std::string where = "line " + std::to_string(lineOf(m_Text, item.begin)) + ": ";
    Technique technique;
    // Expects `technique <name> {`, then one or more passes, then exactly one closing brace as the
    // item's last token.
    if (t.size() < 4 || !isIdentStart(t[1][0]) || t[2] != "{") {
        error = where + "expected 'technique <name> { pass <name> { ... } }'";
        return false;
    }
    technique.name = t[1];
    size_t k = 3;
    while (k < t.size() && t[k] == "pass") {
        Pass pass;
        if (k + 2 >= t.size() || t[k + 2] != "{") {
            error = where + "malformed pass in technique '" + technique.name + "'";
            return false;
        }
        pass.name = t[k + 1];
        k += 3;
        // (VertexShader|PixelShader) = compile <profile> <entry> ( ) ;
        while (k < t.size() && t[k] != "}") {
            // Each state is exactly eight tokens: Key = compile profile entry ( ) ;. A later state
            // for the same stage overwrites the earlier one.
            if (k + 7 >= t.size() || t[k + 1] != "=" || t[k + 2] != "compile" || t[k + 5] != "(" ||
                t[k + 6] != ")" || t[k + 7] != ";" || (t[k] != "VertexShader" && t[k] != "PixelShader")) {
                error = where +
                        "expected 'VertexShader = compile <profile> <entry>();' or 'PixelShader = ...' in "
                        "technique '" +
                        technique.name + "'";
                return false;
            }
            bool vertex = t[k] == "VertexShader";
            // The profile must belong to the same stage as its key. A model past 3 is accepted
            // here.
            if (profileModel(t[k + 3], vertex) < 0) {
                error = where + "unknown profile '" + t[k + 3] + "' in technique '" + technique.name + "'";
                return false;
            }
            (vertex ? pass.vertexProfile : pass.pixelProfile) = t[k + 3];
            (vertex ? pass.vertexEntry : pass.pixelEntry) = t[k + 4];
            k += 8;
        }
        if (pass.vertexEntry.empty() || pass.pixelEntry.empty()) {
            error = where + "pass '" + pass.name + "' of technique '" + technique.name +
                    "' needs a vertex and a pixel shader";
            return false;
        }
        technique.passes.push_back(pass);
        // Steps over the pass's closing brace.
        ++k;
    }
    if (technique.passes.empty() || k + 1 != t.size() || t[k] != "}") {
        error = where + "malformed technique '" + technique.name + "'";
        return false;
    }
    m_Techniques.push_back(technique);
    blankInto(item, "", "");
    return true;
}

// Blanks every recorded function whose name is an entry of the given kind in any pass, except
// `keep`. Blanking keeps lengths, so the offsets of later functions stay valid, and every overload
// with that name is blanked too.
std::string EffectSource::withoutEntries(const std::string& body, const std::vector<Function>& functions,
                                         bool vertexEntries, const std::string& keep) const {
    // Entry points of the other stage are left out: they may use what only that stage has.
    std::string out = body;
    for (const Function& f : functions)
        for (const Technique& tech : m_Techniques)
            for (const Pass& pass : tech.passes) {
                const std::string& entry = vertexEntries ? pass.vertexEntry : pass.pixelEntry;
                if (entry == f.name && entry != keep)
                    out.replace(f.offset, f.length, blanked(out.substr(f.offset, f.length)));
            }
    return out;
}

std::string EffectSource::vertexStage(const std::string& entry) const {
    return "#version 330 core\n#define QUARN_VERTEX_STAGE 1\n#line 1\n" +
           withoutEntries(m_Vertex, m_VertexFunctions, false, entry) +
           "\nvoid main() { gl_Position = " + entry + "(); }\n";
}

std::string EffectSource::pixelStage(const std::string& entry) const {
    return std::string("#version 330 core\n#define QUARN_PIXEL_STAGE 1\nout vec4 quarn_FragColor;\n") +
           s_AlphaTest + "#line 1\n" + withoutEntries(m_Pixel, m_PixelFunctions, true, entry) +
           "\nvoid main() {\n    vec4 c = " + entry +
           "();\n    if (!quarn_alphaPasses(c.a))\n        discard;\n    quarn_FragColor = c;\n}\n";
}

} // namespace Platform
} // namespace Quarn
