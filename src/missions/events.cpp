// The event scripts are not compiled yet, so there is no event to start, stop or follow.
#include "missions/events.h"

void TriggerEvent(int16_t) {}

void StopEvent(int32_t) {}

int FindEventModelPosition(int32_t, int32_t*, int32_t*) { return 0; }
