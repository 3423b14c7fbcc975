// The traffic-light cycle tick by tick: each axis goes 1 (300 ticks), 2 (100), 3 (300), 4 (100),
// axis 1 two phases ahead of axis 0.
#include <gtest/gtest.h>

#include "world/roadbits.h"

namespace {

// A full cycle is 300 + 100 + 300 + 100 = 800 ticks and four changes, hence 8 changes at tick
// 1600. The timer never shows 0: it reads 1 at tick 299 and is reloaded with 100 on tick 300.
TEST(TrafficLightTest, PhasesByTick) {
    ResetTrafficLights();
    EXPECT_EQ(TrafficLightTimer, 300);
    struct CASE {
        int tick;  // updates run so far
        uint8_t phase0, phase1;
        int32_t timer;
        uint8_t changes;
    } cases[] = {
        {0, 1, 3, 300, 0},   {1, 1, 3, 299, 0},   {299, 1, 3, 1, 0},   {300, 2, 4, 100, 1}, {399, 2, 4, 1, 1},
        {400, 3, 1, 300, 2}, {700, 4, 2, 100, 3}, {800, 1, 3, 300, 4}, {1600, 1, 3, 300, 8},
    };
    int ticks = 0;
    // The tick count carries on from case to case, so the cases must stay in rising order.
    for (const CASE& c : cases) {
        while (ticks < c.tick) UpdateTrafficLights(), ticks++;
        EXPECT_EQ(TrafficLightPhase[0], c.phase0) << c.tick;
        EXPECT_EQ(TrafficLightPhase[1], c.phase1) << c.tick;
        EXPECT_EQ(TrafficLightTimer, c.timer) << c.tick;
        EXPECT_EQ(TrafficLightChanges, c.changes) << c.tick;
    }
}

TEST(TrafficLightTest, ResetStartsTheCycleAgain) {
    ResetTrafficLights();
    // After 450 ticks the phases are 3 and 1, the timer 250 and the changes 2, so each value
    // checked below must really have been reset.
    for (int i = 0; i < 450; i++) UpdateTrafficLights();
    ResetTrafficLights();
    EXPECT_EQ(TrafficLightPhase[0], 1);
    EXPECT_EQ(TrafficLightPhase[1], 3);
    EXPECT_EQ(TrafficLightTimer, 300);
    EXPECT_EQ(TrafficLightChanges, 0);
}

}  // namespace
