// The checkpoint's tick: the mirror into target 0, its clock, the race countdown and the reach
// test around the marker.
#include "missions/checkpoint.h"

#include <cstdlib>

#include "missions/runtime.h"
#include "platform/sound.h"
#include "vehicles/cars.h"

// Once a tick the checkpoint record is copied into mission target 0, its clock is updated, and
// then either the race countdown runs or the player's distance is tested. Reaching the marker, or
// the end of the countdown, sets the mission objective to met if it was waiting for that event.
// FrameCounter is shared with the drawing code as the age of the current logo.
CHECKPOINT_STATE Checkpoint;

constexpr int32_t COUNTDOWN_BEEP = 16;
constexpr int32_t COUNTDOWN_GO = 17;
constexpr int32_t COUNTDOWN_VOICE = 16;
constexpr int32_t CHECKPOINT_HALF_SIZE = 500;
constexpr int32_t LOGO_TICKS = 30;

// A countdown in progress ends here, because Kind changes. CHECKPOINT_REACHED is not cleared, and
// while it is set UpdateCheckpoint skips the reach test.
void SetCheckpointTarget(int32_t x, int32_t z) {
    Checkpoint.X = x;
    Checkpoint.Z = z;
    Checkpoint.Kind = CHECKPOINT_KIND_MARKER;
    Checkpoint.Flags |= CHECKPOINT_TARGET_SET;
}

static void MirrorIntoTargetZero(const CHECKPOINT_STATE* checkpoint) {
    MISSION_TARGET& target = MissionTargets[0];
    if (!(checkpoint->Flags & CHECKPOINT_TARGET_SET)) {
        target.Flags = 0;
        return;
    }
    target.X = checkpoint->X;
    target.Y = checkpoint->Y;
    target.Z = checkpoint->Z;
    target.W = checkpoint->W;
    // A plain assignment, so other flags put on target 0 are lost at the next tick.
    target.Flags = TARGET_ON;
}

// The beeps come at counts 1, 30 and 60, GO at 90.
void UpdateRaceCountdown(CHECKPOINT_STATE* checkpoint) {
    const int32_t count = ++checkpoint->Timer.Frames;
    if (count == 1 || count == 30 || count == 60) {
        PlaySample(COUNTDOWN_BEEP, COUNTDOWN_VOICE, -1);
        // FrameCounter restarts with each new digit, so the drawing code sees its age from 0.
        // Count 1 leaves it alone.
        if (count != 1) checkpoint->FrameCounter = 0;
        return;
    }
    if (count < 90) return;
    PlaySample(COUNTDOWN_GO, COUNTDOWN_VOICE, -1);
    checkpoint->FrameCounter = 0;
    checkpoint->Kind = 0;
    checkpoint->Flags |= CHECKPOINT_RACE_COUNTDOWN_DONE;
    // The countdown's timer becomes the lap clock, starting from 0. DrawCheckpointLogo shows GO
    // while that clock is below 30.
    checkpoint->Timer = MISSION_TIMER{};
    checkpoint->Timer.Flags = LAP_TIMER_FLAGS;
    if (MissionState.Objective == OBJECTIVE_RACE_START) MissionState.Objective = OBJECTIVE_MET;
}

void ExpireCheckpointLogo(CHECKPOINT_STATE* checkpoint) {
    if (checkpoint->FrameCounter < LOGO_TICKS) return;
    checkpoint->Flags &= ~CHECKPOINT_LOGO_SHOWN;
    checkpoint->FrameCounter = 0;
}

static int IsPlayerAtCheckpoint(const CHECKPOINT_STATE* checkpoint) {
    // The subtraction is done in 64 bits, so far-apart coordinates cannot overflow it.
    const int64_t dx = int64_t(checkpoint->X) - Cars[PLAYER_CAR].position[0];
    const int64_t dz = int64_t(checkpoint->Z) - Cars[PLAYER_CAR].position[2];
    // The box test comes first, then the circle. With a RadiusSquared of 250000, offsets of 400
    // and 400 pass the box but give 320000 and fail; 300 and 390 give 242100 and count as reached.
    // A RadiusSquared of 0 can never be reached.
    return std::llabs(dx) < CHECKPOINT_HALF_SIZE && std::llabs(dz) < CHECKPOINT_HALF_SIZE &&
           dx * dx + dz * dz < checkpoint->RadiusSquared;
}

static void ReachCheckpoint(CHECKPOINT_STATE* checkpoint) {
    // The mirror has already switched the target on this tick, so it is switched off here instead
    // of staying lit until the next one.
    MissionTargets[0].Flags &= ~TARGET_ON;
    checkpoint->State |= CHECKPOINT_REACHED;
    checkpoint->Flags &= ~CHECKPOINT_TARGET_SET;
    checkpoint->FrameCounter = 0;
    if (MissionState.Objective == OBJECTIVE_CHECKPOINT) MissionState.Objective = OBJECTIVE_MET;
}

void UpdateCheckpoint(CHECKPOINT_STATE* checkpoint) {
    if (checkpoint->Flags == 0) return;
    MirrorIntoTargetZero(checkpoint);
    UpdateMissionTimer(&checkpoint->Timer);
    checkpoint->FrameCounter++;
    if (checkpoint->Kind == CHECKPOINT_KIND_COUNTDOWN) {
        UpdateRaceCountdown(checkpoint);
        return;
    }
    if (checkpoint->Flags & CHECKPOINT_LOGO_SHOWN) ExpireCheckpointLogo(checkpoint);
    const int reached = checkpoint->State & CHECKPOINT_REACHED;
    if (!reached && (checkpoint->Flags & CHECKPOINT_TARGET_SET) && IsPlayerAtCheckpoint(checkpoint))
        ReachCheckpoint(checkpoint);
}
