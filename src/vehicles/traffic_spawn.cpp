// The spawn ring around the player, the cells on it that can take a car, the creation of
// traffic cars there, and the lane geometry and car footprints the traffic shares.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/chases.h"
#include "missions/MScript.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/script_cars.h"
#include "vehicles/cops.h"
#include "vehicles/traffic_internal.h"

// Keeps the streets around the player filled with cars. BuildSpawnRing prepares a circle of cell
// offsets once the grid width is known, ScanSpawnCells turns it into a list of usable cells around
// the reference car, and TopUpTraffic makes a number of attempts, each of which may draw a cell
// and set up a parked or moving car in a free slot. Helpers answer through shared variables:
// LanePointX, LanePointZ, NearestCellDistance and RoadQuery hold the latest result and must be
// read before the next call replaces it. A played chase skips the random part and puts back
// recorded cars.
SPAWN_RING_CELL SpawnRing[SPAWN_RING_LIMIT];
int32_t SpawnRingCount;
// An entry with road -1 is a parking bay, and the low two bits of its parkingCode give the
// direction the car faces. Other entries are cells of a numbered road.
SPAWN_CANDIDATE SpawnCandidates[SPAWN_CELL_LIMIT];
int32_t SpawnCandidateCount;
OFF_ROAD_CELL OffRoadCells[SPAWN_CELL_LIMIT];
int32_t OffRoadCellCount;
CAR_CORNER CarCornerTable[1024][4];
int32_t LanePointX, LanePointZ;
uint32_t TrafficClassesSpawned;

constexpr int32_t SPAWN_RADIUS_CELLS = 23;
constexpr int32_t MIN_SPAWN_ROAD_CELLS = 4;
constexpr int32_t CRUISE_TARGET_SPEED = 130;
constexpr int32_t NEWCASTLE = 6;

// ---- Level start -----------------------------------------------------------------------------

void BuildSpawnRing() {
    SpawnRingCount = 0;
    // Steps of 32 give 128 angles. Dividing down to whole cells makes neighbouring angles fall on
    // the same cell, and a repeated cell would be drawn more often than the rest, so each is kept
    // once.
    for (int32_t a = 0; a < 4096; a += 32) {
        const int32_t dx = FixedSine(a) * SPAWN_RADIUS_CELLS / 4096;
        const int32_t dz = FixedCosine(a) * SPAWN_RADIUS_CELLS / 4096;
        bool known = false;
        for (int i = 0; i < SpawnRingCount && !known; i++) known = SpawnRing[i].dx == dx && SpawnRing[i].dz == dz;
        if (!known) SpawnRing[SpawnRingCount++] = {dx, dz, 0};
    }
    // The same step as one index into a grid stored row by row. It holds only for the current
    // RoadGridWidth, so the ring has to be rebuilt when the grid changes.
    for (int i = 0; i < SpawnRingCount; i++) SpawnRing[i].offset = SpawnRing[i].dz * RoadGridWidth + SpawnRing[i].dx;
}

// Corners of a footprint 360 wide and 900 long around the car's centre, one set for every 4
// heading units, so the index is the heading divided by 4. At heading 0 the corners are (-180,
// 450), (180, 450), (-180, -450) and (180, -450): two pairs, not a walk round the outline.
void BuildCarCornerTable() {
    for (int i = 0; i < 1024; i++) {
        const float s = GetSine(i * 4), c = GetCosine(i * 4);
        CAR_CORNER* k = CarCornerTable[i];
        k[0] = {int32_t(-180 * c - 450 * s), int32_t(-180 * s + 450 * c)};
        k[1] = {int32_t(180 * c - 450 * s), int32_t(180 * s + 450 * c)};
        k[2] = {int32_t(-180 * c + 450 * s), int32_t(-180 * s - 450 * c)};
        k[3] = {int32_t(180 * c + 450 * s), int32_t(180 * s - 450 * c)};
    }
}

// ---- Spawn cells -----------------------------------------------------------------------------

