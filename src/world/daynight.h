// The time of day: the level-start reset, the night light level, and the fades from dawn to day
// and from day to dusk; and the 3-2-1-GO countdown's timer, which runs in the tick beside them.
#pragma once

#include <cstdint>

// Counted calls of the running fade; a fade step is 30 of them.
extern int32_t DayNightFadeCounter;

constexpr int32_t FADE_CALLS_PER_STEP = 30;
constexpr int32_t NIGHT_LEVEL_DAWN = 255;
constexpr int32_t NIGHT_LEVEL_DUSK = 0;
constexpr int32_t NIGHT_LEVEL_NIGHT = 128;

// 1 while the models that are lit only at night are drawn: at night, and during a fade from the
// moment it switches the night on (dusk) until it switches it off (dawn). The map drawing asks
// this every frame instead of deciding once at load, so that a fade shows them appear and go.
int NightOnlyModelsShown();

// Every tick while Dawn (Dusk) is set; each counts only some ticks.
void FadeToDay();
void FadeToNight();

// Ticks into the current countdown step; 0 = no countdown.
extern int32_t CountdownTimer;
// COUNTDOWN_THREE .. COUNTDOWN_GO, or COUNTDOWN_FINISHED.
extern int32_t CountdownStep;
constexpr int32_t COUNTDOWN_THREE = 0;
constexpr int32_t COUNTDOWN_ONE = 2;
constexpr int32_t COUNTDOWN_GO = 3;
constexpr int32_t COUNTDOWN_FINISHED = 5;
constexpr int32_t COUNTDOWN_STEP_TICKS = 30;

// Once per tick while CountdownTimer is not 0: beeps each step in, moves on after 29 ticks, meets
// the mission's objective at GO and ends 29 ticks after it. FINISHED keeps counting.
void UpdateCountdown();
