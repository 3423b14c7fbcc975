// The traffic rules on a hand-built junction: which exits a lane may take, the speed control's
// braking and the light and give-way answers, the pool's slot stack, collisions and the
// head-on test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "car_harness.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "vehicles/cops.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"
#include "world/roadbits.h"

namespace {

// Junction 0 (or 1) with a road on each arm: road k leaves in direction k. The car comes along
// road 2 toward +z (direction 0), so arm 0 is straight on, arm 1 right, arm 3 left.
class TrafficRulesTest : public testing::Test {
protected:
    // The roads and junctions are cleared first, so an arm is open, unlit and two-way unless a
    // test says otherwise. Slot 0 is then filled in by hand as the one car under test.
    void SetUp() override {
        ResetCarWorld();
        MaxTrafficCars = 64;
        MaxCops = 0;
        CurrentCity = 0;
        SeedRandom(12345, 678);
        InitTraffic();
        std::memset(Roads, 0, sizeof Roads);
        std::memset(Junctions, 0, sizeof Junctions);
        std::memset(RoadLanes, 0, sizeof RoadLanes);
        RoadCount = 4;
        JunctionCount = 2;
        // Road number, arm number and direction all coincide, so an exit of 3 means arm 3, road 3
        // and a left turn for this car.
        for (int j = 0; j < 2; j++)
            for (int arm = 0; arm < 4; arm++) Junctions[j].arms[arm].road = int16_t(arm);
        for (int r = 0; r < 4; r++) {
            Roads[r].length = 20;
            for (int d = 0; d < 4; d++) RoadLanes[r].count[d] = 1;
        }
        // Slot 0 was not taken through AllocTrafficSlot, so the count is set to match; freeing the
        // car then brings it to 0.
        TrafficSlotsInUse = 1;
        TRAFFIC_SLOT& s = TrafficSlots[0];
        s.control = CONTROL_DRIVING;
        s.road = 2;
        s.direction = 0;
        s.lane = 0;
        s.junctionAhead = 0;
        s.targetX = s.targetZ = NO_LANE_TARGET;
        RoadQuery = {};
        RoadQuery.junctionAhead = 0;
    }

