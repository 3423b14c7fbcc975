// The in-game overlay's overhead map.
#pragma once

#include <cstdint>

// The city's overhead-map pixels; none when not loaded.
extern uint8_t* OverheadMapPixels;
