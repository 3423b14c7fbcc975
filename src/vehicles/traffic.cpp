// Traffic slots: the pool on Cars[1..64], its per-tick controller, the cop lights, the slot
// queries the other subsystems ask, and the start placement of the player's car.
#include "vehicles/traffic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/general.h"
#include "vehicles/chairs.h"
#include "vehicles/controls.h"
#include "vehicles/cops.h"
#include "vehicles/roadusers.h"
#include "vehicles/script_cars.h"
#include "vehicles/traffic_internal.h"

// Runs the traffic pool, one tick at a time. A free slot index is popped from a stack and pairs a
// TrafficSlots record with TrafficCars at the same index, and the record's control state picks the
// routine that steers the car. UpdateTraffic gathers spawn cells, checks the chase distance, steps
// the slots, recounts them and tops the pool up. InitTraffic has to come first, because it fills
// the stack and numbers the records. Cop numbers are stored plus one, so 0 means no cop.
TRAFFIC_SLOT TrafficSlots[TRAFFIC_SLOT_RECORDS];
CAR_STATE* TrafficCars = &Cars[1];
// Entries from TrafficSlotsInUse upward are free; those below are leftovers, not a list of used
// slots. Take 0, 1 and 2, then free 0: two are in use, entry 2 holds 0, and the entries below
// still read 0 and 1 although 1 and 2 are taken.
int32_t TrafficSlotStack[TRAFFIC_SLOT_COUNT];
int32_t TrafficSlotsInUse;
int32_t TargetTrafficCount, ActiveTrafficCount, FreeTrafficCount;
int32_t NearestCellDistance;
int32_t SpawnMinParkedGap, SpawnMinMovingGap, SpawnCrowdRadius, SpawnCrowdLimit;
int32_t ChaseScriptCarCount;
int32_t PlayerSirenAngle;

// Whole 32-bit words first, then the remaining bytes.
int ClearMemory(void* block, size_t length) {
    auto* bytes = static_cast<uint8_t*>(block);
    size_t words = length / 4;
    std::memset(bytes, 0, words * 4);
    std::memset(bytes + words * 4, 0, length - words * 4);
    return 0;
}

// ---- Cells and distances ---------------------------------------------------------------------

int32_t CellOfX(int32_t x) { return int32_t(float(x + ROAD_CELL_HALF) * (1.0f / 1500.0f)); }
// The cast truncates toward zero, so cell 0 is about twice as wide as the others: z from -749 to
// 2249 falls in it.
int32_t CellOfZ(int32_t z) { return int32_t(float(z - ROAD_CELL_HALF) * (1.0f / 1500.0f)); }
// Whole cell lengths between two coordinates, not a difference of cell numbers: points 1400 apart
// give 0 even across a cell border.
int32_t CellSpan(int32_t a, int32_t b) { return int32_t(float(a > b ? a - b : b - a) * (1.0f / 1500.0f)); }

void RefreshSlotCell(int32_t slot) {
    TrafficSlots[slot].cellX = CellOfX(TrafficCars[slot].position[0]);
    TrafficSlots[slot].cellZ = CellOfZ(TrafficCars[slot].position[2]);
}

bool IsChaseMode() { return ChasePlayback || ChaseRecording; }

const CAR_STATE& GetReferenceCar() { return IsChaseMode() ? Cars[LEAD_CAR] : Cars[PLAYER_CAR]; }

// Clamped because the result bounds indexes into the 64-entry stack and the slot loop.
int32_t GetUsedSlotCount() {
    return MaxTrafficCars < 0 ? 0 : MaxTrafficCars > TRAFFIC_SLOT_COUNT ? TRAFFIC_SLOT_COUNT : MaxTrafficCars;
}

// RoadQuery is one shared result, so copy it before another query replaces it.
void TakeRoadQuery(TRAFFIC_SLOT* s) {
    s->junctionDistance = RoadQuery.aheadDistance;
    s->behindDistance = RoadQuery.behindDistance;
    s->junctionAhead = RoadQuery.junctionAhead;
    s->entryCode = RoadQuery.exitCode;
}

// ---- Slots ---------------------------------------------------------------------------------

int32_t AllocTrafficSlot() {
    if (TrafficSlotsInUse >= GetUsedSlotCount()) return -1;
    // Popping does not touch the record: the slot still reads as free until the caller sets its
    // control state.
    return TrafficSlotStack[TrafficSlotsInUse++];
}

// A slot that sits in the stack's free part is free already: giving it back a second time
// would hand it to two cars later.
static bool IsSlotOnFreeStack(int32_t slot) {
    for (int32_t i = TrafficSlotsInUse; i < TRAFFIC_SLOT_COUNT; i++)
        if (TrafficSlotStack[i] == slot) return true;
    return false;
}

