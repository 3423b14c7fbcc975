// What a script does before the level loads: the compile-time keywords, the standard level of
// mission 0, the recorded chase, and the variable defaults every load restores.
#include <functional>
#include <string>

#include "interface/chases.h"
#include "interface/overmap.h"
#include "missions/mission_fixture.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "world/daynight.h"
#include "world/weather.h"

namespace {

using SetupTest = MissionTest;

// Checks what loading a mission script does to the game's globals before play begins. Each row of
// the table test has a script, a step that prepares globals after ResetGame, and a step that
// checks them after Load; no update runs, so what is checked comes from the load itself. The later
// tests cover the values a load restores, mission 0, recorded chases and the variable setters.
// Where a SET command has to take effect they go through Start or UpdateMission, because SET is
// compiled into the program and carried out by an update.
struct SETUP_CASE {
    const char* script;
    std::function<void()> before;
    std::function<void()> check;
};

TEST_F(SetupTest, CompileTimeKeywordsActAtOnceAndEmitNothing) {
    const SETUP_CASE cases[] = {
        {"NIGHT", [] { DarkNight = 1; },
         [] {
             EXPECT_EQ(Night, 1);
             EXPECT_EQ(LampsOn, 1u);
             // Set to 1 beforehand, so plain NIGHT has to clear it and not merely leave it alone.
             EXPECT_EQ(DarkNight, 0);
         }},
        {"DARKNIGHT", [] {},
         [] {
             EXPECT_EQ(Night, 1);
             EXPECT_EQ(DarkNight, 1);
         }},
        {"LIGHTNING", [] {},
         [] {
             EXPECT_EQ(Lightning, 1);
             // LIGHTNING brings the night with it, though the script does not ask for it.
             EXPECT_EQ(Night, 1);
         }},
        {"DAWN", [] { DayNightFadeCounter = 77; },
         [] {
             EXPECT_EQ(Dawn, 1);
             // Dawn begins from night and dusk, in the next row, from day; both restart the fade,
             // which the 77 put there beforehand makes visible.
             EXPECT_EQ(Night, 1);
             EXPECT_EQ(DayNightFadeCounter, 0);
         }},
        {"DUSK", [] { DayNightFadeCounter = 77; },
         [] {
             EXPECT_EQ(Dusk, 1);
             EXPECT_EQ(Night, 0);
             EXPECT_EQ(DayNightFadeCounter, 0);
         }},
        {"RAINING SNOWING FOGGY CRATES", [] { Snowing = 0; },
         [] {
             EXPECT_EQ(Raining, 1);
             EXPECT_EQ(Snowing, 1);
             EXPECT_EQ(FogOn, 1);
             EXPECT_EQ(CratesOn, 1);
         }},
        {"RANDOMWEATHER", [] { GameMode = 4, Raining = 1, Snowing = 0; },
         [] {
             EXPECT_EQ(Raining, 1) << "a replay keeps its weather";
             EXPECT_EQ(Snowing, 0);
         }},
        {"LOADMAP \"ny_01.lev\"", [] {},
         [] {
             // The name is given in lower case and still finds its city; the stored name is in
             // capitals.
             EXPECT_EQ(CurrentCity, 3);
             EXPECT_STREQ(LevelName, "NY_01.LEV");
             // These are C strings, so this compares addresses: the mission state points at the
             // global name and holds no copy of its own.
             EXPECT_EQ(MissionState.LevelName, LevelName);
         }},
        {"LOADMAP \"DOCKS.LEV\"", [] { CurrentCity = 2; },
         [] {
             // A level name that belongs to no city leaves the current city as it was.
             EXPECT_EQ(CurrentCity, 2);
             EXPECT_STREQ(MissionState.LevelName, "DOCKS.LEV");
         }},
        {"OVERHEADMAP \"Night_00.map\"", [] {}, [] { EXPECT_STREQ(OverheadMapName, "Night_00.map"); }},
        {"SETPLAYERPOSITION 100 -200 SETPLAYERYROTATION 1024", [] {},
         [] {
             EXPECT_EQ(MissionState.StartPositionSet, 1);
             EXPECT_EQ(MissionState.StartPosition[0], 100);
             // The script gives only x and z; the load fills in this height.
             EXPECT_EQ(MissionState.StartPosition[1], -500);
             EXPECT_EQ(MissionState.StartPosition[2], -200);
             EXPECT_EQ(MissionState.StartHeading, 1024);
         }},
        {"USELASTPLAYERPOSITION", [] { MNext = PLAYER_START{1234.7f, 0.0f, -99.2f, {1, 2, 3, 4, 5, 6}, 21, 700, 512}; },
         [] {
             EXPECT_EQ(MStart.totalDamage, 21);
             EXPECT_EQ(MStart.felony, 700);
             // The saved position is in floats and is cut towards zero: 1234.7 gives 1234 and
             // -99.2 gives -99, where rounding down would give -100.
             EXPECT_EQ(MissionState.StartPosition[0], 1234);
             EXPECT_EQ(MissionState.StartPosition[2], -99);
             EXPECT_EQ(UseLastPlayerPosition, 1);
             EXPECT_TRUE(IsLogged("MSCRIPT: Reusing player position (MStart = MNext)"));
         }},
        {"USELASTPLAYERPOSITION", [] { GameMode = 4, MStart = PLAYER_START{}, MNext.totalDamage = 21; },
         [] { EXPECT_EQ(MStart.totalDamage, 0) << "a replay keeps its own start"; }},
        {"PLAYERCARTYPE 3", [] {}, [] { EXPECT_EQ(PlayerCarType, 3); }},
        {"PLAYERCARTYPE 3", [] { OptionToggles.CarChoice = 5, CurrentCity = 1, GameSelection.type = 8; },
         [] { EXPECT_EQ(PlayerCarType, 4) << "a free drive takes the chosen car"; }},
        {"PLAYERCARTYPE 3", [] { OptionToggles.CarChoice = 5, CurrentCity = 4, GameSelection.type = 8; },
         [] { EXPECT_EQ(PlayerCarType, 3); }},
        {"USESTOREDCARTYPE", [] { CareerCar = 6; }, [] { EXPECT_EQ(PlayerCarType, 6); }},
        {"PLAYERCARDAMAGE 2000 SETLEADCARMODEL 7 SETLEADCARPALETTE 2", [] {},
         [] {
             EXPECT_EQ(StartCarDamage, 2000);
             EXPECT_EQ(LeadCarModel, 7);
             // The palette is not stored as written: the script's 2 comes out as 6.
             EXPECT_EQ(LeadCarPalette, 6);
         }},
        {"QUICKRENDER 12", [] {},
         [] {
             EXPECT_EQ(QuickRenderMovie, 12);
             // The message number is optional, and -1 stands for none.
             EXPECT_EQ(QuickRenderMessage, -1);
         }},
        {"QUICKRENDER 12 3 NOTSOQUICKRENDER 5 // then the garage", [] {},
         [] {
             EXPECT_EQ(QuickRenderMessage, 3);
             EXPECT_EQ(NotSoQuickRenderMovie, 5);
             // The trailing comment is not taken for the optional number, so the message stays at
             // -1.
             EXPECT_EQ(NotSoQuickRenderMessage, -1);
         }},
        {"LOSETAILSOUNDS 2 7 8", [] {},
         [] {
             // The first number says how many sounds follow it.
             EXPECT_EQ(LoseTailSoundCount, 2);
             EXPECT_EQ(LoseTailSounds[0], 7);
             EXPECT_EQ(LoseTailSounds[1], 8);
         }},
        {"TRAININGMODE 0 TRAINING", [] {},
         [] {
             // The two keywords set separate globals, so a mode of 0 does not switch the training
             // game off.
             EXPECT_EQ(TrainingMode, 0);
             EXPECT_EQ(TrainingGame, 1);
         }},
        {"EVENTSCRIPT \"DOCKS.DES\"", [] {}, [] { EXPECT_EQ(GetText("EVENTSCRIPT"), "DOCKS.DES"); }},
    };
    for (const SETUP_CASE& c : cases) {
        SCOPED_TRACE(c.script);
        // The rows share the game's globals, so each starts from a reset; the row's own
        // preparation must come after it or be wiped out.
        ResetGame();
        c.before();
        ASSERT_EQ(Load(c.script), 1) << ReadLog();
        // An empty program shows that the keywords were carried out during compilation and left
        // nothing for an update to run.
        EXPECT_EQ(MissionProgramSize, 0);
        c.check();
    }
}

TEST_F(SetupTest, AMissionLoadResetsWhatTheLastMissionSet) {
    // The values are set by hand in place of an earlier mission. The script below mentions none of
    // them, so only the load can have put them back.
    QuickRenderMovie = 4;
    CratesOn = 1;
    HelicopterOn = 1;
    MissionState.Objective = OBJECTIVE_FAILED;
    MissionTargets[4].Flags = TARGET_ON;
    ASSERT_EQ(Load("WAIT 1\n"), 1);
    EXPECT_EQ(QuickRenderMovie, -1);
    EXPECT_EQ(CratesOn, 0);
    EXPECT_EQ(HelicopterOn, 0);
    EXPECT_EQ(MissionState.Objective, 0);
    EXPECT_EQ(MissionTargets[4].Flags, 0u);
    EXPECT_EQ(MissionState.Timer, &MissionTimer);
    EXPECT_EQ(LoadedMissionNumber, TEST_MISSION);
    EXPECT_TRUE(IsLogged(">> LoadMission Complete - Routine Terminated <<"));
}

TEST_F(SetupTest, MissionZeroSetsUpTheCitysStandardLevel) {
    CurrentCity = 3;
    // No script is written for mission 0: the load succeeds without one and takes the level from
    // the current city.
    ASSERT_EQ(LoadMission(0), 1);
    EXPECT_STREQ(MissionState.LevelName, "NY_01.LEV");
    EXPECT_EQ(GetText("EVENTSCRIPT"), "NY_01.DES");
    EXPECT_EQ(MissionState.MissionLoaded, 0);
    EXPECT_NE(MissionState.Timer, nullptr) << "a chase may start the timer of a level without a mission";
    EXPECT_TRUE(IsLogged(">> LoadMission Complete - No Mission Required, Standard Level Initialised - Routine "
                       "Terminated <<"));
}

TEST_F(SetupTest, RandomChaseTakesTheNextRecordedChaseEachGame) {
    std::filesystem::create_directories("ReplayData/Chase");
    // The contents do not matter here, as the test only looks at which name is chosen.
    WriteBytes("ReplayData/Chase/RUN0.LEADER", "x");
    WriteBytes("ReplayData/Chase/RUN1.LEADER", "x");
    // The index moves on before it is used: from 0 it goes to 1 and picks RUN1, then wraps round
    // at two files and picks RUN0.
    RandomChaseIndex = 0;
    const char* script = "RANDOMCHASE \"RUN\"\n";

    ASSERT_EQ(Load(script), 1);
    EXPECT_STREQ(ChaseName, "RUN1");
    EXPECT_EQ(ChasePlayback, 1) << "the game's random numbers follow the chase";
    EXPECT_EQ(ReplayMode, 3);
    ASSERT_EQ(Load(script), 1);
    EXPECT_STREQ(ChaseName, "RUN0");

    GameMode = 4;
    ASSERT_EQ(Load(script), 1);
    // One more step of the index would have given RUN1 here.
    EXPECT_STREQ(ChaseName, "RUN0") << "a replay keeps the chase it recorded";

    GameMode = 0;
    // The earlier loads left this at 1, so it is cleared for the check below to show that a name
    // with no recordings starts no playback.
    ChasePlayback = 0;
    ASSERT_EQ(Load("RANDOMCHASE \"NONE\"\n"), 1);
    EXPECT_EQ(ChasePlayback, 0);
}

TEST_F(SetupTest, EveryLoadRestoresTheVariableDefaults) {
    // Start and not Load, since the SET lines need an update before there is anything to restore.
    Start("EVENTSCRIPT \"first.des\"\n"
          "SET FAILEDMESSAGE \"Custom\"\n"
          "SET USERVAR1 5\nSET MAX_COPS 3\nSET COP_AGGRESSION 900\nSET USECOPMODEL 0\nSET TARGETDAMAGE 40\n"
          "WAIT 10\n");
    EXPECT_EQ(GetText("EVENTSCRIPT"), "first.des");
    EXPECT_EQ(GetText("FAILEDMESSAGE"), "Custom");
    EXPECT_EQ(MissionState.UserVar[0], 5);
    EXPECT_EQ(MaxCops, 3);
    EXPECT_EQ(FelonyRating, 900);
    EXPECT_EQ(UseCopModel, 0);
    EXPECT_EQ(MissionState.TargetDamage, 40);

    // There is no update after this load, so the values below come from the load alone.
    ASSERT_EQ(Load("WAIT 1\n"), 1);
    EXPECT_EQ(GetText("EVENTSCRIPT"), "default.des");
    EXPECT_EQ(GetText("FAILEDMESSAGE"), "The message for a failed mission has not been set!");
    EXPECT_EQ(GetText("SMASHEDMESSAGE"), "SMASHEDMESSAGE command missing");
    EXPECT_EQ(MissionState.UserVar[0], 0);
    EXPECT_EQ(MaxCops, 0);
    EXPECT_EQ(FelonyRating, 5);
    EXPECT_EQ(UseCopModel, 1);
    EXPECT_EQ(MissionState.TargetDamage, -1);
    // The first script never touched this limit or the sample below, so these two checks pin the
    // defaults themselves.
    EXPECT_EQ(MaxPlayerDamage, 19000);
    EXPECT_EQ(MissionSamples[3], -1);
}

TEST_F(SetupTest, OnlyTheEventScriptIsAssignedWhileCompiling) {
    ASSERT_EQ(Load("EVENTSCRIPT \"docks.des\"\nSET FAILEDMESSAGE \"Later\"\nSET USERVAR2 8\n"), 1);
    EXPECT_EQ(GetText("EVENTSCRIPT"), "docks.des");
    EXPECT_EQ(GetText("FAILEDMESSAGE"), "The message for a failed mission has not been set!");
    EXPECT_EQ(MissionState.UserVar[1], 0);
    // With no WAIT between them, both assignments are carried out in this one update.
    UpdateMission();
    EXPECT_EQ(GetText("FAILEDMESSAGE"), "Later");
    EXPECT_EQ(MissionState.UserVar[1], 8);
}

TEST_F(SetupTest, BooleanSettersTakeOnlyZeroOrOne) {
    const int index = FindMissionVariable("USECOPMODEL");
    // Zero goes first so that the refused 2 can be told from an accepted one: storing it would
    // give 2, and treating it as true would give 1.
    SetBooleanVariable(index, 0);
    SetBooleanVariable(index, 2);
    EXPECT_EQ(UseCopModel, 0);
    SetBooleanVariable(FindMissionVariable("USERVAR1"), 1);
    EXPECT_EQ(MissionState.UserVar[0], 0) << "an integer is not a boolean";
    Start("SET USECOPMODEL 7\n");
    EXPECT_EQ(UseCopModel, 7) << "a script's assignment is not limited";
}

}  // namespace
