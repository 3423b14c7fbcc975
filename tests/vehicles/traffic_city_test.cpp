// Traffic in the sample city: the pool fills on a ring around the player and empties when the
// player is far away; cars keep their lanes, turn at junctions onto roads, stop at a red light,
// and park at the kerb and pull out again.
#include <cmath>
#include <set>

#include <algorithm>

#include "traffic_city_fixture.h"
#include "vehicles/controls.h"
#include "vehicles/dynamics.h"
#include "vehicles/skids.h"

namespace {

// Runs the traffic on the sample city's roads tick by tick and reads the slots and car bodies to
// see how the pool behaves. TrafficSlots holds what each car is doing and TrafficCars its body
// under the same index, and a slot is empty when its control is CONTROL_FREE. Some tests let the
// spawn ring fill the pool; others set SpawnRingCount to 0 and place one car by hand, so that
// nothing else gets in its way. Distances to the player are measured in cells of 1500 units.
TEST_F(TrafficCityTest, CarsAppearOnRoadsOnTheRingAroundThePlayer) {
    ASSERT_GT(SpawnRingCount, 100);
    Tick();
    ASSERT_GT(SpawnCandidateCount, 0);
    int cars = 0;
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        const TRAFFIC_SLOT& s = TrafficSlots[i];
        if (s.control == CONTROL_FREE) continue;
        cars++;
        EXPECT_LT(i, MaxTrafficCars);
        const CAR_STATE& car = TrafficCars[i];
        const double d = std::sqrt(double(CellDistanceSquared(car, Cars[PLAYER_CAR])));
        EXPECT_GE(d, 20.0) << i;
        EXPECT_LE(d, 26.0) << i;
        if (s.control == CONTROL_DRIVING) {
            EXPECT_EQ(int32_t(GetRoadAtPosition(car.position[0], car.position[2])), s.road) << i;
            EXPECT_EQ(car.heading, int32_t(s.direction) * 1024) << i;
            EXPECT_NE(s.junctionAhead, -1) << i;
        }
    }
    EXPECT_GE(cars, 5);
    EXPECT_EQ(TrafficSlotsInUse, cars);
}

TEST_F(TrafficCityTest, CarsFarFromThePlayerAreRemovedAndTheRingFillsAgainWhereHeIs) {
    for (int t = 0; t < 5; t++) Tick();
    std::set<int> before;
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++)
        if (TrafficSlots[i].control != CONTROL_FREE) before.insert(i);
    ASSERT_FALSE(before.empty());
    // 60 cells east: every earlier car is more than 27 cells away.
    MovePlayer(CityPlan.start.x + 60 * 1500, CityPlan.start.z);
    // One tick has to do both jobs: remove the cars left behind and spawn others around the new
    // place.
    Tick();
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (TrafficSlots[i].control == CONTROL_FREE) continue;
        // 729 is 27 squared, the limit in cells beyond which a car is removed.
        EXPECT_LE(CellDistanceSquared(TrafficCars[i], Cars[PLAYER_CAR]), 729) << i;
    }
    int cars = 0;
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) cars += TrafficSlots[i].control != CONTROL_FREE;
    EXPECT_GT(cars, 0) << "new cars on the new ring";
}

TEST_F(TrafficCityTest, ACarExactly27CellsAwayStaysAndOneFurtherIsRemoved) {
    struct CASE {
        int32_t dx, dz;
        bool stays;
    };
    // Squared distances are compared with 729: 27 and 0 give exactly that and stay, 27 and 1 give
    // 730 and go, 20 and 20 give 800 and go.
    const CASE cases[] = {{27, 0, true}, {27, 1, false}, {0, 27, true}, {20, 20, false}};
    for (const CASE& c : cases) {
        InitTraffic();
        SpawnRingCount = 0;  // no spawning beside the one car
        const CAR_STATE& p = Cars[PLAYER_CAR];
        // The extra 10 units keep the division from falling just short of a whole cell: 40510 /
        // 1500 truncates to 27, where a rounding error on 40500 could give 26.
        const int32_t slot = CreateCarAt(p.position[0] + c.dx * 1500 + 10, p.position[2] + c.dz * 1500 + 10, 0, 0);
        ASSERT_EQ(slot, 0);
        Tick();
        EXPECT_EQ(TrafficSlots[0].control != CONTROL_FREE, c.stays) << c.dx << "," << c.dz;
    }
}

