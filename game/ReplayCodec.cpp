#include "game/ReplayCodec.h"

#include "System/Assert.h"
#include "game/CrateKind.h"
#include "game/GameState.h"
#include "game/ReplayBytes.h"
#include "game/ReplayTurn.h"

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

std::int64_t quantise(double value, double step) {
    if (!std::isfinite(value))
        return 0;
    const double q = std::nearbyint(value / step);
    return static_cast<std::int64_t>(std::clamp(q, -s_MaxQuantised, s_MaxQuantised));
}

/// Whether element (r, c) of a matrix is a translation, stored at the position step.
bool isTranslation(int r, int c) {
    return c == 3 && r < 3;
}

/// Where frameLayout puts what the skinning matrices' references need: the part of the
/// figures, each figure's numbers (its placement, first bone and bone count), and the part
/// of the skinning matrices.
constexpr std::size_t s_FiguresPart = 1;
constexpr std::size_t s_FigureNumbers = 9;
constexpr std::size_t s_FirstBoneAt = 7;
constexpr std::size_t s_BoneCountAt = 8;
constexpr std::size_t s_SkinningPart = 2;

/// How a matrix is stored, the marker written for it among the frame's last numbers.
enum MatrixShape : std::int64_t {
    /// As its place expects: a placement turned and moved (a rotation and a translation), a
    /// scene box its centre and sides turned (boxModelMatrix); stored as a rotation
    /// quaternion and, for a placement, its translation.
    s_ShapeExpected = 0,
    /// Anything else (a scale, a mirror, a shear): its 16 elements follow the marker.
    s_ShapeElements = 1,
};

/// A rotation as a quaternion (x, y, z, w).
struct Turn {
    double q[4] = {0, 0, 0, 1};
};

/// The rotation of the quaternion q, made unit first, into the upper 3 x 3 of m.
void turnInto(const double q[4], Matrix4x4& m) {
    double r[3][3];
    ReplayTurn::rotationOf(q, r);
    ReplayTurn::putUpper(r, m);
}

/// Whether m's last row is that of a placement (0, 0, 0, 1).
bool placesPoints(const Matrix4x4& m) {
    return m(3, 0) == 0 && m(3, 1) == 0 && m(3, 2) == 0 && m(3, 3) == 1;
}

/// The rotation a placement matrix turns by; false when m is not turned and moved alone.
bool placementTurn(const Matrix4x4& m, Turn& turn) {
    double r[3][3];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = m(row, col);
    if (!placesPoints(m) || !ReplayTurn::isRotation(r))
        return false;
    ReplayTurn::quaternionOf(r, turn.q);
    return true;
}

/// The rotation a scene box's model matrix turns it by; false when the model is not
/// boxModelMatrix of the box's centre and sides.
bool boxTurn(const FrameSnapshot::Box& box, Turn& turn) {
    const Matrix4x4& m = box.model;
    double r[3][3];
    for (int col = 0; col < 3; ++col) {
        const double side = box.sides[col];
        if (!(side > 0))
            return false;
        for (int row = 0; row < 3; ++row)
            r[row][col] = m(row, col) / side;
    }
    if (!placesPoints(m) || !ReplayTurn::isRotation(r))
        return false;
    for (int row = 0; row < 3; ++row) {
        const double corner = box.centre[row] - (m(row, 0) + m(row, 1) + m(row, 2)) / 2;
        if (!(std::fabs(m(row, 3) - corner) <=
              ReplayTurn::s_RotationTolerance * (1 + std::fabs(box.centre[row]))))
            return false;
    }
    ReplayTurn::quaternionOf(r, turn.q);
    return true;
}

/// Quantises a quaternion at step, its sign the one nearer `previous` (the same quaternion in
/// the frame before, when there is one): q and -q are the same rotation, and the nearer one
/// keeps the change from frame to frame small.
void quantiseTurn(const double q[4], double step, const std::int64_t* previous, std::int64_t out[4]) {
    std::int64_t dot = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = quantise(q[i], step);
        if (previous != nullptr)
            dot += out[i] * previous[i];
    }
    if (dot < 0)
        for (int i = 0; i < 4; ++i)
            out[i] = -out[i];
}

