// The interview: manoeuvres ticked once each, the slalom zones in either direction, crashes
// counted once per cooldown, the stopwatch, the verdicts and the checklist's ticks.
#include "mission_fixture.h"
#include "missions/interview.h"
#include "platform/gamestart.h"
#include "platform/speech.h"
#include "platform/text.h"
#include "vehicles/cameras.h"
#include "vehicles/traffic.h"
#include <functional>
#include "world/textures.h"

// The interview's state is global, so the fixture sets it up afresh for each test. The tests drive
// it by writing car and crash values directly and then stepping UpdateInterview through Run.
class InterviewTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ClearMissionState();
        CurrentCity = CITY_INTERVIEW;
        TrainingGame = 0;
        TrainingMode = 0;
        InterviewCrashes = 0;
        ResetInterview();
        Interview.stopwatchRate = STOPWATCH_RATE;
        TickSprite = nullptr;
        PlacePlayer(-5000, -10000);
    }
    void TearDown() override {
        CurrentCity = 0;
        // The checklist test points TickSprite at a local record, which no longer exists by the
        // time this runs, so the pointer must not outlive the test.
        TickSprite = nullptr;
        MissionTest::TearDown();
    }
    // The same pad value goes to every tick of the run; a test whose input changes from tick to
    // tick calls this once per tick.
    static void Run(uint32_t pad = 0, int ticks = 1) {
        for (int i = 0; i < ticks; i++) UpdateInterview(pad);
    }
    // The centre of a car-park zone: rows of three from z -10000 down, columns from x -5000.
    static void DriveToZone(int zone) {
        // The zone number splits into a column (zone % 3) and a row (zone / 3): zone 7 is column
        // 1, row 2, so the player goes to x -10000, z -15000.
        static const int32_t rowZ[] = {-10000, -12000, -15000, -18000, -20000};
        static const int32_t columnX[] = {-5000, -10000, -15000};
        PlacePlayer(columnX[zone % 3], rowZ[zone / 3]);
    }
};

TEST_F(InterviewTest, CarParkZones) {
    // The points sit on both sides of the borders: x -7452 is still column 0 and -7453 is column
    // 1, z -19459 is row 3 and -19460 is row 4. The first and last cases lie far out and still
    // give the end zones, 0 and 14.
    struct Case {
        int32_t x, z, zone;
    } const cases[] = {
        {0, 0, 0},          {-7452, -10459, 0}, {-7453, -10459, 1}, {-13525, -10460, 4},
        {-13526, -13459, 5}, {-20000, -16459, 8}, {0, -19459, 9},    {-9000, -19460, 13},
        {-30000, -90000, 14},
    };
    for (const Case& c : cases) EXPECT_EQ(GetCarParkZone(c.x, c.z), c.zone) << c.x << ", " << c.z;
}

TEST_F(InterviewTest, TheFirstTickStartsTheRunningState) {
    PlayerFrozen = 1;
    Run();
    EXPECT_EQ(InterviewState, INTERVIEW_RUNNING);
    EXPECT_EQ(PlayerFrozen, 0);
    EXPECT_EQ(Interview.messageTicks, 250);
    EXPECT_EQ(Interview.message, InterfaceText[282]);
}

TEST_F(InterviewTest, AManoeuvreIsTickedOnlyOnce) {
    InterviewState = INTERVIEW_RUNNING;
    EXPECT_EQ(CompleteManoeuvre(3), 1);
    EXPECT_EQ(Interview.messageTicks, 150);
    // Cleared so that a repeat which started the message again would show up as a non-zero count.
    Interview.messageTicks = 0;
    EXPECT_EQ(CompleteManoeuvre(3), 0);
    EXPECT_EQ(Interview.messageTicks, 0);
    EXPECT_EQ(Interview.doneCount, 1);
    // Manoeuvre 3 comes round again in this loop, yet the count ends at MANOEUVRE_COUNT. The last
    // completion itself sets the passed state; no update tick runs in between.
    for (int i = 0; i < MANOEUVRE_COUNT; i++) CompleteManoeuvre(i);
    EXPECT_EQ(Interview.doneCount, MANOEUVRE_COUNT);
    EXPECT_EQ(InterviewState, INTERVIEW_PASSED);
}

