// Laying out the sample city: streets first (a ring road round a grid of boulevards, two-way
// and one-way streets, with the waterfront road along the quay), then the junctions and roads
// between them, a few street sections given over to parks and a few crossings turned into
// bends, then the blocks with their pavements, buildings, parks and squares, and last the
// terraced ground with its ramps.
#include "datakit/city_plan.h"

#include <cstring>

CITY_PLAN CityPlan;

const CITY_CHARACTER MiamiCharacter = {14, 22, {{5, 16}, {3, 8}, {2, 4}}, 70, 2, 10, 6, 25};
static CITY_CHARACTER Character = MiamiCharacter;

// ---- Chance ---------------------------------------------------------------------------------

// Our own generator, so the city does not depend on the standard library's distributions.
static uint32_t PlanRandomState;

static uint32_t NextPlanRandom() {
    uint32_t x = PlanRandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    PlanRandomState = x;
    return x;
}

// An integer in lo..hi inclusive.
static int PlanRandomIn(int lo, int hi) { return lo + int(NextPlanRandom() % uint32_t(hi - lo + 1)); }

static bool PlanChance(int percent) { return int(NextPlanRandom() % 100) < percent; }

// ---- Geometry -------------------------------------------------------------------------------

int32_t CityCellCentreX(int column) { return column * CITY_ROAD_CELL_SIZE - CITY_HALF_WIDTH; }
int32_t CityCellCentreZ(int row) { return CITY_HALF_DEPTH - row * CITY_ROAD_CELL_SIZE; }
int CityColumnAt(int32_t x) { return (x + CITY_HALF_WIDTH + CITY_ROAD_CELL_SIZE / 2) / CITY_ROAD_CELL_SIZE; }
int CityRowAt(int32_t z) { return (CITY_HALF_DEPTH - z + CITY_ROAD_CELL_SIZE / 2) / CITY_ROAD_CELL_SIZE; }

bool CityCellOnGrid(int column, int row) {
    return column >= 0 && column < CITY_GRID_WIDTH && row >= 0 && row < CITY_GRID_HEIGHT;
}

int32_t CityCellHeight(int column, int row) {
    if (CityPlan.cells[row][column].ground == CITY_GROUND_SEA) return -CITY_SEA_DEPTH;
    return (CityPlan.edgeHeight[row] + CityPlan.edgeHeight[row + 1]) / 2;
}

float CityCellSlope(int column, int row) {
    if (CityPlan.cells[row][column].ground == CITY_GROUND_SEA) return 0.0f;
    return float(CityPlan.edgeHeight[row] - CityPlan.edgeHeight[row + 1]) / float(CITY_ROAD_CELL_SIZE);
}

float CityGroundHeightAt(float x, float z) {
    const int column = CityColumnAt(int32_t(x)), row = CityRowAt(int32_t(z));
    if (!CityCellOnGrid(column, row)) return 0.0f;
    const float along = z - float(CityCellCentreZ(row));
    return float(CityCellHeight(column, row)) + along * CityCellSlope(column, row);
}

// ---- Streets --------------------------------------------------------------------------------

constexpr int RING_LANES = 4;
constexpr int MIN_LAST_BLOCK = 10;
constexpr int WATERFRONT_ROW = CITY_QUAY_ROW - RING_LANES;

// Lanes of each kind, with right-hand traffic: the lanes on the +x (or -z) side run forward.
static CITY_STREET MakeStreet(int first, int lanes, uint8_t bits, uint8_t major) {
    CITY_STREET street{};
    street.first = int16_t(first);
    street.lanes = uint8_t(lanes);
    street.laneBits = bits;
    street.major = major;
    return street;
}

static CITY_STREET RandomInnerStreet(int first, int* oneWays) {
    const int pick = PlanRandomIn(0, 99);
    if (pick < Character.boulevardPercent) return MakeStreet(first, 4, 0x0c, 1);  // boulevard
    if (pick < Character.boulevardPercent + 20) {
        // One-way pairs alternate so that both directions stay served.
        const uint8_t bits = ((*oneWays)++ & 1) ? 0x00 : 0x03;
        return MakeStreet(first, 2, bits, 0);
    }
    return MakeStreet(first, 2, 0x02, 0);
}

