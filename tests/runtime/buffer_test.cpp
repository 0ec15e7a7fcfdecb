// Scratch-buffer pools: spilling into larger pools, zero fill, sizes, reports, the heap stand-in after
// exhaustion and use from several threads.
#include "base/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// Runs the scratch-buffer pools through allocation, reallocation and freeing, each test starting
// with the InitBufferPools call in SetUp. The checks look at the pools from outside: BufferSize
// tells which slot size served a request, and the text of the message boxes tells what was
// reported. A test that provokes a report first queues its answers with ScriptAnswers. Fill uses
// up slots of one size, so that the next request has to go elsewhere.
class BufferTest : public testing::Test {
protected:
    void SetUp() override { InitBufferPools(); }

    // Takes every free slot of one size; the buffers are freed at the end of the test.
    std::vector<char*> Fill(int slots, int size, int tag) {
        std::vector<char*> taken;
        for (int i = 0; i < slots; i++)
            taken.push_back(AllocBuffer(tag, size));
        return taken;
    }

    static std::string LastBoxText() {
        // With no box shown the text is empty, so a caller's find simply fails; back() on an empty
        // list would be undefined.
        const auto boxes = testsupport::GetShownBoxes();
        return boxes.empty() ? "" : boxes.back().text;
    }
};

TEST_F(BufferTest, RequestsTakeTheSmallestPoolThatFitsAndSpillIntoLargerOnes) {
    char* small = AllocBuffer(1, 10);
    // 65 and 257 are each one byte too many for the 64 and 256 slots, so they show the exact step
    // to the next size.
    char* medium = AllocBuffer(1, 65);
    char* large = AllocBuffer(1, 257);
    EXPECT_EQ(BufferSize(small), 64);
    EXPECT_EQ(BufferSize(medium), 256);
    EXPECT_EQ(BufferSize(large), 8192);

    // The buffer in small already holds one 64-byte slot, so one fewer empties that pool and the
    // next 64-byte request spills into a 256-byte slot.
    Fill(BUF64_SLOTS - 1, 64, 2);
    EXPECT_EQ(BufferSize(AllocBuffer(3, 64)), 256);
    // Two 256-byte slots are taken by now, medium and the spilled request above, hence the minus
    // 2.
    Fill(BUF256_SLOTS - 2, 256, 4);
    EXPECT_EQ(BufferSize(AllocBuffer(5, 65)), 8192);
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
}

TEST_F(BufferTest, BuffersAreZeroFilledOverTheirWholeSlot) {
    char* buffer = AllocBuffer(1, 10);
    // Dirties all 64 bytes although only 10 were asked for, so that clearing just the requested
    // length would be noticed.
    std::memset(buffer, 'x', 64);
    FreeBuffer(&buffer);
    buffer = AllocBuffer(1, 10);
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(buffer[i], 0) << i;
}

TEST_F(BufferTest, SizeOfAPointerIntoASlotIsItsPoolsSizeAndZeroOutsideThePools) {
    char* buffer = AllocBuffer(1, 200);
    EXPECT_EQ(BufferSize(buffer + 100), 256);
    EXPECT_EQ(BufferSize(buffer + 255), 256);
    int local = 0;
    EXPECT_EQ(BufferSize(&local), 0);
    EXPECT_EQ(BufferSize(nullptr), 0);
}

TEST_F(BufferTest, ReallocKeepsABufferThatFitsAndOtherwiseGivesAFreshZeroedOne) {
    char* buffer = AllocBuffer(1, 64);
    buffer[0] = 'a';
    char* const first = buffer;
    EXPECT_EQ(ReallocBuffer(&buffer, 64, 1), first);
    EXPECT_EQ(buffer[0], 'a');

    // 65 bytes do not fit the 64-byte slot. The old contents are not carried over, as grown[0] is
    // 0 and not 'a', so a caller must save what it still needs first.
    char* grown = ReallocBuffer(&buffer, 65, 2);
    EXPECT_EQ(buffer, nullptr);  // the old one was freed
    EXPECT_EQ(BufferSize(grown), 256);
    EXPECT_EQ(grown[0], 0);
    EXPECT_EQ(AllocBuffer(3, 10), first);  // its slot is free again

    char* none = nullptr;
    EXPECT_EQ(BufferSize(ReallocBuffer(&none, 10, 4)), 64);
}

