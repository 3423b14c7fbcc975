// The cops' route finder: window, costs, search and waypoint extraction.
#include "vehicles/cop_routes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/gvars.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "world/roadbits.h"

// Raw 0 and 32 plain road, 1 and 33 cheap road, a cell class or a car's quarter 8 (9 with a
// car in the cell), class 15 impassable.
const int32_t CopCostTable[64] = {
    7, 3, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4096, 4096,
    7, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 4096, 4096,
};

// The three grids share one window, stored row by row with row 0 in the north and the target in
// the middle cell. BuildCopGrid refills them for one cop at a time, so their contents hold for
// that cop's plan and are overwritten by the next.
int32_t CopRawGrid[COP_GRID_CELLS], CopWallGrid[COP_GRID_CELLS], CopCostGrid[COP_GRID_CELLS];
COP_SEARCH_NODE CopSearchNodes[COP_GRID_CELLS];
COP_OPEN_ENTRY CopOpenHeap[COP_OPEN_LIMIT + 1];
int32_t CopOpenCount;
int32_t CopNeighbourOffsets[8];
COP_ROUTE_NODE CopKeptNodes[COP_KEPT_LIMIT];
int32_t CopPathLength, KeptNodeCount;
int32_t CarsInCopPath[COP_PATH_CARS], CarsInCopPathCount;
COP_GRID_CELL CopGridCentre;

// Neighbour directions 0..7; the even ones are diagonal.
static constexpr int32_t NeighbourDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
static constexpr int32_t NeighbourDz[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

constexpr int32_t HALF_CELL = ROAD_CELL_SIZE / 2;
// The header's 750-unit half-cell makes a road cell 1500 units and this shift 375, the same
// quarter that appears in the corner offsets of GetCornerOffset.
constexpr int32_t QUARTER_CELL = ROAD_CELL_SIZE / 4;
// A start may still lie on the outer ring, because UpdateCopRoute accepts offsets up to 27; the
// search then steps inward from it.
constexpr int32_t SEARCH_REACH = COP_GRID_HALF - 1;  // the outer ring is never entered
constexpr int32_t DIAGONAL_EXTRA = 2;
constexpr int32_t OFF_GRID_RAW = 31;                 // as a cell without data
// A fully covered half-cell has an area of 750 * 750 = 562500, so a car must cover about a tenth
// of one before that quarter counts as taken.
constexpr int32_t CAR_AREA_MIN = 50000;
constexpr int32_t FOOTPRINT_HALF_WIDTH = 180, FOOTPRINT_BACK = 900, FOOTPRINT_FRONT = 450, FOOTPRINT_PER_SPEED = 20;
constexpr int32_t PATH_CAR_REACH = 15000, PATH_CAR_MISS = 1200, PATH_CAR_STEPS = 20;
constexpr int32_t INTERCEPT_COP_REACH = 40500, INTERCEPT_PLAYER_AWAY = 45000;
constexpr int32_t FRESH_TARGET_SLACK = 3000;
constexpr int32_t ROUTE_AGE = 120;
constexpr int32_t QUARTER_TURN = 1024;

void ResetCopPathfinder() {
    std::memset(CopOpenHeap, 0, sizeof CopOpenHeap);
    std::memset(CopKeptNodes, 0, sizeof CopKeptNodes);
    // Stamps no search id takes, so that the first search (tick 0, slot 0, id 0) sees no node
    // as open or closed.
    for (COP_SEARCH_NODE& node : CopSearchNodes) node = {0, 0, 0, -1, 0, 0, INT32_MIN, INT32_MIN};
    std::memset(CopNeighbourOffsets, 0, sizeof CopNeighbourOffsets);
    std::memset(CopRawGrid, 0, sizeof CopRawGrid);
    std::memset(CopWallGrid, 0, sizeof CopWallGrid);
    std::memset(CopCostGrid, 0, sizeof CopCostGrid);
    std::memset(CarsInCopPath, 0, sizeof CarsInCopPath);
    ShowCopRoutes = 0;
    CopOpenCount = CopPathLength = KeptNodeCount = CarsInCopPathCount = 0;
    CopGridCentre = {0, 0};
}

// Has to run after ResetCopPathfinder, which zeroes these offsets; with zeros each neighbour would
// map back onto the current cell. Direction 0 gives -55 - 1 = -56, direction 5 gives +55.
void InitCopPathfinder() {
    for (int d = 0; d < 8; d++) CopNeighbourOffsets[d] = NeighbourDz[d] * COP_GRID_SIDE + NeighbourDx[d];
}

// Columns grow with x, but rows grow as z falls. The half cell added before dividing puts cell
// centres at whole multiples of the cell size from the map edge: x = -RoadHalfWidth gives 750 /
// 1500 = 0, and 750 units further east gives column 1.
COP_GRID_CELL GetCopGridCell(int32_t x, int32_t z) {
    return {int32_t((int64_t(x) + RoadHalfWidth + HALF_CELL) / ROAD_CELL_SIZE),
            int32_t((int64_t(RoadHalfDepth) - z + HALF_CELL) / ROAD_CELL_SIZE)};
}

// The raw value of a road cell before cars are marked; a cell off the grid reads as one
// without data, which no cop drives into.
static int32_t ReadRawCell(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= RoadGridWidth || row >= RoadGridHeight) return OFF_GRID_RAW;
    const uint32_t info = GetCellInfoAtCell(column, row);
    // Packs the four-bit class above the cheap-road bit, giving 0 to 31: class 15 with the low bit
    // set is 31, which the cost table blocks, and class 0 with it set is 1, the cheapest step.
    return int32_t(((info >> 26) & 15) * 2 + (info & 1));
}

