/*
 * Checks the timer slots: taking and freeing them, refused creations, dispatch by id and real
 * firing. Callbacks take no arguments, so they report through global counters, which the fixture
 * clears before InitTimers. Tests of the bookkeeping use a period of 60000 so that no timer fires
 * by itself while they run; the firing test uses 10 and waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/host.h"
#include "platform/general.h"
#include "platform/timers.h"
#include "support/testdir.h"

namespace {

// One counter more than there are slots, for the timer that must be turned away; atomic, since a
// callback may count while the test reads.
std::atomic<int> Fired[TIMER_SLOT_COUNT + 1];
void CountFirst() { Fired[0]++; }
void CountSecond() { Fired[1]++; }
void CountThird() { Fired[2]++; }
void CountFourth() { Fired[3]++; }
void CountFifth() { Fired[4]++; }

class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        for (auto& count : Fired) count = 0;
        ASSERT_EQ(InitTimers(), 1);
    }
    // The refusal setting outlives the fixture; left in place, it would make the next test's
    // timers fail.
    void TearDown() override {
        ShutdownTimers();
        SetTimerRefusals(0);
    }
};

// Gives up after 400 waits of 10 ms, about 4 seconds, without reporting it, so the caller must
// check the count itself.
void WaitUntil(const std::atomic<int>& count, int at_least) {
    for (int i = 0; i < 400 && count.load() < at_least; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(TimerTest, FourSlotsAndNoFifth) {
    EXPECT_EQ(StartTimer(60000, 1, CountFirst), 0);
    EXPECT_EQ(StartTimer(60000, 1, CountSecond), 1);
    EXPECT_EQ(StartTimer(60000, 0, CountThird), 2);
    EXPECT_EQ(StartTimer(60000, 0, CountFourth), 3);
    EXPECT_EQ(StartTimer(60000, 1, CountFifth), -1);
    StopTimer(1);
    EXPECT_EQ(TimerSlots[1].timerId.load(), 0u);
    EXPECT_EQ(TimerSlots[1].callback.load(), nullptr);
    StopTimer(1);  // a free slot stays as it is
    EXPECT_EQ(StartTimer(60000, 1, CountFifth), 1) << "a stopped slot is taken again";
}

TEST_F(TimerTest, ARefusedCreationMovesOnToTheNextSlot) {
    SetTimerRefusals(1);
    EXPECT_EQ(StartTimer(60000, 1, CountFirst), 1);
    EXPECT_EQ(TimerSlots[0].timerId.load(), 0u);
    EXPECT_EQ(TimerSlots[0].callback.load(), nullptr);
    // More refusals than free slots, so the search runs out of slots and gives -1.
    SetTimerRefusals(8);
    EXPECT_EQ(StartTimer(60000, 1, CountSecond), -1);
}

TEST_F(TimerTest, DispatchCallsTheSlotOfTheIdOnly) {
    int slot = StartTimer(60000, 1, CountSecond);
    uint32_t id = TimerSlots[slot].timerId.load();
    TimerDispatch(id, 0, 0, 0, 0);
    TimerDispatch(id + 1000, 0, 0, 0, 0);
    EXPECT_EQ(Fired[1].load(), 1);
    ShutdownTimers();
    for (const TIMER_SLOT& s : TimerSlots) EXPECT_EQ(s.timerId.load(), 0u);
    TimerDispatch(id, 0, 0, 0, 0);
    EXPECT_EQ(Fired[1].load(), 1) << "after shut-down nothing is dispatched";
}

TEST_F(TimerTest, PeriodicTimersRepeatAndOneShotsFireOnceButKeepTheirSlot) {
    int periodic = StartTimer(10, 1, CountFirst);
    int oneShot = StartTimer(10, 0, CountSecond);
    WaitUntil(Fired[0], 3);
    // Ten more periods, in which a one-shot that wrongly repeats would be counted again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(Fired[0].load(), 3);
    EXPECT_EQ(Fired[1].load(), 1);
    EXPECT_NE(TimerSlots[oneShot].timerId.load(), 0u);
    StopTimer(periodic);
    int after = Fired[0].load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Fired[0].load(), after) << "nothing fires after StopTimer";
}

// Stands outside the fixture, whose SetUp requires InitTimers to succeed.
TEST(TimerInitTest, ARefusedResolutionIsLoggedAndFails) {
    TestDirectory dir;
    LogFilePosition = 0;
    SetTimerPeriodRefused(1);
    EXPECT_EQ(InitTimers(), 0);
    EXPECT_EQ(ReadBytes("debug.log"), "<* Init Timers failed *>\n");
    SetTimerPeriodRefused(0);
    ShutdownTimers();  // safe when the timers never started
}

}  // namespace
