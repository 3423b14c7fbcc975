// The mission's modes of play as the game loop meets them: the interview and training levels,
// smash scoring, the checkpoint logos, the cut-scene figures and the trail.
#pragma once

#include <cstdint>

struct CHECKPOINT_STATE;
struct TRAIL_CONE;

extern int32_t InterviewActive;

void InitInterview();
void InitSmashScoring();
void InitCheckpointLogos();
// 0 moves the cut-scene figures one tick, 1 draws them.
void UpdateMocapScene(int draw);
void CheckTrailCones(TRAIL_CONE* trail);
void UpdateChecklistTicks();
void DrawTrailCones(TRAIL_CONE* trail);
void DrawCheckpoint(CHECKPOINT_STATE* checkpoint);
void DrawCheckpointLogo(CHECKPOINT_STATE* checkpoint);
void DrawInterviewHud();
