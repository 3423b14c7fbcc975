// Driving a cop car: wreck and stuck checks, the aim point near the player, steering along the
// route or straight at the player, speed and power, and re-planning on the cop's own tick.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/cutscene.h"
#include "platform/general.h"
#include "vehicles/cop_routes.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"

// Drives one chasing cop car for a tick and hands patrolling cops over to the chase. ControlCopCar
// first lets IsCopDriving refresh the record and rule out wrecks, then either plays out a
// reversing manoeuvre or turns an aim point into a speed and a steering demand. ApplyCopPower
// converts those demands into force and wheel angle, and the route is re-planned last, for use
// from the next tick. CopAimPoint and RouteStraight are globals shared by all cops, so they hold
// good only within the current car's pass.
constexpr int32_t STUCK_SPEED = 5, STUCK_LIMIT = 10, TIPPED_LIMIT = 200;
constexpr int32_t REVERSE_TICKS = 22, REVERSE_SPEED = 300;
constexpr int32_t CLOSE_PURSUIT = 2000, CLOSE_WITHOUT_ROUTE = 8400, AIM_AHEAD_LIMIT = 12000;
constexpr int32_t AIM_TICKS_LIMIT = 60;
constexpr int32_t ROUTE_SIDE_LIMIT = 3400, LOOK_AHEAD = 1000, LOOK_AHEAD_PER_SPEED = 10;
constexpr int32_t STEER_LIMIT = 512, STEER_SLEW = 200, STEER_BACKING = 284;
constexpr int32_t LATERAL_DRIFT_DIVISOR = 198;
constexpr int32_t BACKING_SPEED = -100, SIDE_SPEED = 110;
constexpr int32_t PUPPY_NEAR = 4000;
constexpr int32_t BLEND_RANGE = 4096, BLEND_MIN_SPEED = 20;
constexpr int32_t POWER_BAND = 50, LOW_SPEED = 48;
constexpr float LIGHT_RATE_FALL = 0.01f;

// Both tables are indexed by GetDifficulty, whose cap at 2 keeps the index inside the three
// entries.
static constexpr int32_t BendSpeeds[3] = {290, 300, 310};
static constexpr int32_t StraightSpeeds[3] = {340, 380, 420};

struct AXES {
    int32_t right[3], forward[3];  // 4.12
};

// Takes columns 0 and 2 of the row-major rotation matrix.
static AXES GetCarAxes(const CAR_STATE& car) {
    return {{car.rotation[0], car.rotation[3], car.rotation[6]}, {car.rotation[2], car.rotation[5], car.rotation[8]}};
}

// Projects a ground offset on an axis, ignoring height. With 4096 as one, an offset of 100 along
// the axis (4096, 0, 0) gives 100; the products are summed in 64 bits before the shift.
static int32_t DotGround(const int32_t axis[3], int64_t dx, int64_t dz) {
    return int32_t((dx * axis[0] + dz * axis[2]) >> 12);
}

static int32_t GetDifficulty() { return CopDifficulty > 2 ? 2 : int32_t(CopDifficulty); }

// Rounds the 4.12 speed to the nearest whole unit and keeps its sign, negative when rolling
// backwards: 6144 gives 2.
static int32_t GetSignedSpeed(const CAR_STATE& car) { return (car.forwardSpeed + 2048) >> 12; }

static void WreckCop(COP_STATE* cop, CAR_STATE* car) {
    cop->wrecked = 1;
    car->driveForce = 0;
}

