// Encoding the city: the road grid with its heights and ramps, the road and junction records,
// and the map regions with every object the city shows.
#include "datakit/city_lumps.h"

#include <algorithm>
#include <cmath>

#include "datakit/city_furniture.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/city_street_objects.h"
#include "datakit/city_styles.h"
#include "missions/interview.h"

constexpr int32_t CITY_TILE_SIDE = CITY_REGION_CELLS * CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE;
constexpr int QUARTER_HALF_TURN = 2;  // the cell-info word's quarter turn for 2048

// ---- Road grid ------------------------------------------------------------------------------

static uint16_t CellRoadId(const CITY_CELL& cell) {
    if (cell.road != CITY_NO_ROAD) {
        if (cell.road & CITY_JUNCTION_CELL) return uint16_t(ROAD_ID_JUNCTION | (cell.road & ROAD_ID_JUNCTION_MASK));
        return cell.road;
    }
    const bool walked = cell.ground == CITY_GROUND_PAVEMENT || cell.ground == CITY_GROUND_SQUARE ||
                        cell.ground == CITY_GROUND_QUAY;
    return walked ? ROAD_ID_PAVEMENT : ROAD_ID_NONE;
}

// A falling ramp is the rising one turned half round.
static int CellTurn(int column, int row) { return CityCellSlope(column, row) < 0.0f ? QUARTER_HALF_TURN : 0; }

// The interview car park's bays are parking cells: the traffic parks there facing the way the
// interview's own cars stand, and no roadblock car is put on them. The bays lie on level ground,
// so the quarter turn that gives a bay's heading turns nothing of the ground's shape.
static bool FindCarParkBay(int column, int row, uint32_t* turn) {
    if (CurrentCityStyle->city != CITY_INTERVIEW_LEVEL) return false;
    for (const PARKED_CAR& car : InterviewParkedCars)
        if (CityColumnAt(car.x) == column && CityRowAt(car.z) == row && !CityPlan.cells[row][column].ramp) {
            *turn = uint32_t(car.heading / 1024) & 3;
            return true;
        }
    return false;
}

static uint32_t CellInfo(int column, int row) {
    const int32_t base = -CityCellHeight(column, row);
    uint32_t turn = uint32_t(CellTurn(column, row)), parking = 0;
    if (FindCarParkBay(column, row, &turn)) parking = CELL_INFO_PARKING;
    return turn << CELL_INFO_TURN_SHIFT | parking | uint32_t(CitySurfaceModel(column, row)) << CELL_INFO_PATCH_SHIFT |
           (uint32_t(base) & CELL_INFO_HEIGHT_MASK);
}

ROAD_GRID_SPEC CityRoadGrid() {
    ROAD_GRID_SPEC grid{CITY_GRID_WIDTH, CITY_GRID_HEIGHT, CITY_TILE_SIDE, CITY_REGIONS_ACROSS, CITY_REGIONS_DOWN, {}, {}};
    grid.ids.resize(size_t(CITY_GRID_WIDTH * CITY_GRID_HEIGHT));
    grid.info.resize(grid.ids.size());
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            grid.ids[size_t(r * CITY_GRID_WIDTH + c)] = CellRoadId(CityPlan.cells[r][c]);
            grid.info[size_t(r * CITY_GRID_WIDTH + c)] = CellInfo(c, r);
        }
    return grid;
}

static std::vector<ROAD_INFO> CityRoads() {
    std::vector<ROAD_INFO> roads(size_t(CityPlan.roadCount));
    for (int i = 0; i < CityPlan.roadCount; i++) {
        const CITY_ROAD& r = CityPlan.roads[i];
        ROAD_INFO& out = roads[size_t(i)];
        out.junctions[0] = r.ends[0], out.junctions[1] = r.ends[1];
        out.laneCount = r.lanes, out.laneDirections = r.laneBits;
        out.length = r.length;
        out.flags = (r.flags & CITY_ROAD_PARKING) ? ROAD_FLAG_PARKING : 0;
    }
    return roads;
}

