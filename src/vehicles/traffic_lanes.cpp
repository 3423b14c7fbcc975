// Lane changes, parking at the kerb and pulling out again, and the test for a player coming
// head-on that makes a traffic car honk.
#include <cstdint>
#include <cstdlib>

#include "frontend/config.h"
#include "platform/general.h"
#include "vehicles/traffic_internal.h"

// Gives cars a new line to steer to: a neighbouring lane, the kerb, or the lane again after
// parking. The routines only set a target coordinate and manoeuvre flags; SteerToLaneTarget does
// the steering, clears the flags on arrival and turns pulling in into parking. While a lane target
// or parking is under way, no other lane change or parking starts. IsPlayerHeadOn stands apart as
// plain geometry that changes no state.
constexpr int32_t PARK_JUNCTION_ROOM = 18000;
constexpr int32_t PARK_START_ROOM = 3000;
constexpr int32_t UNPARK_STEP = 650;

static bool IsAlongZ(uint32_t direction) { return (direction & 1) == 0; }

// Cells between two slots along their road's axis.
static int32_t CellsAlong(const TRAFFIC_SLOT& a, const TRAFFIC_SLOT& b) {
    // Works on the stored cells, so the answer is only as fresh as the last RefreshSlotCell of
    // both slots.
    return IsAlongZ(a.direction) ? std::abs(a.cellZ - b.cellZ) : std::abs(a.cellX - b.cellX);
}

// Another slot on the road whose across cell is `across` within `range` cells along the road.
static bool IsCellRowTaken(int32_t slot, int32_t across, int32_t range) {
    const TRAFFIC_SLOT& own = TrafficSlots[slot];
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (i == slot || !IsSlotInUse(i)) continue;
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        if (o.road != own.road) continue;
        const int32_t cell = IsAlongZ(own.direction) ? o.cellX : o.cellZ;
        // The distance has no sign, so cars behind count as well as cars ahead.
        if (cell == across && CellsAlong(own, o) <= range) return true;
    }
    return false;
}

void TryChangeLane(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.manoeuvre & (MANOEUVRE_LANE_TARGET | MANOEUVRE_PARKING)) return;
    // Three calls in four end here, which spreads the lane changes out.
    if (GetRandom() & 3) return;
    GetLanePosition(s.road, int32_t(s.direction), 0, LANE_MODE_GIVEN, LANE_RANDOM);
    const bool alongZ = IsAlongZ(s.direction);
    const int32_t laneCell = (alongZ ? LanePointX : LanePointZ) / ROAD_CELL_SIZE;
    const int32_t ownCell = alongZ ? s.cellX : s.cellZ;
    // The drawn lane must be exactly one cell to the side: 0 is the car's own row, and 2 or more
    // would cross another lane.
    if (std::abs(laneCell - ownCell) != 1 || IsCellRowTaken(slot, laneCell, 5)) return;
    s.manoeuvre |= MANOEUVRE_LANE_TARGET;
    if (alongZ) s.targetX = LanePointX;
    else s.targetZ = LanePointZ;
}

int32_t CountParkedOnRoad(int32_t road) {
    int32_t n = 0;
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        if (!IsSlotInUse(i) || o.road != road) continue;
        // Cars on their way to or from the kerb count too, so a second car does not start parking
        // before the first has stopped.
        if (o.control == CONTROL_PARKED || (o.manoeuvre & (MANOEUVRE_PARKING | MANOEUVRE_PULLING_IN | MANOEUVRE_PULLING_OUT)))
            n++;
    }
    return n;
}

void TryParkCar(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (s.manoeuvre & (MANOEUVRE_LANE_TARGET | MANOEUVRE_PARKING)) return;
    if (GetRandom() & 7) return;
    // Lane 0 is the one next to the kerb; from another lane the car would cut across traffic.
    if (!IsRoadNumber(s.road) || !(Roads[s.road].flags & ROAD_FLAG_PARKING) || s.lane != 0) return;
    // The stop needs a long clear stretch: 18000 units to the junction ahead and 3000 from the one
    // behind.
    if (s.junctionDistance < PARK_JUNCTION_ROOM || s.behindDistance < PARK_START_ROOM) return;
    if (CountParkedOnRoad(s.road) != 0) return;
    GetLanePosition(s.road, int32_t(s.direction), 0, LANE_MODE_KERB, 0);
    const int32_t kerbCell = IsAlongZ(s.direction) ? CellOfX(LanePointX) : CellOfZ(LanePointZ);
    if (IsCellRowTaken(slot, kerbCell, 8)) return;
    // The offset goes to the car's right in each direction: +x, -z, -x, +z. In direction 1 a lane
    // point at z 30000 gives a target of 29554.
    switch (s.direction & 3) {
        case 0: s.targetX = LanePointX + 494; break;
        case 1: s.targetZ = LanePointZ - 446; break;
        case 2: s.targetX = LanePointX - 494; break;
        default: s.targetZ = LanePointZ + 446; break;
    }
    s.manoeuvre |= MANOEUVRE_LANE_TARGET | MANOEUVRE_PULLING_IN;
}

