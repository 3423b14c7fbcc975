// The scripted helicopter: where the mission puts it and when it takes off; and where the bomb
// box's explosion is and how far it has grown.
#pragma once

#include <cstdint>

// The start second that never comes.
constexpr int32_t CHOPPER_NEVER = INT32_MAX;

extern float ChopperPosition[3];
extern int32_t ChopperHeight;
extern int32_t ChopperBaseYaw;
extern int16_t ChopperYaw;
extern int32_t ChopperStartSecond;
extern int32_t ChopperFlying;

// The explosion's centre and its clock, 2 per tick.
extern float ExplosionCentre[3];
extern int32_t ExplosionTimer;
