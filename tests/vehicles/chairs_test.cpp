// The chair lump read from a file the way the level loader hands it over (positioned at the
// lump, with its size), the chair lookups, claims and their release with the map regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/general.h"
#include "support/testdir.h"
#include "vehicles/chairs.h"
#include "world/regions.h"
#include "world/smashables.h"

namespace {

// Chair lumps are built as bytes in memory, written to a file between two stretches of padding and
// read back through ProcessChairLump. The tests then look at what that leaves in the shared
// globals ChairCells, ChairCount and UsedChairSlots, and at how claims mark chairs and use up
// slots. The fixture lays out a small map whose four regions are resident, because UpdateChairs
// lets go of a claim once the chair's region is gone. A test that looks chairs up feeds a lump
// first; the slot test at the end works without one.
constexpr int32_t kAcross = 40, kDown = 40;

struct LIST {
    int32_t cell;
    std::vector<CHAIR> chairs;
    // INT32_MIN stands for "write the real size", which leaves small negative counts such as -2
    // free to be written as bad input.
    int32_t countShown = INT32_MIN;  // the count written, when not the chairs' own
};

// Appends the low byte first. The cast to unsigned keeps the shifts well defined for negative
// values: -2 becomes fe ff ff ff.
void Put32(std::vector<uint8_t>& bytes, int32_t value) {
    for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

// Writes a 20-byte header of five words, then for each list a 12-byte head followed by its chairs.
// A negative listCount means the true number of lists, so a wrong count has to be passed as zero
// or more.
std::vector<uint8_t> ChairLump(const std::vector<LIST>& lists, int32_t version = 2, int32_t across = kAcross,
                               int32_t down = kDown, int32_t listCount = -1) {
    std::vector<uint8_t> bytes;
    Put32(bytes, 0);
    Put32(bytes, version);
    Put32(bytes, across);
    Put32(bytes, down);
    Put32(bytes, listCount < 0 ? int32_t(lists.size()) : listCount);
    for (const LIST& list : lists) {
        Put32(bytes, list.cell);
        Put32(bytes, list.countShown == INT32_MIN ? int32_t(list.chairs.size()) : list.countShown);
        Put32(bytes, 0);
        for (const CHAIR& chair : list.chairs) {
            // The record in the lump is the in-memory CHAIR copied as it stands, so a change to
            // that struct's layout changes the lumps built here too.
            const auto* raw = reinterpret_cast<const uint8_t*>(&chair);
            bytes.insert(bytes.end(), raw, raw + sizeof chair);
        }
    }
    return bytes;
}

CHAIR Chair(int32_t x, int32_t z, int16_t yaw = 0) { return CHAIR{x, z, 0, 100, yaw, 0, 0}; }

class ChairTest : public testing::Test {
protected:
    void SetUp() override {
        InitChairSlots();
        MapCellSize = 3000;
        MapCellsAcross = kAcross;
        MapCellsDown = kDown;
        // Two regions of 20 cells per side make up the 40 cells of the grid; change one of these
        // numbers and the others must follow.
        MapRegionSize = 20;
        MapRegionsAcross = MapRegionsDown = 2;
        // -1 marks a slot that holds no region. The whole array is cleared before the four regions
        // of the 2 x 2 map go in.
        for (int32_t& region : ResidentRegions) region = -1;
        ResidentRegions[0] = 0;
        ResidentRegions[1] = 1;
        ResidentRegions[2] = 2;
        ResidentRegions[3] = 3;
    }
    void TearDown() override {
        FreeChairs();
        for (int32_t& region : ResidentRegions) region = -1;
    }

    // The lump between eight bytes before and after it, read from its first byte; the file's
    // position afterwards is checked against the lump's end.
    static int Feed(const std::vector<uint8_t>& lump) {
        // The padding is 0xee rather than zero, so a read that strays outside the lump brings in
        // odd values instead of harmless-looking zeros.
        std::vector<uint8_t> file(lump.size() + 16, 0xee);
        std::copy(lump.begin(), lump.end(), file.begin() + 8);
        WriteBytes("LUMP.BIN", std::string(file.begin(), file.end()));
        FILE* f = std::fopen("LUMP.BIN", "rb");
        EXPECT_NE(f, nullptr);
        std::fseek(f, 8, SEEK_SET);
        const int result = ProcessChairLump(f, int32_t(lump.size()));
        // This holds for rejected lumps as well: the 12-byte one must leave the position at 20,
        // since whatever follows in a level file is read from there.
        EXPECT_EQ(std::ftell(f), long(8 + lump.size())) << "the reader ends at the lump's end";
        std::fclose(f);
        return result;
    }

    static int32_t CellOf(int32_t x, int32_t z) { return GetChairCellOf(x, z); }

    TestDirectory directory;
};

TEST_F(ChairTest, ChairsAreFoundByTheirCellAndAClaimTakesEveryChairAtThePoint) {
    const int32_t cell = CellOf(1000, 2000);
    // The cell indexes ChairCells directly below, so a negative one has to stop the test here.
    ASSERT_GE(cell, 0);
    ASSERT_EQ(Feed(ChairLump({{cell, {Chair(1000, 2000, 512), Chair(1000, 2000), Chair(1200, 2000)}},
                              {CellOf(-30000, 9000), {Chair(-30000, 9000)}}})),
              1);
    EXPECT_EQ(ChairCount, 4);
    EXPECT_EQ(ChairCellsAcross, kAcross);
    ASSERT_NE(ChairCells[cell], nullptr);
    EXPECT_EQ(ChairCells[cell]->count, 3);
    EXPECT_EQ(ChairCells[cell]->chairs[0].yaw, 512);

    // The result says that the claim succeeded, not how many chairs it took: it is 1 although two
    // slots are used.
    EXPECT_EQ(ClaimChair(1000, 2000), 1);
    EXPECT_EQ(UsedChairSlots, 2) << "both chairs at the point";
    EXPECT_TRUE(ChairCells[cell]->chairs[0].flags & CHAIR_OCCUPIED);
    EXPECT_TRUE(ChairCells[cell]->chairs[1].flags & CHAIR_OCCUPIED);
    EXPECT_FALSE(ChairCells[cell]->chairs[2].flags & CHAIR_OCCUPIED);
    EXPECT_EQ(IsChairTaken(1000, 2000), 1);
    EXPECT_EQ(IsChairTaken(1200, 2000), 0);
    EXPECT_EQ(ClaimChair(1001, 2000), 0) << "only the exact point";
}

TEST_F(ChairTest, AnOccupiedChairPickedAtRandomGivesNoneWithoutASecondTry) {
    const int32_t cell = CellOf(0, 0);
    ASSERT_EQ(Feed(ChairLump({{cell, {Chair(0, 0), Chair(100, 0), Chair(200, 0), Chair(300, 0)}}})), 1);
    SeedRandom(11, 22);
    // Works out beforehand which of the four chairs will be drawn. Seeding again with the same
    // pair makes PickFreeChair see the same number, so this relies on it drawing once and reducing
    // by the list's count.
    const uint32_t chosen = uint32_t(GetRandom()) % 4;
    // The flag is set by hand, so no slot is taken and clearing the bit is enough to free the
    // chair again.
    ChairCells[cell]->chairs[chosen].flags |= CHAIR_OCCUPIED;
    SeedRandom(11, 22);
    EXPECT_EQ(PickFreeChair(cell), nullptr);
    ChairCells[cell]->chairs[chosen].flags &= ~CHAIR_OCCUPIED;
    SeedRandom(11, 22);
    EXPECT_EQ(PickFreeChair(cell), &ChairCells[cell]->chairs[chosen]);
    EXPECT_EQ(PickFreeChair(CellOf(30000, 30000)), nullptr) << "a cell without chairs";
    // Valid cells run from 0 to 1599; -1 and 1600 are the nearest values outside either end.
    EXPECT_EQ(PickFreeChair(-1), nullptr);
    EXPECT_EQ(PickFreeChair(kAcross * kDown), nullptr);
}

TEST_F(ChairTest, ASecondListForACellReplacesTheFirstWhileTheCountKeepsBoth) {
    const int32_t cell = CellOf(0, 0);
    ASSERT_EQ(Feed(ChairLump({{cell, {Chair(0, 0), Chair(10, 0)}}, {cell, {Chair(50, 50)}}})), 1);
    // The count adds up the lists as read, 2 + 1, while the cell shows just the later list with
    // its single chair.
    EXPECT_EQ(ChairCount, 3);
    EXPECT_EQ(ChairCells[cell]->count, 1);
    EXPECT_EQ(ChairCells[cell]->chairs[0].x, 50);
}

TEST_F(ChairTest, LumpsThatCannotBeUsedLeaveTheLevelWithoutChairs) {
    const int32_t cell = CellOf(0, 0);
    std::vector<uint8_t> trailing = ChairLump({{cell, {Chair(0, 0)}}});
    trailing.push_back(0);
    // Most cases spoil one thing in a lump that is otherwise well formed. The cell case uses 1600,
    // the first index past the grid, and the huge grid has 10,000,000,000 cells, a product that
    // does not fit in 32 bits.
    const struct {
        const char* what;
        std::vector<uint8_t> lump;
    } cases[] = {
        {"version 1", ChairLump({{cell, {Chair(0, 0)}}}, 1)},
        {"a header cut short", std::vector<uint8_t>(12, 0)},
        {"more lists than the lump holds", ChairLump({{cell, {Chair(0, 0)}}}, 2, kAcross, kDown, 3)},
        {"a list longer than the lump", ChairLump({{cell, {Chair(0, 0)}, 500}})},
        {"a negative chair count", ChairLump({{cell, {}, -2}})},
        {"a cell outside the grid", ChairLump({{kAcross * kDown, {Chair(0, 0)}}})},
        {"a negative cell", ChairLump({{-1, {Chair(0, 0)}}})},
        {"a grid of no cells", ChairLump({}, 2, 0, kDown)},
        {"a grid beyond any map", ChairLump({}, 2, 100000, 100000)},
        {"bytes after the lists", trailing},
    };
    for (const auto& c : cases) {
        // A rejected lump still returns 1, so the result cannot tell it from a good one; the null
        // ChairCells does.
        EXPECT_EQ(Feed(c.lump), 1) << c.what << ": the level goes on";
        EXPECT_EQ(ChairCells, nullptr) << c.what;
        EXPECT_EQ(PickFreeChair(cell), nullptr) << c.what;
    }
}

TEST_F(ChairTest, ATakenChairIsReleasedWhenItsRegionLeavesMemory) {
    const int32_t cell = CellOf(-40000, -40000);  // region 0 of the 2 x 2
    ASSERT_EQ(Feed(ChairLump({{cell, {Chair(-40000, -40000)}}})), 1);
    ASSERT_EQ(ClaimChair(-40000, -40000), 1);
    UpdateChairs();
    EXPECT_EQ(IsChairTaken(-40000, -40000), 1) << "its region is resident";
    // SetUp put region 0 in slot 0, so this takes away the region under the claimed chair and
    // leaves the other three resident.
    ResidentRegions[0] = -1;
    UpdateChairs();
    EXPECT_EQ(IsChairTaken(-40000, -40000), 0);
    EXPECT_EQ(UsedChairSlots, 0);
    EXPECT_FALSE(ChairCells[cell]->chairs[0].flags & CHAIR_OCCUPIED);
}

TEST_F(ChairTest, AStreetObjectKnockedOverClaimsTheChairAtItsSpot) {
    ASSERT_EQ(Feed(ChairLump({{CellOf(1000, 2000), {Chair(1000, 2000)}}})), 1);
    ResetFlyingObjects();
    // The bench stands at exactly the chair's x and z. One unit off and the claim would miss, as
    // with 1001 in the first test.
    CELL_OBJECT bench{0, -1, 1000.0f, 0.0f, 2000.0f, 1.0f, 0, 0};
    const int32_t impact[3] = {-60, 0, 0};
    EXPECT_EQ(KnockObject(&bench, impact), 0);
    EXPECT_EQ(IsChairTaken(1000, 2000), 1);
    ResetFlyingObjects();
}

TEST_F(ChairTest, TheHundredSlotsRunOutAndComeBack) {
    std::vector<int> slots;
    for (int i = 0; i < CHAIR_SLOT_COUNT; i++) slots.push_back(AllocChairSlot());
    EXPECT_EQ(AllocChairSlot(), -1);
    // With the slots used up, this is the single free one, so the next allocation has to hand back
    // the same number.
    FreeChairSlot(slots[42]);
    EXPECT_EQ(AllocChairSlot(), slots[42]);
    FreeChairSlot(slots[42]);
    // The second call must leave the count alone; lowering it again would give CHAIR_SLOT_COUNT -
    // 2 with just one slot free.
    FreeChairSlot(slots[42]);
    EXPECT_EQ(UsedChairSlots, CHAIR_SLOT_COUNT - 1) << "a slot freed twice is freed once";
}

}  // namespace
