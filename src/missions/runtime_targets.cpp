// The targets and the objective: reaching a target, the mission window, losing the tail, the
// speed limit, and the objectives that watch cars and bars.
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "missions/compiler.h"
#include "missions/runtime.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "vehicles/script_cars.h"

// Works out once per call of UpdateObjective whether the mission's goal is met or lost.
// UpdateTargets first compares the player's distance with the active targets, then the handler for
// the current objective runs, and last a watched script car is tested for range. For a target the
// window check comes first, then tail and speed, then arrival, and a check that answers 1 ends
// that target's turn. Results travel as bits in the target's Flags and as state->Objective, so an
// arrival found in the target pass already steers the switch that follows.
constexpr int32_t SPEED_CHECK_RANGE = 6000;
constexpr int32_t WINDOW_FELONY_STEP = 1;
constexpr int32_t LATE_ARRIVAL_FELONY = 5;
constexpr uint32_t OBJECTIVE_BAR_COLOUR = 0x00FF00;

static int IsWindowOn(const MISSION_STATE* state) { return (state->Flags & MISSION_WINDOW_ON) != 0; }

// The window has passed once the mission timer has reached the window time.
static int IsWindowPassed(const MISSION_STATE* state) {
    // Reads the global MissionTimer, not state->Timer; reaching the window time exactly already
    // counts as passed.
    return MissionTimer.Frames >= ConvertSecondsToTicks(state->WindowTime);
}

static int IsPlayerTooFast(const MISSION_STATE* state) {
    return state->MaxSpeedEnable && Cars[PLAYER_CAR].speed > state->MaxSpeed;
}

// Either flag asks for the tail to be lost, but it holds the player back only while IsPlayerWanted
// is true.
static int HasTailToLose() { return (MustBeHidden || NeedToLoseTail) && IsPlayerWanted(); }

// Inside the window's radius after the window: the player is told and the police close in.
int CheckTargetWindow(int32_t distance, MISSION_STATE* state, MISSION_TARGET* target) {
    if (distance >= state->WindowRadius || !IsWindowOn(state) || !IsWindowPassed(state)) return 0;
    target->Flags |= TARGET_WINDOW_DUE;
    // Felony grows on a quarter of the tick values: 3, 7, 11 and so on add one step, the ones
    // between add nothing.
    if ((TickCounter & 3) == 3) {
        AddFelony(WINDOW_FELONY_STEP);
        if (FelonyRating >= FELONY_WANTED) {
            CopsEnabled = 1;
            MaxCops = 1;
        }
    }
    // The 1 makes UpdateTargets skip the tail and arrival checks, so a late player this close
    // cannot reach the target.
    return 1;
}

int CheckTargetTail(int32_t distance, MISSION_STATE* state, MISSION_TARGET* target) {
    if (state->Objective != OBJECTIVE_TARGET) return 0;
    if (distance < state->OuterRadius && HasTailToLose()) {
        // Unlike the window bit, this one is not cleared at the start of a pass.
        target->Flags |= TARGET_LOSE_TAIL_DUE;
        return 1;
    }
    if (!state->MaxSpeedEnable || !IsWindowOn(state)) return 0;
    target->Flags &= ~TARGET_SPEED_DUE;
    // Speeding is flagged while the window is still open; the 1 returned also puts off the
    // arrival.
    if (distance < SPEED_CHECK_RANGE && !IsWindowPassed(state) && IsPlayerTooFast(state)) {
        target->Flags |= TARGET_SPEED_DUE;
        return 1;
    }
    return 0;
}

int CheckTargetReached(int32_t distance, MISSION_STATE* state, MISSION_TARGET* target) {
    const int reachable = state->Objective == OBJECTIVE_TARGET || state->Objective == OBJECTIVE_TRAIL;
    if (!reachable || distance >= target->Radius || HasTailToLose()) return 0;
    if (IsWindowOn(state) && IsWindowPassed(state)) {
        // Through UpdateTargets this is met when target->Radius is wider than WindowRadius: with
        // 1000 and 800, a late player at 900 gets past CheckTargetWindow and is charged here on
        // each tick spent there.
        IncreaseFelony(LATE_ARRIVAL_FELONY);
        return 0;
    }
    // Holds the speed limit where CheckTargetTail does not test it: with no window on, or on a
    // trail objective.
    if (IsPlayerTooFast(state)) return 0;
    // Targets later in the same pass now find the objective met, so one pass reaches one target at
    // most.
    state->Objective = OBJECTIVE_MET;
    target->Flags &= ~TARGET_ON;
    if (IsWindowOn(state)) target->Flags &= ~(TARGET_WINDOW_DUE | TARGET_LOSE_TAIL_DUE | TARGET_SPEED_DUE);
    return 1;
}

void UpdateTargets(MISSION_STATE* state) {
    for (MISSION_TARGET& target : MissionTargets) {
        if (!(target.Flags & TARGET_ON) || (target.Flags & TARGET_NO_DETECTION)) continue;
        const int32_t distance = GetPlayerDistance(target.X, target.Z);
        target.Flags &= ~TARGET_WINDOW_DUE;
        if (CheckTargetWindow(distance, state, &target)) continue;
        if (CheckTargetTail(distance, state, &target)) continue;
        CheckTargetReached(distance, state, &target);
    }
}