void FreeTrafficSlot(int32_t slot) {
    // The lead car's slot 64 is refused here too, since it is never on the stack.
    if (slot < 0 || slot >= TRAFFIC_SLOT_COUNT || TrafficSlotsInUse <= 0 || IsSlotOnFreeStack(slot)) return;
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.copSlot != 0) {
        ReleaseCopRecord(s.copSlot - 1);
        ActiveCopCount--;
        s.copSlot = 0;
    }
    if (s.control == CONTROL_STATIONARY) CancelRoadblock();
    s.control = CONTROL_FREE;
    s.moving = 0;
    s.claimed = 0;
    // Lower the count first: it then indexes the entry that becomes free. With three in use the
    // slot goes into entry 2, and the next allocation returns it.
    TrafficSlotsInUse--;
    TrafficSlotStack[TrafficSlotsInUse] = slot;
}

void ResetSlotRecord(int32_t slot) {
    // The index is the slot's identity and must survive the wipe.
    const uint8_t index = TrafficSlots[slot].index;
    TrafficSlots[slot] = TRAFFIC_SLOT{};
    TrafficSlots[slot].index = index;
}

void ClearTrafficSlotCounter(int32_t car) {
    // Restarts the settling count, so an unhit parked car that had gone still is simulated again.
    if (car >= 1 && car <= TRAFFIC_SLOT_COUNT) TrafficSlots[car - 1].settleTicks = 0;
}

// ---- What the rest of the game asks about a car's slot -------------------------------------------

static const TRAFFIC_SLOT* SlotOfCar(int32_t car) {
    // Car numbers are one higher than slots, and 65, the lead car, is included; car 0 gives null.
    return car >= 1 && car <= TRAFFIC_SLOT_RECORDS ? &TrafficSlots[car - 1] : nullptr;
}

int IsTrafficSlotActive(int32_t car) {
    const TRAFFIC_SLOT* s = SlotOfCar(car);
    return s && s->control != CONTROL_FREE;
}

int IsTrafficSlotHit(int32_t car) {
    const TRAFFIC_SLOT* s = SlotOfCar(car);
    return s && s->hit;
}

int GetCopSlot(int32_t car) {
    const TRAFFIC_SLOT* s = SlotOfCar(car);
    return s ? s->copSlot : 0;
}

int32_t GetTrafficSlotLivery(int32_t slot) {
    return slot >= 0 && slot < TRAFFIC_SLOT_RECORDS ? TrafficSlots[slot].livery : 4;
}

int32_t GetTrafficCarDamage(int32_t slot) {
    return slot >= 0 && slot < TRAFFIC_SLOT_RECORDS ? TrafficCars[slot].totalDamage : 0;
}

// ---- Police --------------------------------------------------------------------------------

void InitCopState(CAR_STATE* car, int32_t copIndex) { BindCopRecord(copIndex, car, 1.0f); }

// Turns the slot's car into a cop with a free cop record bound at rate 1.
int GiveCopSlot(int32_t slot) {
    const int32_t n = AllocCopSlot();
    if (n <= 0) return 0;
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    s.copSlot = uint8_t(n);
    s.livery = LIVERY_POLICE;
    s.lightAngle = 0;
    InitCopState(&TrafficCars[slot], n - 1);
    ActiveCopCount++;
    return 1;
}

void MakeCopFromTraffic(int32_t slot) {
    // At the cop limit the request stays pending; past this test it is cleared even when no record
    // was free.
    if (ActiveCopCount >= MaxCops) return;
    if (GiveCopSlot(slot)) SetCopHalfPower(TrafficSlots[slot].copSlot - 1);
    CopRequest = 0;
}

int CanAddCop() { return ActiveCopCount < COP_SLOT_COUNT ? 1 : 0; }

int AddCopCar(int32_t slot) {
    // GiveCopSlot comes last because it changes state, so the cheap refusals must be settled
    // before it. MaxCops is not consulted here.
    if (slot < 0 || slot >= TRAFFIC_SLOT_COUNT || TrafficSlots[slot].copSlot != 0 || !GiveCopSlot(slot)) return 0;
    CopRespawnTimer = 0;
    return 1;
}

// The car drives on as a plain car: one that was chasing goes back to ordinary driving, since
// the cop's routine has no record to drive it by. With the last cop gone a pursuit still running
// is lost at the next sighting.
void RemoveCop(int32_t slot) {
    if (slot < 0 || slot >= TRAFFIC_SLOT_RECORDS) return;
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.copSlot == 0) return;
    ReleaseCopRecord(s.copSlot - 1);
    s.copSlot = 0;
    if (s.control == CONTROL_COP) s.control = CONTROL_DRIVING;
    ActiveCopCount--;
    if (ActiveCopCount == 0 && LostSightTicks < LOST_SIGHT_LIMIT) LostSightTicks = LOST_SIGHT_LIMIT;
}

