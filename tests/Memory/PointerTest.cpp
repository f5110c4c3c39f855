/*
 * Checks the reference-counted Pointer. Copies share one counter, the target is deleted on the
 * last release, and assignment and self-assignment keep counts right. The tests also cover
 * converting derived to base, throwing a Fatal when a null pointer is dereferenced, and capping
 * the count at 2^31. Target counts its destructions in a static that the fixture resets before
 * each test. Its next member lets one target hold a Pointer to another.
 */
#include "Memory/Pointer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using Quarn::Pointer;
using Quarn::Errors::Fatal;

namespace {

struct Target {
    static int s_Destroyed;
    int value = 0;
    Pointer<Target> next;
    explicit Target(int v) : value(v) {}
    // The destructor is virtual so that deleting a Derived through a Pointer<Target> runs ~Derived
    // too.
    virtual ~Target() { ++s_Destroyed; }
};
int Target::s_Destroyed = 0;

struct Derived : Target {
    static int s_DerivedDestroyed;
    Derived() : Target(2) {}
    ~Derived() override { ++s_DerivedDestroyed; }
};
int Derived::s_DerivedDestroyed = 0;

class PointerTest : public ::testing::Test {
protected:
    // The statics outlive each test, so they are zeroed here before every test.
    void SetUp() override {
        Target::s_Destroyed = 0;
        Derived::s_DerivedDestroyed = 0;
    }
};

} // namespace

TEST_F(PointerTest, LastReleaseDeletesTheTargetExactlyOnce) {
    Pointer<Target> a(new Target(1));
    EXPECT_EQ(1, a.useCount());
    {
        Pointer<Target> b = a;
        Pointer<Target> c;
        c = b;
        EXPECT_EQ(3, a.useCount());
        // counter() exposes the shared count's address, and every copy holds the same address.
        EXPECT_EQ(a.counter(), c.counter());
    }
    // b and c have been released, taking the count from 3 to 1, so the target is still alive.
    EXPECT_EQ(0, Target::s_Destroyed);
    a.release();
    EXPECT_EQ(1, Target::s_Destroyed);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(nullptr, a.counter());
    // After the first release the pointer holds neither target nor counter, so this second release
    // deletes nothing.
    a.release();
    EXPECT_EQ(1, Target::s_Destroyed);
}

TEST_F(PointerTest, AssignmentReleasesTheOldTarget) {
    Pointer<Target> a(new Target(1));
    Pointer<Target> b(new Target(2));
    a = b;
    EXPECT_EQ(1, Target::s_Destroyed);
    EXPECT_EQ(2, a->value);
    EXPECT_EQ(2, b.useCount());
    // Self-assignment must not release first. Otherwise the count would drop and the target could
    // be deleted.
    a = a;
    EXPECT_EQ(2, b.useCount());
}

TEST_F(PointerTest, AssigningAPointerHeldByTheOldTargetKeepsItAlive) {
    Pointer<Target> node(new Target(1));
    node->next = Pointer<Target>(new Target(2));
    // The new target is owned only by the old target's next. The reference must be taken before
    // the old target is released. Otherwise destroying Target(1) would also delete Target(2),
    // instead of leaving exactly one destruction and a count of 1.
    node = node->next;
    EXPECT_EQ(1, Target::s_Destroyed);
    ASSERT_FALSE(node.isNull());
    EXPECT_EQ(2, node->value);
    EXPECT_EQ(1, node.useCount());
}

TEST_F(PointerTest, DerivedTargetIsDeletedThroughTheVirtualDestructor) {
    {
        Pointer<Derived> d(new Derived);
        // The conversion to base shares d's counter, so the count becomes 2.
        Pointer<Target> t = d;
        EXPECT_EQ(2, t.useCount());
    }
    EXPECT_EQ(1, Derived::s_DerivedDestroyed);
    EXPECT_EQ(1, Target::s_Destroyed);
}

TEST_F(PointerTest, NullPointerDereferenceThrows) {
    Pointer<Target> null;
    // A pointer built from a null raw pointer allocates no counter.
    Pointer<Target> fromNull(static_cast<Target*>(nullptr));
    EXPECT_EQ(nullptr, fromNull.counter());
    EXPECT_TRUE(null == nullptr);
    EXPECT_EQ(nullptr, null.rawUnchecked());
    // The three forms are ->, * and raw(). Each one must throw, while rawUnchecked just returns
    // null.
    for (int form = 0; form < 3; ++form) {
        try {
            if (form == 0)
                (void)null->value;
            else if (form == 1)
                (void)(*null).value;
            else
                (void)null.raw();
            ADD_FAILURE() << "form " << form << " did not throw";
        } catch (const Fatal& e) {
            std::string text = e.message();
            EXPECT_EQ(0u, text.find("Invalid pointer !, file ")) << text;
            EXPECT_NE(std::string::npos, text.find("Pointer.h, line ")) << text;
        }
    }
    Pointer<Target> copy = null;
    EXPECT_EQ(nullptr, copy.counter());
}

TEST_F(PointerTest, CountStopsAtTwoToTheThirtyOne) {
    Pointer<Target> a(new Target(1));
    *a.counter() = INT_MAX;
    {
        // The count goes from INT_MAX to 2^31, which the int holds as a negative value. Read as
        // unsigned it is 0x80000000.
        Pointer<Target> reachesTheLimit = a; // 2^31 - 1 -> 2^31
        EXPECT_EQ(0x80000000u, static_cast<unsigned>(*a.counter()));
        try {
            Pointer<Target> beyond = a;
            FAIL() << "copy past 2^31 accepted";
        } catch (const Fatal& e) {
            EXPECT_STREQ("TransferRefCount - instance counter reached its maximum value!", e.message());
        }
        Pointer<Target> other(new Target(3));
        EXPECT_THROW(other = a, Fatal);
        // The failed assignment keeps other's own target, and a's count is left unchanged.
        EXPECT_EQ(3, other->value); // a failed assignment leaves the target in place
        EXPECT_EQ(0x80000000u, static_cast<unsigned>(*a.counter()));
    }
    // Leaving the scope releases reachesTheLimit, which drops the count back to INT_MAX. Only
    // Target(3) is destroyed, when other goes out of scope.
    EXPECT_EQ(INT_MAX, *a.counter());
    EXPECT_EQ(1, Target::s_Destroyed);
    *a.counter() = 1;
}
