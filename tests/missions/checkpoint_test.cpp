// The checkpoint reach test, the race countdown, the smash score table and the trail of cones.
#include <cstring>
#include <filesystem>

#include "mission_fixture.h"
#include "missions/checkpoint.h"
#include "missions/scoring.h"
#include "missions/trail.h"
#include "platform/input.h"
#include "vehicles/collisions.h"
#include "world/models.h"

// Puts the player's car at chosen places, calls the checkpoint, scoring and trail updates
// directly, and reads the results from the globals they share: Checkpoint, MissionState,
// GameSelection, MissionTimer and the trail's cones. Because those globals outlive a test, the
// fixtures set them up again, and the ones that replace model names or the car's state put the old
// values back. Here the mission state is cleared before the checkpoint record is initialised.
// Passing checkpoints in order is the one case run through a compiled script; the recorder cases
// write a trail and load it again with the trail reader.
class CheckpointTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ClearMissionState();
        InitCheckpointLogos();
    }
};

TEST_F(CheckpointTest, ReachedOnlyInsideTheRadius) {
    // The squared distance must be below 250000, not equal to it: 499 along one axis gives 249001
    // and is reached, 500 gives exactly 250000 and is not. On the diagonal 300, 300 gives 180000,
    // inside, and 354, 354 gives 250632, just outside.
    struct Case {
        int32_t dx, dz;
        bool reached;
    } const cases[] = {
        {499, 499, false},  // 499² + 499² > 250000
        {300, 300, true},   {0, 499, true}, {-499, 0, true},
        {500, 0, false},    {0, -500, false}, {354, 354, false},
    };
    for (const Case& c : cases) {
        // A reached checkpoint changes its state, the objective and the target's flags, so each
        // case starts from a fresh record.
        ClearMissionState();
        InitCheckpointLogos();
        MissionState.Objective = OBJECTIVE_CHECKPOINT;
        SetCheckpointTarget(10000 + c.dx, -20000 + c.dz);
        Checkpoint.RadiusSquared = CHECKPOINT_RADIUS_SQUARED;  // as CHECKPOINT sets it
        PlacePlayer(10000, -20000);
        UpdateCheckpoint(&Checkpoint);
        EXPECT_EQ((Checkpoint.State & CHECKPOINT_REACHED) != 0, c.reached) << c.dx << ", " << c.dz;
        EXPECT_EQ(MissionState.Objective, c.reached ? OBJECTIVE_MET : OBJECTIVE_CHECKPOINT) << c.dx << ", " << c.dz;
        EXPECT_EQ((MissionTargets[0].Flags & TARGET_ON) != 0, !c.reached) << c.dx << ", " << c.dz;
    }
}

TEST_F(CheckpointTest, ReachedWithAnotherObjectiveLeavesTheObjective) {
    MissionState.Objective = OBJECTIVE_TARGET;
    // The car is not placed here, so this target has to lie within 500 units of where the fixture
    // leaves it.
    SetCheckpointTarget(100, 100);
    Checkpoint.RadiusSquared = CHECKPOINT_RADIUS_SQUARED;
    UpdateCheckpoint(&Checkpoint);
    EXPECT_TRUE(Checkpoint.State & CHECKPOINT_REACHED);
    EXPECT_FALSE(Checkpoint.Flags & CHECKPOINT_TARGET_SET);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_TARGET);
}

TEST_F(CheckpointTest, LogoExpiresAfterThirtyTicks) {
    // Far out of reach, so the updates below run the logo's count without also reaching the
    // checkpoint.
    SetCheckpointTarget(90000, 90000);
    Checkpoint.Flags |= CHECKPOINT_LOGO_SHOWN;
    for (int i = 0; i < 29; i++) UpdateCheckpoint(&Checkpoint);
    EXPECT_TRUE(Checkpoint.Flags & CHECKPOINT_LOGO_SHOWN);
    UpdateCheckpoint(&Checkpoint);
    EXPECT_FALSE(Checkpoint.Flags & CHECKPOINT_LOGO_SHOWN);
    EXPECT_EQ(Checkpoint.FrameCounter, 0);
}

