// The fades between day and night, and the 3-2-1-GO countdown pop-ups.
#pragma once

#include <cstdint>

extern int32_t DayNightFadeCounter;
// Frames into the current countdown step; 0 = no countdown.
extern int32_t CountdownTimer;
// 0 "3", 1 "2", 2 "1", 3 GO, 5 FINISHED.
extern int32_t CountdownStep;

void UpdateCountdown();
