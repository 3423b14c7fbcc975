// Skid rings: wrapping, runs, the texture rectangle, the lead car's marks, the screech.
#include <gtest/gtest.h>

#include <cstring>

#include "car_harness.h"
#include "world/roads_fixture.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/startup.h"
#include "vehicles/controls.h"
#include "vehicles/skids.h"
#include "world/textures.h"

namespace {

// Lays quads into the skid rings and reads the rings back, without drawing. Some tests move a
// wheel point by hand and call AddPlayerSkid through LayQuad; others place a car, set its slip and
// let the tyre update decide which wheels mark. The rings and options are globals, emptied in
// SetUp, which the table-driven tests also call between their cases. The player's road tests need
// the town loaded first.
class SkidsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        std::memset(PlayerSkidRings, 0, sizeof PlayerSkidRings);
        std::memset(LeadSkidRings, 0, sizeof LeadSkidRings);
        ResetSkidStates();
    }
    void TearDown() override {
        if (townLoaded) town::UnloadTown();
        // TextureDetails may point at a table on a test's stack, so the pointer is dropped before
        // another test can follow it.
        TextureDetails = nullptr;
        TextureDetailCount = 0;
        GlideActive = 0;
    }
    // Marks are laid only on a road: the town's junction at the origin is one.
    void LoadTown() {
        town::LoadTown();
        townLoaded = true;
    }
    TestDirectory directory;
    bool townLoaded = false;
    // One quad on ring 0, the wheel moving 100 units along +z per quad.
    void LayQuad(int n, uint8_t continues) {
        // The old point has to be saved before it is overwritten, as the quad spans the two.
        // LayQuad(1) then LayQuad(2) makes the second quad run from z 100 to z 200.
        for (int a = 0; a < 3; a++) PlayerPreviousWheelPoints[0][a] = PlayerWheelPoints[0][a];
        PlayerWheelPoints[0][0] = 0, PlayerWheelPoints[0][1] = 0, PlayerWheelPoints[0][2] = 100 * n;
        SkidContinues = continues;
        AddPlayerSkid(0);
    }
};

TEST_F(SkidsTest, TheRingSizeFollowsTheDeviceAndTheTextureRectangleIsWorkedOut) {
    const TEXTURE_DETAIL table[2] = {{{'R', 'O', 'A', 'D'}, 1, 0, 0, 64, 64, {}},
                                     {{'S', 'K', 'I', 'D'}, 7, 200, 10, 100, 32, {}}};
    TextureDetails = table;
    TextureDetailCount = 2;
    for (int glide : {1, 0}) {
        GlideActive = glide;
        SkidTextures = 1;
        // A stale count is planted so that the zero below proves InitSkids empties the rings.
        PlayerSkidRings[2].count = 5;
        InitSkids();
        EXPECT_EQ(SkidRingSize, glide ? 256 : 128);
        EXPECT_EQ(PlayerSkidRings[2].count, 0);
        EXPECT_EQ(SkidTextureFound, 1);
        EXPECT_EQ(SkidTexture.page, 7);
        EXPECT_FLOAT_EQ(SkidTexture.left, 200.0f);
        // The top edge is one texel inside the record, 10 + 1 = 11, while the bottom is 10 + 32 =
        // 42. The second pass must give 11 again, which it would not if the record itself had been
        // moved.
        EXPECT_FLOAT_EQ(SkidTexture.top, 11.0f);
        EXPECT_FLOAT_EQ(SkidTexture.right, 300.0f);  // past the byte the record keeps
        EXPECT_FLOAT_EQ(SkidTexture.bottom, 42.0f);
    }
    EXPECT_EQ(table[1].v, 10) << "the level's record is left as it is";
    // Cutting the count to 1 hides the SKID record behind the end of the table, so the search
    // fails.
    TextureDetailCount = 1;
    InitSkids();
    EXPECT_EQ(SkidTextureFound, 0);
    EXPECT_EQ(SkidTextures, 1u) << "the player's option is kept for the next level";
}

