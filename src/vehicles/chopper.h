// The mission props: the scripted helicopter with its spinning rotor, the bomb box carried in
// the back of the player's car in the crates mission, and the explosion that ends it.
#pragma once

#include <cstdint>

#include "platform/maths.h"

struct MODEL;

// The start second that never comes.
constexpr int32_t CHOPPER_NEVER = INT32_MAX;
constexpr int CHOPPER_CITY = 1;
constexpr int32_t EXPLOSION_TICKS = 192;  // the fireball lasts while the timer is below this
constexpr int32_t BOX_STRESS_LIMIT = 5119;
constexpr int EXPLOSION_RINGS = 7;
constexpr int EXPLOSION_RING_POINTS = 32;

// ---- The helicopter ------------------------------------------------------------------------
extern float ChopperPosition[3];  // y grows downward
extern float ChopperVelocity[3];
extern float ChopperLift;
extern int32_t ChopperHeight;  // the script's height, also the ceiling
extern int32_t ChopperBaseYaw;
extern int16_t ChopperPitch, ChopperYaw;
extern MATRIX ChopperMatrix;
extern int32_t ChopperRotorAngle, ChopperFlightTicks;
extern int32_t ChopperStartSecond;
extern int32_t ChopperFlying;

void InitHelicopter();
// 0 per tick, 1 per frame.
void HandleHelicopter(int draw);
// The helicopter's body model, null when none is loaded.
const MODEL* GetChopperModel();

// ---- The bomb box and the explosion --------------------------------------------------------
extern float BoxOffset[3];    // in the car's frame: x across, y up negative, z along
extern float BoxVelocity[3];
extern float BoxCarVelocity[3];  // the car's velocity of the previous tick
extern int32_t BoxStress, BoxSmoke;
extern float BoxPosition[3];  // world
extern int32_t BoxModel;
extern int32_t BombTriggered;
extern int32_t BombBlastStart;  // 1 on the blast's tick
extern float ExplosionCentre[3];
extern int32_t ExplosionTimer;  // +2 per tick
extern int32_t ExplosionSpin[2];
extern uint8_t ExplosionColour[3];
extern VECTOR ExplosionSphere[EXPLOSION_RINGS][EXPLOSION_RING_POINTS];

void InitBombBox();
void UpdateBombBox();
void DrawBombBox();
void AddExplosionLight();
void DrawExplosion();
// The explosion's colour at a timer value.
void GetExplosionColour(int32_t timer, int32_t rgb[3]);
