// Checkpoints, races, laps and the mission timer.
#include "frontend/gameselect.h"
#include "interface/chases.h"
#include "interface/hud.h"
#include "missions/MScript.h"
#include "missions/checkpoint.h"
#include "missions/interpreter_ops.h"
#include "missions/runtime.h"
#include "missions/trail.h"
#include "world/daynight.h"

// Turns race, checkpoint and timer instructions into writes on shared state: Checkpoint,
// MissionState, MissionTimer, GameSelection and a few request and countdown globals. The handlers
// set their fields and return without waiting, so a script builds a race by issuing them in order.
// Checkpoint.Timer is the lap clock and MissionTimer the mission clock, and the two are driven
// separately. The interpreter finds the handlers by opcode through the table at the end.
static int32_t RunCheckpoint(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    SetCheckpointTarget(GetOperand(instruction, 1), GetOperand(instruction, 2));
    Checkpoint.State &= ~CHECKPOINT_REACHED;
    Checkpoint.MarkerModel = GetOperand(instruction, 0);
    Checkpoint.RadiusSquared = CHECKPOINT_RADIUS_SQUARED;
    return SCRIPT_OK;
}

static int32_t RunResetCheckpoints(const SCRIPT_INSTRUCTION*, int32_t*) {
    // Puts back the defaults of the whole struct, lap clock and flags included, so a script must
    // issue this before the instructions that set a checkpoint or race up, not after them.
    Checkpoint = CHECKPOINT_STATE{};
    return SCRIPT_OK;
}

static int32_t RunInitialiseRace(const SCRIPT_INSTRUCTION*, int32_t*) {
    MissionState.Objective = OBJECTIVE_RACE_START;
    // State and Flags are assigned, not or-ed, so a logo or countdown flag left from an earlier
    // race is dropped here.
    Checkpoint.State = CHECKPOINT_REACHED;
    Checkpoint.Kind = CHECKPOINT_KIND_COUNTDOWN;
    Checkpoint.Flags = CHECKPOINT_RACE;
    Checkpoint.CheckpointIndex = 1;
    return SCRIPT_OK;
}

static int32_t RunCheckpointLogo(const SCRIPT_INSTRUCTION*, int32_t*) {
    Checkpoint.Flags |= CHECKPOINT_LOGO_SHOWN;
    // The logo's frame count starts again from zero even if the logo was already showing.
    Checkpoint.FrameCounter = 0;
    return SCRIPT_OK;
}

static int32_t RunRaceComplete(const SCRIPT_INSTRUCTION*, int32_t*) {
    MissionState.Objective = OBJECTIVE_RACE_COMPLETE;
    Checkpoint.Flags &= ~CHECKPOINT_RACE_COUNTDOWN_DONE;
    GameSelection.resultValid = 1;
    // Takes the lap clock as it stands now, so a later reset of the checkpoints does not wipe the
    // result.
    GameSelection.resultTime = Checkpoint.Timer;
    return SCRIPT_OK;
}

static int32_t RunDraw321Go(const SCRIPT_INSTRUCTION*, int32_t*) {
    CountdownTimer = 1;
    CountdownStep = 0;
    MissionState.Objective = OBJECTIVE_RACE_START;
    return SCRIPT_OK;
}

static int32_t RunDrawFinished(const SCRIPT_INSTRUCTION*, int32_t*) {
    CountdownTimer = 1;
    // Shares the timer and step pair with RunDraw321Go but enters at step 5 instead of 0, so
    // starting one replaces the other. The objective is left alone.
    CountdownStep = 5;
    return SCRIPT_OK;
}

static int32_t RunUpdateBestLap(const SCRIPT_INSTRUCTION*, int32_t*) {
    MissionState.BestLap = UpdateBestLap();
    return SCRIPT_OK;
}

static int32_t RunLoadTrail(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // The text starts at word 2, so operand 0 (word 1) is skipped.
    LoadTrail(GetInstructionText(instruction, 2));
    return SCRIPT_OK;
}

static int32_t RunStartGhostLap(const SCRIPT_INSTRUCTION*, int32_t*) {
    GhostLapStartRequest = 1;
    return SCRIPT_OK;
}

static int32_t RunEndGhostLap(const SCRIPT_INSTRUCTION*, int32_t*) {
    GhostLapEndRequest = 1;
    return SCRIPT_OK;
}

