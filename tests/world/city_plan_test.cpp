// The sample city's plan: the same bytes for a seed, a connected street grid whose junction
// arms and road records agree with the cells, lanes that keep to the right, and ground that is
// continuous and level wherever two streets meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "datakit/city_plan.h"

namespace {

std::vector<uint8_t> PlanBytes(uint32_t seed) {
    BuildCityPlan(seed);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&CityPlan);
    return {bytes, bytes + sizeof CityPlan};
}

// Grid step of each direction 0..3 (+z, +x, -z, -x): rows grow toward -z.
constexpr int StepColumn[4] = {0, 1, 0, -1};
constexpr int StepRow[4] = {-1, 0, 1, 0};

class CityPlanTest : public ::testing::TestWithParam<uint32_t> {
  protected:
    void SetUp() override { BuildCityPlan(GetParam()); }
};

TEST(CityPlanSeed, SameSeedSameBytesOtherSeedOtherCity) {
    const std::vector<uint8_t> first = PlanBytes(CITY_DEFAULT_SEED);
    EXPECT_EQ(first, PlanBytes(CITY_DEFAULT_SEED));
    EXPECT_NE(first, PlanBytes(CITY_DEFAULT_SEED + 1));
}

TEST_P(CityPlanTest, SizeStreamsSeveralRegionsAndFitsTheTables) {
    EXPECT_GE(CITY_REGIONS_ACROSS, 3);
    EXPECT_GE(CITY_REGIONS_DOWN, 3);
    EXPECT_LE(CITY_REGION_CELLS * CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE, 120);  // road tile side
    EXPECT_GE(CityPlan.zStreetCount, 6);
    EXPECT_GE(CityPlan.xStreetCount, 6);
    EXPECT_LE(CityPlan.roadCount, 2048);
    EXPECT_LE(CityPlan.junctionCount, 1024);
    EXPECT_GT(CityPlan.buildingCount, 200);
}

// Every arm names a road that ends at this junction and whose cells start right beyond the
// junction's edge in the arm's direction; every road is an arm of both its ends.
TEST_P(CityPlanTest, JunctionArmsLeadToTheirRoads) {
    std::vector<int> armUses(size_t(CityPlan.roadCount), 0);
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        const CITY_JUNCTION& j = CityPlan.junctions[i];
        int arms = 0;
        for (int k = 0; k < 4; k++) {
            const int road = j.arms[k];
            if (road < 0) continue;
            arms++;
            ASSERT_LT(road, CityPlan.roadCount);
            armUses[size_t(road)]++;
            const CITY_ROAD& r = CityPlan.roads[road];
            EXPECT_TRUE(r.ends[0] == i || r.ends[1] == i) << "junction " << i << " arm " << k;
            EXPECT_EQ(r.axis, k & 1) << "junction " << i << " arm " << k;
            // The cell just beyond the junction's middle edge in direction k is the road's.
            const int c = (k == 1 ? j.col1 + 1 : k == 3 ? j.col0 - 1 : (j.col0 + j.col1) / 2);
            const int row = (k == 0 ? j.row0 - 1 : k == 2 ? j.row1 + 1 : (j.row0 + j.row1) / 2);
            ASSERT_TRUE(CityCellOnGrid(c, row));
            EXPECT_EQ(CityPlan.cells[row][c].road, road) << "junction " << i << " arm " << k;
        }
        EXPECT_GE(arms, 2) << "junction " << i << " is a dead end";
        for (int r = j.row0; r <= j.row1; r++)
            for (int c = j.col0; c <= j.col1; c++)
                EXPECT_EQ(CityPlan.cells[r][c].road, CITY_JUNCTION_CELL | i);
    }
    for (int road = 0; road < CityPlan.roadCount; road++) EXPECT_EQ(armUses[size_t(road)], 2) << "road " << road;
}