// With the clock InitCheckpointLogos leaves running, the clock and the countdown both count,
// so GO comes after 45 ticks; after RESETCHECKPOINTS the clock stands and GO takes 90.
TEST_F(CheckpointTest, RaceCountdownRunsToGo) {
    // A step takes 30 counts. With two counts a tick it ends after 15 ticks and the third step at
    // 45; with one count a tick it takes 30 ticks and the third ends at 90.
    struct Case {
        bool reset;
        int goTick;
        std::vector<int> stepTicks;  // the ticks whose FrameCounter restarts (beeps at 30 and 60)
    } const cases[] = {
        {false, 45, {15, 30, 45}},
        {true, 90, {30, 60, 90}},
    };
    for (const Case& c : cases) {
        ClearMissionState();
        InitCheckpointLogos();
        // Has to follow InitCheckpointLogos, which would otherwise start the clock again.
        if (c.reset) Checkpoint = CHECKPOINT_STATE{};
        // As INITIALISERACE sets the record up.
        MissionState.Objective = OBJECTIVE_RACE_START;
        Checkpoint.State = CHECKPOINT_REACHED;
        Checkpoint.Kind = CHECKPOINT_KIND_COUNTDOWN;
        Checkpoint.Flags = CHECKPOINT_RACE;
        std::vector<int> steps;
        int go = 0;
        // Stops at GO, so the list of steps ends with it. The bound of 100 lies past the slower
        // case's 90, and go stays 0 if GO does not come.
        for (int tick = 1; tick <= 100 && !go; tick++) {
            UpdateCheckpoint(&Checkpoint);
            if (Checkpoint.FrameCounter == 0) steps.push_back(tick);
            if (MissionState.Objective == OBJECTIVE_MET) go = tick;
        }
        EXPECT_EQ(go, c.goTick) << c.reset;
        EXPECT_EQ(steps, c.stepTicks) << c.reset;
        EXPECT_EQ(Checkpoint.Kind, 0);
        EXPECT_TRUE(Checkpoint.Flags & CHECKPOINT_RACE_COUNTDOWN_DONE);
        // Whatever the clock counted before GO is dropped: the lap timer starts from zero in both
        // cases.
        EXPECT_EQ(Checkpoint.Timer.Frames, 0);
        EXPECT_EQ(Checkpoint.Timer.Flags, LAP_TIMER_FLAGS);
    }
}

// A level's model names as the level file gives them.
class SmashScoringTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // Only the pointer is kept, not the names; the level's own buffer is untouched and comes
        // back in TearDown.
        keptNames = ModelNames;
        keptSize = ModelNamesSize;
        keptCount = ModelCount;
        const char* const names[] = {"HOUSE", "cone", "BIN2", "GLASS07", "BENCH", "CONE2", "HOTDOGS", "LAMP", "GLASS34"};
        names_.clear();
        for (const char* name : names) names_.append(name).push_back('\0');
        // Taken after the last append, since a growing string may move its buffer. The names lie
        // end to end, each closed by a zero, and names_ must not change while ModelNames points
        // into it.
        ModelNames = names_.data();
        ModelNamesSize = int32_t(names_.size());
        ModelCount = int32_t(std::size(names));
        // Set before InitSmashScoring, which turns scoring on or off by the game type.
        GameSelection.type = SMASH_GAME_TYPE;
        AccumulatedDamage = 0;
        InitSmashScoring();
    }
    void TearDown() override {
        // Put back before names_ is destroyed with the fixture, or ModelNames would point to freed
        // memory.
        ModelNames = keptNames;
        ModelNamesSize = keptSize;
        ModelCount = keptCount;
        MissionTest::TearDown();
    }
    std::string names_;
    char* keptNames;
    int32_t keptSize, keptCount;
};

TEST_F(SmashScoringTest, KnockedObjectsScoreByTheirKind) {
    // Models are indices into the fixture's names. Models 1 and 5, cone and CONE2, share category
    // 0, so neither case nor a closing digit matters; likewise GLASS07 and GLASS34 share 16.
    // HOUSE, LAMP and -1 have no category and add nothing. The running total ends at 2290.
    struct Case {
        int32_t model;
        int32_t category;
        int32_t points;
    } const cases[] = {
        {0, SMASH_NO_CATEGORY, 0}, {1, 0, 100}, {2, 2, 200},   {3, 16, 95},  {4, 13, 700},
        {5, 0, 100},               {6, 14, 1000}, {7, SMASH_NO_CATEGORY, 0}, {8, 16, 95}, {-1, SMASH_NO_CATEGORY, 0},
    };
    ASSERT_EQ(SmashScoringOn, 1);
    int32_t total = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(GetSmashCategory(c.model), c.category) << c.model;
        AddSmashScore(c.model);
        total += c.points;
        EXPECT_EQ(CarnageScore, total) << c.model;
        EXPECT_EQ(GameSelection.score, total) << c.model;
    }
}