void SpinCopLights() {
    // A full turn is 4096, so steps of 512 go round in eight calls; 3584 wraps to 0.
    if (SirenOn) PlayerSirenAngle = (PlayerSirenAngle + 512) & 0xfff;
    const int slots = IsChaseMode() ? TRAFFIC_SLOT_RECORDS : TRAFFIC_SLOT_COUNT;
    for (int i = 0; i < slots; i++) {
        TRAFFIC_SLOT& s = TrafficSlots[i];
        float rate;
        if (s.control == CONTROL_STATIONARY) rate = 1.0f;
        else if (s.carClass == CLASS_COP && s.copSlot != 0 && s.control == CONTROL_COP) rate = GetCopLightRate(s.copSlot - 1);
        else continue;
        // A rate of 0.5 adds 256, half the full step.
        s.lightAngle = int16_t((s.lightAngle + int32_t(rate * 512.0f)) & 0xfff);
    }
}

// ---- Level start -----------------------------------------------------------------------------

void InitTraffic() {
    ResetRoadblockState();
    CopRequest = 0;
    ChaseContact = LeadCarLost = ChaseStreamEnded = 0;
    ChaseScriptCarCount = 0;
    SpawnCandidateCount = OffRoadCellCount = 0;
    TrafficClassesSpawned = 0;
    TrafficSlotsInUse = ActiveTrafficCount = FreeTrafficCount = 0;
    ChairCount = 0;
    TargetTrafficCount = MaxTrafficCars;
    SpawnCrowdRadius = 5;
    SpawnCrowdLimit = 10;
    SpawnMinMovingGap = 4;
    SpawnMinParkedGap = 2;
    BuildCarCornerTable();
    ClassifyRoads();
    BuildRoadLanes();
    ClassifyJunctions();
    TrafficCars = &Cars[1];
    // Only the 64 pool cars and their records are wiped; the lead car's are left alone.
    ClearMemory(&Cars[1], sizeof(CAR_STATE) * TRAFFIC_SLOT_COUNT);
    ClearMemory(TrafficSlots, sizeof(TRAFFIC_SLOT) * TRAFFIC_SLOT_COUNT);
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        TrafficSlotStack[i] = i;
        // Must follow the wipe above, which zeroes the index.
        TrafficSlots[i].index = uint8_t(i);
    }
}

// ---- The tick --------------------------------------------------------------------------------

constexpr int32_t FAR_CELLS_SQUARED = 729;
// Compared with the squared cell spans: 19 cells along one axis give 361 and are in range, 20 give
// 400 and lose the car.
constexpr int32_t LEAD_LOST_CELLS_SQUARED = 363;
constexpr int32_t FRONT_OFFSET = 450;
constexpr uint8_t SETTLE_LIMIT = 100;

static bool ChaseHasEnded() { return LeadCarLost || ChaseContact || ChaseStreamEnded; }

static void CheckLeadCarLost() {
    // Setting LeadCarLost makes this test true from then on, so the failure is recorded once.
    if (!ChasePlayback || ChaseContact || ChaseHasEnded()) return;
    const int32_t dx = CellSpan(Cars[PLAYER_CAR].position[0], Cars[LEAD_CAR].position[0]);
    const int32_t dz = CellSpan(Cars[PLAYER_CAR].position[2], Cars[LEAD_CAR].position[2]);
    if (dx * dx + dz * dz <= LEAD_LOST_CELLS_SQUARED) return;
    LeadCarLost = 1;
    MissionState.Objective = OBJECTIVE_FAILED;
    MissionState.FailReason = FAIL_OUT_OF_RANGE;
    MissionState.EndCountdown = 150;
}