// Streets from the ring road at first to the closing street at last (its first lane).
static int32_t LayStreets(CITY_STREET* streets, int first, int last) {
    int count = 0, oneWays = 0;
    streets[count++] = MakeStreet(first, RING_LANES, 0x0c, 1);
    for (;;) {
        const CITY_STREET& previous = streets[count - 1];
        const int next = previous.first + previous.lanes + PlanRandomIn(Character.minBlock, Character.maxBlock);
        if (next + 4 + MIN_LAST_BLOCK > last || count + 1 >= CITY_MAX_STREETS) break;
        streets[count++] = RandomInnerStreet(next, &oneWays);
    }
    streets[count++] = MakeStreet(last, RING_LANES, 0x0c, 1);
    return count;
}

static int StreetEnd(const CITY_STREET& s) { return s.first + s.lanes - 1; }

// ---- Junctions and roads --------------------------------------------------------------------

// Street sections given over to parks: [z street][x band] for sections along z, and
// [x street][z band] for sections along x.
static bool ClosedZ[CITY_MAX_STREETS][CITY_MAX_STREETS];
static bool ClosedX[CITY_MAX_STREETS][CITY_MAX_STREETS];

static int JunctionIndex(int zi, int xj) { return xj * CityPlan.zStreetCount + zi; }

static int ArmsLeft(int zi, int xj) {
    const int nz = CityPlan.zStreetCount, nx = CityPlan.xStreetCount;
    int arms = 0;
    if (xj > 0 && !ClosedZ[zi][xj - 1]) arms++;
    if (xj + 1 < nx && !ClosedZ[zi][xj]) arms++;
    if (zi > 0 && !ClosedX[xj][zi - 1]) arms++;
    if (zi + 1 < nz && !ClosedX[xj][zi]) arms++;
    return arms;
}

// A few inner sections close, each keeping at least three arms at both of its junctions, so
// every junction stays reachable and none becomes a dead end.
static void CloseSomeSections() {
    std::memset(ClosedZ, 0, sizeof ClosedZ);
    std::memset(ClosedX, 0, sizeof ClosedX);
    const int nz = CityPlan.zStreetCount, nx = CityPlan.xStreetCount;
    for (int tries = 0, closed = 0; tries < 40 && closed < 3; tries++) {
        const bool alongZ = PlanChance(60);
        const int street = alongZ ? PlanRandomIn(1, nz - 2) : PlanRandomIn(1, nx - 2);
        const int band = alongZ ? PlanRandomIn(1, nx - 3) : PlanRandomIn(1, nz - 3);
        bool& flag = alongZ ? ClosedZ[street][band] : ClosedX[street][band];
        if (flag) continue;
        flag = true;
        const bool ok = alongZ ? ArmsLeft(street, band) >= 3 && ArmsLeft(street, band + 1) >= 3
                               : ArmsLeft(band, street) >= 3 && ArmsLeft(band + 1, street) >= 3;
        if (!ok) flag = false;
        else closed++;
    }
}

// A crossing turned into a bend: its north and west sections close, leaving the south and east
// arms, while the junctions at their other ends keep three arms or more.
static void MakeSomeBends() {
    const int nz = CityPlan.zStreetCount, nx = CityPlan.xStreetCount;
    for (int tries = 0, bends = 0; tries < 40 && bends < 2; tries++) {
        const int zi = PlanRandomIn(1, nz - 2), xj = PlanRandomIn(1, nx - 2);
        if (ArmsLeft(zi, xj) != 4 || ArmsLeft(zi, xj - 1) < 4 || ArmsLeft(zi - 1, xj) < 4) continue;
        ClosedZ[zi][xj - 1] = true;
        ClosedX[xj][zi - 1] = true;
        bends++;
    }
}

static void MakeJunctions() {
    CityPlan.junctionCount = CityPlan.zStreetCount * CityPlan.xStreetCount;
    for (int xj = 0; xj < CityPlan.xStreetCount; xj++)
        for (int zi = 0; zi < CityPlan.zStreetCount; zi++) {
            CITY_JUNCTION& j = CityPlan.junctions[JunctionIndex(zi, xj)];
            const CITY_STREET& zs = CityPlan.zStreets[zi];
            const CITY_STREET& xs = CityPlan.xStreets[xj];
            j.col0 = zs.first, j.col1 = int16_t(StreetEnd(zs));
            j.row0 = xs.first, j.row1 = int16_t(StreetEnd(xs));
            for (int16_t& arm : j.arms) arm = -1;
            j.zStreet = uint8_t(zi), j.xStreet = uint8_t(xj);
            for (int r = j.row0; r <= j.row1; r++)
                for (int c = j.col0; c <= j.col1; c++) {
                    CityPlan.cells[r][c].road = uint16_t(CITY_JUNCTION_CELL | JunctionIndex(zi, xj));
                    CityPlan.cells[r][c].ground = CITY_GROUND_JUNCTION;
                }
        }
}

