#pragma once

#include "Memory/LeakProbe.h"
#include "Memory/Pointer.h"
#include "System/Assert.h"

#include <list>

namespace Quarn {
namespace DataStructures {

/// A tree node: a payload and its children (shared, in insertion order). Instances are
/// traced by the leak table.
template <typename T>
class Hierarchy : public Memory::LeakProbe<Hierarchy<T>> {
public:
    using NodePointer = Memory::Pointer<Hierarchy<T>>;
    using ChildList = std::list<NodePointer>;

    /// Walks the children of one node; advancing past the last child is a programming error.
    class ChildIterator {
    public:
        explicit ChildIterator(Hierarchy* owner) : m_Owner(owner), m_Iterator(owner->m_Children.begin()) {}
        bool atEnd() const { return m_Iterator == m_Owner->m_Children.end(); }
        /// The current child, sharing its count.
        NodePointer operator*() const {
            QUARN_ASSERT(m_Iterator != m_Owner->m_Children.end());
            return *m_Iterator;
        }
        ChildIterator& operator++() {
            QUARN_ASSERT(m_Iterator != m_Owner->m_Children.end());
            ++m_Iterator;
            return *this;
        }

    private:
        Hierarchy* m_Owner;
        typename ChildList::iterator m_Iterator;
    };

    Hierarchy() = default;
    /// A node holding a copy of the payload.
    explicit Hierarchy(const T& data) : m_Data(data) {}

    T& data() { return m_Data; }
    const T& data() const { return m_Data; }

    /// Appends a child at the end of the list.
    void addChild(const NodePointer& child) { m_Children.push_back(child); }
    ChildIterator children() { return ChildIterator(this); }

    ChildList m_Children;

private:
    T m_Data;
};

} // namespace DataStructures
} // namespace Quarn
