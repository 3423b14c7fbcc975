// A city's models as vertex and polygon lists in the drawing frame (y down): the four sky
// quarters, the road-surface tiles (which are also the cells' ground-patch ids), the buildings
// the plan asks for, the park and square props, the wheels, the hubcap and the cars
// (city_cars), the pedestrians, the street objects and the furniture; with the cars'
// cosmetics and denting tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/city_plan.h"
#include "datakit/city_textures.h"
#include "vehicles/cosmetics.h"
#include "vehicles/denting.h"

struct CITY_POLYGON {
    uint8_t type;  // a polygon type of the model format
    uint8_t page;
    std::array<uint16_t, 4> vertices;
    std::array<std::array<uint8_t, 2>, 4> texels;
    std::array<uint8_t, 3> colour;
    std::array<float, 4> plane;  // nx, ny, nz, d: the face is seen from the side it points away from
    std::array<uint16_t, 4> normals;  // lit gouraud types: the vertices' normal indices
    std::array<std::array<uint8_t, 3>, 4> colours;  // unlit gouraud types: the vertices' colours
};

// A collision box in the model's frame: type 0 a box (size 1 along x, size 3 along z at angle
// 0), type 1 round (size 1 its diameter); size 2 the height; the centre's y is drawing-frame.
struct CITY_BOX {
    int16_t type, x, y, z, angle, size1, size2, size3;
};

struct CITY_MESH {
    std::string name;
    uint16_t flags;
    uint32_t worldFlags;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;
    std::vector<CITY_POLYGON> polygons;
    std::vector<CITY_BOX> boxes;
};

// Model numbers that do not depend on the plan. The surfaces come first so that their numbers
// fit the cell-info word's 10-bit patch id.
enum CITY_MODEL : uint16_t {
    CITY_MODEL_SKY0 = 0,  // 0..3: the sky quarters
    CITY_MODEL_LANE = 4,
    CITY_MODEL_LANE_RAMP,
    CITY_MODEL_JUNCTION,
    CITY_MODEL_PAVEMENT,
    CITY_MODEL_PAVEMENT_RAMP,
    CITY_MODEL_PARK,
    CITY_MODEL_PARK_RAMP,
    CITY_MODEL_SQUARE,
    CITY_MODEL_SQUARE_RAMP,
    CITY_MODEL_OPEN,
    CITY_MODEL_OPEN_RAMP,
    CITY_MODEL_QUAY,
    CITY_MODEL_SEA,
    CITY_MODEL_TREE,
    CITY_MODEL_FOUNTAIN,
    CITY_MODEL_BENCH,
    CITY_MODEL_HUBCAP,
    CITY_MODEL_CLEAN_WHEEL,
    CITY_MODEL_FAST_WHEEL,
    CITY_MODEL_DAMAGED_WHEEL,
    CITY_MODEL_CARS,  // the car models follow, then the buildings
};

constexpr int CITY_CAR_MODELS = 12;  // player, police, bad guy, civilians 1..9
constexpr int CITY_SEA_TILE_CELLS = 4;  // a sea model covers 4 x 4 road cells

// Every model in model-number order, the buildings last; BuildingModel maps each of the plan's
// buildings to its model and the rotation it is placed with.
extern std::vector<CITY_MESH> CityModels;
extern std::vector<uint16_t> CityBuildingModels;
extern std::vector<int16_t> CityBuildingRotations;

// The twelve cosmetics records of the city's cosmetics file, in car-model order.
extern CAR_COSMETICS CityCosmetics[CITY_CAR_MODELS];

// The denting file's three tables.
constexpr int DENT_ZONES = DENT_ZONE_COUNT, DENT_POLYGONS = CAR_POLYGON_CODES;
extern uint8_t CityDentVertices[CITY_CAR_MODELS][DENT_ZONES][DENT_ZONE_VERTICES];
extern uint8_t CityShineCodes[CITY_CAR_MODELS][DENT_POLYGONS];
extern uint8_t CityDamageCodes[CITY_CAR_MODELS][DENT_POLYGONS];

// A model's world flag that makes a car knock its objects flying.
constexpr uint32_t CITY_WORLD_SMASHABLE = 0x400;

// Mesh building for the prop makers: a new empty model, and a box's four sides and top from
// y0 (bottom, the larger y) to y1.
CITY_MESH NewMesh(std::string name, uint16_t flags = 0, uint32_t worldFlags = 0);
void AddBox(CITY_MESH& m, float x0, float x1, float y0, float y1, float z0, float z1, const CITY_RECT& side,
            const CITY_RECT& top, std::array<uint8_t, 3> colour = {200, 200, 200});

// A face for AddMeshFace: its corners (3 or 4), their texels, a direction from the face toward
// where it is seen from, and the polygon type of its quad form (a triangle takes the type one
// lower). Lit gouraud faces get a vertex normal of their own, unlit gouraud ones the colours.
struct CITY_FACE {
    std::vector<uint16_t> corners;
    std::vector<std::array<uint8_t, 2>> texels;
    std::array<float, 3> viewSide;
    uint8_t page;
    std::array<uint8_t, 3> colour;
    uint8_t quadType;
    std::array<std::array<uint8_t, 3>, 4> colours{};
};
void AddMeshFace(CITY_MESH& m, CITY_FACE f);
uint16_t AddMeshVertex(CITY_MESH& m, float x, float y, float z);
// The rectangle's corners in the order top-left, top-right, bottom-right, bottom-left.
std::vector<std::array<uint8_t, 2>> RectTexels(const CITY_RECT& r);
// One textured quad seen from the side viewSide points to; corners clockwise from the rectangle's
// top-left as seen.
void AddMeshQuad(CITY_MESH& m, const std::array<std::array<float, 3>, 4>& corners, const CITY_RECT& r,
                 std::array<float, 3> viewSide, bool lit = true);

// Builds every model for the current CityPlan (BuildCityPlan first).
void BuildCityModels();
int FindCityModel(const char* name);

// The surface model of a plan cell, the one its cell-info word names.
uint16_t CitySurfaceModel(int column, int row);
