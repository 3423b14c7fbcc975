// The road lookups on the hand-made town: what lies under a point, which way its lane runs, the
// junction ahead with its exit, the distances to a road's ends, the next road across, and the
// lanes traffic is given.
#include <gtest/gtest.h>

#include "roads_fixture.h"

namespace {

using namespace town;

class RoadQueryTest : public testing::Test {
protected:
    void SetUp() override { LoadTown(); }
    void TearDown() override { UnloadTown(); }
    TestDirectory directory;
};

TEST_F(RoadQueryTest, RoadIdsAtPoints) {
    struct CASE {
        int32_t x, z;
        uint16_t id;
    } cases[] = {
        {CentreX(7), CentreZ(3), 0},
        {CentreX(7) + 749, CentreZ(3) - 749, 0},  // still inside the cell
        {CentreX(9) + 750, CentreZ(3), PAVEMENT},  // the next cell east
        {CentreX(11), CentreZ(1), 4},
        {CentreX(8), CentreZ(8), JUNCTION0},
        {CentreX(8), CentreZ(0), JUNCTION1},
        {CentreX(7), CentreZ(15), JUNCTION2},
        {CentreX(2), CentreZ(7), 3},
        {CentreX(13), CentreZ(8), 2},
        {CentreX(8), CentreZ(12), 1},
        {CentreX(0), CentreZ(0), ROAD_ID_NONE},
        {CentreX(0) - 1000, CentreZ(3), ROAD_ID_NONE},   // west of the grid, yet column 0
        {CentreX(15) + 800, CentreZ(7), ROAD_ID_NONE},   // east of the grid
        {CentreX(8), CentreZ(0) + 800, JUNCTION1},       // north of the grid, yet row 0
        {CentreX(8), CentreZ(0) + 2300, ROAD_ID_NONE},   // far enough north
        {CentreX(8), CentreZ(15) - 800, ROAD_ID_NONE},   // south of the grid
        {INT32_MIN, INT32_MAX, ROAD_ID_NONE},
    };
    for (const CASE& c : cases) EXPECT_EQ(GetRoadAtPosition(c.x, c.z), c.id) << c.x << ", " << c.z;
}

TEST_F(RoadQueryTest, TruncationKeepsTheWestEdgeOnColumnZero) {
    int32_t column = -1, row = -1;
    const int32_t west = -GRID * ROAD_CELL_SIZE / 2 - ROAD_CELL_HALF;
    EXPECT_EQ(GetRoadCell(west - 1000, CentreZ(4), &column, &row), 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(GetRoadCell(west - 2000, CentreZ(4), &column, &row), 0);
}

TEST_F(RoadQueryTest, CellInfoDecodes) {
    EXPECT_EQ(DecodeCellInfo(CentreX(7), CentreZ(2)), 1);
    EXPECT_EQ(RoadQuery.baseHeight, -ROAD0_HEIGHT);
    EXPECT_EQ(RoadQuery.patch, ROAD_MODEL);
    EXPECT_EQ(RoadQuery.orientation, 0);
    EXPECT_EQ(DecodeCellInfo(CentreX(12), CentreZ(12)), 1);
    EXPECT_EQ(RoadQuery.patch, TRIANGLES_PATCH);
    EXPECT_EQ(RoadQuery.orientation, 1024);
    const uint32_t parking = GetCellInfo(CentreX(2), CentreZ(9));
    EXPECT_TRUE(IsParkingCell(parking));
    EXPECT_EQ(parking >> CELL_INFO_TURN_SHIFT, 3u);
    EXPECT_FALSE(IsParkingCell(GetCellInfo(CentreX(3), CentreZ(9))));
    RoadQuery.baseHeight = 77;
    EXPECT_EQ(DecodeCellInfo(CentreX(0) - 5000, 0), 0);
    EXPECT_EQ(RoadQuery.baseHeight, 0);
    EXPECT_EQ(GetCellInfo(CentreX(0) - 5000, 0), 0u);
}

TEST_F(RoadQueryTest, LaneDirections) {
    struct CASE {
        int32_t column, row, direction;
    } cases[] = {
        {6, 3, 2}, {7, 3, 2}, {8, 3, 0}, {9, 3, 0},  // road 0: the two west lanes run -z
        {7, 12, 2}, {8, 12, 0},                      // road 1
        {12, 7, 1}, {12, 8, 1},                      // road 2, one-way +x
        {2, 7, 3}, {2, 8, 3},                        // road 3, one-way -x
        {11, 3, 0},                                  // road 4: no junction, taken along z
        {8, 8, -1}, {5, 3, -1}, {0, 0, -1},          // junction, pavement, nothing
    };
    for (const CASE& c : cases)
        EXPECT_EQ(GetLaneDirectionAt(float(CentreX(c.column)), float(CentreZ(c.row))), c.direction) << c.column << ", " << c.row;
}

TEST_F(RoadQueryTest, JunctionAheadAndExit) {
    struct CASE {
        int32_t column, row;
        uint8_t direction;
        int result;
        int16_t junction, road;
        uint16_t exitCode;
    } cases[] = {
        {8, 3, 0, 0, 1, 0, 1},       // north on road 0: J1, whose arm gives way
        {7, 3, 2, 0, 0, 0, 4},       // south on road 0: J0 has lights
        {8, 12, 2, 0, 2, 1, 2},      // south on road 1: J2's arm is closed
        {7, 12, 0, 0, 0, 1, 4},      // north on road 1
        {12, 7, 3, 0, 0, 2, 4},      // west on road 2, toward J0
        {12, 7, 1, 0, -1, 2, 0},     // east on road 2: a dead end
        {11, 3, 0, 0, -1, 4, 0},     // road 4 has no junctions
        {8, 8, 0, 1, 0, -1, 0},      // a junction cell
        {5, 3, 0, -1, -1, -1, 0},    // pavement
        {0, 0, 0, -1, -1, -1, 0},    // nothing
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(GetJunctionDistances(CentreX(c.column), CentreZ(c.row), c.direction), c.result) << c.column << ", " << c.row;
        EXPECT_EQ(RoadQuery.junctionAhead, c.junction) << c.column << ", " << c.row;
        EXPECT_EQ(RoadQuery.road, c.road) << c.column << ", " << c.row;
        EXPECT_EQ(RoadQuery.exitCode, c.exitCode) << c.column << ", " << c.row;
    }
}

TEST_F(RoadQueryTest, DistancesToTheRoadsEnds) {
    struct CASE {
        int32_t x, z;
        uint8_t direction;
        int32_t ahead, behind;
    } cases[] = {
        {CentreX(8), CentreZ(3), 0, 3750, 3750},        // road 0 runs from z 11250 down to 3750
        {CentreX(8), CentreZ(1) + 700, 0, 50, 7450},
        {CentreX(8), CentreZ(1) + 700, 2, 7450, 50},
        {CentreX(11), CentreZ(5) - 600, 2, 150, 7350},  // road 4 ends at z 3750
        {CentreX(12), CentreZ(7), 1, 5250, 3750},       // road 2: cols 10-15
        {CentreX(12), CentreZ(7), 3, 3750, 5250},
    };
    for (const CASE& c : cases) {
        ASSERT_EQ(GetJunctionDistances(c.x, c.z, c.direction), 0);
        EXPECT_EQ(RoadQuery.aheadDistance, c.ahead) << c.x << ", " << c.z << " dir " << int(c.direction);
        EXPECT_EQ(RoadQuery.behindDistance, c.behind) << c.x << ", " << c.z << " dir " << int(c.direction);
    }
    GetJunctionDistances(CentreX(8), CentreZ(8), 0);
    EXPECT_EQ(RoadQuery.aheadDistance, 0x7fffffff);
    EXPECT_EQ(RoadQuery.behindDistance, 0x7fffffff);
}

TEST_F(RoadQueryTest, NextRoadAcrossSkipsTheAdjacentCell) {
    struct CASE {
        int32_t column, row, axis;
        int road;
        uint8_t side;
    } cases[] = {
        {8, 3, 0, 4, 0},        // east past the pavement to road 4
        {11, 3, 0, 0, 1},       // west past the pavement to road 0
        {7, 12, 1, -1, 0xff},   // along z from road 1: junctions are no answer
        {0, 0, 0, -1, 0xff},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(FindRoadAlongAxis(CentreX(c.column), CentreZ(c.row), c.axis), c.road) << c.column << ", " << c.row;
        EXPECT_EQ(RoadSearchSide, c.side) << c.column << ", " << c.row;
    }
}

TEST(RoadSearchTest, TheCellRightAfterTheRunIsNeverTheAnswer) {
    TestDirectory directory;
    ROAD_GRID_SPEC grid = MakeGrid();
    Fill(grid, 10, 10, 1, 5, 4);  // road 4 now touches road 0, with nothing beyond it
    Fill(grid, 11, 11, 1, 5, ROAD_ID_NONE);
    LoadTown(grid);
    EXPECT_EQ(FindRoadAlongAxis(CentreX(8), CentreZ(3), 0), -1);
    UnloadTown();
}

TEST_F(RoadQueryTest, AxesOneWayCodesAndTwoArmJunctions) {
    EXPECT_FALSE(IsRoadOnMinorAxis(0));
    EXPECT_FALSE(IsRoadOnMinorAxis(1));
    EXPECT_TRUE(IsRoadOnMinorAxis(2));
    EXPECT_TRUE(IsRoadOnMinorAxis(3));
    EXPECT_FALSE(IsRoadOnMinorAxis(4));
    EXPECT_FALSE(IsRoadOnMinorAxis(RoadCount));
    ClassifyRoads();
    const uint8_t codes[] = {0, 0, 0x81, 0x83, 0x80};
    for (int road = 0; road < RoadCount; road++) EXPECT_EQ(Roads[road].oneWay, codes[road]) << road;
    ClassifyJunctions();
    EXPECT_EQ(Junctions[0].twoArms, 0);
    EXPECT_EQ(Junctions[1].twoArms, 0);
    Junctions[2].arms[3].road = 3;
    ClassifyJunctions();
    EXPECT_EQ(Junctions[2].twoArms, 1);
}

TEST_F(RoadQueryTest, LaneRectanglesAndLaneStarts) {
    EXPECT_EQ(GetRoadLaneRect(0, 1), 0);
    EXPECT_EQ(GetRoadLaneRect(2, 0), 0);
    EXPECT_EQ(GetRoadLaneRect(RoadCount, 0), 0);
    ASSERT_EQ(GetRoadLaneRect(0, 0), 1);  // the east half runs +z
    EXPECT_EQ(LaneRect.x0, 0);
    EXPECT_EQ(LaneRect.x1, 1);
    ASSERT_EQ(GetRoadLaneRect(0, 2), 1);
    EXPECT_EQ(LaneRect.x0, -2);
    EXPECT_EQ(LaneRect.x1, -1);
    BuildRoadLanes();
    const ROAD_LANES& road0 = RoadLanes[0];
    EXPECT_EQ(road0.count[0], 2);
    EXPECT_EQ(road0.count[1], 0);
    EXPECT_EQ(road0.count[2], 2);
    EXPECT_EQ(road0.start[0].x, 0);      // the first +z lane starts at the south end
    EXPECT_EQ(road0.start[0].z, 4500);
    EXPECT_EQ(road0.start[2].x, -1500);  // the first -z lane at the north end
    EXPECT_EQ(road0.start[2].z, 10500);
    const ROAD_LANES& road2 = RoadLanes[2];  // one-way east: both lanes in direction 1
    EXPECT_EQ(road2.count[1], 2);
    EXPECT_EQ(road2.count[3], 0);
    EXPECT_EQ(road2.start[1].x, 3000);
    EXPECT_EQ(road2.start[1].z, 1500);
}

// The lane rectangles again, in grid columns and rows: road 0's +z lanes are columns 8-9 and its
// -z lanes 6-7, both over rows 1-5; road 2's lanes run along x over columns 10-15.
TEST_F(RoadQueryTest, LaneRectanglesInGridCells) {
    struct CASE {
        int road;
        uint8_t direction;
        LANE_RECT rect;
    } cases[] = {
        {0, 0, {8, 1, 9, 5}},
        {0, 2, {6, 1, 7, 5}},
        {2, 1, {10, 7, 15, 8}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.road * 10 + c.direction);
        ASSERT_EQ(GetRoadLaneGridRect(c.road, c.direction), 1);
        EXPECT_EQ(LaneRect.x0, c.rect.x0);
        EXPECT_EQ(LaneRect.z0, c.rect.z0);
        EXPECT_EQ(LaneRect.x1, c.rect.x1);
        EXPECT_EQ(LaneRect.z1, c.rect.z1);
        for (int32_t column : {c.rect.x0, c.rect.x1})
            for (int32_t row : {c.rect.z0, c.rect.z1})
                EXPECT_EQ(GetRoadAtPosition(CentreX(column), CentreZ(row)), c.road) << column << ", " << row;
    }
    EXPECT_EQ(GetRoadLaneGridRect(0, 1), 0) << "road 0 runs along z";
    EXPECT_EQ(GetRoadLaneGridRect(RoadCount, 0), 0);
}

// On a road a car is on that road whichever way it faces; on a junction it is on the arm ahead.
TEST_F(RoadQueryTest, TheRoadUnderACarAndTheJunctionsExits) {
    struct CASE {
        const char* what;
        int32_t column, row, heading;
        int road;
    } cases[] = {
        {"on road 0 facing north", 7, 3, 0, 0},
        {"on road 0 facing east", 7, 3, 1024, 0},
        {"on junction 0 facing north: road 0", 8, 8, 0, 0},
        {"facing a little east of north", 8, 8, 500, 0},
        {"facing east: road 2", 8, 8, 1024, 2},
        {"facing south: road 1", 8, 8, 2048, 1},
        {"facing west: road 3", 8, 8, 3072, 3},
        {"facing nearly north from the west", 8, 8, 4000, 0},
        {"on junction 1 facing north: no arm", 8, 0, 0, -1},
        {"on junction 1 facing south: road 0", 8, 0, 2048, 0},
        {"on pavement", 5, 3, 0, -1},
        {"off the grid", 0, 0, 0, -1},
    };
    const CAR_STATE kept = Cars[3];
    for (const CASE& c : cases) {
        Cars[3].position[0] = CentreX(c.column);
        Cars[3].position[2] = CentreZ(c.row);
        Cars[3].heading = c.heading;
        EXPECT_EQ(GetCarRoad(3), c.road) << c.what;
    }
    Cars[3] = kept;
    EXPECT_EQ(GetCarRoad(-1), -1);
    EXPECT_EQ(GetCarRoad(CAR_COUNT), -1);

    EXPECT_EQ(GetJunctionExit(0, 0), 0);
    EXPECT_EQ(GetJunctionExit(0, 2), 1);
    EXPECT_EQ(GetJunctionExit(0, 1), 2);
    EXPECT_EQ(GetJunctionExit(0, 3), 3);
    EXPECT_EQ(GetJunctionExit(1, 0), 2);
    EXPECT_EQ(GetJunctionExit(1, 1), NO_JUNCTION_EXIT) << "road 1 does not meet junction 1";
    EXPECT_EQ(GetJunctionExit(0, 4), NO_JUNCTION_EXIT);
    EXPECT_EQ(GetJunctionExit(JunctionCount, 0), NO_JUNCTION_EXIT);
    EXPECT_EQ(GetJunctionExit(0, -1), NO_JUNCTION_EXIT);
}

}  // namespace
