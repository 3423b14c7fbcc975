// The cops' route finder: routes planned on hand-made streets of the town, the search checked
// against a plain shortest-path search on random windows, and the ways planning fails.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "cop_fixture.h"
#include "world/roads_fixture.h"

namespace {

using namespace copfix;
using namespace town;

constexpr uint32_t WALL = 0xfu << 26;  // cell class 15

struct POINT {
    int32_t x, z;
    bool operator==(const POINT&) const = default;
};

std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.z << ")"; }

// Every cell a wall but the ones opened.
ROAD_GRID_SPEC MakeWalledGrid(const std::vector<std::pair<int32_t, int32_t>>& open, uint32_t openInfo = 0) {
    ROAD_GRID_SPEC grid = MakeGrid();
    SetInfo(grid, 0, GRID - 1, 0, GRID - 1, Info(ROAD_MODEL, 0, 0, WALL));
    for (auto [column, row] : open) SetInfo(grid, column, column, row, row, openInfo | Info(ROAD_MODEL, 0));
    return grid;
}

std::vector<std::pair<int32_t, int32_t>> Street(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t r = std::min(r0, r1); r <= std::max(r0, r1); r++)
        for (int32_t c = std::min(c0, c1); c <= std::max(c0, c1); c++) cells.push_back({c, r});
    return cells;
}

std::vector<std::pair<int32_t, int32_t>> operator+(std::vector<std::pair<int32_t, int32_t>> a,
                                                    const std::vector<std::pair<int32_t, int32_t>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<POINT> RoutePoints(const COP_STATE& cop) {
    std::vector<POINT> points;
    for (const COP_ROUTE_NODE* n = &cop.nodes[0]; n && points.size() <= COP_ROUTE_NODES; n = n->next)
        points.push_back({n->x, n->z});
    return points;
}

class CopRouteTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPolice(); }
    void TearDown() override {
        UnloadTown();
        UnbindFakeTraffic();
    }
    // The town with these streets, the player at a cell and a chasing cop at another.
    COP_STATE* Plan(const ROAD_GRID_SPEC& grid, POINT copCell, POINT playerCell) {
        LoadTown(grid);
        PlaceCar(PLAYER_CAR, CentreX(playerCell.x), CentreZ(playerCell.z), 0);
        COP_STATE* cop = PlaceCop(0, CentreX(copCell.x), CentreZ(copCell.z), 1024, CONTROL_COP);
        PursuitState = 2;
        UpdateCopRoute(cop);
        return cop;
    }
    TestDirectory directory;
};

// An L of one-cell streets: east along row 3, then south down column 8 to the player. The search
// cuts the corner diagonally (7 + 2 beats 7 + 7); the diagonal leg past the wall to its south
// gets a corner node at (+1125, -375) from its start, and thinning drops the two nodes around
// the diagonal.
TEST_F(CopRouteTest, AnLShapedStreetGivesTheRoundedCorner) {
    COP_STATE* cop = Plan(MakeWalledGrid(Street(3, 3, 8, 3) + Street(8, 3, 8, 8)), {3, 3}, {8, 8});
    ASSERT_EQ(cop->routeValid, 1);
    const std::vector<POINT> expected = {{CentreX(3), CentreZ(3)},       {CentreX(4), CentreZ(3)},
                                         {CentreX(5), CentreZ(3)},       {CentreX(6), CentreZ(3)},
                                         {CentreX(7) + 1125, CentreZ(3) - 375}, {CentreX(8), CentreZ(5)},
                                         {CentreX(8), CentreZ(6)},       {CentreX(8), CentreZ(7)},
                                         {CentreX(8), CentreZ(8)}};
    EXPECT_EQ(RoutePoints(*cop), expected);
    EXPECT_EQ(cop->routeNodeCount, 9);
    EXPECT_EQ(cop->routePosition, 1);
    EXPECT_EQ(cop->routeMark, 1);
    EXPECT_EQ(cop->routeAge, 120);
    const COP_ROUTE_NODE* fifth = cop->nodes[0].next->next->next->next;
    EXPECT_EQ(fifth->corner, 1);
    EXPECT_EQ(fifth->next->corner, 0);
    EXPECT_EQ(cop->routeOriginColumn, 8);
    EXPECT_EQ(cop->routeOriginRow, 8);
    EXPECT_EQ(cop->nodes[0].heading, 1024);
    int32_t lastHeading = 0;
    for (const COP_ROUTE_NODE* n = &cop->nodes[0]; n; n = n->next) lastHeading = n->heading;
    EXPECT_EQ(lastHeading, -1);
}