// Every road cell belongs to a road rectangle and the rectangles do not overlap.
TEST_P(CityPlanTest, RoadCellsAreTheRoadRectangles) {
    long cells = 0;
    for (int i = 0; i < CityPlan.roadCount; i++) {
        const CITY_ROAD& r = CityPlan.roads[i];
        EXPECT_EQ(r.length, r.axis == 0 ? r.row1 - r.row0 + 1 : r.col1 - r.col0 + 1);
        EXPECT_EQ(r.lanes, r.axis == 0 ? r.col1 - r.col0 + 1 : r.row1 - r.row0 + 1);
        cells += long(r.col1 - r.col0 + 1) * (r.row1 - r.row0 + 1);
        for (int row = r.row0; row <= r.row1; row++)
            for (int c = r.col0; c <= r.col1; c++) {
                EXPECT_EQ(CityPlan.cells[row][c].road, i);
                EXPECT_EQ(CityPlan.cells[row][c].ground, CITY_GROUND_LANE);
            }
    }
    long counted = 0;
    for (int row = 0; row < CITY_GRID_HEIGHT; row++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            const uint16_t id = CityPlan.cells[row][c].road;
            if (id != CITY_NO_ROAD && !(id & CITY_JUNCTION_CELL)) counted++;
            if (id == CITY_NO_ROAD) {
                EXPECT_NE(CityPlan.cells[row][c].ground, CITY_GROUND_LANE);
            }
        }
    EXPECT_EQ(counted, cells);
}

TEST_P(CityPlanTest, EveryJunctionIsReachableFromEveryOther) {
    std::vector<bool> seen(size_t(CityPlan.junctionCount), false);
    std::vector<int> queue{0};
    seen[0] = true;
    while (!queue.empty()) {
        const int j = queue.back();
        queue.pop_back();
        for (int16_t road : CityPlan.junctions[j].arms) {
            if (road < 0) continue;
            for (int16_t end : CityPlan.roads[road].ends)
                if (!seen[size_t(end)]) seen[size_t(end)] = true, queue.push_back(end);
        }
    }
    for (int j = 0; j < CityPlan.junctionCount; j++) EXPECT_TRUE(seen[size_t(j)]) << "junction " << j;
}

// The game numbers lanes by counting cells of the road toward +x (along z) or -z (along x);
// a lane bit set runs forward. Two-way roads keep to the right: forward lanes on the +x side
// of a road along z and on the -z side of a road along x.
TEST_P(CityPlanTest, LanesKeepToTheRight) {
    int oneWay[2] = {0, 0};
    for (int i = 0; i < CityPlan.roadCount; i++) {
        const CITY_ROAD& r = CityPlan.roads[i];
        const int mask = (1 << r.lanes) - 1, bits = r.laneBits & mask;
        if (bits == 0 || bits == mask) {
            oneWay[bits != 0]++;
            continue;
        }
        const int row = (r.row0 + r.row1) / 2, c = (r.col0 + r.col1) / 2;
        for (int lane = 0; lane < r.lanes; lane++) {
            // The cell of this lane, then the game's count from it.
            const int lc = r.axis == 0 ? r.col0 + lane : c, lr = r.axis == 0 ? row : r.row0 + lane;
            int n = 0;
            for (int cc = lc, rr = lr; CityCellOnGrid(cc, rr) && CityPlan.cells[rr][cc].road == i; n++)
                r.axis == 0 ? cc++ : rr++;
            const int gameLane = r.lanes - n;
            EXPECT_EQ(gameLane, lane);
            const bool forward = (bits >> gameLane) & 1;
            EXPECT_EQ(forward, lane >= r.lanes / 2) << "road " << i << " lane " << lane;
        }
    }
    // One-way streets come in both directions.
    if (oneWay[0] + oneWay[1] > 2) {
        EXPECT_GT(oneWay[0], 0);
        EXPECT_GT(oneWay[1], 0);
    }
}

