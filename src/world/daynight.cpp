// The countdown steps need the pop-up models and the beeps, which do not exist yet; until they
// do the countdown stands still.
#include "world/daynight.h"

int32_t DayNightFadeCounter;
int32_t CountdownTimer;
int32_t CountdownStep;

void UpdateCountdown() {}
