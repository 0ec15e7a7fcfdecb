/*
 * Checks the pipe that passes fixed-size elements between threads, and the lock that its owner may
 * enter repeatedly. Each pipe test creates its own pipe, drives it from the test thread and, where
 * blocking matters, from a second thread, then frees it. The first argument of create_pipe goes
 * with the element type used here: 0 with bytes, 1 with 16-bit words, 2 with 32-bit words. A
 * second thread's outcome comes back through an event, an atomic or the thread's end, and is
 * checked only after a wait or join.
 */
#include "speech/engine/os_pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "speech/engine/os_services.h"
#include "tests/support/hang_guard.h"

namespace {

TEST(OsPipe, HoldsCapacityLessOneThenBlocksUntilARead) {
    TtsPipe* pipe = create_pipe(0, 64);
    uint8_t bytes[63];
    for (int i = 0; i < 63; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(write_pipe(pipe, bytes, 63), PIPE_OK);
    EXPECT_EQ(pipe_count(pipe), 63u);

    COsEvent written(true, false);
    COsThread writer([&] {
        uint8_t one = 200;
        write_pipe(pipe, &one, 1);
        written.Set();
        return 0;
    });
    EXPECT_FALSE(written.Wait(20));  // blocked while full
    uint8_t first = 0;
    ASSERT_EQ(read_pipe(pipe, &first, 1), 1u);
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(written.Wait(HANG_GUARD_MS));
    // Joining first guarantees that the 200 is queued: the 62 bytes left (1 to 62) plus it make
    // the 63 read next.
    writer.Join();
    uint8_t rest[63];
    ASSERT_EQ(read_pipe(pipe, rest, 63), 63u);
    EXPECT_EQ(rest[61], 62);
    EXPECT_EQ(rest[62], 200);
    free_pipe(pipe);
}

TEST(OsPipe, WrapsAcrossTheEndInOrder) {
    TtsPipe* pipe = create_pipe(1, 8);
    uint16_t words[5] = {1, 2, 3, 4, 5};
    uint16_t out[5] = {};
    // Writing and reading five words leaves the pipe empty but moves its positions to slot 5 of 8,
    // so the next six words use slots 5 to 7 and then 0 to 2.
    write_pipe(pipe, words, 5);
    read_pipe(pipe, out, 5);
    uint16_t more[6] = {10, 11, 12, 13, 14, 15};
    write_pipe(pipe, more, 6);  // 3 at the end, 3 from the start
    uint16_t back[6] = {};
    ASSERT_EQ(read_pipe(pipe, back, 6), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back[i], more[i]);
    free_pipe(pipe);
}

TEST(OsPipe, PacketReadTakesTheItemLengthFromItsHeadWord) {
    TtsPipe* pipe = create_pipe(1, 16);
    // The top three bits of a head word count the words after it: 0x5F08 gives 2, so 3 words in
    // all; 'a' gives 0, so 1; 0x3F00 gives 1, so 2.
    uint16_t items[] = {0x5F08, 7, 0, 'a', 0x3F00, 200};
    write_pipe(pipe, items, 6);
    uint16_t item[4] = {};
    EXPECT_EQ(read_pipe(pipe, item, PIPE_PACKET), 3u);
    EXPECT_EQ(item[1], 7);
    EXPECT_EQ(read_pipe(pipe, item, PIPE_PACKET), 1u);
    EXPECT_EQ(item[0], 'a');
    EXPECT_EQ(read_pipe(pipe, item, PIPE_PACKET), 2u);
    EXPECT_EQ(item[1], 200);
    free_pipe(pipe);
}

TEST(OsPipe, KillEndsABlockedReaderAndRefusesImpossibleSizes) {
    TtsPipe* pipe = create_pipe(2, 2048);
    // Starts at 99 so that the 0 expected later must have come from the reader.
    std::atomic<uint32_t> got{99};
    COsThread reader([&] {
        uint32_t word = 0;
        got = read_pipe(pipe, &word, 1);
        return 0;
    });
    kill_pipe(pipe);
    ASSERT_TRUE(reader.WaitFor(HANG_GUARD_MS));
    EXPECT_EQ(got.load(), 0u);
    uint32_t word = 1;
    EXPECT_EQ(write_pipe(pipe, &word, 1), PIPE_OK);  // a killed pipe drops writes without blocking
    free_pipe(pipe);

    // Size 4 holds three elements, so a request for four could never be met and is refused instead
    // of blocking.
    TtsPipe* small = create_pipe(0, 4);
    uint8_t bytes[4] = {};
    EXPECT_EQ(write_pipe(small, bytes, 4), PIPE_TOO_LARGE);
    EXPECT_EQ(read_pipe(small, bytes, 4), 0u);
    free_pipe(small);
    EXPECT_EQ(create_pipe(7, 16), nullptr);
}

TEST(OsPipe, FlushEmptiesAndWakesAWriter) {
    TtsPipe* pipe = create_pipe(0, 4);
    uint8_t bytes[3] = {1, 2, 3};
    write_pipe(pipe, bytes, 3);
    // Three bytes are held, so two more do not fit until the flush. The final count is 2 whether
    // the writer starts before or after it.
    COsThread writer([&] { return write_pipe(pipe, bytes, 2); });
    flush_pipe(pipe);
    ASSERT_TRUE(writer.WaitFor(HANG_GUARD_MS));
    EXPECT_EQ(pipe_count(pipe), 2u);
    free_pipe(pipe);
}

TEST(OsPipe, AWriterWakeCountHoldsABlockedWriterUntilThePipeIsDownToIt) {
    TtsPipe* pipe = create_pipe(0, 16);
    set_pipe_writer_wake_count(pipe, 8);
    uint8_t bytes[15] = {};
    ASSERT_EQ(write_pipe(pipe, bytes, 15), PIPE_OK);
    COsEvent written(true, false);
    COsThread writer([&] {
        uint8_t two[2] = {7, 8};
        write_pipe(pipe, two, 2);
        written.Set();
        return 0;
    });
    auto writer_blocked = [pipe] {
        // The writer thread changes this count, so it is read under the pipe's own lock.
        std::lock_guard lock(pipe->lock);
        return pipe->writers_waiting > 0;
    };
    // Reading must not begin before the writer waits, or it could find room for its two bytes and
    // never block.
    while (!writer_blocked())
        std::this_thread::yield();
    uint8_t out[8] = {};
    ASSERT_EQ(read_pipe(pipe, out, 6), 6u);  // room for the two, but 9 still held
    EXPECT_FALSE(written.Wait(20));
    ASSERT_EQ(read_pipe(pipe, out, 1), 1u);  // down to 8
    ASSERT_TRUE(written.Wait(HANG_GUARD_MS));
    writer.Join();
    EXPECT_EQ(pipe_count(pipe), 10u);
    free_pipe(pipe);
}

uint32_t TestItemWords(uint16_t head) {
    return head == 1 ? 3 : 1;
}

TEST(OsPipe, ItemReadTakesWholeItemsAndNeverWaitsOnAnEmptyPipe) {
    TtsPipe* pipe = create_pipe(1, 16);
    uint16_t words[4] = {};
    // Starts true to show that the call itself clears the flag on a live pipe.
    bool killed = true;
    EXPECT_EQ(read_pipe_item(pipe, words, 4, TestItemWords, &killed), 0u);  // empty: no wait
    EXPECT_FALSE(killed);
    const uint16_t part[] = {1, 10};
    write_pipe(pipe, part, 2);
    // The head 1 announces three words, so room for two gives 0 at once and leaves the item queued
    // for the reader below.
    EXPECT_EQ(read_pipe_item(pipe, words, 2, TestItemWords, &killed), 0u);  // larger than the room
    std::atomic<uint32_t> got{0};
    COsThread reader([&] {
        bool reader_killed = false;
        got = read_pipe_item(pipe, words, 4, TestItemWords, &reader_killed);
        return 0;
    });
    const uint16_t rest[] = {11, 5};
    write_pipe(pipe, rest, 2);  // the item's last word, and a one-word item
    ASSERT_TRUE(reader.WaitFor(HANG_GUARD_MS));
    EXPECT_EQ(got.load(), 3u);
    EXPECT_EQ(words[2], 11);
    ASSERT_EQ(read_pipe_item(pipe, words, 4, TestItemWords, &killed), 1u);
    EXPECT_EQ(words[0], 5);
    kill_pipe(pipe);
    // An empty live pipe also returns 0; only the flag tells the two apart.
    EXPECT_EQ(read_pipe_item(pipe, words, 4, TestItemWords, &killed), 0u);
    EXPECT_TRUE(killed);
    free_pipe(pipe);
}

TEST(OwnerLock, OwnerReEntersAndOthersWaitUntilEveryLeave) {
    OwnerLock lock;
    ASSERT_EQ(owner_lock_enter(&lock, 5), 1);
    ASSERT_EQ(owner_lock_enter(&lock, 5), 1);
    std::atomic<int> other{-1};
    // The attempt needs another thread, because the owner's own enter would succeed again.
    COsThread contender([&] {
        other = owner_lock_enter(&lock, 0);  // gives up at once while held
        return 0;
    });
    contender.Join();
    EXPECT_EQ(other.load(), 0);
    // Two enters need two leaves; this one lowers the hold from 2 to 1.
    owner_lock_leave(&lock);
    COsThread second([&] {
        other = owner_lock_enter(&lock, 0);
        return 0;
    });
    second.Join();
    EXPECT_EQ(other.load(), 0);  // still held once
    owner_lock_leave(&lock);
    COsThread third([&] {
        other = owner_lock_enter(&lock, 0);
        owner_lock_leave(&lock);
        return 0;
    });
    third.Join();
    EXPECT_EQ(other.load(), 1);
}

}  // namespace