TEST_P(CityPlanTest, LightsAndGiveWayArms) {
    int lights = 0, giveWays = 0, bends = 0;
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        const CITY_JUNCTION& j = CityPlan.junctions[i];
        int arms = 0;
        for (int k = 0; k < 4; k++) {
            arms += j.arms[k] >= 0;
            if (j.armCodes[k] & CITY_ARM_GIVES_WAY) {
                giveWays++;
                EXPECT_GE(j.arms[k], 0);
                EXPECT_FALSE(j.lights);
            }
        }
        lights += j.lights;
        if (arms == 2 && (j.arms[0] >= 0) != (j.arms[2] >= 0)) bends++;
    }
    EXPECT_GT(lights, 0);
    EXPECT_GT(giveWays, 0);
    EXPECT_GE(bends, 5);  // the ring road's corners and a bend inside
}

// Heights agree across every cell edge, and junctions and roads along x are level.
TEST_P(CityPlanTest, GroundIsContinuousAndLevelAtJunctions) {
    bool anyRamp = false;
    for (int row = 0; row + 1 < CITY_SEA_ROW; row++) {
        const float edgeZ = float(CityCellCentreZ(row)) - 750.0f;
        const float x = float(CityCellCentreX(CITY_GRID_WIDTH / 2));
        EXPECT_NEAR(CityGroundHeightAt(x, edgeZ + 3.0f), CityGroundHeightAt(x, edgeZ - 3.0f), 0.6f) << "row " << row;
        anyRamp |= CityPlan.cells[row][0].ramp != 0;
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            const uint16_t id = CityPlan.cells[row][c].road;
            const bool level = (id & CITY_JUNCTION_CELL && id != CITY_NO_ROAD) ||
                               (id < CityPlan.roadCount && CityPlan.roads[id].axis == 1);
            if (level) {
                EXPECT_EQ(CityPlan.cells[row][c].ramp, 0) << c << "," << row;
            }
            EXPECT_LE(std::fabs(CityCellSlope(c, row)), 0.1f);
        }
    }
    EXPECT_TRUE(anyRamp);
    EXPECT_EQ(CityCellHeight(0, CITY_GRID_HEIGHT - 1), -CITY_SEA_DEPTH);
}

TEST_P(CityPlanTest, BuildingsStandOnLotsInsideTheBlocks) {
    for (int i = 0; i < CityPlan.buildingCount; i++) {
        const CITY_BUILDING& b = CityPlan.buildings[i];
        EXPECT_GT(b.height, 0);
        for (int r = b.row0; r <= b.row1; r++)
            for (int c = b.col0; c <= b.col1; c++) {
                ASSERT_TRUE(CityCellOnGrid(c, r));
                EXPECT_EQ(CityPlan.cells[r][c].ground, CITY_GROUND_LOT) << "building " << i;
                // A pavement or another lot on every side: no building fronts a road directly.
                for (int k = 0; k < 4; k++)
                    EXPECT_EQ(CityPlan.cells[r + StepRow[k]][c + StepColumn[k]].road, CITY_NO_ROAD);
            }
    }
}

TEST_P(CityPlanTest, StartIsOnALaneRunningAlongItsHeading) {
    const CITY_START& s = CityPlan.start;
    const int c = CityColumnAt(s.x), r = CityRowAt(s.z);
    ASSERT_TRUE(CityCellOnGrid(c, r));
    ASSERT_EQ(CityPlan.cells[r][c].road, s.road);
    const CITY_ROAD& road = CityPlan.roads[s.road];
    EXPECT_EQ(road.axis, 0);
    EXPECT_EQ(s.heading, 0);
    EXPECT_TRUE((road.laneBits >> (c - road.col0)) & 1);  // this lane runs +z
    // Straight on north the lane stays road or junction up to the ring road, on level ground
    // for the first stretch.
    for (int row = r; row >= CityPlan.xStreets[0].first; row--) {
        ASSERT_NE(CityPlan.cells[row][c].road, CITY_NO_ROAD) << "row " << row;
        if (row > r - 60) {
            EXPECT_EQ(CityPlan.cells[row][c].ramp, 0) << "row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CityPlanTest, ::testing::Values(CITY_DEFAULT_SEED, 1u, 77u, 0xdeadbeefu));

}  // namespace
