// The guard pages themselves: the buffer is readable to its last byte and not one byte
// further, on the side that was asked for.
#include "support/GuardedBuffer.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Checks guarded buffers through Readable, which asks about an address without faulting and so
// lets a test look past the edge. One test fills buffers of several sizes with noise and tries
// both guard sides; the other takes a zeroed pixel array that ends at its guard.
TEST(GuardedBufferTest, OneByteOutsideOnTheGuardedSideCannotBeRead) {
    // With 4096-byte pages these sizes surround the page edge: 4096 fills one page exactly, 4097
    // spills one byte into a second.
    for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{4095}, size_t{4096}, size_t{4097},
                        size_t{70001}}) {
        const std::vector<uint8_t> bytes = NoiseBytes(size, static_cast<uint32_t>(size));
        for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart}) {
            SCOPED_TRACE(testing::Message()
                         << size << (side == GuardSide::AfterEnd ? " after" : " before"));
            const GuardedBuffer buffer(bytes, side);
            ASSERT_TRUE(buffer.Valid());
            EXPECT_EQ(buffer.Size(), size);
            EXPECT_EQ(buffer.Bytes(), bytes);
            // An empty buffer has no byte of its own to probe; only its guard is checked.
            if (size > 0) {
                EXPECT_TRUE(GuardedBuffer::Readable(buffer.Data()));
                EXPECT_TRUE(GuardedBuffer::Readable(buffer.Data() + size - 1));
            }
            if (side == GuardSide::AfterEnd)
                EXPECT_FALSE(GuardedBuffer::Readable(buffer.Data() + size));
            else
                EXPECT_FALSE(GuardedBuffer::Readable(buffer.Data() - 1));
        }
    }
}

TEST(GuardedBufferTest, PixelArraysEndingAtTheGuardStayAligned) {
    // The 28 bytes start 28 below a page boundary, a multiple of four.
    const GuardedBuffer pixels(7 * sizeof(uint32_t));
    ASSERT_TRUE(pixels.Valid());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels.As<uint32_t>()) % alignof(uint32_t), 0u);
    EXPECT_EQ(pixels.As<uint32_t>()[6], 0u); // zeroed
    EXPECT_FALSE(
        GuardedBuffer::Readable(reinterpret_cast<const uint8_t*>(pixels.As<uint32_t>() + 7)));
}

} // namespace
