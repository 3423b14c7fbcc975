// Traffic driving: the control routine of each control state, the speed control with its lane
// speeds and braking, the traffic lights and give-way rules, the choice of the exit at each
// junction, and turning.
#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "vehicles/cops.h"
#include "vehicles/traffic_internal.h"

// Steers each traffic car by its control state and turns junction rules, lights and traffic ahead
// into a drive force. The control routines set the steering and move a car from driving to turning
// and back, while ControlTrafficSpeed sets targetSpeed and driveForce. The two sides meet in
// `cleared`: the speed side sets it once the car may take the junction, and TrafficDrive starts
// the turn only when it is set. ChooseJunctionExit reads the shared RoadQuery, so
// GetJunctionDistances must have run for the same car just before. A failed choice frees the slot,
// and callers must then leave the car alone.
static const int32_t LaneCruiseSpeed[4] = {130, 162, 194, 226};
// Distance to the junction from which a lane runs at its cruise speed; nearer than that the speed
// comes from the distance. Lane 1 runs at 162 from 3600 units on.
static const int32_t LaneCruiseDistance[4] = {3500, 3600, 3700, 3800};

// Inside this distance a car that is not cleared gets speed 0, and only here do the clearance
// tests run.
constexpr int32_t JUNCTION_REACH = 650;
constexpr int32_t RECHOOSE_DISTANCE = 3000;
constexpr int32_t STRAIGHT_SPEED = 130;
constexpr int32_t TURN_SPEED = 60;
constexpr int32_t AMBER_SPEED = 90;
constexpr int32_t CLOSED_ARM = 0x02;
constexpr int32_t GIVES_WAY = 0x01;
constexpr int32_t LIGHTS_CODE = 0x04;

// FREE and GREEN lead to the same action in ObeyJunctionAhead; only GIVE_WAY and STOP have cases
// of their own.
enum LIGHT_STATE { LIGHT_FREE = 0, LIGHT_GIVE_WAY = 1, LIGHT_STOP = 2, LIGHT_GREEN = 3 };

static bool IsJunctionIndex(int32_t j) { return j >= 0 && j < JunctionCount; }

// ---- Steering --------------------------------------------------------------------------------

int32_t SteerToHeading(int32_t slot, int32_t heading) {
    CAR_STATE* car = &TrafficCars[slot];
    // Wraps the difference into -2048..2047 so the car turns the short way round, with 4096 units
    // to a full turn. Heading 0 wanted at 3840 gives +256, not -3840.
    const int32_t e = ((heading - (car->heading & 0xfff) + 2048) & 0xfff) - 2048;
    if (e == 0) car->steering = 0;
    else if (std::abs(e) >= 128) car->steering = e > 0 ? 512 : -512;
    else car->steering = e / 2;
    return std::abs(e);
}

static void ClearLaneTargets(TRAFFIC_SLOT& s) { s.targetX = s.targetZ = NO_LANE_TARGET; }

// Returns 1 when there is no target left, either because none was set or because the car has just
// reached it, and 0 while it is still on its way or stands. TrafficDrive uses the 1 to decide
// whether a car without a junction ahead may be removed.
int SteerToLaneTarget(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    CAR_STATE* car = &TrafficCars[slot];
    const bool alongZ = (s.direction & 1) == 0;
    int32_t* target = alongZ ? &s.targetX : &s.targetZ;
    if (*target != NO_LANE_TARGET && s.speed != 0) {
        const int axis = alongZ ? 0 : 2;
        const int32_t diff = *target - car->physicsPosition[axis];
        if (std::abs(diff) > 32) {
            // Pulling in or out steers four times as hard as a lane change: 320 units off gives 40
            // instead of 10.
            int32_t steer = diff / ((s.manoeuvre & (MANOEUVRE_PULLING_IN | MANOEUVRE_PULLING_OUT)) ? 8 : 32);
            // Positive steering turns right. Right is +x for direction 0 and +z for direction 3,
            // but -z for 1 and -x for 2, so those two need the sign turned.
            if (s.direction == 2 || s.direction == 1) steer = -steer;
            car->steering = steer;
            return 0;
        }
        // Within 32 units the car is set exactly on the line and its yaw stopped, so it does not
        // weave around the target.
        car->physicsPosition[axis] = *target;
        s.manoeuvre &= uint8_t(~(MANOEUVRE_LANE_TARGET | MANOEUVRE_PULLING_OUT));
        car->steering = 0;
        car->yaw = 0;
        if (s.manoeuvre & MANOEUVRE_PULLING_IN) {
            // Reaching the kerb line is the hand-over from steering to stopping: from here
            // GetCruiseSpeed brings the speed down and FinishParking ends it.
            s.manoeuvre &= uint8_t(~MANOEUVRE_PULLING_IN);
            s.manoeuvre |= MANOEUVRE_PARKING;
        }
    } else if (*target != NO_LANE_TARGET) {
        return 0;
    }
    ClearLaneTargets(s);
    return 1;
}

