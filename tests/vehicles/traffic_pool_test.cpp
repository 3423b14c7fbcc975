// The traffic pool off the road grid: mission-script cars and their queries, frozen parked
// cars, and the cars left alone during a chase.
#include <gtest/gtest.h>

#include <cstring>

#include "car_harness.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "vehicles/cops.h"
#include "vehicles/roadusers.h"
#include "vehicles/script_cars.h"
#include "vehicles/traffic.h"

namespace {

// Every test starts from an emptied pool of 16 slots with spawning switched off, so the cars in it
// are those the test creates itself. Tests place cars by hand, call TrafficTick to run one update,
// then ask IsQueued whether that update handed a given car on to be simulated.
class TrafficPoolTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        SeedRandom(99, 7);
        MaxTrafficCars = 16;
        MaxCops = 0;
        ActiveCopCount = 0;
        ChaseRecording = 0;
        InitTraffic();
        SpawnRingCount = 0;  // nothing spawns by itself
        ChaseContact = LeadCarLost = ChaseStreamEnded = 0;
    }
    // SetUp does not clear ChasePlayback, so it is cleared here; this also runs when an ASSERT
    // ends the chase test early, and later tests do not start in playback.
    void TearDown() override { ChasePlayback = 0; }

    // The queue holds pointers to cars, so the match is by address. The answer covers the last
    // tick only, because TrafficTick empties the queue first.
    static bool IsQueued(int32_t slot) {
        for (int i = 0; i < DynamicsQueueCount; i++)
            if (DynamicsQueue[i] == &TrafficCars[slot]) return true;
        return false;
    }
    // The queue count goes back to zero before the update, otherwise cars queued by earlier ticks
    // would still be found. The tick counter moves on only after the update.
    static void TrafficTick() {
        DynamicsQueueCount = 0;
        UpdateTraffic();
        TickCounter++;
    }
};

TEST_F(TrafficPoolTest, AScriptCarInAFullPoolReplacesTheCarWithTheLargestXPlusZ) {
    for (int i = 0; i < 16; i++) {
        // Car i has x + z = 500 * i, at most 7500 for car 15, while car 9 has 32000. The car to be
        // replaced is thus neither the first nor the last one created.
        const int32_t x = (i == 9) ? 30000 : 1000 * i, z = (i == 9) ? 2000 : -500 * i;
        ASSERT_GE(CreateCarAt(x, z, 0, 0), 0) << i;
    }
    // The pool has to be full here, or the script car could take a free slot and nothing would be
    // replaced.
    ASSERT_EQ(AllocTrafficSlot(), -1);
    // The slot stores the script's id plus one, so id 3 is found below as scriptId 4. Zero is then
    // left to mean a car that no script owns.
    CreateScriptCar(3, 4, 2, 1024, 500, 600);
    int found = -1;
    for (int i = 0; i < 16; i++)
        if (TrafficSlots[i].scriptId == 4) found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(TrafficCars[found].position[0], 500);
    EXPECT_EQ(TrafficCars[found].position[2], 600);
    EXPECT_EQ(TrafficCars[found].heading, 1024);
    EXPECT_EQ(TrafficSlots[found].livery, 6);
    EXPECT_EQ(TrafficSlots[found].control, CONTROL_PARKED);
    // The car at (30000, 2000) has gone; the others stay.
    for (int i = 0; i < 16; i++)
        if (i != found) {
            EXPECT_NE(TrafficCars[i].position[0], 30000) << i;
        }
    // The count stays at 16 because the new car takes over a slot instead of adding one.
    EXPECT_EQ(TrafficSlotsInUse, 16);
}

