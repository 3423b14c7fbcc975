/*
 * Checks the host's multimedia timers by setting real ones and watching what their callbacks do. A
 * test passes the address of its own Record as the user value; the callback writes there, and the
 * test polls it through WaitFor or sleeps for a while to show that nothing more happens. Since a
 * callback holds that address, a timer must have been killed or have run out before its Record
 * goes out of scope. Periodic timers can also be moved by hand through AdvanceTimerClock, and the
 * refusal switches make requests fail on demand.
 */
#include "host/winmm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <thread>

#include "host/host.h"

namespace {

using namespace std::chrono_literals;

// Waits are generous and only bound how long a broken timer can hang the test.
bool WaitFor(const std::function<bool()>& condition) {
    // A steady clock, so a change of the system time neither cuts the wait short nor stretches it.
    // The condition is tried before the deadline, so one that already holds returns at once.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The fields are atomic because a callback may write them on another thread while the test reads
// them.
struct Record {
    std::atomic<int> calls{0};
    std::atomic<UINT> lastId{0};
    std::atomic<UINT> selfId{0};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

void CountCall(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* record = reinterpret_cast<Record*>(user);
    // Stored before the count goes up, so a test that has seen the call also sees its id.
    record->lastId = id;
    ++record->calls;
}

void SleepThenFinish(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* record = reinterpret_cast<Record*>(user);
    record->started = true;
    // Leaves a gap between started and finished in which the test can call timeKillEvent. A kill
    // that did not wait would return with finished still false.
    std::this_thread::sleep_for(100ms);
    record->finished = true;
}

void KillSelf(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* record = reinterpret_cast<Record*>(user);
    ++record->calls;
    record->selfId = id;
    // A kill from inside the callback can't wait for that callback to end, or it would wait for
    // itself.
    record->finished = timeKillEvent(id) == TIMERR_NOERROR;
}

TEST(HostTimers, PeriodicTimerFiresUntilKilled) {
    Record record;
    const UINT id = timeSetEvent(5, 5, CountCall, reinterpret_cast<DWORD_PTR>(&record), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([&] { return record.calls >= 5; }));
    EXPECT_EQ(record.lastId, id);
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Read after the kill, when no callback is running any more, so the count is final. The 100 ms
    // that follow would hold twenty more periods.
    const int callsAtKill = record.calls;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(record.calls, callsAtKill);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}

TEST(HostTimers, OneShotTimerFiresOnce) {
    Record record;
    const UINT id = timeSetEvent(10, 5, CountCall, reinterpret_cast<DWORD_PTR>(&record), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([&] { return record.calls >= 1; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.lastId, id);
    // Once it has fired, a one-shot's id is no longer valid, so there is nothing left to kill.
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}

// With the mix recorded and one tick a frame, a periodic timer runs on the game's clock: it fires
// when that clock has moved on by its period, on the caller's thread, however long the real
// clock takes; a one-shot keeps the real clock.
TEST(HostTimers, PeriodicTimersFollowTheGameClockWhileTheMixIsRecorded) {
    setenv("VARNIX_AUDIO_OUT", "unused.wav", 1);
    setenv("VARNIX_TICK_PER_FRAME", "1", 1);
    Record periodic, oneShot;
    const UINT p = timeSetEvent(100, 5, CountCall, reinterpret_cast<DWORD_PTR>(&periodic), TIME_PERIODIC);
    const UINT o = timeSetEvent(10, 5, CountCall, reinterpret_cast<DWORD_PTR>(&oneShot), TIME_ONESHOT);
    // The variables are gone before the clock is first moved, so a timer keeps the clock it was
    // given when it was set.
    unsetenv("VARNIX_AUDIO_OUT");
    unsetenv("VARNIX_TICK_PER_FRAME");
    ASSERT_NE(p, 0u);
    // Two and a half periods of real time.
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(periodic.calls, 0) << "the real clock does not move it";
    EXPECT_TRUE(WaitFor([&] { return oneShot.calls == 1; })) << "the one-shot keeps the real clock";
    for (int frame = 0; frame < 4; frame++) AdvanceTimerClock(20);
    EXPECT_EQ(periodic.calls, 0) << "80 of its 100 ms";
    AdvanceTimerClock(20);
    EXPECT_EQ(periodic.calls, 1) << "fired before the clock's step returned";
    // 200 ms more make 300 in all, which is three periods of 100.
    for (int frame = 0; frame < 10; frame++) AdvanceTimerClock(20);
    EXPECT_EQ(periodic.calls, 3);
    ASSERT_EQ(timeKillEvent(p), TIMERR_NOERROR);
    AdvanceTimerClock(1000);
    EXPECT_EQ(periodic.calls, 3);
    timeKillEvent(o);
}

TEST(HostTimers, KillWaitsForTheRunningCallback) {
    // A one-shot whose callback is still running can be killed with TIMERR_NOERROR, unlike one
    // that has finished.
    for (UINT kind : {TIME_PERIODIC, TIME_ONESHOT}) {
        Record record;
        const UINT id = timeSetEvent(5, 5, SleepThenFinish, reinterpret_cast<DWORD_PTR>(&record), kind);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(WaitFor([&] { return record.started.load(); }));
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR) << "kind " << kind;
        EXPECT_TRUE(record.finished) << "kind " << kind;
    }
}

TEST(HostTimers, CallbackMayKillItsOwnTimer) {
    Record record;
    const UINT id = timeSetEvent(5, 5, KillSelf, reinterpret_cast<DWORD_PTR>(&record), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return record.calls >= 1; }));
    // Gives the callback time to store the id and the result of its kill, and a timer that
    // survived the chance to fire again.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.selfId, id);
    EXPECT_TRUE(record.finished);
}

TEST(HostTimers, IdsAreDistinctAndBadRequestsRefused) {
    Record record;
    const auto user = reinterpret_cast<DWORD_PTR>(&record);
    EXPECT_EQ(timeSetEvent(0, 5, CountCall, user, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 5, nullptr, user, TIME_PERIODIC), 0u);
    // A delay of a second leaves time to kill both before they fire, so the count at the end must
    // be 0.
    const UINT first = timeSetEvent(1000, 5, CountCall, user, TIME_ONESHOT);
    const UINT second = timeSetEvent(1000, 5, CountCall, user, TIME_ONESHOT);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(timeKillEvent(first), TIMERR_NOERROR);
    EXPECT_EQ(timeKillEvent(second), TIMERR_NOERROR);
    EXPECT_EQ(timeKillEvent(0), TIMERR_NOCANDO);
    EXPECT_EQ(record.calls, 0);
}

TEST(HostTimers, RefusalsRunOut) {
    Record record;
    const auto user = reinterpret_cast<DWORD_PTR>(&record);
    // Each refused request uses up one refusal, so the third succeeds and none are left over for
    // later tests.
    SetTimerRefusals(2);
    EXPECT_EQ(timeSetEvent(1000, 5, CountCall, user, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeSetEvent(1000, 5, CountCall, user, TIME_ONESHOT), 0u);
    const UINT id = timeSetEvent(1000, 5, CountCall, user, TIME_ONESHOT);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

TEST(HostTimers, ResolutionRequests) {
    // Periods from 1 to 1000 ms are accepted, both ends included. Each accepted begin is matched
    // by an end with the same period.
    const struct {
        UINT period;
        MMRESULT begin;
    } cases[] = {{0, TIMERR_NOCANDO}, {1, TIMERR_NOERROR}, {5, TIMERR_NOERROR}, {1000, TIMERR_NOERROR}, {1001, TIMERR_NOCANDO}};
    for (const auto& test : cases) {
        EXPECT_EQ(timeBeginPeriod(test.period), test.begin) << test.period;
        EXPECT_EQ(timeEndPeriod(test.period), test.begin) << test.period;
    }
    // Unlike the refusals of timeSetEvent this does not run out; it lasts until set back to 0,
    // which later tests depend on.
    SetTimerPeriodRefused(1);
    EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOCANDO);
    SetTimerPeriodRefused(0);
    EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(5), TIMERR_NOERROR);
}

}  // namespace