static void AddSpawnCell(int32_t column, int32_t row) {
    const int16_t id = int16_t(GetRoadIdAtCell(column, row));
    // Rows count downwards from the top of the map, so z falls as the row grows. ScanSpawnCells
    // uses the inverse to find the reference car's cell.
    const int32_t x = column * ROAD_CELL_SIZE - RoadHalfWidth, z = RoadHalfDepth - row * ROAD_CELL_SIZE;
    const uint32_t info = GetCellInfoAtCell(column, row);
    // A parking bay lies beside the road, on the pavement: it is traffic's, not the walkers'.
    if (id == int16_t(ROAD_ID_PAVEMENT) && !IsParkingCell(info)) {
        if (OffRoadCellCount < SPAWN_CELL_LIMIT) OffRoadCells[OffRoadCellCount++] = {x, z};
        return;
    }
    int16_t road = -1;
    if (!IsParkingCell(info)) {
        if (!IsRoadNumber(id) || Roads[id].length < MIN_SPAWN_ROAD_CELLS) return;
        road = id;
    }
    // Cells past the limit are dropped without notice.
    if (SpawnCandidateCount < SPAWN_CELL_LIMIT)
        SpawnCandidates[SpawnCandidateCount++] = {road, uint8_t(info >> CELL_INFO_TURN_SHIFT), x, z};
}

void ScanSpawnCells() {
    SpawnCandidateCount = OffRoadCellCount = 0;
    const CAR_STATE& ref = GetReferenceCar();
    const int32_t gx = (ref.position[0] + RoadHalfWidth) / ROAD_CELL_SIZE;
    const int32_t gz = (RoadHalfDepth - ref.position[2]) / ROAD_CELL_SIZE;
    for (int i = 0; i < SpawnRingCount; i++) {
        const int32_t column = gx + SpawnRing[i].dx, row = gz + SpawnRing[i].dz;
        // Near the edge of the map part of the ring lies outside the grid. The list may then be
        // short or even empty, and an empty one makes SpawnRandomTrafficCar do nothing.
        if (column < 0 || row < 0 || column >= RoadGridWidth || row >= RoadGridHeight) continue;
        AddSpawnCell(column, row);
    }
}

// ---- Nearness --------------------------------------------------------------------------------

static int32_t CellDistanceTo(int32_t slot, int32_t cx, int32_t cz) {
    return std::abs(TrafficSlots[slot].cellX - cx) + std::abs(TrafficSlots[slot].cellZ - cz);
}

// The answer is left in NearestCellDistance, in cells counted along x plus along z, and stays 1024
// when no car qualifies. A hit car counts like a parked one, whatever it was doing.
void FindNearestParkedCar(int32_t x, int32_t z) {
    const int32_t cx = CellOfX(x), cz = CellOfZ(z);
    const int32_t slots = IsChaseMode() ? TRAFFIC_SLOT_RECORDS : GetUsedSlotCount();
    NearestCellDistance = 1024;
    for (int32_t i = 0; i < slots; i++) {
        const TRAFFIC_SLOT& s = TrafficSlots[i];
        if (s.control != CONTROL_PARKED && !(s.hit && s.control != CONTROL_FREE)) continue;
        const int32_t d = CellDistanceTo(i, cx, cz);
        if (d < NearestCellDistance) NearestCellDistance = d;
    }
}

// Counts inside a square whose edge is not included, and leaves the nearest of the counted cars in
// NearestCellDistance. With range 5, a car 4 cells off both ways counts and gives 8; one 5 cells
// off along x alone is ignored, and the distance stays 1024 if there is no other.
int32_t CountMovingCarsNear(int32_t x, int32_t z, int32_t range) {
    const int32_t cx = CellOfX(x), cz = CellOfZ(z);
    int32_t count = 0;
    NearestCellDistance = 1024;
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        const TRAFFIC_SLOT& s = TrafficSlots[i];
        if (s.control == CONTROL_FREE || (s.control == CONTROL_PARKED && !s.hit)) continue;
        const int32_t dx = std::abs(s.cellX - cx), dz = std::abs(s.cellZ - cz);
        if (dx >= range || dz >= range) continue;
        count++;
        if (dx + dz < NearestCellDistance) NearestCellDistance = dx + dz;
    }
    return count;
}

// Returns the slot of the car nearest the player, the lowest slot when several are equally near,
// or -1 when there is none.
int32_t FindNearestTrafficCar() {
    const int32_t cx = CellOfX(Cars[PLAYER_CAR].position[0]), cz = CellOfZ(Cars[PLAYER_CAR].position[2]);
    int32_t best = -1, nearest = 10000;
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (!IsSlotInUse(i)) continue;
        const int32_t d = CellDistanceTo(i, cx, cz);
        if (d < nearest) nearest = d, best = i;
    }
    return best;
}