// A car on the road in the way of one pulling out at (x, z).
static bool IsPullOutBlocked(int32_t slot, int32_t x) {
    const TRAFFIC_SLOT& own = TrafficSlots[slot];
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (i == slot || !IsSlotInUse(i)) continue;
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        if (o.road != own.road) continue;
        switch (own.direction & 3) {
            case 1: if (o.cellZ == own.cellZ && o.cellX >= own.cellX && o.cellX - own.cellX < 5) return true; break;
            case 3: if (o.cellZ == own.cellZ && o.cellX <= own.cellX && own.cellX - o.cellX < 5) return true; break;
            case 0: if (o.cellX == x / ROAD_CELL_SIZE && o.cellZ >= own.cellZ && o.cellZ - own.cellZ < 5) return true; break;
            default: if (o.cellX == x / ROAD_CELL_SIZE && o.cellZ <= own.cellZ && own.cellZ - o.cellZ < 5) return true; break;
        }
    }
    return false;
}

// Leaves the kerb by a 650-unit step to the car's left, the reverse of TryParkCar. When the way is
// taken nothing but the cell changes, so the car stays parked and TrafficParked draws again on
// later ticks.
void UnparkCar(int32_t slot) {
    TRAFFIC_SLOT& s = TrafficSlots[slot];
    const CAR_STATE* car = &TrafficCars[slot];
    int32_t x = car->position[0], z = car->position[2];
    switch (s.direction & 3) {
        case 0: x -= UNPARK_STEP; break;
        case 1: z += UNPARK_STEP; break;
        case 2: x += UNPARK_STEP; break;
        default: z -= UNPARK_STEP; break;
    }
    // IsPullOutBlocked compares against this slot's stored cell, so it must be current first.
    RefreshSlotCell(slot);
    if (IsPullOutBlocked(slot, x)) return;
    if (IsAlongZ(s.direction)) s.targetX = x;
    else s.targetZ = z;
    // Assigned, not added, so flags left from before the stop are dropped. The exit chosen below
    // is provisional: RECHOOSE_EXIT has it chosen again within 3000 units of the junction.
    s.manoeuvre = MANOEUVRE_LANE_TARGET | MANOEUVRE_RECHOOSE_EXIT | MANOEUVRE_PULLING_OUT;
    s.control = CONTROL_DRIVING;
    s.moving = 1;
    s.targetSpeed = 130;
    s.alarm = 0;
    GetJunctionDistances(x, z, uint8_t(s.direction));
    TakeRoadQuery(&s);
    // This may free the slot, so nothing may touch the car after it.
    ChooseJunctionExit(slot);
}

int IsPlayerHeadOn(const CAR_STATE* car) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const int32_t a = player.heading;
    // Passes heading differences from 1692 to 2404, that is 356 either side of 2048, the exact
    // opposite. Player 0 and car 2048 give 356, in the middle of the window.
    if (((a - car->heading - 1692) & 0xfff) >= 713) return 0;
    const int64_t dx = car->position[0] - player.position[0], dz = car->position[2] - player.position[2];
    if (dx < -5000 || dx > 5000 || dz < -5000 || dz > 5000) return 0;
    // The first bound drops cars too far behind the player. The next two, turned 974 units to each
    // side, nearly square to the heading, leave a corridor that widens slightly ahead.
    if (dx * FixedSine(a) + dz * FixedCosine(a) < -3686400) return 0;
    if (dx * FixedSine(a + 974) + dz * FixedCosine(a + 974) < -2457600) return 0;
    return dx * FixedSine(a - 974) + dz * FixedCosine(a - 974) >= -2457600;
}
