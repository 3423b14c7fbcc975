// Fleeing: the horn's and the cops' scatter reach, the danger zone ahead of the player's moving
// car with the offence it reports, and the dive aside away from the car's path.
#include <cmath>

#include "frontend/gvars.h"
#include "ped_fixture.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"

namespace peds {
namespace {

// Checks what sets a pedestrian fleeing and where its dive takes it. The town is all pavement, so
// only the player's car, the horn or a chair slot decides the outcome. MovePlayer puts the car at
// the origin with a heading and speed, ScatterPedestrians stands for the horn, and
// UpdatePedestrians runs the danger check and the dive. The offence record and FelonyRating are
// globals that carry over between cases, so they are reset where a report is expected.
class FleeTest : public PedestrianTest {
protected:
    void SetUp() override {
        PedestrianTest::SetUp();
        ROAD_GRID_SPEC grid = EmptyGrid();
        Pave(grid, 0, GRID - 1, 0, GRID - 1);
        Load(grid);
        BuildCarCornerTable();
        UseCopModel = 1;
        CopsSeePlayer = 1;
        FelonyRating = 0;
        Offences.timers[OFFENCE_PEDESTRIANS][1] = 50;
        Offences.penalties[OFFENCE_PEDESTRIANS][0] = Offences.penalties[OFFENCE_PEDESTRIANS][1] = 300;
    }
    void TearDown() override {
        UseCopModel = 0;
        CopsSeePlayer = 0;
        FelonyRating = 0;
        PedestrianTest::TearDown();
    }
    // The player's car at the origin moving along the heading at the speed.
    static void MovePlayer(int32_t heading, int32_t speed) {
        CAR_STATE* car = PlaceCar(PLAYER_CAR, 0, 0, heading);
        car->speed = speed;
        // The velocity is the heading's unit vector times speed times 256: heading 1024 at speed
        // 50 gives 12800 along x and 0 along z.
        car->velocityWhole[0] = int32_t(GetSine(heading) * float(speed) * 256.0f);
        car->velocityWhole[2] = int32_t(GetCosine(heading) * float(speed) * 256.0f);
    }
    // A walker told to flee first blends while its state is still walking, so a blend with a dive
    // queued counts as fleeing too.
    static bool IsFleeing(const PEDESTRIAN* p) {
        return p->state == PED_DIVING || ((p->flags & PED_BLENDING) && p->nextState == PED_DIVING);
    }
};

TEST_F(FleeTest, TheHornScattersThoseWithin750) {
    MovePlayer(0, 0);
    struct CASE {
        float x, z;
        bool flees;
    };
    // The reach fits the longer axis plus half the shorter, not the true distance: (600, 300)
    // gives 600 + 150 = 750 and flees, while (600, 302) gives 751 and stays, though both are about
    // 671 away in a straight line.
    const CASE cases[] = {{700, 0, true}, {600, 300, true}, {-300, -600, true}, {600, 302, false}, {0, 751, false},
                          {-760, 0, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        InitPedestrians();
        PEDESTRIAN* p = Place(c.x, c.z);
        SetPedestrianState(p, PED_WALKING);
        ScatterPedestrians(PLAYER_CAR);
        EXPECT_EQ(IsFleeing(p), c.flees);
        for (int tick = 0; tick < 3; tick++) UpdatePedestrians();
        EXPECT_EQ(p->state == PED_DIVING, c.flees) << "the blend of one tick leads into the dive";
    }
    EXPECT_EQ(FelonyRating, 0) << "the horn alone is no offence";
}

TEST_F(FleeTest, ACarComingAtAPedestrianMakesItDiveAndIsAnOffence) {
    struct CASE {
        const char* what;
        int32_t heading;
        float x, z;
        bool flees;
    };
    // Ahead means along the car's motion, so z 1200 is in front at heading 0 but behind at heading
    // 2048. The cases put the zone's depth between 1200 and 1600, and its half width between 150
    // and 400.
    const CASE cases[] = {
        {"straight ahead", 0, 0, 1200, true},
        {"ahead and just inside the car's width", 0, 150, 900, true},
        {"ahead along +x", 1024, 1000, 100, true},
        {"beside the car, outside its width", 0, 400, 900, false},
        {"behind the car", 0, 0, -800, false},
        {"ahead beyond the danger depth", 0, 0, 1600, false},
        {"ahead of a car moving the other way", 2048, 0, 1200, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        InitPedestrians();
        std::memset(Offences.timers, 0, sizeof Offences.timers);
        // Clearing the timers also wiped the value from SetUp, so it is put back; the penalties
        // were not touched.
        Offences.timers[OFFENCE_PEDESTRIANS][1] = 50;
        FelonyRating = 0;
        MovePlayer(c.heading, 50);
        PEDESTRIAN* p = Place(c.x, c.z);
        SetPedestrianState(p, PED_WALKING);
        p->angles[1] = 0;
        UpdatePedestrians();
        EXPECT_EQ(IsFleeing(p), c.flees);
        EXPECT_EQ(FelonyRating > 0, c.flees) << "fleeing from the player's car reports the offence";
    }
}

TEST_F(FleeTest, TheDiveCarriesThePedestrianAwayFromTheCarsPath) {
    for (float side : {-120.0f, 120.0f}) {
        SCOPED_TRACE(side);
        InitPedestrians();
        MovePlayer(0, 50);
        PEDESTRIAN* p = Place(side, 1000);
        SetPedestrianState(p, PED_WALKING);
        UpdatePedestrians();
        ASSERT_TRUE(IsFleeing(p));
        MovePlayer(0, 0);  // the car stops, so nothing new sets it fleeing
        for (int tick = 0; tick < 12; tick++) UpdatePedestrians();
        ASSERT_EQ(p->state, PED_DIVING);
        EXPECT_GT(std::fabs(p->position[0]), std::fabs(side) + 100.0f) << "now at " << p->position[0];
        // The distance check alone would also pass for a dive across the car's path, such as from
        // -120 to 300.
        EXPECT_EQ(std::signbit(p->position[0]), std::signbit(side)) << "it dives to its own side";
    }
}

TEST_F(FleeTest, ASitterOnATakenChairFleesAtOnce) {
    // The car heads along +z from the origin, far from the sitter at (6000, 6000), so the chair
    // slot placed on the sitter is what makes it flee.
    MovePlayer(0, 30);
    PEDESTRIAN* p = Place(6000, 6000, PED_SITTER);
    SetPedestrianState(p, PED_SITTING);
    UpdatePedestrians();
    EXPECT_FALSE(IsFleeing(p));
    const int slot = AllocChairSlot();
    ASSERT_GE(slot, 0);
    ChairSlots[slot].x = 6000, ChairSlots[slot].z = 6000;
    UpdatePedestrians();
    EXPECT_TRUE(IsFleeing(p));
    EXPECT_EQ(p->kind, PED_WALKER) << "a sitter that flees walks on afterwards";
}

}  // namespace
}  // namespace peds
