// Street furniture: small models with a collision box and the smashable world flag, under the
// names the game's smash table knows, standing on pavement cells next to a lane.
#include "datakit/city_street_objects.h"

#include <iterator>

#include "datakit/city_plan.h"
#include "datakit/city_textures.h"

namespace {

using COLOUR = std::array<uint8_t, 3>;

// A box model standing on y = 0 with one collision box round its body.
CITY_MESH Upright(const char* name, float halfX, float halfZ, float height, CITY_TEXTURE texture, COLOUR colour) {
    CITY_MESH m = NewMesh(name, 0, CITY_WORLD_SMASHABLE);
    m.boxes.push_back({0, 0, int16_t(-height / 2), 0, 0, int16_t(2 * halfX), int16_t(height), int16_t(2 * halfZ)});
    AddBox(m, -halfX, halfX, 0, -height, -halfZ, halfZ, CityTextureRect(texture), CityTextureRect(texture), colour);
    return m;
}

// Bins are litter sources: papers blow out of them.
CITY_MESH Bin() {
    CITY_MESH m = Upright("BIN1", 110, 110, 240, TEX_STONE, {70, 120, 70});
    m.flags |= 0x400;
    m.worldFlags |= 0x80;
    AddBox(m, -125, 125, -240, -270, -125, 125, CityTextureRect(TEX_STONE), CityTextureRect(TEX_STONE), {50, 90, 50});
    return m;
}

// Yellow, as many cities paint them; a red one far down the street would pass for the car.
CITY_MESH Hydrant() {
    CITY_MESH m = Upright("FIREH", 60, 60, 200, TEX_HUB, {225, 190, 40});
    AddBox(m, -90, 90, -110, -150, -30, 30, CityTextureRect(TEX_HUB), CityTextureRect(TEX_HUB), {200, 165, 30});
    AddBox(m, -40, 40, -200, -240, -40, 40, CityTextureRect(TEX_HUB), CityTextureRect(TEX_HUB), {200, 165, 30});
    return m;
}

// A cone: a flat foot and a body in two narrowing tiers.
CITY_MESH Cone() {
    CITY_MESH m = Upright("CONE", 90, 90, 25, TEX_STONE, {240, 110, 20});
    m.boxes[0] = {0, 0, -110, 0, 0, 180, 220, 180};
    AddBox(m, -60, 60, -25, -120, -60, 60, CityTextureRect(TEX_STONE), CityTextureRect(TEX_STONE), {240, 240, 240});
    AddBox(m, -35, 35, -120, -220, -35, 35, CityTextureRect(TEX_STONE), CityTextureRect(TEX_STONE), {240, 110, 20});
    return m;
}

CITY_MESH PaperBox() {
    CITY_MESH m = Upright("PAPERBOX", 100, 80, 230, TEX_WOOD, {40, 70, 180});
    AddBox(m, -90, 90, -230, -250, -70, 70, CityTextureRect(TEX_STONE), CityTextureRect(TEX_STONE), {40, 60, 150});
    return m;
}

const char* const StreetModelNames[] = {"BIN1", "FIREH", "CONE", "PAPERBOX"};
constexpr int STREET_MODEL_KINDS = int(std::size(StreetModelNames));

// One in this many kerb cells has an object.
constexpr uint32_t KERB_SHARE = 9;

uint32_t MixCell(uint32_t seed, int column, int row) {
    uint32_t h = seed ^ (uint32_t(column) * 0x9e3779b1u) ^ (uint32_t(row) * 0x85ebca77u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    return h ^ (h >> 15);
}

bool IsLane(int column, int row) {
    return CityCellOnGrid(column, row) && CityPlan.cells[row][column].ground == CITY_GROUND_LANE;
}

// The first of the four neighbours (+z, +x, -z, -x) that is a lane; -1 for none.
int LaneSide(int column, int row) {
    static const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // rows grow toward -z
    for (int d = 0; d < 4; d++)
        if (IsLane(column + steps[d][0], row + steps[d][1])) return d;
    return -1;
}

bool IsNearStart(int32_t x, int32_t z) {
    const int64_t dx = int64_t(x) - CityPlan.start.x, dz = int64_t(z) - CityPlan.start.z;
    return dx * dx + dz * dz < int64_t(CITY_START_CLEARANCE) * CITY_START_CLEARANCE;
}

}  // namespace

void AddStreetObjectModels(std::vector<CITY_MESH>& models) {
    models.push_back(Bin());
    models.push_back(Hydrant());
    models.push_back(Cone());
    models.push_back(PaperBox());
}

std::vector<CITY_STREET_OBJECT> CityStreetObjects() {
    int modelOf[STREET_MODEL_KINDS];
    for (int k = 0; k < STREET_MODEL_KINDS; k++) modelOf[k] = FindCityModel(StreetModelNames[k]);
    std::vector<CITY_STREET_OBJECT> objects;
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            if (CityPlan.cells[r][c].ground != CITY_GROUND_PAVEMENT) continue;
            const uint32_t h = MixCell(CityPlan.seed, c, r);
            const int side = LaneSide(c, r);
            if (h % KERB_SHARE != 0 || side < 0) continue;
            const int model = modelOf[(h >> 8) % STREET_MODEL_KINDS];
            if (model < 0) continue;
            const int32_t dx[4] = {0, 1, 0, -1}, dz[4] = {1, 0, -1, 0};
            const int32_t x = CityCellCentreX(c) + dx[side] * CITY_KERB_OFFSET;
            const int32_t z = CityCellCentreZ(r) + dz[side] * CITY_KERB_OFFSET;
            if (IsNearStart(x, z)) continue;
            objects.push_back({uint16_t(model), x, z, int16_t(side * 1024)});
        }
    return objects;
}
