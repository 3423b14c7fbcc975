// The felony rating: offences seen by a cop, their timers, decay below the wanted mark and
// growth while wanted and seen, roadblock requests, and the cops' view.
#include <gtest/gtest.h>

#include "cop_fixture.h"
#include "interface/pause.h"
#include "platform/maths.h"
#include "world/roads_fixture.h"

namespace {

using namespace copfix;

// Exercises the felony rating through its global state: FelonyRating, CopsSeePlayer, CopView and
// the timers in Offences. StartAt sets a rating and whether a cop sees the player, then a test
// reports offences, lets CheckPlayerOffences find them, or runs UpdateFelony tick by tick, and
// compares the rating afterwards. A fake traffic object records roadblock requests and red light
// queries, so those are checked without real traffic. Loops over cases call ResetFelony where
// timers or the last offence of one case would spoil the next.
class FelonyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPolice();
        // No road is remembered, so the first one the player stands on counts as newly entered.
        RedLightRoad = -1;
    }
    void TearDown() override {
        UnbindFakeTraffic();
        // Some tests turn on the no-felony cheat, which would keep later tests from counting
        // offences.
        OptionToggles = {};
    }
    // The rating as it stands, seen by a cop (or not), with the view it gives.
    static void StartAt(int32_t rating, int seen) {
        // The rating must be stored before SetCopView runs, because the view's reach is chosen
        // from FelonyRating.
        FelonyRating = rating;
        CopsSeePlayer = seen;
        SetCopView(&CopView);
    }
    static void RunFelony(int ticks) {
        for (int i = 0; i < ticks; i++) UpdateFelony(&Offences);
    }
};