/// Puts the numbers of a frame in the value list, in the order frameLayout visits them, and
/// notes where each part begins.
class ValueWriter {
public:
    /// parts: each part's predictor, which holds the part in the frame before (whose
    /// quaternions' signs a quaternion's is chosen to follow) and knows where it predicts one.
    ValueWriter(std::vector<std::int64_t>& values, std::vector<std::size_t>& starts,
                const ReplayPredictor (&parts)[ReplayCodec::s_Parts])
        : m_Values(values), m_Starts(starts), m_Parts(parts) {
        m_Starts.assign(1, 0);
    }
    void part() { m_Starts.push_back(m_Values.size()); }
    void fine(float x) { m_Values.push_back(quantise(x, ReplayCodec::s_FineStep)); }
    void position(float x) { m_Values.push_back(quantise(x, ReplayCodec::s_PositionStep)); }
    /// Kept exactly, as the float's bits: a rate rounded to a step could print otherwise
    /// than the live frame printed it.
    void rate(float x) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        m_Values.push_back(bits);
    }
    template <class T_Int> void integer(const T_Int& x) { m_Values.push_back(static_cast<std::int64_t>(x)); }
    void flag(bool x) { m_Values.push_back(x ? 1 : 0); }
    void placement(const Matrix4x4& m, double turnStep) {
        Turn t;
        const bool expected = placementTurn(m, t);
        std::int64_t q[4];
        turn(t.q, turnStep, q);
        for (int row = 0; row < 3; ++row)
            position(m(row, 3));
        m_Placed.push_back(expected ? nullptr : &m);
    }
    void boxModel(const FrameSnapshot::Box& box) {
        Turn t;
        const bool expected = boxTurn(box, t);
        std::int64_t q[4];
        turn(t.q, ReplayCodec::s_TurnStep, q);
        m_Placed.push_back(expected ? nullptr : &box.model);
    }
    /// Every matrix's shape marker, in the order they were placed, each followed by the
    /// elements of one not of its expected shape.
    void shapes() {
        for (const Matrix4x4* m : m_Placed) {
            m_Values.push_back(m == nullptr ? s_ShapeExpected : s_ShapeElements);
            if (m == nullptr)
                continue;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    isTranslation(r, c) ? position((*m)(r, c)) : fine((*m)(r, c));
        }
        m_Placed.clear();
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
    void turn(const double t[4], double step, std::int64_t q[4]) {
        const std::size_t part = m_Starts.size() - 1;
        const std::size_t at = m_Values.size() - m_Starts.back();
        // The layout and the predictor's placements must agree, or rotations go unpredicted.
        QUARN_ASSERT(m_Parts[part].turnsAt(at));
        const std::vector<std::int64_t>& before = m_Parts[part].previous();
        quantiseTurn(t, step, at + 4 <= before.size() ? before.data() + at : nullptr, q);
        m_Values.insert(m_Values.end(), q, q + 4);
    }

    std::vector<std::int64_t>& m_Values;
    std::vector<std::size_t>& m_Starts;
    const ReplayPredictor (&m_Parts)[ReplayCodec::s_Parts];
    std::vector<const Matrix4x4*> m_Placed;
};

/// Takes the numbers of a frame back from the value list, checking each against what it may
/// be and each part's length against the length the record gave it.
class ValueReader {
public:
    ValueReader(const std::vector<std::int64_t>& values, const std::vector<std::size_t>& starts)
        : m_Values(values), m_Starts(starts) {}
    void part() {
        if (++m_Part >= m_Starts.size() || m_Starts[m_Part] != m_Next)
            fail("a part of the frame of the wrong length");
    }
    void fine(float& x) { x = static_cast<float>(static_cast<double>(next()) * ReplayCodec::s_FineStep); }
    void position(float& x) {
        x = static_cast<float>(static_cast<double>(next()) * ReplayCodec::s_PositionStep);
    }
    void rate(float& x) {
        std::uint32_t bits = 0;
        integer(bits);
        std::memcpy(&x, &bits, sizeof x);
    }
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
    void placement(Matrix4x4& m, double turnStep) {
        m = Matrix4x4::identity();
        double q[4];
        turn(q, turnStep);
        turnInto(q, m);
        for (int row = 0; row < 3; ++row)
            position(m(row, 3));
        m_Placed.push_back(&m);
    }
    void boxModel(FrameSnapshot::Box& box) {
        Matrix4x4 rotation = Matrix4x4::identity();
        double q[4];
        turn(q, ReplayCodec::s_TurnStep);
        turnInto(q, rotation);
        box.model = boxModelMatrix(box.centre, rotation, box.sides);
        m_Placed.push_back(&box.model);
    }
    void shapes() {
        for (Matrix4x4* m : m_Placed) {
            const std::int64_t shape = next();
            if (shape == s_ShapeElements) {
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        isTranslation(r, c) ? position((*m)(r, c)) : fine((*m)(r, c));
            } else if (shape != s_ShapeExpected) {
                fail("a matrix of an unknown shape");
            }
        }
        m_Placed.clear();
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
        if (m_Fault.empty() && (m_Next != m_Values.size() || m_Part + 1 != ReplayCodec::s_Parts))
            return "values left over after the frame";
        return m_Fault;
    }

private:
    void turn(double q[4], double step) {
        for (int i = 0; i < 4; ++i)
            q[i] = static_cast<double>(next()) * step;
    }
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
    const std::vector<std::size_t>& m_Starts;
    std::size_t m_Next = 0;
    std::size_t m_Part = 0;
    std::string m_Fault;
    /// The matrices read so far, whose shape markers come at the frame's end; they stay in
    /// place, since every list is sized before the first of them.
    std::vector<Matrix4x4*> m_Placed;
};

