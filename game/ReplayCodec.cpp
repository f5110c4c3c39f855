#include "game/ReplayCodec.h"

#include "game/CrateKind.h"
#include "game/GameState.h"
#include "game/ReplayBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

/// Quantised values are kept well inside 64 bits, so that a change between two of them never
/// overflows.
constexpr double s_MaxQuantised = 1e15;

std::int64_t quantise(float value, double step) {
    if (!std::isfinite(value))
        return 0;
    const double q = std::nearbyint(static_cast<double>(value) / step);
    return static_cast<std::int64_t>(std::clamp(q, -s_MaxQuantised, s_MaxQuantised));
}

/// Whether element (r, c) of a matrix is a translation, stored at the position step.
bool isTranslation(int r, int c) {
    return c == 3 && r < 3;
}

/// Puts the numbers of a frame in the value list, in the order FrameLayout visits them.
class ValueWriter {
public:
    explicit ValueWriter(std::vector<std::int64_t>& values) : m_Values(values) {}
    void fine(float x) { m_Values.push_back(quantise(x, ReplayCodec::s_FineStep)); }
    void position(float x) { m_Values.push_back(quantise(x, ReplayCodec::s_PositionStep)); }
    void rate(float x) { m_Values.push_back(quantise(x, ReplayCodec::s_RateStep)); }
    template <class T_Int> void integer(const T_Int& x) { m_Values.push_back(static_cast<std::int64_t>(x)); }
    void flag(bool x) { m_Values.push_back(x ? 1 : 0); }
    void matrix(const Matrix4x4& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                isTranslation(r, c) ? position(m(r, c)) : fine(m(r, c));
    }
    void positions(const Vector3f& v) {
        for (int i = 0; i < 3; ++i)
            position(v[i]);
    }
    template <class T_List> bool count(const T_List& list, std::size_t) {
        m_Values.push_back(static_cast<std::int64_t>(list.size()));
        return true;
    }
    void text(const char* chars, std::size_t capacity) {
        const std::size_t length = strnlen(chars, capacity - 1);
        m_Values.push_back(static_cast<std::int64_t>(length));
        for (std::size_t i = 0; i < length; ++i)
            m_Values.push_back(static_cast<unsigned char>(chars[i]));
    }
    template <class T_Enum> void choice(const T_Enum& x, int, int) { integer(static_cast<std::int64_t>(x)); }
    bool failed() const { return false; }

private:
    std::vector<std::int64_t>& m_Values;
};

/// Takes the numbers of a frame back from the value list, checking each against what it may be.
class ValueReader {
public:
    explicit ValueReader(const std::vector<std::int64_t>& values) : m_Values(values) {}
    void fine(float& x) { x = static_cast<float>(static_cast<double>(next()) * ReplayCodec::s_FineStep); }
    void position(float& x) {
        x = static_cast<float>(static_cast<double>(next()) * ReplayCodec::s_PositionStep);
    }
    void rate(float& x) { x = static_cast<float>(static_cast<double>(next()) * ReplayCodec::s_RateStep); }
    template <class T_Int> void integer(T_Int& x) {
        const std::int64_t v = next();
        if (v < std::numeric_limits<T_Int>::min() || v > std::numeric_limits<T_Int>::max())
            fail("a number out of range");
        else
            x = static_cast<T_Int>(v);
    }
    void flag(bool& x) {
        const std::int64_t v = next();
        if (v != 0 && v != 1)
            fail("a yes-or-no value that is neither");
        x = v == 1;
    }
    void matrix(Matrix4x4& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                isTranslation(r, c) ? position(m(r, c)) : fine(m(r, c));
    }
    void positions(Vector3f& v) {
        for (int i = 0; i < 3; ++i)
            position(v[i]);
    }
    template <class T_List> bool count(T_List& list, std::size_t limit) {
        const std::int64_t n = next();
        // Every element takes at least one value, so a count beyond what is left is damage;
        // checked before the list is sized by it.
        if (n < 0 || static_cast<std::uint64_t>(n) > limit || static_cast<std::uint64_t>(n) > left()) {
            fail("a count out of range");
            return false;
        }
        list.resize(static_cast<std::size_t>(n));
        return true;
    }
    void text(char* chars, std::size_t capacity) {
        const std::int64_t length = next();
        std::memset(chars, 0, capacity);
        if (length < 0 || static_cast<std::uint64_t>(length) >= capacity) {
            fail("a text too long");
            return;
        }
        for (std::int64_t i = 0; i < length; ++i) {
            const std::int64_t c = next();
            if (c <= 0 || c > 255)
                fail("a text with a character out of range");
            else
                chars[i] = static_cast<char>(c);
        }
    }
    template <class T_Enum> void choice(T_Enum& x, int low, int high) {
        const std::int64_t v = next();
        if (v < low || v > high)
            fail("an unknown kind or phase");
        else
            x = static_cast<T_Enum>(v);
    }
    bool failed() const { return !m_Fault.empty(); }
    /// What was wrong; "" when every value was read and fitted.
    std::string fault() const {
        if (m_Fault.empty() && m_Next != m_Values.size())
            return "values left over after the frame";
        return m_Fault;
    }

private:
    std::uint64_t left() const { return m_Values.size() - m_Next; }
    std::int64_t next() {
        if (m_Next < m_Values.size())
            return m_Values[m_Next++];
        fail("the frame ends too early");
        return 0;
    }
    void fail(const char* what) {
        if (m_Fault.empty())
            m_Fault = what;
    }

    const std::vector<std::int64_t>& m_Values;
    std::size_t m_Next = 0;
    std::string m_Fault;
};