TEST_F(TrafficPoolTest, ScriptCarQueriesFindTheCarByItsId) {
    Cars[PLAYER_CAR].position[0] = Cars[PLAYER_CAR].position[2] = 0;
    CreateScriptCar(2, 5, 0, 0, 3000, 4000);  // 5000 from the player
    struct CASE {
        int32_t id, range, far;
    };
    // Far means strictly beyond the range: at distance 5000, range 4999 gives 1 and range 5000
    // gives 0. A range of 0 gives 0 however far the car is, and so does id 7, which has no car.
    const CASE cases[] = {{2, 0, 0}, {2, 4999, 1}, {2, 5000, 0}, {2, 6000, 0}, {7, 10, 0}};
    for (const CASE& c : cases) EXPECT_EQ(IsScriptCarFar(c.id, c.range), c.far) << c.id << " " << c.range;
    int32_t at[3] = {};
    const int32_t slot = 0;  // the first slot taken
    ASSERT_EQ(TrafficSlots[slot].scriptId, 3);
    TrafficCars[slot].totalDamage = 300;
    // The second argument is a damage threshold that the car must reach: 300 against 300 succeeds,
    // 301 fails. The failing call passes no output array, so nothing may be written on that path.
    EXPECT_EQ(GetScriptCarPosition(2, 300, at), 1);
    EXPECT_EQ(at[0], 3000);
    EXPECT_EQ(at[2], 4000);
    EXPECT_EQ(GetScriptCarPosition(2, 301, nullptr), 0);
    EXPECT_EQ(GetTrafficCarDamage(slot), 300);
}

TEST_F(TrafficPoolTest, ASlotThatHeldAScriptCarCarriesNothingOfItOver) {
    CreateScriptCar(4, 5, 0, 0, 3000, 4000);
    ASSERT_EQ(TrafficSlots[0].scriptId, 5);
    EXPECT_EQ(IsScriptCarFar(4, 100), 1);
    FreeTrafficSlot(0);
    EXPECT_EQ(IsScriptCarFar(4, 100), 0) << "a freed script car is gone";
    // The new car must land in slot 0 again, otherwise a script id left behind by the old car
    // would go unnoticed.
    ASSERT_EQ(CreateCarAt(80000, 0, 0, 0), 0);
    EXPECT_EQ(TrafficSlots[0].scriptId, 0);
    EXPECT_EQ(IsScriptCarFar(4, 100), 0) << "the new car is not the script's";
    TrafficTick();
    EXPECT_EQ(TrafficSlots[0].control, CONTROL_FREE) << "and, far away, it is removed like any traffic";
}

TEST_F(TrafficPoolTest, AParkedCarIsSimulatedForAHundredTicksThenFrozenUntilBumped) {
    const int32_t slot = CreateCarAt(1000, 1000, 0, 0);
    ASSERT_GE(slot, 0);
    int simulated = 0;
    for (int t = 0; t < 150; t++) {
        TrafficTick();
        simulated += IsQueued(slot);
    }
    EXPECT_EQ(simulated, 100);
    // Cars are numbered one above their traffic slot here, as in OnCarCollision. Clearing the
    // counter restarts the count that froze the car after 100 ticks.
    ClearTrafficSlotCounter(slot + 1);
    TrafficTick();
    EXPECT_TRUE(IsQueued(slot)) << "a bumped car moves again";
}

TEST_F(TrafficPoolTest, DuringAChaseAFarCarWaitsInThePoolWhereItIsUntilTheChaseEnds) {
    ChasePlayback = 1;
    Cars[LEAD_CAR].position[0] = Cars[LEAD_CAR].position[2] = 0;
    const int32_t slot = CreateCarAt(60000, 3000, 1024, 0);
    ASSERT_GE(slot, 0);
    // The control is set by hand because the test is about a moving car: heading 1024 points along
    // +x, so any creeping would show in position[0].
    TrafficSlots[slot].control = CONTROL_DRIVING;
    for (int t = 0; t < 10; t++) TrafficTick();
    EXPECT_EQ(TrafficSlots[slot].control, CONTROL_DRIVING);
    EXPECT_FALSE(IsQueued(slot));
    EXPECT_EQ(TrafficCars[slot].position[0], 60000) << "the car does not creep along its heading";
    EXPECT_EQ(TrafficCars[slot].position[2], 3000);
    // Playback is still on here, so the lost lead car alone is what puts the far car back in the
    // queue.
    LeadCarLost = 1;
    TrafficTick();
    EXPECT_TRUE(IsQueued(slot)) << "once the chase has ended far cars carry on";
    ChasePlayback = 0;
    LeadCarLost = 0;
    TrafficTick();
    EXPECT_EQ(TrafficSlots[slot].control, CONTROL_FREE) << "and outside a chase they are removed";
}

