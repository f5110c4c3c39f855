/*
 * Converts between rotation matrices and quaternions (x, y, z, w) and tests whether a matrix is a
 * rotation before it is converted. isRotation checks the columns' dot products and the
 * determinant. quaternionOf picks one of four formulas so that its divisor stays large. rotationOf
 * makes the quaternion unit before it builds the matrix. upperOf and putUpper move the 3 x 3 into
 * and out of a Matrix4x4; putUpper narrows each value to float.
 */
#include "game/ReplayTurn.h"

#include <algorithm>
#include <cmath>

namespace ReplayTurn {

bool isRotation(const double r[3][3]) {
    // Each pair of columns with a <= b, six pairs in all, must have dot product 1 with itself and
    // 0 with any other, within the tolerance. The negated test makes a NaN fail.
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) {
            const double dot = r[0][a] * r[0][b] + r[1][a] * r[1][b] + r[2][a] * r[2][b];
            if (!(std::fabs(dot - (a == b ? 1 : 0)) <= s_RotationTolerance))
                return false;
        }
    const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                       r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                       r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    // A positive determinant rules out mirrors, which are orthonormal but have determinant -1.
    return det > 0;
}

void quaternionOf(const double r[3][3], double q[4]) {
    // By the largest diagonal term, so that nothing is divided by a small number.
    const double trace = r[0][0] + r[1][1] + r[2][2];
    // For a unit quaternion, trace + 1 = 4w², so s = 4|w|. A trace above 0 means |w| > 1/2 and s >
    // 2; e.g. the identity has trace 3, s = 4, q = (0, 0, 0, 1).
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q[3] = s / 4;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = (r[0][2] - r[2][0]) / s;
        q[2] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        // With trace <= 0, the component that belongs to the largest diagonal term is at least
        // 1/2, so s >= 2. max(0, ...) keeps drift within the tolerance from taking the square root
        // of a slightly negative number.
        const double s = 2 * std::sqrt(std::max(0.0, 1 + r[0][0] - r[1][1] - r[2][2]));
        q[3] = (r[2][1] - r[1][2]) / s;
        q[0] = s / 4;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] >= r[2][2]) {
        const double s = 2 * std::sqrt(std::max(0.0, 1 + r[1][1] - r[0][0] - r[2][2]));
        q[3] = (r[0][2] - r[2][0]) / s;
        q[0] = (r[0][1] + r[1][0]) / s;
        q[1] = s / 4;
        q[2] = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = 2 * std::sqrt(std::max(0.0, 1 + r[2][2] - r[0][0] - r[1][1]));
        q[3] = (r[1][0] - r[0][1]) / s;
        q[0] = (r[0][2] + r[2][0]) / s;
        q[1] = (r[1][2] + r[2][1]) / s;
        q[2] = s / 4;
    }
}

void rotationOf(const double q[4], double r[3][3]) {
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero, infinite or NaN norm fails this test (NaN > 0 is false) and gives the identity (0,
    // 0, 0, 1) instead of a division by it.
    const bool unit = n > 0 && std::isfinite(n);
    const double x = unit ? q[0] / n : 0, y = unit ? q[1] / n : 0, z = unit ? q[2] / n : 0,
                 w = unit ? q[3] / n : 1;
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - z * w);
    r[0][2] = 2 * (x * z + y * w);
    r[1][0] = 2 * (x * y + z * w);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - x * w);
    r[2][0] = 2 * (x * z - y * w);
    r[2][1] = 2 * (y * z + x * w);
    r[2][2] = 1 - 2 * (x * x + y * y);
}

void upperOf(const Quarn::Math::Matrix4x4& m, double r[3][3]) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = m(row, col);
}

void putUpper(const double r[3][3], Quarn::Math::Matrix4x4& m) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m(row, col) = static_cast<float>(r[row][col]);
}

} // namespace ReplayTurn
