// Roadblocks: rows of stationary police cars across the road ahead of the player, and the test
// whether the player has just run a red light.
#include <algorithm>
#include <cstdlib>

#include "frontend/config.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/cops.h"
#include "vehicles/traffic_internal.h"

// Closes the road ahead of the player with rows of standing police cars, and tells whether the
// player has driven through a red light. RequestRoadblock only picks the roads and counts the
// cars; the spawn code then holds back one slot at a time in RoadblockSlots until
// RoadblockReserved reaches RoadblockCarsWanted, and calls BuildRoadblock. A build that finds a
// car in the way keeps its slots for another try, while one whose road no longer suits is
// cancelled. RoadblockRoad stays set after a successful build, and new requests are refused until
// it is -1 again.
int32_t RoadblockRoad = -1, RoadblockRoad2 = -1, RoadblockCooldown, RoadblockCarsWanted, RoadblockReserved;
int32_t RoadblockFirstRoadCars, RoadblockSecondRow;
uint8_t RoadblockDirection;
int32_t RoadblockSlots[32];
int16_t RedLightRoad = -1;

// RoadblockSlots is declared with the same 32, so the two must change together.
constexpr int32_t ROADBLOCK_SLOT_LIMIT = 32;
constexpr int32_t ROADBLOCK_AHEAD = 30000;
constexpr int32_t ROADBLOCK_MIN_CELLS = 20;

void ResetRoadblockState() {
    RoadblockCooldown = RoadblockCarsWanted = RoadblockReserved = 0;
    RoadblockFirstRoadCars = RoadblockSecondRow = 0;
    RoadblockDirection = 0;
    RoadblockRoad = RoadblockRoad2 = -1;
    RedLightRoad = -1;
}

void TickRoadblockCooldown() {
    if (RoadblockCooldown > 0) RoadblockCooldown--;
}

static int32_t LanesBothWays(int32_t road, int32_t direction) {
    return RoadLanes[road].count[direction & 3] + RoadLanes[road].count[Opposite(direction)];
}

// Turns the request down while the cooldown runs or an earlier roadblock still has its road, and
// when the player is off a numbered road, on one shorter than 20 cells or on one that runs across
// the given direction.
int RequestRoadblock(int32_t direction) {
    if (RoadblockCooldown > 0 || RoadblockRoad != -1) return 0;
    direction &= 3;
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const uint16_t id = GetRoadAtPosition(player.position[0], player.position[2]);
    if (!IsRoadNumberId(id) || !IsRoadNumber(id) || Roads[id].length < ROADBLOCK_MIN_CELLS) return 0;
    if (RoadBounds[id].axis != ((direction & 1) ? ROAD_AXIS_X : ROAD_AXIS_Z)) return 0;
    RoadblockCarsWanted = RoadblockFirstRoadCars = LanesBothWays(id, direction);
    RoadblockRoad2 = FindRoadAlongAxis(player.position[0], player.position[2], direction);
    if (!IsRoadNumber(RoadblockRoad2)) RoadblockRoad2 = -1;
    else RoadblockCarsWanted += LanesBothWays(RoadblockRoad2, direction);
    RoadSearchSide = 0xff;
    // The second row is planned one car longer than the first. Two lanes each way and no second
    // road give 4 cars, then 5 more, so 9 slots are asked for.
    RoadblockSecondRow = RoadblockCarsWanted + 1;
    RoadblockCarsWanted += RoadblockSecondRow;
    // The slots held back are bounded by their list.
    if (RoadblockCarsWanted > ROADBLOCK_SLOT_LIMIT) RoadblockCarsWanted = ROADBLOCK_SLOT_LIMIT;
    RoadblockReserved = 0;
    RoadblockRoad = id;
    RoadblockDirection = uint8_t(direction);
    RoadblockCooldown = RoadblockRespawn;
    return 1;
}

// Frees no slot and leaves the cooldown running; slots that are still held need
// CancelReservedRoadblock.
void CancelRoadblock() {
    RoadblockRoad = -1;
    RoadblockCarsWanted = 0;
    RoadblockReserved = 0;
}

static void FreeReservedSlots() {
    const int32_t n = std::min(RoadblockReserved, ROADBLOCK_SLOT_LIMIT);
    for (int32_t i = 0; i < n; i++) FreeTrafficSlot(RoadblockSlots[i]);
}

