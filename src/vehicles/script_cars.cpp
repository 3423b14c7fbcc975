// The cars mission scripts place and ask about, the cars placed one by one (script cops,
// roadblock and interview cars), and traffic's answer to a collision between two cars.
#include "vehicles/script_cars.h"

#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/gamesounds.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/collisions.h"
#include "vehicles/cops.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic_internal.h"
#include "world/view_cells.h"

// Places single cars in the traffic slots, answers questions about them, and settles what a
// contact between two cars does to those slots. The creators take a slot, have ResetSlotCar clear
// its record, fill in class and heading, and then call PutSlotCar, which puts the car on the
// ground. Slots count from 0 and car numbers from 1, so slot n holds car n + 1. A contact marks
// traffic as hit, and CollideTrafficWithObjects then tests the marked cars against the scenery.
int32_t ChaseContact, LeadCarLost, ChaseStreamEnded;
float ReplayCarPosition[3];

// During chase playback script cars get slots 20 to 27 in order of creation, so the slot follows
// from the count alone.
constexpr int32_t CHASE_SCRIPT_FIRST_SLOT = 20;
constexpr int32_t CHASE_SCRIPT_CARS = 8;

// A fresh record for the slot's car and a slot out of traffic control.
static CAR_STATE* ResetSlotCar(int32_t slot) {
    // The slot's other fields keep their old values, so a creator has to set control, class,
    // livery and copSlot itself.
    CAR_STATE* car = &TrafficCars[slot];
    ClearMemory(car, sizeof *car);
    car->id = uint8_t(slot + 1);
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    s.alarm = s.moving = s.hit = 0;
    s.road = -1;
    return car;
}

// Expects a record from ResetSlotCar with the heading set, and the class in the slot. The caller
// gives no height: SettleCarOnGround finds it, so it runs after x and z are stored and before
// SyncCarBody.
static void PutSlotCar(int32_t slot, int32_t x, int32_t z) {
    CAR_STATE* car = &TrafficCars[slot];
    car->model = TrafficSlots[slot].carClass;
    car->position[0] = x;
    car->position[2] = z;
    SettleCarOnGround(car, &TrafficSlots[slot].settled);
    SetCarModel(slot);
    SyncCarBody(car, 1);
    RefreshSlotCell(slot);
}

// ---- Script cars -----------------------------------------------------------------------------

// Frees the car with the largest x + z among the used slots to make room.
static void MakeRoomForScriptCar() {
    // Both start at 0, so slot 0 is freed when no sum is above 0. Sums of -500, 300 and 200 free
    // slot 1.
    int32_t best = 0, largest = 0;
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        const int32_t sum = TrafficCars[i].position[0] + TrafficCars[i].position[2];
        if (sum > largest) largest = sum, best = i;
    }
    FreeTrafficSlot(best);
}

// Returns -1 in playback after the eighth car, and otherwise when the second AllocTrafficSlot
// fails too. With 3 cars already placed, playback hands out slot 23.
static int32_t TakeScriptCarSlot() {
    if (ChasePlayback) {
        if (ChaseScriptCarCount >= CHASE_SCRIPT_CARS) return -1;
        return CHASE_SCRIPT_FIRST_SLOT + ChaseScriptCarCount++;
    }
    int32_t slot = AllocTrafficSlot();
    if (slot >= 0) return slot;
    MakeRoomForScriptCar();
    return AllocTrafficSlot();
}

// A cop record bound the way script cars have it: the lights' rate stays 0.
static void BindScriptCop(int32_t slot) {
    // AllocCopSlot counts from 1, with 0 or less for none, while BindCopRecord takes an index from
    // 0. Without a record the car keeps its slot and a copSlot of 0.
    const int32_t n = AllocCopSlot();
    if (n <= 0) return;
    TrafficSlots[slot].copSlot = uint8_t(n);
    BindCopRecord(n - 1, &TrafficCars[slot], 0.0f);
    ActiveCopCount++;
}

// The car is parked with no speed and no lane target. A cop or a bad guy gets a fixed livery
// whatever colour asks for, and is still placed when no cop record is free.
void CreateScriptCar(int32_t scriptId, int32_t carClass, int32_t colour, int32_t heading, int32_t x, int32_t z) {
    const int32_t slot = TakeScriptCarSlot();
    if (slot < 0 || slot >= TRAFFIC_SLOT_COUNT) return;
    CAR_STATE* car = ResetSlotCar(slot);
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    s.control = CONTROL_PARKED;
    // Stored one up, so id 0 is kept as 1; FindScriptCar adds the same 1 before it compares.
    s.scriptId = uint8_t(scriptId + 1);
    // Cleared before BindScriptCop, which writes it only when it gets a record.
    s.copSlot = 0;
    car->heading = heading;
    s.targetX = s.targetZ = NO_LANE_TARGET;
    s.targetSpeed = 0;
    s.speed = 0;
    s.livery = uint8_t(colour + 4);
    s.carClass = uint8_t(carClass);
    if (carClass == CLASS_COP) {
        s.livery = LIVERY_POLICE;
        BindScriptCop(slot);
    } else if (carClass == CLASS_BAD_GUY) {
        s.livery = 4;
        BindScriptCop(slot);
    }
    PutSlotCar(slot, x, z);
    s.manoeuvre = 0;
}