static std::vector<JUNCTION> CityJunctions() {
    std::vector<JUNCTION> junctions(size_t(CityPlan.junctionCount));
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        const CITY_JUNCTION& j = CityPlan.junctions[i];
        junctions[size_t(i)].lights = j.lights;
        for (int k = 0; k < 4; k++) {
            junctions[size_t(i)].arms[k].road = j.arms[k];
            junctions[size_t(i)].arms[k].exitCode = j.armCodes[k];
        }
    }
    return junctions;
}

// Centred cells: the cell centred at world x = 1500 cx, z = -1500 cz.
static std::vector<ROAD_BOUNDS> CityRoadBounds() {
    std::vector<ROAD_BOUNDS> bounds(size_t(CityPlan.roadCount));
    for (int i = 0; i < CityPlan.roadCount; i++) {
        const CITY_ROAD& r = CityPlan.roads[i];
        bounds[size_t(i)] = {r.col0 - CITY_GRID_WIDTH / 2, r.row0 - CITY_GRID_HEIGHT / 2, r.col1 - CITY_GRID_WIDTH / 2,
                             r.row1 - CITY_GRID_HEIGHT / 2, r.axis, {}};
    }
    return bounds;
}

static std::vector<JUNCTION_POSITION> CityJunctionPositions() {
    std::vector<JUNCTION_POSITION> positions(size_t(CityPlan.junctionCount));
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        const CITY_JUNCTION& j = CityPlan.junctions[i];
        const int32_t x = (CityCellCentreX(j.col0) + CityCellCentreX(j.col1)) / 2;
        const int32_t z = (CityCellCentreZ(j.row0) + CityCellCentreZ(j.row1)) / 2;
        positions[size_t(i)] = {x, -z};
    }
    return positions;
}

// Every ramp surface has one plane over the whole cell, rising toward +z.
static std::vector<GROUND_PATCH_SPEC> CityGroundPatches() {
    const float k2 = float(CITY_RAMP_RISE) / float(CITY_ROAD_CELL_SIZE);
    GROUND_POLYGON ramp{};
    const INT_POINT corners[4] = {{-750, -750}, {-750, 750}, {750, 750}, {750, -750}};
    for (int i = 0; i < 4; i++) ramp.corners[i] = corners[i];
    ramp.cornerCount = 4;
    ramp.k2 = k2;
    ramp.ny = 1.0f / std::sqrt(1.0f + k2 * k2);
    std::vector<GROUND_PATCH_SPEC> patches;
    for (uint16_t model : {CITY_MODEL_LANE_RAMP, CITY_MODEL_PAVEMENT_RAMP, CITY_MODEL_PARK_RAMP,
                           CITY_MODEL_SQUARE_RAMP, CITY_MODEL_OPEN_RAMP})
        patches.push_back({int16_t(model), {ramp}});
    return patches;
}

CITY_ROAD_LUMPS EncodeCityRoadLumps() {
    const ROAD_GRID_SPEC grid = CityRoadGrid();
    CITY_ROAD_LUMPS lumps;
    lumps.roadIds = EncodeRoadIdLump(grid.width, grid.height, CutRoadIdTiles(grid));
    lumps.cellInfo = EncodeCellInfoLump(grid.width, grid.height, CutCellInfoTiles(grid));
    lumps.roads = EncodeRoadsLump(CityRoads());
    lumps.junctions = EncodeJunctionsLump(CityJunctions());
    lumps.groundPatches = EncodeGroundPatchLump(CityGroundPatches());
    lumps.roadBounds = EncodeRoadBoundsLump(CityRoadBounds());
    lumps.junctionPositions = EncodeJunctionPositionsLump(CityJunctionPositions());
    return lumps;
}

// ---- Map regions ----------------------------------------------------------------------------

struct PLACED_OBJECT {
    uint16_t model;
    float x, y, z;  // drawing frame: y down
    int16_t rotation;
};

constexpr int MAP_HALF = CITY_MAP_CELLS_ACROSS / 2 * CITY_MAP_CELL_SIZE;

static int MapCellOf(float v, int cells) { return std::clamp(int((v + float(MAP_HALF)) / CITY_MAP_CELL_SIZE), 0, cells - 1); }