TEST_F(SkidsTest, AFullRingKeepsItsNewestQuads) {
    SkidRingSize = 128;
    for (int n = 1; n <= 300; n++) LayQuad(n, 1);
    const SKID_RING& ring = PlayerSkidRings[0];
    EXPECT_EQ(ring.count, 128);
    // 300 quads in 128 places drop the oldest 172, and 172 % 128 = 44 is the new start. That place
    // holds quad 173, ending at z 17300; the newest sits just before it at 43.
    EXPECT_EQ(ring.start, (300 - 128) % 128);
    EXPECT_FLOAT_EQ(ring.quads[ring.start].corners[3].z, 100.0f * (300 - 127));  // the oldest left
    EXPECT_FLOAT_EQ(ring.quads[ring.last].corners[3].z, 30000.0f);
    EXPECT_EQ(ring.last, (ring.start + 127) % 128);
}

// A run fades in at its first quad and out at its newest; the quads between are whole.
TEST_F(SkidsTest, QuadsOfARunAreLinkedAndShadedByTheirPlaceInIt) {
    LayQuad(1, 0);
    LayQuad(2, 1);
    LayQuad(3, 1);
    // Passing 0 for continues ends the run of three: the fourth quad is unlinked and its place in
    // the run begins again at 0.
    LayQuad(4, 0);
    const SKID_QUAD* q = PlayerSkidRings[0].quads;
    EXPECT_EQ(q[0].connected, 0);
    EXPECT_EQ(q[0].runPosition, 0);
    EXPECT_EQ(q[1].connected, 1);
    EXPECT_EQ(q[1].runPosition, 1);
    EXPECT_EQ(q[2].connected, 1);
    EXPECT_EQ(q[2].runPosition, 2);
    EXPECT_EQ(q[3].connected, 0);
    EXPECT_EQ(q[3].runPosition, 0);
    // The side offset lies 50 units across the direction of travel; y is the ground less 20.
    EXPECT_FLOAT_EQ(q[1].corners[1].z, 100.0f);
    // Corner 1 lies at the old wheel point and corners 2 and 3 at the new one. Travel is along z,
    // so the width shows up in x alone.
    EXPECT_FLOAT_EQ(q[1].corners[3].z, 200.0f);
    EXPECT_NEAR(std::abs(q[1].corners[2].x - q[1].corners[3].x), 50.0f, 0.01f);
    EXPECT_NEAR(q[1].corners[2].z, q[1].corners[3].z, 0.01f);
    EXPECT_FLOAT_EQ(q[1].corners[0].y, -20.0f);
}

TEST_F(SkidsTest, WithSkidMarksSwitchedOffNothingIsLaid) {
    SkidMarksEnabled = 0;
    LayQuad(1, 0);
    EXPECT_EQ(PlayerSkidRings[0].count, 0);
    SkidMarksEnabled = 1;
}

// Wheel points run 25 units inboard of the wheels: 0 and 2 the rear ones, 1 and 3 the front.
TEST_F(SkidsTest, WheelPointsLieUnderTheWheels) {
    PlaceCar(PLAYER_CAR, 1000, 2000, 0);
    GetPlayerWheelPoints();
    // With heading 0 the car's axes match the world's and the offsets simply add: point 0 is at x
    // 839, z 1716. Points 0 and 1 share the -x side.
    const int32_t expected[4][2] = {{1000 - 161, 2000 - 284}, {1000 - 161, 2000 + 305},
                                    {1000 + 161, 2000 - 284}, {1000 + 161, 2000 + 305}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(PlayerWheelPoints[i][0], expected[i][0]) << i;
        EXPECT_EQ(PlayerWheelPoints[i][2], expected[i][1]) << i;
        EXPECT_EQ(PlayerWheelPoints[i][1], 0) << i;
    }
}

