// The mission's modes of play. Until they are built no interview, training, smash game, trail or
// cut-scene runs.
#include "missions/modes.h"

int32_t InterviewActive;

void InitInterview() {}
void UpdateMocapScene(int) {}
void UpdateChecklistTicks() {}
void DrawInterviewHud() {}
