// The running game: a frame runs as many fixed 20 ms ticks as the clock has made due (at most
// ten) and then draws once; a tick moves the whole world in a fixed order.
#pragma once

#include <cstdint>

#include "host/win32.h"

constexpr uint32_t TICK_MS = 20;
constexpr int32_t MAX_FRAME_TICKS = 10;
// Ticks the first frame runs, each with its drawing, before the clock is looked at.
constexpr int32_t WARM_UP_PASSES = 2;
// In this director mode every frame runs five times its due ticks.
constexpr uint32_t DIRECTOR_FAST_MODE = 6;
constexpr int32_t DIRECTOR_FAST_FACTOR = 5;
constexpr int32_t CD_TRACK_OF_CITY = 4;  // the city's CD track is its number plus this

extern int32_t RenderedFrames;
extern int32_t TotalTicks;     // ticks handed out by WaitFrameTicks since the game started
extern uint32_t TickBaseTime;  // clock time of the last whole tick handed out
extern int32_t WarmUpFrame;
extern int32_t FlyByActive;
extern int32_t FpsRate;

using FRAME_CLOCK = DWORD (*)();
// The millisecond clock the frame waits on: timeGetTime, unless a test drives the time.
extern FRAME_CLOCK FrameClock;

void RunGameFrame();
void RunGameTick();
void RenderGameFrame();
// The ticks to run now, 0..10; the argument is ignored.
int32_t WaitFrameTicks(int32_t ignored);
void HandleSystemKeys();
void HandleCameraKeys();
void ShowFps();
void ResetFpsCounter();
// The replay director's mode, 0 when no director runs.
uint32_t GetDirectorMode();