// Only the skidding axle lays marks; a sliding front lays on all four.
TEST_F(SkidsTest, ThePlayersTyresLayMarksForTheSkiddingWheels) {
    struct CASE {
        int32_t frontSlip, rearSlip, burnout;
        bool marks[4];
    };
    // The last case sits exactly on 15000 and marks nothing, so slip has to exceed that threshold.
    for (const CASE& c : {CASE{0, 20000, 0, {true, false, true, false}}, CASE{0, 0, 1, {true, false, true, false}},
                          CASE{20000, 0, 0, {true, true, true, true}}, CASE{15000, 15000, 0, {false, false, false, false}}}) {
        // The town is loaded once and outlives the SetUp call below, which empties the rings so
        // that each case counts from zero.
        if (!townLoaded) LoadTown();
        SetUp();
        CAR_STATE* car = PlaceCar(PLAYER_CAR, 0, 0, 0);
        car->wheelsDown = 4;
        for (int tick = 0; tick < 3; tick++) {
            car->frontSlip = c.frontSlip, car->rearSlip = c.rearSlip, car->burnout = c.burnout;
            UpdatePlayerTyres(PLAYER_CAR);
        }
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(PlayerSkidRings[i].count, c.marks[i] ? 3 : 0) << i << " front " << c.frontSlip;
            EXPECT_EQ(PlayerSkidRings[i].state, c.marks[i] ? 1 : -1) << i;
        }
        // Burnout gives a fixed 10000. Otherwise rear slip above the threshold is halved, so 20000
        // gives 5000 / 2 + 1 = 2501; front slip alone makes no screech.
        EXPECT_EQ(TyreScreechLevel, c.burnout ? 10000 : c.rearSlip > 15000 ? (c.rearSlip - 15000) / 2 + 1 : 0);
    }
}

TEST_F(SkidsTest, AWheelOffTheGroundLaysNoMark) {
    LoadTown();
    CAR_STATE* car = PlaceCar(PLAYER_CAR, 0, 0, 0);
    car->wheelsDown = 3;
    // Zero compression with only three wheels down means wheel 0 is in the air. Its partner on the
    // rear axle, wheel 2, still marks.
    car->wheelState[0][WHEEL_COMPRESSION] = 0;
    car->rearSlip = 40000;
    UpdatePlayerTyres(PLAYER_CAR);
    EXPECT_EQ(PlayerSkidRings[0].count, 0);
    EXPECT_EQ(PlayerSkidRings[2].count, 1);
}

// A skidding car lays marks on the town's road and rough road, none on its water or off its grid.
TEST_F(SkidsTest, MarksLieOnRoadsButNotOnWaterOrOffTheGrid) {
    LoadTown();
    struct CASE {
        const char* where;
        int32_t x, z;
        bool marks;
    } cases[] = {
        {"junction", 0, 0, true},
        {"rough road", town::CentreX(14), town::CentreZ(13), true},
        {"water", town::CentreX(0), town::CentreZ(13), false},
        {"off the grid", town::CentreX(0) - 5000, town::CentreZ(13), false},
    };
    for (const CASE& c : cases) {
        SetUp();
        CAR_STATE* car = PlaceCar(PLAYER_CAR, c.x, c.z, 0);
        car->wheelsDown = 4;
        car->rearSlip = 40000;
        UpdatePlayerTyres(PLAYER_CAR);
        EXPECT_EQ(PlayerSkidRings[0].count, c.marks ? 1 : 0) << c.where;
    }
}

TEST_F(SkidsTest, TheLeadCarLaysItsOwnMarks) {
    CAR_STATE* lead = PlaceCar(LEAD_CAR, 5000, 0, 1024);
    lead->wheelsDown = 4;
    lead->rearSlip = 30000;
    UpdateLeadCarTyres(LEAD_CAR);
    lead->position[0] += 100;
    UpdateLeadCarTyres(LEAD_CAR);
    // Rear slip fills rings 1 and 3 here, where the player's rear wheels use 0 and 2. No town is
    // loaded, yet the lead car's marks are laid.
    EXPECT_EQ(LeadSkidRings[1].count, 2);
    EXPECT_EQ(LeadSkidRings[3].count, 2);
    EXPECT_EQ(LeadSkidRings[0].count, 0);
    EXPECT_EQ(LeadSkidRings[1].quads[1].connected, 1);
    for (const auto& ring : PlayerSkidRings) EXPECT_EQ(ring.count, 0);
    Raining = 1;
    UpdateLeadCarTyres(LEAD_CAR);
    EXPECT_EQ(LeadSkidRings[1].count, 2) << "no marks in the rain";
    // The rain flag is global and would stop marks in later tests.
    Raining = 0;
}

}  // namespace
