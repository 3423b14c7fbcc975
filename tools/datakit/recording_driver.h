// The kit's scripted driver: it drives a car of the running game round the city plan's street
// grid, junction to junction in the right-hand lanes, taking the turns of its route in order,
// and answers each tick with the pad word a player would hold.
#pragma once

#include <cstdint>

struct KIT_DRIVER {
    const char* turns;  // 'S' straight on, 'L' left, 'R' right at each junction, in a loop
    int32_t cruise;     // the speed it keeps on a straight
    int turn;           // the next letter of turns
    int direction;      // 0 +z, 1 +x, 2 -z, 3 -x
    int junction;       // the junction driven toward; -1 when the plan gave none
    int next;           // the direction it leaves that junction by
    int32_t target[2];  // world x, z aimed at
};

// Starts the driver at the plan's start road (CityPlan must be the level's plan).
void StartKitDriver(KIT_DRIVER* driver, const char* turns, int32_t cruise);
// The pad word for the car this tick.
uint32_t SteerKitDriver(KIT_DRIVER* driver, int car);
