// The pursuit manager and a cop's driving, with cops and the player placed by hand: how many
// cops are wanted, sighting and the pursuit state over ticks, patrol cops joining the chase,
// the stuck cop's manoeuvres, wrecks, and a cop closing on the player under the car physics.
#include <gtest/gtest.h>

#include <vector>

#include "cop_fixture.h"
#include "vehicles/dynamics.h"
#include "world/roads_fixture.h"

namespace {

using namespace copfix;

// Two fixtures drive the police code directly, with cops, player and switches set by hand in
// shared globals. The base fixture resets that world, and its Tick runs the pursuit manager and
// then advances TickCounter, so tests set the globals, tick, and read the pursuit results back.
// The driving fixture builds on it with one chasing cop just behind the player, and its Drive runs
// that cop's control alone. The last test also steps the car physics, in the order control, queue,
// step, because the forces set by control only move a car there.
class CopPursuitTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPolice(); }
    // These globals outlive a test, so the real traffic hooks and the two switches are put back
    // for whichever test runs next.
    void TearDown() override {
        UnbindFakeTraffic();
        CopRespawn = 0;
        CopsImmortal = 0;
    }
    static void Tick(int ticks = 1) {
        for (int i = 0; i < ticks; i++) {
            UpdateCops();
            TickCounter++;
        }
    }
};

TEST_F(CopPursuitTest, TheRatingDecidesHowManyCopsAreAskedFor) {
    // Below rating 682 one cop is suggested even with a maximum of 0, while 3000 with a maximum of
    // 0 suggests none. The maximum also caps the count (1535 gives 2, but 1 when at most 1 is
    // allowed). A request needs room under both numbers: 2 active of 2 suggested asks for nothing.
    struct CASE {
        int32_t rating, maxCops, active;
        int32_t suggested, request;
    } cases[] = {
        {0, 3, 0, 1, 1},    {681, 3, 0, 1, 1},   {682, 3, 0, 1, 1},  {1534, 3, 0, 1, 1}, {1535, 3, 0, 2, 1},
        {1535, 1, 0, 1, 1}, {4095, 8, 0, 5, 1},  {1535, 3, 2, 2, 0}, {681, 0, 0, 1, 0},  {3000, 0, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating << ", at most " << c.maxCops << ", " << c.active);
        // The reset comes before the case's values, since a reset after them could undo them.
        InitCops();
        MaxCops = c.maxCops;
        FelonyRating = c.rating;
        ActiveCopCount = c.active;
        Tick();
        EXPECT_EQ(SuggestedCopCount, c.suggested);
        EXPECT_EQ(CopRequest, c.request);
    }
}

TEST_F(CopPursuitTest, ACopIsAskedForOnceTheRespawnTimePasses) {
    MaxCops = 2;
    CopRespawn = 3;
    std::vector<int32_t> requests;
    for (int i = 0; i < 5; i++) {
        Tick();
        requests.push_back(CopRequest);
    }
    // With a respawn time of 3 the first three ticks only wait. The fourth asks, and the request
    // stays up while no cop has arrived.
    EXPECT_EQ(requests, (std::vector<int32_t>{0, 0, 0, 1, 1}));
    ActiveCopCount = 1;  // the cop came
    Tick();
    EXPECT_EQ(CopRespawnTimer, 0);
}

TEST_F(CopPursuitTest, NoPursuitWhileTheCopsAreOffOrInATrainingGame) {
    // A cop this near and facing the player would see it, so the zeros below come from the
    // switches and not from an empty street.
    PlaceCop(0, 0, 2000, 2048);
    struct CASE {
        const char* name;
        int32_t enabled, training, playback;
    } cases[] = {{"cops off", 0, 0, 0}, {"training", 1, 1, 0}, {"chase played back", 1, 0, 1}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case: the one before left zeros, and without this the later cases
        // would pass even if nothing were cleared.
        PursuitState = 2;
        CopsSeePlayer = 1;
        CopRequest = 1;
        CopsEnabled = c.enabled;
        TrainingGame = c.training;
        ChasePlayback = c.playback;
        Tick();
        EXPECT_EQ(PursuitState, 0);
        EXPECT_EQ(CopsSeePlayer, 0);
        EXPECT_EQ(CopRequest, 0);
    }
    CopsEnabled = 1;
    TrainingGame = ChasePlayback = 0;
}

