// Walkers on hand-made pavements: which neighbour a walker heads for, where in a cell it walks,
// and a walker going round a block of pavement by itself.
#include <cmath>
#include <set>

#include "ped_fixture.h"

namespace peds {
namespace {

// A street of pavement along row 4 (cols 2..12) with road below it, a branch up column 7
// (rows 1..3, toward +z) and a lone paved cell at (14, 12).
ROAD_GRID_SPEC Street(bool corner) {
    ROAD_GRID_SPEC grid = EmptyGrid();
    Pave(grid, 2, 12, 4, 4);
    MakeRoad(grid, 2, 12, 5, 5);
    Pave(grid, 7, 7, 1, 3);
    Pave(grid, 14, 14, 12, 12);
    if (corner) Pave(grid, 12, 12, 3, 3);
    return grid;
}

class WalkerChoiceTest : public PedestrianTest {
protected:
    // The directions ChooseNextTarget takes from the cell over many draws of the generator.
    std::set<int32_t> Choices(int32_t column, int32_t row, int32_t heading) {
        std::set<int32_t> seen;
        for (int draw = 0; draw < 40; draw++) {
            PEDESTRIAN* p = Walker(column, row, heading);
            ProbePedestrianRoads(p);
            ChooseNextTarget(p);
            EXPECT_TRUE(p->flags & PED_IN_USE);
            seen.insert(p->direction);
            FreePedestrian(p);
        }
        return seen;
    }
};

TEST_F(WalkerChoiceTest, StraightOnIsKeptAndTheWayBackIsTakenOnlyWhenNothingElseIsOpen) {
    struct CASE {
        const char* what;
        bool corner;
        int32_t column, row, heading;
        std::set<int32_t> expected;
    };
    const CASE cases[] = {
        {"at the branch, straight on along the street", false, 7, 4, PED_TOWARD_PLUS_X, {PED_TOWARD_PLUS_X}},
        {"at the branch, coming back along the street", false, 7, 4, PED_TOWARD_MINUS_X, {PED_TOWARD_MINUS_X}},
        {"up the branch, straight on", false, 7, 2, PED_TOWARD_PLUS_Z, {PED_TOWARD_PLUS_Z}},
        {"down the branch into the street: either way along it, never back up",
         false, 7, 4, PED_TOWARD_MINUS_Z, {PED_TOWARD_MINUS_X, PED_TOWARD_PLUS_X}},
        {"the street's dead end sends it back", false, 12, 4, PED_TOWARD_PLUS_X, {PED_TOWARD_MINUS_X}},
        {"the top of the branch sends it back", false, 7, 1, PED_TOWARD_PLUS_Z, {PED_TOWARD_MINUS_Z}},
        {"a corner is turned, not walked back", true, 12, 4, PED_TOWARD_PLUS_X, {PED_TOWARD_PLUS_Z}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Load(Street(c.corner));
        EXPECT_EQ(Choices(c.column, c.row, c.heading), c.expected);
        town::UnloadTown();
    }
}

TEST_F(WalkerChoiceTest, TheTargetIsTheNextCellInItsLaneAndTheWalkerFacesIt) {
    Load(Street(false));
    PEDESTRIAN* p = Walker(5, 4, PED_TOWARD_PLUS_X);
    ProbePedestrianRoads(p);
    ChooseNextTarget(p);
    ASSERT_EQ(p->direction, PED_TOWARD_PLUS_X);
    // Heading +x the lane is judged by the cell toward +z, which is ground here.
    EXPECT_EQ(p->target[0], float(CentreX(6) + 350));
    EXPECT_EQ(p->target[2], float(CentreZ(4) - 350));
    EXPECT_FLOAT_EQ(p->heading[0], p->target[0] - p->position[0]);
    EXPECT_EQ(p->angles[0], 2048);
    // Moving along its yaw by a negative root step carries it toward the target.
    const float s = GetSine(p->angles[1]), c = GetCosine(p->angles[1]);
    const float dx = -s, dz = -c;
    EXPECT_GT(dx * p->heading[0] + dz * p->heading[2], 0.0f);
}

TEST_F(WalkerChoiceTest, WithNoPavementAroundTheWalkerIsFreed) {
    Load(Street(false));
    PEDESTRIAN* p = Walker(14, 12, PED_TOWARD_PLUS_X);
    ProbePedestrianRoads(p);
    ASSERT_EQ(LivePedestrianCount, 1);
    ChooseNextTarget(p);
    EXPECT_FALSE(p->flags & PED_IN_USE);
    EXPECT_EQ(LivePedestrianCount, 0);
    p = Place(float(CentreX(14)), float(CentreZ(12)));
    ProbePedestrianRoads(p);
    StartWalking(p);
    EXPECT_FALSE(p->flags & PED_IN_USE);
    EXPECT_EQ(LivePedestrianCount, 0);
}

// P1 (4, 10) has road toward -z (row 11) and +x (col 5); P2 (10, 10) toward +z (row 9) and -x
// (col 9).
TEST_F(WalkerChoiceTest, LanesFollowTheRoadBesideTheCell) {
    ROAD_GRID_SPEC grid = EmptyGrid();
    Pave(grid, 4, 4, 10, 10);
    Pave(grid, 10, 10, 10, 10);
    MakeRoad(grid, 4, 4, 11, 11);
    MakeRoad(grid, 5, 5, 10, 10);
    MakeRoad(grid, 10, 10, 9, 9);
    MakeRoad(grid, 9, 9, 10, 10);
    Load(grid);
    struct CASE {
        int32_t column, direction;
        float along;  // the lane: z for directions along x, x for those along z, from the centre
        bool kerb;
        float targetX, targetZ;  // the target placed in its own cell, from that cell's centre
    };
    const CASE cases[] = {
        {4, PED_TOWARD_MINUS_X, -550, true, -550, -550}, {4, PED_TOWARD_PLUS_X, -350, false, 350, -350},
        {4, PED_TOWARD_MINUS_Z, 550, true, 550, -550},   {4, PED_TOWARD_PLUS_Z, 350, false, 350, 350},
        {10, PED_TOWARD_MINUS_X, 350, false, -350, 350}, {10, PED_TOWARD_PLUS_X, 550, true, 550, 550},
        {10, PED_TOWARD_MINUS_Z, -350, false, -350, -350}, {10, PED_TOWARD_PLUS_Z, -550, true, -550, 550},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << " direction " << c.direction);
        const float cx = float(CentreX(c.column)), cz = float(CentreZ(10));
        PEDESTRIAN* p = Place(cx + 100, cz + 100);
        p->direction = c.direction;
        p->flags |= PED_KERB_SIDE;
        PlaceInLane(p);
        const bool alongX = c.direction == PED_TOWARD_MINUS_X || c.direction == PED_TOWARD_PLUS_X;
        EXPECT_EQ(alongX ? p->position[2] : p->position[0], (alongX ? cz : cx) + c.along);
        EXPECT_EQ(alongX ? p->position[0] : p->position[2], (alongX ? cx : cz) + 100) << "the other axis stays";
        EXPECT_EQ((p->flags & PED_KERB_SIDE) != 0, c.kerb);
        p->target[0] = cx, p->target[2] = cz;
        PlaceTargetInLane(p);
        EXPECT_EQ(p->target[0], cx + c.targetX);
        EXPECT_EQ(p->target[2], cz + c.targetZ);
        FreePedestrian(p);
    }
}

TEST_F(PedestrianTest, AWalkerGoesRoundABlockOfPavementOnItsOwn) {
    // A ring of pavement round a block: cols 4..9 of rows 3 and 8, rows 3..8 of cols 4 and 9.
    ROAD_GRID_SPEC grid = EmptyGrid();
    Pave(grid, 4, 9, 3, 3);
    Pave(grid, 4, 9, 8, 8);
    Pave(grid, 4, 4, 3, 8);
    Pave(grid, 9, 9, 3, 8);
    Load(grid);
    MaxPedestrians = 1;
    PlaceCar(PLAYER_CAR, CentreX(7), CentreZ(6), 0);
    PEDESTRIAN* p = Place(float(CentreX(6)), float(CentreZ(3)));
    ProbePedestrianRoads(p);
    StartWalking(p);
    ASSERT_TRUE(p->flags & PED_IN_USE);
    std::set<std::pair<int32_t, int32_t>> visited;
    int offPavement = 0;
    const int ticks = 7000;
    for (int tick = 0; tick < ticks && (p->flags & PED_IN_USE); tick++) {
        UpdatePedestrians();
        const int32_t column = ColumnOf(p->position[0]), row = RowOf(p->position[2]);
        visited.insert({column, row});
        if (GetRoadAtPosition(int32_t(p->position[0]), int32_t(p->position[2])) != ROAD_ID_PAVEMENT) offPavement++;
        ASSERT_TRUE(column >= 3 && column <= 10 && row >= 2 && row <= 9) << "strayed to " << column << ", " << row;
    }
    ASSERT_TRUE(p->flags & PED_IN_USE);
    EXPECT_EQ(visited.size(), 20u) << "every cell of the ring is walked through";
    EXPECT_LT(offPavement, ticks / 50);
    EXPECT_EQ(LivePedestrianCount, 1);
}

}  // namespace
}  // namespace peds