// A bar with no maximum is never full.
static void UpdateScareObjective(MISSION_STATE* state) {
    if (!OpponentBar.visible) {
        InitHudBar(&OpponentBar, float(MaxScareResult), OBJECTIVE_BAR_COLOUR, "Scare?", 1, 0);
        // The test for a full bar waits for the next call, once the bar is up.
        return;
    }
    if (OpponentBar.max > 0.0f && OpponentBar.value >= OpponentBar.max) state->Objective = OBJECTIVE_MET;
}

static void KeepChaseEnd() {
    for (int i = 0; i < 3; i++) ReplayCarPosition[i] = float(Cars[LEAD_CAR].position[i]);
}

static void UpdateOpponentObjective(MISSION_STATE* state) {
    if (!OpponentBar.visible && ChaseHqMode)
        InitHudBar(&OpponentBar, float(ChaseModeHits), OBJECTIVE_BAR_COLOUR, "Opponent?", 1, 0);
    if (ChaseHqMode) {
        OpponentBar.value = float(HeavyImpactCount);
        if (HeavyImpactCount < ChaseModeHits) return;
        state->Objective = OBJECTIVE_MET;
        ChaseHqMode = 0;
        // With ChaseContact set, UpdateChaseStart no longer rewrites MStart.
        ChaseContact = 1;
        KeepChaseEnd();
    } else if (LeadCarLost) {
        // Tested before contact, so a car both touched and lost fails the mission.
        FailMission(FAIL_OUT_OF_RANGE);
    } else if (ChaseContact) {
        state->Objective = OBJECTIVE_MET;
    } else if (ChaseStreamEnded) {
        state->Objective = OBJECTIVE_MET;
        KeepChaseEnd();
    }
}

// Each civilian-car target rides on its car; wrecking the car meets the objective.
static void UpdateCivilianCarObjective(MISSION_STATE* state) {
    for (MISSION_TARGET& target : MissionTargets) {
        if (!(target.Flags & TARGET_ON) || !(target.Flags & TARGET_CIVILIAN_CAR)) continue;
        // Starts from the target's own position, so a call that leaves the array alone leaves the
        // target in place.
        int32_t position[3] = {target.X, target.Y, target.Z};
        const int wrecked = GetScriptCarPosition(target.ScriptCar, target.DamageLimit, position);
        target.X = position[0];
        target.Y = position[1];
        target.Z = position[2];
        if (!wrecked) continue;
        // One wreck is enough, even while other civilian-car targets are still on.
        state->Objective = OBJECTIVE_MET;
        target.Flags &= ~(TARGET_ON | TARGET_CIVILIAN_CAR);
    }
}

// Target 0 rides on the gang car until it is wrecked; a gang car that slips away fails.
static void UpdateGangCarObjective(MISSION_STATE* state) {
    MISSION_TARGET& target = MissionTargets[0];
    // The slot is set to -1 below when the car is wrecked, so the objective is met on the call
    // after the wreck.
    if (state->GangCarSlot == -1) {
        state->Objective = OBJECTIVE_MET;
        return;
    }
    const CAR_STATE* car = GetClaimedSlotCar(state->GangCarSlot);
    if (!car) {
        target.Flags &= ~TARGET_ON;
        FailMission(FAIL_CAR_GOT_AWAY);
        return;
    }
    if (car->totalDamage < state->GangCarDamageLimit) {
        target.X = car->position[0];
        target.Z = car->position[2];
        return;
    }
    // The claim is released while the slot number is still known.
    ReleaseSlotClaim(state->GangCarSlot);
    state->GangCarSlot = -1;
    target.Flags &= ~TARGET_ON;
}

// A completed race is exempt like a passed mission: the car may drive off afterwards.
static int IsRangeTestExempt(int32_t objective) {
    // Failed is exempt because a second FailMission would replace the reason and restart the
    // countdown.
    return objective == OBJECTIVE_FAILED || objective == OBJECTIVE_MET || objective == OBJECTIVE_ENDED ||
           objective == OBJECTIVE_RACE_COMPLETE;
}

void UpdateObjective(MISSION_STATE* state) {
    // Targets go first: an arrival sets the objective to met, which skips the handlers and the
    // range test below.
    UpdateTargets(state);
    switch (state->Objective) {
        case OBJECTIVE_SCARE: UpdateScareObjective(state); break;
        case OBJECTIVE_OPPONENT: UpdateOpponentObjective(state); break;
        case OBJECTIVE_CIVILIAN_CARS: UpdateCivilianCarObjective(state); break;
        case OBJECTIVE_GANG_CAR: UpdateGangCarObjective(state); break;
        default: break;
    }
    if (IsRangeTestExempt(state->Objective)) return;
    if (IsScriptCarFar(state->ModelTargetCar, state->ModelTargetRange)) {
        state->ModelTargetRange = 0;
        FailMission(FAIL_CAR_GOT_AWAY);
    }
}
