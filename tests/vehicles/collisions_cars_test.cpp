// Two cars driven into each other through the real tick: the contact found in the integrator's
// stages pushes them apart and wears down the zones that were struck.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "car_harness.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "vehicles/collisions.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/dynamics.h"
#include "vehicles/roadusers.h"
#include "vehicles/skids.h"

namespace {

constexpr int OTHER_CAR = 1;

// Every queued car takes the full step while a chase plays back, which lets two cars meet
// without the traffic slots.
void ResetTwoCarWorld() {
    ResetCarWorld();
    ChasePlayback = 1;
    DamageScale = 100;
    MissionNumber = 0;
    HeavyImpactCount = 0;
}

void TwoCarTick(uint32_t playerPad, uint32_t otherPad) {
    DynamicsQueueCount = 0;
    ApplyCarControls(PLAYER_CAR, playerPad);
    QueueCarDynamics(&Cars[PLAYER_CAR], 1);
    ApplyCarControls(OTHER_CAR, otherPad);
    QueueCarDynamics(&Cars[OTHER_CAR], 1);
    UpdatePlayerTyres(PLAYER_CAR);
    StepCarPhysics();
    CheckCarUpright();
    TickCounter++;
}

struct MEETING {
    const char* name;
    int32_t otherX, otherZ, otherHeading;
    uint32_t otherPad;
    std::vector<int> playerZones;  // zones that may take damage, the others stay whole
    std::vector<int> otherZones;
};

int64_t Distance2(const CAR_STATE& a, const CAR_STATE& b) {
    const int64_t dx = a.position[0] - b.position[0], dz = a.position[2] - b.position[2];
    return dx * dx + dz * dz;
}

bool Contains(const std::vector<int32_t>& zones, int32_t zone) {
    for (int z : zones)
        if (z == zone) return true;
    return false;
}

class CarMeetingTest : public ::testing::TestWithParam<MEETING> {};

TEST_P(CarMeetingTest, TheCarsPartAndTheStruckZonesTakeTheDamage) {
    const MEETING& m = GetParam();
    ResetTwoCarWorld();
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    PlaceCar(OTHER_CAR, m.otherX, m.otherZ, m.otherHeading);
    int firstHit = -1;
    int64_t closest = INT64_MAX;
    for (int t = 0; t < 200; t++) {
        TwoCarTick(PAD_ACCELERATE, m.otherPad);
        closest = std::min(closest, Distance2(Cars[PLAYER_CAR], Cars[OTHER_CAR]));
        if (firstHit < 0 && (Cars[PLAYER_CAR].totalDamage || Cars[OTHER_CAR].totalDamage)) firstHit = t;
        // Before the hit the player drives on; from it on it stops driving into the other car.
        if (firstHit >= 0) break;
    }
    ASSERT_GE(firstHit, 0) << m.name << ": the cars never met";
    // The first blow lands on the struck zones alone; the cars may touch again as they spin.
    const CAR_STATE playerAtHit = Cars[PLAYER_CAR], otherAtHit = Cars[OTHER_CAR];
    const int32_t playerSpeedAtHit = Cars[PLAYER_CAR].body.vel[2];
    for (int t = 0; t < 60; t++) TwoCarTick(0, 0);
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const CAR_STATE& other = Cars[OTHER_CAR];
    // They came apart: farther than at their closest and no longer closing along z.
    EXPECT_GT(Distance2(player, other), closest) << m.name;
    EXPECT_LT(player.body.vel[2], playerSpeedAtHit / 2) << m.name;
    EXPECT_GT(player.totalDamage, 0) << m.name;
    EXPECT_GT(other.totalDamage, 0) << m.name;
    // Both hit cars went to the dent queue (by traffic slot, -1 the player).
    std::vector<int32_t> queued(DentQueue, DentQueue + DentQueueCount);
    EXPECT_TRUE(Contains(queued, -1)) << m.name;
    EXPECT_TRUE(Contains(queued, OTHER_CAR - 1)) << m.name;
    for (int zone = 0; zone < 6; zone++) {
        if (!Contains(m.playerZones, zone)) {
            EXPECT_EQ(playerAtHit.damageZones[zone], 0) << m.name << " player zone " << zone;
        }
        if (!Contains(m.otherZones, zone)) {
            EXPECT_EQ(otherAtHit.damageZones[zone], 0) << m.name << " other zone " << zone;
        }
    }
    int32_t playerSum = 0, otherSum = 0;
    for (int zone : m.playerZones) playerSum += playerAtHit.damageZones[zone];
    for (int zone : m.otherZones) otherSum += otherAtHit.damageZones[zone];
    EXPECT_GT(playerSum, 0) << m.name;
    EXPECT_GT(otherSum, 0) << m.name;
}

INSTANTIATE_TEST_SUITE_P(
    Meetings, CarMeetingTest,
    ::testing::Values(
        MEETING{"head-on", 0, 9000, 2048, PAD_ACCELERATE, {ZONE_FRONT_LEFT, ZONE_FRONT_RIGHT}, {ZONE_FRONT_LEFT, ZONE_FRONT_RIGHT}},
        MEETING{"side-on", 0, 9000, 1024, 0, {ZONE_FRONT_LEFT, ZONE_FRONT_RIGHT}, {ZONE_MIDDLE_RIGHT}},
        MEETING{"side-on from the other side", 0, 9000, 3072, 0, {ZONE_FRONT_LEFT, ZONE_FRONT_RIGHT}, {ZONE_MIDDLE_LEFT}},
        MEETING{"rear-end", 0, 9000, 0, 0, {ZONE_FRONT_LEFT, ZONE_FRONT_RIGHT}, {ZONE_REAR_LEFT, ZONE_REAR_RIGHT}}),
    [](const ::testing::TestParamInfo<MEETING>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

void RunHeadOn(int ticks) {
    ResetTwoCarWorld();
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    PlaceCar(OTHER_CAR, 200, 9000, 2048);
    for (int t = 0; t < ticks; t++) TwoCarTick(PAD_ACCELERATE | (t > 80 ? PAD_STEER_LEFT : 0), PAD_ACCELERATE);
}

TEST(CarContactTest, TheSamePadsGiveTheSameCarsByteForByte) {
    RunHeadOn(150);
    std::vector<uint8_t> first(sizeof Cars);
    std::memcpy(first.data(), Cars, sizeof Cars);
    ASSERT_GT(Cars[PLAYER_CAR].totalDamage, 0);
    RunHeadOn(150);
    EXPECT_EQ(std::memcmp(first.data(), Cars, sizeof Cars), 0);
}

TEST(CarContactTest, CarsApartByMoreThan1200OnAnAxisAreNotTested) {
    ResetTwoCarWorld();
    CAR_STATE* a = PlaceCar(PLAYER_CAR, 0, 0, 0);
    CAR_STATE* b = PlaceCar(OTHER_CAR, 0, 0, 0);
    for (int32_t gap : {1200, 1201}) {
        // Long enough boxes to touch at either gap.
        CarCosmetics[0].halfLength = 700;
        b->physicsPosition[2] = a->physicsPosition[2] + gap;
        b->body.vel[2] = -400000;
        BODY_STATE rateA{}, rateB{};
        RespondCarContact(b, &b->body, &rateB, a, &a->body, &rateA, 0);
        const bool pushed = rateB.vel[2] != 0 || rateA.vel[2] != 0;
        EXPECT_EQ(pushed, gap == 1200) << gap;
    }
}

TEST(CarContactTest, AContactThatIsNotClosingPushesButDoesNoDamage) {
    ResetTwoCarWorld();
    CAR_STATE* a = PlaceCar(PLAYER_CAR, 0, 0, 0);
    CAR_STATE* b = PlaceCar(OTHER_CAR, 0, 0, 0);
    b->physicsPosition[2] = a->physicsPosition[2] + 2 * CarCosmetics[0].halfLength - 40;
    b->body.vel[2] = 400000;  // moving away
    BODY_STATE rateA{}, rateB{};
    RespondCarContact(b, &b->body, &rateB, a, &a->body, &rateA, 0);
    EXPECT_GT(rateB.vel[2], 0);
    EXPECT_LT(rateA.vel[2], 0);
    EXPECT_EQ(a->totalDamage, 0);
    EXPECT_EQ(b->totalDamage, 0);
}

TEST(CarContactTest, RammingAnUntouchableCarCountsOneHeavyHitEvery50Ticks) {
    ResetTwoCarWorld();
    OptionToggles.CheatNoCrashDamage = 1;
    CAR_STATE* a = PlaceCar(PLAYER_CAR, 0, 0, 0);
    CAR_STATE* lead = PlaceCar(LEAD_CAR, 0, 0, 0);
    lead->physicsPosition[2] = a->physicsPosition[2] + 2 * CarCosmetics[0].halfLength - 40;
    HeavyImpactCooldown = 0;
    struct RAM {
        int32_t speed;
        int32_t cooldown;
        int32_t count;
    };
    // The lead car queued after the player: A is the lead car, B the player under the cheat.
    for (const RAM& ram : {RAM{100000, 0, 0}, RAM{-4000000, 50, 1}, RAM{-4000000, 50, 1}}) {
        lead->body.vel[2] = ram.speed;
        BODY_STATE rateA{}, rateB{};
        RespondCarContact(lead, &lead->body, &rateB, a, &a->body, &rateA, 0);
        EXPECT_EQ(HeavyImpactCooldown, ram.cooldown);
        EXPECT_EQ(HeavyImpactCount, ram.count);
        // Neither car moves the other: both are immovable here.
        EXPECT_EQ(rateA.vel[2], 0);
        EXPECT_EQ(rateB.vel[2], 0);
    }
    EXPECT_EQ(a->totalDamage, 0);
}

TEST(CarContactTest, CopsAndTheHeavyModelTakeTheirShareOfThePush) {
    struct SHARE_CASE {
        const char* name;
        uint8_t aModel, bModel;
        uint32_t difficulty;
        int32_t numerator, denominator;  // of car A's push against the plain one
    } cases[] = {
        {"plain", 3, 3, 0, 1, 1},
        {"heavy model", 6, 3, 0, 2, 3},
        {"heavy on heavy", 6, 6, 0, 1, 1},
    };
    int32_t plain = 0;
    for (const SHARE_CASE& c : cases) {
        ResetTwoCarWorld();
        CopDifficulty = c.difficulty;
        CAR_STATE* b = PlaceCar(2, 0, 0, 0);
        CAR_STATE* a = PlaceCar(3, 0, 0, 0);
        a->physicsPosition[2] = b->physicsPosition[2] + 2 * CarCosmetics[0].halfLength - 40;
        a->model = c.aModel;
        b->model = c.bModel;
        a->body.vel[2] = -400000;
        BODY_STATE rateA{}, rateB{};
        RespondCarContact(a, &a->body, &rateA, b, &b->body, &rateB, 1);
        if (plain == 0) plain = rateA.vel[2];
        ASSERT_NE(plain, 0);
        EXPECT_EQ(rateA.vel[2], SaturateInt32(int64_t(plain) * c.numerator / c.denominator)) << c.name;
    }
    CopDifficulty = 0;
}

TEST(CarContactTest, AHarderCopPushesCiviliansLess) {
    int32_t pushes[3] = {};
    for (uint32_t difficulty = 0; difficulty < 3; difficulty++) {
        ResetTwoCarWorld();
        CopDifficulty = difficulty;
        CAR_STATE* b = PlaceCar(2, 0, 0, 0);
        CAR_STATE* a = PlaceCar(3, 0, 0, 0);
        // The cop's box is a tenth shorter against a civilian.
        a->physicsPosition[2] = b->physicsPosition[2] + CarCosmetics[0].halfLength * 19 / 10 - 100;
        a->copDriving = 1;
        a->body.vel[2] = -400000;
        BODY_STATE rateA{}, rateB{};
        RespondCarContact(a, &a->body, &rateA, b, &b->body, &rateB, 1);
        pushes[difficulty] = rateA.vel[2];
        // The civilian it hit takes the whole push.
        EXPECT_NE(rateB.vel[2], 0);
    }
    CopDifficulty = 0;
    ASSERT_NE(pushes[0], 0);
    // (7 - difficulty) eighths of the same impulse.
    EXPECT_NEAR(double(pushes[1]) / pushes[0], 6.0 / 7.0, 0.001);
    EXPECT_NEAR(double(pushes[2]) / pushes[0], 5.0 / 7.0, 0.001);
}

}  // namespace