// The cop has driven on to the third leg: the new plan keeps two nodes from one behind its
// position and searches on from the node after them.
TEST_F(CopRouteTest, ARouteDrivenOnKeepsItsStartWhenPlannedAgain) {
    COP_STATE* cop = Plan(MakeWalledGrid(Street(3, 3, 8, 3) + Street(8, 3, 8, 8)), {3, 3}, {8, 8});
    ASSERT_EQ(cop->routeValid, 1);
    cop->x = CentreX(5);
    cop->z = CentreZ(3);
    EXPECT_EQ(FindRouteSegment(cop), 0);
    EXPECT_EQ(cop->routePosition, 2);
    EXPECT_EQ(cop->currentNode, cop->nodes[0].next->next);
    TickCounter += COP_REPLAN_TICKS;
    UpdateCopRoute(cop);
    ASSERT_EQ(cop->routeValid, 1);
    const std::vector<POINT> expected = {{CentreX(4), CentreZ(3)},       {CentreX(5), CentreZ(3)},
                                         {CentreX(6), CentreZ(3)},       {CentreX(7) + 1125, CentreZ(3) - 375},
                                         {CentreX(8), CentreZ(5)},       {CentreX(8), CentreZ(6)},
                                         {CentreX(8), CentreZ(7)},       {CentreX(8), CentreZ(8)}};
    EXPECT_EQ(RoutePoints(*cop), expected);
    EXPECT_EQ(cop->nodes[0].kept, 1);
    EXPECT_EQ(cop->nodes[1].kept, 1);
    EXPECT_EQ(cop->nodes[2].kept, 0);
    EXPECT_EQ(cop->routeNodeCount, 8);
    EXPECT_EQ(cop->routePosition, 1);
}

TEST_F(CopRouteTest, CopsAreSentToTheInterceptJunctionOnlyWhenOneIsChosen) {
    LoadTown(MakeWalledGrid(Street(0, 0, 15, 15)));
    EXPECT_EQ(InterceptJunction, -1) << "none at level start";
    COP_STATE* cop = PlaceCop(0, 0, 0, 0, CONTROL_COP);
    PlaceCop(1, 90000, 0, 0, CONTROL_COP);  // a second live cop, not intercepting
    JunctionCount = 1;
    JunctionPositions[0] = {30000, -10000};  // the point (30000, 10000)
    PlaceCar(PLAYER_CAR, -50000, 0, 0);
    EXPECT_EQ(TryInterceptRoute(cop), 0);
    struct CASE {
        const char* name;
        int32_t playerX, otherIntercepting;
        int sent;
    } cases[] = {
        {"player far, nobody intercepting", -50000, 0, 1},
        {"player near", -40000, 0, 0},
        {"half the others already go", -50000, 1, 0},
    };
    InterceptJunction = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Cars[PLAYER_CAR].position[0] = c.playerX;
        CopSlots[1].intercepting = c.otherIntercepting;
        EXPECT_EQ(TryInterceptRoute(cop), c.sent);
        EXPECT_EQ(cop->intercepting, c.sent);
        if (c.sent) {
            EXPECT_EQ(cop->targetX, 30000);
            EXPECT_EQ(cop->targetZ, 10000);
        }
    }
    InterceptJunction = -1;
}