// The slots go back before the count is cleared, since the count tells FreeReservedSlots how many
// entries are valid. With the cooldown at zero a new request can be taken at once.
void CancelReservedRoadblock() {
    FreeReservedSlots();
    RoadblockCooldown = 0;
    RoadblockRoad = -1;
    RoadblockReserved = 0;
    RoadblockCarsWanted = 0;
}

static int IsCellFree(int32_t x, int32_t z) { return (GetCellInfo(x, z) & CELL_INFO_OCCUPANCY) == 0; }

static bool IsRoadblockSpotClear(int32_t x, int32_t z, int32_t road, int32_t direction) {
    if (GetJunctionDistances(x, z, uint8_t(GetDirectionQuadrant(Cars[PLAYER_CAR].heading))) != 0) return false;
    // Waiting cannot help when the spot has run onto another road or has less than 30000 left
    // ahead, so the whole request is dropped. A car in the way, tested below, only fails this try.
    if ((RoadQuery.road != -1 && RoadQuery.road != RoadblockRoad) || RoadQuery.aheadDistance < ROADBLOCK_AHEAD) {
        CancelReservedRoadblock();
        return false;
    }
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (!IsSlotInUse(i) || TrafficSlots[i].road != road) continue;
        const CAR_STATE& car = TrafficCars[i];
        const int32_t along = (direction & 1) ? std::abs(car.position[0] - x) : std::abs(car.position[2] - z);
        if (along < 2000) return false;
    }
    return true;
}

struct ROADBLOCK_POINT {
    int32_t x, z;
};
static ROADBLOCK_POINT RoadblockPoints[ROADBLOCK_SLOT_LIMIT];
static int32_t RoadblockPointCount;

static int32_t OppositeHeading() { return Opposite(RoadblockDirection) * 1024; }

// A taken cell or a failed creation is passed over, so a row may have gaps. Only cars really made
// are noted for the second row.
static void PlaceStationaryCar(int32_t x, int32_t z, int32_t heading, int32_t road, bool note) {
    if (!IsCellFree(x, z)) return;
    const int32_t slot = CreateCarAt(x, z, heading, 1);
    if (slot < 0) return;
    TrafficSlots[slot].road = road;
    TrafficSlots[slot].carClass = CLASS_COP;
    if (note && RoadblockPointCount < ROADBLOCK_SLOT_LIMIT) RoadblockPoints[RoadblockPointCount++] = {x, z};
}

// One row across the road, stepping a cell at a time while cars are wanted for it.
static void PlaceRow(int32_t* x, int32_t* z, int32_t road, int32_t count) {
    const bool odd = RoadblockDirection & 1;
    for (int32_t i = 0; i < count && RoadblockReserved > 0; i++) {
        // Broadside, give or take an eighth of a turn: 512 less a random 0 to 1023 gives -511 to
        // 512 around the quarter turn, and the mask wraps the sum into 0 to 4095.
        const int32_t heading = (OppositeHeading() + 1024 + 512 - (GetRandom() & 0x3ff)) & 0xfff;
        PlaceStationaryCar(*x, *z, heading, road, true);
        const int32_t wobble = 128 - (GetRandom() & 0xff);
        if (odd) *z += 1500, *x += wobble;
        else *x += 1500, *z += wobble;
        // Counts the step and not the car, so a taken cell uses up its share too.
        RoadblockReserved--;
    }
}

static void PlaceSecondRow() {
    if (CopDifficulty == 0 || RoadblockPointCount < 2) return;
    const bool odd = RoadblockDirection & 1;
    std::sort(RoadblockPoints, RoadblockPoints + RoadblockPointCount, [odd](const ROADBLOCK_POINT& a, const ROADBLOCK_POINT& b) {
        return odd ? a.z < b.z : a.x < b.x;
    });
    const ROADBLOCK_POINT first = RoadblockPoints[0], last = RoadblockPoints[RoadblockPointCount - 1];
    // The cars stand level with the gaps of the first row, 950 to one side of it. In an even
    // direction, with first.x 3000 and last.x 7500, they go to x 3750, 5250 and 6750.
    int32_t x = odd ? first.x - 950 : first.x + 750, z = odd ? first.z - 750 : first.z - 950;
    while (odd ? z < last.z : x < last.x) {
        int32_t heading = OppositeHeading() + 64 - (GetRandom() & 0x1f);
        // At difficulty 1 the cars stay nearly lengthwise, 33 to 64 units off the opposite
        // heading; other values turn them a further quarter, across the road.
        if (CopDifficulty != 1) heading += 1024;
        PlaceStationaryCar(x, z, heading & 0xfff, RoadblockRoad, false);
        if (odd) z += 1500;
        else x += 1500;
    }
}