// Every driving car keeps to a lane running its way and faces its direction; turning cars come
// out on the road they chose.
TEST_F(TrafficCityTest, CarsKeepTheirLanesAndTurnAtJunctionsOntoRoads) {
    uint8_t lastControl[TRAFFIC_SLOT_COUNT] = {};
    int wrongLane = 0, laneChecks = 0, turnsDone = 0, offRoad = 0;
    for (int t = 0; t < 1500; t++) {
        Tick();
        for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
            const TRAFFIC_SLOT& s = TrafficSlots[i];
            const CAR_STATE& car = TrafficCars[i];
            const bool finishedTurn = lastControl[i] == CONTROL_TURNING && s.control == CONTROL_DRIVING;
            // This must be stored before the skips below, or a slot passed over for a tick would
            // keep an old state and report a turn that ended earlier.
            lastControl[i] = s.control;
            if (s.control != CONTROL_DRIVING || s.hit || s.speed < 40) continue;
            const uint16_t id = GetRoadAtPosition(car.physicsPosition[0], car.physicsPosition[2]);
            if (finishedTurn) {
                turnsDone++;
                EXPECT_TRUE(IsRoadNumberId(id) || IsJunctionId(id)) << "slot " << i << " tick " << t;
            }
            // Junction cells have no lane to compare with, so they are passed over; ground that is
            // neither road nor junction counts as off the road.
            if (!IsRoadNumberId(id)) {
                offRoad += !IsJunctionId(id);
                continue;
            }
            const int lane = GetLaneDirectionAt(float(car.physicsPosition[0]), float(car.physicsPosition[2]));
            // A car parking or pulling in or out crosses lanes on purpose, so it is left out of
            // the lane check.
            if (lane < 0 || (s.manoeuvre & (MANOEUVRE_PULLING_IN | MANOEUVRE_PULLING_OUT | MANOEUVRE_PARKING))) continue;
            laneChecks++;
            if (lane != int32_t(s.direction)) {
                wrongLane++;
                // Only the first four are reported one by one; the total is checked after the run.
                if (wrongLane < 5) ADD_FAILURE() << "slot " << i << " tick " << t << " lane " << lane << " dir " << s.direction;
            }
            // Headings wrap at 4096, so the difference is folded into -2048 to 2047. For direction
            // 0 and heading 4090 it gives (6138 & 0xfff) - 2048 = -6, not 4090.
            const int32_t off = ((car.heading - int32_t(s.direction) * 1024 + 2048) & 0xfff) - 2048;
            EXPECT_LT(std::abs(off), 400) << "slot " << i << " tick " << t;
        }
    }
    // These minimums keep the test from passing merely because few cars were ever checked.
    EXPECT_GT(laneChecks, 5000);
    EXPECT_EQ(wrongLane, 0);
    EXPECT_EQ(offRoad, 0);
    EXPECT_GE(turnsDone, 3);
}

}  // namespace