// The car starts out as driving traffic and passes to cop control once GiveCopSlot succeeds; if
// that fails, the traffic slot is given back.
void CreateScriptCop(int32_t heading, int32_t x, int32_t z) {
    const int32_t slot = AllocTrafficSlot();
    if (slot < 0) return;
    CAR_STATE* car = ResetSlotCar(slot);
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    s.control = CONTROL_DRIVING;
    s.moving = 1;
    if (!ChooseJunctionExit(slot)) return;
    car->heading = heading;
    s.targetX = s.targetZ = NO_LANE_TARGET;
    s.speed = 0;
    s.targetSpeed = 130;
    // One of ten liveries, 4 to 13: a random 27 gives 4 + 7 = 11.
    s.livery = uint8_t(4 + GetRandom() % 10);
    s.carClass = CLASS_COP;
    s.copSlot = 0;
    if (!GiveCopSlot(slot)) {
        FreeTrafficSlot(slot);
        return;
    }
    s.control = CONTROL_COP;
    PutSlotCar(slot, x, z);
    // Asked for after PutSlotCar, when the car has its position and cell.
    s.lane = uint8_t(GetCarLaneIndex(slot));
    s.manoeuvre = MANOEUVRE_RECHOOSE_EXIT;
}

// Returns the slot, or -1 when none is free. A stationary car is a police car without a cop
// record, which contact with the player sends to MakeCopFromTraffic; otherwise the car is a parked
// civilian of one of nine classes.
int32_t CreateCarAt(int32_t x, int32_t z, int32_t heading, int32_t stationary) {
    const int32_t slot = AllocTrafficSlot();
    if (slot < 0) return -1;
    CAR_STATE* car = ResetSlotCar(slot);
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    // The random number is drawn before stationary is looked at, so a stationary car uses one up
    // as well.
    if ((GetRandom() & 1) && !stationary) s.alarm = 1;
    s.settleTicks = 0;
    s.timer = 255;
    car->heading = heading;
    s.targetX = s.targetZ = NO_LANE_TARGET;
    s.speed = 0;
    if (stationary) {
        s.carClass = CLASS_COP;
        s.livery = LIVERY_POLICE;
        s.lightAngle = 0;
        s.targetSpeed = 0;
        s.control = CONTROL_STATIONARY;
    } else {
        s.carClass = uint8_t(CLASS_FIRST_CIVILIAN + GetRandom() % 9);
        s.livery = uint8_t(4 + GetRandom() % 10);
        s.targetSpeed = 130;
        s.control = CONTROL_PARKED;
    }
    s.copSlot = 0;
    PutSlotCar(slot, x, z);
    return slot;
}

// ---- Script queries --------------------------------------------------------------------------

static int32_t FindScriptCar(int32_t scriptId) {
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++)
        if (TrafficSlots[i].scriptId == uint8_t(scriptId + 1) && IsSlotInUse(i)) return i;
    return -1;
}

// A car that is not found reads as 0, the same as a near one. The squares are 64-bit because a
// range of 50000 already gives 2500000000, more than a signed 32-bit value holds.
int IsScriptCarFar(int32_t scriptId, int32_t range) {
    const int32_t slot = range == 0 ? -1 : FindScriptCar(scriptId);
    if (slot < 0) return 0;
    const int64_t dx = TrafficCars[slot].position[0] - Cars[PLAYER_CAR].position[0];
    const int64_t dz = TrafficCars[slot].position[2] - Cars[PLAYER_CAR].position[2];
    return int64_t(range) * range < dx * dx + dz * dz;
}

// With no car of that id the lead car answers instead, for the position and the damage alike.
int GetScriptCarPosition(int32_t scriptId, int32_t damageLimit, int32_t* out) {
    const int32_t slot = FindScriptCar(scriptId);
    const CAR_STATE& car = slot >= 0 ? TrafficCars[slot] : Cars[LEAD_CAR];
    if (out)
        for (int i = 0; i < 3; i++) out[i] = car.position[i];
    return car.totalDamage >= damageLimit;
}

// Accepts an undamaged civilian in driving traffic that is out of the player's sight, heads at
// least a quarter turn away from the player's heading, and has the player within 712 units, about
// 63 degrees, of straight ahead.
static bool FacesPlayerUnseen(int32_t slot, const uint8_t* pvs, int32_t cellX, int32_t cellZ) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    const CAR_STATE& car = TrafficCars[slot];
    const CAR_STATE& player = Cars[PLAYER_CAR];
    if (s.copSlot != 0 || s.carClass == CLASS_COP || s.control != CONTROL_DRIVING || car.totalDamage != 0) return false;
    const float at[3] = {float(car.position[0]), float(car.position[1]), float(car.position[2])};
    if (IsPositionVisible(at, pvs, cellX, cellZ)) return false;
    // 4096 units make a turn, and the mask brings the difference into -2048 to 2047. Headings 4000
    // and 100 differ by 3900, which becomes -196.
    const int32_t turn = ((car.heading - player.heading + 2048) & 0xfff) - 2048;
    if (std::abs(turn) < 1024) return false;
    const int32_t toPlayer = ArcTan2(player.position[0] - car.position[0], player.position[2] - car.position[2]);
    return std::abs(((car.heading - toPlayer + 2048) & 0xfff) - 2048) <= 712;
}

