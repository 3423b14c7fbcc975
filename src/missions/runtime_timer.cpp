// The mission clock: counting up or down, the failure when a countdown runs out, the timed
// event and the minutes, seconds and hundredths shown.
#include "frontend/gvars.h"
#include "missions/compiler.h"
#include "missions/events.h"
#include "missions/runtime.h"

constexpr int32_t TIMER_DISPLAY_MINUTES = 60;

static void SplitTimer(MISSION_TIMER* timer) {
    const int32_t seconds = timer->Frames / TICKS_PER_SECOND;
    timer->Minutes = seconds / 60;
    timer->Seconds = seconds % 60;
    timer->Hundredths = (timer->Frames % TICKS_PER_SECOND) * 2;
    if (timer->Minutes >= TIMER_DISPLAY_MINUTES) {
        timer->Minutes = 59;
        timer->Seconds = 59;
    }
}

// A countdown taken below zero (SUBFROMTIMER) has run out as well; a played-back chase only stops
// its clock.
static void CountDown(MISSION_TIMER* timer) {
    if (timer->Frames <= 0) {
        timer->Frames = 0;
        if (!ChasePlayback) FailMission(FAIL_TIME_RAN_OUT);
        timer->Flags &= ~TIMER_RUNNING;
    } else if (timer->Flags & TIMER_RUNNING) {
        timer->Frames--;
        timer->Elapsed++;
    }
}

void UpdateMissionTimer(MISSION_TIMER* timer) {
    if (!(timer->Flags & TIMER_VISIBLE)) return;
    if (!(timer->Flags & TIMER_COUNTS_UP)) {
        CountDown(timer);
    } else if (timer->Flags & TIMER_RUNNING) {
        timer->Frames = ClampToInt32(int64_t(timer->Frames) + 1);
        timer->Elapsed++;
    }
    if ((MissionState.Flags & MISSION_TIMED_EVENT_ARMED) && timer->Frames == MissionState.TimedEventTicks)
        TriggerEvent(int16_t(MissionState.TimedEventId));
    SplitTimer(timer);
}

void StartCountdown(MISSION_TIMER* timer, int32_t seconds) { SetMissionTimer(timer, ConvertSecondsToTicks(seconds)); }

void SetMissionTimer(MISSION_TIMER* timer, int32_t ticks) {
    timer->Frames = ticks;
    timer->Flags = TIMER_VISIBLE | TIMER_RUNNING;
}
