// The ground queries on the hand-made town: flat cells at their base height, a slope that joins
// up from cell to cell, triangles turned a quarter, a raised island in a flat cell, water, rough
// roads, and the cache the car shadow leans on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/maths.h"
#include "vehicles/ground.h"
#include "world/roads_fixture.h"

namespace {

using namespace town;

class GroundTest : public testing::Test {
protected:
    void SetUp() override {
        LoadTown();
        WaveAngle = 0;
        WaterContactCount = 0;
    }
    void TearDown() override { UnloadTown(); }
    TestDirectory directory;
};

// A rough road's bump: the 4.12 sine of 2 (x + z), over 512.
int32_t BumpAt(int32_t x, int32_t z) {
    const int angle = (2 * x + 2 * z) & 0xfff;
    return int32_t(std::lround(4096.0 * std::sin(2.0 * M_PI * angle / 4096.0))) >> 9;
}

struct POINT_CASE {
    int32_t x, z;
    int height;
};

// The north-west corner of a cell plus (east, south) units.
int32_t CornerX(int32_t column, int32_t east) { return CentreX(column) - ROAD_CELL_HALF + east; }
int32_t CornerZ(int32_t row, int32_t south) { return CentreZ(row) + ROAD_CELL_HALF - south; }

const POINT_CASE HeightCases[] = {
    {CentreX(7), CentreZ(3), ROAD0_HEIGHT},
    {CentreX(0), CentreZ(0), 0},
    {CornerX(7, 750), CornerZ(10, 0), 0},         // the slope's north edge
    {CornerX(7, 750), CornerZ(10, 750), 150},
    {CornerX(7, 750), CornerZ(11, 0), 300},       // joins the next cell
    {CornerX(8, 100), CornerZ(14, 1499), 1499},   // the south edge of the last cell, truncated
    // Turned a quarter: a runs south, b east. Upper triangle (b >= a): 0.1 a; lower: 50.
    {CornerX(12, 1400), CornerZ(12, 100), -65},   // a = -650, b = 650
    {CornerX(12, 1400), CornerZ(12, 1400), 65},   // a = 650, b = 650
    {CornerX(12, 100), CornerZ(12, 1400), 50},    // a = 650, b = -650
    {CentreX(13), CentreZ(12), 120},              // the island: 100 over a base of -20
    {CornerX(13, 100), CornerZ(12, 100), 20},     // beside it: the base height
    {CentreX(0) - 5000, CentreZ(0), 0},           // off the grid
};

TEST_F(GroundTest, HeightAtPoints) {
    for (const POINT_CASE& c : HeightCases) {
        const int32_t point[3] = {c.x, 0, c.z};
        const VECTOR v = {float(c.x), 0.0f, float(c.z), 0.0f};
        EXPECT_EQ(GetGroundHeightInt(point), c.height) << c.x << ", " << c.z;
        EXPECT_EQ(GetGroundHeight(&v), c.height) << c.x << ", " << c.z;
    }
}

TEST_F(GroundTest, TheCacheAnswersAsTheQueryDoesWhereverItIsAsked) {
    // Walk across several cells and back again, so the cache both hits and misses.
    for (int pass = 0; pass < 2; pass++) {
        for (int32_t x = CornerX(6, 0); x < CornerX(15, 1500); x += 173) {
            for (int32_t z = CornerZ(10, 0); z > CornerZ(14, 1500); z -= 211) {
                const int32_t point[3] = {x, 0, z};
                const VECTOR v = {float(x), 0.0f, float(z), 0.0f};
                ASSERT_EQ(GetGroundHeightCached(&v), float(GetGroundHeightInt(point))) << x << ", " << z;
            }
        }
    }
}

TEST_F(GroundTest, TheCacheForgetsALevelThatWentAway) {
    const VECTOR slope = {float(CentreX(7)), 0.0f, float(CentreZ(12)), 0.0f};
    EXPECT_EQ(GetGroundHeightCached(&slope), 750.0f);
    UnloadTown();
    ROAD_GRID_SPEC flat = MakeGrid();
    SetInfo(flat, 7, 8, 10, 14, Info(ROAD_MODEL, -40));
    LoadTown(flat);
    EXPECT_EQ(GetGroundHeightCached(&slope), 40.0f);
}

TEST_F(GroundTest, NormalAndGrip) {
    struct CASE {
        int32_t x, z;
        int grip;
        int32_t normal[3];
        int32_t height;
        int rough;
    } cases[] = {
        {CentreX(7), CentreZ(3), 4096, {0, 4096, 0}, ROAD0_HEIGHT, 0},
        {CentreX(7), CentreZ(12), 4096, {0, 4016, 819}, 750, 0},   // rising to the south
        {CentreX(14), CentreZ(12), 2048, {0, 4096, 0}, 10 + BumpAt(CentreX(14), CentreZ(12)), 0},
        {CentreX(15), CentreZ(12), 2048, {0, 4016, 819}, 150, 1},  // rough slope: bump at a + b = 0
        // Turned a quarter, the slope 0.1 along a (south) faces +z: (-k2, k1).
        {CornerX(12, 1400), CornerZ(12, 100), 4096, {0, 4075, 409}, -65, 0},
        {CornerX(13, 100), CornerZ(12, 100), 4096, {0, 4096, 0}, 20, 0},  // beside the island
        {CentreX(0) - 5000, 0, 4096, {0, 4096, 0}, 0, 0},
    };
    for (const CASE& c : cases) {
        const int32_t point[3] = {c.x, 5000, c.z};
        int32_t normal[3], ground[3];
        EXPECT_EQ(GetGroundHeightAndNormal(point, normal, ground), c.grip) << c.x << ", " << c.z;
        EXPECT_EQ(ground[0], c.x);
        EXPECT_EQ(ground[2], c.z);
        EXPECT_EQ(ground[1], c.height) << c.x << ", " << c.z;
        for (int i = 0; i < 3; i++) EXPECT_EQ(normal[i], c.normal[i]) << c.x << ", " << c.z << " axis " << i;
        EXPECT_EQ(RoughSurface, c.rough) << c.x << ", " << c.z;
    }
}

TEST_F(GroundTest, WaterHoldsOnlyWhatIsCloseAndCountsEachContact) {
    LoadSineTable();
    WaveAngle = 1024;  // the wave at its top: 30 units
    const int32_t near[3] = {CentreX(0), 10, CentreZ(13)};
    int32_t normal[3], ground[3];
    EXPECT_EQ(GetGroundHeightAndNormal(near, normal, ground), 2048);
    EXPECT_EQ(ground[1], -230);
    EXPECT_EQ(WaterContactCount, 1);
    const int32_t above[3] = {CentreX(0), 20, CentreZ(13)};
    EXPECT_EQ(GetGroundHeightAndNormal(above, normal, ground), 4096);
    EXPECT_EQ(ground[1], 0);
    EXPECT_EQ(WaterContactCount, 1);
}

}  // namespace