// ---- The exit at the junction ahead ----------------------------------------------------------------

static int32_t TurnOf(int32_t exit, int32_t direction) {
    if (exit == direction) return 0;
    // Going back is a difference of 2048, which wraps to -2048, so it counts as a left turn (-1).
    return ((((exit - direction) * 1024 + 2048) & 0xfff) - 2048) < 0 ? -1 : 1;
}

// Arms the car's lane lets it take: bit k for arm k.
static uint32_t GetAllowedArms(const TRAFFIC_SLOT& s, const JUNCTION& j) {
    // Without a known road there is no lane count to go by, and at a two-arm junction the lane
    // does not matter, so all arms are allowed, even the one back.
    if (!IsRoadNumber(s.road) || j.twoArms) return 0xf;
    const int32_t d = int32_t(s.direction);
    const int32_t lanes = RoadLanes[s.road].count[d];
    const uint32_t straight = 1u << d, right = 1u << RightOf(d), left = 1u << LeftOf(d);
    if (lanes <= 1) return straight | right | left;
    // Lane 0 is the rightmost. Direction 1 in lane 0 of two gives bits 1 and 2, straight on and
    // right.
    if (s.lane == 0) return straight | right;
    if (s.lane >= lanes - 1) return straight | left;
    return straight;
}

static bool IsArmOpenTo(const TRAFFIC_SLOT& s, const JUNCTION& j, int32_t arm) {
    const JUNCTION_ARM& a = j.arms[arm];
    if ((a.exitCode & CLOSED_ARM) || !IsRoadNumber(a.road) || a.road == s.road) return false;
    // Rejects a road that is one-way towards the junction, since the car would enter it against
    // the traffic.
    return Roads[a.road].oneWay != (ONE_WAY_FLAG | Opposite(arm));
}

static int32_t CollectExits(const TRAFFIC_SLOT& s, const JUNCTION& j, int32_t exits[4]) {
    static const int32_t order[4] = {0, 2, 1, 3};
    const uint32_t allowed = GetAllowedArms(s, j);
    int32_t n = 0;
    for (int32_t arm : order) {
        if (!IsArmOpenTo(s, j, arm) || !(allowed & (1u << arm))) continue;
        // Going straight on keeps the lane number, so the road beyond must have that lane: lane 2
        // needs a count of at least 3.
        if (arm == int32_t(s.direction) && RoadLanes[j.arms[arm].road].count[arm] - 1 < s.lane) continue;
        exits[n++] = arm;
    }
    if (n > 0) return n;
    // When the lane rules leave nothing, any open arm will do, so the car is not removed just for
    // being in the wrong lane.
    for (int32_t arm = 0; arm < 4; arm++)
        if (IsArmOpenTo(s, j, arm)) exits[n++] = arm;
    return n;
}

int ChooseJunctionExit(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    const int32_t junction = RoadQuery.junctionAhead;
    if (!IsJunctionIndex(junction)) {
        FreeTrafficSlot(slot);
        return 0;
    }
    const JUNCTION& j = Junctions[junction];
    s.targetSpeed = STRAIGHT_SPEED;
    // Two light changes from now, kept in eight bits; TryClearOnFreeRoad compares it with
    // wrap-around.
    s.exitStamp = uint8_t(TrafficLightChanges + 2);
    s.cleared = 0;
    int32_t exits[4];
    const int32_t n = CollectExits(s, j, exits);
    if (n == 0) {
        FreeTrafficSlot(slot);
        return 0;
    }
    if (n == 1) s.manoeuvre |= MANOEUVRE_ONE_EXIT;
    int32_t i = GetRandom() % n;
    const int32_t d = int32_t(s.direction);
    if (n == 3 && TurnOf(exits[i], d) == -1) {
        const int32_t e = exits[i];
        // With three exits, half of the left turns are passed on to the next exit in the list, by
        // junction parity. For direction 0 with exits 0, 1, 3 at an odd junction, a drawn 3 moves
        // on to index 0, straight on.
        if ((junction & 1) ? (e == 2 || e == 3) : (e == 0 || e == 1)) i = (i + 1) % n;
    }
    s.exit = exits[i];
    s.nextRoad = j.arms[s.exit].road;
    s.turn = TurnOf(s.exit, d);
    return 1;
}

