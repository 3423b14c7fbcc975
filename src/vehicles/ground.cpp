// The ground queries. A cell's info word gives its base height, its ground patch (a set of
// sloped polygons in the cell's own frame, turned by a quarter turn) and its road-surface
// model, whose flags mark water and rough roads.
#include "vehicles/ground.h"

#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/model.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "world/models.h"

int32_t RoughSurface;
int32_t WaterContactCount;
int32_t WetGripLoss;
int32_t WaveAngle;
GROUND_CACHE GroundCache = {GROUND_CACHE_NONE, GROUND_CACHE_NONE, nullptr, -1, 0, 0, 0};

constexpr uint16_t MODEL_FLAG_WATER = 0x80;
constexpr uint32_t MODEL_ROUGH_SURFACE = 0x4000;
// Water closer than this under the point holds it; the wave then lowers the surface.
constexpr int32_t WATER_DEPTH = 20;
constexpr int32_t WATER_LEVEL_DROP = 200;
constexpr float WAVE_HEIGHT = 30.0f;
constexpr int ROUGH_BUMP_SHIFT = 9;
constexpr float NORMAL_SCALE = 4096.0f;

// ---- Cells ---------------------------------------------------------------------------------

struct GROUND_CELL {
    CELL_INFO_FIELDS info;
    const GROUND_PATCH* patch;  // null: the cell is flat at its base height
};

// A point in the cell's own frame: a and b run from -750 to 750 across it.
struct CELL_POINT {
    int32_t a, b;
};

static int LookUpGroundCell(int32_t x, int32_t z, GROUND_CELL* cell) {
    if (!SplitCellInfo(GetCellInfo(x, z), &cell->info)) return 0;
    cell->patch = GroundPatchIndex[cell->info.patch];
    return 1;
}

static CELL_POINT GetCellPoint(int32_t x, int32_t z, int32_t orientation) {
    const int32_t cx = int32_t(std::llabs((int64_t(x) + RoadHalfWidth + ROAD_CELL_HALF) % ROAD_CELL_SIZE));
    const int32_t cz = int32_t(std::llabs((int64_t(RoadHalfDepth) - z + ROAD_CELL_HALF) % ROAD_CELL_SIZE));
    switch (orientation) {
        case 0:
            return {cx - ROAD_CELL_HALF, ROAD_CELL_HALF - cz};
        case 1024:
            return {cz - ROAD_CELL_HALF, cx - ROAD_CELL_HALF};
        case 2048:
            return {ROAD_CELL_HALF - cx, cz - ROAD_CELL_HALF};
        default:
            return {ROAD_CELL_HALF - cz, ROAD_CELL_HALF - cx};
    }
}

static bool IsInGroundPolygon(const GROUND_POLYGON& polygon, CELL_POINT p) {
    return polygon.cornerCount == 4 ? PointInQuad(p.a, p.b, polygon.corners) : PointInTriangle(p.a, p.b, polygon.corners);
}

static int32_t FindGroundPolygon(const GROUND_PATCH* patch, CELL_POINT p) {
    const GROUND_POLYGON* polygons = GetPatchPolygons(patch);
    for (int32_t i = 0; i < patch->polygonCount; i++) {
        if (IsInGroundPolygon(polygons[i], p)) return i;
    }
    return -1;
}

// Truncation toward zero, held inside 32 bits: a damaged patch must not make the conversion
// undefined.
static int32_t TruncateToInt(float value) {
    if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
    if (!(value < 2147483520.0f)) return INT32_MAX;
    return int32_t(value);
}

static int32_t GetPolygonHeight(const GROUND_POLYGON& polygon, CELL_POINT p, int32_t baseHeight) {
    const float plane = float(p.a) * polygon.k1 + float(p.b) * polygon.k2 - polygon.k3;
    return TruncateToInt(plane - float(baseHeight));
}

static int32_t ToInt(float coordinate) { return TruncateToInt(coordinate); }

// The height under (x, z) by the rules every query shares.
static int32_t GetCellHeight(int32_t x, int32_t z) {
    GROUND_CELL cell;
    if (!LookUpGroundCell(x, z, &cell)) return 0;
    if (!cell.patch) return -cell.info.baseHeight;
    const CELL_POINT p = GetCellPoint(x, z, cell.info.orientation);
    const int32_t polygon = FindGroundPolygon(cell.patch, p);
    if (polygon < 0) return -cell.info.baseHeight;
    return GetPolygonHeight(GetPatchPolygons(cell.patch)[polygon], p, cell.info.baseHeight);
}

int GetGroundHeight(const VECTOR* point) { return GetCellHeight(ToInt(point->x), ToInt(point->z)); }

int GetGroundHeightInt(const int32_t point[3]) { return GetCellHeight(point[0], point[2]); }

// ---- The cached height ---------------------------------------------------------------------

static void ForgetGroundCache() {
    GroundCache.column = GroundCache.row = GROUND_CACHE_NONE;
    GroundCache.patch = nullptr;
    GroundCache.polygon = -1;
}

// 1 with the cache holding the patch of the cell; 0 with the height of a cell without one.
static int CacheGroundCell(int32_t column, int32_t row, float* height) {
    CELL_INFO_FIELDS info;
    ForgetGroundCache();
    *height = 0.0f;
    if (!SplitCellInfo(GetCellInfoAtCell(column, row), &info)) return 0;
    *height = float(-info.baseHeight);
    const GROUND_PATCH* patch = GroundPatchIndex[info.patch];
    if (!patch) return 0;
    GroundCache = GROUND_CACHE{column, row, patch, -1, info.baseHeight, info.orientation, RoadDataGeneration};
    return 1;
}