TEST_F(CopRouteTest, TheStreetsDecideWhetherARouteIsFound) {
    struct CASE {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> open;
        std::vector<std::pair<int32_t, int32_t>> classOne;  // passable, but walls beside a diagonal
        int valid;
    } cases[] = {
        {"the L", Street(3, 3, 8, 3) + Street(8, 3, 8, 8), {}, 1},
        {"a gap in the street", Street(3, 3, 5, 3) + Street(7, 3, 8, 3) + Street(8, 3, 8, 8), {}, 0},
        {"joined only across a corner between two walls", Street(3, 3, 7, 3) + Street(8, 4, 8, 8), {}, 0},
        {"joined across a corner beside one open cell", Street(3, 3, 7, 3) + Street(8, 4, 8, 8) + Street(7, 4, 7, 4), {}, 1},
        // The corner cell is a wall for the diagonal test yet passable: the only path turns a
        // full quarter at once, which no route may.
        {"a square corner", Street(3, 3, 7, 3) + Street(8, 4, 8, 8), {{8, 3}}, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ROAD_GRID_SPEC grid = MakeWalledGrid(c.open);
        for (auto [column, row] : c.classOne) SetInfo(grid, column, column, row, row, Info(ROAD_MODEL, 0, 0, 1u << 26));
        COP_STATE* cop = Plan(grid, {3, 3}, {8, 8});
        EXPECT_EQ(cop->routeValid, c.valid);
        EXPECT_EQ(cop->routeOriginColumn, 8) << "the window is remembered either way";
        UnloadTown();
    }
}

TEST_F(CopRouteTest, APlayerOnAnImpassableCellLeavesTheRouteAsItWas) {
    COP_STATE* cop = Plan(MakeWalledGrid(Street(3, 3, 8, 3) + Street(8, 3, 8, 8)), {3, 3}, {8, 8});
    ASSERT_EQ(cop->routeValid, 1);
    const std::vector<POINT> before = RoutePoints(*cop);
    // Far enough from the route's target to want a new one, on a wall, with no target known.
    Cars[PLAYER_CAR].position[0] = CentreX(12);
    Cars[PLAYER_CAR].position[2] = CentreZ(12);
    CopTargetKnown = 0;
    TickCounter += COP_REPLAN_TICKS;
    UpdateCopRoute(cop);
    EXPECT_EQ(cop->routeValid, 1);
    EXPECT_EQ(RoutePoints(*cop), before);
    EXPECT_EQ(cop->routeOriginColumn, 8);
}

TEST_F(CopRouteTest, AStoppedCarOnAOneLaneStreetBlocksIt) {
    LoadTown(MakeWalledGrid(Street(3, 3, 12, 3)));
    PlaceCar(PLAYER_CAR, CentreX(12), CentreZ(3), 0);
    COP_STATE* cop = PlaceCop(0, CentreX(3), CentreZ(3), 1024, CONTROL_COP);
    PlaceCar(2, CentreX(7), CentreZ(3), 1024);  // a civilian car in slot 1, stopped
    Traffic.state[1] = CONTROL_DRIVING;
    PursuitState = 2;
    UpdateCopRoute(cop);
    EXPECT_EQ(CarsInCopPathCount, 1);
    EXPECT_EQ(CopRawGrid[COP_GRID_CENTRE - 5] & COP_RAW_CAR, COP_RAW_CAR);
    EXPECT_EQ(CopCostGrid[COP_GRID_CENTRE - 5], COP_COST_BLOCKED) << "all four quarters are taken";
    EXPECT_EQ(cop->routeValid, 0);

    Traffic.state[1] = 0;  // the car has gone; the cop plans again on its next planning tick
    TickCounter += COP_REPLAN_TICKS;
    UpdateCopRoute(cop);
    EXPECT_EQ(CarsInCopPathCount, 0);
    EXPECT_EQ(cop->routeValid, 1);
}

TEST_F(CopRouteTest, CarsInThePath) {
    LoadTown(MakeWalledGrid(Street(0, 0, 15, 15)));
    COP_STATE* cop = PlaceCop(0, 0, 0, 0, CONTROL_COP);
    cop->speed = 100;
    struct CASE {
        const char* name;
        int32_t x, z, heading, speed;
        int copNumber;  // 0 a civilian; else the other car is a cop
        int wrecked;
        int inPath;
    } cases[] = {
        {"a civilian near", 0, 14000, 0, 0, 0, 0, 1},
        {"a civilian out of reach", 0, 15000, 0, 0, 0, 0, 0},
        {"a wrecked cop", -9000, -9000, 0, 0, 2, 1, 1},
        {"a cop ahead, stopped", 0, 3000, 0, 0, 2, 0, 1},
        {"a cop ahead, driving away", 0, 3000, 0, 200, 2, 0, 0},
        {"a cop behind, stopped", 0, -3000, 0, 0, 2, 0, 0},
        {"a cop ahead, crossing", 3000, 6000, 3072, 50, 2, 0, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CAR_STATE* other = PlaceCar(2, c.x, c.z, c.heading);
        other->speed = c.speed;
        Traffic.copNumber[1] = c.copNumber;
        CopSlots[1].wrecked = c.wrecked;
        EXPECT_EQ(IsCarInCopPath(cop, 1), c.inPath);
    }
    cop->speed = 0;  // a stopped cop looks the full twenty steps ahead, dividing by nothing
    PlaceCar(2, 0, 3000, 2048)->speed = 100;
    CopSlots[1].wrecked = 0;
    EXPECT_EQ(IsCarInCopPath(cop, 1), 1);
}

TEST(CopFootprintTest, OverlapAreasOfHalfCells) {
    const int32_t square[4][2] = {{0, 0}, {0, 750}, {750, 750}, {750, 0}};
    const int32_t strip[4][2] = {{-100, 300}, {-100, 660}, {2000, 660}, {2000, 300}};
    const int32_t diamond[4][2] = {{375, 0}, {0, 375}, {375, 750}, {750, 375}};
    struct CASE {
        const char* name;
        const int32_t (*polygon)[2];
        int32_t x0, z0;
        int64_t area;
    } cases[] = {
        {"the square itself", square, 0, 0, 750 * 750},
        {"half of it", square, 375, 0, 375 * 750},
        {"beside it", square, 750, 0, 0},
        {"a strip across", strip, 0, 0, 750 * 360},
        {"a strip's end", strip, 1500, 0, 500 * 360},
        {"a diamond inside", diamond, 0, 0, 750 * 750 / 2},
        {"a diamond's corner", diamond, 375, 375, 375 * 375 / 2},
    };
    for (const CASE& c : cases) EXPECT_EQ(CarCellOverlapArea(c.polygon, c.x0, c.z0), c.area) << c.name;
}

// ---- The search on windows filled by hand ----

class CopSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPolice();
        cop = &CopSlots[0];
        cop->inUse = 1;
    }
    void TearDown() override { UnbindFakeTraffic(); }
    static void FillWindow(int32_t raw) {
        for (int i = 0; i < COP_GRID_CELLS; i++) SetRaw(i, raw);
    }
    static void SetRaw(int32_t cell, int32_t raw) {
        CopRawGrid[cell] = raw;
        CopWallGrid[cell] = raw & COP_RAW_WALLS;
        CopCostGrid[cell] = CopCostTable[raw];
    }
    static int32_t CellAt(int32_t x, int32_t z) { return (z + 27) * 55 + x + 27; }
    // The search from (x, z); true when it reached the centre, with its path cost.
    bool Search(int32_t x, int32_t z, int32_t* cost) {
        TickCounter++;
        FindCopPath(cop, x, z, CellAt(x, z));
        const int32_t id = int32_t(TickCounter * 32 + uint32_t(cop->index));
        const COP_SEARCH_NODE& centre = CopSearchNodes[COP_GRID_CENTRE];
        *cost = centre.g;
        return centre.openStamp == id || centre.closedStamp == id;
    }
    COP_STATE* cop = nullptr;
};