// ---- Speed -----------------------------------------------------------------------------------

int32_t GetCruiseSpeed(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    // A parking car loses 16 from its target each call and stops at 0; from 130 that takes nine
    // calls.
    if (s.manoeuvre & MANOEUVRE_PARKING) return s.targetSpeed - 16 > 0 ? s.targetSpeed - 16 : 0;
    if (s.junctionDistance < JUNCTION_REACH || FindCarAhead(slot, 1) >= 0) return 0;
    const int32_t lane = s.lane & 3;
    if (s.junctionDistance >= LaneCruiseDistance[lane]) return LaneCruiseSpeed[lane];
    // Nearer the junction the speed falls with the distance: 2400 units give 100, 650 give 27.
    const int32_t slow = s.junctionDistance / 24;
    return slow < 5 ? 5 : slow;
}

int GetLightState(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (IsJunctionIndex(s.junctionAhead) && Junctions[s.junctionAhead].twoArms) return LIGHT_FREE;
    // Tested before the lights, so a right turn gives way to crossing traffic instead of waiting
    // for green.
    if (s.turn == 1 || (s.entryCode & GIVES_WAY)) return LIGHT_GIVE_WAY;
    if (!(s.entryCode & LIGHTS_CODE)) return LIGHT_FREE;
    if (TrafficLightPhase[s.direction & 1] == 3) return LIGHT_GREEN;
    // A car already cleared keeps going when the light changes, so it does not stop halfway into
    // the junction.
    return s.cleared ? LIGHT_FREE : LIGHT_STOP;
}

static void ClearInto(TRAFFIC_SLOT& s) {
    s.cleared = 1;
    s.targetSpeed = s.turn != 0 ? TURN_SPEED : STRAIGHT_SPEED;
}

// The car takes the junction when the way is free on one tick in four (by its direction).
static void TryClearOnFreeRoad(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    // Each tick admits a single direction, so cars from different arms do not test at the same
    // moment, and a later one already sees `cleared` on an earlier one.
    if (!s.cleared && s.junctionDistance < JUNCTION_REACH && int32_t(TickCounter & 3) == int32_t(s.direction)) {
        if (s.turn == -1 ? MayTurnLeft(slot) : !IsExitBlocked(slot)) ClearInto(s);
    }
    // After two light changes of waiting the car looks for another exit.
    if (!s.cleared && (s.entryCode & LIGHTS_CODE) && int8_t(s.exitStamp - TrafficLightChanges) <= 0) {
        const CAR_STATE* car = &TrafficCars[slot];
        // Refreshes RoadQuery for this car, which ChooseJunctionExit reads; without it the exit
        // would come from the last car queried.
        GetJunctionDistances(car->position[0], car->position[2], uint8_t(s.direction));
        ChooseJunctionExit(slot);
    }
}

static void ObeyJunctionAhead(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    switch (GetLightState(slot)) {
        case LIGHT_GIVE_WAY:
            if (!s.cleared && s.junctionDistance < JUNCTION_REACH && MayEnterJunction(slot)) ClearInto(s);
            break;
        case LIGHT_STOP:
            if (s.control == CONTROL_TURNING || (s.cleared && s.turn == 0)) break;
            s.cleared = 0;
            // Any light but green caps the approach at 90, however far off the junction is; within
            // reach the target drops to 0.
            if (s.targetSpeed > AMBER_SPEED) s.targetSpeed = AMBER_SPEED;
            if (s.junctionDistance < JUNCTION_REACH) {
                s.manoeuvre &= uint8_t(~(MANOEUVRE_LANE_TARGET | MANOEUVRE_PULLING_OUT));
                s.targetSpeed = 0;
            }
            break;
        default: TryClearOnFreeRoad(slot); break;
    }
}