// Steps 1 to 3: false when the cop does not drive this tick.
static bool IsCopDriving(COP_STATE* cop, CAR_STATE* car) {
    if (CopsEnabled == 0 || MocapScene.MocapSceneActive) {
        car->driveForce = 0;
        return false;
    }
    if (cop->wrecked) {
        car->driveForce = 0;
        // The lights' rate sinks by 0.01 a tick and stops before it could fall below zero.
        if (cop->lightRate > LIGHT_RATE_FALL) cop->lightRate -= LIGHT_RATE_FALL;
        return false;
    }
    int32_t damage = 0;
    for (int32_t zone : car->damageZones) damage += zone;
    // Immortal cops count as undamaged, but the tipping test below can still wreck them.
    cop->totalDamage = CopsImmortal ? 0 : damage;
    if (cop->totalDamage > CopWipeoutDamage) {
        WreckCop(cop, car);
        return false;
    }
    cop->x = car->position[0];
    cop->z = car->position[2];
    cop->speed = car->speed;
    cop->heading = car->heading;
    RouteStraight = 0;
    // The demand is still the one from the previous tick. A cop told to stand still has a demand
    // of 0 and so doesn't count as stuck; one tick at speed 5 or more restarts the count.
    cop->stuckTicks = car->speed < STUCK_SPEED && cop->speedDemand != 0 ? cop->stuckTicks + 1 : 0;
    cop->tippedTicks = car->wheelsDown < 3 ? cop->tippedTicks + 1 : 0;
    if (cop->tippedTicks > TIPPED_LIMIT) {
        WreckCop(cop, car);
        return false;
    }
    return true;
}

// Flips the driving direction for 22 ticks, so a cop stuck while backing goes forward instead. The
// counter runs 1 to 8 and round again, giving the steering demands 128, -128, 384, 128, -384, 384,
// -128, -384, so repeated attempts don't repeat the same turn.
static void StartReverseManoeuvre(COP_STATE* cop) {
    cop->reverseTicks = REVERSE_TICKS;
    cop->reverseCounter = (cop->reverseCounter & 7) + 1;
    cop->speedDemand = cop->speedDemand >= 0 ? -REVERSE_SPEED : REVERSE_SPEED;
    cop->steeringDemand = (2 * (((cop->reverseCounter * 5) >> 1) & 3) - 3) * 128;
    cop->stuckTicks = 0;
}

// Where the player will be when the cop could reach it, a little behind it (or beside it when
// the cops ram).
static void BuildAimPoint(const CAR_STATE& car, int32_t distance) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    CopAimPoint = {player.position[0], player.position[1], player.position[2], 1};
    if (distance >= AIM_AHEAD_LIMIT) return;
    const int64_t wx = (int64_t(player.body.vel[0]) - car.body.vel[0] + 2048) >> 12;
    const int64_t wz = (int64_t(player.body.vel[2]) - car.body.vel[2] + 2048) >> 12;
    const int64_t px = int64_t(player.position[0]) - car.position[0];
    const int64_t pz = int64_t(player.position[2]) - car.position[2];
    // Time of closest approach from relative position and velocity; the +1 prevents division by
    // zero at equal velocities. With the player 3000 ahead and the gap closing by 50 a tick,
    // 150000 / 2501 gives 59 ticks, cut to 44 unless ramming. A widening gap gives a negative
    // time, which is clamped to 0.
    int64_t ticks = -(px * wx + pz * wz) / (wx * wx + wz * wz + 1);
    if (!CopsBatterPlayer) ticks = ticks * 3 / 4;
    ticks = std::clamp<int64_t>(ticks, 0, AIM_TICKS_LIMIT);
    const AXES axes = GetCarAxes(player);
    int64_t x = player.position[0] + ((int64_t(player.body.vel[0]) * ticks + 2048) >> 12);
    int64_t z = player.position[2] + ((int64_t(player.body.vel[2]) * ticks + 2048) >> 12);
    if (CopsBatterPlayer) {
        x += (int64_t(axes.right[0]) * 128) >> 12;
        z += (int64_t(axes.right[2]) * 128) >> 12;
    } else {
        x -= (int64_t(axes.forward[0]) * 256) >> 12;
        z -= (int64_t(axes.forward[2]) * 256) >> 12;
    }
    CopAimPoint.x = int32_t(x);
    CopAimPoint.z = int32_t(z);
}