TEST_F(TrafficPoolTest, APoliceCarTouchedByThePlayerOnlyJoinsWhileCopsAreWanted) {
    const int32_t slot = CreateCarAt(1000, 1000, 0, 0);
    TrafficSlots[slot].carClass = CLASS_COP;
    CopRequest = 1;
    MaxCops = 0;
    // With MaxCops at 0 the touch must leave the request standing, so that the second touch, after
    // the limit is raised, still has one to use up.
    OnCarCollision(PLAYER_CAR, slot + 1, 50);
    EXPECT_EQ(CopRequest, 1) << "no room for a cop: nothing changes";
    EXPECT_EQ(TrafficSlots[slot].copSlot, 0);
    MaxCops = 2;
    OnCarCollision(PLAYER_CAR, slot + 1, 50);
    EXPECT_EQ(CopRequest, 0) << "the request is used up whether or not a cop record was free";
}

// A traffic car made a cop and back: the records count, the respawn timer starts again, and the
// last cop gone ends a pursuit still running at the next sighting.
TEST_F(TrafficPoolTest, ACopCarIsAddedAndRemovedThroughItsSlot) {
    InitCops();  // every cop record free
    // One car more than there are cop records, so the last one finds none free.
    int32_t slots[COP_SLOT_COUNT + 1];
    for (int32_t i = 0; i <= COP_SLOT_COUNT; i++) slots[i] = CreateCarAt(1000 + 3000 * i, 1000, 0, 0);
    CopRespawnTimer = 40;
    ASSERT_EQ(CanAddCop(), 1);
    ASSERT_EQ(AddCopCar(slots[0]), 1);
    // copSlot holds the record's index plus one: record 0 gives 1, and 0 means the car is no cop.
    EXPECT_EQ(TrafficSlots[slots[0]].copSlot, 1);
    EXPECT_EQ(ActiveCopCount, 1);
    EXPECT_EQ(CopRespawnTimer, 0);
    EXPECT_EQ(CopSlots[0].inUse, 1);
    EXPECT_EQ(CopSlots[0].car, &TrafficCars[slots[0]]);
    EXPECT_EQ(AddCopCar(slots[0]), 0) << "a car holds one cop record";
    for (int32_t i = 1; i < COP_SLOT_COUNT; i++) EXPECT_EQ(AddCopCar(slots[i]), 1) << i;
    EXPECT_EQ(CanAddCop(), 0);
    // The first successful add cleared the timer. It is set again to show that a refused add
    // leaves it alone.
    CopRespawnTimer = 40;
    EXPECT_EQ(AddCopCar(slots[COP_SLOT_COUNT]), 0) << "all eight records are taken";
    EXPECT_EQ(CopRespawnTimer, 40);
    EXPECT_EQ(TrafficSlots[slots[COP_SLOT_COUNT]].copSlot, 0);

    // Zero stands for a pursuit in progress; the value must stay there until the last cop is
    // removed, when it jumps to the limit.
    LostSightTicks = 0;  // a pursuit running
    TrafficSlots[slots[3]].control = CONTROL_COP;
    RemoveCop(slots[3]);
    EXPECT_EQ(TrafficSlots[slots[3]].copSlot, 0);
    EXPECT_EQ(TrafficSlots[slots[3]].control, CONTROL_DRIVING) << "no longer chasing";
    // Records were handed out in order, so the car in slots[3] held record 3.
    EXPECT_EQ(CopSlots[3].inUse, 0);
    EXPECT_EQ(ActiveCopCount, COP_SLOT_COUNT - 1);
    EXPECT_EQ(CanAddCop(), 1);
    EXPECT_EQ(LostSightTicks, 0) << "cops are left";
    RemoveCop(slots[3]);
    EXPECT_EQ(ActiveCopCount, COP_SLOT_COUNT - 1) << "removing twice counts once";
    // The loop meets the car already removed once more, and the count must still end at 0 and not
    // below it.
    for (int32_t i = 0; i < COP_SLOT_COUNT; i++) RemoveCop(slots[i]);
    EXPECT_EQ(ActiveCopCount, 0);
    EXPECT_EQ(LostSightTicks, LOST_SIGHT_LIMIT) << "the last cop gone: the pursuit is lost";
    // Slot numbers on either side of the valid range must be turned away before they are used as
    // an index.
    RemoveCop(-1);
    RemoveCop(TRAFFIC_SLOT_RECORDS);
    EXPECT_EQ(AddCopCar(-1), 0);
}

}  // namespace
