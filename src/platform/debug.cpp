// Switches of the on-screen debug displays; start-up turns them off for the whole run.
#include "platform/debug.h"

int32_t DebugTextOff;
int32_t DebugInfoOff;
int32_t DebugKeys;
