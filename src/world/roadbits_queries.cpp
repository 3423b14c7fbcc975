// What traffic and the police ask of the road grid: the junction ahead and the distances to a
// road's ends, the lane under a point, the next road across, the lanes of each road, and the
// traffic-light cycle.
#include <bit>
#include <cstdint>

#include "vehicles/cars.h"
#include "world/roadbits.h"

constexpr int32_t DISTANCE_UNKNOWN = 0x7fffffff;
constexpr uint16_t EXIT_CODE_LIGHTS = 4;
constexpr int32_t LIGHT_LONG_TICKS = 300;
constexpr int32_t LIGHT_SHORT_TICKS = 100;

static bool IsRoadNumber(int32_t road) { return road >= 0 && road < RoadCount; }
static bool IsJunctionNumber(int32_t junction) { return junction >= 0 && junction < JunctionCount; }

// Cell counts and distances of a damaged level can leave 32 bits; they stop at its ends.
static int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

static int32_t ToWorldUnits(int64_t cells) { return ClampToInt32(cells * ROAD_CELL_SIZE); }

// ---- Junctions and distances ---------------------------------------------------------------

// The end junction whose arm v is the road, else the other end; -1 when that is no junction.
static int32_t FindJunctionAhead(int32_t road, int v) {
    const int32_t a = Roads[road].junctions[0], b = Roads[road].junctions[1];
    if (IsJunctionNumber(a) && Junctions[a].arms[v].road == road) return a;
    return IsJunctionNumber(b) ? b : -1;
}

static int64_t GetAheadDistance(const ROAD_BOUNDS& bounds, int direction, int32_t x, int32_t z) {
    switch (direction) {
        case 0:
            return ROAD_CELL_HALF - int64_t(ROAD_CELL_SIZE) * bounds.z0 - z;
        case 1:
            return int64_t(ROAD_CELL_SIZE) * bounds.x1 + ROAD_CELL_HALF - x;
        case 2:
            return int64_t(ROAD_CELL_SIZE) * bounds.z1 + ROAD_CELL_HALF + z;
        default:
            return int64_t(x) + ROAD_CELL_HALF - int64_t(ROAD_CELL_SIZE) * bounds.x0;
    }
}

int GetJunctionDistances(int32_t x, int32_t z, uint8_t direction) {
    RoadQuery.junctionAhead = -1;
    RoadQuery.road = -1;
    RoadQuery.exitCode = 0;
    int32_t column, row;
    if (!GetRoadCell(x, z, &column, &row)) return -1;
    const uint16_t id = GetRoadIdAtCell(column, row);
    const uint32_t info = GetCellInfoAtCell(column, row);
    RoadQuery.aheadDistance = RoadQuery.behindDistance = DISTANCE_UNKNOWN;
    if (IsJunctionId(id)) {
        RoadQuery.junctionAhead = int16_t(id & ROAD_ID_JUNCTION_MASK);
        return 1;
    }
    if (!IsRoadNumber(id)) return -1;
    RoadQuery.patch = uint16_t((info >> CELL_INFO_PATCH_SHIFT) & 0xc3ff);
    RoadQuery.baseHeight = int16_t(info & CELL_INFO_HEIGHT_MASK);
    RoadQuery.road = int16_t(id);
    const int v = (direction + 2) & 3;
    const int32_t ahead = FindJunctionAhead(id, v);
    if (ahead >= 0) {
        const JUNCTION& junction = Junctions[ahead];
        RoadQuery.junctionAhead = int16_t(ahead);
        RoadQuery.exitCode = junction.lights ? EXIT_CODE_LIGHTS : junction.arms[v].exitCode;
    }
    const int64_t distance = GetAheadDistance(RoadBounds[id], direction & 3, x, z);
    RoadQuery.aheadDistance = ClampToInt32(distance);
    RoadQuery.behindDistance = ClampToInt32(int64_t(ROAD_CELL_SIZE) * Roads[id].length - distance);
    return 0;
}

// ---- Axes and lanes ------------------------------------------------------------------------

bool IsRoadOnMinorAxis(int road) {
    if (!IsRoadNumber(road)) return false;
    const int32_t junction = Roads[road].junctions[0];
    if (!IsJunctionNumber(junction)) return false;
    return Junctions[junction].arms[0].road != road && Junctions[junction].arms[2].road != road;
}

// 0 along z, 1 along x: the parity of the first arm of the road's first junction that is the
// road; 0 when none is.
static int GetRoadAxisFromArms(int32_t road) {
    const int32_t junction = Roads[road].junctions[0];
    if (!IsJunctionNumber(junction)) return 0;
    for (int arm = 0; arm < 4; arm++) {
        if (Junctions[junction].arms[arm].road == road) return arm & 1;
    }
    return 0;
}

static uint32_t GetLaneMask(const ROAD_INFO& road) { return (1u << road.laneCount) - 1; }