namespace {

// The surface a skid mark, the tyre smoke and the sinking test ask for: the cell's road model
// decides, and the cell's base height comes with it.
TEST_F(GroundTest, TheSurfaceOfACellIsItsRoadModelsWithItsBaseHeight) {
    struct CASE {
        int32_t x, z;
        int surface;
        int32_t base;
    } cases[] = {
        {CentreX(7), CentreZ(3), SURFACE_ROAD, -ROAD0_HEIGHT},  // raised road 0: the info word holds -height
        {CentreX(7), CentreZ(12), SURFACE_ROAD, -(300 * 2 + 150)},  // the slope's patch is its model
        {CentreX(0), CentreZ(13), SURFACE_WATER, 0},
        {CentreX(1), CentreZ(15), SURFACE_WATER, 0},
        {CentreX(14), CentreZ(12), SURFACE_ROUGH, -10},
        {CentreX(15), CentreZ(12), SURFACE_ROUGH, -150},  // a rough slope
        {CentreX(0) - 5000, CentreZ(0), SURFACE_NONE, 0},  // off the grid
    };
    for (const CASE& c : cases) {
        int32_t base = 12345;
        EXPECT_EQ(GetRoadSurface(c.x, c.z, &base), c.surface) << c.x << ", " << c.z;
        EXPECT_EQ(base, c.base) << c.x << ", " << c.z;
    }
    // A cell whose model the level does not have is no surface at all.
    MODEL* kept = ModelTable[ROUGH_MODEL];
    ModelTable[ROUGH_MODEL] = nullptr;
    int32_t base = 0;
    EXPECT_EQ(GetRoadSurface(CentreX(14), CentreZ(12), &base), SURFACE_NONE);
    ModelTable[ROUGH_MODEL] = kept;
}

}  // namespace
