// Spawning on an all-pavement town: the pool's limit, the sitters' limit and their chairs, and
// the distance at which a pedestrian is let go.
#include <cmath>
#include <vector>

#include "ped_fixture.h"
#include "world/regions.h"

namespace peds {
namespace {

// The map cell a point lies in, as the spawner finds a chair's cell.
int32_t MapCellOf(int32_t x, int32_t z) {
    // World zero lies at the middle of the map, so half the cell count is added before the
    // fraction is dropped: a point 1.5 cells along +x falls in column MapCellsAcross / 2 + 1.
    const int32_t column = int32_t(float(x) / float(MapCellSize) + float(MapCellsAcross / 2));
    const int32_t row = int32_t(float(z) / float(MapCellSize) + float(MapCellsDown / 2));
    return row * MapCellsAcross + column;
}

// Builds the bytes that ProcessChairLump reads: five integers ending in the number of chairs, then
// for each chair its map cell, 1, 0 and the raw CHAIR. Chairs in the same cell still get a record
// each.
std::vector<uint8_t> ChairLump(const std::vector<CHAIR>& chairs) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](int32_t v) {
        // Bytes go out lowest first, so 300 becomes 44, 1, 0, 0. The cast to unsigned keeps the
        // shift well defined for negative values.
        for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    put(0), put(2), put(MapCellsAcross), put(MapCellsDown), put(int32_t(chairs.size()));
    for (const CHAIR& chair : chairs) {
        put(MapCellOf(chair.x, chair.z)), put(1), put(0);
        const auto* raw = reinterpret_cast<const uint8_t*>(&chair);
        bytes.insert(bytes.end(), raw, raw + sizeof chair);
    }
    return bytes;
}

class SpawnTest : public PedestrianTest {
protected:
    void LoadPaved() {
        ROAD_GRID_SPEC grid = EmptyGrid();
        Pave(grid, 0, GRID - 1, 0, GRID - 1);
        Load(grid);
    }
    static void SetSpawnPoints(const std::vector<std::pair<int32_t, int32_t>>& points) {
        OffRoadCellCount = 0;
        for (auto [x, z] : points) OffRoadCells[OffRoadCellCount++] = {x, z};
    }
    // ASSERT_EQ returns only from this helper, so a failed load is recorded but the calling test
    // carries on.
    static void AddChairs(const std::vector<CHAIR>& chairs) {
        ASSERT_EQ(FeedLump(ProcessChairLump, ChairLump(chairs)).result, 1);
    }
    static int CountKind(int16_t kind) {
        int n = 0;
        for (const PEDESTRIAN& p : Pedestrians) n += (p.flags & PED_IN_USE) && p.kind == kind;
        return n;
    }
};

TEST_F(SpawnTest, NoMoreLiveThanTheConfiguredMaximum) {
    std::vector<std::pair<int32_t, int32_t>> lattice;
    for (int32_t z : {-10500, 0, 10500})
        for (int32_t x : {-10500, 0, 10500}) lattice.push_back({x, z});
    struct CASE {
        int32_t maximum, live;
    };
    // The smaller of the maximum and the nine lattice points decides: 4 stops at 4, while 64 runs
    // out of points at 9.
    for (const CASE& c : {CASE{0, 0}, CASE{4, 4}, CASE{64, 9}}) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum);
        MaxPedestrians = c.maximum;
        LoadPaved();
        SetSpawnPoints(lattice);
        UpdatePedestrians();
        EXPECT_EQ(LivePedestrianCount, c.live);
        UpdatePedestrians();
        EXPECT_EQ(LivePedestrianCount, c.live) << "a second pass has no room or no spacing left";
        town::UnloadTown();
    }
}

TEST_F(SpawnTest, WithAMaximumOfNoneNothingSpawnsOrMoves) {
    MaxPedestrians = 0;
    LoadPaved();
    PEDESTRIAN* p = Walker(7, 7, PED_TOWARD_PLUS_X);
    const float x = p->position[0];
    SetSpawnPoints({{0, 0}, {6000, 6000}});
    for (int tick = 0; tick < 20; tick++) UpdatePedestrians();
    // The one live pedestrian is the walker placed by hand, which does not go through the spawner
    // and its limit.
    EXPECT_EQ(LivePedestrianCount, 1);
    EXPECT_EQ(p->position[0], x);
    EXPECT_EQ(PedestrianSpacing, 4500000);
    EXPECT_EQ(SitterLimit, 0);
}

