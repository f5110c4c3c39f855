#pragma once

#include "System/Assert.h"

#include <cstdint>
#include <type_traits>

namespace Quarn {
namespace Memory {

/// Copy policy of Pointer: shares the target and raises the count. The count is a signed
/// 32-bit integer; a copy when it already holds 2^31 (reached by incrementing past the
/// largest positive count) throws instead of wrapping further.
struct TransferRefCount {
    template <typename T>
    static void copy(std::int32_t*& dstCounter, T*& dst, std::int32_t* srcCounter, T* src) {
        if (srcCounter == nullptr) {
            QUARN_ASSERT(src == NULL);
        } else {
            if (static_cast<std::uint32_t>(*srcCounter) == 0x80000000u)
                throw Errors::Fatal("TransferRefCount - instance counter reached its maximum value!");
            // Incremented as unsigned so that passing the largest positive count is defined.
            *srcCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(*srcCounter) + 1u);
        }
        dstCounter = srcCounter;
        dst = src;
    }
};

/// Reference-counted shared pointer with a separately allocated count. Not thread-safe:
/// what it shares is used by one thread at a time.
template <typename T, typename T_Policy = TransferRefCount> class Pointer {
public:
    Pointer() = default;
    Pointer(std::nullptr_t) {}
    /// Takes ownership of a raw pointer (a null pointer gives a null Pointer).
    explicit Pointer(T* raw) : m_Counter(raw ? new std::int32_t(1) : nullptr), m_Raw(raw) {}
    Pointer(const Pointer& o) { T_Policy::copy(m_Counter, m_Raw, o.m_Counter, o.m_Raw); }
    /// Sharing with a pointer to a derived type.
    template <typename T_Other, typename = std::enable_if_t<std::is_convertible<T_Other*, T*>::value>>
    Pointer(const Pointer<T_Other, T_Policy>& o) {
        T* raw = o.rawUnchecked();
        T_Policy::copy(m_Counter, raw, o.counter(), raw);
        m_Raw = raw;
    }
    /// Shares o's target and drops the old one. The new reference is taken before the old
    /// one is dropped, so a failed copy changes nothing and assigning a Pointer held inside
    /// the old target (node = node->child) never reads freed memory.
    Pointer& operator=(const Pointer& o) {
        if (this != &o) {
            std::int32_t* counter = nullptr;
            T* raw = nullptr;
            T_Policy::copy(counter, raw, o.m_Counter, o.m_Raw);
            release();
            m_Counter = counter;
            m_Raw = raw;
        }
        return *this;
    }
    ~Pointer() { release(); }

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
// When several Pointers to one target are released in a row, g++ cannot tell that only the
// last release deletes the shared counter and warns that the earlier ones read freed memory.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    /// Drops this reference; the last one deletes the target. This Pointer is null afterwards.
    void release() {
        T** ptr = &m_Raw;
        if (m_Counter == nullptr) {
            QUARN_ASSERT((*ptr) == NULL);
            return;
        }
        std::int32_t* counter = m_Counter;
        // Decremented as unsigned: a count that was pushed to 2^31 comes back down defined.
        std::int32_t remaining = static_cast<std::int32_t>(static_cast<std::uint32_t>(*counter) - 1u);
        *counter = remaining;
        m_Counter = nullptr;
        if (remaining != 0) {
            m_Raw = nullptr;
            return;
        }
        QUARN_ASSERT(ptr != NULL);
        QUARN_ASSERT((*ptr) != NULL);
        // Detached before the delete, so that the target's destructor never sees itself here.
        T* target = m_Raw;
        m_Raw = nullptr;
        delete target;
        delete counter;
    }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

    T* operator->() const {
        return checked();
    }
    T& operator*() const {
        return *checked();
    }
    /// The target, checked: a null Pointer throws "Invalid pointer !".
    T* raw() const {
        return checked();
    }
    /// The target without the check (may be null).
    T* rawUnchecked() const {
        return m_Raw;
    }
    std::int32_t* counter() const {
        return m_Counter;
    }
    /// Current reference count (0 for a null Pointer).
    std::int32_t useCount() const {
        return m_Counter ? *m_Counter : 0;
    }

    bool isNull() const {
        return m_Raw == nullptr;
    }
    explicit operator bool() const {
        return m_Raw != nullptr;
    }
    bool operator==(std::nullptr_t) const {
        return m_Raw == nullptr;
    }
    bool operator!=(std::nullptr_t) const {
        return m_Raw != nullptr;
    }
    bool operator==(const Pointer& o) const {
        return m_Raw == o.m_Raw;
    }
    bool operator!=(const Pointer& o) const {
        return m_Raw != o.m_Raw;
    }

private:
    T* checked() const {
        if (m_Raw == nullptr)
            throw Errors::Fatal("Invalid pointer !, file %s, line %d", __FILE__, __LINE__);
        return m_Raw;
    }

    std::int32_t* m_Counter = nullptr;
    T* m_Raw = nullptr;
};

} // namespace Memory

using Memory::Pointer;

} // namespace Quarn