int BuildRoadblock() {
    // With nothing more wanted, ServeRoadblock takes the reservation as complete and comes
    // straight back here after a failed try.
    RoadblockCarsWanted = 0;
    if (!IsRoadNumber(RoadblockRoad)) return 0;
    const ROAD_BOUNDS& b = RoadBounds[RoadblockRoad];
    const CAR_STATE& player = Cars[PLAYER_CAR];
    int32_t x = player.position[0], z = player.position[2];
    switch (RoadblockDirection & 3) {
        // Rows start at one edge of the road. World z falls as the cell row grows, hence the
        // minus, and z1 gives the low edge from which PlaceRow steps upwards.
        case 0: x = b.x0 * 1500, z += ROADBLOCK_AHEAD; break;
        case 1: x += ROADBLOCK_AHEAD, z = -b.z1 * 1500; break;
        case 2: x = b.x0 * 1500, z -= ROADBLOCK_AHEAD; break;
        default: x -= ROADBLOCK_AHEAD, z = -b.z1 * 1500; break;
    }
    if (!IsRoadblockSpotClear(x, z, RoadblockRoad, RoadblockDirection)) return 0;
    if (RoadblockRoad2 != -1 && !IsRoadblockSpotClear(x, z, RoadblockRoad2, RoadblockDirection)) return 0;
    // Set aside while the cars are placed, so a pending request is still there afterwards.
    const int32_t keptRequest = CopRequest;
    CopRequest = 0;
    // The held slots are freed first because CreateCarAt is given none and returns the one it
    // used. Taking off the second row then leaves the first row's budget: 9 held less 5 leaves 4.
    FreeReservedSlots();
    RoadblockReserved -= RoadblockSecondRow;
    RoadblockPointCount = 0;
    const int32_t road = RoadblockRoad;
    PlaceRow(&x, &z, road, RoadblockFirstRoadCars);
    if (RoadblockRoad2 != -1 && IsRoadNumber(RoadblockRoad2)) {
        const ROAD_BOUNDS& b2 = RoadBounds[RoadblockRoad2];
        // Only the coordinate across the road starts afresh; the one along it carries on from the
        // first road, wobble included.
        if (RoadblockDirection & 1) z = -b2.z1 * 1500;
        else x = b2.x0 * 1500;
        PlaceRow(&x, &z, RoadblockRoad2, ROADBLOCK_SLOT_LIMIT);
    }
    PlaceSecondRow();
    // Every reserved slot has been given back or used: nothing is held for a later attempt.
    RoadblockReserved = 0;
    RoadblockCooldown = RoadblockRespawn;
    CopRequest = keptRequest;
    return 1;
}

// ---- The red light ---------------------------------------------------------------------------

int PlayerRanRedLight(int32_t road) {
    if (RedLightRoad == -1 || RedLightRoad == road || !IsRoadNumber(road)) return 0;
    for (int end = 0; end < 2; end++) {
        const int32_t junction = Roads[road].junctions[end];
        if (junction < 0 || junction >= JunctionCount) continue;
        const JUNCTION& j = Junctions[junction];
        // i is the arm of RedLightRoad and k the arm of the new road; -1 and 4 mean not found. An
        // end without RedLightRoad is passed over.
        int32_t i = -1, k = 4;
        for (int arm = 0; arm < 4; arm++) {
            if (i < 0 && j.arms[arm].road == RedLightRoad) i = arm;
            if (k == 4 && j.arms[arm].road == road) k = arm;
        }
        if (i < 0) continue;
        if (!j.lights) return 0;
        // Going to the arm numbered one lower, wrapping from 0 to 3, is excused whatever the light
        // shows.
        if ((i == 0 && k == 3) || (i == 1 && k == 0) || (i == 2 && k == 1) || (i == 3 && k == 2)) return 0;
        // Arms 0 and 2 share one light and arms 1 and 3 the other.
        return TrafficLightPhase[i & 1] == 1 && TrafficLightTimer < 295;
    }
    return 0;
}
