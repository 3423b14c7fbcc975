// The mission's records and globals, and the load that resets them and compiles the script of
// the mission about to be played.
#include "missions/MScript.h"

#include <cstdio>

#include "frontend/gvars.h"
#include "interface/overmap.h"
#include "missions/checkpoint.h"
#include "missions/compiler.h"
#include "missions/cutscene.h"
#include "missions/interpreter.h"
#include "missions/messages.h"
#include "missions/runtime.h"
#include "missions/trail.h"
#include "missions/variables.h"
#include "platform/fmv.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "vehicles/chopper.h"
#include "world/daynight.h"

// Loading a mission first wipes the progress and settings of the last one, then takes one of two
// routes. A non-zero number names a script file to compile, after which the opening movie is
// played and the mission marked as loaded. Number 0 sets up a plain level for the current city
// from two name tables. Both routes write into MissionState, so the resets have to come before
// them.
MISSION_STATE MissionState;
MISSION_TARGET MissionTargets[MISSION_TARGET_COUNT];
MISSION_TIMER MissionTimer;
PLAYER_START MStart, MNext, PlayerSnapshot;
int32_t UseLastPlayerPosition;
int32_t PlayerFrozen;

int32_t LoadedMissionNumber;
char LevelName[LEVEL_NAME_LENGTH];
int32_t QuickRenderMovie = -1, QuickRenderMessage = -1, NotSoQuickRenderMovie = -1, NotSoQuickRenderMessage = -1;
int32_t TrainingMode;
int32_t DemoScript = -1, NextScript = -1, TryItScript = -1;
int32_t LoseTailSoundCount;
int32_t LoseTailSounds[LOSE_TAIL_SOUND_LIMIT];
int32_t MissionSamples[MISSION_SAMPLE_COUNT] = {-1, -1, -1, -1, -1, -1, -1};

int32_t MaxPlayerDamage = 19000, NeedToLoseTail, MaxScareResult, DodgyCar, MustBeHidden;
int32_t EventTargetRange[EVENT_TARGET_RANGE_COUNT];
int32_t BitchingMode, EnableLoseTailSounds, LapCount, NumLaps;

LAMP_LIGHT MissionLamps[MISSION_LAMP_COUNT];
int32_t MissionLampOn[MISSION_LAMP_COUNT];

// This table and the next share the city as index, so an entry added or moved in one needs the
// same change in the other.
const char* const StandardLevelNames[STANDARD_LEVEL_COUNT] = {
    "MIAMI_01.LEV", "FRISCO_01.LEV", "LA_01.LEV", "NY_01.LEV", "IVIEW.LEV", "TRAIN.LEV", "NC_01.LEV"};
const char* const StandardEventScripts[STANDARD_LEVEL_COUNT] = {
    "MIAMI_01.DES", "FRISCO_01.DES", "LA_01.DES", "NY_01.DES", "LEVEL4.DES", "LEVEL5.DES", "NEWCASTLE.DES"};

// The pointers are set even when no script is compiled, so that the timer of a played-back
// chase always has a record to start.
void ClearMissionState() {
    // This also nulls LevelName and clears MissionLoaded, so anything that fills the record has to
    // run after it.
    MissionState = MISSION_STATE{};
    MissionState.Checkpoint = &Checkpoint;
    MissionState.Timer = &MissionTimer;
}

// What a previous game left is released here rather than forgotten, so that a load without an
// end of game in between leaks nothing.
static void ResetScriptProgress() {
    // The old script is released before the position, line number and call depth that belong to it
    // go back to zero.
    FreeMissionScript();
    NextTrailCone = 0;
    RecordedConeCount = 0;
    for (int32_t& param : ScriptParams) param = 0;
    MissionPc = 0;
    ScriptLineNumber = 0;
    GosubDepth = 0;
    MissionSampleVoice = 0;
    MissionEndHandled = 0;
    CountdownTimer = 0;
    WriteDebugLog("* LoadMission *");
    ClearMissionState();
    for (MISSION_TARGET& target : MissionTargets) target = MISSION_TARGET{};
    TimeBonusTotal = 0;
    TimeBonusFrames = 0;
}