// A plain shortest-path search with the same moves: eight neighbours, diagonals 2 more and
// refused between two walls, impassable cells skipped, the outer ring never entered.
int32_t ShortestCost(int32_t x0, int32_t z0) {
    constexpr int32_t UNREACHED = INT32_MAX;
    std::vector<int32_t> best(COP_GRID_CELLS, UNREACHED);
    using ENTRY = std::pair<int32_t, int32_t>;
    std::priority_queue<ENTRY, std::vector<ENTRY>, std::greater<>> open;
    const int32_t start = (z0 + 27) * 55 + x0 + 27;
    best[size_t(start)] = 0;
    open.push({0, start});
    const int dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, dz[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    while (!open.empty()) {
        auto [g, cell] = open.top();
        open.pop();
        if (g != best[size_t(cell)]) continue;
        const int32_t x = cell % 55 - 27, z = cell / 55 - 27;
        for (int d = 0; d < 8; d++) {
            const int32_t nx = x + dx[d], nz = z + dz[d];
            if (std::abs(nx) > 26 || std::abs(nz) > 26) continue;
            const int32_t next = (nz + 27) * 55 + nx + 27;
            if (CopCostGrid[next] >= COP_COST_BLOCKED) continue;
            int32_t step = CopCostGrid[next];
            if (dx[d] != 0 && dz[d] != 0) {
                if (CopWallGrid[(z + 27) * 55 + nx + 27] && CopWallGrid[(nz + 27) * 55 + x + 27]) continue;
                step += 2;
            }
            if (g + step < best[size_t(next)]) {
                best[size_t(next)] = g + step;
                open.push({g + step, next});
            }
        }
    }
    return best[COP_GRID_CENTRE];
}

TEST_F(CopSearchTest, TheSearchFindsTheCheapestPathOnRandomWindows) {
    std::mt19937 random(1234);
    // Mostly plain and cheap road, with walls of every class and some cars' quarters.
    const int32_t raws[] = {0, 0, 0, 1, 1, 1, 2, 6, 30, 30, 31, 32, 33, 34, 62};
    int reached = 0, unreached = 0;
    for (int trial = 0; trial < 300; trial++) {
        for (int i = 0; i < COP_GRID_CELLS; i++) SetRaw(i, raws[random() % std::size(raws)]);
        const int32_t x = int32_t(random() % 53) - 26, z = int32_t(random() % 53) - 26;
        int32_t cost = 0;
        const bool found = Search(x, z, &cost);
        const int32_t expected = ShortestCost(x, z);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " from " << x << ", " << z);
        ASSERT_EQ(found, expected != INT32_MAX);
        if (found) ASSERT_EQ(cost, expected);
        (found ? reached : unreached)++;
    }
    EXPECT_GT(reached, 50);
    EXPECT_GT(unreached, 5);
}

