// The spawn scan on the hand-made town of the road tests: ring cells off the grid are skipped,
// pavements become off-road cells for the pedestrians, a parking cell offers a parked car
// turned the cell's way, and junction cells and short roads offer nothing.
#include <gtest/gtest.h>

#include "car_harness.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/roads_fixture.h"

namespace {

class TrafficSpawnTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        town::LoadTown();
        SeedRandom(5, 6);
        MaxTrafficCars = 16;
        MaxCops = 0;
        BuildSpawnRing();
        InitTraffic();
        // Grid column -21, row 9: ring offset (23, 0) is the parking cell at column 2, row 9.
        Cars[PLAYER_CAR].position[0] = -21 * 1500 - RoadHalfWidth - 100;
        Cars[PLAYER_CAR].position[2] = RoadHalfDepth - 9 * 1500 - 700;
    }
    void TearDown() override { town::UnloadTown(); }
    TestDirectory directory;
};

TEST_F(TrafficSpawnTest, TheRingOffersTheParkingCellAndThePavementsAndNothingElse) {
    ScanSpawnCells();
    int parking = 0;
    for (int i = 0; i < SpawnCandidateCount; i++) {
        const SPAWN_CANDIDATE& c = SpawnCandidates[i];
        const int32_t column = (c.x + RoadHalfWidth) / 1500, row = (RoadHalfDepth - c.z) / 1500;
        if (c.road == -1) {
            parking++;
            EXPECT_EQ(column, 2);
            EXPECT_EQ(row, 9);
            EXPECT_EQ(c.parkingCode, 3);
            continue;
        }
        EXPECT_EQ(GetRoadIdAtCell(column, row), uint16_t(c.road)) << column << "," << row;
        EXPECT_GE(Roads[c.road].length, 4);
    }
    EXPECT_EQ(parking, 1);
    for (int i = 0; i < OffRoadCellCount; i++) {
        const int32_t column = (OffRoadCells[i].x + RoadHalfWidth) / 1500, row = (RoadHalfDepth - OffRoadCells[i].z) / 1500;
        EXPECT_EQ(GetRoadIdAtCell(column, row), ROAD_ID_PAVEMENT) << column << "," << row;
    }
    EXPECT_GT(OffRoadCellCount, 0);
}

TEST_F(TrafficSpawnTest, AParkingCellSpawnsAParkedCarFacingTheCellsWay) {
    ScanSpawnCells();
    const SPAWN_CANDIDATE* cell = nullptr;
    for (int i = 0; i < SpawnCandidateCount; i++)
        if (SpawnCandidates[i].road == -1) cell = &SpawnCandidates[i];
    ASSERT_NE(cell, nullptr);
    const int32_t slot = AllocTrafficSlot();
    ASSERT_EQ(SpawnTrafficCar(slot, -1, cell->parkingCode & 3, cell->x, cell->z), 1);
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    EXPECT_EQ(s.control, CONTROL_PARKED);
    EXPECT_EQ(s.direction, 3u);
    EXPECT_EQ(TrafficCars[slot].heading, 3072);
    EXPECT_EQ(TrafficCars[slot].position[0], cell->x);
    EXPECT_EQ(TrafficCars[slot].position[2], cell->z);
    EXPECT_EQ(s.timer, 255);
    // A second parked car on the same cell is refused: the gap to a parked car is too small.
    const int32_t second = AllocTrafficSlot();
    EXPECT_EQ(SpawnTrafficCar(second, -1, 3, cell->x, cell->z), 0);
    EXPECT_EQ(TrafficSlots[second].control, CONTROL_FREE);
    EXPECT_EQ(TrafficSlotsInUse, 1);
}

// Newcastle's traffic is only its two small classes; every other city draws from all nine. The
// end of the game lists what was spawned.
TEST_F(TrafficSpawnTest, NewcastleSpawnsOnlyClassesThreeAndFour) {
    ScanSpawnCells();
    const SPAWN_CANDIDATE* cell = nullptr;
    for (int i = 0; i < SpawnCandidateCount; i++)
        if (SpawnCandidates[i].road == -1) cell = &SpawnCandidates[i];
    ASSERT_NE(cell, nullptr);
    const struct {
        int32_t city;
        uint32_t classes;
        const char* line;
    } cases[] = {{6, 0x18u, "Traffic classes spawned: 3 4\n"}, {0, 0xff8u, "Traffic classes spawned: 3 4 5 6 7 8 9 10 11\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.city);
        CurrentCity = c.city;
        InitTraffic();
        for (int i = 0; i < 200; i++) {
            const int32_t slot = AllocTrafficSlot();
            ASSERT_EQ(SpawnTrafficCar(slot, -1, cell->parkingCode & 3, cell->x, cell->z), 1);
            FreeTrafficSlot(slot);
        }
        EXPECT_EQ(TrafficClassesSpawned, c.classes);
        LogTrafficClassesSpawned();
        EXPECT_NE(ReadBytes("debug.log").find(c.line), std::string::npos) << ReadBytes("debug.log");
        EXPECT_EQ(TrafficClassesSpawned, 0u) << "the next game starts its own list";
    }
    CurrentCity = 0;
}

TEST_F(TrafficSpawnTest, ARingWhollyOffTheGridOffersNothing) {
    Cars[PLAYER_CAR].position[0] = 500000;
    ScanSpawnCells();
    EXPECT_EQ(SpawnCandidateCount, 0);
    EXPECT_EQ(OffRoadCellCount, 0);
    EXPECT_EQ(SpawnRandomTrafficCar(), 0);
    EXPECT_EQ(TrafficSlotsInUse, 0);
}

}  // namespace