TEST_F(BufferTest, FreeingClearsThePointerAndReportsNullDoubleAndForeignPointers) {
    char* buffer = AllocBuffer(1, 300);
    // FreeBuffer clears the pointer it is given, so the address is kept here for the second free
    // below.
    char* const copy = buffer;
    EXPECT_EQ(FreeBuffer(&buffer), 1);
    EXPECT_EQ(buffer, nullptr);

    testsupport::ScriptAnswers({plat::IDYES, plat::IDYES, plat::IDYES});
    EXPECT_EQ(FreeBuffer(&buffer), 0);
    EXPECT_NE(LastBoxText().find("Expr: *bptr != NULL\n"), std::string::npos);

    buffer = copy;
    // A double free is reported yet still returns 1, unlike the null case above, which returns 0.
    EXPECT_EQ(FreeBuffer(&buffer), 1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_NE(LastBoxText().find("Expr: p8k->in_use\n"), std::string::npos);

    // One byte past the start of a slot lies within a pool but is no buffer's address; it is
    // reported, and the pointer is cleared all the same.
    char* inside = AllocBuffer(1, 10) + 1;
    FreeBuffer(&inside);
    EXPECT_EQ(inside, nullptr);
    EXPECT_NE(LastBoxText().find("Expr: found\n"), std::string::npos);
}

TEST_F(BufferTest, ExhaustionIsReportedWithTheBusyTagsAndServedFromTheHeap) {
    std::vector<char*> held = Fill(BUF8K_SLOTS, 8192, 9);
    EXPECT_FALSE(bBuf8kFree());
    // These tags come back in the report below, 21 after File and 22 after Line, while the 9s are
    // the tags of the held 8K slots.
    AllocBuffer(21, 10);
    AllocBuffer(22, 100);

    testsupport::ScriptAnswers({plat::IDYES, plat::IDYES});
    char* spare = AllocBuffer(7, 8000);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(LastBoxText(),
              "File: \\21 \nLine: 22 \nExpr: caller: 7 size: 8000 9 9 9 9 9 9 9 9 9 9 \n\n"
              "Something very bad has happened.\nDo you want to keep running anyway?");
    EXPECT_EQ(BufferSize(spare), 8192);
    EXPECT_EQ(spare[8191], 0);

    char* huge = AllocBuffer(8, 20000);
    ASSERT_NE(huge, nullptr);
    EXPECT_NE(LastBoxText().find("Expr: caller: 8 size: 20000 "), std::string::npos);
    // Even a pointer to the last byte of a heap block finds the size of that block.
    EXPECT_EQ(BufferSize(huge + 19999), 20000);
    huge[19999] = 'z';

    // Heap blocks go back without a report.
    EXPECT_EQ(FreeBuffer(&spare), 1);
    EXPECT_EQ(FreeBuffer(&huge), 1);
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 2u);

    FreeBuffer(&held[3]);
    EXPECT_TRUE(bBuf8kFree());
}

TEST_F(BufferTest, AnOverrunIsReportedWithTheOwnersTagAndRepaired) {
    char* buffer = AllocBuffer(42, 64);
    buffer[64] = 0x55;  // runs into the guard of the next slot
    testsupport::ScriptAnswers({plat::IDYES});
    // The stray byte is noticed by the next pool call, not when it is written; the box names tag
    // 42, the owner of the overrun slot, not this caller.
    char* other = AllocBuffer(1, 10);
    EXPECT_EQ(LastBoxText(),
              "File: \\buf64\nLine: 42\nExpr: buffer error\n\n"
              "Something very bad has happened.\nDo you want to keep running anyway?");
    FreeBuffer(&other);  // repaired: no second report
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 1u);
}

TEST_F(BufferTest, ThreadsNeverShareASlot) {
    auto worker = [](char mark) {
        for (int i = 0; i < 2000; i++) {
            char* buffer = AllocBuffer(mark, 64);
            std::memset(buffer, mark, 64);
            // Gives the other threads a chance to write between the fill and the check, where a
            // shared slot would show a foreign mark.
            std::this_thread::yield();
            for (int j = 0; j < 64; j++)
                if (buffer[j] != mark) ADD_FAILURE() << "slot shared";
            FreeBuffer(&buffer);
        }
    };
    std::vector<std::thread> threads;
    for (char mark = 'a'; mark < 'e'; mark++)
        threads.emplace_back(worker, mark);
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace
