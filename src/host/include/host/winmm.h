// Multimedia timers and the millisecond clock, served by a timer thread of the host.
#pragma once

#include <cstdint>

#include "host/win32.h"

using MMRESULT = UINT;
using DWORD_PTR = uintptr_t;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;

// Resolution requests; periods from 1 to 1000 ms are granted.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// Starts a timer whose callback runs on the host's timer thread; 0 when refused.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT kind);
// Stops a timer; waits for its callback when it is running on the timer thread at that moment.
MMRESULT timeKillEvent(UINT timerId);

// Milliseconds of the monotonic clock, wrapping at 2^32.
DWORD timeGetTime();
// Sleeps until timeGetTime() reaches the time (at most a second ahead), so that a loop waiting
// for the clock costs no processor time; at once when the time has come.
void SleepUntilTime(DWORD time);

// The game's clock moved on (the recorded mix was rendered that far): while the mix is recorded
// with one tick a frame, the periodic timers run on this clock, and every one that fell due has
// run, on the caller's thread, when this returns.
void AdvanceTimerClock(int milliseconds);

// 1 when VARNIX_TICK_PER_FRAME=1, for headless runs of scripted input: the game loop still waits
// for a tick to fall due, but a frame that took longer than a tick runs one tick all the same, so
// scripted keys, which are applied per presented frame, meet the same ticks on a slow or busy
// machine and every presented frame is the same on every run. Read at every call.
int IsOneTickPerFrame();