static bool IsCellBlocked(const int32_t position[3]) {
    const COP_GRID_CELL cell = GetCopGridCell(position[0], position[2]);
    return CopCostTable[ReadRawCell(cell.column, cell.row)] == COP_COST_BLOCKED;
}

int32_t GetLegLength(int32_t dx, int32_t dz) {
    const int64_t a = std::llabs(dx), b = std::llabs(dz);
    return int32_t(a > b ? a + b * 13 / 32 : b + a * 13 / 32);
}

// ---- The target and the window ----

int TryInterceptRoute(COP_STATE* cop) {
    // Cleared first, so that each early return leaves an ordinary chase and the target
    // SetCopTarget has already stored.
    cop->intercepting = 0;
    if (InterceptJunction < 0 || InterceptJunction >= JunctionCount) return 0;
    const JUNCTION_POSITION& junction = JunctionPositions[InterceptJunction];
    const int32_t jx = junction.x, jz = -junction.negatedZ;
    const CAR_STATE& player = Cars[PLAYER_CAR];
    // Fewer than half of all live cops may be on their way to it already.
    int32_t live = 0, intercepting = 0;
    for (const COP_STATE& other : CopSlots) {
        if (!other.inUse || other.wrecked) continue;
        live++;
        if (&other != cop) intercepting += other.intercepting ? 1 : 0;
    }
    // The cop has to be near the junction while the player is still far from the cop; otherwise it
    // goes for the player directly.
    if (OctagonalDistance(cop->x - jx, cop->z - jz) >= INTERCEPT_COP_REACH) return 0;
    if (OctagonalDistance(player.position[0] - cop->x, player.position[2] - cop->z) <= INTERCEPT_PLAYER_AWAY) return 0;
    // With four live cops the limit is 2, so one other may already be intercepting; with a single
    // live cop the limit is 0 and it does not intercept.
    if (intercepting >= live >> 1) return 0;
    cop->targetX = jx;
    cop->targetZ = jz;
    cop->intercepting = 1;
    return 1;
}

// On patrol the cop takes the player's position and leaves the shared target alone. Otherwise it
// follows CopTargetPosition, which the cops have in common and which stays at the last usable
// place once the pursuit is over.
void SetCopTarget(COP_STATE* cop, int32_t* columnOffset, int32_t* rowOffset, int patrol) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    if (patrol) {
        cop->targetX = player.position[0];
        cop->targetZ = player.position[2];
    } else {
        cop->targetX = CopTargetPosition[0];
        cop->targetZ = CopTargetPosition[1];
        // A player standing on an impassable cell does not move the shared target, because a
        // blocked centre makes UpdateCopRoute give up. The very first target is taken even so, as
        // there is no earlier one to fall back on.
        if (PursuitState != 0 && (!CopTargetKnown || !IsCellBlocked(player.position))) {
            cop->targetX = CopTargetPosition[0] = player.position[0];
            cop->targetZ = CopTargetPosition[1] = player.position[2];
            CopTargetKnown = 1;
        }
        // Runs after the chase target is stored, because on success it replaces that target for
        // this cop alone and leaves CopTargetPosition as it is.
        TryInterceptRoute(cop);
    }
    const COP_GRID_CELL target = GetCopGridCell(cop->targetX, cop->targetZ);
    const COP_GRID_CELL own = GetCopGridCell(cop->x, cop->z);
    cop->targetColumn = target.column;
    cop->targetRow = target.row;
    // Must be set before BuildCopGrid, since MarkCarInCopGrid works out the window's world edges
    // from it.
    CopGridCentre = target;
    *columnOffset = target.column - own.column;
    *rowOffset = target.row - own.row;
    BuildCopGrid(target.column, target.row, cop);
}

void BuildCopGrid(int32_t targetColumn, int32_t targetRow, COP_STATE* cop) {
    for (int32_t r = 0; r < COP_GRID_SIDE; r++)
        for (int32_t c = 0; c < COP_GRID_SIDE; c++)
            CopRawGrid[r * COP_GRID_SIDE + c] = ReadRawCell(targetColumn - COP_GRID_HALF + c, targetRow - COP_GRID_HALF + r);
    // Cars are added to the raw values before the other two grids are derived from them; marked
    // later, they would change neither costs nor walls. The list of cars comes from
    // ListCarsInCopPath, so that has to run first for the same cop.
    MarkCarsInCopGrid(cop);
    for (int i = 0; i < COP_GRID_CELLS; i++) {
        // The car quarters occupy the same bits as the cell class, so a cell that a car partly
        // covers also counts as a wall for diagonal steps.
        CopWallGrid[i] = CopRawGrid[i] & COP_RAW_WALLS;
        // One covered quarter of a plain cell gives 32 + 2 = 34 and cost 9. All four give 32 + 30
        // = 62, which the table blocks, so a car that fills a cell closes it.
        CopCostGrid[i] = CopCostTable[CopRawGrid[i] & 63];
    }
}

// ---- Cars in the way ----

static int32_t GetCopSlotOfCar(int32_t slot) { return CopTraffic.GetCopSlotNumber(slot); }