// False when the car is done with for this tick: removed, left alone far away, or frozen.
static bool KeepsCarThisTick(int32_t i, CAR_STATE* car) {
    TRAFFIC_SLOT& s = TrafficSlots[i];
    const CAR_STATE& ref = GetReferenceCar();
    const int32_t dx = CellSpan(car->position[0], ref.position[0]);
    const int32_t dz = CellSpan(car->position[2], ref.position[2]);
    const int32_t d = dx * dx + dz * dz;
    // 27 cells along one axis give 729 and keep the car; 28 give 784. Script cars are never
    // removed for distance.
    if (s.scriptId == 0 && d > FAR_CELLS_SQUARED) {
        if (!ChasePlayback) {
            FreeTrafficSlot(i);
            return false;
        }
        // Playback keeps far cars in their slots. Once the chase has ended they fall through and
        // are driven like near ones.
        if (!ChaseHasEnded()) {
            // Left where it is: the body step that would take the centre back does not run.
            car->position[0] = car->physicsPosition[0];
            // Without this the front offset added in UpdateTrafficSlot would pile up every tick.
            car->position[2] = car->physicsPosition[2];
            return false;
        }
    } else if (s.scriptId != 0 && d <= FAR_CELLS_SQUARED && !s.settled) {
        SettleCarOnGround(car, &s.settled);
    }
    RefreshSlotCell(i);
    if (s.control == CONTROL_PARKED && !s.hit && s.scriptId == 0) {
        // An untouched parked car gets 100 ticks of simulation, then no more dynamics are queued
        // for it. A hit bypasses this test and wakes it.
        if (s.settleTicks >= SETTLE_LIMIT) return false;
        s.settleTicks++;
    }
    return true;
}

static void DriveSlotCar(int32_t i, CAR_STATE* car) {
    TRAFFIC_SLOT& s = TrafficSlots[i];
    // Cops in pursuit skip the traffic speed control, lane changes and parking.
    if (s.control == CONTROL_COP) {
        QueueCarDynamics(car, 0);
        return;
    }
    s.speed = car->forwardSpeed > 0 ? car->speed : -car->speed;
    ControlTrafficSpeed(i, car);
    QueueCarDynamics(car, 0);
    // Lane changes and parking are considered on odd ticks only, and not on junction cells or
    // after a hit.
    if (s.control != CONTROL_DRIVING || s.hit || !(TickCounter & 1) || !IsRoadNumber(s.road)) return;
    // A lane change needs more than 18000 units, twelve cells, before the junction and no lane
    // target pending; otherwise parking is tried.
    if (s.junctionDistance > 18000 && s.targetX == NO_LANE_TARGET && s.targetZ == NO_LANE_TARGET) TryChangeLane(i);
    else TryParkCar(i);
}

static void UpdateTrafficSlot(int32_t i) {
    CAR_STATE* car = &TrafficCars[i];
    // Read before the control routine, so steering done this tick does not swing the front point
    // worked out below.
    const int32_t heading = car->heading;
    // The remainder keeps any byte value inside the ten-entry table.
    CarControlTable[TrafficSlots[i].control % CONTROL_STATES](i);
    // The routine may have freed the slot or changed its state, so control is read afresh.
    if (TrafficSlots[i].control == CONTROL_FREE) return;
    if (TrafficSlots[i].control != CONTROL_PARKED) {
        // Moves the position from the centre to the front point, half a 900-long car ahead.
        // Heading 1024 faces +x and adds 450 to x. The slot's cell is taken from this point.
        car->position[0] += FixedSine(heading) * FRONT_OFFSET / 4096;
        car->position[2] += FixedCosine(heading) * FRONT_OFFSET / 4096;
    }
    if (!KeepsCarThisTick(i, car)) return;
    DriveSlotCar(i, car);
    // Tests the cop record, not the control state, so cops driving in ordinary traffic are updated
    // as well.
    if (TrafficSlots[i].copSlot != 0) UpdatePatrolCop(i);
}

static void CountTrafficSlots() {
    ActiveTrafficCount = FreeTrafficCount = 0;
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (TrafficSlots[i].control != CONTROL_FREE) ActiveTrafficCount++;
        else FreeTrafficCount++;
    }
    // In playback the in-use count is derived from the control states, not from matched pops and
    // pushes.
    if (ChasePlayback) TrafficSlotsInUse = ActiveTrafficCount;
}

void UpdateTraffic() {
    // Must precede GetUsedSlotCount, which reads this limit.
    if (IsChaseMode()) MaxTrafficCars = 32;
    ScanSpawnCells();
    CheckLeadCarLost();
    // Training has no traffic, but the scan above has already run, and it also gathers the
    // roadless cells for pedestrians.
    if (TrainingGame) return;
    const int32_t slots = GetUsedSlotCount();
    for (int32_t i = 0; i < slots; i++) UpdateTrafficSlot(i);
    // Recount before topping up, so the totals include cars removed during this tick.
    CountTrafficSlots();
    TopUpTraffic();
}

// ---- Pedestrians near cops -------------------------------------------------------------------

void ScatterPedestriansNearCops() {
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        const TRAFFIC_SLOT& s = TrafficSlots[i];
        // The copSlot test must precede the call, or 0 would become record -1. ScatterPedestrians
        // takes the car number, slot plus one.
        if (IsSlotInUse(i) && s.copSlot != 0 && IsCopScattering(s.copSlot - 1)) ScatterPedestrians(i + 1);
    }
}
