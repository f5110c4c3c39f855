#pragma once

#include "System/Fatal.h"

#include <cstdint>

namespace Quarn {
namespace Math {

/// N components of one element type stored contiguously, with value semantics.
/// Every indexed access is checked: an index outside 0..N-1 throws Fatal.
template <typename T_Elem, int T_N>
struct Tuple {
    T_Elem m_Data[T_N] = {};

    T_Elem& operator[](int i) {
        check(i);
        return m_Data[i];
    }
    const T_Elem& operator[](int i) const {
        check(i);
        return m_Data[i];
    }

    T_Elem* data() { return m_Data; }
    const T_Elem* data() const { return m_Data; }

    bool operator==(const Tuple& o) const {
        for (int i = 0; i < T_N; ++i)
            if (m_Data[i] != o.m_Data[i])
                return false;
        return true;
    }
    bool operator!=(const Tuple& o) const { return !(*this == o); }

private:
    static void check(int i) {
        if (!((i >= 0) && (i < T_N)))
            throw Errors::Fatal("**ASSERT FAILED** (i>=0) && (i<T_N), file %s, line %d", __FILE__, __LINE__);
    }
};

using Tuple3i = Tuple<std::int32_t, 3>;
using Tuple4ub = Tuple<std::uint8_t, 4>;

} // namespace Math
} // namespace Quarn
