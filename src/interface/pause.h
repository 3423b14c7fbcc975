// The pause state.
#pragma once

#include <cstdint>

// Non-zero while the pause menu is open.
extern int32_t GamePaused;
