// What a drawn car lights and gives off: the traffic's sirens, indicators and rear lamps, the
// player's brake, reversing and indicator lamps, headlight pools at night, damage smoke, engine
// fire, exhaust, the leaves it kicks up and the player's car sinking in the sea.
#include "vehicles/car_lamps.h"

#include "Engine/3dfx/lights.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/car_lights.h"
#include "world/effects.h"
#include "world/effects_ground.h"
#include "world/models.h"
#include "world/roadbits.h"

// Chooses which lamps and emitters a car shows from its speed, steering, damage and traffic slot,
// and leaves the drawing to the light and effect routines. DrawCar calls the player's lamps, the
// headlight pool and the emitters; the traffic pass calls DrawTrafficCarLights after each DrawCar.
// Indicator sides are 0 and 1 throughout, with -1 for none, and a slot of -1 stands for the
// player's car.
constexpr int32_t INDICATOR_REACH = 256;
constexpr int32_t JUNCTION_NEAR = 5000;
constexpr int32_t POLICE_CAR_TYPE = 10;

// copSlot counts from 1, with 0 for none. A stationary car passes without one, which is why the
// caller gives it a fixed rate instead of looking up copSlot - 1.
static bool HasSiren(const TRAFFIC_SLOT& s) {
    return (s.carClass == CLASS_COP && s.copSlot != 0 && s.control == CONTROL_COP) || s.control == CONTROL_STATIONARY;
}

// The side a lane change heads for, -1 for none.
static int LaneTargetSide(const TRAFFIC_SLOT& s, const CAR_STATE& car) {
    const bool acrossZ = s.direction == 1 || s.direction == 3;
    const int32_t target = acrossZ ? s.targetZ : s.targetX;
    if (target == NO_LANE_TARGET) return -1;
    // Widened to 64 bits so that the difference cannot overflow.
    const int64_t d = int64_t(target) - (acrossZ ? car.physicsPosition[2] : car.physicsPosition[0]);
    const bool firstSide = s.direction == 0 || s.direction == 3;
    // The same offset means opposite sides for opposite directions: 1000 ahead on x gives side 0
    // in direction 0 and side 1 in direction 2. Within 256 the indicator goes out.
    if (d < -INDICATOR_REACH) return firstSide ? 1 : 0;
    if (d > INDICATOR_REACH) return firstSide ? 0 : 1;
    return -1;
}

static int TurnSide(const TRAFFIC_SLOT& s) {
    const bool nearTurn = (s.control != CONTROL_PARKED && (s.road & 0x4000)) || s.control == CONTROL_TURNING ||
                          s.junctionDistance < JUNCTION_NEAR;
    if (!nearTurn || s.turn == 0) return -1;
    return s.turn < 0 ? 1 : 0;
}

void DrawTrafficCarLights(int car, int slot) {
    if (slot < 0 || slot >= TRAFFIC_SLOT_RECORDS) return;
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (HasSiren(s)) {
        const float rate = s.control == CONTROL_STATIONARY ? 1.0f : GetCopLightRate(s.copSlot - 1);
        DrawSirenLights(car, &s.lightAngle, rate);
    }
    // A lane change takes precedence: while its flag is set the coming turn is not looked at, even
    // when the car is already in its lane.
    const int side = (s.manoeuvre & MANOEUVRE_LANE_TARGET) ? LaneTargetSide(s, Cars[car]) : TurnSide(s);
    if (side >= 0) DrawIndicators(car, side);
    if (s.manoeuvre & MANOEUVRE_PULLING_IN) DrawIndicators(car, 0);
    if (s.manoeuvre & MANOEUVRE_PULLING_OUT) DrawIndicators(car, 1);
    if (s.brakeTicks < 5) DrawTailLights(car);
    else DrawBrakeLights(car);
}

void DrawPlayerCarLamps(int car) {
    const CAR_STATE& c = Cars[car];
    // Negative drive force means braking while rolling forward and reversing while rolling back.
    // At a standstill neither holds, so the tail lamps show.
    if (c.forwardSpeed > 0 && c.driveForce < 0) DrawBrakeLights(car);
    else DrawTailLights(car);
    if (c.forwardSpeed < 0 && c.driveForce < 0) DrawReversingLights(car);
    if (c.forwardSpeed > 0 && c.forwardSpeed < 307200) {
        if (c.steering > 200) DrawIndicators(car, 0);
        else if (c.steering < -200) DrawIndicators(car, 1);
    }
}

void QueueCarHeadlightPool(int car, int slot, const float world[3], float radius) {
    if (!Night || car == 0 || slot < 0 || slot >= TRAFFIC_SLOT_RECORDS) return;
    const CAR_STATE& c = Cars[car];
    // Either of the first two damage zones reaching 1000 puts the pool out.
    if (TrafficSlots[slot].control == CONTROL_PARKED || c.damageZones[0] >= 1000 || c.damageZones[1] >= 1000) return;
    if (SphereVisible(world, 2.5f * radius)) QueueHeadlightPool(car);
}

static bool IsParked(int slot) { return slot >= 0 && slot < TRAFFIC_SLOT_RECORDS && TrafficSlots[slot].control == CONTROL_PARKED; }

static bool IsHeavilyDamaged(const CAR_STATE& c, int slot) {
    if (c.damageZones[0] > 4000 || c.damageZones[1] > 4000) return true;
    if (slot < 0 || slot >= TRAFFIC_SLOT_RECORDS) return false;
    // The range test guards the index, as copSlot is 0 for a car without a cop record.
    const int32_t cop = TrafficSlots[slot].copSlot;
    return cop > 0 && cop <= COP_SLOT_COUNT && CopSlots[cop - 1].totalDamage > CopWipeoutDamage;
}

static void EmitDamage(int car, int slot) {
    const CAR_STATE& c = Cars[car];
    const int32_t s = c.forwardSpeed;
    if (IsHeavilyDamaged(c, slot)) {
        if (s > -200000 && s < 400000) EmitDamageSmoke(car, 1, s);
        // Fire needs a nearly stopped car: a zone at 4500 and speed 100000 gives heavy smoke
        // alone, while 3500 gives light smoke at most.
        if (s > -30000 && s < 30000) EmitEngineFire(car);
    } else if ((c.damageZones[0] > 3000 || c.damageZones[1] > 3000) && s > -200000 && s < 400000) {
        EmitDamageSmoke(car, 0, s);
    }
}

void DrawCarEmitters(int car, int slot) {
    const CAR_STATE& c = Cars[car];
    const int32_t s = c.forwardSpeed;
    if (!PlayerCarSunk) EmitDamage(car, slot);
    if (s > 80000 || s < -40000) KickLeaves(c.position);
    const bool slow = !PlayerCarSunk && s > -60000 && s < 60000;
    // The cheat lets the player's exhaust show at any speed.
    if ((slow || (OptionToggles.CheatFastCar && car == 0)) && (car == 0 || !IsParked(slot))) EmitExhaust(car, s);
    // The player's car sinking in the sea is decided in the tick (CheckPlayerSinking).
    if (car == 0 && PlayerCarType == POLICE_CAR_TYPE && SirenOn) {
        // The siren works on a local copy, so PlayerSirenAngle is not changed here, unlike a
        // traffic slot's lightAngle.
        int16_t angle = int16_t(PlayerSirenAngle);
        DrawSirenLights(car, &angle, 1.0f);
    }
}
