// The interview flag the front end sets, and the cut-scene figures: until they are built no
// cut-scene runs.
#include "missions/modes.h"

int32_t InterviewActive;

void UpdateMocapScene(int) {}