// ---- Lanes -----------------------------------------------------------------------------------

// The lane count of a road in a direction, 0 for a road the level does not hold.
static int32_t GetLaneCount(int32_t road, int32_t direction) {
    return IsRoadNumber(road) ? RoadLanes[road].count[direction & 3] : 0;
}

// Moves across the direction of travel, not along it: direction 0 drives towards +z and this steps
// towards +x, the side where the kerb lies. A negative distance steps back from the kerb.
static void MoveAlong(int32_t direction, int32_t distance, int32_t* x, int32_t* z) {
    switch (direction & 3) {
        case 0: *x += distance; break;
        case 1: *z -= distance; break;
        case 2: *x -= distance; break;
        default: *z += distance; break;
    }
}

// A road without a lane in the direction is treated as having one, so no lane number is ever
// taken modulo zero.
void GetLanePosition(int32_t road, int32_t direction, int32_t flip, int32_t mode, int32_t lane) {
    if (!IsRoadNumber(road)) return;
    direction &= 3;
    const int32_t count = GetLaneCount(road, direction);
    const int32_t last = count > 0 ? count - 1 : 0;
    int32_t offset;
    if (mode == LANE_MODE_KERB) offset = last * ROAD_CELL_SIZE;
    else if (lane == LANE_RANDOM) offset = (GetRandom() % (last + 1)) * ROAD_CELL_SIZE;
    else {
        int32_t n = lane > last ? last : lane;
        // Without flip, lane 0 is at the road's start point and the last lane at the kerb; flip
        // counts from the kerb instead.
        if (flip) n = last - n;
        offset = n * ROAD_CELL_SIZE;
    }
    int32_t x = RoadLanes[road].start[direction].x, z = RoadLanes[road].start[direction].z;
    MoveAlong(direction, offset, &x, &z);
    if (mode != LANE_MODE_KERB) {
        const int32_t jitter = (GetRandom() & 0xff) - 128;
        // On a road with parking the point is pulled 128 to 255 back from the kerb side, which
        // leaves room for parked cars. Elsewhere it is scattered by -128 to 127.
        if (Roads[road].flags & ROAD_FLAG_PARKING) MoveAlong(direction, -(128 + (GetRandom() & 0x7f)), &x, &z);
        else if (direction == 0 || direction == 2) x += jitter;
        else z += jitter;
    }
    // Only the coordinate across the road is of use to the callers here; the other is just that of
    // the road's start point, so they keep their own.
    LanePointX = x;
    LanePointZ = z;
}

static int32_t GetLaneIndexAt(int32_t road, int32_t direction, const int32_t position[3]) {
    if (!IsRoadNumber(road)) return 0;
    const int32_t n = GetLaneCount(road, direction);
    if (n <= 1) return 0;
    const int32_t ex = RoadLanes[road].start[direction].x, ez = RoadLanes[road].start[direction].z;
    const int32_t x = position[0], z = position[2];
    int32_t e;
    switch (direction & 3) {
        // Adding 750, half a cell, before the division rounds to the nearest lane centre.
        case 0: e = (x - ex + 750) / ROAD_CELL_SIZE; break;
        case 1: e = (ez - z + 750) / ROAD_CELL_SIZE; break;
        case 2: e = (ex - x + 750) / ROAD_CELL_SIZE; break;
        default: e = (z - ez + 750) / ROAD_CELL_SIZE; break;
    }
    // Lanes are counted from the kerb here. With 3 lanes, a car at the start point is in lane 2
    // and one two cells further across is in lane 0. The clamp covers cars beside the road.
    const int32_t lane = n - 1 - e;
    return lane < 0 ? 0 : lane > n - 1 ? n - 1 : lane;
}

int32_t GetCarLaneIndex(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    return GetLaneIndexAt(s.road, int32_t(s.direction), TrafficCars[slot].position);
}

// 255 stands for a junction and 254 for no road or no lane in this direction, so callers must sort
// these out before using the result as a lane number.
int32_t GetPlayerLaneIndex(int32_t direction) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const uint16_t id = GetRoadAtPosition(player.position[0], player.position[2]);
    if (IsJunctionId(id)) return 255;
    if (!IsRoadNumberId(id) || GetLaneCount(id, direction) == 0) return 254;
    return GetLaneIndexAt(id, direction, player.position);
}

