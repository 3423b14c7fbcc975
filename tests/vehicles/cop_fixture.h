// Cops placed by hand: a stand-in for the traffic slots the police read and switch (control
// state, cop-slot number, hit marks, red lights, roadblock requests), and a cop bound to a car
// the way the traffic code binds one.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "car_harness.h"
#include "frontend/gvars.h"
#include "vehicles/cop_routes.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"

namespace copfix {

constexpr int SLOTS = 64;

struct FAKE_TRAFFIC {
    std::array<int, SLOTS> state{};
    std::array<int, SLOTS> copNumber{};
    std::array<int, SLOTS> hit{};
    int redLight = 0;       // the answer to every red-light question
    int redLightAsks = 0;
    int lastAskedRoad = -1;
    std::vector<int> roadblocks;  // the directions asked for
    int cooldownTicks = 0;
};
inline FAKE_TRAFFIC Traffic;

inline void BindFakeTraffic() {
    Traffic = FAKE_TRAFFIC{};
    CopTraffic = {
        .GetControlState = [](int slot) { return slot >= 0 && slot < SLOTS ? Traffic.state[size_t(slot)] : 0; },
        .SetControlState = [](int slot, int state) { Traffic.state[size_t(slot)] = state; },
        .GetCopSlotNumber = [](int slot) { return slot >= 0 && slot < SLOTS ? Traffic.copNumber[size_t(slot)] : 0; },
        .ClearHitMark = [](int slot) { Traffic.hit[size_t(slot)] = 0; },
        .PlayerRanRedLight =
            [](int road) {
                Traffic.redLightAsks++;
                Traffic.lastAskedRoad = road;
                return Traffic.redLight;
            },
        .RequestRoadblock =
            [](int direction) {
                Traffic.roadblocks.push_back(direction);
                return 1;
            },
        .TickRoadblockCooldown = [] { Traffic.cooldownTicks++; },
    };
}

inline void UnbindFakeTraffic() { CopTraffic = DefaultCopTraffic; }

// A cop in the traffic slot (car slot + 1) at (x, z), as the traffic code binds a new one.
inline COP_STATE* PlaceCop(int slot, int32_t x, int32_t z, int32_t heading, int state = CONTROL_DRIVING) {
    const int number = AllocCopSlot();
    EXPECT_GT(number, 0);
    if (number <= 0) return nullptr;
    COP_STATE* cop = &CopSlots[number - 1];
    CAR_STATE* car = PlaceCar(slot + 1, x, z, heading);
    car->wheelsDown = 4;
    BindCopRecord(number - 1, car, 1.0f);
    cop->x = x;
    cop->z = z;
    cop->heading = heading;
    ActiveCopCount++;
    Traffic.state[size_t(slot)] = state;
    Traffic.copNumber[size_t(slot)] = number;
    return cop;
}

// The car world, the police reset for a level, and the fake traffic.
inline void ResetPolice() {
    ResetCarWorld();
    BindFakeTraffic();
    MissionNumber = 1;
    CurrentCity = 2;
    UseCopModel = 1;
    AllowCopSpeech = 1;
    CopRespawn = 0;
    InitCops();
    PlaceCar(PLAYER_CAR, 0, 0, 0);
}

}  // namespace copfix
