// The graphics detail screen: the preset, the on/off and three-state detail options and the
// five sliders of "config.dat".
#pragma once

#include "frontend/optionscreens.h"

constexpr uint32_t CUSTOM_DETAIL_PRESET = 4;

extern const OPTION_SCREEN DetailScreen;

// The settings as the screen opens: distances and pedestrians within their ranges.
void ClampDetailSettings();
int RunDetailScreen();
