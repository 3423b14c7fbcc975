// The car's force model: hull contacts, suspension and tyres, gravity and the bomb blast, left
// in the car's pending impulses for the integrator; the player's airborne kick and the mission
// failure of a car that stays off its wheels.
#pragma once

#include <cstdint>

struct CAR_STATE;

// What one run of the force model works on: the car's whole position, copies of its velocity
// and spin, and the force and torque it gathers.
struct CAR_WORK {
    int32_t p[3];
    int32_t v[3];
    int32_t w[3];
    int32_t force[3];
    int32_t torque[3];
    int32_t landed;
};

// Ground height under each of the player's wheels at the last run (the bump sound).
extern int32_t WheelBumpHeights[4];
// The player's front-tyre force of the current run.
extern int32_t SteerFeel;
// Smoothed SteerFeel, played by the joystick's force feedback (the input layer's CrashJolt).
extern int32_t& ForceFeedbackLevel;
// Ticks the player's car has had fewer than three wheels down.
extern int32_t UprightTimer;
extern uint8_t AirborneDebrisTimer;
extern int32_t GroundedFlag;
// Ticks off its wheels after which the player's mission fails (twice that with the cheats).
constexpr int32_t UPRIGHT_LIMIT = 300;

void ResetDynamicsGlobals();
void UpdateCarDynamics(CAR_STATE* car, int padDriven);
void FinishCarDynamics(CAR_STATE* car, CAR_WORK* work);
void UpdateAirborneDebris(CAR_STATE* car);
void KickAirborneCar(CAR_STATE* car);
void CheckCarUpright();
