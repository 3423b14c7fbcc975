// The pool of four multimedia timers behind the background callbacks.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int TIMER_SLOT_COUNT = 4;
constexpr unsigned TIMER_RESOLUTION_MS = 5;

using TimerCallback = void (*)();

// Written by the main thread, read by the timer thread: each field is one atomic word.
struct TIMER_SLOT {
    std::atomic<uint32_t> timerId;  // 0: the slot is free
    std::atomic<TimerCallback> callback;
};

extern TIMER_SLOT TimerSlots[TIMER_SLOT_COUNT];

int InitTimers();
void ShutdownTimers();
int StartTimer(uint32_t delay, uint32_t kind, TimerCallback callback);
void StopTimer(int slot);
void TimerDispatch(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t reserved1, uintptr_t reserved2);