// ---- Spawning --------------------------------------------------------------------------------

// The base direction faces along the road's axis by where the road lies from the pool's centre;
// a one-way road allows only its own direction.
static int32_t ChooseSpawnDirection(int32_t road, int32_t choice) {
    const ROAD_BOUNDS& b = RoadBounds[road];
    const CAR_STATE& ref = GetReferenceCar();
    int32_t base;
    if (b.axis == ROAD_AXIS_X) base = b.x0 * ROAD_CELL_SIZE >= ref.position[0] ? 3 : 1;
    else base = -b.z0 * ROAD_CELL_SIZE >= ref.position[2] ? 0 : 2;
    int32_t other = Opposite(base);
    const uint8_t oneWay = Roads[road].oneWay;
    if (oneWay & ONE_WAY_FLAG) {
        other = oneWay & 3;
        // Forces the road's own direction to be returned, whatever the caller drew.
        choice = 1;
    }
    return choice == 0 ? base : other;
}

// One parked car, or one in the middle of a parking manoeuvre, is enough to close the whole road
// to another.
static bool IsRoadFreeOfParking(int32_t road) {
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        const TRAFFIC_SLOT& s = TrafficSlots[i];
        if (s.road != road || s.control == CONTROL_FREE) continue;
        if (s.control == CONTROL_PARKED || (s.manoeuvre & (MANOEUVRE_PARKING | MANOEUVRE_PULLING_IN | MANOEUVRE_PULLING_OUT)))
            return false;
    }
    return true;
}

// Every failure in SpawnTrafficCar after its range check ends here, so the slot is already back in
// the pool when the caller sees 0 and must not be freed again.
static int Refuse(int32_t slot) {
    FreeTrafficSlot(slot);
    return 0;
}

// The kerb-side point of a car parked on a road: 1 when the spot may take it.
static bool PlaceParkedOnRoad(int32_t road, int32_t direction, int32_t* x, int32_t* z) {
    GetLanePosition(road, direction, 0, LANE_MODE_KERB, 0);
    if (direction == 0 || direction == 2) *x = LanePointX;
    else *z = LanePointZ;
    // 470 further out than the centre of the kerb lane, so the car stands at the side of the
    // traffic.
    MoveAlong(direction, 470, x, z);
    FindNearestParkedCar(*x, *z);
    if (NearestCellDistance < SpawnMinParkedGap) return false;
    if (GetJunctionDistances(*x, *z, uint8_t(direction)) != 0) return false;
    // Keeps parked cars away from junctions: 4500 clear behind and 3000 ahead, as measured by the
    // call just above.
    return RoadQuery.behindDistance >= 4500 && RoadQuery.aheadDistance >= 3000;
}

static bool PlaceMovingCar(int32_t slot, int32_t road, int32_t direction, int32_t* x, int32_t* z) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    // A point off the road has no junction to drive to.
    if (GetJunctionDistances(*x, *z, uint8_t(direction)) != 0) return false;
    // Copied at once, because RoadQuery is shared and the slot must get the distances of this very
    // point whatever the calls below do to it.
    const ROAD_QUERY query = RoadQuery;
    if (!ChooseJunctionExit(slot)) return false;
    GetLanePosition(road, direction, s.turn, LANE_MODE_GIVEN, LANE_RANDOM);
    if (direction == 0 || direction == 2) *x = LanePointX;
    else *z = LanePointZ;
    // A count equal to SpawnCrowdLimit still passes. The nearest distance comes from the same
    // call, so the count has to be taken first.
    if (CountMovingCarsNear(*x, *z, SpawnCrowdRadius) > SpawnCrowdLimit || NearestCellDistance < SpawnMinMovingGap)
        return false;
    // Driving only now: the crowd count must not meet the slot's own earlier car.
    s.control = CONTROL_DRIVING;
    s.moving = 1;
    s.junctionDistance = query.aheadDistance;
    s.behindDistance = query.behindDistance;
    s.junctionAhead = query.junctionAhead;
    s.entryCode = query.exitCode;
    return true;
}

// One row for each city: the first number says how many liveries follow. City 0 has 2 and so draws
// 17 or 8. Rows that are not written out are zero and leave the livery alone.
static const uint8_t BadGuyLiveries[7][4] = {{2, 17, 8, 0}, {3, 10, 4, 7}, {0, 0, 0, 0}, {3, 5, 12, 8}};

