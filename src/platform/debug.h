// Switches of the on-screen debug displays and the debug keys.
#pragma once

#include <cstdint>

extern int32_t DebugTextOff;
extern int32_t DebugInfoOff;
extern int32_t DebugKeys;