/// The order of a frame's numbers, the same for writing and reading; new numbers only ever
/// go at the end.
template <class T_Io, class T_Frame> void frameLayout(T_Io& io, T_Frame& f) {
    io.integer(f.timeMs);
    io.matrix(f.cameraView);
    if (!io.count(f.figures, ReplayCodec::s_MaxFigures) || !io.count(f.bones, ReplayCodec::s_MaxBones) ||
        !io.count(f.boxes, static_cast<std::size_t>(s_MaxCrates)) ||
        !io.count(f.ragdollBoxes, ReplayCodec::s_MaxRagdollBoxes))
        return;
    for (auto& figure : f.figures) {
        io.matrix(figure.world);
        io.integer(figure.firstBone);
        io.integer(figure.boneCount);
    }
    for (auto& bone : f.bones)
        io.matrix(bone);
    for (auto& box : f.boxes) {
        io.matrix(box.model);
        io.positions(box.centre);
        io.positions(box.sides);
        io.choice(box.kind, CrateSupport, CrateBeam);
        io.integer(box.index);
        io.flag(box.support);
    }
    for (auto& box : f.ragdollBoxes)
        io.matrix(box);
    auto& line = f.throwLine;
    io.flag(line.visible);
    io.fine(line.grip.x());
    io.fine(line.grip.y());
    io.fine(line.cursor.x());
    io.fine(line.cursor.y());
    io.fine(line.length);
    io.fine(line.angle);
    auto& o = f.overlay;
    io.choice(o.gameState, GameTitle, GameLevelComplete);
    io.integer(o.startTime);
    io.integer(o.now);
    io.integer(o.levelCounter);
    io.integer(o.guysThrown);
    io.integer(o.boneBreakers);
    io.integer(o.bestScore);
    io.flag(o.newBestScore);
    io.integer(o.par);
    io.rate(o.framesPerSecond);
    io.rate(o.stepsPerSecond);
    io.flag(o.throwHint);
    io.flag(o.help);
    io.integer(o.titleLevel);
    io.text(o.levelName, sizeof o.levelName);
    io.choice(o.notice, static_cast<int>(OverlayNotice::None), static_cast<int>(OverlayNotice::SoundOn));
}

/// Whether every figure's bones lie inside the frame's bones, as the renderer reads them.
bool bonesFit(const ReplayFrame& f) {
    for (const FrameSnapshot::Figure& figure : f.figures)
        if (figure.firstBone < 0 || figure.boneCount < 0 ||
            static_cast<std::size_t>(figure.firstBone) + static_cast<std::size_t>(figure.boneCount) >
                f.bones.size())
            return false;
    return true;
}

} // namespace

std::uint64_t ReplayCodec::predicted(std::size_t i) const {
    // Wrapping arithmetic: a damaged file's numbers must not overflow.
    if (i < m_Previous.size() && i < m_Before.size())
        return 2 * static_cast<std::uint64_t>(m_Previous[i]) - static_cast<std::uint64_t>(m_Before[i]);
    return i < m_Previous.size() ? static_cast<std::uint64_t>(m_Previous[i]) : 0;
}

void ReplayCodec::encode(const ReplayFrame& frame, std::vector<std::uint8_t>& payload) {
    m_Values.clear();
    ValueWriter writer(m_Values);
    frameLayout(writer, frame);
    std::size_t zeros = 0;
    auto flushZeros = [&] {
        if (zeros == 0)
            return;
        ReplayBytes::putSigned(payload, 0);
        ReplayBytes::putUnsigned(payload, zeros);
        zeros = 0;
    };
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        const std::int64_t change =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(m_Values[i]) - predicted(i));
        if (change == 0) {
            ++zeros;
            continue;
        }
        flushZeros();
        ReplayBytes::putSigned(payload, change);
    }
    flushZeros();
    m_Before.swap(m_Previous);
    m_Previous.swap(m_Values);
}

std::string ReplayCodec::decode(const std::uint8_t* payload, std::size_t size, ReplayFrame& frame) {
    m_Values.clear();
    ReplayBytes::Reader in(payload, size);
    auto nextBefore = [&]() -> std::uint64_t { return predicted(m_Values.size()); };
    while (in.left() > 0) {
        std::int64_t change = 0;
        if (!in.getSigned(change))
            return "a number cut short";
        if (change != 0) {
            if (m_Values.size() == s_MaxValues)
                return "more numbers than a frame holds";
            m_Values.push_back(static_cast<std::int64_t>(nextBefore() + static_cast<std::uint64_t>(change)));
            continue;
        }
        std::uint64_t run = 0;
        // Bounded before it is followed, so that a damaged count cannot make the list grow
        // without limit.
        if (!in.getUnsigned(run) || run == 0 || run > s_MaxValues - m_Values.size())
            return "a run of unchanged numbers out of range";
        for (std::uint64_t k = 0; k < run; ++k)
            m_Values.push_back(static_cast<std::int64_t>(nextBefore()));
    }
    ValueReader reader(m_Values);
    frameLayout(reader, frame);
    std::string fault = reader.fault();
    if (fault.empty() && !bonesFit(frame))
        fault = "a figure's bones out of range";
    if (!fault.empty()) {
        // What is drawn of a damaged frame must still be drawable.
        frame.figures.clear();
        return fault;
    }
    m_Before.swap(m_Previous);
    m_Previous.swap(m_Values);
    return "";
}

std::uint64_t ReplayCodec::boxesHash(const ReplayFrame& frame) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::int64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<std::uint64_t>(value >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    for (const FrameSnapshot::Box& box : frame.boxes) {
        mix(box.kind);
        mix(box.support ? 1 : 0);
        for (int i = 0; i < 3; ++i) {
            mix(quantise(box.centre[i], s_PositionStep));
            mix(quantise(box.sides[i], s_PositionStep));
        }
    }
    return hash;
}