// A calm player gains 682 for any offence in the table, which already reaches the wanted mark.
// Once wanted, minor offences add nothing, endangering pedestrians adds 75 and a federal offence
// 25, while hitting a vehicle, the police or property still adds the full 682.
TEST_F(FelonyTest, SeenOffencesAddTheirPenaltyForCalmAndWanted) {
    // Penalty added when the player is not wanted (rating 0) and when wanted (rating 1000).
    struct CASE {
        int offence;
        int32_t calm, wanted;
    } cases[] = {
        {OFFENCE_SIDEWALK, 682, 0},    {OFFENCE_PEDESTRIANS, 682, 75}, {OFFENCE_SPEEDING, 682, 0},
        {OFFENCE_RED_LIGHT, 682, 0},   {OFFENCE_HIT_VEHICLE, 682, 682}, {OFFENCE_HIT_POLICE, 682, 682},
        {OFFENCE_PROPERTY, 682, 682},  {OFFENCE_FEDERAL, 682, 25},      {OFFENCE_WRONG_WAY, 682, 0},
        {OFFENCE_NO_LIGHTS, 682, 0},   {OFFENCE_RECKLESS, 682, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(OffenceNames[c.offence]);
        ResetFelony(&Offences);
        StartAt(0, 1);
        ReportOffence(&Offences, c.offence, 4096);
        EXPECT_EQ(FelonyRating, c.calm);
        EXPECT_GE(FelonyRating, FELONY_WANTED) << "one offence makes the player wanted";
        EXPECT_EQ(LastOffence, c.offence);

        // Without this reset the timer started by the first report would block the second one, and
        // LastOffence would still name the offence when the unseen case expects -1.
        ResetFelony(&Offences);
        StartAt(1000, 1);
        ReportOffence(&Offences, c.offence, 4096);
        EXPECT_EQ(FelonyRating, 1000 + c.wanted);

        ResetFelony(&Offences);
        StartAt(1000, 0);
        ReportOffence(&Offences, c.offence, 4096);
        EXPECT_EQ(FelonyRating, 1000) << "no cop sees it";
        EXPECT_EQ(LastOffence, -1);
    }
}

// The scale is a fraction of 4096, so 2048 halves the penalty: 682 * 2048 / 4096 = 341. Either the
// cheat or a missing cop model brings it to zero, although a cop sees the player.
TEST_F(FelonyTest, OffencesAreNotCountedUnderTheCheatOrWithoutTheCopModel) {
    struct CASE {
        const char* name;
        int32_t cheat, copModel, scale;
        int32_t expected;
    } cases[] = {
        {"counted", 0, 1, 4096, 682},
        {"no-felony cheat", 1, 1, 4096, 0},
        {"cop model off", 0, 0, 4096, 0},
        {"half scale", 0, 1, 2048, 341},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFelony(&Offences);
        OptionToggles.CheatNoFelony = c.cheat;
        UseCopModel = c.copModel;
        StartAt(0, 1);
        ReportOffence(&Offences, OFFENCE_SPEEDING, c.scale);
        EXPECT_EQ(FelonyRating, c.expected);
    }
}

TEST_F(FelonyTest, TheRatingNeverPassesTheTop) {
    // 3800 + 682 = 4482 would pass the top, so the rating has to stop at FELONY_MAX.
    StartAt(3800, 1);
    ReportOffence(&Offences, OFFENCE_HIT_VEHICLE, 4096);
    EXPECT_EQ(FelonyRating, FELONY_MAX);
    // Adding INT32_MAX to a rating already at the top would overflow 32 bits, so the cap must hold
    // without the sum wrapping to a negative rating.
    IncreaseFelony(INT32_MAX);
    EXPECT_EQ(FelonyRating, FELONY_MAX);
}

TEST_F(FelonyTest, TimersBlockRepeatsAndRunOnlyWhileWantedAndSeen) {
    StartAt(700, 1);
    ReportOffence(&Offences, OFFENCE_HIT_VEHICLE, 4096);
    ASSERT_EQ(FelonyRating, 700 + 682);
    ASSERT_EQ(Offences.timers[OFFENCE_HIT_VEHICLE][0], 64);

    // Out of sight the timer keeps its 64 however many ticks pass, so hiding does not make the
    // same offence countable again sooner.
    CopsSeePlayer = 0;
    RunFelony(300);
    EXPECT_EQ(Offences.timers[OFFENCE_HIT_VEHICLE][0], 64) << "frozen while unseen";

    CopsSeePlayer = 1;
    // 63 seen ticks bring the timer from 64 to 1, and a single remaining tick is still enough to
    // block a repeat.
    RunFelony(63);
    EXPECT_EQ(Offences.timers[OFFENCE_HIT_VEHICLE][0], 1);
    // Read again here rather than assumed to be 1382, because a wanted and seen player's rating
    // also grows during the ticks just run.
    const int32_t before = FelonyRating;
    ReportOffence(&Offences, OFFENCE_HIT_VEHICLE, 4096);
    EXPECT_EQ(FelonyRating, before) << "still blocked";

    RunFelony(1);
    EXPECT_EQ(Offences.timers[OFFENCE_HIT_VEHICLE][0], 0);
    ReportOffence(&Offences, OFFENCE_HIT_VEHICLE, 4096);
    EXPECT_EQ(FelonyRating, before + 682);
}

// This offence is not held back by a timer, so five reports give 5 * 75 = 375. Five ticks are too
// few for the slow growth to add a point.
TEST_F(FelonyTest, EndangeringPedestriansCountsEveryTick) {
    StartAt(1000, 1);
    for (int i = 0; i < 5; i++) {
        ReportOffence(&Offences, OFFENCE_PEDESTRIANS, 4096);
        RunFelony(1);
    }
    EXPECT_EQ(FelonyRating, 1000 + 5 * 75);
}

// 681 is one short of the wanted mark, so the rating falls even though a cop sees the player.
// Running 62 ticks and then one more pins the step to the 63rd tick.
TEST_F(FelonyTest, BelowTheWantedMarkTheRatingOnlyDecays) {
    StartAt(681, 1);
    RunFelony(62);
    EXPECT_EQ(FelonyRating, 681);
    RunFelony(1);
    EXPECT_EQ(FelonyRating, 680) << "one point per 63 ticks";
    RunFelony(63 * 10);
    EXPECT_EQ(FelonyRating, 670);
    // 700 steps are more than the 670 points left, which proves the decay stops at zero.
    RunFelony(63 * 700);
    EXPECT_EQ(FelonyRating, 0) << "down to nothing, and no further";
}

// From the wanted mark up the rating gains one point per 63 ticks, but only while seen and not
// paused. Unseen it holds at 700 instead of decaying, and the top and zero are both resting
// points.
TEST_F(FelonyTest, WantedAndSeenTheRatingGrows) {
    struct CASE {
        const char* name;
        int32_t start;
        int seen, paused;
        int32_t after63;
    } cases[] = {
        {"seen", 700, 1, 0, 701},
        {"unseen", 700, 0, 0, 700},
        {"paused", 700, 1, 1, 700},
        {"at the top", FELONY_MAX, 1, 0, FELONY_MAX},
        {"nothing to decay", 0, 1, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFelony(&Offences);
        // Comes after ResetFelony so that the rating and view set here are the ones the ticks
        // start from.
        StartAt(c.start, c.seen);
        GamePaused = c.paused;
        RunFelony(62);
        EXPECT_EQ(FelonyRating, c.start);
        RunFelony(1);
        EXPECT_EQ(FelonyRating, c.after63);
    }
    GamePaused = 0;
}

// Three ticks give three requests, one per tick, when the player is wanted, seen and at or above
// the trigger. A trigger of 1000 still passes at rating 1000 and 1001 does not. Rating 600 asks
// for nothing even with trigger 0, as it is below the wanted mark.
TEST_F(FelonyTest, RoadblocksAreAskedForAheadOfThePlayerFromTheTrigger) {
    Cars[PLAYER_CAR].heading = 1024;  // driving along +x: direction 1
    Cars[PLAYER_CAR].forwardSpeed = 4096 * 50;
    struct CASE {
        int32_t rating, trigger;
        int seen;
        size_t requests;
    } cases[] = {{1000, 0, 1, 3}, {1000, 1000, 1, 3}, {1000, 1001, 1, 0}, {1000, 0, 0, 0}, {600, 0, 1, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rating << " trigger " << c.trigger << " seen " << c.seen);
        // The fake only collects requests, so the list is emptied to count those of this case
        // alone.
        Traffic.roadblocks.clear();
        RoadblockTrigger = c.trigger;
        StartAt(c.rating, c.seen);
        RunFelony(3);
        ASSERT_EQ(Traffic.roadblocks.size(), c.requests);
        for (int direction : Traffic.roadblocks) EXPECT_EQ(direction, 1);
    }
    RoadblockTrigger = 0;
}

// The switch falls exactly between 681 and 682, and all three measures double there: 4000 to 8000,
// 12500 to 25000 and 512 to 1024. They do not grow any further up to 4095.
TEST_F(FelonyTest, TheViewWidensFromTheWantedMark) {
    struct CASE {
        int32_t rating;
        COP_VIEW view;
    } cases[] = {{0, {4000, 12500, 512}}, {681, {4000, 12500, 512}}, {682, {8000, 25000, 1024}}, {4095, {8000, 25000, 1024}}};
    for (const CASE& c : cases) {
        FelonyRating = c.rating;
        COP_VIEW view{};
        SetCopView(&view);
        EXPECT_EQ(view.innerRadius, c.view.innerRadius) << c.rating;
        EXPECT_EQ(view.viewDistance, c.view.viewDistance) << c.rating;
        EXPECT_EQ(view.coneWidth, c.view.coneWidth) << c.rating;
    }
}

// The player at a distance and bearing from a cop at the origin.
static void PutPlayerAt(int32_t distance, int32_t bearing) {
    // Sine and cosine are scaled by 4096, which the division takes out again. Bearing 0 lies along
    // +z and 1024 along +x, so distance 10000 at bearing 1024 gives x 10000 and z 0. The 64-bit
    // product leaves room for large distances.
    Cars[PLAYER_CAR].position[0] = int32_t(int64_t(distance) * FixedSine(bearing) / 4096);
    Cars[PLAYER_CAR].position[2] = int32_t(int64_t(distance) * FixedCosine(bearing) / 4096);
}

// Inside the inner radius direction does not matter; beyond it the player must be within the view
// distance and the cone. The cone width counts both sides, so 512 allows 256 each way: 240 is seen
// and 272 is not. When wanted, 1024 allows 512, so 500 is seen and 530 is not. Bearing 4096 - 240
// must wrap round to 240 on the left.
TEST_F(FelonyTest, CopsSeeInsideTheRadiusAndWithinTheirCone) {
    COP_STATE* cop = PlaceCop(0, 0, 0, 0);
    ASSERT_NE(cop, nullptr);
    struct CASE {
        const char* name;
        int32_t rating, copHeading, distance, bearing;
        int seen;
    } cases[] = {
        {"behind, inside the radius", 0, 0, 3900, 2048, 1},
        {"behind, outside the radius", 0, 0, 4200, 2048, 0},
        {"ahead, in reach", 0, 0, 12000, 0, 1},
        {"ahead, out of reach", 0, 0, 13000, 0, 0},
        {"inside the cone's edge", 0, 0, 10000, 240, 1},
        {"outside the cone's edge", 0, 0, 10000, 272, 0},
        {"left edge, inside", 0, 0, 10000, 4096 - 240, 1},
        {"left edge, outside", 0, 0, 10000, 4096 - 272, 0},
        {"looking along +x, ahead", 0, 1024, 10000, 1024, 1},
        {"looking along +x, behind", 0, 1024, 10000, 3072, 0},
        {"looking along -x, ahead", 0, 3072, 10000, 3072, 1},
        {"looking along -x, behind", 0, 3072, 10000, 1024, 0},
        {"wanted: wider radius", 700, 0, 7800, 2048, 1},
        {"wanted: further", 700, 0, 24000, 0, 1},
        {"wanted: wider cone", 700, 0, 20000, 500, 1},
        {"wanted: past the cone", 700, 0, 20000, 530, 0},
    };
    // The same table is expected to hold under both mission numbers.
    for (int mission : {1, 346}) {
        MissionNumber = mission;
        for (const CASE& c : cases) {
            SCOPED_TRACE(testing::Message() << "mission " << mission << ": " << c.name);
            FelonyRating = c.rating;
            // Follows the new rating, otherwise the cop would look with the radius and cone of the
            // previous case.
            SetCopView(&CopView);
            cop->heading = c.copHeading;
            PutPlayerAt(c.distance, c.bearing);
            EXPECT_EQ(CanCopSeePlayer(&CopView, cop->index), c.seen);
        }
    }
}

// Adds a town with roads under the player to the felony fixture and has the fake traffic report a
// red light, so that entering a road is an offence. The town is loaded after the police state is
// reset and unloaded before the base fixture is torn down.
class RedLightTest : public FelonyTest {
protected:
    void SetUp() override {
        FelonyTest::SetUp();
        town::LoadTown();
        PlaceCar(PLAYER_CAR, 0, 0, 0);
        Traffic.redLight = 1;
    }
    void TearDown() override {
        town::UnloadTown();
        FelonyTest::TearDown();
    }
    TestDirectory directory;
};

// Each road the player enters is asked about once; pavement keeps the remembered road and
// leaving the road network forgets it.
TEST_F(RedLightTest, EachRoadEnteredIsTestedOnce) {
    using namespace town;
    // Starting wanted keeps the rating at 1000, since a red light then adds nothing; the test
    // follows the queries instead.
    StartAt(1000, 1);
    int asked = 0;
    struct STEP {
        const char* name;
        int32_t column, row;
        int asked;  // the road asked about, -1 none
        int16_t remembered;
    } steps[] = {
        {"onto road 0", 7, 3, 0, 0},          {"along road 0", 7, 4, -1, 0},
        {"onto the pavement", 5, 3, -1, 0},   {"back onto road 0", 6, 3, -1, 0},
        {"onto the junction", 7, 7, -1, 0},   {"onto road 4", 11, 3, 4, 4},
        {"off the roads", 0, 0, -1, -1}, {"onto road 4 again", 11, 2, 4, 4},
    };
    // The steps build on each other, as RedLightRoad carries over. Pavement and junction leave it
    // at road 0, so coming back to road 0 asks nothing. Leaving the roads sets it to -1, so road 4
    // is asked about a second time, which makes three queries in all: roads 0, 4 and 4.
    for (const STEP& step : steps) {
        SCOPED_TRACE(step.name);
        // Counter and last road are cleared at each step, so a road number left from an earlier
        // query cannot pass for a new one.
        Traffic.redLightAsks = 0;
        Traffic.lastAskedRoad = -1;
        Cars[PLAYER_CAR].position[0] = CentreX(step.column);
        Cars[PLAYER_CAR].position[2] = CentreZ(step.row);
        CheckPlayerOffences(&Offences);
        EXPECT_EQ(Traffic.redLightAsks, step.asked < 0 ? 0 : 1);
        EXPECT_EQ(Traffic.lastAskedRoad, step.asked);
        EXPECT_EQ(RedLightRoad, step.remembered);
        asked += Traffic.redLightAsks;
    }
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(LastOffence, OFFENCE_RED_LIGHT);
    EXPECT_EQ(FelonyRating, 1000) << "a red light costs nothing once wanted";
    // The offence is recorded and its timer started even though it cost nothing. No felony tick
    // has run, so the timer still stands at 64.
    EXPECT_EQ(Offences.timers[OFFENCE_RED_LIGHT][0], 64);
}

// Speeding begins above 200, not at it, and missing lights count only at night with front damage
// above 1000. A calm player gains 682 for whichever offence is found.
TEST_F(FelonyTest, TheDriverOffencesOfATick) {
    struct CASE {
        const char* name;
        int32_t speed, handbrake, burnout, night, frontDamage;
        int offence;  // -1 none
    } cases[] = {
        {"speeding", 201, 0, 0, 0, 0, OFFENCE_SPEEDING},
        {"at the limit", 200, 0, 0, 0, 0, -1},
        {"handbrake", 0, 1, 0, 0, 0, OFFENCE_RECKLESS},
        {"burnout", 0, 0, 1, 0, 0, OFFENCE_RECKLESS},
        {"no lights at night", 0, 0, 0, 1, 1001, OFFENCE_NO_LIGHTS},
        {"lights at night", 0, 0, 0, 1, 1000, -1},
        {"no lights by day", 0, 0, 0, 0, 1001, -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFelony(&Offences);
        StartAt(0, 1);
        CAR_STATE& car = Cars[PLAYER_CAR];
        // All the inputs are written for each case, zeros included, so a handbrake or burnout from
        // the case before cannot add an offence.
        car.speed = c.speed;
        car.handbrake = c.handbrake;
        car.burnout = c.burnout;
        // Both front zones get the same damage, so these cases do not tell what happens when only
        // one of them is past 1000.
        car.damageZones[0] = car.damageZones[1] = c.frontDamage;
        Night = c.night;
        CheckPlayerOffences(&Offences);
        EXPECT_EQ(LastOffence, c.offence);
        EXPECT_EQ(FelonyRating, c.offence < 0 ? 0 : 682);
    }
    Night = 0;
}

}  // namespace
