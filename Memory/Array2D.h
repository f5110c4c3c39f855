#pragma once

#include "Memory/Array.h"

namespace Quarn {
namespace Memory {

/// Two-dimensional bounds-tested array: element (i, j), i the column and j the row, lives at
/// linear index i + j * xsize; rows are contiguous and follow each other.
template <typename T> class Array2D : public Array<T> {
public:
    Array2D() = default;
    Array2D(std::int32_t xsize, std::int32_t ysize) { allocate(xsize, ysize); }

    /// Allocates xsize * ysize elements; negative sizes or a product beyond the signed 32-bit
    /// count are reported as a failed allocation instead of wrapping to a smaller block.
    void allocate(std::int32_t xsize, std::int32_t ysize) {
        std::int64_t count = static_cast<std::int64_t>(xsize) * static_cast<std::int64_t>(ysize);
        bool representable = xsize >= 0 && ysize >= 0 && count <= INT32_MAX;
        // An allocated array reports "already initialized" whatever the sizes.
        if (!representable && this->data() == nullptr)
            throw Errors::Fatal("Memory::Array - allocation failed, file %s, line %d", __FILE__, __LINE__);
        Array<T>::allocate(representable ? static_cast<std::int32_t>(count) : 0);
        m_YSize = ysize;
        m_XSize = xsize;
    }
    void erase() {
        Array<T>::erase();
        m_YSize = 0;
        m_XSize = 0;
    }

    /// Checks the column, then the row, then the linear index.
    T& at(std::int32_t i, std::int32_t j) { return Array<T>::operator[](checked(i, j)); }
    const T& at(std::int32_t i, std::int32_t j) const { return Array<T>::operator[](checked(i, j)); }

    std::int32_t xsize() const { return m_XSize; }
    std::int32_t ysize() const { return m_YSize; }

private:
    std::int32_t checked(std::int32_t i, std::int32_t j) const {
        if (this->data() == nullptr)
            throw Errors::Fatal("Memory::Array - access violation, file %s, line %d", __FILE__, __LINE__);
        if (i < 0 || i >= m_XSize)
            throw Errors::Fatal("Memory::Array - access out of bounds, file %s, line %d", __FILE__, __LINE__);
        if (j < 0 || j >= m_YSize)
            throw Errors::Fatal("Memory::Array - access out of bounds, file %s, line %d", __FILE__, __LINE__);
        std::int32_t linear = i + j * m_XSize;
        if (linear < 0 || linear >= this->size())
            throw Errors::Fatal("Memory::Array - access out of bounds, file %s, line %d", __FILE__, __LINE__);
        return linear;
    }

    std::int32_t m_YSize = 0;
    std::int32_t m_XSize = 0;
};

} // namespace Memory
} // namespace Quarn