// Driving the slalom through the zones, either way round, ticks its manoeuvre when more zones
// than the sequence holds follow it.
TEST_F(InterviewTest, SlalomZonesMatchForwardsAndBackwards) {
    // Each path is a closed loop of neighbouring zones. This one weaves through columns 0 and 1 in
    // 16 steps; the other follows the rim of the three by five grid in 12.
    const std::vector<int> a = {0, 1, 4, 3, 6, 7, 10, 9, 12, 13, 10, 9, 6, 7, 4, 3};
    const std::vector<int> c = {0, 1, 2, 5, 8, 11, 14, 13, 12, 9, 6, 3};
    struct Case {
        const std::vector<int>* path;
        bool backwards;
        int start;
        int manoeuvre;
    } const cases[] = {{&a, false, 0, 2}, {&a, true, 5, 2}, {&c, false, 3, 8}, {&c, true, 0, 8}};
    for (const Case& k : cases) {
        ResetInterview();
        InterviewState = INTERVIEW_RUNNING;
        const int n = int(k.path->size());
        // One tick more than the loop has zones, so the last tick returns to the starting zone.
        // The manoeuvre must still be open before that tick and done after it.
        for (int i = 0; i <= n; i++) {
            EXPECT_FALSE(Interview.done[k.manoeuvre]) << "too early at " << i;
            // The remainder of a negative number is negative in C++, hence the second wrap.
            // Backwards from 0 on the 12-zone path, step 1 gives -1, then 11, which is zone 3.
            const int at = ((k.backwards ? k.start - i : k.start + i) % n + n) % n;
            DriveToZone((*k.path)[at]);
            Run();
        }
        EXPECT_TRUE(Interview.done[k.manoeuvre]) << k.backwards << " " << k.manoeuvre;
    }
}

TEST_F(InterviewTest, ACrashWithinTheCooldownIsNotCounted) {
    InterviewState = INTERVIEW_RUNNING;
    InterviewCrashes = 1;
    Run();
    EXPECT_EQ(Interview.crashCount, 1);
    // The first crash counted on tick 1. These are ticks 2 to 40, all ignored although a crash is
    // reported on each; the one on tick 41 counts again.
    for (int i = 0; i < 39; i++) {
        InterviewCrashes = 1;
        Run();
    }
    EXPECT_EQ(Interview.crashCount, 1);
    InterviewCrashes = 1;
    Run();
    EXPECT_EQ(Interview.crashCount, 2);
    // A jump in damage counts as a crash too, once the cooldown is over.
    Run(0, 40);
    // InterviewCrashes is not raised here, so the third crash can come only from the damage rising
    // to 248 within one tick.
    Cars[0].totalDamage = 8 * 31;
    Run();
    EXPECT_EQ(Interview.crashCount, 3);
}

TEST_F(InterviewTest, TheFourthCrashFails) {
    InterviewState = INTERVIEW_RUNNING;
    for (int crash = 0; crash < 3; crash++) {
        InterviewCrashes = 1;
        // The crash tick and 40 more, which lets the cooldown run out so that the next crash
        // counts.
        Run(0, 41);
    }
    InterviewCrashes = 1;
    Run();
    EXPECT_EQ(Interview.crashCount, 4);
    // Failing takes three ticks: this one counts the fourth crash, the next changes the state and
    // freezes the player, and the one after gives the verdict.
    EXPECT_EQ(InterviewState, INTERVIEW_RUNNING);
    Run();
    EXPECT_EQ(InterviewState, INTERVIEW_FAILED);
    EXPECT_EQ(PlayerFrozen, 1);
    Run();  // no end delay runs: the verdict at once
    EXPECT_EQ(Interview.message, InterfaceText[284]);
    EXPECT_EQ(Interview.messageTicks, 300);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED);
    EXPECT_EQ(MissionState.EndCountdown, 300);
    // The end is handled once.
    MissionState.EndCountdown = 0;
    // With no end delay running, a second handling of the end would write the failed objective
    // here again.
    MissionState.Objective = 0;
    Run();
    EXPECT_EQ(MissionState.Objective, 0);
}