// Slot n drives Cars[n + 1]. Ordinary traffic and wrecked cops count as in the way anywhere within
// reach, even behind; a working cop counts just when it is ahead and the two cars, driven on in a
// straight line, come close to each other.
int IsCarInCopPath(const COP_STATE* cop, int32_t slot) {
    const CAR_STATE& car = Cars[slot + 1];
    const int32_t dx = car.position[0] - cop->x, dz = car.position[2] - cop->z;
    const int32_t distance = OctagonalDistance(dx, dz);
    if (distance >= PATH_CAR_REACH) return 0;
    const int32_t number = GetCopSlotOfCar(slot);
    if (number < 1 || number > COP_SLOT_COUNT || CopSlots[number - 1].wrecked) return 1;
    const int32_t bearing = ArcTan2(dx, dz);
    // Wraps the difference into -2048..2047, so that angles on both sides of zero compare
    // properly: bearing 100 against heading 4000 gives 196, not -3900.
    const int32_t off = ((bearing - cop->heading + 2048) & ANGLE_MASK) - 2048;
    if (off <= -QUARTER_TURN || off >= QUARTER_TURN) return 0;
    // Both cars driven on along their headings; a stopped cop looks the full twenty steps.
    const int32_t ownSpeed = cop->speed;
    // Distance 600 at speed 200 gives 3 steps of one tick each. Distance 6000 gives 30, capped to
    // 20, and each of those steps covers four ticks. The test for a positive speed also keeps a
    // stopped cop from dividing by zero.
    int32_t steps = ownSpeed > 0 ? distance / ownSpeed : PATH_CAR_STEPS;
    if (steps > PATH_CAR_STEPS) steps = PATH_CAR_STEPS;
    const int32_t ticks = steps > 3 ? 4 : 1;
    int64_t ax = cop->x, az = cop->z, bx = car.position[0], bz = car.position[2];
    const int64_t avx = int64_t(ownSpeed) * ticks * FixedSine(cop->heading) >> 12;
    const int64_t avz = int64_t(ownSpeed) * ticks * FixedCosine(cop->heading) >> 12;
    const int64_t bvx = int64_t(car.speed) * ticks * FixedSine(car.heading) >> 12;
    const int64_t bvz = int64_t(car.speed) * ticks * FixedCosine(car.heading) >> 12;
    // Step 0 tests the cars where they stand now, so a pair that is already too close is caught
    // even when steps is 0.
    for (int32_t step = 0; step <= steps; step++) {
        if (OctagonalDistance(int32_t(bx - ax), int32_t(bz - az)) < PATH_CAR_MISS) return 1;
        ax += avx, az += avz, bx += bvx, bz += bvz;
    }
    return 0;
}

int ListCarsInCopPath(COP_STATE* cop) {
    CarsInCopPathCount = 0;
    // A car's id is its slot plus one, and the cop must not find itself in its own way. Without a
    // car, -1 matches no slot.
    const int32_t own = cop->car ? cop->car->id - 1 : -1;
    for (int32_t slot = 0; slot < COP_PATH_CARS; slot++) {
        // Control state 0 skips the slot; the default traffic link also answers 0 for a slot past
        // the end of the traffic table, so the loop may run over all 64 numbers.
        if (slot == own || CopTraffic.GetControlState(slot) == 0) continue;
        if (!IsCarInCopPath(cop, slot)) continue;
        CarsInCopPath[CarsInCopPathCount++] = slot;
    }
    return CarsInCopPathCount > 0 ? 1 : 0;
}

// Sutherland-Hodgman against one side: keep where sign * (coordinate - edge) >= 0.
static int ClipPolygonSide(const int64_t (*in)[2], int count, int64_t (*out)[2], int axis, int64_t edge, int sign) {
    int written = 0;
    for (int i = 0; i < count; i++) {
        const int64_t* a = in[i];
        const int64_t* b = in[(i + 1) % count];
        const bool aIn = sign * (a[axis] - edge) >= 0, bIn = sign * (b[axis] - edge) >= 0;
        if (aIn) {
            out[written][0] = a[0];
            out[written][1] = a[1];
            written++;
        }
        // The edge from a to b crosses the side, so their coordinates on this axis differ and the
        // division is sound. From (0, 0) to (100, 40) with the side at 25, the new point is (25,
        // 10).
        if (aIn != bIn) {
            const int other = 1 - axis;
            out[written][axis] = edge;
            out[written][other] = a[other] + (b[other] - a[other]) * (edge - a[axis]) / (b[axis] - a[axis]);
            written++;
        }
    }
    return written;
}

