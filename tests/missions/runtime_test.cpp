// The runtime around the script: the kit's missions played tick by tick, targets, the
// checkpoint, the clock, dash messages, the damage limit and the ends of a mission.
#include <string>

#include "datakit/languages.h"
#include "datakit/missions.h"
#include "missions/checkpoint.h"
#include "missions/messages.h"
#include "missions/mission_fixture.h"
#include "platform/text.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"

namespace {

using RuntimeTest = MissionTest;

// Plays missions tick by tick and checks how they progress and end. The tests on KitMissionTest
// use the kit's generated scripts, which need the language files loaded first for their words;
// those on RuntimeTest write a short script for one rule at a time. Both steer the game by setting
// globals such as the player's position, PursuitState or PlayerDamage between ticks, then read the
// outcome from MissionState. Start and StartKit already run one update, so a script's opening
// commands have taken effect before the first Tick.
class KitMissionTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ASSERT_EQ(WriteMissionScripts("."), 1);
        // The scripts name their words by line: the English files give them.
        ASSERT_EQ(WriteLanguageFiles("."), 1);
        LanguageIndex = 0;
        ASSERT_EQ(LoadLanguage(), 1);
    }
    void TearDown() override {
        MissionTest::TearDown();
        FreeLanguage();
        // The tables are global and outlast the fixture, so they are emptied to keep these lines
        // out of later tests.
        for (const char*& line : InterfaceText) line = nullptr;
        for (const char*& line : MissionText) line = nullptr;
    }

    // The counterpart of Start for scripts that SetUp has already written to disk.
    static void StartKit(int mission) {
        ASSERT_EQ(LoadMission(mission), 1) << ReadLog();
        UpdateMission();
    }

    // The ticks it took the objective word to become the value; -1 when it did not within the limit.
    static int TickUntil(int32_t objective, int limit) {
        for (int i = 1; i <= limit; i++) {
            Tick();
            // The whole word is compared, so the wanted value with a further bit set does not
            // count as a match.
            if (MissionState.Objective == objective) return i;
        }
        return -1;
    }
};

TEST_F(KitMissionTest, EveryKitScriptCompiles) {
    for (const KIT_MISSION& mission : KitMissions) {
        SCOPED_TRACE(mission.number);
        // EXPECT rather than ASSERT, so one script that does not compile leaves the others still
        // tried, each named by the trace.
        EXPECT_EQ(LoadMission(mission.number), 1);
        EXPECT_EQ(MissionState.MissionLoaded, 1);
        EXPECT_STREQ(MissionState.LevelName, "MIAMI_01.LEV");
        EXPECT_EQ(CurrentCity, 0);
    }
    EXPECT_EQ(ReadLog().find("FAILED"), std::string::npos) << ReadLog();
}

TEST_F(KitMissionTest, DrivingOntoTheTargetPassesTheMission) {
    StartKit(KIT_DRIVE_MISSION);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_TARGET);
    EXPECT_EQ(MaxCops, 2);
    Tick(100);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_TARGET) << "not reached from the start";

    // Off centre on both axes, about 361 units from the target, so the mission must accept a near
    // arrival and not just the exact point.
    PlacePlayer(KIT_DRIVE_TARGET_X - 300, KIT_DRIVE_TARGET_Z + 200);
    ASSERT_GT(TickUntil(OBJECTIVE_ENDED, 5), 0);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_ENDED);
    EXPECT_EQ(MissionState.FailReason, 0);
    EXPECT_EQ(MissionState.EndCountdown, END_DELAY_PASSED);
    EXPECT_EQ(PlayerFrozen, 1);
    EXPECT_EQ(CopsEnabled, 0);
    EXPECT_EQ(MissionTargets[0].Flags & TARGET_ON, 0u);
    EXPECT_STREQ(MissionState.MessageText, "Delivered.");
    EXPECT_EQ(MissionTimer.Flags & TIMER_RUNNING, 0u) << "the clock stops at the target";

    // A marker value: handling the end a second time would write the delay again, and the ten
    // ticks also show that UpdateMission does not count it down.
    MissionState.EndCountdown = 17;
    Tick(10);
    EXPECT_EQ(MissionState.EndCountdown, 17) << "the end is handled once";
}

