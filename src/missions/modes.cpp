// The interview flag the front end sets.
#include "missions/modes.h"

int32_t InterviewActive;