// Clips against the west, east, south and north sides in turn, swapping the two buffers, so the
// result ends in first. A convex four-corner shape gains at most one corner per side, eight in
// all, which fits in 16. If nothing is left, count is 0 and so is the area.
int64_t CarCellOverlapArea(const int32_t polygon[4][2], int32_t x0, int32_t z0) {
    int64_t first[16][2], second[16][2];
    for (int i = 0; i < 4; i++) first[i][0] = polygon[i][0], first[i][1] = polygon[i][1];
    int count = ClipPolygonSide(first, 4, second, 0, x0, 1);
    count = ClipPolygonSide(second, count, first, 0, int64_t(x0) + HALF_CELL, -1);
    count = ClipPolygonSide(first, count, second, 1, z0, 1);
    count = ClipPolygonSide(second, count, first, 1, int64_t(z0) + HALF_CELL, -1);
    int64_t twice = 0;
    for (int i = 0; i < count; i++) {
        const int64_t* a = first[i];
        const int64_t* b = first[(i + 1) % count];
        // The shoelace sum, whose sign depends on the winding of the corners; hence the absolute
        // value below.
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return (twice < 0 ? -twice : twice) / 2;
}

static void BuildFootprint(const CAR_STATE& car, int32_t polygon[4][2]) {
    const int32_t s = FixedSine(car.heading), c = FixedCosine(car.heading);
    // The front reaches further at speed, so that the search avoids where the car is about to be:
    // at speed 100 it lies 450 + 2000 = 2450 units ahead.
    const int32_t front = FOOTPRINT_FRONT + FOOTPRINT_PER_SPEED * car.speed;
    const int32_t along[4] = {-FOOTPRINT_BACK, front, front, -FOOTPRINT_BACK};
    const int32_t across[4] = {-FOOTPRINT_HALF_WIDTH, -FOOTPRINT_HALF_WIDTH, FOOTPRINT_HALF_WIDTH, FOOTPRINT_HALF_WIDTH};
    for (int i = 0; i < 4; i++) {
        // Forward (sin, cos), right (cos, -sin).
        polygon[i][0] = car.position[0] + int32_t((int64_t(along[i]) * s + int64_t(across[i]) * c) >> 12);
        polygon[i][1] = car.position[2] + int32_t((int64_t(along[i]) * c - int64_t(across[i]) * s) >> 12);
    }
}

// Rounds down where plain division rounds toward zero: -1 over 750 gives -1, not 0. A point just
// outside the window must not land in its first half-cell.
static int32_t FloorDivide(int64_t a, int32_t b) { return int32_t(a >= 0 ? a / b : -((-a + b - 1) / b)); }

static void MarkCarInCopGrid(const CAR_STATE& car) {
    int32_t polygon[4][2];
    BuildFootprint(car, polygon);
    // The window's west edge and north edge in world units; half-cells count east and south.
    const int64_t west = int64_t(CopGridCentre.column - COP_GRID_HALF) * ROAD_CELL_SIZE - RoadHalfWidth - HALF_CELL;
    const int64_t north = int64_t(RoadHalfDepth) - int64_t(CopGridCentre.row - COP_GRID_HALF) * ROAD_CELL_SIZE + HALF_CELL;
    int32_t minX = polygon[0][0], maxX = minX, minZ = polygon[0][1], maxZ = minZ;
    for (const auto& p : polygon) {
        minX = p[0] < minX ? p[0] : minX, maxX = p[0] > maxX ? p[0] : maxX;
        minZ = p[1] < minZ ? p[1] : minZ, maxZ = p[1] > maxZ ? p[1] : maxZ;
    }
    constexpr int32_t halves = 2 * COP_GRID_SIDE;
    // The bounding box picks the candidate half-cells, with one extra on the low side, and the
    // clamps keep them inside the grid. A car wholly outside the window leaves an empty range. The
    // exact overlap is tested for each candidate below.
    const int32_t c0 = std::max(FloorDivide(minX - west, HALF_CELL) - 1, 0);
    const int32_t c1 = std::min(FloorDivide(maxX - west, HALF_CELL), halves - 1);
    const int32_t r0 = std::max(FloorDivide(north - maxZ, HALF_CELL) - 1, 0);
    const int32_t r1 = std::min(FloorDivide(north - minZ, HALF_CELL), halves - 1);
    static constexpr int32_t QuarterBits[2][2] = {{COP_QUARTER_NEAR_LEFT, COP_QUARTER_NEAR_RIGHT},
                                                  {COP_QUARTER_FAR_LEFT, COP_QUARTER_FAR_RIGHT}};
    for (int32_t hr = r0; hr <= r1; hr++) {
        for (int32_t hc = c0; hc <= c1; hc++) {
            const int32_t x0 = int32_t(west + int64_t(hc) * HALF_CELL);
            const int32_t z0 = int32_t(north - int64_t(hr + 1) * HALF_CELL);
            if (CarCellOverlapArea(polygon, x0, z0) <= CAR_AREA_MIN) continue;
            // Two half-cells per side make a cell, and the low bits pick the quarter, near being
            // the north half and left the west. Half-row 5 and half-column 8 mark row 2, column 4
            // with the far left quarter.
            CopRawGrid[(hr / 2) * COP_GRID_SIDE + hc / 2] |= COP_RAW_CAR | QuarterBits[hr & 1][hc & 1];
        }
    }
}

// Works from the list ListCarsInCopPath last filled, not from its argument, so both must be called
// for the same cop.
void MarkCarsInCopGrid(COP_STATE*) {
    for (int32_t i = 0; i < CarsInCopPathCount; i++) MarkCarInCopGrid(Cars[CarsInCopPath[i] + 1]);
}

// ---- The search ----

static bool PushOpen(int32_t f, int32_t cell) {
    if (CopOpenCount >= COP_OPEN_LIMIT) return false;
    int32_t at = ++CopOpenCount;
    while (at > 1 && CopOpenHeap[at / 2].f > f) {
        CopOpenHeap[at] = CopOpenHeap[at / 2];
        at /= 2;
    }
    CopOpenHeap[at] = {f, cell};
    return true;
}

// The caller must check that the heap is not empty. The last entry sinks from the root until
// neither child is smaller; when it was the only entry, the loop does not run.
static COP_OPEN_ENTRY PopOpen() {
    const COP_OPEN_ENTRY top = CopOpenHeap[1];
    const COP_OPEN_ENTRY last = CopOpenHeap[CopOpenCount--];
    int32_t at = 1;
    while (2 * at <= CopOpenCount) {
        int32_t child = 2 * at;
        if (child < CopOpenCount && CopOpenHeap[child + 1].f < CopOpenHeap[child].f) child++;
        if (CopOpenHeap[child].f >= last.f) break;
        CopOpenHeap[at] = CopOpenHeap[child];
        at = child;
    }
    CopOpenHeap[at] = last;
    return top;
}

// Two per cell of distance to the centre, which is (0, 0). This does not exceed the real cost: the
// cheapest straight step costs 3 and lowers it by 2 at most, the cheapest diagonal costs 5 and
// lowers it by 4 at most.
static int32_t GetHeuristic(int32_t x, int32_t z) { return (std::abs(x) + std::abs(z)) * 2; }
static int32_t GetCellAt(int32_t x, int32_t z) { return (z + COP_GRID_HALF) * COP_GRID_SIDE + x + COP_GRID_HALF; }

// Saves the part of the old route that stays before ExtractCopRoute overwrites the cop's records.
// The copied links are stale and are rebuilt there. KeptNodeCount shrinks if the list ends early.
static void CopyKeptNodes(COP_STATE* cop) {
    COP_ROUTE_NODE* node = &cop->nodes[0];
    for (int32_t i = 0; i < cop->routePosition && node; i++) node = node->next;
    int32_t kept = 0;
    for (; node && kept < KeptNodeCount; node = node->next) CopKeptNodes[kept++] = *node;
    KeptNodeCount = kept;
}

// Expands one neighbour of the current node; false when the open list is full.
static bool TryNeighbour(const COP_SEARCH_NODE& current, int32_t currentCell, int direction, int32_t id) {
    const int32_t x = current.x + NeighbourDx[direction], z = current.z + NeighbourDz[direction];
    // A rejected neighbour still returns true, because false is kept for the full open list, which
    // stops the search.
    if (x < -SEARCH_REACH || x > SEARCH_REACH || z < -SEARCH_REACH || z > SEARCH_REACH) return true;
    const int32_t cell = currentCell + CopNeighbourOffsets[direction];
    if (CopCostGrid[cell] >= COP_COST_BLOCKED) return true;
    int32_t g = current.g + CopCostGrid[cell];
    if ((direction & 1) == 0) {
        // A diagonal is refused when both cells beside it are walls. With one wall it is allowed,
        // and GetCornerOffset later bends the leg round it.
        if (CopWallGrid[GetCellAt(x, current.z)] != 0 && CopWallGrid[GetCellAt(current.x, z)] != 0) return true;
        // On plain road a diagonal costs 7 + 2 = 9 against 14 for two straight steps, so it stays
        // attractive but is not free.
        g += DIAGONAL_EXTRA;
    }
    COP_SEARCH_NODE& node = CopSearchNodes[cell];
    const bool open = node.openStamp == id, closed = node.closedStamp == id;
    // An open node takes an equal path as well; a closed one only a shorter one, which the
    // heuristic never lets happen, so no node is expanded twice.
    if ((open && g > node.g) || (closed && g >= node.g)) return true;
    node.parent = currentCell;
    node.g = g;
    node.x = x;
    node.z = z;
    node.h = GetHeuristic(x, z);
    node.f = g + node.h;
    // Any value other than id reads as not closed in this search.
    node.closedStamp = id - 16;
    // An open node keeps its place in the heap under its old f; just the node's own record gets
    // the better path.
    if (open) return true;
    node.openStamp = id;
    return PushOpen(node.f, cell);
}

int FindCopPath(COP_STATE* cop, int32_t startX, int32_t startZ, int32_t startCell) {
    if (cop->routeValid) CopyKeptNodes(cop);
    else KeptNodeCount = 0;
    // Different for each cop on the same tick and for successive ticks, so stamps left by earlier
    // searches do not match and the node array needs no clearing. Tick 10 and index 3 give 323.
    const int32_t id = int32_t(TickCounter * 32u + uint32_t(cop->index));
    COP_SEARCH_NODE& start = CopSearchNodes[startCell];
    // Parent -1 ends the backward walk in ExtractCopRoute. The cost of the start cell is not
    // tested, so a cop can plan its way out of a blocked cell.
    start = {0, GetHeuristic(startX, startZ), GetHeuristic(startX, startZ), -1, startX, startZ, id - 16, id};
    CopOpenCount = 0;
    PushOpen(start.f, startCell);
    while (CopOpenCount > 0) {
        const int32_t cell = PopOpen().cell;
        COP_SEARCH_NODE& current = CopSearchNodes[cell];
        if (current.closedStamp == id) continue;  // an older entry of a node already expanded
        // Tested when the centre is taken from the heap rather than when it is first reached, so a
        // better parent found in between is used.
        if (cell == COP_GRID_CENTRE) return ExtractCopRoute(cop);
        for (int direction = 7; direction >= 0; direction--)
            if (!TryNeighbour(current, cell, direction, id)) return 0;
        current.closedStamp = id;
        current.openStamp = id - 16;
    }
    return 0;
}

// ---- Waypoints ----

static void RemoveRouteNode(COP_ROUTE_NODE* node) {
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    node->next = node->previous = nullptr;
    CopPathLength--;
}

// Rounds to the nearest multiple of the cell size, alike on both sides of zero: -800 becomes -1500
// and -700 becomes 0.
static int32_t RoundToCell(int32_t v) {
    const int64_t cells = v >= 0 ? (int64_t(v) + HALF_CELL) / ROAD_CELL_SIZE : -((-int64_t(v) + HALF_CELL) / ROAD_CELL_SIZE);
    return int32_t(cells * ROAD_CELL_SIZE);
}

// Codes run 0 south, 1 south-west, 2 west, 3 north-west, 4 north, 5 north-east, 6 east, 7
// south-east. Here the odd codes are diagonal, the reverse of the search directions. Both nodes
// must be in the same units.
static uint8_t GetDirectionCode(const COP_ROUTE_NODE& node, const COP_ROUTE_NODE& next) {
    const int32_t a = node.x - next.x, b = next.z - node.z;
    if (b < 0) return a < 0 ? 7 : a == 0 ? 0 : 1;
    if (b == 0) return a < 0 ? 6 : 2;
    return a < 0 ? 5 : a == 0 ? 4 : 3;
}

static bool IsWallAt(int32_t cell) { return cell >= 0 && cell < COP_GRID_CELLS && CopWallGrid[cell] != 0; }

// The offset of a corner node that rounds a diagonal leg past a wall, or false for none.
static bool GetCornerOffset(uint8_t code, int32_t cell, int32_t* dx, int32_t* dz) {
    struct CORNER_RULE {
        int32_t firstCell, firstX, firstZ, secondCell, secondX, secondZ;
    };
    static constexpr CORNER_RULE Rules[4] = {
        {+COP_GRID_SIDE, -1125, -375, -1, -375, -1125},  // code 1
        {-COP_GRID_SIDE, -1125, +375, -1, -375, +1125},  // code 3
        {-COP_GRID_SIDE, +1125, +375, +1, +375, +1125},  // code 5
        {+COP_GRID_SIDE, +1125, -375, +1, +375, -1125},  // code 7
    };
    // Needs an odd code, which halves to 0..3. For code 1 with a wall to the south, the corner
    // lies 1125 west and 375 south, so the car goes well west before it turns.
    const CORNER_RULE& rule = Rules[code >> 1];
    if (IsWallAt(cell + rule.firstCell)) *dx = rule.firstX, *dz = rule.firstZ;
    else if (IsWallAt(cell + rule.secondCell)) *dx = rule.secondX, *dz = rule.secondZ;
    else return false;
    return true;
}

static void ConvertRouteNodes(COP_STATE* cop, COP_ROUTE_NODE* first, int32_t* freeRecord) {
    const int32_t ox = RoundToCell(cop->targetX), oz = RoundToCell(cop->targetZ);
    for (COP_ROUTE_NODE* n = first; n; n = n->next) {
        if (n->corner) continue;
        // Has to come before this node is scaled: here both it and its successor are still in cell
        // units.
        if (n->next) n->direction = GetDirectionCode(*n, *n->next);
        n->x = n->x * ROAD_CELL_SIZE + ox;
        n->z = n->z * ROAD_CELL_SIZE + oz;
        int32_t dx, dz;
        // A node in a cell with a car gets no corner; OffsetPastCars may shift it sideways
        // instead.
        if (!n->next || n->cost == 9 || (n->direction & 1) == 0) continue;
        if (!GetCornerOffset(n->direction, n->cellIndex, &dx, &dz)) continue;
        if (*freeRecord >= COP_ROUTE_NODES) continue;  // no record left: the leg stays unrounded
        COP_ROUTE_NODE* corner = &cop->nodes[(*freeRecord)++];
        *corner = *n;
        corner->x += dx;
        corner->z += dz;
        corner->corner = 1;
        corner->kept = 0;
        corner->cost = 0;
        corner->previous = n;
        // The old successor must be relinked before n->next is replaced in the next line, or it
        // could no longer be reached from n.
        n->next->previous = corner;
        n->next = corner;
        CopPathLength++;
        n = corner;
    }
}

// Drops nodes the cop need not drive through. The first record of the route survives because a
// node without a predecessor is skipped, and the last because its direction 0xff matches no other
// node. Both matter: GetRouteNode starts at record 0, and the route must end at the target.
static void ThinRouteNodes(COP_ROUTE_NODE* first) {
    COP_ROUTE_NODE* n = first;
    while (n) {
        COP_ROUTE_NODE* m = n->next;
        if (!n->previous || n->previous->corner || !m) {
            n = m;
            continue;
        }
        // The node right before a corner goes, so the leg runs straight from its predecessor to
        // the corner.
        if (m->corner) {
            RemoveRouteNode(n);
            n = m;
            continue;
        }
        if (COP_ROUTE_NODE* q = m->next) {
            // A straight and a diagonal leg meet here. With directions 0, 1, 0 both following
            // nodes go, and a single slanted leg replaces the small sidestep.
            if (!n->corner && ((n->direction & 1) != (m->direction & 1))) {
                RemoveRouteNode(m);
                if (!q->corner && q->direction == n->direction) RemoveRouteNode(q);
            } else if (n->corner && (!q->corner || q->direction == n->direction)) {
                RemoveRouteNode(m);
            }
        }
        n = n->next;
    }
}

static void OffsetPastCars(COP_ROUTE_NODE* first) {
    for (COP_ROUTE_NODE* n = first; n; n = n->next) {
        if (n->cost != 9 || !n->previous) continue;
        const int32_t raw = CopRawGrid[n->cellIndex];
        const uint8_t code = n->previous->direction;
        // Heading north or south, the cop passes on the east if a west quarter is taken, otherwise
        // on the west. Raw 0x22, the near left quarter, moves the node 375 east.
        if (code == 0 || code == 4) n->x += raw & (COP_QUARTER_NEAR_LEFT | COP_QUARTER_FAR_LEFT) ? QUARTER_CELL : -QUARTER_CELL;
        else if (code == 2 || code == 6)
            n->z += raw & (COP_QUARTER_NEAR_LEFT | COP_QUARTER_NEAR_RIGHT) ? -QUARTER_CELL : QUARTER_CELL;
    }
}

static int32_t GetTurn(int32_t a, int32_t b) {
    const int32_t turn = ((b - a + 2048) & ANGLE_MASK) - 2048;
    return turn < 0 ? -turn : turn;
}

// Leg headings; false when the route bends a quarter turn or more anywhere.
static bool FinishRouteHeadings(COP_STATE* cop) {
    int32_t count = 0;
    for (COP_ROUTE_NODE* n = &cop->nodes[0]; n; n = n->next) {
        count++;
        while (n->next && n->next->x == n->x && n->next->z == n->z) RemoveRouteNode(n->next);
        // The last node gets -1, which also ends the turn check below and keeps RouteStraight at 0
        // near the end of the route.
        n->heading = n->next ? int16_t(ArcTan2(n->next->x - n->x, n->next->z - n->z) & ANGLE_MASK) : int16_t(-1);
        if (!n->next) n->direction = 0xff;
    }
    CopPathLength = count;
    if (CopPathLength <= 0) return false;
    // Covers the kept nodes too, so a new path that doubles back on the old start is refused and
    // the cop is left without a route.
    for (COP_ROUTE_NODE* n = &cop->nodes[0]; n->next && n->next->heading >= 0; n = n->next)
        if (GetTurn(n->heading, n->next->heading) >= QUARTER_TURN) return false;
    return true;
}

int ExtractCopRoute(COP_STATE* cop) {
    int32_t cells = 0;
    for (int32_t cell = COP_GRID_CENTRE; cell >= 0; cell = CopSearchNodes[cell].parent) {
        cells++;
        // More steps than cells would mean the parents form a loop.
        if (cells > COP_GRID_CELLS) return 0;
    }
    const int32_t kept = KeptNodeCount;
    if (kept + cells > COP_ROUTE_NODES) return 0;  // longer than a route can hold
    CopPathLength = cells;
    // The parents lead from the target back to the start, so the records are filled from the end.
    // With 2 kept nodes and 5 cells, the target goes into record 6 and the start into record 2.
    int32_t at = kept + cells - 1;
    for (int32_t cell = COP_GRID_CENTRE; cell >= 0; cell = CopSearchNodes[cell].parent, at--) {
        COP_ROUTE_NODE& node = cop->nodes[at];
        node = {};
        node.x = CopSearchNodes[cell].x;
        // Search rows grow southward while world z grows northward.
        node.z = -CopSearchNodes[cell].z;
        node.cellIndex = cell;
        node.cost = int16_t(CopCostGrid[cell]);
        node.direction = 0xff;
        node.heading = -1;
    }
    for (int32_t i = 0; i < kept; i++) {
        cop->nodes[i] = CopKeptNodes[i];
        cop->nodes[i].kept = 1;
    }
    const int32_t total = kept + cells;
    for (int32_t i = 0; i < total; i++) {
        cop->nodes[i].previous = i > 0 ? &cop->nodes[i - 1] : nullptr;
        cop->nodes[i].next = i + 1 < total ? &cop->nodes[i + 1] : nullptr;
    }
    CopPathLength += kept;
    // The kept nodes are already in world units, so conversion, thinning and shifting begin after
    // them. Thinning needs the direction codes from the conversion, and the headings come last
    // because the earlier steps move and remove nodes.
    COP_ROUTE_NODE* first = &cop->nodes[kept];
    int32_t freeRecord = total;
    ConvertRouteNodes(cop, first, &freeRecord);
    ThinRouteNodes(first);
    OffsetPastCars(first);
    return FinishRouteHeadings(cop) ? 1 : 0;
}

// ---- Planning on the cop's tick ----

static COP_ROUTE_NODE* GetRouteNode(COP_STATE* cop, int32_t position) {
    COP_ROUTE_NODE* node = &cop->nodes[0];
    for (int32_t i = 0; i < position && node; i++) node = node->next;
    return node;
}

static bool ShouldReplan(const COP_STATE* cop, bool carInPath) {
    if (!cop->routeValid) return true;
    // routeMark equals routePosition right after a plan, so this waits until the cop has passed a
    // node; a car in the way then lets it replan even below position 2.
    const bool movedOn = cop->routePosition != cop->routeMark && (cop->routePosition >= 2 || carInPath);
    if (movedOn) return true;
    const CAR_STATE& player = Cars[PLAYER_CAR];
    // An intercepting cop aims away from the player on purpose, so the gap to the player says
    // nothing about its target.
    return !cop->intercepting &&
           OctagonalDistance(cop->targetX - player.position[0], cop->targetZ - player.position[2]) > FRESH_TARGET_SLACK;
}

// The start of the route that stays: up to the second node that is not a corner, and the
// corners right after it.
static void KeepRoutePrefix(COP_STATE* cop) {
    KeptNodeCount = 0;
    if (!cop->routeValid) return;
    // Too close to the end to keep anything: the route is dropped and the new search starts from
    // the cop's own cell.
    if (cop->routePosition > cop->routeNodeCount - 2) {
        cop->routeValid = 0;
        return;
    }
    // Steps back one node so that the kept part begins before the leg the cop is driving.
    cop->routePosition = cop->routePosition > 0 ? cop->routePosition - 1 : 0;
    int32_t kept = 0, plain = 0;
    for (COP_ROUTE_NODE* node = GetRouteNode(cop, cop->routePosition); node; node = node->next) {
        if (plain == 2 && !node->corner) break;
        kept++;
        plain += node->corner ? 0 : 1;
    }
    if (kept > COP_KEPT_LIMIT) kept = COP_KEPT_LIMIT;
    // At least one node must follow the kept ones, because the new search starts there. With
    // position 2 and nodes plain, corner, plain, corner, plain, four are kept and the search
    // starts at node 6.
    if (cop->routeNodeCount - cop->routePosition <= kept) {
        cop->routeValid = 0;
        return;
    }
    KeptNodeCount = kept;
}

void UpdateCopRoute(COP_STATE* cop) {
    // Has to come first, as it also fills the list of cars that SetCopTarget marks in the window.
    const bool carInPath = ListCarsInCopPath(cop) != 0;
    if (!ShouldReplan(cop, carInPath)) return;
    int32_t columnOffset, rowOffset;
    SetCopTarget(cop, &columnOffset, &rowOffset, 0);
    // No path can end in a blocked centre, so the cop keeps the route it has.
    if (CopCostGrid[COP_GRID_CENTRE] >= COP_COST_BLOCKED) return;
    KeepRoutePrefix(cop);
    // The cop's cell relative to the target: column 90 against target column 100 gives -10.
    int32_t startX = -columnOffset, startZ = -rowOffset;
    if (cop->routeValid) {
        const COP_ROUTE_NODE* start = GetRouteNode(cop, cop->routePosition + KeptNodeCount);
        // The old index is moved from the old window into the new one by the difference of their
        // centres. Column 27 with centres 100 and 103 becomes 24, so startX is -3.
        const int32_t column = start->cellIndex % COP_GRID_SIDE + cop->routeOriginColumn - CopGridCentre.column;
        const int32_t row = start->cellIndex / COP_GRID_SIDE + cop->routeOriginRow - CopGridCentre.row;
        startX = column - COP_GRID_HALF;
        startZ = row - COP_GRID_HALF;
    }
    // A start more than 27 cells away on either axis has no cell in the window, and the route
    // becomes invalid.
    const bool inside = std::abs(startX) <= COP_GRID_HALF && std::abs(startZ) <= COP_GRID_HALF;
    if (inside && FindCopPath(cop, startX, startZ, GetCellAt(startX, startZ)) == 1 && CopPathLength > 1) {
        cop->routeAge = ROUTE_AGE;
        cop->routePosition = 1;
        cop->routeMark = 1;
        cop->routeNodeCount = CopPathLength;
        cop->routeValid = 1;
    } else {
        cop->routeValid = 0;
    }
    // Stored after the old origin has been used above, for the next replan.
    cop->routeOriginColumn = CopGridCentre.column;
    cop->routeOriginRow = CopGridCentre.row;
}

// ---- Following a route ----

int32_t FindRouteSegment(COP_STATE* cop) {
    COP_ROUTE_NODE* node = GetRouteNode(cop, cop->routePosition);
    while (node && node->next) {
        const int32_t lx = node->next->x - node->x, lz = node->next->z - node->z;
        const int32_t length = GetLegLength(lx, lz);
        if (length > 0) {
            const int64_t along = (int64_t(cop->x) - node->x) * lx + (int64_t(cop->z) - node->z) * lz;
            const int32_t t = int32_t(along / length);
            if (t < length) {
                cop->currentNode = node;
                return t;
            }
        }
        // With 6 nodes the position can reach 4, the start of the last leg; beyond that leg the
        // route is invalid and gets replanned.
        if (cop->routePosition > cop->routeNodeCount - 3) break;
        cop->routePosition++;
        node = node->next;
    }
    cop->routeValid = 0;
    return 0;
}

void PointAlongRoute(COP_STATE* cop, int32_t distance, int32_t point[3]) {
    COP_ROUTE_NODE* node = cop->currentNode;
    if (!node) {
        cop->routeValid = 0;
        point[0] = cop->x, point[1] = 0, point[2] = cop->z;
        return;
    }
    while (node->next) {
        const int32_t lx = node->next->x - node->x, lz = node->next->z - node->z;
        const int32_t length = GetLegLength(lx, lz);
        // Uses up whole legs: 3500 over legs of 3000 and 1500 leaves 500, a third of the way along
        // the second.
        if (distance >= length) {
            distance -= length;
            node = node->next;
            continue;
        }
        const int64_t part = distance > 0 ? distance : 0;
        point[0] = node->x + int32_t(int64_t(lx) * part / length);
        point[1] = 0;
        point[2] = node->z + int32_t(int64_t(lz) * part / length);
        const COP_ROUTE_NODE* second = node->next;
        const COP_ROUTE_NODE* third = second->next;
        // Set when this leg and the next two share one heading.
        RouteStraight = third && second->heading == node->heading && third->heading == node->heading ? 1 : 0;
        return;
    }
    // Past the last node: on toward the aim point.
    const int32_t ax = CopAimPoint.x - node->x, az = CopAimPoint.z - node->z;
    const int32_t length = GetLegLength(ax, az);
    point[0] = node->x, point[1] = 0, point[2] = node->z;
    // The distance is not capped at the aim point, so the result can lie beyond it; with the aim
    // point on the node itself, the node is the answer.
    if (length > 0) {
        point[0] += int32_t(int64_t(ax) * distance / length);
        point[2] += int32_t(int64_t(az) * distance / length);
    }
    RouteStraight = 0;
}
