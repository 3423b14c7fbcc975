// The mission's tick: the player's snapshot, event targets, the chase start, the script's run
// and the checks after it, and the two ways a mission ends.
#include "missions/runtime.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/checkpoint.h"
#include "missions/compiler.h"
#include "missions/events.h"
#include "missions/interpreter.h"
#include "missions/messages.h"
#include "platform/general.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "vehicles/script_cars.h"
#include "world/daynight.h"

int32_t MissionEndHandled;
float ChaseCapture[2];
int32_t ChaseCaptureFlag;

// The chase car may lead by this much before the start point is kept where it was.
constexpr int64_t CHASE_CAPTURE_RANGE_SQUARED = 4000000;

static int IsMissionFailed() { return MissionState.Objective == OBJECTIVE_FAILED; }

// The outcome goes to the log once, so a run's log tells how its mission ended.
void FailMission(int32_t reason) {
    if (MissionState.Objective != OBJECTIVE_FAILED) {
        char line[48];
        std::snprintf(line, sizeof line, "Mission failed, reason %d", reason);
        WriteDebugLog(line);
    }
    MissionState.Objective = OBJECTIVE_FAILED;
    MissionState.FailReason = reason;
    MissionState.EndCountdown = END_DELAY_FAILED;
}

int32_t GetPlayerDistance(int32_t x, int32_t z) {
    const int64_t dx = std::llabs(int64_t(x) - Cars[PLAYER_CAR].position[0]);
    const int64_t dz = std::llabs(int64_t(z) - Cars[PLAYER_CAR].position[2]);
    const int64_t distance = dx > dz ? dx + dz / 2 : dz + dx / 2;
    return ClampToInt32(distance);
}

int32_t NearestTargetDistance() {
    int32_t nearest = NO_TARGET_DISTANCE;
    for (const MISSION_TARGET& target : MissionTargets) {
        if (!(target.Flags & TARGET_ON)) continue;
        const int32_t distance = GetPlayerDistance(target.X, target.Z);
        if (distance < nearest) nearest = distance;
    }
    return nearest;
}

int IsPlayerWanted() { return FelonyRating >= FELONY_WANTED && (CopsSeePlayer || PursuitState > 0); }

static void TakePlayerSnapshot() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    for (int i = 0; i < 6; i++) PlayerSnapshot.damage[i] = car.damageZones[i];
    PlayerSnapshot.totalDamage = car.totalDamage;
    PlayerSnapshot.heading = car.heading;
    PlayerSnapshot.felony = FelonyRating;
}

static int IsEventTarget(const MISSION_TARGET& target) {
    return (target.Flags & TARGET_ON) && (target.Flags & TARGET_FOLLOWS_EVENT);
}

void UpdateEventTargets() {
    for (MISSION_TARGET& target : MissionTargets) {
        int32_t x = 0, z = 0;
        if (!IsEventTarget(target) || !FindEventModelPosition(target.EventId, &x, &z)) continue;
        target.X = x;
        target.Z = z;
    }
}

void CheckEventTargetRanges() {
    for (int i = 0; i < EVENT_TARGET_RANGE_COUNT; i++) {
        const MISSION_TARGET& target = MissionTargets[i];
        int32_t x = 0, z = 0;
        if (EventTargetRange[i] == 0 || !IsEventTarget(target)) continue;
        if (!FindEventModelPosition(target.EventId, &x, &z)) continue;
        if (GetPlayerDistance(x, z) > EventTargetRange[i]) FailMission(FAIL_OUT_OF_RANGE);
    }
}

// Until the player touches the chase car, the next game starts where this chase began, or
// where the player was when the chase car was last near.
static void UpdateChaseStart() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    if (!ChasePlayback) {
        PlayerSnapshot.x = float(player.position[0]);
        PlayerSnapshot.z = float(player.position[2]);
        return;
    }
    if (ChaseContact) return;
    MStart = PlayerSnapshot;
    if (ChaseCaptureFlag) {
        ChaseCaptureFlag = 0;
        ChaseCapture[0] = float(player.position[0]);
        ChaseCapture[1] = float(player.position[2]);
    }
    const int64_t dx = int64_t(ChaseCapture[0]) - Cars[LEAD_CAR].position[0];
    const int64_t dz = int64_t(ChaseCapture[1]) - Cars[LEAD_CAR].position[2];
    if (dx * dx + dz * dz > CHASE_CAPTURE_RANGE_SQUARED) {
        PlayerSnapshot.x = ChaseCapture[0];
        PlayerSnapshot.z = ChaseCapture[1];
        ChaseCaptureFlag = 1;
    }
}

// The player is frozen and braked by the game tick; the menu opens after the delay.
void CheckMissionEnd() {
    CopsEnabled = 0;
    if (MissionEndHandled) return;
    MissionEndHandled = 1;
    WriteDebugLog("Mission passed");
    MissionState.FailReason = 0;
    MissionState.EndCountdown = END_DELAY_PASSED;
    PlayerFrozen = 1;
}

// Each failure sound plays once: the sample is forgotten once played.
void FinishMissionFailure() {
    CopsEnabled = 0;
    const int32_t reason = MissionState.FailReason;
    if (reason >= FAIL_TIME_RAN_OUT && reason <= FAIL_CAR_GOT_AWAY) {
        int32_t& sample = MissionSamples[reason - 1];
        if (sample != -1) PlayMissionSample(GetBankSample(sample));
        sample = -1;
    }
    PlayerFrozen = 1;
}

static void CheckDamageLimit() {
    if ((MissionState.Flags & MISSION_DAMAGE_LIMIT_ON) && PlayerDamage > MaxPlayerDamage) FailMission(FAIL_SMASHED);
}

static void RunMissionTick() {
    RunMissionScript();
    if (!IsMissionFailed()) {
        UpdateCheckpoint(&Checkpoint);
        UpdateMissionTimer(&MissionTimer);
        UpdateObjective(&MissionState);
        if (MissionState.Objective & OBJECTIVE_ENDED) CheckMissionEnd();
        if (MissionState.MessageFrames > 0) MissionState.MessageFrames--;
        CheckDamageLimit();
    }
    if (IsMissionFailed()) FinishMissionFailure();
    UpdateTimeBonusText();
}

void UpdateMission() {
    if (!MissionState.MissionLoaded) return;
    TakePlayerSnapshot();
    UpdateEventTargets();
    if (CountdownTimer != 0) UpdateCountdown();
    if (!IsMissionFailed()) CheckEventTargetRanges();
    UpdateChaseStart();
    if (MissionProgramSize > 0 && !GamePaused) {
        RunMissionTick();
        return;
    }
    if (IsMissionFailed())
        FinishMissionFailure();
    else
        CheckDamageLimit();
}
