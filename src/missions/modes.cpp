// The mission's modes of play. Until they are built no interview, training, smash game, trail or
// cut-scene runs.
#include "missions/modes.h"

int32_t InterviewActive;

void InitInterview() {}
void InitSmashScoring() {}
void InitCheckpointLogos() {}
void UpdateMocapScene(int) {}
void CheckTrailCones(TRAIL_CONE*) {}
void UpdateChecklistTicks() {}
void DrawTrailCones(TRAIL_CONE*) {}
void DrawCheckpoint(CHECKPOINT_STATE*) {}
void DrawCheckpointLogo(CHECKPOINT_STATE*) {}
void DrawInterviewHud() {}