float GetGroundHeightCached(const VECTOR* point) {
    const int32_t x = ToInt(point->x), z = ToInt(point->z);
    int32_t column, row;
    if (!GetRoadCell(x, z, &column, &row)) {
        ForgetGroundCache();
        return 0.0f;
    }
    const bool cached = GroundCache.column == column && GroundCache.row == row && GroundCache.patch &&
                        GroundCache.generation == RoadDataGeneration;
    float flat;
    if (!cached && !CacheGroundCell(column, row, &flat)) return flat;
    const CELL_POINT p = GetCellPoint(x, z, GroundCache.orientation);
    const GROUND_POLYGON* polygons = GetPatchPolygons(GroundCache.patch);
    if (GroundCache.polygon < 0 || !IsInGroundPolygon(polygons[GroundCache.polygon], p)) {
        GroundCache.polygon = FindGroundPolygon(GroundCache.patch, p);
        if (GroundCache.polygon < 0) return float(-GroundCache.baseHeight);
    }
    return float(GetPolygonHeight(polygons[GroundCache.polygon], p, GroundCache.baseHeight));
}

// ---- Height, normal and grip ---------------------------------------------------------------

// The road-surface model of a cell, whose flags say water or rough road; null when the level
// has no such model.
static const MODEL* GetSurfaceModel(uint16_t patch) {
    return patch < ModelCount && patch < MODEL_TABLE_SIZE ? ModelTable[patch] : nullptr;
}
static bool IsWater(const MODEL* model) { return model && (model->flags & MODEL_FLAG_WATER); }
static bool IsRough(const MODEL* model) { return model && (model->worldFlags & MODEL_ROUGH_SURFACE); }

int GetRoadSurface(int32_t x, int32_t z, int32_t* baseHeight) {
    *baseHeight = 0;
    GROUND_CELL cell;
    if (!LookUpGroundCell(x, z, &cell)) return SURFACE_NONE;
    *baseHeight = cell.info.baseHeight;
    const MODEL* surface = GetSurfaceModel(cell.info.patch);
    if (!surface) return SURFACE_NONE;
    if (IsWater(surface)) return SURFACE_WATER;
    return IsRough(surface) ? SURFACE_ROUGH : SURFACE_ROAD;
}

static void SetUpward(int32_t normal[3]) {
    normal[0] = 0;
    normal[1] = 4096;
    normal[2] = 0;
}

// The polygon's normal with its level part turned back from the cell's frame to the world's.
static void SetPolygonNormal(const GROUND_POLYGON& polygon, int32_t orientation, int32_t normal[3]) {
    float nx, nz;
    switch (orientation) {
        case 0:
            nx = -polygon.k1, nz = -polygon.k2;
            break;
        case 1024:
            nx = -polygon.k2, nz = polygon.k1;
            break;
        case 2048:
            nx = polygon.k1, nz = polygon.k2;
            break;
        default:
            nx = polygon.k2, nz = -polygon.k1;
            break;
    }
    normal[0] = TruncateToInt(nx * NORMAL_SCALE);
    normal[1] = TruncateToInt(polygon.ny * NORMAL_SCALE);
    normal[2] = TruncateToInt(nz * NORMAL_SCALE);
}

// A cell without a patch: flat, unless it is water (which the wave moves) or a rough road.
static int GetFlatGround(const int32_t point[3], const GROUND_CELL& cell, int32_t normal[3], int32_t ground[3]) {
    const MODEL* surface = GetSurfaceModel(cell.info.patch);
    ground[1] = -cell.info.baseHeight;
    SetUpward(normal);
    if (IsWater(surface) && int64_t(point[1]) - ground[1] < WATER_DEPTH) {
        const int32_t wave = TruncateToInt(GetSine(WaveAngle) * WAVE_HEIGHT);
        ground[1] -= wave + WATER_LEVEL_DROP;
        WaterContactCount++;
        return GROUND_GRIP_SLIPPERY;
    }
    if (IsRough(surface)) {
        ground[1] += FixedSine(int32_t(2u * uint32_t(point[0]) + 2u * uint32_t(point[2]))) >> ROUGH_BUMP_SHIFT;
        return GROUND_GRIP_SLIPPERY;
    }
    return GROUND_GRIP_FULL;
}

int GetGroundHeightAndNormal(const int32_t point[3], int32_t normal[3], int32_t ground[3]) {
    RoughSurface = 0;
    ground[0] = point[0];
    ground[2] = point[2];
    GROUND_CELL cell;
    if (!LookUpGroundCell(point[0], point[2], &cell)) {
        SetUpward(normal);
        ground[1] = 0;
        return GROUND_GRIP_FULL;
    }
    if (!cell.patch) return GetFlatGround(point, cell, normal, ground);
    const CELL_POINT p = GetCellPoint(point[0], point[2], cell.info.orientation);
    const int32_t found = FindGroundPolygon(cell.patch, p);
    if (found < 0) {
        SetUpward(normal);
        ground[1] = -cell.info.baseHeight;
        return GROUND_GRIP_FULL;
    }
    const GROUND_POLYGON& polygon = GetPatchPolygons(cell.patch)[found];
    ground[1] = GetPolygonHeight(polygon, p, cell.info.baseHeight);
    SetPolygonNormal(polygon, cell.info.orientation, normal);
    if (!IsRough(GetSurfaceModel(cell.info.patch))) return GROUND_GRIP_FULL;
    RoughSurface = 1;
    const int64_t bumped = int64_t(ground[1]) + (FixedSine(int32_t(2u * uint32_t(p.a + p.b))) >> ROUGH_BUMP_SHIFT);
    ground[1] = int32_t(bumped > INT32_MAX ? INT32_MAX : bumped < INT32_MIN ? INT32_MIN : bumped);
    return GROUND_GRIP_SLIPPERY;
}