TEST_F(InterviewTest, PassingEndsWithItsMessage) {
    InterviewState = INTERVIEW_RUNNING;
    for (int i = 0; i < MANOEUVRE_COUNT; i++) CompleteManoeuvre(i);
    // A running end delay holds the verdict back, leaving only the camera to move; setting it to 0
    // below lets the verdict through.
    MissionState.EndCountdown = 2;
    const int32_t yaw = ChaseCameraYawOffset;
    Run();
    // The mask keeps the yaw within 0 to 4095 when it passes zero: 5 - 11 = -6 becomes 4090.
    EXPECT_EQ(ChaseCameraYawOffset, (yaw - 11) & 0xFFF);  // the camera orbits during the end delay
    MissionState.EndCountdown = 0;
    Run();
    EXPECT_EQ(Interview.message, InterfaceText[283]);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_ENDED);
    EXPECT_EQ(MissionState.EndCountdown, 150);
}

// One turn in about 3000 ticks, flashing during its last quarter; then the interview fails.
TEST_F(InterviewTest, TheStopwatchRunsOutAfterOneTurn) {
    InterviewState = INTERVIEW_RUNNING;
    int flashFrom = 0, failedAt = 0;
    // The limit of 4000 ends the loop if the stopwatch never runs out; failedAt then stays 0 and
    // the check below fails.
    for (int tick = 1; tick <= 4000 && !failedAt; tick++) {
        Run();
        if (!flashFrom && Interview.flashStep != 0) flashFrom = tick;
        if (InterviewState == INTERVIEW_FAILED) failedAt = tick;
    }
    // A full turn is 4096 units at 1.365 a tick, so flashing starts near tick 2250 and the failure
    // comes near tick 3001.
    EXPECT_NEAR(flashFrom, 3072 / 1.365, 3);
    EXPECT_NEAR(failedAt, 4096 / 1.365, 3);
    EXPECT_EQ(PlayerFrozen, 1);
}

TEST_F(InterviewTest, DrivingManoeuvres) {
    struct Case {
        const char* name;
        int manoeuvre;
        // Called before each update to set the car and the pad. The tick count beside it is exact:
        // the manoeuvre must be open before every tick and done after the last.
        std::function<void(int tick, uint32_t* pad)> drive;
        int ticks;
    } const cases[] = {
        {"burnout", 0, [](int, uint32_t* pad) { *pad = INTERVIEW_PAD_BURNOUT; Cars[0].forwardSpeed = 51 << 12; }, 1},
        {"spin", 4, [](int, uint32_t*) { Cars[0].body.angVel[1] = 301 << 12; }, 71},
        {"handbrake turn", 3,
         [](int, uint32_t* pad) { *pad = INTERVIEW_PAD_HANDBRAKE; Cars[0].body.angVel[1] = -(251 << 12); }, 41},
        {"emergency stop", 7,
         [](int tick, uint32_t* pad) {
             // Ticks 0 to 4 run just above 170 << 12, then the speed drops to 16 << 12 with the
             // brake held for the 39 ticks from 5 to 43.
             Cars[0].forwardSpeed = tick < 5 ? 0xAA001 : 0x10000;
             *pad = tick < 5 ? 0 : INTERVIEW_PAD_BRAKE;
         },
         5 + 39},  // the tick the speed drops counts down too
        {"reverse turn", 5,
         [](int tick, uint32_t*) {  // a tick without a turn first sets the countdown
             Cars[0].forwardSpeed = tick ? -(101 << 12) : 0;
             Cars[0].body.angVel[1] = tick ? 201 << 12 : 0;
         },
         41},
    };
    for (const Case& c : cases) {
        ResetInterview();
        InterviewState = INTERVIEW_RUNNING;
        // Clears the speed and spin left by the case before. The player is placed afterwards,
        // because this wipes the car's position too.
        Cars[0] = CAR_STATE{};
        PlacePlayer(-5000, -10000);
        for (int tick = 0; tick < c.ticks; tick++) {
            EXPECT_FALSE(Interview.done[c.manoeuvre]) << c.name << " too early at " << tick;
            uint32_t pad = 0;
            c.drive(tick, &pad);
            Run(pad);
        }
        EXPECT_TRUE(Interview.done[c.manoeuvre]) << c.name;
        // Exactly one, so the driving must not complete another manoeuvre on the side.
        EXPECT_EQ(Interview.doneCount, 1) << c.name;
    }
}

