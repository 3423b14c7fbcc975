// The bars are laid out and drawn by the HUD pass, which does not exist yet: a bar set up by the
// mission stays hidden, and no lap is ever the best.
#include "interface/hud.h"

HUD_BAR DamageBar, FelonyBar, OpponentBar;

void InitHudBar(HUD_BAR*, float, uint32_t, const char*, int, int) {}

int32_t UpdateBestLap() { return 0; }
