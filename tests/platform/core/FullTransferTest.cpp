/*
 * Runs the whole-transfer calls against real pipes. One test pushes more data than a pipe can
 * hold, so reading and writing must go on side by side. The other makes the system refuse a call
 * and checks that its error code reaches the caller.
 */
#include "platform/core/FullTransfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varnelio {
namespace {

// A pipe takes and gives a few pages at a time: both loops go on until every byte has gone.
TEST(FullTransfer, PartialTransfersAreCarriedOnToTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // One mebibyte exceeds a pipe's usual capacity, so WriteFull would block for good without the
    // reader thread.
    std::vector<std::uint8_t> sent(1 << 20);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    // Ten spare bytes mean that only the end of the pipe can stop the read, not a full buffer.
    std::vector<std::uint8_t> received(sent.size() + 10);
    Transferred got;
    std::thread reader([&] { got = ReadFull(ends[0], received); });
    const Transferred put = WriteFull(ends[1], sent);
    // ReadFull sees the end only once the write end is closed, so this must come before join.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_TRUE(put);
    EXPECT_EQ(put.bytes, sent.size());
    ASSERT_TRUE(got);
    ASSERT_EQ(got.bytes, sent.size()) << "the read stops at the end of the pipe";
    received.resize(got.bytes);
    EXPECT_EQ(received, sent);
}

TEST(FullTransfer, FailuresGiveTheSystemsReason) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::uint8_t byte = 0;
    const Transferred wrongWay = WriteFull(ends[0], {&byte, 1});
    EXPECT_FALSE(wrongWay);
    EXPECT_EQ(wrongWay.error, EBADF);
    EXPECT_EQ(errno, EBADF);
    const Transferred notSeekable = ReadFullAt(ends[0], {&byte, 1}, 0);
    EXPECT_EQ(notSeekable.error, ESPIPE);
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace varnelio