static void LinkObject(MAP_LUMP_SPEC& map, int cx, int cz, uint16_t object) {
    MAP_REGION_SPEC& region = map.regions[size_t(cx / CITY_REGION_CELLS + cz / CITY_REGION_CELLS * CITY_REGIONS_ACROSS)];
    const size_t cell = size_t(cz % CITY_REGION_CELLS * CITY_REGION_CELLS + cx % CITY_REGION_CELLS);
    region.links.push_back({object, region.firstLinks[cell]});
    region.firstLinks[cell] = uint16_t(region.links.size() - 1);
}

// A region object, linked from the map cell that holds its middle. The statics must all be in
// place first: region objects are numbered after them.
static void PlaceObject(MAP_LUMP_SPEC& map, const PLACED_OBJECT& o) {
    const int cx = MapCellOf(o.x, CITY_MAP_CELLS_ACROSS), cz = MapCellOf(o.z, CITY_MAP_CELLS_DOWN);
    MAP_REGION_SPEC& region = map.regions[size_t(cx / CITY_REGION_CELLS + cz / CITY_REGION_CELLS * CITY_REGIONS_ACROSS)];
    const uint16_t object = uint16_t(map.statics.size() + region.objects.size());
    region.objects.push_back({o.model, false, o.x, o.y, o.z, o.rotation});
    LinkObject(map, cx, cz, object);
}

static void PlaceGroundTiles(MAP_LUMP_SPEC& map) {
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            const CITY_CELL& cell = CityPlan.cells[r][c];
            if (cell.ground == CITY_GROUND_LOT || cell.ground == CITY_GROUND_SEA) continue;
            int16_t rotation = 0;
            if (cell.ramp) rotation = CellTurn(c, r) ? 2048 : 0;
            else if (cell.ground == CITY_GROUND_LANE && CityPlan.roads[cell.road].axis == 1) rotation = 1024;
            PlaceObject(map, {CitySurfaceModel(c, r), float(CityCellCentreX(c)), float(-CityCellHeight(c, r)),
                              float(CityCellCentreZ(r)), rotation});
        }
    const float offset = float((CITY_SEA_TILE_CELLS - 1) * CITY_ROAD_CELL_SIZE) / 2;
    for (int r = CITY_SEA_ROW; r < CITY_GRID_HEIGHT; r += CITY_SEA_TILE_CELLS)
        for (int c = 0; c < CITY_GRID_WIDTH; c += CITY_SEA_TILE_CELLS)
            PlaceObject(map, {CITY_MODEL_SEA, float(CityCellCentreX(c)) + offset, float(CITY_SEA_DEPTH),
                              float(CityCellCentreZ(r)) - offset, 0});
}

// A building stands at the highest ground of its footprint; its walls reach below the rest.
// Buildings are static objects, linked from every map cell their footprint touches in whatever
// region: the car collisions look only at the objects of the car's own cell.
static void PlaceBuildings(MAP_LUMP_SPEC& map) {
    for (int i = 0; i < CityPlan.buildingCount; i++) {
        const CITY_BUILDING& b = CityPlan.buildings[i];
        int16_t top = CityPlan.edgeHeight[b.row0];
        for (int r = b.row0; r <= b.row1 + 1; r++) top = std::max(top, CityPlan.edgeHeight[r]);
        const float x = float(CityCellCentreX(b.col0) + CityCellCentreX(b.col1)) / 2;
        const float z = float(CityCellCentreZ(b.row0) + CityCellCentreZ(b.row1)) / 2;
        const uint16_t object = uint16_t(map.statics.size());
        map.statics.push_back({CityBuildingModels[size_t(i)], x, float(-top), z, CityBuildingRotations[size_t(i)]});
        const float west = float(CityCellCentreX(b.col0) - CITY_ROAD_CELL_SIZE / 2);
        const float east = float(CityCellCentreX(b.col1) + CITY_ROAD_CELL_SIZE / 2 - 1);
        const float north = float(CityCellCentreZ(b.row0) + CITY_ROAD_CELL_SIZE / 2 - 1);
        const float south = float(CityCellCentreZ(b.row1) - CITY_ROAD_CELL_SIZE / 2);
        for (int cz = MapCellOf(south, CITY_MAP_CELLS_DOWN); cz <= MapCellOf(north, CITY_MAP_CELLS_DOWN); cz++)
            for (int cx = MapCellOf(west, CITY_MAP_CELLS_ACROSS); cx <= MapCellOf(east, CITY_MAP_CELLS_ACROSS); cx++)
                LinkObject(map, cx, cz, object);
    }
}

