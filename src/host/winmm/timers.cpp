#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "host/host.h"
#include "../raster/raster.h"
#include "host/winmm.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    UINT delay;
    LPTIMECALLBACK callback;
    DWORD_PTR user;
    bool periodic;
    bool spent;  // a one-shot that has fired; kept while its callback runs so a kill waits for it
    Clock::time_point due;
    bool onGameClock;      // fired by AdvanceTimerClock, not by the thread
    uint64_t gameClockDue;  // milliseconds of the game's clock
};

// While the mix is recorded on game time with one tick a frame, the periodic timers (the CD
// poll, the front end's idle seconds) follow the game's clock too, so what they start falls on
// the same tick on every run. One-shots keep the real clock: a loop may wait for one without the
// game's clock moving.
bool ArePeriodicTimersOnGameClock() {
    const char* recording = std::getenv("VARNIX_AUDIO_OUT");
    return recording && *recording && IsOneTickPerFrame();
}

// Every timer runs on one thread of ours, as the multimedia timers share one thread on Windows;
// the callbacks therefore never run at the same time as each other.
class TimerThread {
public:
    ~TimerThread() { Stop(); }

    UINT Add(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic);
    bool Kill(UINT id);
    void AdvanceGameClock(uint64_t milliseconds);

private:
    void Run();
    void Fire(std::unique_lock<std::mutex>& guard, UINT id);
    std::map<UINT, Timer>::iterator FindEarliest();
    UINT MakeId();
    void Stop();

    std::mutex lock;
    std::condition_variable changed;
    std::map<UINT, Timer> timers;
    UINT lastId = 0;
    UINT runningId = 0;
    std::thread::id runningOn;
    bool stopping = false;
    std::thread thread;
    uint64_t gameClock = 0;
};

// A period that falls behind (the machine stalled) fires once at once and not in a burst, so
// that the callbacks do not pile up on a thread that is already late.
Clock::time_point NextDue(Clock::time_point due, UINT delay) {
    const Clock::time_point next = due + std::chrono::milliseconds(delay);
    const Clock::time_point now = Clock::now();
    return next < now ? now : next;
}

UINT TimerThread::MakeId() {
    // Ids only come round again after 2^32 timers, so a stale id cannot kill a new timer.
    do {
        ++lastId;
    } while (lastId == 0 || timers.count(lastId));
    return lastId;
}

UINT TimerThread::Add(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic) {
    std::lock_guard guard(lock);
    const UINT id = MakeId();
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delay);
    const bool onGameClock = periodic && ArePeriodicTimersOnGameClock();
    timers[id] = Timer{delay, callback, user, periodic, false, due, onGameClock, gameClock + delay};
    if (!thread.joinable()) thread = std::thread(&TimerThread::Run, this);
    changed.notify_all();
    return id;
}

bool TimerThread::Kill(UINT id) {
    std::unique_lock guard(lock);
    if (!timers.erase(id)) return false;
    // The caller may free what the callback uses as soon as this returns, so a callback that
    // is running must finish first; from inside that callback, waiting would never end.
    if (std::this_thread::get_id() != runningOn)
        changed.wait(guard, [this, id] { return runningId != id; });
    changed.notify_all();
    return true;
}

std::map<UINT, Timer>::iterator TimerThread::FindEarliest() {
    auto earliest = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (!it->second.spent && !it->second.onGameClock &&
            (earliest == timers.end() || it->second.due < earliest->second.due))
            earliest = it;
    return earliest;
}

void TimerThread::Fire(std::unique_lock<std::mutex>& guard, UINT id) {
    Timer& timer = timers.at(id);
    const Timer firing = timer;
    if (timer.periodic) {
        timer.due = NextDue(timer.due, timer.delay);
    } else {
        timer.spent = true;
    }
    runningId = id;
    runningOn = std::this_thread::get_id();
    guard.unlock();
    firing.callback(id, 0, firing.user, 0, 0);
    guard.lock();
    runningId = 0;
    runningOn = std::thread::id();
    if (!firing.periodic) timers.erase(id);
    changed.notify_all();
}

void TimerThread::Run() {
    std::unique_lock guard(lock);
    while (!stopping) {
        auto earliest = FindEarliest();
        if (earliest == timers.end()) {
            changed.wait(guard);
        } else if (const Clock::time_point due = earliest->second.due; due > Clock::now()) {
            // A copy: waiting on the map's own time would read it after a kill erased it.
            changed.wait_until(guard, due);
        } else {
            Fire(guard, earliest->first);
        }
    }
}

// Runs, on the caller's thread and before returning, every game-clock timer that fell due.
void TimerThread::AdvanceGameClock(uint64_t milliseconds) {
    std::unique_lock guard(lock);
    gameClock += milliseconds;
    for (;;) {
        auto due = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.onGameClock && it->second.gameClockDue <= gameClock &&
                (due == timers.end() || it->second.gameClockDue < due->second.gameClockDue))
                due = it;
        if (due == timers.end()) return;
        // A period that fell behind fires once, as on the real clock.
        due->second.gameClockDue = std::max(due->second.gameClockDue + due->second.delay, gameClock + 1);
        Fire(guard, due->first);
    }
}

void TimerThread::Stop() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    changed.notify_all();
    if (!thread.joinable()) return;
    // A callback that ends the process cannot wait for its own thread.
    if (std::this_thread::get_id() == thread.get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

TimerThread& GetTimerThread() {
    static TimerThread timers;
    return timers;
}

std::atomic<int> refusalsLeft{0};
std::atomic<bool> periodRefused{false};

bool TakeRefusal() {
    int left = refusalsLeft.load();
    while (left > 0 && !refusalsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

bool IsPeriodGranted(UINT period) { return period >= 1 && period <= 1000; }

}  // namespace

void SetTimerRefusals(int count) { refusalsLeft = count; }

void SetTimerPeriodRefused(int refused) { periodRefused = refused != 0; }

MMRESULT timeBeginPeriod(UINT period) {
    return !periodRefused && IsPeriodGranted(period) ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) { return IsPeriodGranted(period) ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT kind) {
    if (delay == 0 || !callback || TakeRefusal()) return 0;
    return GetTimerThread().Add(delay, callback, user, (kind & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(UINT timerId) {
    return GetTimerThread().Kill(timerId) ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

DWORD timeGetTime() {
    const auto sinceStart = Clock::now().time_since_epoch();
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

void AdvanceTimerClock(int milliseconds) {
    if (milliseconds > 0) GetTimerThread().AdvanceGameClock(uint64_t(milliseconds));
}

void SleepUntilTime(DWORD time) {
    const auto now = Clock::now();
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // The difference of two wrapping counts; a time behind the clock is already met.
    const int32_t ahead = int32_t(time - DWORD(nowMs.count()));
    if (ahead <= 0) return;
    host::raster::NoteCallerSlept();
    std::this_thread::sleep_until(Clock::time_point(nowMs + std::chrono::milliseconds(std::min(ahead, 1000))));
}

int IsOneTickPerFrame() {
    const char* value = std::getenv("VARNIX_TICK_PER_FRAME");
    return value && std::strcmp(value, "1") == 0 ? 1 : 0;
}