    // Every exit the choice can come to over many draws.
    static std::set<int32_t> ExitsChosen() {
        // The result is a sample of the random choice, compared as an exact set: a forbidden exit
        // fails the test, and so does an allowed one that never turns up. The fixed seed in SetUp
        // makes the draws repeatable.
        std::set<int32_t> exits;
        for (int i = 0; i < 400; i++) {
            TrafficSlots[0].control = CONTROL_DRIVING;
            EXPECT_EQ(ChooseJunctionExit(0), 1);
            exits.insert(TrafficSlots[0].exit);
        }
        return exits;
    }
};

TEST_F(TrafficRulesTest, TheLaneDecidesWhichArmsTheCarMayTake) {
    struct CASE {
        const char* name;
        int lanes, lane, aheadLanes;
        std::set<int32_t> exits;
    };
    const CASE cases[] = {
        {"one lane: straight, right and left, no U-turn", 1, 0, 1, {0, 1, 3}},
        {"kerb lane of three: straight or right", 3, 0, 3, {0, 1}},
        {"last lane of three: straight or left", 3, 2, 3, {0, 3}},
        {"middle lane of three: straight on only", 3, 1, 3, {0}},
        {"middle lane, the road beyond too narrow: any open arm", 3, 1, 1, {0, 1, 3}},
    };
    for (const CASE& c : cases) {
        // Road 2 is the one the car is on and road 0 the one straight ahead, both counted in
        // direction 0. The last case differs from the one before only in the road ahead: with one
        // lane there instead of three, the middle lane may also turn.
        RoadLanes[2].count[0] = uint8_t(c.lanes);
        RoadLanes[0].count[0] = uint8_t(c.aheadLanes);
        TrafficSlots[0].lane = uint8_t(c.lane);
        EXPECT_EQ(ExitsChosen(), c.exits) << c.name;
    }
}

TEST_F(TrafficRulesTest, ClosedArmsAndOneWayRoadsTowardTheJunctionAreNeverTaken) {
    // An exit code of 0x02 closes the arm, here the right turn.
    Junctions[0].arms[1].exitCode = 0x02;
    // The top bit marks the road as one-way and the low bits give its direction. With arms 1 and 3
    // ruled out and arm 2 the car's own road, only straight on is left.
    Roads[3].oneWay = 0x80 | 1;  // runs +x, toward the junction from the -x arm
    EXPECT_EQ(ExitsChosen(), std::set<int32_t>{0});
    EXPECT_NE(TrafficSlots[0].manoeuvre & MANOEUVRE_ONE_EXIT, 0);
    EXPECT_EQ(TrafficSlots[0].turn, 0);
}

TEST_F(TrafficRulesTest, ALeftTurnAmongThreeExitsIsReplacedByTheJunctionsParity) {
    // Arm 3 left, arm 0 straight on, arm 1 right; arm 2 is the car's own road.
    for (int junction : {0, 1}) {
        // The choice takes its junction from RoadQuery; the slot's own junctionAhead stays 0 for
        // both rounds.
        RoadQuery.junctionAhead = int16_t(junction);
        bool left = false;
        for (int i = 0; i < 300; i++) {
            ASSERT_EQ(ChooseJunctionExit(0), 1);
            // turn is -1 for left, 0 for straight on and 1 for right. One left turn in 300 draws
            // is enough to set the flag.
            left |= TrafficSlots[0].turn == -1;
        }
        // Odd junctions avoid arms 2 and 3, so the left turn onto arm 3 never stays.
        EXPECT_EQ(left, junction == 0) << junction;
    }
}

TEST_F(TrafficRulesTest, NoJunctionAheadOrNoExitRemovesTheCar) {
    // Both -1 and 0x3fff count as no junction. Junction 0 comes last because its round closes all
    // four arms and nothing opens them again.
    for (int16_t junction : {int16_t(-1), int16_t(0x3fff), int16_t(0)}) {
        TrafficSlotsInUse = 1;
        // The previous round freed the slot, so the count, the stack entry and the control are put
        // back to a pool with slot 0 in use.
        TrafficSlotStack[0] = 0;
        TrafficSlots[0].control = CONTROL_DRIVING;
        RoadQuery.junctionAhead = junction;
        if (junction == 0)
            for (auto& arm : Junctions[0].arms) arm.exitCode = 0x02;
        EXPECT_EQ(ChooseJunctionExit(0), 0) << junction;
        EXPECT_EQ(TrafficSlots[0].control, CONTROL_FREE) << junction;
        EXPECT_EQ(TrafficSlotsInUse, 0) << junction;
    }
}

TEST_F(TrafficRulesTest, BrakingStartsGentlyAndAcceleratingNeedsFourWheelsDown) {
    struct CASE {
        const char* name;
        int32_t speed, target, wheels, brakeTicksBefore, force;
    };
    // The forces are the clamped speed error times a fixed factor, cut to a whole number. Braking
    // uses 109.375 per unit: -8 gives -875, -32 gives -3500, and -10 gives -1093.75, kept as
    // -1093. Accelerating uses 78.125 per unit: 32 gives 2500, and 10 gives 781.25, kept as 781.
    const CASE cases[] = {
        {"first braking tick uses -8", 200, 0, 4, 0, -875},
        {"second braking tick the full error, at most -32", 200, 0, 4, 1, -3500},
        {"a small error from the second tick", 110, 100, 4, 1, -1093},
        {"accelerating, at most 32", 0, 130, 4, 0, 2500},
        {"a small speed-up", 120, 130, 4, 0, 781},
        {"three wheels down: no force", 0, 130, 3, 0, 0},
    };
    for (const CASE& c : cases) {
        TRAFFIC_SLOT& s = TrafficSlots[0];
        s.cleared = 1;  // keeps the target speed
        s.turn = 0;
        s.entryCode = 0;
        s.junctionDistance = 20000;
        s.blocked = 0;
        s.targetSpeed = c.target;
        s.speed = c.speed;
        // This count tells the first braking tick from later ones, so each case sets it instead of
        // inheriting what the last call left.
        s.brakeTicks = uint8_t(c.brakeTicksBefore);
        TickCounter = 1;  // not this slot's look-ahead tick
        CAR_STATE* car = &TrafficCars[0];
        car->wheelsDown = c.wheels;
        ControlTrafficSpeed(0, car);
        EXPECT_EQ(car->driveForce, c.force) << c.name;
    }
}

TEST_F(TrafficRulesTest, ARedLightStopsTheCarAtTheJunctionAndSlowsItBefore) {
    struct CASE {
        int32_t distance, target;
    };
    // From 650 on the light caps the cruise speed, which itself falls near the junction.
    const CASE cases[] = {{649, 0}, {650, 650 / 24}, {3000, 90}};
    for (const CASE& c : cases) {
        TRAFFIC_SLOT& s = TrafficSlots[0];
        s.cleared = 0;
        s.turn = 0;
        // Entry code 4 puts the car under the light, and phase 1 is red for it; the next test
        // reads the same code as green in phase 3.
        s.entryCode = 4;
        s.junctionDistance = c.distance;
        s.speed = 100;
        s.manoeuvre = 0;
        s.lane = 3;
        TrafficLightPhase[0] = 1;
        TickCounter = 1;
        TrafficCars[0].wheelsDown = 4;
        ControlTrafficSpeed(0, &TrafficCars[0]);
        EXPECT_EQ(s.targetSpeed, c.target) << c.distance;
        // A red light must not clear the car, since a cleared car keeps its target speed and would
        // drive on.
        EXPECT_EQ(s.cleared, 0) << c.distance;
    }
}

TEST_F(TrafficRulesTest, ACarClearedStraightOnKeepsGoingWhenTheLightTurnsRed) {
    TRAFFIC_SLOT& s = TrafficSlots[0];
    s.entryCode = 4;
    s.turn = 0;
    TrafficLightPhase[0] = 3;
    EXPECT_EQ(GetLightState(0), 3);
    s.cleared = 1;
    TrafficLightPhase[0] = 1;
    // The answers are 3 for green, 2 for stop, 1 for give way and 0 for nothing to obey. A car
    // cleared while the light was green gets 0 on red, so it does not stop halfway across.
    EXPECT_EQ(GetLightState(0), 0);
    s.cleared = 0;
    EXPECT_EQ(GetLightState(0), 2);
    s.turn = 1;
    EXPECT_EQ(GetLightState(0), 1) << "a right turn gives way";
    Junctions[0].twoArms = 1;
    EXPECT_EQ(GetLightState(0), 0) << "a bend has no light";
}

TEST_F(TrafficRulesTest, SlotsComeOnlyFromTheUsedPartOfThePoolAndAreNeverGivenTwice) {
    InitTraffic();
    // The limit drops from 64 only after InitTraffic has run, so it is AllocTrafficSlot that must
    // respect it.
    MaxTrafficCars = 16;
    std::set<int32_t> taken;
    for (int i = 0; i < 20; i++) {
        const int32_t slot = AllocTrafficSlot();
        if (slot < 0) break;
        taken.insert(slot);
        TrafficSlots[slot].control = CONTROL_PARKED;
    }
    EXPECT_EQ(taken.size(), 16u);
    // Sixteen different slots with 15 as the highest means exactly slots 0 to 15.
    EXPECT_EQ(*taken.rbegin(), 15);
    FreeTrafficSlot(5);
    FreeTrafficSlot(5);  // a second release of the same slot changes nothing
    EXPECT_EQ(TrafficSlotsInUse, 15);
    EXPECT_EQ(AllocTrafficSlot(), 5);
    // Had the second release put slot 5 on the stack again, this call would hand it out twice.
    EXPECT_EQ(AllocTrafficSlot(), -1);
}

TEST_F(TrafficRulesTest, CollisionsMarkTrafficCarsHitAsTheCarsInvolvedDecide) {
    struct CASE {
        const char* name;
        int32_t first, second;
        uint8_t firstHitBefore;
        uint8_t firstHit, secondHit;
    };
    // Cars are numbered one above their slot, so car 2 is TrafficSlots[1], and the player has no
    // slot to mark. A hit spreads from the player or from a car already hit, but not between two
    // unhit cars.
    const CASE cases[] = {
        {"the player hits a traffic car", PLAYER_CAR, 2, 0, 0, 1},
        {"a traffic car hits the player", 2, PLAYER_CAR, 0, 1, 0},
        {"two civilians driving and unhit", 1, 2, 0, 0, 0},
        {"a hit car passes it on", 1, 2, 1, 1, 1},
    };
    for (const CASE& c : cases) {
        // Each case starts with all cars moving and unhit, as a mark left by an earlier collision
        // would itself be passed on.
        for (auto& s : TrafficSlots) s.hit = 0, s.moving = 1, s.alarm = 0;
        if (c.first >= 1) TrafficSlots[c.first - 1].hit = c.firstHitBefore;
        OnCarCollision(c.first, c.second, 100);
        if (c.first >= 1) EXPECT_EQ(TrafficSlots[c.first - 1].hit, c.firstHit) << c.name;
        if (c.second >= 1) EXPECT_EQ(TrafficSlots[c.second - 1].hit, c.secondHit) << c.name;
        if (c.second >= 1 && c.secondHit) EXPECT_EQ(TrafficSlots[c.second - 1].moving, 0) << c.name;
    }
}

TEST_F(TrafficRulesTest, OnlyAPlayerComingHeadOnMakesACarHonk) {
    struct CASE {
        const char* name;
        int32_t playerHeading, carHeading, carX, carZ;
        int expected;
    };
    // Opposite headings differ by 2048, half a turn. That alone is not enough: the car must also
    // be ahead of the player, near (3000 passes, 6000 does not) and roughly in line. The last case
    // repeats the first a quarter turn round, so the test cannot depend on the z axis.
    const CASE cases[] = {
        {"face to face, 3000 apart", 0, 2048, 0, 3000, 1},
        {"the same way", 0, 0, 0, 3000, 0},
        {"face to face but behind the player", 0, 2048, 0, -3000, 0},
        {"face to face, too far", 0, 2048, 0, 6000, 0},
        {"face to face, well off to the side", 0, 2048, 4000, 3000, 0},
        {"face to face along x", 1024, 3072, 3000, 0, 1},
    };
    for (const CASE& c : cases) {
        Cars[PLAYER_CAR].position[0] = Cars[PLAYER_CAR].position[2] = 0;
        Cars[PLAYER_CAR].heading = c.playerHeading;
        CAR_STATE car{};
        car.heading = c.carHeading;
        car.position[0] = c.carX;
        car.position[2] = c.carZ;
        EXPECT_EQ(IsPlayerHeadOn(&car), c.expected) << c.name;
    }
}

TEST_F(TrafficRulesTest, TheCarFootprintIs360By900TurnedToTheHeading) {
    struct CASE {
        int entry;
        CAR_CORNER first;
    };
    // The first corner: half width to the left, half length ahead.
    const CASE cases[] = {{0, {-180, 450}}, {256, {-450, -180}}, {512, {180, -450}}};
    // The table covers a full turn in 1024 entries, so 256 is a quarter turn and 512 a half turn,
    // which flips both signs.
    for (const CASE& c : cases) {
        EXPECT_NEAR(CarCornerTable[c.entry][0].x, c.first.x, 1) << c.entry;
        EXPECT_NEAR(CarCornerTable[c.entry][0].z, c.first.z, 1) << c.entry;
    }
    // A step of 37 also visits angles between the quarter turns, where rounding to whole units
    // shows.
    for (int entry = 0; entry < 1024; entry += 37) {
        const CAR_CORNER* k = CarCornerTable[entry];
        // Corners 0 and 3 are diagonal opposites, so the corners are not stored in order around
        // the car. Their distance must stay near 969 at every angle.
        const double diagonal = std::hypot(double(k[0].x - k[3].x), double(k[0].z - k[3].z));
        EXPECT_NEAR(diagonal, std::hypot(360.0, 900.0), 3.0) << entry;
    }
}

}  // namespace

