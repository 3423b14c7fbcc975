/*
 * Checks the tracked allocator and its leak report, the random generator, the quadrant lookup and
 * the debug log, mostly through the globals they share. The memory tests start from
 * InitMemoryTracking, so the slots and totals they expect depend on the order of the calls above
 * each check. The random tests depend on order too: SeedRandom comes first, and ChasePlayback and
 * TickCounter go back to zero after use. The log tests set LogFilePosition to 0 to stand for the
 * start of a run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/gvars.h"
#include "platform/general.h"
#include "support/testdir.h"

namespace {

class MemoryTest : public testing::Test {
protected:
    void SetUp() override { InitMemoryTracking(); }
    // Releases whatever a test still holds in the table. A block that got no record is not reached
    // from here, so a test that makes one has to free it itself.
    void TearDown() override {
        for (MEMORY_RECORD& record : MemoryTable)
            if (record.block) FreeMemory(record.block);
    }
};

TEST_F(MemoryTest, BlocksAreZeroedGuardedAndCounted) {
    auto* block = static_cast<uint8_t*>(AllocateMemory(10, "src/world/map.cpp", 42));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 10; i++) EXPECT_EQ(block[i], 0);
    // The guard bytes begin right after the 10 requested bytes and are not part of the recorded
    // size.
    for (int i = 10; i < 10 + MEMORY_GUARD_BYTES; i++) EXPECT_EQ(block[i], 0xfd);
    EXPECT_EQ(MemoryTable[0].block, block);
    EXPECT_EQ(MemoryTable[0].size, 10);
    EXPECT_STREQ(MemoryTable[0].where, "File: src/world/map.cpp (Line: 42)");

    // A request for zero bytes still takes a record, here slot 1, but adds nothing to the totals,
    // which stay at 10.
    void* empty = AllocateMemory(0, "x.cpp", 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(MemoryTable[1].block, empty);
    EXPECT_EQ(MemoryTable[1].size, 0);

    EXPECT_EQ(MemoryAllocatedTotal, 10);
    EXPECT_EQ(MemoryInUse, 10);
    FreeMemory(block);
    EXPECT_EQ(MemoryFreedTotal, 10);
    EXPECT_EQ(MemoryInUse, 0);
    // The peak keeps the highest amount ever in use, so it stays at 10 after the release brings
    // MemoryInUse back to 0.
    EXPECT_EQ(MemoryPeak, 10);
    EXPECT_EQ(MemoryTable[0].block, nullptr);

    // The first free record is taken again.
    void* again = AllocateMemory(4, "y.cpp", 2);
    EXPECT_EQ(MemoryTable[0].block, again);
    FreeMemory(nullptr);
}

TEST_F(MemoryTest, LongSourcePathsAreCutToTheRecordLength) {
    std::string path(300, 'p');
    void* block = AllocateMemory(1, path.c_str(), 7);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::strlen(MemoryTable[0].where), size_t(MEMORY_WHERE_LENGTH));
}

TEST_F(MemoryTest, BlocksPastAFullTableAreHandedOutUnrecorded) {
    std::vector<void*> blocks;
    for (int i = 0; i < MEMORY_RECORD_COUNT; i++) blocks.push_back(AllocateMemory(1, "t.cpp", i));
    void* extra = AllocateMemory(8, "t.cpp", 9999);
    ASSERT_NE(extra, nullptr);
    // The unrecorded block is counted when it is handed out: one byte per record plus 8.
    EXPECT_EQ(MemoryAllocatedTotal, MEMORY_RECORD_COUNT + 8);
    int64_t freed = MemoryFreedTotal;
    FreeMemory(extra);
    EXPECT_EQ(MemoryFreedTotal, freed) << "an unrecorded block changes no counter when released";
    for (void* block : blocks) FreeMemory(block);
    // Releasing the extra block was not counted, so its 8 bytes stay in MemoryInUse although the
    // block is gone.
    EXPECT_EQ(MemoryInUse, 8);
}

TEST_F(MemoryTest, LeakReportShowsOneBoxPerLiveBlockAndReleasesIt) {
    void* leaked = AllocateMemory(24, "src/vehicles/denting.cpp", 88);
    void* textless = AllocateMemory(16, "b.cpp", 2);
    // Takes the text away from a live record. It is set to null after the free so that releasing
    // the record cannot free it a second time; the report must then show the block without a
    // Memory Log line.
    std::free(MemoryTable[1].where);
    MemoryTable[1].where = nullptr;
    void* released = AllocateMemory(5, "c.cpp", 3);
    FreeMemory(released);

    testing::internal::CaptureStderr();
    ReportMemoryLeaks();
    std::string shown = testing::internal::GetCapturedStderr();

    char address[32];
    std::snprintf(address, sizeof address, "$%lx!", (unsigned long)uintptr_t(leaked));
    EXPECT_NE(shown.find(std::string("MEMORY FAULT: 24 bytes of memory were not released from address ") + address),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Memory Log: File: src/vehicles/denting.cpp (Line: 88)"), std::string::npos);
    EXPECT_NE(shown.find("16 bytes of memory"), std::string::npos);
    EXPECT_EQ(shown.find("Memory Log: File: b.cpp"), std::string::npos);
    EXPECT_EQ(shown.find("5 bytes"), std::string::npos);
    // The report also frees what it lists, so both records are empty and TearDown finds nothing
    // left.
    EXPECT_EQ(MemoryTable[0].block, nullptr);
    EXPECT_EQ(MemoryTable[1].block, nullptr);
    (void)textless;
}

TEST_F(MemoryTest, LeakTextHoldsTheLongestRecord) {
    std::string path(300, 'q');
    void* block = AllocateMemory(3, path.c_str(), 123456);
    char text[LEAK_TEXT_LENGTH];
    FormatLeakText(&MemoryTable[0], text, sizeof text);
    // The expected end is built from the record, not from the path, because the record holds the
    // path already cut. If the buffer were too short, the end of the text would be missing.
    std::string expectedEnd = std::string("Memory Log: ") + MemoryTable[0].where;
    std::string formatted = text;
    ASSERT_GE(formatted.size(), expectedEnd.size());
    EXPECT_EQ(formatted.substr(formatted.size() - expectedEnd.size()), expectedEnd);
    FreeMemory(block);
}

TEST_F(MemoryTest, NothingIsReportedWhenEverythingWasReleased) {
    void* block = AllocateMemory(100, "a.cpp", 1);
    FreeMemory(block);
    testing::internal::CaptureStderr();
    ReportMemoryLeaks();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RandomTest, WorkedSequenceAfterTheGameSeed) {
    ChasePlayback = 0;
    SeedRandom(54321, 217265);
    EXPECT_EQ(RandomLcg, 54321u);
    // 177 is what remains of 217265 after division by 256 (848 * 256 = 217088).
    EXPECT_EQ(RandomXorShift, 177u);
    const int32_t expected[] = {1589864588, 725652396, 547341984, 393299488, 1564574316};
    for (int32_t value : expected) EXPECT_EQ(GetRandom(), value);
}

TEST(RandomTest, ZeroSeedsGiveZeroAndChasesFollowTheTick) {
    ChasePlayback = 0;
    SeedRandom(0, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(GetRandom(), 0);

    SeedRandom(54321, 217265);
    ChasePlayback = 1;
    TickCounter = 0x80000123u;
    // The top bit of the tick is dropped, so 0x80000123 gives 0x123 and the result is not
    // negative.
    EXPECT_EQ(GetRandom(), 0x123);
    EXPECT_EQ(RandomLcg, 54321u) << "a chase leaves the generator's states alone";
    ChasePlayback = 0;
    TickCounter = 0;
    EXPECT_EQ(GetRandom(), 1589864588);
}

TEST(QuadrantTest, AnglesFallIntoTheirQuarter) {
    // A full turn is 4096 and the quarters are centred on multiples of 1024, so they change at
    // 512, 1536, 2560 and 3584. Angles outside one turn wrap: 5120 counts as 1024 and gives
    // quadrant 1.
    const struct {
        int angle, quadrant;
    } cases[] = {{-512, 0}, {0, 0}, {511, 0}, {512, 1}, {1535, 1}, {1536, 2}, {2559, 2},
                 {2560, 3}, {3583, 3}, {3584, 0}, {4095, 0}, {4096 + 1024, 1}};
    for (const auto& c : cases) EXPECT_EQ(GetDirectionQuadrant(c.angle), c.quadrant) << c.angle;
}

TEST(DebugLogTest, FirstLineOfARunTruncatesThenLinesAppend) {
    TestDirectory dir;
    WriteBytes("debug.log", "old run\nold line\n");
    LogFilePosition = 0;
    WriteDebugLog("first");
    EXPECT_EQ(ReadBytes("debug.log"), "first\n");
    WriteDebugLog("InitCDAudio: Open CD device failed");
    EXPECT_EQ(ReadBytes("debug.log"), "first\nInitCDAudio: Open CD device failed\n");
    // The position follows the file's length: 6 bytes for the first line and 35 for the second
    // make 41.
    EXPECT_EQ(LogFilePosition, int32_t(ReadBytes("debug.log").size()));
}

TEST(DebugLogTest, AMissingLogIsCreatedAndAnUnwritableOneSkipped) {
    TestDirectory dir;
    LogFilePosition = 0;
    WriteDebugLog("created");
    EXPECT_EQ(ReadBytes("debug.log"), "created\n");

    // A directory in the log's place cannot be opened: the line is lost quietly.
    TestDirectory other;
    std::filesystem::create_directory("debug.log");
    LogFilePosition = 0;
    WriteDebugLog("lost");
    EXPECT_EQ(LogFilePosition, 0);
}

}  // namespace
