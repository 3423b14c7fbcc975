// The pool of four multimedia timers. The main thread starts and stops them; their callbacks run
// on the timer thread and touch only single words.
#include "platform/timers.h"

#include "host/winmm.h"
#include "platform/general.h"

TIMER_SLOT TimerSlots[TIMER_SLOT_COUNT];

static bool TimerPeriodActive;

int InitTimers() {
    if (timeBeginPeriod(TIMER_RESOLUTION_MS) != TIMERR_NOERROR) {
        WriteDebugLog("<* Init Timers failed *>");
        return 0;
    }
    TimerPeriodActive = true;
    return 1;
}

// Safe before InitTimers: a fatal error at start-up comes through here.
void ShutdownTimers() {
    for (int slot = 0; slot < TIMER_SLOT_COUNT; slot++) StopTimer(slot);
    if (TimerPeriodActive) timeEndPeriod(TIMER_RESOLUTION_MS);
    TimerPeriodActive = false;
}

static void DispatchTimer(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2) {
    TimerDispatch(timerId, message, user, reserved1, reserved2);
}

int StartTimer(uint32_t delay, uint32_t kind, TimerCallback callback) {
    for (int slot = 0; slot < TIMER_SLOT_COUNT; slot++) {
        if (TimerSlots[slot].timerId.load() != 0) continue;
        TimerSlots[slot].callback.store(callback);
        MMRESULT id = timeSetEvent(delay, TIMER_RESOLUTION_MS, DispatchTimer, 0, kind);
        if (id != 0) {
            TimerSlots[slot].timerId.store(id);
            return slot;
        }
        TimerSlots[slot].callback.store(nullptr);
    }
    return -1;
}

// Killing the timer waits for a callback that is running, so nothing of it runs after this.
void StopTimer(int slot) {
    if (slot < 0 || slot >= TIMER_SLOT_COUNT) return;
    uint32_t id = TimerSlots[slot].timerId.load();
    if (id == 0) return;
    timeKillEvent(id);
    TimerSlots[slot].timerId.store(0);
    TimerSlots[slot].callback.store(nullptr);
}

void TimerDispatch(uint32_t timerId, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    for (TIMER_SLOT& slot : TimerSlots) {
        if (slot.timerId.load() != timerId) continue;
        TimerCallback callback = slot.callback.load();
        if (!callback) continue;
        callback();
        return;
    }
}