static int32_t RunTimePlayer(const SCRIPT_INSTRUCTION*, int32_t*) {
    MissionTimer.Frames = 0;
    MissionTimer.Flags = TIMER_VISIBLE | TIMER_RUNNING | TIMER_COUNTS_UP;
    return SCRIPT_OK;
}

static int32_t RunCountdown(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    StartCountdown(&MissionTimer, GetOperand(instruction, 0));
    return SCRIPT_OK;
}

// The timed game stops its lap clock, every other game the mission clock.
static int32_t RunStopTimer(const SCRIPT_INSTRUCTION*, int32_t*) {
    // Bound by reference so that the flag is cleared on the real clock; a copy would leave it
    // running. Frames keeps its value.
    MISSION_TIMER& timer = GameSelection.type == GAME_TYPE_TIMED ? Checkpoint.Timer : MissionTimer;
    timer.Flags &= ~TIMER_RUNNING;
    return SCRIPT_OK;
}

static int32_t RunContinueTimer(const SCRIPT_INSTRUCTION*, int32_t*) {
    // A stopped timer is still visible and resumes from its old value; one cleared by RunKillTimer
    // is not visible and stays dead.
    if (MissionTimer.Flags & TIMER_VISIBLE) MissionTimer.Flags |= TIMER_RUNNING;
    return SCRIPT_OK;
}

static int32_t RunKillTimer(const SCRIPT_INSTRUCTION*, int32_t*) {
    MissionTimer.Flags = 0;
    return SCRIPT_OK;
}

static int32_t RunAddToTimer(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int64_t ticks = ConvertSecondsToTicks(GetOperand(instruction, 0));
    // The sum is made in 64 bits and then clamped, because the script may give any number:
    // 2147483000 frames plus 3000 ticks would not fit in 32.
    MissionTimer.Frames = ClampToInt32(int64_t(MissionTimer.Frames) + ticks);
    return SCRIPT_OK;
}

static int32_t RunSubtractFromTimer(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int64_t ticks = ConvertSecondsToTicks(GetOperand(instruction, 0));
    // The clamp is to the 32-bit range and not to zero: 100 frames less 300 ticks leaves -200.
    MissionTimer.Frames = ClampToInt32(int64_t(MissionTimer.Frames) - ticks);
    return SCRIPT_OK;
}

// There is one slot for a timed event, so arming a second replaces the first. Unlike the other
// handlers here it ends the script's tick.
static int32_t RunTriggerEventAt(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MissionState.Flags |= MISSION_TIMED_EVENT_ARMED;
    MissionState.TimedEventTicks = ConvertSecondsToTicks(GetOperand(instruction, 0));
    MissionState.TimedEventId = GetOperand(instruction, 1);
    return SCRIPT_END_TICK;
}

static const OPCODE_ROW Rows[] = {
    {OP_CHECKPOINT, RunCheckpoint},
    {OP_RESETCHECKPOINTS, RunResetCheckpoints},
    {OP_INITIALISERACE, RunInitialiseRace},
    {OP_CHECKPOINTLOGO, RunCheckpointLogo},
    {OP_RACECOMPLETE, RunRaceComplete},
    {OP_DRAW321GO, RunDraw321Go},
    {OP_DRAWFINISHED, RunDrawFinished},
    {OP_UPDATEBESTLAP, RunUpdateBestLap},
    {OP_LOADTRAIL, RunLoadTrail},
    {OP_STARTGHOSTLAP, RunStartGhostLap},
    {OP_ENDGHOSTLAP, RunEndGhostLap},
    {OP_TIMEPLAYER, RunTimePlayer},
    {OP_COUNTDOWN, RunCountdown},
    {OP_STOPTIMER, RunStopTimer},
    {OP_CONTINUETIMER, RunContinueTimer},
    {OP_KILLTIMER, RunKillTimer},
    {OP_ADDTOTIMER, RunAddToTimer},
    {OP_SUBFROMTIMER, RunSubtractFromTimer},
    {OP_TRIGGEREVENTAT, RunTriggerEventAt},
};

// A const at file scope is private to its file by default; the extern declaration in
// interpreter_ops.h makes this one visible to the others. Rows is static, so the span stays valid
// for the whole run.
const std::span<const OPCODE_ROW> RaceOpcodes = Rows;