// Seen: 0 -> 1 -> 2. Unseen for 512 ticks: -1 for one tick, then 0.
TEST_F(CopPursuitTest, ThePursuitStartsOnSightAndIsLostAfter512UnseenTicks) {
    COP_STATE* cop = PlaceCop(0, 0, 3000, 2048);  // facing the player, inside the radius
    ASSERT_NE(cop, nullptr);
    Traffic.hit[0] = 1;
    Tick();
    EXPECT_EQ(PursuitState, 1);
    EXPECT_EQ(CopsSeePlayer, 1);
    EXPECT_EQ(LostSightTicks, 0);
    EXPECT_EQ(Traffic.hit[0], 0) << "a cop that looks clears its car's hit mark";
    Tick();
    EXPECT_EQ(PursuitState, 2);

    Cars[PLAYER_CAR].position[2] = 60000;  // far out of its view
    std::vector<int32_t> states;
    for (int i = 0; i < 514; i++) {
        Tick();
        states.push_back(PursuitState);
    }
    // states[i] is the state after i + 1 unseen ticks, so index 510 is tick 511 and index 511 is
    // tick 512, where the pursuit is lost.
    EXPECT_EQ(CopsSeePlayer, 0);
    EXPECT_EQ(states[0], 2);
    EXPECT_EQ(states[510], 2) << "511 unseen ticks";
    EXPECT_EQ(states[511], -1) << "512 unseen ticks";
    EXPECT_EQ(states[512], 0);
    EXPECT_EQ(states[513], 0);
    // The loop ran 514 unseen ticks but the count is 513: it stops growing once the pursuit is
    // over.
    EXPECT_EQ(LostSightTicks, 513);

    Cars[PLAYER_CAR].position[2] = 0;
    Tick();
    EXPECT_EQ(PursuitState, 1) << "seen again: a new pursuit";
}

TEST_F(CopPursuitTest, TheFirstCopThatSeesEndsTheSighting) {
    COP_STATE* blind = PlaceCop(0, 0, -20000, 2048);  // far behind the player, looking away
    COP_STATE* seeing = PlaceCop(1, 0, 3000, 2048);
    COP_STATE* after = PlaceCop(2, 0, 2000, 2048);
    ASSERT_TRUE(blind && seeing && after);
    Traffic.hit[0] = Traffic.hit[1] = Traffic.hit[2] = 1;
    Tick();
    EXPECT_EQ(CopsSeePlayer, 1);
    // The mark is cleared by looking, not by seeing, so the blind cop's car loses its mark too.
    EXPECT_EQ(Traffic.hit[0], 0);
    EXPECT_EQ(Traffic.hit[1], 0);
    EXPECT_EQ(Traffic.hit[2], 1) << "the cops after the first that sees are not looked at";

    seeing->wrecked = 1;  // a wrecked cop sees nothing; the next one does
    Traffic.hit[2] = 1;
    Tick();
    EXPECT_EQ(CopsSeePlayer, 1);
    EXPECT_EQ(Traffic.hit[2], 0);
}

