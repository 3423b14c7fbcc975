// The damage zones: which zone an impact lands on, how much it deals to which car, and how a
// zone combines with the blows it already took.
#include <gtest/gtest.h>

#include "car_harness.h"
#include "frontend/gvars.h"
#include "missions/scoring.h"
#include "vehicles/collisions.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"

namespace {

class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        DamageScale = 100;
        MissionNumber = 0;
        SmashScoringOn = 0;
        AccumulatedDamage = 0;
        PlaceCar(PLAYER_CAR, 0, 0, 0);
        PlaceCar(1, 5000, 0, 0);
        PlaceCar(LEAD_CAR, -5000, 0, 0);
    }
};

struct AMOUNT_CASE {
    int car;
    int32_t mission, scale, strength, expected;
};

TEST_F(DamageTest, TheAmountFollowsTheStrengthAndTheCar) {
    const AMOUNT_CASE cases[] = {
        {PLAYER_CAR, 0, 100, 4095, 0},         // below the threshold
        {PLAYER_CAR, 0, 100, 4096, 16},        // w = 16: (1024 w + w^2) >> 10
        {PLAYER_CAR, 0, 100, 65536, 320},      // w = 256
        {PLAYER_CAR, 0, 100, 262144, 2048},    // w at its cap of 1024
        {PLAYER_CAR, 0, 100, 2000000000, 2048},
        {PLAYER_CAR, 0, 50, 8191, 0},          // the mission's scale takes it under
        {PLAYER_CAR, 0, 50, 131072, 320},
        {LEAD_CAR, 0, 200, 32768, 320},        // w = 256 after doubling
        {1, 0, 50, 65536, 336},                // other cars take no scale, and 16 more
        {1, 346, 100, 40000, 983},             // (k / 400 + 1024) x 7 / 8
        {1, 447, 100, 40000, 983},
        {PLAYER_CAR, 447, 100, 65536, 320},    // the player keeps the curve
    };
    for (const AMOUNT_CASE& c : cases) {
        SetUp();
        MissionNumber = c.mission;
        DamageScale = c.scale;
        const int32_t front[3] = {0, 0, 2000};
        const int took = DamageCarFromCar(&Cars[c.car], front, c.strength);
        EXPECT_EQ(took, c.expected > 0) << c.car << " " << c.strength;
        EXPECT_EQ(Cars[c.car].totalDamage, c.expected) << c.car << " " << c.strength;
    }
}

TEST_F(DamageTest, TheImpactPointChoosesTheZone) {
    const int32_t h = CarCosmetics[0].halfLength >> 1;
    struct ZONE_CASE {
        int32_t x, z;
        int zone;
    } cases[] = {
        {-300, h + 1, ZONE_FRONT_LEFT}, {300, h + 1, ZONE_FRONT_RIGHT},  {300, h, ZONE_MIDDLE_RIGHT},
        {300, -h + 1, ZONE_MIDDLE_RIGHT}, {300, -h, ZONE_REAR_RIGHT},   {-300, -h, ZONE_REAR_LEFT},
        {-300, 0, ZONE_MIDDLE_LEFT},     {0, 0, ZONE_MIDDLE_LEFT},      {1, 0, ZONE_MIDDLE_RIGHT},
    };
    for (const ZONE_CASE& c : cases) {
        SetUp();
        const int32_t at[3] = {c.x, 0, c.z};
        ASSERT_EQ(DamageCarFromCar(&Cars[PLAYER_CAR], at, 65536), 1);
        for (int zone = 0; zone < 6; zone++) {
            // Front and rear hits also raise the other zone of the same end.
            const bool partner = (c.zone == ZONE_FRONT_LEFT && zone == ZONE_FRONT_RIGHT) || (c.zone == ZONE_FRONT_RIGHT && zone == ZONE_FRONT_LEFT) ||
                                 (c.zone == ZONE_REAR_LEFT && zone == ZONE_REAR_RIGHT) || (c.zone == ZONE_REAR_RIGHT && zone == ZONE_REAR_LEFT);
            const int32_t expected = zone == c.zone ? 321 : partner ? 160 : 0;  // 320 combined into a fresh zone
            EXPECT_EQ(Cars[PLAYER_CAR].damageZones[zone], expected) << c.x << "," << c.z << " zone " << zone;
        }
    }
}

TEST_F(DamageTest, TheZoneFollowsTheCarsHeading) {
    // Turned to face +x, a blow from +x is a front hit and one from -z lands on its +x side.
    Cars[PLAYER_CAR].heading = 1024;
    SyncCarBody(&Cars[PLAYER_CAR], 1);
    const int32_t ahead[3] = {2000, 0, 0}, left[3] = {0, 0, -300};
    DamageCarFromCar(&Cars[PLAYER_CAR], ahead, 65536);
    EXPECT_EQ(Cars[PLAYER_CAR].damageZones[ZONE_FRONT_LEFT], 321);
    DamageCarFromCar(&Cars[PLAYER_CAR], left, 65536);
    EXPECT_EQ(Cars[PLAYER_CAR].damageZones[ZONE_MIDDLE_RIGHT], 321);
}