TEST_F(SmashScoringTest, CarDamageScoresAndTheScoreStopsAtItsLimit) {
    // 1250 holds ten whole 120s, worth 100 points each. The 50 left over are dropped, not carried
    // to the next call.
    AccumulatedDamage = 1250;
    AddSmashScore(SMASH_CAR_DAMAGE);
    EXPECT_EQ(CarnageScore, 1000);  // ten whole 120s of damage
    EXPECT_EQ(AccumulatedDamage, 0);
    CarnageScore = 999000;
    // Model 6 is worth 1000, so the first call brings the score to its limit and the second shows
    // that it stays there.
    AddSmashScore(6);
    EXPECT_EQ(CarnageScore, CARNAGE_SCORE_LIMIT);
    AddSmashScore(6);
    EXPECT_EQ(CarnageScore, CARNAGE_SCORE_LIMIT);
}

TEST_F(SmashScoringTest, OnlyTheSmashGameScores) {
    GameSelection.type = GAME_TYPE_TIMED;
    CarnageScore = 77;
    // SetUp has already switched scoring on, so this second call must switch it off, and it must
    // leave the score of the other game alone.
    InitSmashScoring();
    EXPECT_EQ(SmashScoringOn, 0);
    EXPECT_EQ(CarnageScore, 77);
}

class TrailTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ClearMissionState();
        MissionState.Objective = OBJECTIVE_TRAIL;
        MissionState.TrailModel = -1;
    }
    void TearDown() override {
        FreeTrail();
        MissionTest::TearDown();
    }
    // Cones every 1000 units along x.
    static std::string MakeTrail(int count, bool endMarker = true) {
        // A cone is x, y and z as 32-bit numbers, low byte first, 12 bytes in all, and the end
        // marker adds 4: three cones make 40 bytes. The height -20 is written as ec ff ff ff.
        std::string bytes;
        auto put = [&](int32_t v) {
            for (int i = 0; i < 4; i++) bytes.push_back(char(uint32_t(v) >> (8 * i)));
        };
        for (int i = 0; i < count; i++) {
            put(1000 * i);
            put(-20);
            put(0);
        }
        if (endMarker) put(0x7fffffff);
        return bytes;
    }
};

TEST_F(TrailTest, ReadsWholeRecordsOnly) {
    // The counts match the size less 4 bytes for the end marker, divided by 12 and rounded down:
    // 40 bytes give 3, 36 give 2 and 43 still give 3. A file too short for the marker gives none.
    struct Case {
        std::string bytes;
        int32_t cones;
    } const cases[] = {
        {MakeTrail(0), 0},
        {MakeTrail(3), 3},
        {MakeTrail(3).substr(0, 3 * 12), 2},  // the end marker missing: the last record is short
        {MakeTrail(3) + "xyz", 3},
        {"ab", 0},
    };
    for (const Case& c : cases) {
        WriteBytes("TRAIL.DAT", c.bytes);
        // The trail of the pass before is not freed first, so loading must replace it; the log
        // line checked after the loop comes from that.
        ASSERT_EQ(LoadDefaultTrail(), 1) << c.bytes.size();
        EXPECT_EQ(MissionState.TrailConeCount, c.cones) << c.bytes.size();
        for (int i = 0; i < c.cones; i++) {
            EXPECT_EQ(TrailCones[i].index, i);
            EXPECT_EQ(TrailCones[i].x, 1000 * i);
            EXPECT_EQ(TrailCones[i].y, -20);
        }
    }
    EXPECT_NE(ReadLog().find("Trail data already exists in memory, removing."), std::string::npos);
    FreeTrail();
    EXPECT_EQ(LoadTrail("MISSING.DAT"), 0);
    EXPECT_NE(ReadLog().find("Failed to acces Trailblazer data file.\n"), std::string::npos);
}