int GetLaneDirectionAt(float x, float z) {
    if (RoadCount == 0) return -1;
    int32_t column, row;
    if (!(x > float(INT32_MIN) && x < float(INT32_MAX) && z > float(INT32_MIN) && z < float(INT32_MAX))) return -1;
    if (!GetRoadCell(int32_t(x), int32_t(z), &column, &row)) return -1;
    const uint16_t road = GetRoadIdAtCell(column, row);
    if (!IsRoadNumber(road)) return -1;
    const int axis = GetRoadAxisFromArms(road);
    const ROAD_INFO& info = Roads[road];
    // Lanes count from the -x side (along z) or the +z side (along x): the cells left toward
    // +x (or -z) tell the lane. No walk needs to go past the lane count.
    int32_t cells = 0;
    while (cells <= info.laneCount) {
        const uint16_t id = axis == 0 ? GetRoadIdAtCell(column + cells, row) : GetRoadIdAtCell(column, row + cells);
        if (id != road) break;
        cells++;
    }
    const int32_t lane = info.laneCount - cells;
    if (lane < 0) return -1;
    const bool positive = (info.laneDirections >> lane) & 1;
    return positive ? axis : axis + 2;
}

int GetRoadLaneRect(int road, uint8_t direction) {
    if (!IsRoadNumber(road) || direction > 3) return 0;
    const ROAD_BOUNDS& bounds = RoadBounds[road];
    const bool alongZ = bounds.axis == ROAD_AXIS_Z;
    if (alongZ != ((direction & 1) == 0)) return 0;
    const ROAD_INFO& info = Roads[road];
    const int32_t ones = std::popcount(uint32_t(info.laneDirections) & GetLaneMask(info));
    const int32_t zeros = info.laneCount - ones;
    LaneRect = LANE_RECT{bounds.x0, bounds.z0, bounds.x1, bounds.z1};
    switch (direction) {
        case 0:
            LaneRect.x0 = ClampToInt32(int64_t(bounds.x0) + zeros);
            break;
        case 1:
            LaneRect.z0 = ClampToInt32(int64_t(bounds.z0) + zeros);
            break;
        case 2:
            LaneRect.x1 = ClampToInt32(int64_t(bounds.x1) - ones);
            break;
        default:
            LaneRect.z1 = ClampToInt32(int64_t(bounds.z1) - ones);
            break;
    }
    return 1;
}

// A centred cell's grid column and row: where the cell's centre falls on the grid.
static int32_t GridColumnOf(int32_t centred) {
    return ClampToInt32((int64_t(centred) * ROAD_CELL_SIZE + RoadHalfWidth + ROAD_CELL_HALF) / ROAD_CELL_SIZE);
}
static int32_t GridRowOf(int32_t centred) {
    return ClampToInt32((int64_t(RoadHalfDepth) + int64_t(centred) * ROAD_CELL_SIZE + ROAD_CELL_HALF) / ROAD_CELL_SIZE);
}

int GetRoadLaneGridRect(int road, uint8_t direction) {
    if (!GetRoadLaneRect(road, direction)) return 0;
    LaneRect = LANE_RECT{GridColumnOf(LaneRect.x0), GridRowOf(LaneRect.z0), GridColumnOf(LaneRect.x1),
                         GridRowOf(LaneRect.z1)};
    return 1;
}

// ---- Roads under cars and junction exits ---------------------------------------------------

uint8_t GetJunctionExit(int junction, int road) {
    if (!IsJunctionNumber(junction) || !IsRoadNumber(road)) return NO_JUNCTION_EXIT;
    for (uint8_t arm = 0; arm < 4; arm++)
        if (Junctions[junction].arms[arm].road == road) return arm;
    return NO_JUNCTION_EXIT;
}

int GetCarRoad(int car) {
    if (car < 0 || car >= CAR_COUNT) return -1;
    const CAR_STATE& state = Cars[car];
    const uint16_t id = GetRoadAtPosition(state.position[0], state.position[2]);
    if (IsJunctionId(id)) {
        const int32_t junction = id & ROAD_ID_JUNCTION_MASK;
        if (!IsJunctionNumber(junction)) return -1;
        const int facing = ((state.heading + 512) >> 10) & 3;
        return Junctions[junction].arms[facing].road;
    }
    return IsRoadNumberId(id) && IsRoadNumber(id) ? id : -1;
}

// ---- The next road across ------------------------------------------------------------------

static bool IsSearchResult(uint16_t id) { return IsRoadNumberId(id) && id < RoadCount; }

// The id two cells past the end of the start cell's run, stepping by (dc, dr). The grid's edge
// and the regions that are not resident read as no road, which ends every run.
static uint16_t FindPastRun(int32_t column, int32_t row, int32_t dc, int32_t dr) {
    const uint16_t start = GetRoadIdAtCell(column, row);
    while (GetRoadIdAtCell(column, row) == start) column += dc, row += dr;
    return GetRoadIdAtCell(column + dc, row + dr);
}