TEST_F(CopPursuitTest, APatrolCopJoinsTheChaseWhenThePlayerIsWantedAndPursued) {
    struct CASE {
        const char* name;
        int32_t rating, pursuit, state;
        int32_t stateAfter;
        bool copiesCar;
    } cases[] = {
        {"wanted and pursued", 700, 2, CONTROL_DRIVING, CONTROL_COP, false},
        {"wanted, first sighting", 700, 1, CONTROL_DRIVING, CONTROL_COP, false},
        {"wanted, not pursued", 700, 0, CONTROL_DRIVING, CONTROL_DRIVING, true},
        {"pursued, not wanted", 681, 2, CONTROL_DRIVING, CONTROL_DRIVING, true},
        {"already chasing", 0, 0, CONTROL_COP, CONTROL_COP, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        InitCops();
        // Fresh data is enough here: the bound hooks read the global Traffic at each call, so they
        // need no rebinding.
        Traffic = FAKE_TRAFFIC{};
        COP_STATE* cop = PlaceCop(0, 5000, 6000, 512, c.state);
        // Only the cop record is zeroed. Its car stays at (5000, 6000) with heading 512, so a copy
        // from the car shows up as those values.
        cop->x = cop->z = cop->heading = 0;
        FelonyRating = c.rating;
        PursuitState = c.pursuit;
        UpdatePatrolCop(0);
        EXPECT_EQ(Traffic.state[0], c.stateAfter);
        EXPECT_EQ(cop->x == 5000 && cop->z == 6000 && cop->heading == 512, c.copiesCar);
        // Copying the car's position goes with alignPending 0; a cop that joins the chase or is
        // already in it ends with 1.
        EXPECT_EQ(cop->alignPending, c.copiesCar ? 0 : 1);
    }
}

// ---- Driving ----

class CopDrivingTest : public CopPursuitTest {
protected:
    void SetUp() override {
        CopPursuitTest::SetUp();
        cop = PlaceCop(0, 0, -1500, 0, CONTROL_COP);  // just behind the player, facing it
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null cop
        // or car.
        ASSERT_NE(cop, nullptr);
        car = cop->car;
    }
    // No physics is stepped, so the car stays where it was placed and the cop comes to count as
    // stuck.
    void Drive(int ticks = 1) {
        for (int i = 0; i < ticks; i++) {
            ControlCopCar(0);
            TickCounter++;
        }
    }
    COP_STATE* cop = nullptr;
    CAR_STATE* car = nullptr;
};

TEST_F(CopDrivingTest, AStuckCopBacksOffWithTheFourSteeringValuesInTurn) {
    struct MANOEUVRE {
        int32_t counter, steering, speed;
        uint32_t tick;
        bool operator==(const MANOEUVRE& o) const {
            return counter == o.counter && steering == o.steering && speed == o.speed;
        }
    };
    std::vector<MANOEUVRE> seen;
    int32_t lastCounter = 0;
    // Nine entries cover the full round of eight and the wrap back to 1. The limit of 400 ticks
    // ends the loop if the manoeuvres stop coming.
    for (int i = 0; i < 400 && seen.size() < 9; i++) {
        Drive();
        if (cop->reverseCounter != lastCounter) {
            seen.push_back({cop->reverseCounter, cop->steeringDemand, cop->speedDemand, TickCounter});
            lastCounter = cop->reverseCounter;
        }
    }
    // Odd counters reverse and even ones go forward. Each forward run takes the steering of the
    // reverse three counters earlier, wrapping round: 4 uses the 128 of 1, and 2 uses the -128 of
    // 7. The tick fields are unused zeros, as only the spacing is checked.
    const std::vector<MANOEUVRE> expected = {
        {1, 128, -300, 0},  {2, -128, 300, 0}, {3, 384, -300, 0},  {4, 128, 300, 0}, {5, -384, -300, 0},
        {6, 384, 300, 0},   {7, -128, -300, 0}, {8, -384, 300, 0}, {1, 128, -300, 0},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].counter, expected[i].counter);
        EXPECT_EQ(seen[i].steering, expected[i].steering);
        EXPECT_EQ(seen[i].speed, expected[i].speed);
        if (i > 0) EXPECT_EQ(seen[i].tick - seen[i - 1].tick, 22u) << "each manoeuvre runs 22 ticks";
    }
}