static void PlaceProps(MAP_LUMP_SPEC& map) {
    static const uint16_t PropModels[CITY_PROP_KINDS] = {CITY_MODEL_TREE, CITY_MODEL_FOUNTAIN, CITY_MODEL_BENCH};
    for (int i = 0; i < CityPlan.propCount; i++) {
        const CITY_PROP& p = CityPlan.props[i];
        const float y = -CityGroundHeightAt(float(p.x), float(p.z));
        PlaceObject(map, {PropModels[p.kind], float(p.x), y, float(p.z), p.rotation});
    }
}

// The car collisions look only at the objects of the car's own map cell, so a small object that
// a car can knock over is linked also from the cells of its region within a car's reach of it:
// else a car whose middle is still in the next cell drives through it untouched.
constexpr float CAR_REACH = 700.0f;

static void PlaceReachableObject(MAP_LUMP_SPEC& map, const PLACED_OBJECT& o) {
    PlaceObject(map, o);
    const int cx = MapCellOf(o.x, CITY_MAP_CELLS_ACROSS), cz = MapCellOf(o.z, CITY_MAP_CELLS_DOWN);
    const MAP_REGION_SPEC& region = map.regions[size_t(cx / CITY_REGION_CELLS + cz / CITY_REGION_CELLS * CITY_REGIONS_ACROSS)];
    const uint16_t object = uint16_t(map.statics.size() + region.objects.size() - 1);
    for (int z = MapCellOf(o.z - CAR_REACH, CITY_MAP_CELLS_DOWN); z <= MapCellOf(o.z + CAR_REACH, CITY_MAP_CELLS_DOWN); z++)
        for (int x = MapCellOf(o.x - CAR_REACH, CITY_MAP_CELLS_ACROSS); x <= MapCellOf(o.x + CAR_REACH, CITY_MAP_CELLS_ACROSS); x++)
            if ((x != cx || z != cz) && x / CITY_REGION_CELLS == cx / CITY_REGION_CELLS && z / CITY_REGION_CELLS == cz / CITY_REGION_CELLS)
                LinkObject(map, x, z, object);
}

static void PlaceStreetObjects(MAP_LUMP_SPEC& map) {
    for (const CITY_STREET_OBJECT& o : CityStreetObjects()) {
        const float y = -CityGroundHeightAt(float(o.x), float(o.z));
        PlaceReachableObject(map, {o.model, float(o.x), y, float(o.z), o.rotation});
    }
}

static void PlaceFurniture(MAP_LUMP_SPEC& map) {
    for (const CITY_FURNITURE& o : CityFurniture()) {
        const float y = o.afloat ? float(CITY_SEA_DEPTH) : -CityGroundHeightAt(float(o.x), float(o.z));
        PlaceObject(map, {o.model, float(o.x), y, float(o.z), o.rotation});
    }
}

MAP_LUMP_SPEC CityMapSpec() {
    MAP_LUMP_SPEC map{MakeMapHeader(CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN, CITY_REGION_CELLS), {}, {}};
    map.regions.resize(size_t(CITY_REGIONS_ACROSS * CITY_REGIONS_DOWN));
    for (MAP_REGION_SPEC& region : map.regions)
        region.firstLinks.assign(size_t(CITY_REGION_CELLS * CITY_REGION_CELLS), CELL_LINK_END);
    PlaceBuildings(map);
    PlaceGroundTiles(map);
    PlaceProps(map);
    PlaceStreetObjects(map);
    PlaceFurniture(map);
    return map;
}

LUMP_BYTES EncodeCityMapLump() { return EncodeMapLump(CityMapSpec()); }