namespace {

// A car coming north (direction 0) along arm 2 of a light-controlled junction, 5 cells short of
// it, alone in the pool.
class TrafficLightCityTest : public TrafficCityTest {
protected:
    int32_t FindLightJunction() {
        // Arms are numbered by direction of travel away from the junction, so a car driving in
        // direction 0 arrives along arm 2. The road needs at least 10 cells to leave room for a
        // start 5 cells back. The result is -1 when no junction fits.
        for (int32_t j = 0; j < JunctionCount; j++) {
            const int32_t road = Junctions[j].arms[2].road;
            if (Junctions[j].lights && road >= 0 && Roads[road].length >= 10 && !(Roads[road].oneWay & 0x80))
                return j;
        }
        return -1;
    }
    // The spawned car's slot, or -1.
    int32_t PlaceCarBefore(int32_t junction) {
        const int32_t road = Junctions[junction].arms[2].road;
        const ROAD_BOUNDS& b = RoadBounds[road];
        // World z is the negated cell row, so a higher row lies further south. With z0 at 40 the
        // car starts at -67500 and drives toward -60000.
        const int32_t x = b.x0 * 1500, z = -(b.z0 + 5) * 1500;
        // The player stands three cells to the side, near enough for the regions around the car to
        // be resident.
        MovePlayer(x + 4500, z);
        SpawnRingCount = 0;
        // A spawn may fail, come out parked or face the other way. Each try switches the side and
        // gives an unsuitable slot back first, so no stray car is left in the pool.
        for (int attempt = 0; attempt < 8; attempt++) {
            const int32_t slot = AllocTrafficSlot();
            if (slot < 0) return -1;
            if (SpawnTrafficCar(slot, road, attempt & 1, x, z) && TrafficSlots[slot].control == CONTROL_DRIVING &&
                TrafficSlots[slot].direction == 0)
                return slot;
            FreeTrafficSlot(slot);
        }
        return -1;
    }
};

TEST_F(TrafficLightCityTest, ACarWaitsAtARedLightAndGoesOnGreen) {
    const int32_t junction = FindLightJunction();
    ASSERT_GE(junction, 0) << "the city has a junction with lights";
    int stoppedRuns = 0;
    // The seed decides which way the car will turn, so several are tried, each on a pool emptied
    // by InitTraffic.
    for (uint32_t seed = 1; seed <= 6; seed++) {
        InitTraffic();
        SeedRandom(seed * 7919, seed);
        const int32_t slot = PlaceCarBefore(junction);
        ASSERT_GE(slot, 0) << seed;
        const TRAFFIC_SLOT& s = TrafficSlots[slot];
        const CAR_STATE& car = TrafficCars[slot];
        // Phase 1 on the first light holds this car back and 3 lets it go. The pair is swapped
        // further down to release it.
        TrafficLightPhase[0] = 1;
        TrafficLightPhase[1] = 3;
        bool entered = false;
        for (int t = 0; t < 600; t++) {
            Tick();
            ASSERT_NE(s.control, CONTROL_FREE) << seed << " tick " << t;
            entered |= IsJunctionId(GetRoadAtPosition(car.physicsPosition[0], car.physicsPosition[2]));
        }
        if (s.turn == 1) continue;  // a right turn only gives way
        stoppedRuns++;
        EXPECT_FALSE(entered) << seed;
        EXPECT_LE(std::abs(car.speed), 2) << seed;
        EXPECT_EQ(s.junctionAhead, junction) << seed;
        EXPECT_LT(s.junctionDistance, 1500) << seed;
        TrafficLightPhase[0] = 3;
        TrafficLightPhase[1] = 1;
        // The road is noted before the car moves off, because s refers to the live slot and its
        // road changes on the way across.
        const int32_t road = s.road;
        auto across = [&] { return s.control == CONTROL_DRIVING && s.road != road && s.road >= 0 && s.road < 0x4000; };
        for (int t = 0; t < 900 && !across(); t++) Tick();
        EXPECT_TRUE(across()) << seed << ": the car crossed onto another road";
        // After the crossing s.direction is the way the car now drives, which is also the number
        // of the arm it left by: straight on is arm 0.
        EXPECT_EQ(s.road, Junctions[junction].arms[s.direction].road) << seed;
    }
    EXPECT_GE(stoppedRuns, 2);
}

}  // namespace