static void ResetMissionSettings(int mission) {
    TrainingMode = 2;
    MaxScareResult = 0;
    DodgyCar = 0;
    MustBeHidden = 0;
    StartCarDamage = 0;
    ResetMissionVariables();
    // These are cleared before the compile because LoadMissionScript passes the first two to
    // PlayFMV after it; a movie left from the previous mission would otherwise be played again.
    QuickRenderMovie = QuickRenderMessage = NotSoQuickRenderMovie = NotSoQuickRenderMessage = -1;
    HelicopterOn = 0;
    ChopperFlying = 0;
    HeavyImpactCount = 0;
    NeedToLoseTail = 0;
    CratesOn = 0;
    MocapScene.DropOff = 0;
    MocapScene.ReplayCarOffset[0] = MocapScene.ReplayCarOffset[1] = 0.0f;
    ChaseCaptureFlag = 1;
    // Ending the string at its first character is enough to make the name empty.
    OverheadMapName[0] = 0;
    for (int32_t& sample : MissionSamples) sample = -1;
    LoadedMissionNumber = mission;
}

static int LoadMissionScript(int mission) {
    char path[64];
    char line[160];
    // Mission 7 gives "Scripts\Missions\Mission7.dms". Even the longest int makes a path of only
    // 39 characters, well within the buffer.
    std::snprintf(path, sizeof path, "Scripts\\Missions\\Mission%d.dms", mission);
    std::snprintf(line, sizeof line, "Attempting to load: %s", path);
    WriteDebugLog(line);
    const int32_t result = CompileMissionScript(path);
    // Running out of file or line counts as success here, just like SCRIPT_OK; every other result
    // is a failure and leaves MissionLoaded at 0.
    if (result == SCRIPT_OK || result == SCRIPT_END_OF_FILE || result == SCRIPT_END_OF_LINE) {
        PlayFMV(MainWindow, QuickRenderMovie, QuickRenderMessage);
        MissionState.MissionLoaded = 1;
        WriteDebugLog(">> LoadMission Complete - Routine Terminated <<");
        return 1;
    }
    if (result == SCRIPT_OUT_OF_MEMORY) {
        WriteDebugLog("FAILED: CompileMissionScript - OutOfMemory");
        return 0;
    }
    // ScriptLineNumber was zeroed before the compile, so the number logged comes from this load
    // and not from an earlier script.
    std::snprintf(line, sizeof line, "FAILED: CompileMissionScript - %s, Line: %d", GetScriptErrorText(result),
                  ScriptLineNumber);
    WriteDebugLog(line);
    return 0;
}

static int SetUpStandardLevel() {
    // A city outside the tables falls back to entry 0. This matters for replays, since a
    // free-drive set-up copies its place into CurrentCity without a range check: a stored 9 would
    // load MIAMI_01.LEV. CurrentCity itself is left as it was.
    const int city = CurrentCity >= 0 && CurrentCity < STANDARD_LEVEL_COUNT ? CurrentCity : 0;
    std::snprintf(LevelName, sizeof LevelName, "%s", StandardLevelNames[city]);
    // The state keeps a pointer to the global buffer, not a copy, so a later write to LevelName
    // shows through it.
    MissionState.LevelName = LevelName;
    MissionState.Objective = OBJECTIVE_NONE;
    MissionState.FailReason = 0;
    SetStringVariable(VARIABLE_EVENTSCRIPT, StandardEventScripts[city]);
    WriteDebugLog(">> LoadMission Complete - No Mission Required, Standard Level Initialised - Routine Terminated <<");
    return 1;
}

// The order is fixed: the resets clear the very fields that the compile or the standard set-up
// then fills. A standard level returns 1 but leaves MissionLoaded at 0, which tells the two kinds
// of success apart.
int LoadMission(int mission) {
    ResetScriptProgress();
    ResetMissionSettings(mission);
    if (mission != 0) return LoadMissionScript(mission);
    return SetUpStandardLevel();
}