TEST_F(SpawnTest, SittersAreLimitedAndSitBehindTheirChairs) {
    MaxPedestrians = 32;
    LoadPaved();
    ASSERT_EQ(SitterLimit, 9);
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<CHAIR> chairs;
    // Three rows of four make 12 points with a chair on each, so 9 sitters leave 3 points for
    // walkers.
    for (int32_t z : {-4500, 0, 4500})
        for (int32_t x : {-9000, -4500, 0, 4500}) {
            points.push_back({x, z});
            chairs.push_back(CHAIR{x, z, 0, 300, 1024, 0, 0});
        }
    AddChairs(chairs);
    SetSpawnPoints(points);
    UpdatePedestrians();
    EXPECT_EQ(CountKind(PED_SITTER), 9);
    EXPECT_EQ(CountKind(PED_WALKER), 3) << "the points left over get walkers";
    for (const PEDESTRIAN& p : Pedestrians) {
        if (!(p.flags & PED_IN_USE) || p.kind != PED_SITTER) continue;
        EXPECT_EQ(p.state, PED_SITTING);
        // The chair's 300 comes back turned by half a circle: 300 - 2048 = -1748, which the mask
        // wraps to 2348.
        EXPECT_EQ(p.angles[0], (300 - 2048) & ANGLE_MASK);
        EXPECT_EQ(p.angles[1], 1024);
        // Yaw 1024 faces +x; the sitter is 60 behind the chair, toward -x.
        const float chairX = std::round((p.position[0] + 60.0f) / 4500.0f) * 4500.0f;
        // Adding 60 and rounding to the 4500 lattice recovers the chair, so a sitter at -9060
        // belongs to the chair at -9000.
        EXPECT_NEAR(p.position[0], chairX - 60.0f, 0.01f);
        EXPECT_EQ(std::fmod(std::fabs(p.position[2]), 4500.0f), 0.0f);
    }
}

TEST_F(SpawnTest, AChairWithSomeoneWithin100IsNotTaken) {
    struct CASE {
        int32_t dx, dz;
        bool sits;
    };
    // The cases fit a sum of the two offsets, not a straight line: (40, 50) gives 90 and blocks
    // the chair, while (60, 50) gives 110 and leaves it free, though it is only about 78 away.
    for (const CASE& c : {CASE{40, 50, false}, CASE{99, 0, false}, CASE{60, 50, true}, CASE{0, 101, true}}) {
        SCOPED_TRACE(testing::Message() << "someone at " << c.dx << ", " << c.dz);
        MaxPedestrians = 32;
        LoadPaved();
        AddChairs({CHAIR{3000, 3000, 0, 0, 0, 0, 0}});
        Place(float(3000 + c.dx), float(3000 + c.dz))->state = PED_WALKING;
        SetSpawnPoints({{3000, 3000}});
        // The spawner is called directly, so the bystander has not moved when the chair is tested.
        SpawnPedestrians();
        EXPECT_EQ(CountKind(PED_SITTER), c.sits ? 1 : 0);
        // With someone this near no walker may start there either.
        EXPECT_EQ(LivePedestrianCount, c.sits ? 2 : 1);
        town::UnloadTown();
        // The chairs are freed apart from the town, so the next case starts with only its own.
        FreeChairCells();
    }
}

TEST_F(SpawnTest, APedestrianFartherThan40500FromThePlayerIsLetGo) {
    LoadPaved();
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    struct CASE {
        float x, z;
        bool stays;
    };
    // The distance is the longer axis plus half the shorter: (36000, 9000) gives 40500 and stays,
    // (-36000, 9002) gives 40501 and goes. (30000, 25000) gives 42500 and goes, although its
    // straight-line distance is about 39051.
    const CASE cases[] = {{40500, 0, true}, {40501, 0, false}, {0, -40500, true},
                          {36000, 9000, true}, {-36000, 9002, false}, {30000, 25000, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        InitPedestrians();
        // A sitter keeps its place during the update, so the distance tested is the one given. No
        // spawn points are listed, so nothing new can hide a removal in the live count.
        PEDESTRIAN* p = Place(c.x, c.z, PED_SITTER);
        SetPedestrianState(p, PED_SITTING);
        UpdatePedestrians();
        EXPECT_EQ((p->flags & PED_IN_USE) != 0, c.stays);
        EXPECT_EQ(LivePedestrianCount, c.stays ? 1 : 0);
    }
}

}  // namespace
}  // namespace peds