TEST_F(KitMissionTest, RunningOutOfTimeFailsTheMission) {
    StartKit(KIT_DRIVE_MISSION);
    // The ten spare ticks let a slightly late failure report its real tick count instead of -1.
    const int ticks = TickUntil(OBJECTIVE_FAILED, KIT_DRIVE_SECONDS * TICKS_PER_SECOND + 10);
    EXPECT_EQ(ticks, KIT_DRIVE_SECONDS * TICKS_PER_SECOND);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED);
    EXPECT_EQ(MissionState.FailReason, FAIL_TIME_RAN_OUT);
    EXPECT_EQ(MissionState.EndCountdown, END_DELAY_FAILED);
    EXPECT_EQ(PlayerFrozen, 1);
    EXPECT_EQ(GetText("FAILEDMESSAGE"), "Too late - the buyer has gone.");

    PlacePlayer(KIT_DRIVE_TARGET_X, KIT_DRIVE_TARGET_Z);
    Tick(10);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED) << "a failed mission stays failed";
}

TEST_F(KitMissionTest, TheTimedRunVisitsItsDropsInTurn) {
    StartKit(KIT_TIMED_RUN_MISSION);
    const int32_t drops[][2] = {{-10500, 3750}, {23250, 3750}, {23250, 39750}};
    for (const auto& drop : drops) {
        // Gives the script time to move on to the next drop before the player is put there.
        Tick(10);
        EXPECT_EQ(MissionState.Objective, OBJECTIVE_TARGET);
        const int32_t before = MissionTimer.Frames;
        PlacePlayer(drop[0], drop[1]);
        // The arrival has to be noticed and the time added within these two ticks.
        Tick(2);
        EXPECT_GT(MissionTimer.Frames, before) << "each drop buys time";
    }
    Tick();
    EXPECT_EQ(MissionState.UserVar[0], 3);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_ENDED);
    EXPECT_EQ(MissionState.EndCountdown, END_DELAY_PASSED);
}

TEST_F(KitMissionTest, TheChaseIsWonByRammingTheGetawayCar) {
    StartKit(KIT_CHASE_MISSION);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_OPPONENT);
    // The count is set directly, with no collision played out: four impacts leave the chase open
    // and the fifth wins it.
    HeavyImpactCount = 4;
    Tick(5);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_OPPONENT);
    HeavyImpactCount = 5;
    EXPECT_GT(TickUntil(OBJECTIVE_ENDED, 3), 0);
    EXPECT_EQ(ChaseHqMode, 0);
}

TEST_F(RuntimeTest, ATargetWithoutDetectionIsNeverReached) {
    Start("SETTARGET 0 500 0 0\nENABLETARGET 0\nDISABLEDETECTION 0\nSET OBJECTIVE 2\nWAITFOROBJECTIVECOMPLETE\n"
          "MISSIONEND\n");
    // The next test meets the same target from the same spot, so it is not distance that holds the
    // objective back here.
    Tick(50);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_TARGET);
    EXPECT_EQ(NearestTargetDistance(), 0);
}

TEST_F(RuntimeTest, AWantedPlayerWhoMustLoseTheTailCannotReachTheTarget) {
    PursuitState = 2;
    Start("SETTARGET 0 500 0 0\nENABLETARGET 0\nSET NEEDTOLOSETAIL 1\nSET COP_AGGRESSION 682\nSET OBJECTIVE 2\n"
          "WAIT 99\n");
    Tick(5);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_TARGET);
    EXPECT_NE(MissionTargets[0].Flags & TARGET_LOSE_TAIL_DUE, 0u);
    // Only the pursuit is called off by the test, and a single tick is then enough to meet the
    // target.
    PursuitState = 0;
    Tick();
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_MET);
}

struct CHECKPOINT_CASE {
    int32_t dx, dz;
    bool reached;
};

TEST_F(RuntimeTest, TheCheckpointIsReachedInsideItsCircle) {
    // The radius is 500 and the edge itself is outside. An offset of 300, 300 is about 424 away
    // and counts; 499, 499 is about 706 away and does not, though each axis alone is within 500.
    // The misses follow the hits, so a reached flag surviving from an earlier load would show up.
    const CHECKPOINT_CASE cases[] = {{300, 300, true}, {0, 499, true}, {499, 499, false}, {500, 0, false}};
    for (const CHECKPOINT_CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dz));
        // Moved away first, because Start runs an update and the player still stands where the
        // previous case left him.
        PlacePlayer(0, 0);
        Start("CHECKPOINT 3 10000 20000\nSET OBJECTIVE 1\nWAITFOROBJECTIVECOMPLETE\nMISSIONEND\n");
        EXPECT_EQ(MissionTargets[0].Flags, TARGET_ON) << "target 0 shows the checkpoint";
        PlacePlayer(10000 + c.dx, 20000 - c.dz);
        Tick(3);
        // Only the one bit is tested, as the word may hold others besides it.
        EXPECT_EQ((MissionState.Objective & OBJECTIVE_ENDED) != 0, c.reached);
        EXPECT_EQ((Checkpoint.State & CHECKPOINT_REACHED) != 0, c.reached);
    }
}