// Cones are hit in order; a skipped cone stays unhit, and a cone more than four past the next
// is not looked at.
TEST_F(TrailTest, ConesAreHitInOrder) {
    WriteBytes("TRAIL.DAT", MakeTrail(10));
    ASSERT_EQ(LoadDefaultTrail(), 1);
    // At 3000 cone 3 is hit while cone 1 is next, so the next becomes 4 but the passed count rises
    // by one. Cone 9 is then five past the next and ignored, while cone 7 is three past it and
    // counts. Standing on cone 7 again adds nothing, as it now lies behind the next.
    struct Step {
        int32_t x;
        int32_t next;
        int32_t passed;
    } const steps[] = {
        {0, 1, 1},      {2400, 1, 1},  // between cones: nothing
        {3000, 4, 2},                   // cones 1 and 2 skipped
        {9000, 4, 2},                   // more than four ahead of the next
        {7000, 8, 3},   {7000, 8, 3},
    };
    for (const Step& s : steps) {
        PlacePlayer(s.x, 300);
        CheckTrailCones(TrailCones);
        EXPECT_EQ(NextTrailCone, s.next) << s.x;
        EXPECT_EQ(MissionState.TrailConesPassed, s.passed) << s.x;
        EXPECT_EQ(GameSelection.score, s.passed) << s.x;
    }
    // Cone 8 is the next one and the car stands on it, yet it is not hit, because the objective is
    // no longer the trail.
    MissionState.Objective = OBJECTIVE_CHECKPOINT;
    PlacePlayer(8000, 0);
    CheckTrailCones(TrailCones);
    EXPECT_EQ(NextTrailCone, 8);
}

TEST_F(TrailTest, TheHundredthConeCompletesTheTrail) {
    for (int count : {100, 99}) {
        WriteBytes("TRAIL.DAT", MakeTrail(count));
        ASSERT_EQ(LoadDefaultTrail(), 1);
        // The pass with 100 cones leaves the objective met and 5000 frames on the timer, so both
        // are set again for the 99.
        MissionState.Objective = OBJECTIVE_TRAIL;
        MissionTimer = MISSION_TIMER{};
        MissionTimer.Flags = TIMER_VISIBLE;
        for (int i = 0; i < count; i++) {
            PlacePlayer(1000 * i, 0);
            CheckTrailCones(TrailCones);
        }
        EXPECT_EQ(MissionState.Objective, count == 100 ? OBJECTIVE_MET : OBJECTIVE_TRAIL) << count;
        // A cone adds 50 frames: 5000 for the full trail, 4950 for 99. The result time includes
        // the hundredth cone's share, so it is taken after that is added.
        EXPECT_EQ(MissionTimer.Frames, count * 50) << count;
        if (count == 100) {
            EXPECT_EQ(GameSelection.resultTime.Frames, 100 * 50);
        }
    }
}

// A race's checkpoints, set one after another by the script, count only in their order.
TEST_F(CheckpointTest, CheckpointsArePassedInOrder) {
    // USERVAR1 counts the checkpoints passed. The first stop, at 20000, counts for nothing because
    // the target is still 10000; the car has to come back there once the second checkpoint is set.
    // The closing WAIT keeps the script from ending before the last check.
    Start("CHECKPOINT 3 10000 0\nSET OBJECTIVE 1\nWAITFOROBJECTIVECOMPLETE\nINC USERVAR1\n"
          "CHECKPOINT 3 20000 0\nSET OBJECTIVE 1\nWAITFOROBJECTIVECOMPLETE\nINC USERVAR1\nWAIT 99\n");
    const int32_t stops[] = {20000, 10000, 10000, 20000};
    const int32_t passed[] = {0, 1, 1, 2};
    const int32_t targetX[] = {10000, 20000, 20000, 20000};
    for (int i = 0; i < 4; i++) {
        PlacePlayer(stops[i], 0);
        Tick(3);
        EXPECT_EQ(MissionState.UserVar[0], passed[i]) << "stop " << i;
        EXPECT_EQ(Checkpoint.X, targetX[i]) << "stop " << i;
    }
}