int FindRoadAlongAxis(int32_t x, int32_t z, int axis) {
    RoadSearchSide = 0xff;
    int32_t column, row;
    if (!GetRoadCell(x, z, &column, &row) || GetRoadIdAtCell(column, row) == ROAD_ID_NONE) return -1;
    const bool alongZ = axis & 1;
    // Toward -z (higher rows) or -x first: that side is 1.
    const uint16_t first = alongZ ? FindPastRun(column, row, 0, 1) : FindPastRun(column, row, -1, 0);
    if (IsSearchResult(first)) {
        RoadSearchSide = 1;
        return first;
    }
    const uint16_t second = alongZ ? FindPastRun(column, row, 0, -1) : FindPastRun(column, row, 1, 0);
    if (IsSearchResult(second)) {
        RoadSearchSide = 0;
        return second;
    }
    return -1;
}

// ---- Set-up for traffic --------------------------------------------------------------------

void ClassifyRoads() {
    for (int32_t i = 0; i < RoadCount; i++) {
        ROAD_INFO& road = Roads[i];
        const uint32_t mask = GetLaneMask(road), bits = road.laneDirections & mask;
        const uint8_t axis = IsRoadOnMinorAxis(i) ? 1 : 0;
        if (bits == 0) road.oneWay = uint8_t(ONE_WAY_FLAG + 2 + axis);
        else if (bits == mask) road.oneWay = uint8_t(ONE_WAY_FLAG + axis);
        else road.oneWay = 0;
    }
}

static uint8_t ToLaneCount(int32_t first, int32_t last) {
    const int64_t cells = int64_t(last) - first + 1;
    return uint8_t(cells < 0 ? 0 : cells > 255 ? 255 : cells);
}

// Lane 0's first cell, in world units, from LaneRect's corners.
static void SetLaneStart(ROAD_LANES& lanes, int direction, int32_t column, int32_t row) {
    lanes.start[direction].x = ToWorldUnits(column);
    lanes.start[direction].z = ToWorldUnits(-int64_t(row));
}

void BuildRoadLanes() {
    for (int32_t road = 0; road < RoadCount; road++) {
        const bool alongX = IsRoadOnMinorAxis(road);
        ROAD_LANES& lanes = RoadLanes[road];
        lanes = ROAD_LANES{};
        if (!alongX && GetRoadLaneRect(road, 0)) {
            lanes.count[0] = ToLaneCount(LaneRect.x0, LaneRect.x1);
            SetLaneStart(lanes, 0, LaneRect.x0, LaneRect.z1);
        }
        if (alongX && GetRoadLaneRect(road, 1)) {
            lanes.count[1] = ToLaneCount(LaneRect.z0, LaneRect.z1);
            SetLaneStart(lanes, 1, LaneRect.x0, LaneRect.z0);
        }
        if (!alongX && GetRoadLaneRect(road, 2)) {
            lanes.count[2] = ToLaneCount(LaneRect.x0, LaneRect.x1);
            SetLaneStart(lanes, 2, LaneRect.x1, LaneRect.z0);
        }
        if (alongX && GetRoadLaneRect(road, 3)) {
            lanes.count[3] = ToLaneCount(LaneRect.z0, LaneRect.z1);
            SetLaneStart(lanes, 3, LaneRect.x1, LaneRect.z1);
        }
    }
}

void ClassifyJunctions() {
    for (int32_t i = 0; i < JunctionCount; i++) {
        int roads = 0;
        for (const JUNCTION_ARM& arm : Junctions[i].arms) roads += arm.road != -1;
        Junctions[i].twoArms = roads == 2;
    }
}

// ---- Traffic lights ------------------------------------------------------------------------

uint8_t TrafficLightPhase[2];
int32_t TrafficLightTimer;
uint8_t TrafficLightChanges;

void ResetTrafficLights() {
    TrafficLightTimer = LIGHT_LONG_TICKS;
    TrafficLightPhase[0] = 1;
    TrafficLightPhase[1] = 3;
    TrafficLightChanges = 0;
}

// Each axis goes 1 (300 ticks), 2 (100), 3 (300), 4 (100); axis 1 two phases ahead of axis 0.
void UpdateTrafficLights() {
    if (--TrafficLightTimer > 0) return;
    for (uint8_t& phase : TrafficLightPhase) phase = uint8_t(phase % 4 + 1);
    const bool longPhase = TrafficLightPhase[0] == 1 || TrafficLightPhase[0] == 3;
    TrafficLightTimer = longPhase ? LIGHT_LONG_TICKS : LIGHT_SHORT_TICKS;
    TrafficLightChanges++;
}