/// The order of a frame's numbers, the same for writing and reading; new numbers only ever
/// go at the end.
template <class T_Io, class T_Frame> void frameLayout(T_Io& io, T_Frame& f) {
    io.integer(f.timeMs);
    if (!io.count(f.figures, ReplayCodec::s_MaxFigures) || !io.count(f.bones, ReplayCodec::s_MaxBones) ||
        !io.count(f.boxes, static_cast<std::size_t>(s_MaxCrates)) ||
        !io.count(f.ragdollBoxes, ReplayCodec::s_MaxRagdollBoxes))
        return;
    // The camera at the finer step: its turn moves everything in the picture.
    io.placement(f.cameraView, ReplayCodec::s_FineStep);
    io.part();
    for (auto& figure : f.figures) {
        io.placement(figure.world, ReplayCodec::s_TurnStep);
        io.integer(figure.firstBone);
        io.integer(figure.boneCount);
    }
    io.part();
    for (auto& bone : f.bones)
        io.placement(bone, ReplayCodec::s_TurnStep);
    io.part();
    for (auto& box : f.boxes) {
        io.positions(box.centre);
        io.positions(box.sides);
        io.boxModel(box);
        io.choice(box.kind, CrateSupport, CrateBeam);
        io.integer(box.index);
        io.flag(box.support);
    }
    io.part();
    for (auto& box : f.ragdollBoxes)
        io.placement(box, ReplayCodec::s_TurnStep);
    io.part();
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
    // After the overlay, so that a frame of matrices of their expected shapes has one run
    // of zeros there.
    io.shapes();
    io.integer(o.cursorX);
    io.integer(o.cursorY);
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

ReplayCodec::ReplayCodec()
    : m_Predictors{
          // Where frameLayout puts the placements of each part: the camera after the time and
          // the four counts; a figure's placement then its first bone and bone count; the
          // skinning matrices; a scene box's centre and sides, then its turn alone; the physics
          // boxes; none in the rest.
          ReplayPredictor({5, 7, 0, s_FineStep, true}), ReplayPredictor({0, 9, 0, s_TurnStep, true}),
          ReplayPredictor({0, 7, 0, s_TurnStep, true}), ReplayPredictor({0, 13, 6, s_TurnStep, false}),
          ReplayPredictor({0, 7, 0, s_TurnStep, true}), ReplayPredictor(),
      } {}

void ReplayCodec::encode(const ReplayFrame& frame, std::vector<std::uint8_t>& payload) {
    m_Values.clear();
    ValueWriter writer(m_Values, m_Starts, m_Predictors);
    frameLayout(writer, frame);
    QUARN_ASSERT(m_Starts.size() == s_Parts);
    m_Starts.push_back(m_Values.size());
    findFigures();
    for (std::size_t part = 0; part < s_Parts; ++part) {
        if (part == s_SkinningPart) {
            encodeSkinning(payload);
            continue;
        }
        ReplayPredictor& predictor = m_Predictors[part];
        const std::int64_t* values = m_Values.data() + m_Starts[part];
        encodePart(
            part, [&](std::size_t k) { return predictor.predicted(values, k); }, payload);
    }
    keep();
}

void ReplayCodec::encodeSkinning(std::vector<std::uint8_t>& payload) {
    const std::int64_t* values = m_Values.data() + m_Starts[s_SkinningPart];
    const std::size_t size = m_Starts[s_SkinningPart + 1] - m_Starts[s_SkinningPart];
    // Every usual prediction once, in order, as the predictor needs; the references are
    // chosen against them.
    m_Usual.resize(size);
    for (std::size_t k = 0; k < size; ++k)
        m_Usual[k] = m_Predictors[s_SkinningPart].predicted(values, k);
    m_Cycles.choose(m_Figures, values, m_Usual.data(), size, m_References);
    const std::string fault = m_Cycles.use(m_Figures, m_References, size);
    QUARN_ASSERT(fault.empty());
    ReplayBytes::putUnsigned(payload, m_References.size());
    for (std::uint64_t reference : m_References)
        ReplayBytes::putUnsigned(payload, reference);
    encodePart(
        s_SkinningPart,
        [this](std::size_t k) { return m_Cycles.covers(k) ? m_Cycles.predicted(k) : m_Usual[k]; }, payload);
}

template <class T_Prediction>
void ReplayCodec::encodePart(std::size_t part, T_Prediction prediction,
                             std::vector<std::uint8_t>& payload) const {
    const std::int64_t* values = m_Values.data() + m_Starts[part];
    const std::size_t size = m_Starts[part + 1] - m_Starts[part];
    ReplayBytes::putUnsigned(payload, size);
    std::size_t zeros = 0;
    auto flushZeros = [&] {
        if (zeros == 0)
            return;
        ReplayBytes::putSigned(payload, 0);
        ReplayBytes::putUnsigned(payload, zeros);
        zeros = 0;
    };
    for (std::size_t k = 0; k < size; ++k) {
        const std::int64_t change =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(values[k]) - prediction(k));
        if (change == 0) {
            ++zeros;
            continue;
        }
        flushZeros();
        ReplayBytes::putSigned(payload, change);
    }
    flushZeros();
}