TEST_F(RuntimeTest, TheDamageLimitFailsOnlyWhileItIsOn) {
    Start("SET MAXPLAYERDAMAGE 1000\nSET SMASHEDSOUND 4\nWAIT 99\n");
    // One over the limit, and still in force for the second script, which differs only in
    // switching the limit on.
    PlayerDamage = 1001;
    Tick(5);
    GamePaused = 1;
    Tick(5);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_NONE);

    GamePaused = 0;
    Start("SET MAXPLAYERDAMAGE 1000\nSET SMASHEDSOUND 4\nENABLEPLAYERDAMAGE\nWAIT 99\n");
    // No Tick is needed: the update inside Start already finds the damage over the limit.
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED);
    EXPECT_EQ(MissionState.FailReason, FAIL_SMASHED);
    EXPECT_EQ(MissionState.EndCountdown, END_DELAY_FAILED);
    EXPECT_EQ(MissionSamples[1], -1) << "the smashed sound is played once";
}

TEST_F(RuntimeTest, ACountdownDuringAPlayedBackChaseOnlyStops) {
    Start("COUNTDOWN 1\nWAIT 99\n");
    ChasePlayback = 1;
    // Sixty ticks outlast the countdown, so the clock has reached zero and would fail the mission
    // in a normal game.
    Tick(60);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_NONE);
    EXPECT_EQ(MissionTimer.Frames, 0);
    EXPECT_EQ(MissionTimer.Flags & TIMER_RUNNING, 0u);
}

// The frames are those before the update; the other fields are what the clock shows after it.
struct TIMER_CASE {
    int32_t frames;
    int32_t minutes, seconds, hundredths;
};

TEST_F(RuntimeTest, TheClockShowsMinutesSecondsAndHundredths) {
    // The update adds a frame before working out the time, at 50 frames a second: 3074 becomes
    // 3075, which is 61.5 seconds or 1:01.50. From 180000 frames, a full hour, minutes and seconds
    // are held at 59 while the hundredths go on changing.
    const TIMER_CASE cases[] = {{0, 0, 0, 2}, {3074, 1, 1, 50}, {179999, 59, 59, 0}, {180000, 59, 59, 2}};
    for (const TIMER_CASE& c : cases) {
        SCOPED_TRACE(c.frames);
        MISSION_TIMER timer = {c.frames, TIMER_VISIBLE | TIMER_RUNNING | TIMER_COUNTS_UP, 0, 0, 0, 0};
        UpdateMissionTimer(&timer);
        EXPECT_EQ(timer.Frames, c.frames + 1);
        EXPECT_EQ(timer.Minutes, c.minutes);
        EXPECT_EQ(timer.Seconds, c.seconds);
        EXPECT_EQ(timer.Hundredths, c.hundredths);
    }
}

TEST_F(RuntimeTest, DashMessagesDivideTheClockIntoBands) {
    Start("TIMEPLAYER\nADDDASHMESSAGE 10 \"Head north\"\nADDDASHMESSAGE 20 \"Turn east\"\nWAIT 99\n");
    EXPECT_EQ(GetDashMessage(0), nullptr);
    EXPECT_STREQ(GetDashMessage(5 * TICKS_PER_SECOND), "Head north");
    EXPECT_STREQ(GetDashMessage(10 * TICKS_PER_SECOND), "Turn east");
    // Checked before the next call, because asking for a message past the last band is itself what
    // fails the mission.
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_NONE);
    EXPECT_EQ(GetDashMessage(20 * TICKS_PER_SECOND), nullptr);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED) << "past the last band the time is up";
    EXPECT_EQ(MissionState.FailReason, FAIL_TIME_RAN_OUT);
}

TEST_F(RuntimeTest, TimeBonusesWithinTheirDisplayAddUp) {
    // No language is loaded in this fixture, so the plural and the singular word are supplied by
    // hand and taken out again at the end.
    InterfaceText[248] = "seconds";
    InterfaceText[298] = "second";
    Start("COUNTDOWN 30\nWAIT 99\n");
    const int32_t frames = MissionTimer.Frames;
    AddTimeBonus(&MissionState, 1);
    EXPECT_STREQ(TimeBonusText, "+1 second!");
    // The text shows the running total of 1 + 4, while the clock is given each bonus once, five
    // seconds in all.
    AddTimeBonus(&MissionState, 4);
    EXPECT_STREQ(TimeBonusText, "+5 seconds!");
    EXPECT_EQ(MissionTimer.Frames, frames + 5 * TICKS_PER_SECOND);
    Tick(TIME_BONUS_TICKS);
    EXPECT_EQ(TimeBonusTotal, 0);
    InterfaceText[248] = InterfaceText[298] = nullptr;
}

}  // namespace