static void PaintRoad(const CITY_ROAD& road, int number) {
    for (int r = road.row0; r <= road.row1; r++)
        for (int c = road.col0; c <= road.col1; c++) {
            CityPlan.cells[r][c].road = uint16_t(number);
            CityPlan.cells[r][c].ground = CITY_GROUND_LANE;
        }
}

static void AddRoad(const CITY_STREET& street, int axis, int from, int to, int endA, int endB) {
    const int number = CityPlan.roadCount++;
    CITY_ROAD& road = CityPlan.roads[number];
    road.ends[0] = int16_t(endA), road.ends[1] = int16_t(endB);
    road.lanes = street.lanes, road.laneBits = street.laneBits, road.axis = uint8_t(axis);
    road.length = int16_t(to - from + 1);
    if (axis == 0) {
        road.col0 = street.first, road.col1 = int16_t(StreetEnd(street));
        road.row0 = int16_t(from), road.row1 = int16_t(to);
    } else {
        road.row0 = street.first, road.row1 = int16_t(StreetEnd(street));
        road.col0 = int16_t(from), road.col1 = int16_t(to);
    }
    // Two-way side streets have room to park.
    if (!street.major && street.laneBits == 0x02) road.flags |= CITY_ROAD_PARKING;
    PaintRoad(road, number);
}

static void MakeRoads() {
    const int nz = CityPlan.zStreetCount, nx = CityPlan.xStreetCount;
    for (int zi = 0; zi < nz; zi++)
        for (int xj = 0; xj + 1 < nx; xj++) {
            if (ClosedZ[zi][xj]) continue;
            const int north = JunctionIndex(zi, xj), south = JunctionIndex(zi, xj + 1);
            const int number = CityPlan.roadCount;
            AddRoad(CityPlan.zStreets[zi], 0, StreetEnd(CityPlan.xStreets[xj]) + 1,
                    CityPlan.xStreets[xj + 1].first - 1, north, south);
            CityPlan.junctions[north].arms[2] = int16_t(number);
            CityPlan.junctions[south].arms[0] = int16_t(number);
        }
    for (int xj = 0; xj < nx; xj++)
        for (int zi = 0; zi + 1 < nz; zi++) {
            if (ClosedX[xj][zi]) continue;
            const int west = JunctionIndex(zi, xj), east = JunctionIndex(zi + 1, xj);
            const int number = CityPlan.roadCount;
            AddRoad(CityPlan.xStreets[xj], 1, StreetEnd(CityPlan.zStreets[zi]) + 1,
                    CityPlan.zStreets[zi + 1].first - 1, west, east);
            CityPlan.junctions[west].arms[1] = int16_t(number);
            CityPlan.junctions[east].arms[3] = int16_t(number);
        }
}

// Lights where two major streets cross and at some other crossings; elsewhere the lesser
// street gives way (the street along x when both are alike).
static void SetJunctionRules() {
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        CITY_JUNCTION& j = CityPlan.junctions[i];
        int arms = 0;
        for (int16_t arm : j.arms) arms += arm >= 0;
        const bool zMajor = CityPlan.zStreets[j.zStreet].major, xMajor = CityPlan.xStreets[j.xStreet].major;
        const bool crossing = arms >= 3;
        j.lights = crossing && ((zMajor && xMajor) || PlanChance(20));
        if (j.lights || !crossing) continue;
        const bool zGivesWay = xMajor && !zMajor;
        for (int k = 0; k < 4; k++)
            if (j.arms[k] >= 0 && ((k & 1) == 0) == zGivesWay) j.armCodes[k] |= CITY_ARM_GIVES_WAY;
    }
}

// ---- Blocks ---------------------------------------------------------------------------------