// The car chosen is one driving in traffic, not a parked one. The claim set on it is taken off by
// ReleaseSlotClaim.
int32_t PickOffscreenParkedCar() {
    static uint8_t pvs[PVS_WINDOW_BYTES];
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const float at[3] = {float(player.position[0]), float(player.position[1]), float(player.position[2])};
    int32_t cellX = 0, cellZ = 0;
    GetPositionPVS(at, pvs, &cellX, &cellZ);
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        // A slot already claimed is handed back without testing its car again.
        if (TrafficSlots[i].claimed) return i;
        if (!FacesPlayerUnseen(i, pvs, cellX, cellZ)) continue;
        TrafficSlots[i].claimed = 1;
        return i;
    }
    return -1;
}

CAR_STATE* GetClaimedSlotCar(int32_t slot) {
    if (slot < 0 || slot >= TRAFFIC_SLOT_COUNT) return nullptr;
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    return s.claimed && s.control != CONTROL_FREE ? &TrafficCars[slot] : nullptr;
}

// Does nothing for the -1 that PickOffscreenParkedCar may return.
void ReleaseSlotClaim(int32_t slot) {
    if (slot >= 0 && slot < TRAFFIC_SLOT_COUNT) TrafficSlots[slot].claimed = 0;
}

// ---- Collisions ------------------------------------------------------------------------------

static bool IsDrivenCar(int32_t car) { return car == PLAYER_CAR || car >= LEAD_CAR; }

// Takes a car number, not a slot, and ignores numbers outside traffic. An alarm set when the car
// was placed starts the horn here.
static void HitTrafficCar(int32_t car) {
    if (car < 1 || car > TRAFFIC_SLOT_COUNT) return;
    TRAFFIC_SLOT& s = TrafficSlots[car - 1];
    if (s.alarm) StartCarHorn(car);
    s.hit = 1;
    s.moving = 0;
}

// Once ChaseContact is set, later contacts leave the stored position alone.
static void CheckChaseContact(int32_t first, int32_t second) {
    if (!ChasePlayback || ChaseHqMode) return;
    const bool pair = (first == PLAYER_CAR && second == LEAD_CAR) || (first == LEAD_CAR && second == PLAYER_CAR);
    if (!pair || LeadCarLost || ChaseContact || ChaseStreamEnded) return;
    ChaseContact = 1;
    for (int i = 0; i < 3; i++) ReplayCarPosition[i] = float(Cars[LEAD_CAR].position[i]);
}

void OnCarCollision(int32_t first, int32_t second, int32_t) {
    const int32_t other = first == PLAYER_CAR ? second : second == PLAYER_CAR ? first : -1;
    // A police car without a cop record goes to MakeCopFromTraffic ahead of the offence tests
    // below, which look at copSlot and control.
    if (other >= 1 && other <= TRAFFIC_SLOT_COUNT) {
        const TRAFFIC_SLOT& s = TrafficSlots[other - 1];
        if (s.carClass == CLASS_COP && s.copSlot == 0) MakeCopFromTraffic(other - 1);
    }
    CheckChaseContact(first, second);
    if (IsDrivenCar(first)) {
        HitTrafficCar(second);
        return;
    }
    if (IsDrivenCar(second)) {
        HitTrafficCar(first);
        const TRAFFIC_SLOT& s = TrafficSlots[first - 1];
        // Offence 4 is for a car without a cop slot, 5 for one that has a cop slot but is not
        // under cop control; a car in CONTROL_COP reports neither.
        if (s.copSlot == 0) ReportOffence(&Offences, 4, 4096);
        else if (s.control != CONTROL_COP) ReportOffence(&Offences, 5, 4096);
        return;
    }
    if (first < 1 || first > TRAFFIC_SLOT_COUNT || second < 1 || second > TRAFFIC_SLOT_COUNT) return;
    const TRAFFIC_SLOT &a = TrafficSlots[first - 1], &b = TrafficSlots[second - 1];
    // A hit passes on from car to car, while two unhit cars without cop slots stay as they are.
    if (a.hit || b.hit || a.copSlot || b.copSlot) {
        HitTrafficCar(first);
        HitTrafficCar(second);
    }
}

void CollideTrafficWithObjects() {
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        const TRAFFIC_SLOT& s = TrafficSlots[i];
        // Traffic that has not been hit and has no cop slot is left out of the object tests.
        if (IsSlotInUse(i) && (s.hit || s.copSlot)) CollideCarWithObjects(i + 1);
    }
}
