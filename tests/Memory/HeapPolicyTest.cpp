#include "Memory/HeapPolicy.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

using Quarn::Memory::HeapPolicy;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool s_OwnAllocator = true; // the sanitiser's allocator ignores mallopt
#else
constexpr bool s_OwnAllocator = false;
#endif

/// Blocks the heap has mapped from the system on their own.
std::size_t mappedBlocks() {
    return mallinfo2().hblks;
}

/// Allocates and touches `bytes`, reporting whether the block was mapped on its own.
bool allocationIsMapped(std::size_t bytes, void*& block) {
    const std::size_t before = mappedBlocks();
    block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    return mappedBlocks() == before + 1;
}

class HeapPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (s_OwnAllocator)
            GTEST_SKIP() << "the sanitiser's allocator ignores the heap settings";
    }
    // Whatever a test did, the rest of the binary runs with the policy of play.
    void TearDown() override { HeapPolicy::forPlay(); }
};

TEST_F(HeapPolicyTest, StartUpKeepsLargeBlocksInTheHeapForReuse) {
    HeapPolicy::forStartUp();
    void* first = nullptr;
    EXPECT_FALSE(allocationIsMapped(4 << 20, first));
    std::free(first);
    // The freed space is kept: the heap's free bytes cover a like block, without a new mapping.
    EXPECT_GE(mallinfo2().fordblks, static_cast<std::size_t>(4 << 20));
    void* second = nullptr;
    EXPECT_FALSE(allocationIsMapped(4 << 20, second));
    std::free(second);
}

TEST_F(HeapPolicyTest, PlayMapsLargeBlocksAndGivesBackWhatStartUpKept) {
    HeapPolicy::forStartUp();
    void* kept = nullptr;
    allocationIsMapped(8 << 20, kept);
    std::free(kept);
    HeapPolicy::forPlay();
    EXPECT_LT(mallinfo2().fordblks, static_cast<std::size_t>(8 << 20))
        << "start-up's free space is given back";
    const struct {
        std::size_t bytes;
        bool mapped;
    } cases[] = {
        {HeapPolicy::s_LargeBlockBytes, true}, {1 << 20, true}, {HeapPolicy::s_LargeBlockBytes / 4, false}};
    for (const auto& c : cases) {
        void* block = nullptr;
        EXPECT_EQ(allocationIsMapped(c.bytes, block), c.mapped) << c.bytes << " bytes";
        const std::size_t before = mappedBlocks();
        std::free(block);
        EXPECT_EQ(mappedBlocks(), c.mapped ? before - 1 : before) << c.bytes << " bytes go back when freed";
    }
}

} // namespace