TEST_F(InterviewTest, ChecklistTicksWipeInUpToTheSpriteWidth) {
    TEXTURE_DETAIL line{};
    line.width = 10;
    TickSprite = &line;
    Interview.done[2] = 1;
    std::vector<int> wipes;
    for (int i = 0; i < 5; i++) {
        UpdateChecklistTicks();
        wipes.push_back(Interview.wipe[2]);
    }
    // Three pixels a tick: the fourth step would reach 12 and is held at the sprite's width of 10.
    EXPECT_EQ(wipes, (std::vector<int>{3, 6, 9, 10, 10}));
    EXPECT_EQ(Interview.wipe[1], 0);
    CurrentCity = 0;  // only on the interview level
    UpdateChecklistTicks();
    EXPECT_EQ(Interview.wipe[2], 10);
}

TEST_F(InterviewTest, PassedDuringPlayback) {
    InterviewState = INTERVIEW_RUNNING;
    CameraMode = CAMERA_IN_CAR;
    PassInterview();
    EXPECT_EQ(InterviewState, INTERVIEW_PASSED);
    EXPECT_EQ(CameraMode, CAMERA_CHASE);
    EXPECT_EQ(PlayerFrozen, 1);
}

namespace {

// Traffic slots are global, so they are emptied before each test and again afterwards, and the
// parked cars do not reach later tests.
class InterviewParkingTest : public testing::Test {
protected:
    void SetUp() override {
        InitTraffic();
        CurrentCity = CITY_INTERVIEW;
        DemoMission = 0;
        MissionNumber = 1;
    }
    void TearDown() override { InitTraffic(); }
    static int ParkedCount() {
        int n = 0;
        for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) n += TrafficSlots[i].control == CONTROL_PARKED;
        return n;
    }
};

TEST_F(InterviewParkingTest, TheCarParkIsFilledOnlyOnTheInterviewLevel) {
    ParkInterviewCars();
    EXPECT_EQ(ParkedCount(), 13);
    // Stays false when no parked car has x -12800, so a missing car fails the check just as a
    // wrong z or heading does.
    bool corner = false;
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++)
        if (TrafficSlots[i].control == CONTROL_PARKED && TrafficCars[i].position[0] == -12800)
            corner = TrafficCars[i].position[2] == -10200 && TrafficCars[i].heading == 1024;
    EXPECT_TRUE(corner) << "the car at the corner is not moved";
    const struct {
        const char* what;
        int city, demo, mission;
    } none[] = {{"another city", 0, 0, 1}, {"a demo mission", CITY_INTERVIEW, 1, 1}, {"mission 201", CITY_INTERVIEW, 0, 201}};
    // Each row changes one condition and keeps the other two as in the run that parked 13 cars.
    // The slots are emptied first, or those cars would still be counted.
    for (const auto& c : none) {
        InitTraffic();
        CurrentCity = c.city;
        DemoMission = c.demo;
        MissionNumber = c.mission;
        ParkInterviewCars();
        EXPECT_EQ(ParkedCount(), 0) << c.what;
    }
}

}  // namespace

TEST_F(InterviewTest, TheClockSetterAndTheWipeStepper) {
    Run(0, 5);
    SetInterviewClock();
    EXPECT_EQ(Interview.clock, 180);
    // Box 0 is 58 pixels wide (21..79), box 5 is 89 (20..109).
    for (int step = 1; step <= 3; step++) AdvanceWipe(0);
    EXPECT_EQ(Interview.wipe[0], 57);
    AdvanceWipe(0);
    EXPECT_EQ(Interview.wipe[0], 58) << "no wider than its box";
    AdvanceWipe(5);
    EXPECT_EQ(Interview.wipe[5], 19);
    EXPECT_EQ(Interview.wipe[1], 0) << "only the one asked for";
    // One index before the list and one past its end. Afterwards no wipe may exceed 89, the width
    // of box 5.
    AdvanceWipe(-1);
    AdvanceWipe(MANOEUVRE_COUNT);
    for (int i = 0; i < MANOEUVRE_COUNT; i++) EXPECT_LE(Interview.wipe[i], 89) << i;
}