namespace {

TEST_F(TrafficRulesTest, ThePlayerRunsARedLightOnlyAgainstAPhaseOneLightAndNotTurningRight) {
    Junctions[0].lights = 1;
    // Each road meets junction 0 at one end and nothing at the other, so junction 0 is the only
    // one two roads can share.
    for (int r = 0; r < 4; r++) Roads[r].junctions[0] = 0, Roads[r].junctions[1] = -1;
    struct CASE {
        const char* name;
        int16_t from;
        int32_t to;
        uint8_t phase;
        int32_t timer;
        int ran;
    };
    // The player's turns follow the same layout: from road 2, road 0 is straight on, 1 right and 3
    // left. The timer runs down, so 295 lies just after the change of phase, while 100 is well
    // into it.
    const CASE cases[] = {
        {"straight across on red", 2, 0, 1, 100, 1},
        {"in the phase's first five ticks", 2, 0, 1, 295, 0},
        {"on green", 2, 0, 3, 100, 0},
        {"turning right on red", 2, 1, 1, 100, 0},
        {"turning left on red", 2, 3, 1, 100, 1},
        {"no road seen before", -1, 0, 1, 100, 0},
        {"still on the same road", 2, 2, 1, 100, 0},
    };
    for (const CASE& c : cases) {
        RedLightRoad = c.from;
        TrafficLightPhase[0] = c.phase;
        TrafficLightTimer = c.timer;
        EXPECT_EQ(PlayerRanRedLight(c.to), c.ran) << c.name;
    }
    // This repeats the first case, which did count as running the light, with only the junction's
    // lights taken away.
    Junctions[0].lights = 0;
    RedLightRoad = 2;
    TrafficLightPhase[0] = 1;
    TrafficLightTimer = 100;
    EXPECT_EQ(PlayerRanRedLight(0), 0) << "a junction without lights";
}

}  // namespace
