// Leaves scattered ahead of a car on the hand-made town: only on a leaf-source surface off the
// road, 10000 units ahead with the heading turned one way on even ticks and the other on odd
// ones, and not while the pool is busy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "roads_fixture.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "world/lighting.h"
#include "world/litter.h"

namespace {

using namespace town;

constexpr uint16_t LEAVES_MODEL = 8;  // a grass surface whose model is a leaf source
constexpr int CAR = 5;
const EFFECT_TEXTURE kTexture = {2, 1, 1, 16, 16};

ROAD_GRID_SPEC MakeLeafyGrid() {
    ROAD_GRID_SPEC grid = MakeGrid();
    SetInfo(grid, 3, 3, 5, 5, Info(LEAVES_MODEL, 0));
    SetInfo(grid, 5, 5, 5, 5, Info(LEAVES_MODEL, 0));    // pavement
    SetInfo(grid, 11, 11, 5, 5, Info(LEAVES_MODEL, 0));  // road 4
    return grid;
}

class LitterAheadTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        LoadTown(MakeLeafyGrid());
        SurfaceModels[LEAVES_MODEL].flags = 0x2000;
        ResetLitterPool();
        DebrisEnabled = 1;
        AmbientLight = 1.0f;
        DebrisTexture = &kTexture;
        keptCar = Cars[CAR];
        keptTick = TickCounter;
        srand(5);
    }
    void TearDown() override {
        Cars[CAR] = keptCar;
        TickCounter = keptTick;
        DebrisTexture = nullptr;
        ResetLitterPool();
        UnloadTown();
    }
    // The car in the middle of row 12, heading north, placed so that the spot ahead on an even
    // tick is the centre of the column asked for.
    static void PlaceCarBelow(int32_t column) {
        Cars[CAR] = CAR_STATE{};
        Cars[CAR].position[0] = CentreX(column) - int32_t(std::lround(GetSine(100) * 10000.0f));
        Cars[CAR].position[2] = CentreZ(12);
        Cars[CAR].heading = 0;
    }
    static int32_t Alive() {
        int32_t n = 0;
        for (const LITTER_PIECE& p : LitterPieces) n += (p.flags & PARTICLE_ALIVE) ? 1 : 0;
        return n;
    }
    // Leaves spawned over ten calls on ticks of the parity given.
    static int32_t SpawnOverTicks(uint32_t parity) {
        ResetLitterPool();
        for (uint32_t t = 0; t < 10; t++) {
            TickCounter = 2 * t + parity;
            const int32_t before = Alive();
            SpawnLitterAhead(CAR);
            EXPECT_LE(Alive() - before, 7) << "at most seven at a time";
        }
        return Alive();
    }
    CAR_STATE keptCar;
    uint32_t keptTick = 0;
    TestDirectory directory;  // the lumps are fed through a file of its own
};

TEST_F(LitterAheadTest, LeavesFallOnALeafySurfaceOffTheRoadAhead) {
    PlaceCarBelow(3);
    ASSERT_GT(SpawnOverTicks(0), 0);
    for (const LITTER_PIECE& p : LitterPieces) {
        if (!(p.flags & PARTICLE_ALIVE)) continue;
        EXPECT_EQ(p.kind, 1) << "leaves";
        EXPECT_NEAR(p.position[0], float(CentreX(3)), 130.0f);
        EXPECT_NEAR(p.position[2], float(Cars[CAR].position[2]) + GetCosine(100) * 10000.0f, 130.0f);
        EXPECT_EQ(p.position[1], 0.0f) << "on the ground";
    }
    EXPECT_EQ(SpawnOverTicks(1), 0) << "odd ticks look the other way, at a bare cell";
}

TEST_F(LitterAheadTest, NothingFallsOnTheRoadOrWhileThePoolIsBusy) {
    PlaceCarBelow(11);
    EXPECT_EQ(SpawnOverTicks(0), 0) << "road 4 has a leafy surface but is road";
    PlaceCarBelow(5);
    EXPECT_GT(SpawnOverTicks(0), 0) << "a pavement is off the road";

    ResetLitterPool();
    const int32_t somewhere[3] = {0, 0, 0};
    while (LitterInUse < 80) SpawnLitter(somewhere, 1, 2);
    TickCounter = 0;
    SpawnLitterAhead(CAR);
    EXPECT_EQ(LitterInUse, 80) << "80 pieces in use: no more";

    DebrisEnabled = 0;
    EXPECT_EQ(SpawnOverTicks(0), 0) << "the debris option is off";
    SpawnLitterAhead(-1);
    SpawnLitterAhead(CAR_COUNT);
}

}  // namespace