// Ends parking once the car stands: 1 when it did.
static bool FinishParking(int32_t slot, const CAR_STATE* car) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    // Both speeds must be 0: the target reaches 0 before the car itself has stopped rolling.
    if (!(s.manoeuvre & MANOEUVRE_PARKING) || car->speed != 0 || s.targetSpeed != 0) return false;
    s.manoeuvre &= uint8_t(~MANOEUVRE_PARKING);
    s.control = CONTROL_PARKED;
    s.moving = 0;
    // TrafficParked counts this down before it starts drawing for a chance to pull out.
    s.timer = 255;
    if (GetRandom() & 3) s.alarm = 1;
    return true;
}

static void ApplyDriveForce(TRAFFIC_SLOT& s, CAR_STATE* car) {
    int32_t d = (s.blocked ? 0 : s.targetSpeed) - s.speed;
    if (d > 0) {
        s.brakeTicks = 0;
        // No drive unless all four wheels are on the ground; braking below has no such test.
        if (car->wheelsDown < 4) return;
        // Force grows with the missing speed up to 32: 16 short gives 1250, 32 or more gives 2500.
        car->driveForce = (d < 32 ? d : 32) * 2500 / 32;
    } else if (d < 0) {
        if (s.brakeTicks < 128) s.brakeTicks++;
        // The first braking tick is fixed at -8, a force of -875; after that it can go down to
        // -3500.
        if (s.brakeTicks < 2) d = -8;
        car->driveForce = (d > -32 ? d : -32) * 3500 / 32;
    }
}

void ControlTrafficSpeed(int32_t slot, CAR_STATE* car) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    car->driveForce = 0;
    if (s.hit || s.control == CONTROL_PARKED || s.control == CONTROL_STATIONARY) {
        s.brakeTicks = 0;
        return;
    }
    // A cleared car keeps the speed ClearInto gave it; otherwise the short distance would set it
    // back to 0 and it would never enter the junction.
    if (!s.cleared) s.targetSpeed = GetCruiseSpeed(slot);
    if (FinishParking(slot, car)) return;
    if (s.junctionDistance < RECHOOSE_DISTANCE && (s.manoeuvre & MANOEUVRE_RECHOOSE_EXIT)) {
        ClearLaneTargets(s);
        s.manoeuvre &= uint8_t(~MANOEUVRE_RECHOOSE_EXIT);
        GetJunctionDistances(car->position[0], car->position[2], uint8_t(s.direction));
        if (!ChooseJunctionExit(slot)) return;
    }
    ObeyJunctionAhead(slot);
    // Obeying the junction can choose a new exit and free the slot when there is none.
    if (!IsSlotInUse(slot)) return;
    // The box test is costly, so each slot runs it one tick in four and keeps the last answer in
    // between.
    if ((slot & 3) == int32_t(TickCounter & 3)) s.blocked = uint8_t(IsWayAheadBlocked(slot));
    ApplyDriveForce(s, car);
}

// ---- Control routines ------------------------------------------------------------------------------

void TrafficIdle(int32_t) {}

void TrafficParked(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    s.moving = 0;
    if (s.timer > 0) {
        s.timer--;
        return;
    }
    // One chance in 32 a tick for every slot: the draw is matched against the slot's low five
    // bits, so slots 32..63 pull out as often as the first 32.
    if (IsRoadNumber(s.road) && (GetRandom() & 0x1f) == (slot & 0x1f)) UnparkCar(slot);
}

static void HonkAtPlayer(int32_t slot, CAR_STATE* car);

void TrafficDrive(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    CAR_STATE* car = &TrafficCars[slot];
    if (s.speed == 0) return;
    const uint8_t direction = uint8_t(s.direction);
    // A hit car is no longer steered; only its road distances are kept up to date.
    if (s.hit) {
        if (GetJunctionDistances(car->position[0], car->position[2], direction) == 0) TakeRoadQuery(&s);
        return;
    }
    int done = 0;
    // The lane is sought only once the car points along its road within 32 units, so the two
    // steering rules do not fight over the wheel.
    if (SteerToHeading(slot, direction * 1024) < 32) done = SteerToLaneTarget(slot);
    const int r = GetJunctionDistances(car->position[0], car->position[2], direction);
    if (RoadQuery.junctionAhead == 0x3fff || (done && RoadQuery.junctionAhead == -1)) {
        FreeTrafficSlot(slot);
        return;
    }
    if (r == 1 && s.cleared) StartTurn(slot);
    if (r != 0) return;
    TakeRoadQuery(&s);
    s.lane = uint8_t(GetCarLaneIndex(slot));
    HonkAtPlayer(slot, car);
}