// Step 7: true with the point to steer at.
static bool ChooseSteeringPoint(COP_STATE* cop, const CAR_STATE& car, int32_t point[3]) {
    // Filled in before any early return, because the caller smooths the point even when this
    // returns false.
    point[0] = CopAimPoint.x, point[1] = CopAimPoint.y, point[2] = CopAimPoint.z;
    if (cop->closePursuit) {
        const CAR_STATE& player = Cars[PLAYER_CAR];
        // Close in, the cop steers at the aim point and gives up its route. The target follows the
        // player, so the record is up to date when the next re-plan comes.
        cop->routeValid = 0;
        cop->targetX = player.position[0];
        cop->targetZ = player.position[2];
        const COP_GRID_CELL cell = GetCopGridCell(cop->targetX, cop->targetZ);
        cop->targetColumn = cell.column;
        cop->targetRow = cell.row;
        return true;
    }
    if (!cop->routeValid) return false;
    const int32_t along = FindRouteSegment(cop);
    if (!cop->routeValid) return false;
    int32_t nearest[3];
    PointAlongRoute(cop, along, nearest);
    if (!cop->routeValid) return false;
    // Sideways distance from the car to the nearest route point. Beyond 3400 the cop has strayed
    // too far and drops the route until a re-plan.
    const int32_t side = DotGround(GetCarAxes(car).right, int64_t(nearest[0]) - car.position[0],
                                   int64_t(nearest[2]) - car.position[2]);
    if (std::abs(side) > ROUTE_SIDE_LIMIT) {
        cop->routeValid = 0;
        return false;
    }
    // The point steered at moves further ahead with speed: at speed 100 it lies 2000 units beyond
    // the nearest point.
    PointAlongRoute(cop, along + car.speed * LOOK_AHEAD_PER_SPEED + LOOK_AHEAD, point);
    return true;
}

static void SmoothSteeringPoint(COP_STATE* cop, int32_t point[3]) {
    COP_POINT* h = cop->history;
    // A fresh slot has no history yet: it starts from the first point rather than the origin.
    if (h[0].w == 0)
        for (int i = 0; i < COP_HISTORY_POINTS; i++) h[i] = {point[0], point[1], point[2], 1};
    // Works on earlier smoothed points, not raw ones. If all history is 1000 and the point jumps
    // to 1200, the result is 1100; a point moving steadily is followed without lag, since h[1] -
    // h[3] carries its motion.
    const int32_t x = int32_t((2 * int64_t(h[1].x) - h[3].x + point[0]) / 2);
    const int32_t z = int32_t((2 * int64_t(h[1].z) - h[3].z + point[2]) / 2);
    for (int i = COP_HISTORY_POINTS - 1; i > 0; i--) h[i] = h[i - 1];
    h[0] = {x, point[1], z, 1};
    point[0] = x;
    point[2] = z;
}

// The scales use 4096 as one. At difficulty 1 on a bend, with speed scale 4096, felony 2048 and
// auto scale 1024, 300 * 4608 / 4096 gives 337.
static int32_t GetCopTopSpeed() {
    const int32_t difficulty = GetDifficulty();
    const int64_t base = RouteStraight ? StraightSpeeds[difficulty] : BendSpeeds[difficulty];
    return int32_t(base * (CopsSpeedScale + int64_t(FelonyRating) * CopsAutoSpeedScale / 4096) / 4096);
}

