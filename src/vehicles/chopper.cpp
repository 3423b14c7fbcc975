// The scripted helicopter's placement.
#include "vehicles/chopper.h"

float ChopperPosition[3];
int32_t ChopperHeight;
int32_t ChopperBaseYaw;
int16_t ChopperYaw;
int32_t ChopperStartSecond = CHOPPER_NEVER;
int32_t ChopperFlying;

float ExplosionCentre[3];
int32_t ExplosionTimer;