static void ChooseClassAndLivery(int32_t slot, bool parked) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    s.carClass = uint8_t(CLASS_FIRST_CIVILIAN + (CurrentCity == NEWCASTLE ? GetRandom() % 2 : GetRandom() % 9));
    s.livery = s.carClass == 9 ? 16 : uint8_t(4 + GetRandom() % 10);
    s.copSlot = 0;
    // The request is used up by the first moving car, even if GiveCopSlot leaves copSlot at 0; the
    // car then stays a civilian.
    if (CopRequest == 1 && !parked) {
        GiveCopSlot(slot);
        CopRequest = 0;
    }
    if (s.copSlot == 0) return;
    s.carClass = CLASS_COP;
    if (UseBadGuyModel != 1) return;
    // With both models switched on, about half of these cars stay police.
    if (UseCopModel == 1 && (GetRandom() & 1) == 1) return;
    s.carClass = CLASS_BAD_GUY;
    // Cities without bad-guy liveries keep the police livery.
    const uint8_t* list = CurrentCity >= 0 && CurrentCity < 7 ? BadGuyLiveries[CurrentCity] : BadGuyLiveries[2];
    if (list[0] != 0) s.livery = list[1 + std::abs(GetRandom()) % list[0]];
}

// With road -1, choice is the facing direction itself, 0 to 3; on a numbered road it picks one of
// the two ways along it. x and z give the cell, and the coordinate across the road is replaced by
// a lane or kerb position.
int SpawnTrafficCar(int32_t slot, int32_t road, int32_t choice, int32_t x, int32_t z) {
    if (slot < 0 || slot >= TRAFFIC_SLOT_COUNT) return 0;
    ResetSlotRecord(slot);
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    CAR_STATE* car = &TrafficCars[slot];
    ClearMemory(car, sizeof *car);
    car->id = uint8_t(slot + 1);
    if (road != -1 && !IsRoadNumber(road)) return Refuse(slot);
    const int32_t direction = road == -1 ? (choice & 3) : ChooseSpawnDirection(road, choice);
    s.direction = uint32_t(direction);
    s.alarm = s.moving = s.hit = 0;
    s.road = road;
    // About one car in eight parks on a road with parking, if no other car is parked there. The
    // random number is drawn only on such roads.
    const bool parked = road == -1 || ((Roads[road].flags & ROAD_FLAG_PARKING) && (GetRandom() & 7) == 0 &&
                                       IsRoadFreeOfParking(road));
    if (parked) {
        if (road != -1) {
            if (!PlaceParkedOnRoad(road, direction, &x, &z)) return Refuse(slot);
        } else {
            FindNearestParkedCar(x, z);
            if (NearestCellDistance < SpawnMinParkedGap) return Refuse(slot);
        }
        if (GetRandom() & 3) s.alarm = 1;
        s.control = CONTROL_PARKED;
        s.settleTicks = 0;
        s.timer = 255;
    } else if (!PlaceMovingCar(slot, road, direction, &x, &z)) {
        return Refuse(slot);
    }
    car->heading = direction * 1024;
    s.targetX = s.targetZ = NO_LANE_TARGET;
    car->speed = 0;
    s.speed = 0;
    s.targetSpeed = CRUISE_TARGET_SPEED;
    ChooseClassAndLivery(slot, parked);
    // One bit for each class, gathered until LogTrafficClassesSpawned prints and clears them.
    TrafficClassesSpawned |= 1u << (s.carClass & 31);
    car->model = s.carClass;
    car->position[0] = x;
    car->position[2] = z;
    // Settling, the slot's cell and the lane all start from the position, so it must be set before
    // them. The lane also needs the road and direction stored earlier.
    SettleCarOnGround(car, &s.settled);
    RefreshSlotCell(slot);
    s.lane = uint8_t(GetCarLaneIndex(slot));
    s.manoeuvre = MANOEUVRE_RECHOOSE_EXIT;
    SetCarModel(slot);
    SyncCarBody(car, 1);
    return 1;
}

void LogTrafficClassesSpawned() {
    // Long enough for all 32 classes: the heading takes 24 characters and each number at most 3
    // with its space.
    char line[32 + 3 * 32] = "Traffic classes spawned:";
    for (int carClass = 0; carClass < 32; carClass++)
        if (TrafficClassesSpawned >> carClass & 1)
            std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " %d", carClass);
    WriteDebugLog(line);
    TrafficClassesSpawned = 0;  // a game that spawns none (the motel) lists none
}