// The recorder on a car that moves 10 units along z every tick: a cone every interval + 1 ticks
// while F5's recording is on, none while F6 has paused it, and the file read back as a trail.
class TrailRecorderTest : public TrailTest {
protected:
    void SetUp() override {
        TrailTest::SetUp();
        kept = Cars[PLAYER_CAR];
        // The car starts at z = 0, so its z is ten times the ticks driven.
        Cars[PLAYER_CAR] = CAR_STATE{};
        Cars[PLAYER_CAR].position[0] = 700;
        RecordTrail = 1;
        TrailConeInterval = TRAIL_CONE_INTERVAL;
        KeyState[0x3f] = KeyState[0x40] = 0;
    }
    void TearDown() override {
        Cars[PLAYER_CAR] = kept;
        RecordTrail = 0;
        TrailConeInterval = TRAIL_CONE_INTERVAL;
        KeyState[0x3f] = KeyState[0x40] = 0;
        TrailTest::TearDown();
    }
    static void Drive(int ticks) {
        for (int i = 0; i < ticks; i++) {
            // The cone is recorded before the car moves, so it lies where the tick began. The keys
            // are released after the tick, so a press set before Drive lasts one tick.
            RecordTrailCone();
            Cars[PLAYER_CAR].position[2] += 10;
            KeyState[0x3f] = KeyState[0x40] = 0;
        }
    }
    CAR_STATE kept;
};

// F5 is pressed at z = 300, which puts cones at 300, 550 and 800, 25 ticks apart. F6 stops the
// count at z = 900 and the car goes on to 1900 without cones. After the second F5 the remaining 15
// ticks bring the fourth cone at 2050, and the drive ends at 2100.
TEST_F(TrailRecorderTest, ConesFollowTheCarFromF5AndPauseAtF6) {
    ASSERT_EQ(OpenTrailRecording(), 1);
    Drive(30);  // nothing before F5
    KeyState[0x3f] = 1;
    Drive(60);  // cones at 0, 25 and 50 ticks after the press
    KeyState[0x40] = 1;
    Drive(100);
    KeyState[0x3f] = 1;
    Drive(20);  // on again: the count goes on from where F6 held it, 15 ticks to the next cone
    EXPECT_EQ(RecordedConeCount, 4);
    FinishTrailRecording();
    ASSERT_EQ(LoadTrail("TRAIL.DAT"), 1);
    ASSERT_EQ(MissionState.TrailConeCount, 4);
    const int32_t z[4] = {300, 550, 800, 2050};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(TrailCones[i].x, 700);
        EXPECT_EQ(TrailCones[i].z, z[i]) << i;
        EXPECT_EQ(TrailCones[i].y, 0) << "the ground off the grid is at 0";
    }
    EXPECT_EQ(ReadBytes("TRAIL.DAT").size(), 4u * 12u + 4u) << "and the end marker";
    EXPECT_TRUE(IsLogged("Last Cone: x = 700, z = 2050\n"));
    EXPECT_TRUE(IsLogged("End Car Position: x = 700, z = 2100\n"));
}

TEST_F(TrailRecorderTest, TheIntervalIsAtLeastTwoTicksAndAHundredConesEndIt) {
    // An interval of 0 would ask for a cone every tick. The recorder still leaves two ticks
    // between cones, so 10 ticks give 5.
    TrailConeInterval = 0;
    ASSERT_EQ(OpenTrailRecording(), 1);
    KeyState[0x3f] = 1;
    Drive(10);
    EXPECT_EQ(RecordedConeCount, 5);
    // 410 ticks at that pace would give 205 cones; the count has to stop at TRAIL_LAST_CONE, and
    // the file holds no more than that.
    Drive(400);
    EXPECT_EQ(RecordedConeCount, TRAIL_LAST_CONE);
    FinishTrailRecording();
    EXPECT_EQ(ReadBytes("TRAIL.DAT").size(), size_t(TRAIL_LAST_CONE) * 12u + 4u);
}

TEST_F(TrailRecorderTest, AGameWithoutConesLeavesTheOldTrail) {
    WriteBytes("TRAIL.DAT", MakeTrail(3));
    ASSERT_EQ(OpenTrailRecording(), 1);
    // F5 is not pressed, so the recording is open but has no cones when it is finished, and the
    // old file must stay the same byte for byte.
    Drive(50);
    FinishTrailRecording();
    EXPECT_EQ(ReadBytes("TRAIL.DAT"), MakeTrail(3));
    EXPECT_TRUE(IsLogged("Trail Not Recorded"));
    // With the switch off, opening still succeeds, but F5 must no longer start the recording.
    RecordTrail = 0;
    ASSERT_EQ(OpenTrailRecording(), 1);
    KeyState[0x3f] = 1;
    Drive(50);
    EXPECT_EQ(RecordedConeCount, 0) << "the switch is off";
    FinishTrailRecording();
}

