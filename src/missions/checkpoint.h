// The checkpoint: one marker the player drives through, mirrored into mission target 0, with
// the lap and race clock and the race-start countdown.
#pragma once

#include <cstdint>

#include "missions/MScript.h"

// CHECKPOINT_STATE.State.
constexpr uint32_t CHECKPOINT_REACHED = 0x80;
// CHECKPOINT_STATE.Flags; 0 means the record is unused.
constexpr uint32_t CHECKPOINT_RACE_COUNTDOWN_DONE = 4;
constexpr uint32_t CHECKPOINT_LOGO_SHOWN = 0x100;
constexpr uint32_t CHECKPOINT_TARGET_SET = 0x200;
constexpr uint32_t CHECKPOINT_RACE = 0x400;
// CHECKPOINT_STATE.Kind.
constexpr int32_t CHECKPOINT_KIND_COUNTDOWN = 1;
constexpr int32_t CHECKPOINT_KIND_MARKER = 2;

constexpr int32_t CHECKPOINT_RADIUS_SQUARED = 250000;
constexpr uint32_t LAP_TIMER_FLAGS = TIMER_VISIBLE | TIMER_RUNNING | TIMER_COUNTS_UP;

struct CHECKPOINT_STATE {
    int32_t NumCheckpoints;
    int32_t CheckpointIndex;
    uint32_t State;
    int32_t FrameCounter;  // ticks since the last logo, reach or countdown step
    uint32_t Flags;
    int32_t Kind;
    int32_t MarkerModel;
    int32_t RadiusSquared;
    int32_t X, Y, Z, W;
    MISSION_TIMER Timer;
};
static_assert(sizeof(CHECKPOINT_STATE) == 72);

extern CHECKPOINT_STATE Checkpoint;

void SetCheckpointTarget(int32_t x, int32_t z);
void UpdateCheckpoint(CHECKPOINT_STATE* checkpoint);
void UpdateRaceCountdown(CHECKPOINT_STATE* checkpoint);
// The CHECKPOINT logo goes after 30 ticks.
void ExpireCheckpointLogo(CHECKPOINT_STATE* checkpoint);
// The pop-up models found by name and the record cleared, its clock counting up.
void InitCheckpointLogos();
void DrawCheckpoint(CHECKPOINT_STATE* checkpoint);
void DrawRaceCountdown(CHECKPOINT_STATE* checkpoint);
void DrawCheckpointLogo(CHECKPOINT_STATE* checkpoint);