static void SteerAtPoint(COP_STATE* cop, CAR_STATE* car, const int32_t point[3], int32_t distance) {
    const AXES axes = GetCarAxes(*car);
    const int64_t dx = int64_t(point[0]) - car->position[0], dz = int64_t(point[2]) - car->position[2];
    const int32_t lateral = DotGround(axes.right, dx, dz);
    const int32_t ahead = DotGround(axes.forward, dx, dz);
    // Velocity is in 4.12, so this is about 20 ticks of sideways slide: 10 units a tick gives 206.
    // Subtracting it makes the choice of branch allow for the slide.
    const int32_t drift = DotGround(axes.right, car->body.vel[0], car->body.vel[2]) / LATERAL_DRIFT_DIVISOR;
    const int32_t l = lateral - drift;
    const int32_t v = GetSignedSpeed(*car);
    // Steering works the other way round when rolling backwards, so the sign flips with the
    // direction of travel.
    const int32_t sign = (lateral < 0) == (v < 0) ? 1 : -1;
    // The point lies within about 27 degrees of the nose. Passing this test also means ahead is
    // above zero, which the division below relies on.
    if ((l >= 1 && 2 * int64_t(l) < ahead) || (l < 1 && -2 * int64_t(l) < ahead)) {
        int32_t demand = GetCopTopSpeed();
        if (PuppyDogCop && cop->closePursuit) {
            const int32_t s = Cars[PLAYER_CAR].speed;
            // Matches the player's speed plus 10 up to 4000 units, then rises with distance to
            // reach the top speed at 8000. With top speed 300, player speed 90 and distance 6000
            // the demand is 200.
            demand = distance <= PUPPY_NEAR
                         ? s + 10
                         : int32_t(s + 10 + int64_t(demand - s - 10) * (distance - PUPPY_NEAR) / PUPPY_NEAR);
        }
        cop->speedDemand = demand;
        cop->steeringDemand = int32_t(std::clamp<int64_t>(int64_t(lateral) * 512 / ahead, -STEER_LIMIT, STEER_LIMIT));
    } else if (std::abs(int64_t(l)) < 4 * int64_t(ahead) && cop->closePursuit) {
        cop->speedDemand = BACKING_SPEED;
        cop->steeringDemand = sign * STEER_BACKING;
    } else {
        cop->speedDemand = CopsBatterPlayer && cop->closePursuit && v < 0 ? -SIDE_SPEED : SIDE_SPEED;
        cop->steeringDemand = sign * STEER_LIMIT;
    }
    car->copDriving = 1;
}

// Within 4096 units the demand slides toward 20 below the player's speed, but not under 20. At
// distance 1024, demand 400 and player speed 100 become 160. Backing demands are left alone, or
// the manoeuvre would be cancelled.
static void BlendTowardPlayer(COP_STATE* cop, int32_t distance) {
    if (distance >= BLEND_RANGE || cop->speedDemand <= 0 || CopsBatterPlayer) return;
    const int64_t player = std::max(Cars[PLAYER_CAR].speed - BLEND_MIN_SPEED, BLEND_MIN_SPEED);
    cop->speedDemand = int32_t((int64_t(distance) * cop->speedDemand + (BLEND_RANGE - distance) * player + 2048) >> 12);
}

static void ApplyCopPower(const COP_STATE* cop, CAR_STATE* car) {
    const int64_t difficulty = GetDifficulty();
    int64_t power = (difficulty + 8) * 1024;
    if (RouteStraight) power += (difficulty + 4) * 1024;
    power = power * (CopsPowerScale + int64_t(FelonyRating) * CopsAutoPowerScale / 4096) / 4096;
    if (cop->halfPower) power /= 2;
    const int64_t error = int64_t(cop->speedDemand) - GetSignedSpeed(*car);
    // Full power outside a band of 50 either side of the demand and proportional inside it, so an
    // error of 25 gives half power.
    int64_t force = error < -POWER_BAND ? -power : error > POWER_BAND ? power : error * power / POWER_BAND;
    // Softens the start: 80/128 of the force at rest, rising to the full force at speed 48.
    if (car->speed < LOW_SPEED) force = force * (car->speed + 80) / 128;
    if (car->copDriving) force /= 2;
    car->driveForce = int32_t(force);
    // The wheels turn by at most 200 a tick, so full lock from straight takes three ticks.
    car->steering += std::clamp(cop->steeringDemand - car->steering, -STEER_SLEW, STEER_SLEW);
}

static void ReplanOnCopTick(COP_STATE* cop, CAR_STATE* car) {
    cop->routeAge--;
    // Each of the eight slots has its own tick out of eight, which spreads the cost of planning.
    if (int32_t(TickCounter % COP_REPLAN_TICKS) != cop->index) return;
    if (cop->routeAge < 0) cop->routeValid = 0;
    UpdateCopRoute(cop);
    if (!cop->routeValid || !cop->alignPending) return;
    // A newly placed cop is turned once to face the first leg of its first valid route; the mask
    // wraps the heading to 0..4095.
    car->heading = cop->nodes[0].heading & 0xfff;
    SyncCarBody(car, 0);
    cop->alignPending = 0;
}