namespace {

TEST_F(TrafficCityTest, ACarPullsInToTheKerbParksAndLaterPullsOut) {
    int32_t road = -1;
    // Takes the first parking street along z with a single lane in direction 2, so the car has no
    // other lane between it and its kerb. Starting 3 cells in leaves at least 17 ahead of it.
    for (int32_t r = 0; r < RoadCount && road < 0; r++)
        if ((Roads[r].flags & ROAD_FLAG_PARKING) && RoadBounds[r].axis == ROAD_AXIS_Z && Roads[r].length >= 20 &&
            RoadLanes[r].count[2] == 1)
            road = r;
    ASSERT_GE(road, 0) << "the city has a long street with parking";
    const ROAD_BOUNDS& b = RoadBounds[road];
    const int32_t x = b.x0 * 1500, z = -(b.z0 + 3) * 1500;
    MovePlayer(x + 6000, z - 9000);
    SpawnRingCount = 0;
    int32_t slot = -1;
    for (int attempt = 0; attempt < 8 && slot < 0; attempt++) {
        slot = AllocTrafficSlot();
        if (SpawnTrafficCar(slot, road, attempt & 1, x, z) && TrafficSlots[slot].control == CONTROL_DRIVING &&
            TrafficSlots[slot].direction == 2)
            break;
        FreeTrafficSlot(slot);
        slot = -1;
    }
    ASSERT_EQ(slot, 0);
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    const CAR_STATE& car = TrafficCars[slot];
    for (int t = 0; t < 300 && s.speed < 80; t++) Tick();
    ASSERT_GE(s.speed, 80);
    // One call may decline to park the car, so it is repeated until the manoeuvre begins.
    for (int i = 0; i < 200 && !(s.manoeuvre & MANOEUVRE_PULLING_IN); i++) TryParkCar(slot);
    ASSERT_NE(s.manoeuvre & MANOEUVRE_PULLING_IN, 0);
    // The kerb position is saved now because the checks after pulling out still need it, when the
    // slot may have another target.
    const int32_t kerbX = s.targetX;
    // Direction 2 runs toward -z: its kerb lies toward -x of the lane.
    EXPECT_LT(kerbX, car.physicsPosition[0]);
    for (int t = 0; t < 900 && s.control != CONTROL_PARKED; t++) Tick();
    ASSERT_EQ(s.control, CONTROL_PARKED);
    EXPECT_EQ(s.moving, 0);
    // The body gets 50 ticks to come to rest before its position and speed are measured.
    for (int t = 0; t < 50; t++) Tick();
    EXPECT_NEAR(car.physicsPosition[0], kerbX, 120);
    EXPECT_LE(std::abs(car.speed), 2);
    EXPECT_EQ(CountParkedOnRoad(road), 1);
    int waited = 0;
    while (s.control == CONTROL_PARKED && waited < 4000) Tick(), waited++;
    ASSERT_EQ(s.control, CONTROL_DRIVING) << "it pulls out after its wait";
    EXPECT_GE(waited, 200);
    EXPECT_EQ(s.manoeuvre & MANOEUVRE_PULLING_OUT, MANOEUVRE_PULLING_OUT);
    for (int t = 0; t < 300; t++) Tick();
    // After 300 ticks the car may have reached the next junction, so turning is accepted too.
    EXPECT_TRUE(s.control == CONTROL_DRIVING || s.control == CONTROL_TURNING) << int(s.control);
    EXPECT_GT(s.speed, 30) << "driving again";
    EXPECT_GT(car.physicsPosition[0], kerbX + 150) << "away from the kerb";
}

}  // namespace

namespace {

// The player drives down the city's start street for twenty seconds the way the game tick
// runs it: the player's pad and body first, then the traffic, then every body's step.
TEST_F(TrafficCityTest, DrivingThroughTheCityTheTrafficComesAndGoesAroundThePlayer) {
    PlaceCar(PLAYER_CAR, CityPlan.start.x, CityPlan.start.z, CityPlan.start.heading);
    InitMapRegions();
    int32_t fewest = 64, most = 0, moving = 0;
    for (int t = 0; t < 1000; t++) {
        // The queue is emptied before the player's body goes in, and the traffic adds to it
        // afterwards. Tick() would not do here: it clears the queue itself and would throw the
        // player's body away.
        DynamicsQueueCount = 0;
        ApplyCarControls(PLAYER_CAR, t < 250 ? PAD_ACCELERATE : 0);
        QueueCarDynamics(&Cars[PLAYER_CAR], 1);
        UpdateTraffic();
        UpdatePlayerTyres(PLAYER_CAR);
        StepCarPhysics();
        TickCounter++;
        // The regions have to follow the player, or he would drive off the roads that are loaded.
        if (t % 25 == 0) InitMapRegions();
        int32_t cars = 0;
        for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
            const TRAFFIC_SLOT& s = TrafficSlots[i];
            if (s.control == CONTROL_FREE) continue;
            cars++;
            // The limit is 30 cells and not 27, because the bodies still move after the traffic
            // update has removed the distant cars.
            EXPECT_LE(CellDistanceSquared(TrafficCars[i], Cars[PLAYER_CAR]), 30 * 30) << i << " tick " << t;
            moving += s.control == CONTROL_DRIVING && s.speed > 50;
        }
        // The first 100 ticks are left out while the pool fills.
        if (t >= 100) fewest = std::min(fewest, cars), most = std::max(most, cars);
    }
    const int32_t travelled = CellDistanceSquared(Cars[PLAYER_CAR], [] {
        CAR_STATE start{};
        start.position[0] = CityPlan.start.x;
        start.position[2] = CityPlan.start.z;
        return start;
    }());
    EXPECT_GE(travelled, 15 * 15) << "the player drove on";
    EXPECT_GE(fewest, 5) << "traffic all along the way";
    EXPECT_LE(most, MaxTrafficCars);
    // The sum counts one for each moving car in each tick, so 10000 over 1000 ticks is an average
    // of ten.
    EXPECT_GT(moving, 10 * 1000) << "ten cars driving on average";
}

}  // namespace