static void FillRect(int c0, int r0, int c1, int r1, uint8_t ground) {
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            if (CityPlan.cells[r][c].road == CITY_NO_ROAD) CityPlan.cells[r][c].ground = ground;
}

static void AddProp(int column, int row, uint8_t kind) {
    if (CityPlan.propCount >= CITY_MAX_PROPS) return;
    CITY_PROP& prop = CityPlan.props[CityPlan.propCount++];
    prop.x = CityCellCentreX(column), prop.z = CityCellCentreZ(row);
    prop.rotation = int16_t(PlanRandomIn(0, 3) * 1024);
    prop.kind = kind;
}

// Taller buildings toward the middle of town, low ones at the edges and by the water.
static int16_t BuildingHeight(int column, int row) {
    const int dc = column - CITY_GRID_WIDTH / 2, dr = row - CITY_GRID_HEIGHT / 3;
    const int distance = (dc < 0 ? -dc : dc) + (dr < 0 ? -dr : dr);
    const int band = distance < 50 ? 0 : distance < 100 ? 1 : 2;
    const int storeys = PlanRandomIn(Character.storeys[band][0], Character.storeys[band][1]);
    return int16_t(storeys * 1300);
}

static void AddBuilding(int c0, int r0, int c1, int r1) {
    if (CityPlan.buildingCount >= CITY_MAX_BUILDINGS) return;
    CITY_BUILDING& b = CityPlan.buildings[CityPlan.buildingCount++];
    b.col0 = int16_t(c0), b.row0 = int16_t(r0), b.col1 = int16_t(c1), b.row1 = int16_t(r1);
    b.height = BuildingHeight((c0 + c1) / 2, (r0 + r1) / 2);
    b.style = uint8_t(PlanRandomIn(0, 3));
    b.colour = uint8_t(PlanRandomIn(0, 7));
    FillRect(c0, r0, c1, r1, CITY_GROUND_LOT);
}

constexpr int MAX_LOT = 7;

// Splits the longer side until each lot is at most MAX_LOT cells a side.
static void SplitLots(int c0, int r0, int c1, int r1) {
    const int w = c1 - c0 + 1, h = r1 - r0 + 1;
    if (w <= MAX_LOT && h <= MAX_LOT) return AddBuilding(c0, r0, c1, r1);
    if (w >= h) {
        const int cut = c0 + PlanRandomIn(3, w - 3 < 3 ? 3 : w - 3) - 1;
        SplitLots(c0, r0, cut, r1);
        SplitLots(cut + 1, r0, c1, r1);
    } else {
        const int cut = r0 + PlanRandomIn(3, h - 3 < 3 ? 3 : h - 3) - 1;
        SplitLots(c0, r0, c1, cut);
        SplitLots(c0, cut + 1, c1, r1);
    }
}

static void MakePark(int c0, int r0, int c1, int r1) {
    FillRect(c0, r0, c1, r1, CITY_GROUND_PARK);
    for (int r = r0; r <= r1; r += 2)
        for (int c = c0; c <= c1; c += 2)
            if (PlanChance(35)) AddProp(c, r, CITY_PROP_TREE);
}

static void MakeSquare(int c0, int r0, int c1, int r1) {
    FillRect(c0, r0, c1, r1, CITY_GROUND_SQUARE);
    AddProp((c0 + c1) / 2, (r0 + r1) / 2, CITY_PROP_FOUNTAIN);
    for (int c = c0 + 1; c < c1; c += 3) AddProp(c, r0, CITY_PROP_BENCH), AddProp(c, r1, CITY_PROP_BENCH);
}

static bool BlockBesideClosedSection(int zi, int xj) {
    return ClosedZ[zi][xj] || ClosedZ[zi + 1][xj] || ClosedX[xj][zi] || ClosedX[xj + 1][zi];
}

static void MakeBlock(int zi, int xj) {
    const int c0 = StreetEnd(CityPlan.zStreets[zi]) + 1, c1 = CityPlan.zStreets[zi + 1].first - 1;
    const int r0 = StreetEnd(CityPlan.xStreets[xj]) + 1, r1 = CityPlan.xStreets[xj + 1].first - 1;
    FillRect(c0, r0, c1, r1, CITY_GROUND_PAVEMENT);
    const int pick = PlanRandomIn(0, 99);
    if (BlockBesideClosedSection(zi, xj) || pick < Character.parkPercent) return MakePark(c0 + 1, r0 + 1, c1 - 1, r1 - 1);
    if (pick < Character.parkPercent + Character.squarePercent) return MakeSquare(c0 + 1, r0 + 1, c1 - 1, r1 - 1);
    SplitLots(c0 + 1, r0 + 1, c1 - 1, r1 - 1);
}