// The log shows when a pursuit takes hold and when each chasing cop first comes close, so a
// drive can be checked for its police.
static uint8_t CloseLogged[COP_SLOT_COUNT];

// The format must take two ints, the cop index and then the felony rating.
static void LogCopChase(const char* format, int32_t copIndex) {
    char line[80];
    std::snprintf(line, sizeof line, format, int(copIndex), int(FelonyRating));
    WriteDebugLog(line);
}

void ControlCopCar(int slot) {
    COP_STATE* cop = GetCopOfSlot(slot);
    if (cop == nullptr) return;
    CAR_STATE* car = &Cars[slot + 1];
    if (!IsCopDriving(cop, car)) return;
    if (cop->stuckTicks > STUCK_LIMIT && cop->reverseTicks == 0) StartReverseManoeuvre(cop);
    const CAR_STATE& player = Cars[PLAYER_CAR];
    // The velocity arguments shift the measurement 16 ticks ahead, so a cop closing at 50 a tick
    // counts as 800 nearer.
    const int32_t distance = ApproxDistance(car->position[0], car->position[2], player.body.vel[0] - car->body.vel[0],
                                            player.body.vel[2] - car->body.vel[2]);
    // Close pursuit drops the route, and without a route the limit widens from 2000 to 8400, so a
    // cop doesn't flicker between the two modes at the edge.
    cop->closePursuit = distance < CLOSE_PURSUIT || (!cop->routeValid && distance < CLOSE_WITHOUT_ROUTE) ? 1 : 0;
    if (cop->closePursuit && !CloseLogged[cop->index]) {
        CloseLogged[cop->index] = 1;
        LogCopChase("Cop %d closes on the player, felony %d", cop->index);
    }
    if (cop->reverseTicks > 0) {
        cop->reverseTicks--;
    } else {
        BuildAimPoint(*car, distance);
        int32_t point[3];
        const bool steering = ChooseSteeringPoint(cop, *car, point);
        SmoothSteeringPoint(cop, point);
        // Without a point to steer at, both demands become 0 and the power step brakes the car.
        // Once the player's car has sunk, the earlier demands are kept instead.
        if (!steering) cop->speedDemand = cop->steeringDemand = 0;
        else if (!PlayerCarSunk) SteerAtPoint(cop, car, point, distance);
        BlendTowardPlayer(cop, distance);
    }
    ApplyCopPower(cop, car);
    ReplanOnCopTick(cop, car);
}

void UpdatePatrolCop(int slot) {
    COP_STATE* cop = GetCopOfSlot(slot);
    if (cop == nullptr) return;
    if (FelonyRating >= FELONY_WANTED && PursuitState > 0) {
        if (CopTraffic.GetControlState(slot) != CONTROL_COP) {
            // Cleared on joining the chase, so the first close approach of each chase is logged
            // again.
            CloseLogged[cop->index] = 0;
            LogCopChase("Cop %d gives chase, felony %d", cop->index);
        }
        CopTraffic.SetControlState(slot, CONTROL_COP);
        return;
    }
    // A cop already chasing keeps its state when the pursuit ends; it isn't returned to patrol
    // here.
    if (CopTraffic.GetControlState(slot) == CONTROL_COP) return;
    const CAR_STATE& car = Cars[slot + 1];
    cop->x = car.position[0];
    cop->z = car.position[2];
    cop->speed = car.speed;
    cop->heading = car.heading;
    // A cop that has been patrolling must not be snapped round to its route when it starts to
    // chase.
    cop->alignPending = 0;
    if (int32_t(TickCounter % COP_REPLAN_TICKS) != cop->index) return;
    int32_t columnOffset, rowOffset;
    SetCopTarget(cop, &columnOffset, &rowOffset, 1);
}