TEST_F(DamageTest, ZonesCombineTowardFullAndSpreadAlongTheirEnd) {
    CAR_STATE* car = &Cars[PLAYER_CAR];
    CombineDamageZone(car, ZONE_MIDDLE_LEFT, 2048);
    EXPECT_EQ(car->damageZones[ZONE_MIDDLE_LEFT], 2048);
    CombineDamageZone(car, ZONE_MIDDLE_LEFT, 2048);
    EXPECT_EQ(car->damageZones[ZONE_MIDDLE_LEFT], 3072);
    for (int zone = 0; zone < 6; zone++)
        if (zone != ZONE_MIDDLE_LEFT) {
            EXPECT_EQ(car->damageZones[zone], 0) << zone;
        }

    CombineDamageZone(car, ZONE_FRONT_RIGHT, 3000);
    EXPECT_EQ(car->damageZones[ZONE_FRONT_RIGHT], 3000);
    EXPECT_EQ(car->damageZones[ZONE_FRONT_LEFT], 1500);
    // A spread never lowers the neighbour.
    car->damageZones[ZONE_REAR_LEFT] = 4000;
    CombineDamageZone(car, ZONE_REAR_RIGHT, 1000);
    EXPECT_EQ(car->damageZones[ZONE_REAR_LEFT], 4000);

    // An amount past full (the hard missions' formula has no cap) stops at full.
    CombineDamageZone(car, ZONE_MIDDLE_RIGHT, 100000);
    EXPECT_EQ(car->damageZones[ZONE_MIDDLE_RIGHT], ZONE_FULL);
}

TEST_F(DamageTest, HardMissionBlowsNeverPushAZonePastFull) {
    MissionNumber = 346;
    const int32_t side[3] = {300, 0, 0};
    ASSERT_EQ(DamageCarFromCar(&Cars[1], side, 2000000000), 1);
    EXPECT_EQ(Cars[1].damageZones[ZONE_MIDDLE_RIGHT], ZONE_FULL);
}

TEST_F(DamageTest, CheatsAndTrainingSpareTheCars) {
    const int32_t front[3] = {0, 0, 2000};
    struct SPARE_CASE {
        const char* name;
        int invincible, maxFelony, training, car, model, damaged;
    } cases[] = {
        {"invincible player", 1, 0, 0, PLAYER_CAR, 0, 0},
        {"invincible spares only the player", 1, 0, 0, 1, 0, 1},
        {"training", 0, 0, 1, 1, 0, 0},
        {"police under max felony", 0, 1, 0, 1, 1, 0},
        {"civilian under max felony", 0, 1, 0, 1, 3, 1},
    };
    for (const SPARE_CASE& c : cases) {
        SetUp();
        OptionToggles.CheatInvincible = c.invincible;
        OptionToggles.CheatMaxFelony = c.maxFelony;
        TrainingGame = c.training;
        Cars[c.car].model = uint8_t(c.model);
        EXPECT_EQ(DamageCarFromCar(&Cars[c.car], front, 65536), c.damaged) << c.name;
        EXPECT_EQ(Cars[c.car].totalDamage != 0, c.damaged == 1) << c.name;
    }
    TrainingGame = 0;
}

TEST_F(DamageTest, SmashScoringCountsTheDamageDealtToOtherCars) {
    SmashScoringOn = 1;
    CarnageScore = 0;
    // Each hit scores 100 a whole 120 of the damage it added, and the sum starts again.
    CombineDamageZone(&Cars[1], ZONE_MIDDLE_LEFT, 2048);
    EXPECT_EQ(CarnageScore, 2048 / 120 * 100);
    EXPECT_EQ(AccumulatedDamage, 0);
    CombineDamageZone(&Cars[1], ZONE_MIDDLE_LEFT, 2048);
    EXPECT_EQ(CarnageScore, 1700 + (3072 - 2048) / 120 * 100);  // the old value taken back, the new one added
    CombineDamageZone(&Cars[PLAYER_CAR], ZONE_MIDDLE_LEFT, 2048);
    EXPECT_EQ(CarnageScore, 2500);  // the player's own damage is not scored
}

TEST_F(DamageTest, ObjectHitsDealAThirdOfAHundredthAndHalfOfItToTheTotal) {
    GROUND_RECT rect{};
    rect.centre[0] = Cars[PLAYER_CAR].physicsPosition[0];
    rect.centre[1] = Cars[PLAYER_CAR].physicsPosition[2];
    const int32_t front[3] = {rect.centre[0] + 100, 0, rect.centre[1] + 2000};
    DamageCarFromObject(&Cars[PLAYER_CAR], &rect, front, 40959);
    EXPECT_EQ(Cars[PLAYER_CAR].totalDamage, 0);
    DamageCarFromObject(&Cars[PLAYER_CAR], &rect, front, 300000);
    EXPECT_EQ(Cars[PLAYER_CAR].damageZones[ZONE_FRONT_RIGHT], 1001);
    EXPECT_EQ(Cars[PLAYER_CAR].totalDamage, 500);
    DamageCarFromObject(&Cars[PLAYER_CAR], &rect, front, 2000000000);
    EXPECT_EQ(Cars[PLAYER_CAR].totalDamage, 500 + 1024);  // the amount stops at 2048
}

}  // namespace