// Reserves a slot for a wanted roadblock, or builds a roadblock whose slots are all held.
static bool ServeRoadblock() {
    // Holds back one slot for each call and returns true, which uses up the caller's attempt, even
    // when no slot was free. Ordinary spawning thus waits until the roadblock has its slots: with
    // 9 wanted, nine successful calls reserve and the tenth builds.
    if (RoadblockCarsWanted > RoadblockReserved) {
        if (RoadblockReserved >= int32_t(sizeof RoadblockSlots / sizeof RoadblockSlots[0])) return false;
        const int32_t slot = AllocTrafficSlot();
        if (slot >= 0) RoadblockSlots[RoadblockReserved++] = slot;
        return true;
    }
    // False lets the attempt go on to an ordinary car, whether or not the roadblock could be
    // built.
    if (RoadblockReserved > 0 && RoadblockRoad != -1) BuildRoadblock();
    return false;
}

int SpawnRandomTrafficCar() {
    if (SpawnCandidateCount == 0) return 0;
    if (ServeRoadblock()) return 0;
    const int32_t slot = AllocTrafficSlot();
    if (slot < 0) return 0;
    // The random number is made unsigned before the remainder, so a negative one cannot give a
    // negative index.
    const SPAWN_CANDIDATE& c = SpawnCandidates[uint32_t(GetRandom()) % uint32_t(SpawnCandidateCount)];
    const int made = c.road == -1 ? SpawnTrafficCar(slot, -1, c.parkingCode & 3, c.x, c.z)
                                  : SpawnTrafficCar(slot, c.road, GetRandom() & 1, c.x, c.z);
    // Taken after the car is complete, so that the recording holds the slot as it was finally set
    // up.
    if (made && ChaseRecording) {
        uint8_t record[TRAFFIC_SLOT_BYTES];
        std::memcpy(record, &TrafficSlots[slot], sizeof record);
        RecordTrafficPing(slot, record);
    }
    return made;
}

// Takes the slot out of the free part of the slot stack; a slot in use already is kept.
static void TakeTrafficSlot(int32_t slot) {
    for (int32_t i = TrafficSlotsInUse; i < TRAFFIC_SLOT_COUNT; i++) {
        if (TrafficSlotStack[i] != slot) continue;
        // The first free entry moves into the gap and the taken slot goes to the end of the used
        // part. With 2 in use and a stack of 5, 1, 7, 3, taking 3 leaves 5, 1, 3, 7 with 3 in use.
        TrafficSlotStack[i] = TrafficSlotStack[TrafficSlotsInUse];
        TrafficSlotStack[TrafficSlotsInUse++] = slot;
        return;
    }
}

// A played chase meets the traffic of its recording: each car comes back at the tick it was
// made, into the slot it had, over whatever car the slot still holds.
static void PlaceRecordedTraffic() {
    uint8_t record[TRAFFIC_SLOT_BYTES];
    // Several cars may be due at once, so this runs until a negative slot is returned. Claiming
    // the slot keeps the stack in step, or a later allocation could hand out the same slot.
    for (int32_t slot; (slot = ApplyTrafficPing(record)) >= 0;) {
        TakeTrafficSlot(slot);
        std::memcpy(&TrafficSlots[slot], record, sizeof record);
        SyncCarBody(&TrafficCars[slot], 1);
    }
}

void TopUpTraffic() {
    if (ChaseContact) return;
    // Playback returns before the random part, so no extra cars mix with the recorded ones. Once
    // the mission is decided, recorded cars stop arriving too.
    if (ChasePlayback) {
        const int32_t objective = MissionState.Objective;
        if (objective != OBJECTIVE_FAILED && objective != OBJECTIVE_MET) PlaceRecordedTraffic();
        return;
    }
    TargetTrafficCount = ChaseRecording ? 20 : MaxTrafficCars;
    if (ActiveTrafficCount >= TargetTrafficCount) return;
    // Fixed before the loop starts. One attempt may give a car, hold a slot for a roadblock or
    // come to nothing.
    const int32_t attempts = TargetTrafficCount < FreeTrafficCount ? TargetTrafficCount : FreeTrafficCount;
    for (int32_t i = 0; i < attempts; i++) SpawnRandomTrafficCar();
}