namespace {

TEST_F(TrafficCityTest, ARoadblockHoldsSlotsBackUntilItIsBuiltOrCancelled) {
    int32_t road = -1;
    for (int32_t r = 0; r < RoadCount && road < 0; r++)
        if (RoadBounds[r].axis == ROAD_AXIS_Z && Roads[r].length >= 20 && Roads[r].length < 30) road = r;
    ASSERT_GE(road, 0);
    const ROAD_BOUNDS& b = RoadBounds[road];
    MovePlayer(b.x0 * 1500, -(b.z0 + 2) * 1500);
    Tick();
    // The argument names the axis: 1 asks for a road along x and 0 for one along z, which this
    // road is.
    EXPECT_EQ(RequestRoadblock(1), 0) << "the road does not run along x";
    ASSERT_EQ(RequestRoadblock(0), 1);
    EXPECT_EQ(RequestRoadblock(0), 0) << "one roadblock at a time";
    const int32_t wanted = RoadblockCarsWanted;
    // Two cars for each lane and one more: a street with one lane each way needs at least 2 * (1 +
    // 1) + 1 = 5.
    EXPECT_GE(wanted, 2 * (RoadLanes[road].count[0] + RoadLanes[road].count[2]) + 1);
    const int32_t before = TrafficSlotsInUse;
    // While a roadblock is pending each call returns 0 and may hold a slot instead of making a
    // car. Holding ends at the wanted number or when the pool is full, and held slots count as in
    // use.
    for (int i = 0; i < wanted; i++) EXPECT_EQ(SpawnRandomTrafficCar(), 0);
    EXPECT_EQ(RoadblockReserved, std::min(wanted, MaxTrafficCars - before));
    EXPECT_EQ(TrafficSlotsInUse, before + RoadblockReserved);
    // 30000 ahead lies off this short road, on no road cell: the reservation waits for the next
    // attempt; cancelling it gives every held slot back.
    const int32_t held = RoadblockReserved;
    SpawnRandomTrafficCar();
    EXPECT_EQ(RoadblockReserved, held);
    EXPECT_EQ(RoadblockRoad, road);
    CancelReservedRoadblock();
    EXPECT_EQ(RoadblockRoad, -1);
    EXPECT_EQ(RoadblockReserved, 0);
    int32_t cars = 0;
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) cars += TrafficSlots[i].control != CONTROL_FREE;
    // Held slots have no car, so the two numbers agree only once all of them are given back.
    EXPECT_EQ(TrafficSlotsInUse, cars) << "no slot is left held";
    EXPECT_EQ(RoadblockCooldown, 0);
}

}  // namespace

namespace {

// Every parked slot gets its chance to pull out, the upper half of the 64 slots as the lower:
// parked at the kerb of a long street with the way clear, each slot leaves within its share of
// random draws.
TEST_F(TrafficCityTest, ParkedCarsInEverySlotPullOut) {
    MaxTrafficCars = 64;
    int32_t road = -1;
    for (int32_t r = 0; r < RoadCount && road < 0; r++)
        if ((Roads[r].flags & ROAD_FLAG_PARKING) && RoadBounds[r].axis == ROAD_AXIS_Z && Roads[r].length >= 20)
            road = r;
    ASSERT_GE(road, 0);
    const ROAD_BOUNDS& b = RoadBounds[road];
    // The chosen slots lie on both sides of the boundary at 32 and include the last one.
    for (int32_t slot : {3, 31, 32, 47, 63}) {
        SCOPED_TRACE(slot);
        // All other slots are emptied so that no car blocks the way, and the timer of 0 means the
        // wait is already over.
        for (TRAFFIC_SLOT& s : TrafficSlots) s.control = CONTROL_FREE;
        TRAFFIC_SLOT& s = TrafficSlots[slot];
        s.control = CONTROL_PARKED;
        s.road = road;
        s.direction = 0;
        s.timer = 0;
        // Traffic slot n uses car number n + 1, since the player's car comes first.
        PlaceCar(slot + 1, b.x0 * 1500, -(b.z0 + 6) * 1500, 0);
        int calls = 0;
        while (s.control == CONTROL_PARKED && calls < 2000) TrafficParked(slot), calls++;
        EXPECT_EQ(s.control, CONTROL_DRIVING) << "the car pulls out";
        // The slot and its body are wiped so that this car does not stand in the way of the next
        // one, placed at the same spot.
        TrafficSlots[slot] = TRAFFIC_SLOT{};
        TrafficCars[slot] = CAR_STATE{};
    }
}

}  // namespace
