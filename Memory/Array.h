#pragma once

#include "System/Fatal.h"

#include <cstdint>
#include <new>

namespace Quarn {
namespace Memory {

/// Bounds-tested heap array. Empty (null buffer, length 0) or allocated; it never grows in
/// place: allocate again only after erase(). Every misuse throws Fatal.
template <typename T> class Array {
public:
    Array() = default;
    explicit Array(std::int32_t n) { allocate(n); }
    Array(const Array& o) { copyFrom(o); }
    Array& operator=(const Array& o) {
        if (this != &o) {
            erase();
            copyFrom(o);
        }
        return *this;
    }
    Array(Array&& o) noexcept : m_Array(o.m_Array), m_Length(o.m_Length) {
        o.m_Array = nullptr;
        o.m_Length = 0;
    }
    Array& operator=(Array&& o) noexcept {
        if (this != &o) {
            erase();
            m_Array = o.m_Array;
            m_Length = o.m_Length;
            o.m_Array = nullptr;
            o.m_Length = 0;
        }
        return *this;
    }
    ~Array() { erase(); }

    /// Allocates n elements (constructed); the array must be empty. A negative count cannot
    /// be allocated and is reported as a failed allocation.
    void allocate(std::int32_t n) {
        if (m_Array != nullptr)
            throw Errors::Fatal("Memory::Array - array already initialized, file %s, line %d", __FILE__,
                                __LINE__);
        if (n < 0)
            throw Errors::Fatal("Memory::Array - allocation failed, file %s, line %d", __FILE__, __LINE__);
        m_Length = n;
        m_Array = n > 0 ? new (std::nothrow) T[static_cast<std::size_t>(n)] : nullptr;
        if (m_Array == nullptr && n > 0)
            throw Errors::Fatal("Memory::Array - allocation failed, file %s, line %d", __FILE__, __LINE__);
    }

    /// Releases the elements and returns to the empty state.
    void erase() {
        delete[] m_Array;
        m_Array = nullptr;
        m_Length = 0;
    }

    T& operator[](std::int32_t i) {
        check(i);
        return m_Array[i];
    }
    const T& operator[](std::int32_t i) const {
        check(i);
        return m_Array[i];
    }

    std::int32_t size() const { return m_Length; }
    bool empty() const { return m_Array == nullptr; }

    /// Assigns v to every element, each through the tested access.
    void fill(const T& v) {
        for (std::int32_t i = 0; i < m_Length; ++i)
            (*this)[i] = v;
    }

    /// Unchecked view of the block, for bulk transfers (file and GPU uploads).
    T* data() { return m_Array; }
    const T* data() const { return m_Array; }

protected:
    void check(std::int32_t i) const {
        if (m_Array == nullptr)
            throw Errors::Fatal("Memory::Array - access violation, file %s, line %d", __FILE__, __LINE__);
        if (i < 0 || i >= m_Length)
            throw Errors::Fatal("Memory::Array - access out of bounds, file %s, line %d", __FILE__, __LINE__);
    }

private:
    void copyFrom(const Array& o) {
        if (o.m_Array == nullptr)
            return;
        allocate(o.m_Length);
        for (std::int32_t i = 0; i < m_Length; ++i)
            m_Array[i] = o.m_Array[i];
    }

    T* m_Array = nullptr;
    std::int32_t m_Length = 0;
};

} // namespace Memory
} // namespace Quarn