TEST_F(CopDrivingTest, DamageAboveTheWipeoutMarkWrecksTheCop) {
    struct CASE {
        const char* name;
        int32_t damage, immortal;
        int32_t wrecked;
    } cases[] = {
        {"at the mark", 7000, 0, 0},
        {"one above", 7001, 0, 1},
        {"immortal", 100000, 1, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared by hand because the immortal case follows one that wrecked the same cop.
        cop->wrecked = 0;
        CopsImmortal = c.immortal;
        for (int32_t& zone : car->damageZones) zone = 0;
        // The damage is split over two zones to show that their sum decides: 7001 becomes 4001 +
        // 3000, neither above the mark alone.
        car->damageZones[2] = c.damage - 3000;
        car->damageZones[5] = 3000;
        car->driveForce = 1234;
        Drive();
        EXPECT_EQ(cop->wrecked, c.wrecked);
        if (c.wrecked) EXPECT_EQ(car->driveForce, 0);
        // An immortal cop's total is expected to be 0 even with 100000 in the zones, replacing the
        // 7001 left by the case before.
        EXPECT_EQ(cop->totalDamage, c.immortal ? 0 : c.damage);
    }
}

TEST_F(CopDrivingTest, AWreckedCopStopsAndItsLightsSlowDown) {
    car->damageZones[0] = 8000;
    Drive();
    ASSERT_EQ(cop->wrecked, 1);
    car->driveForce = 500;
    Drive(10);
    EXPECT_EQ(car->driveForce, 0);
    EXPECT_NEAR(cop->lightRate, 0.9f, 1e-4f);
    Drive(200);
    EXPECT_GT(cop->lightRate, 0.0f);
    // The light rate settles at a small value above 0 and does not stop; 1e-4 allows for float
    // rounding.
    EXPECT_LE(cop->lightRate, 0.01f + 1e-4f);
    EXPECT_EQ(IsCopScattering(cop->index), 0);
}

TEST_F(CopDrivingTest, ACopOffItsWheelsForMoreThan200TicksIsWrecked) {
    car->wheelsDown = 2;
    // Tick 200 is still allowed and tick 201 wrecks the cop, so the comparison is strictly above
    // 200.
    Drive(200);
    EXPECT_EQ(cop->wrecked, 0);
    Drive();
    EXPECT_EQ(cop->wrecked, 1);
}

TEST_F(CopDrivingTest, CloseBehindThePlayerTheCopSteersAtItAndDrives) {
    Drive();
    EXPECT_EQ(cop->closePursuit, 1);
    // This close, the cop drives without a planned route.
    EXPECT_EQ(cop->routeValid, 0);
    EXPECT_GT(cop->speedDemand, 0);
    EXPECT_GT(car->driveForce, 0);
    EXPECT_EQ(car->copDriving, 1);
    EXPECT_EQ(IsCopScattering(cop->index), 1);

    CopsEnabled = 0;  // switched off: no drive
    Drive();
    EXPECT_EQ(car->driveForce, 0);
}

// The player parked ahead on an open street of the town; the cop, driven by the car physics,
// closes in and stays close.
TEST_F(CopDrivingTest, ACopClosesOnAParkedPlayer) {
    TestDirectory directory;
    using namespace town;
    ROAD_GRID_SPEC grid = MakeGrid();
    SetInfo(grid, 0, GRID - 1, 0, GRID - 1, Info(ROAD_MODEL, 0));
    LoadTown(grid);
    InstallSurfaceModels();
    PlaceCar(PLAYER_CAR, CentreX(8), CentreZ(2), 0);
    cop = &CopSlots[0];
    car = PlaceCar(1, CentreX(8), CentreZ(9), 0);  // 10500 behind along -z, facing the player
    // PlaceCar moves only the car, so the cop's own position has to be brought along by hand.
    cop->x = car->position[0];
    cop->z = car->position[2];
    car->wheelsDown = 4;
    PursuitState = 2;
    int32_t nearest = INT32_MAX, closeTicks = 0;
    for (int i = 0; i < 1500; i++) {
        // The queue is emptied each tick so that it holds just these two cars, once each, when the
        // physics steps.
        DynamicsQueueCount = 0;
        ControlCopCar(0);
        QueueCarDynamics(&Cars[PLAYER_CAR], 1);
        QueueCarDynamics(car, 0);
        StepCarPhysics();
        TickCounter++;
        const int32_t d = OctagonalDistance(car->position[0] - Cars[PLAYER_CAR].position[0],
                                            car->position[2] - Cars[PLAYER_CAR].position[2]);
        nearest = std::min(nearest, d);
        // Only the last 500 ticks count, which leaves 1000 for the approach; more than 400 of them
        // must be within 4000.
        if (i >= 1000 && d < 4000) closeTicks++;
    }
    UnloadTown();
    EXPECT_LT(nearest, 2000);
    EXPECT_GT(closeTicks, 400) << "it stays near the player";
}

}  // namespace
