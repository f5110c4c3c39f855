#include "game/ReplayPredictor.h"

#include "game/ReplayTurn.h"

#include <algorithm>
#include <cmath>

namespace {

/// Predictions are kept well inside 64 bits, like the quantised numbers they predict.
constexpr double s_MaxPredicted = 1e15;

/// How little the turns of the three frames before may change before a placement's centre is
/// told from them (the weight that pulls the centre towards 0): below about a twentieth of a
/// radian a frame, the quantisation of the turns and a swinging limb's changing pace say more
/// than the turning. Measured on the benchmark's runs: 1e-7 and 1e-9 gave larger files, 1e-4
/// and 1e-3 a little larger.
constexpr double s_SteadyTurn = 1e-5;

/// The whole number nearest v, clamped; 0 for a number a damaged file's products can give.
std::int64_t nearest(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int64_t>(std::nearbyint(std::clamp(v, -s_MaxPredicted, s_MaxPredicted)));
}

/// a * b, quaternions (x, y, z, w).
void multiply(const double a[4], const double b[4], double out[4]) {
    out[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    out[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    out[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    out[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}

/// q made of length `length`; false when q has no direction.
bool scaleTo(double q[4], double length) {
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(n > 0) || !std::isfinite(n))
        return false;
    for (int i = 0; i < 4; ++i)
        q[i] = q[i] / n * length;
    return true;
}

/// The rotation of the quantised quaternion at q.
void rotationAt(const std::int64_t* q, double r[3][3]) {
    const double d[4] = {static_cast<double>(q[0]), static_cast<double>(q[1]), static_cast<double>(q[2]),
                         static_cast<double>(q[3])};
    ReplayTurn::rotationOf(d, r);
}

/// Solves m x = b by Cramer's rule; false when m is too near singular to trust.
bool solve(const double m[3][3], const double b[3], double x[3]) {
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (!(d > 0) || !std::isfinite(d))
        return false;
    for (int col = 0; col < 3; ++col) {
        double c[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                c[r][k] = k == col ? b[r] : m[r][k];
        x[col] = det(c) / d;
        if (!std::isfinite(x[col]))
            return false;
    }
    return true;
}

} // namespace

bool ReplayPredictor::turnsAt(std::size_t k) const {
    const Placements& p = m_Placements;
    return p.stride > 0 && k >= p.first && (k - p.first) % p.stride == p.turnAt;
}

std::uint64_t ReplayPredictor::predicted(const std::int64_t* current, std::size_t k) {
    const Placements& p = m_Placements;
    if (p.stride == 0 || k < p.first)
        return linear(k);
    const std::size_t field = (k - p.first) % p.stride;
    const std::size_t turn = k - field + p.turnAt;
    if (field >= p.turnAt && field < p.turnAt + 4) {
        if (k == turn)
            predictTurn(k);
        return static_cast<std::uint64_t>(m_Turn[k - turn]);
    }
    if (p.moved && field >= p.turnAt + 4 && field < p.turnAt + 7) {
        if (k == turn + 4)
            predictMove(k, current + turn);
        return static_cast<std::uint64_t>(m_Move[k - turn - 4]);
    }
    return linear(k);
}

std::uint64_t ReplayPredictor::linear(std::size_t k) const {
    // Wrapping arithmetic: a damaged file's numbers must not overflow.
    if (held(2, k, 1))
        return 2 * static_cast<std::uint64_t>(m_Frames[0][k]) - static_cast<std::uint64_t>(m_Frames[1][k]);
    return held(1, k, 1) ? static_cast<std::uint64_t>(m_Frames[0][k]) : 0;
}

bool ReplayPredictor::held(std::size_t frames, std::size_t k, std::size_t count) const {
    for (std::size_t f = 0; f < frames; ++f)
        if (m_Frames[f].size() < k + count)
            return false;
    return true;
}

void ReplayPredictor::predictTurn(std::size_t k) {
    double q1[4], q0[4];
    for (int i = 0; i < 4; ++i) {
        q1[i] = held(2, k, 4) ? static_cast<double>(m_Frames[0][k + i]) : 0;
        q0[i] = held(2, k, 4) ? static_cast<double>(m_Frames[1][k + i]) : 0;
    }
    if (!scaleTo(q1, 1) || !scaleTo(q0, 1)) {
        for (int i = 0; i < 4; ++i)
            m_Turn[i] = static_cast<std::int64_t>(linear(k + i));
        return;
    }
    // q and -q are the same turn; the turn between the frames is the short way round.
    if (q1[0] * q0[0] + q1[1] * q0[1] + q1[2] * q0[2] + q1[3] * q0[3] < 0)
        for (double& x : q0)
            x = -x;
    const double back[4] = {-q0[0], -q0[1], -q0[2], q0[3]};
    double step[4], next[4];
    multiply(q1, back, step);
    multiply(step, q1, next);
    if (!scaleTo(next, 1 / m_Placements.turnStep)) {
        for (int i = 0; i < 4; ++i)
            m_Turn[i] = static_cast<std::int64_t>(linear(k + i));
        return;
    }
    for (int i = 0; i < 4; ++i)
        m_Turn[i] = nearest(next[i]);
}

void ReplayPredictor::predictMove(std::size_t k, const std::int64_t turn[4]) {
    double c[3] = {0, 0, 0};
    centreOf(k, c);
    if (!held(2, k, 3) || (c[0] == 0 && c[1] == 0 && c[2] == 0)) {
        for (int i = 0; i < 3; ++i)
            m_Move[i] = static_cast<std::int64_t>(linear(k + i));
        return;
    }
    // The centre x = t + R c goes on in a straight line: x = 2 x1 - x0, t = x - R c.
    double r1[3][3], r0[3][3], now[3][3];
    rotationAt(m_Frames[0].data() + k - 4, r1);
    rotationAt(m_Frames[1].data() + k - 4, r0);
    rotationAt(turn, now);
    for (int i = 0; i < 3; ++i) {
        const double x1 =
            static_cast<double>(m_Frames[0][k + i]) + (r1[i][0] * c[0] + r1[i][1] * c[1] + r1[i][2] * c[2]);
        const double x0 =
            static_cast<double>(m_Frames[1][k + i]) + (r0[i][0] * c[0] + r0[i][1] * c[1] + r0[i][2] * c[2]);
        m_Move[i] = nearest((2 * x1 - x0) - (now[i][0] * c[0] + now[i][1] * c[1] + now[i][2] * c[2]));
    }
}

void ReplayPredictor::centreOf(std::size_t k, double c[3]) const {
    c[0] = c[1] = c[2] = 0;
    if (k < 4 || !held(s_History, k - 4, 7))
        return;
    // The second difference of t + R c over the three frames, d + A c, made least (with a
    // little weight on c itself, so that a turn that barely changed gives c near 0).
    double r[s_History][3][3];
    for (std::size_t f = 0; f < s_History; ++f)
        rotationAt(m_Frames[f].data() + k - 4, r[f]);
    double a[3][3], d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = static_cast<double>(m_Frames[0][k + i]) - 2 * static_cast<double>(m_Frames[1][k + i]) +
               static_cast<double>(m_Frames[2][k + i]);
        for (int j = 0; j < 3; ++j)
            a[i][j] = r[0][i][j] - 2 * r[1][i][j] + r[2][i][j];
    }
    double m[3][3], b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = -(a[0][i] * d[0] + a[1][i] * d[1] + a[2][i] * d[2]);
        for (int j = 0; j < 3; ++j)
            m[i][j] =
                (a[0][i] * a[0][j] + a[1][i] * a[1][j] + a[2][i] * a[2][j]) + (i == j ? s_SteadyTurn : 0);
    }
    if (!solve(m, b, c))
        c[0] = c[1] = c[2] = 0;
}

void ReplayPredictor::keep(const std::int64_t* first, const std::int64_t* last) {
    for (std::size_t f = s_History - 1; f > 0; --f)
        m_Frames[f].swap(m_Frames[f - 1]);
    m_Frames[0].assign(first, last);
}