// Takes the exit road's lane point as the target on both axes: TrafficTurn measures the way to it
// along the entry direction.
void StartTurn(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    GetLanePosition(s.nextRoad, s.exit, s.turn, LANE_MODE_GIVEN, s.lane);
    s.manoeuvre &= uint8_t(~MANOEUVRE_ONE_EXIT);
    s.targetX = LanePointX;
    s.targetZ = LanePointZ;
    s.control = CONTROL_TURNING;
    s.turnStarted = 0;
}

// On the exit road: driving again, with the next exit chosen and the lane to keep.
static void FinishTurn(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    const CAR_STATE* car = &TrafficCars[slot];
    s.control = CONTROL_DRIVING;
    // Direction and road must change before the query, which looks for the next junction along the
    // new direction.
    s.direction = uint32_t(s.exit);
    s.road = s.nextRoad;
    GetJunctionDistances(car->position[0], car->position[2], uint8_t(s.direction));
    TakeRoadQuery(&s);
    if (!ChooseJunctionExit(slot) || s.control != CONTROL_DRIVING) return;
    GetLanePosition(s.road, int32_t(s.direction), s.turn, LANE_MODE_GIVEN, s.lane);
    ClearLaneTargets(s);
    // Only the coordinate across the road is kept; SteerToLaneTarget holds the car on that line.
    if ((s.direction & 1) == 0) s.targetX = LanePointX;
    else s.targetZ = LanePointZ;
}

void TrafficTurn(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    const CAR_STATE* car = &TrafficCars[slot];
    if (s.hit || s.speed == 0) return;
    s.road = int16_t(GetRoadAtPosition(car->position[0], car->position[2]));
    if (!s.turnStarted) {
        const int32_t along = (s.direction & 1) == 0 ? std::abs(car->position[2] - s.targetZ)
                                                     : std::abs(car->position[0] - s.targetX);
        // The wheel turns only near the exit lane's line, earlier at higher speed: at 60 from
        // under 910 units.
        if (along >= s.speed + 850) return;
        s.turnStarted = 1;
    }
    if (SteerToHeading(slot, s.exit * 1024) >= 32) return;
    // The sign is tested first because -1 has every bit set and would pass for a junction.
    if (s.road >= 0 && (s.road & ROAD_ID_JUNCTION)) {
        SteerToLaneTarget(slot);
        return;
    }
    FinishTurn(slot);
}

void TrafficSwerveLeft(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.timer > 0) {
        TrafficCars[slot].steering = -575;
        s.timer--;
        return;
    }
    s.control = CONTROL_DRIVING;
    // Marked as hit, the car gets neither steering nor drive force any more and rolls out.
    s.hit = 1;
}

void TrafficSwerveRight(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.timer > 0) {
        TrafficCars[slot].steering = 575;
        s.timer--;
        return;
    }
    s.control = CONTROL_DRIVING;
    s.hit = 1;
}

void TrafficStationary(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    // Written again on every call, so nothing else can set the car going.
    s.targetSpeed = 0;
    s.speed = 0;
    s.brakeTicks = 1;
    s.blocked = 1;
}

// States 7 and 8 belong to the chase lead car, which the chase code moves.
const CAR_CONTROL CarControlTable[CONTROL_STATES] = {
    TrafficIdle,       TrafficParked,      TrafficDrive, TrafficTurn, ControlCopCar,
    TrafficSwerveLeft, TrafficSwerveRight, TrafficIdle,  TrafficIdle, TrafficStationary,
};

// ---- Honking ---------------------------------------------------------------------------------

static void HonkAtPlayer(int32_t slot, CAR_STATE* car) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.hornWait > 0) s.hornWait--;
    if (Cars[PLAYER_CAR].speed <= 30 || s.speed <= 10 || s.hornWait != 0 || !IsPlayerHeadOn(car)) return;
    s.hornWait = 20;
    // Slots 2 and 3 of each four share a sample, so the range is 25 to 27.
    const int32_t sample = 25 + ((slot & 3) == 3 ? 2 : (slot & 3));
    const int voice = PlaySampleAt(sample, -1, float(car->position[0]), float(-car->position[1]), float(car->position[2]));
    if (voice >= 0) AttachVoice(voice, car->position);
}