TEST_F(CopSearchTest, TheOuterRingIsNeverEntered) {
    struct CASE {
        const char* name;
        int32_t wallReach;  // the wall across x = 5 runs from -reach to +reach
        bool found;
    } cases[] = {{"a way round through row 26", 25, true}, {"only the ring is left open", 26, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FillWindow(0);
        for (int32_t z = -c.wallReach; z <= c.wallReach; z++) SetRaw(CellAt(5, z), 30);
        int32_t cost = 0;
        EXPECT_EQ(Search(10, 0, &cost), c.found);
    }
}

TEST_F(CopSearchTest, ARouteLongerThanItsNodesIsRefused) {
    // A serpentine: walls across x = -24, -20, ... leave a gap at alternate ends, so the path
    // runs over a thousand cells.
    FillWindow(0);
    for (int32_t x = -24; x <= 24; x += 4) {
        const int32_t gapZ = ((x + 24) / 4) % 2 == 0 ? 26 : -26;
        for (int32_t z = -26; z <= 26; z++)
            if (z != gapZ) SetRaw(CellAt(x, z), 30);
    }
    SetRaw(COP_GRID_CENTRE, 0);
    cop->targetX = cop->targetZ = 0;
    int32_t cost = 0;
    ASSERT_TRUE(Search(-26, 0, &cost));
    EXPECT_GT(cost / 7, COP_ROUTE_NODES);
    EXPECT_EQ(ExtractCopRoute(cop), 0);
}

}  // namespace
