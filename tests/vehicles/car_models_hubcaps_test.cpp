// The player's hubcaps: one comes off a rear wheel in a hard spin while the car drives forward,
// flies for 100 ticks and bounces on the ground; four attempts at most per level.
#include <gtest/gtest.h>

#include "car_harness.h"
#include "interface/pause.h"
#include "vehicles/car_models.h"

namespace {

// Puts the player's car at the origin with its hubcaps newly fitted and no delay running, so the
// first HandleHubcap call of a test can already throw one.
class Hubcaps : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        PlaceCar(0, 0, 0, 0);
        InitHubcaps();
        HubcapDelay = 0;
    }
    static void Spin(int32_t sum, int32_t forwardSpeed) {
        Cars[0].body.angVel[0] = sum;
        Cars[0].body.angVel[1] = Cars[0].body.angVel[2] = 0;
        Cars[0].forwardSpeed = forwardSpeed;
    }
};

TEST_F(Hubcaps, AHardSpinThrowsOffTheRearHubcapOfItsSide) {
    const struct {
        int32_t sum, forwardSpeed;
        int lost;  // -1 none
    } cases[] = {{1000001, 100, 0}, {-1000001, 100, 2}, {1000000, 100, -1}, {2000000, -1, -1}, {2000000, 0, 0}};
    for (const auto& c : cases) {
        InitHubcaps();
        HubcapDelay = 0;
        Spin(c.sum, c.forwardSpeed);
        HandleHubcap(0);
        for (int h = 0; h < HUBCAP_COUNT; h++) EXPECT_EQ(HubcapFitted[h], h == c.lost ? 0 : 1) << c.sum << " " << h;
        EXPECT_EQ(HubcapLife, c.lost < 0 ? 0 : 100) << c.sum;
    }
}

TEST_F(Hubcaps, AFlyingHubcapFallsBouncesAndIsGoneAfterItsLife) {
    Spin(2000000, 100);
    HandleHubcap(0);
    ASSERT_EQ(HubcapLife, 100);
    float lowest = HubcapPosition[1];
    bool bounced = false;
    for (int t = 0; t < 99; t++) {
        const float before = HubcapVelocity[1];
        HandleHubcap(0);
        // Hubcap heights grow downward, so the lowest point is the largest y and a bounce is a
        // velocity turning from positive to negative.
        lowest = HubcapPosition[1] > lowest ? HubcapPosition[1] : lowest;
        bounced = bounced || (before > 0.0f && HubcapVelocity[1] < 0.0f);
        EXPECT_LE(HubcapPosition[1], float(HubcapGround)) << "never below the ground, tick " << t;
    }
    EXPECT_TRUE(bounced);
    // The throwing tick leaves the life at 100, so 99 more bring it to 1.
    EXPECT_EQ(HubcapLife, 1);
    HandleHubcap(0);
    EXPECT_EQ(HubcapLife, 0);
}

TEST_F(Hubcaps, NothingMovesWhilePausedAndFourAttemptsAreAll) {
    Spin(2000000, 100);
    HandleHubcap(0);
    GamePaused = 1;
    const float y = HubcapPosition[1];
    HandleHubcap(0);
    EXPECT_EQ(HubcapLife, 100);
    EXPECT_EQ(HubcapPosition[1], y);
    GamePaused = 0;
    // The throw above was the first attempt. Rounds 1 to 3 use up the other three, and rounds 4
    // and 5 must throw nothing although ResetHubcaps ran.
    for (int attempt = 1; attempt < 6; attempt++) {
        HubcapLife = HubcapDelay = 0;
        ResetHubcaps();
        HandleHubcap(0);
        EXPECT_EQ(HubcapLife, attempt < 4 ? 100 : 0) << attempt;
    }
}

}  // namespace
