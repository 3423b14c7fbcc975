// The player's controls.
#include "vehicles/controls.h"

uint32_t PlayerPad;
int32_t CrashJolt;