// A closed section is park across the old carriageway, joining the parks on both sides.
static void GreenClosedSections() {
    for (int zi = 0; zi < CityPlan.zStreetCount; zi++)
        for (int xj = 0; xj + 1 < CityPlan.xStreetCount; xj++)
            if (ClosedZ[zi][xj])
                MakePark(CityPlan.zStreets[zi].first, StreetEnd(CityPlan.xStreets[xj]) + 1,
                         StreetEnd(CityPlan.zStreets[zi]), CityPlan.xStreets[xj + 1].first - 1);
    for (int xj = 0; xj < CityPlan.xStreetCount; xj++)
        for (int zi = 0; zi + 1 < CityPlan.zStreetCount; zi++)
            if (ClosedX[xj][zi])
                MakePark(StreetEnd(CityPlan.zStreets[zi]) + 1, CityPlan.xStreets[xj].first,
                         CityPlan.zStreets[zi + 1].first - 1, StreetEnd(CityPlan.xStreets[xj]));
}

static void MakeBlocks() {
    for (int xj = 0; xj + 1 < CityPlan.xStreetCount; xj++)
        for (int zi = 0; zi + 1 < CityPlan.zStreetCount; zi++) MakeBlock(zi, xj);
    GreenClosedSections();
}

static void MakeOpenGround() {
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            CityPlan.cells[r][c].road = CITY_NO_ROAD;
            CityPlan.cells[r][c].ground = r >= CITY_SEA_ROW   ? CITY_GROUND_SEA
                                          : r >= CITY_QUAY_ROW ? CITY_GROUND_QUAY
                                                               : CITY_GROUND_OPEN;
        }
    // Trees on the open ground round the town, never on the quay.
    for (int r = 1; r < CITY_QUAY_ROW; r += 3)
        for (int c = 1; c < CITY_GRID_WIDTH; c += 3) {
            const bool outside = c < CITY_MARGIN - 1 || c > CITY_GRID_WIDTH - CITY_MARGIN || r < CITY_MARGIN - 1;
            if (outside && PlanChance(50)) AddProp(c, r, CITY_PROP_TREE);
        }
}

// ---- Start ----------------------------------------------------------------------------------

// Whether the street of a road along z runs on unbroken from the road to the north ring road.
static bool RunsOnToTheNorthRing(const CITY_ROAD& road) {
    int junction = road.ends[0];
    while (CityPlan.junctions[junction].xStreet > 0) {
        const int north = CityPlan.junctions[junction].arms[0];
        if (north < 0) return false;
        junction = CityPlan.roads[north].ends[0];
    }
    return true;
}

// The player starts near the middle of town in a lane running north, on a street that goes on
// straight to the ring road, so the first drive has a long run ahead. There is always one: the
// ring road's east lanes run north.
static void ChooseStart() {
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < CityPlan.roadCount; i++) {
        const CITY_ROAD& road = CityPlan.roads[i];
        if (road.axis != 0 || !(road.laneBits & (1 << (road.lanes - 1))) || !RunsOnToTheNorthRing(road)) continue;
        const int dc = (road.col0 + road.col1) / 2 - CITY_GRID_WIDTH / 2;
        const int dr = (road.row0 + road.row1) / 2 - CITY_GRID_HEIGHT / 2;
        const int distance = (dc < 0 ? -dc : dc) + (dr < 0 ? -dr : dr);
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    const CITY_ROAD& road = CityPlan.roads[best];
    CityPlan.start.road = best;
    CityPlan.start.x = CityCellCentreX(road.col1);
    CityPlan.start.z = CityCellCentreZ((road.row0 + road.row1) / 2);
    CityPlan.start.heading = 0;
}

// ---- Ground ---------------------------------------------------------------------------------

static bool RowCrossesStreet(int row) {
    for (int j = 0; j < CityPlan.xStreetCount; j++)
        if (row >= CityPlan.xStreets[j].first - 1 && row <= StreetEnd(CityPlan.xStreets[j]) + 1) return true;
    return false;
}