void ReplayCodec::findFigures() {
    const std::int64_t* values = m_Values.data() + m_Starts[s_FiguresPart];
    const std::size_t size = m_Starts[s_FiguresPart + 1] - m_Starts[s_FiguresPart];
    m_Figures.resize(size / s_FigureNumbers);
    for (std::size_t i = 0; i < m_Figures.size(); ++i)
        m_Figures[i] = {values[i * s_FigureNumbers + s_FirstBoneAt],
                        values[i * s_FigureNumbers + s_BoneCountAt]};
}

std::string ReplayCodec::decodeReferences(ReplayBytes::Reader& in) {
    m_Starts.push_back(m_Values.size());
    findFigures();
    m_Starts.pop_back();
    std::uint64_t count = 0;
    if (!in.getUnsigned(count))
        return "a number cut short";
    const std::size_t figuresSize = m_Values.size() - m_Starts[s_FiguresPart];
    // Checked before it sizes the list: one reference for each figure the figures part holds.
    if (figuresSize % s_FigureNumbers != 0 || count != m_Figures.size())
        return "not one figure reference for each figure";
    m_References.resize(static_cast<std::size_t>(count));
    for (std::uint64_t& reference : m_References)
        if (!in.getUnsigned(reference))
            return "a number cut short";
    return "";
}

std::string ReplayCodec::decodePart(ReplayBytes::Reader& in, std::size_t part) {
    std::uint64_t size = 0;
    if (!in.getUnsigned(size))
        return "a number cut short";
    if (size > s_MaxValues - m_Values.size())
        return "more numbers than a frame holds";
    const bool skinning = part == s_SkinningPart;
    if (skinning) {
        const std::string fault = m_Cycles.use(m_Figures, m_References, static_cast<std::size_t>(size));
        if (!fault.empty())
            return fault;
    }
    m_Starts.push_back(m_Values.size());
    const std::size_t start = m_Values.size();
    m_Values.resize(start + static_cast<std::size_t>(size));
    std::int64_t* values = m_Values.data() + start;
    for (std::size_t k = 0; k < size;) {
        std::int64_t change = 0;
        if (!in.getSigned(change))
            return "a number cut short";
        std::uint64_t run = 1;
        // Bounded before it is followed, so that a damaged count cannot run past the part.
        if (change == 0 && (!in.getUnsigned(run) || run == 0 || run > size - k))
            return "a run of unchanged numbers out of range";
        for (std::uint64_t n = 0; n < run; ++n, ++k) {
            const std::uint64_t prediction = skinning && m_Cycles.covers(k)
                                                 ? m_Cycles.predicted(k)
                                                 : m_Predictors[part].predicted(values, k);
            values[k] = static_cast<std::int64_t>(prediction + static_cast<std::uint64_t>(change));
        }
    }
    return "";
}

std::string ReplayCodec::decode(const std::uint8_t* payload, std::size_t size, ReplayFrame& frame) {
    m_Values.clear();
    m_Starts.clear();
    ReplayBytes::Reader in(payload, size);
    for (std::size_t part = 0; part < s_Parts; ++part) {
        std::string fault = part == s_SkinningPart ? decodeReferences(in) : "";
        if (fault.empty())
            fault = decodePart(in, part);
        if (!fault.empty())
            return fault;
    }
    if (in.left() > 0)
        return "bytes left over after the frame's numbers";
    m_Starts.push_back(m_Values.size());
    ValueReader reader(m_Values, m_Starts);
    frameLayout(reader, frame);
    std::string fault = reader.fault();
    if (fault.empty() && !bonesFit(frame))
        fault = "a figure's bones out of range";
    if (!fault.empty()) {
        // What is drawn of a damaged frame must still be drawable.
        frame.figures.clear();
        return fault;
    }
    keep();
    return "";
}

void ReplayCodec::keep() {
    for (std::size_t part = 0; part < s_Parts; ++part) {
        m_Predictors[part].keep(m_Values.data() + m_Starts[part], m_Values.data() + m_Starts[part + 1]);
    }
    m_Cycles.keep(m_Figures, m_Values.data() + m_Starts[s_SkinningPart],
                  m_Values.data() + m_Starts[s_SkinningPart + 1]);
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