// Rows north of the start that stay level, so that the first drive starts on the flat.
constexpr int LEVEL_ROWS_AHEAD_OF_START = 60;

// The town climbs from the quay in terraces. Ramps lie only in rows that no street along x
// crosses, so every junction and every road along x is level; nor on the first stretch ahead
// of the start.
static void MakeTerraces() {
    int8_t rise[CITY_GRID_HEIGHT] = {};
    const int startRow = CityRowAt(CityPlan.start.z);
    for (int j = 0; j + 1 < CityPlan.xStreetCount; j++) {
        const int top = StreetEnd(CityPlan.xStreets[j]) + 2, bottom = CityPlan.xStreets[j + 1].first - 3;
        const bool aheadOfStart = bottom >= startRow - LEVEL_ROWS_AHEAD_OF_START && top <= startRow + 2;
        const int rows = Character.rampRows;
        if (bottom - top < rows + 2 || !PlanChance(Character.rampPercent) || aheadOfStart) continue;
        const int at = PlanRandomIn(top, bottom - rows + 1);
        const int8_t sign = PlanChance(20) ? -1 : 1;
        for (int r = at; r <= at + rows - 1; r++)
            if (!RowCrossesStreet(r)) rise[r] = sign;
    }
    CityPlan.edgeHeight[CITY_GRID_HEIGHT] = 0;
    for (int r = CITY_GRID_HEIGHT - 1; r >= 0; r--) {
        int step = r < CITY_QUAY_ROW ? rise[r] * CITY_RAMP_RISE : 0;
        if (CityPlan.edgeHeight[r + 1] + step < 0) step = 0;  // never below the quay
        CityPlan.edgeHeight[r] = int16_t(CityPlan.edgeHeight[r + 1] + step);
        for (int c = 0; c < CITY_GRID_WIDTH; c++) CityPlan.cells[r][c].ramp = step != 0;
    }
}

void BuildCityPlan(uint32_t seed) { BuildCityPlan(seed, MiamiCharacter); }

void BuildCityPlan(uint32_t seed, const CITY_CHARACTER& character) {
    Character = character;
    std::memset(&CityPlan, 0, sizeof CityPlan);
    CityPlan.seed = seed;
    PlanRandomState = seed ? seed : 1;
    CityPlan.zStreetCount = LayStreets(CityPlan.zStreets, CITY_MARGIN, CITY_GRID_WIDTH - CITY_MARGIN - RING_LANES);
    CityPlan.xStreetCount = LayStreets(CityPlan.xStreets, CITY_MARGIN, WATERFRONT_ROW);
    MakeOpenGround();
    CloseSomeSections();
    MakeSomeBends();
    MakeJunctions();
    MakeRoads();
    SetJunctionRules();
    MakeBlocks();
    ChooseStart();
    MakeTerraces();
}

void ClearCityArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1, uint8_t ground) {
    const int c0 = CityColumnAt(x0), c1 = CityColumnAt(x1), r0 = CityRowAt(z1), r1 = CityRowAt(z0);
    auto inside = [&](int c, int r) { return c >= c0 && c <= c1 && r >= r0 && r <= r1; };
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            if (CityCellOnGrid(c, r)) CityPlan.cells[r][c] = {CITY_NO_ROAD, ground, CityPlan.cells[r][c].ramp};
    int kept = 0;
    for (int i = 0; i < CityPlan.buildingCount; i++) {
        const CITY_BUILDING& b = CityPlan.buildings[i];
        if (b.col1 < c0 || b.col0 > c1 || b.row1 < r0 || b.row0 > r1) CityPlan.buildings[kept++] = b;
        else
            for (int r = b.row0; r <= b.row1; r++)
                for (int c = b.col0; c <= b.col1; c++)
                    if (!inside(c, r) && CityPlan.cells[r][c].ground == CITY_GROUND_LOT) CityPlan.cells[r][c].ground = ground;
    }
    CityPlan.buildingCount = kept;
    kept = 0;
    for (int i = 0; i < CityPlan.propCount; i++) {
        const CITY_PROP& p = CityPlan.props[i];
        if (!inside(CityColumnAt(p.x), CityRowAt(p.z))) CityPlan.props[kept++] = p;
    }
    CityPlan.propCount = kept;
}
