// Street furniture: small models with a collision box and the smashable world flag, under the
// names the game's smash table knows, standing on pavement cells next to a lane.
#include "datakit/city_street_objects.h"

#include <initializer_list>
#include <iterator>

#include "datakit/city_plan.h"
#include "datakit/city_street_models.h"
#include "datakit/city_styles.h"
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

// The models of the named kinds that the current city has.
std::vector<int> FindModels(std::initializer_list<const char*> names) {
    std::vector<int> found;
    for (const char* name : names)
        if (FindCityModel(name) >= 0) found.push_back(FindCityModel(name));
    return found;
}

int Pick(const std::vector<int>& models, uint32_t h) { return models.empty() ? -1 : models[(h >> 8) % models.size()]; }

constexpr int32_t StepX[4] = {0, 1, 0, -1}, StepZ[4] = {1, 0, -1, 0};  // toward the lane on side d

struct STREET_PLACER {
    std::vector<CITY_STREET_OBJECT> out;
    void Put(int model, int32_t x, int32_t z, int rotation) {
        if (model >= 0 && !IsNearStart(x, z)) out.push_back({uint16_t(model), x, z, int16_t(rotation & 4095)});
    }
};

// The kerbside kinds: on other kerb cells than the bins' and away from the lamp posts' cells.
void PlaceKerbKinds(STREET_PLACER& p, int c, int r, int side, uint32_t h) {
    const std::vector<int> kerb = FindModels({"BIN2", "PAPERBOX2", "PHONE", "PHONE1", "PHONE2", "EBOX", "SIGN1", "SIGN2", "SIGN3",
                                              "SIGN4", "SIGN5", "SIGN6", "BOARD1", "BOARD2", "BOARD3", "PARK_M", "BALLARD",
                                              "BALLARD2"});
    const int32_t x = CityCellCentreX(c) + StepX[side] * CITY_KERB_OFFSET, z = CityCellCentreZ(r) + StepZ[side] * CITY_KERB_OFFSET;
    p.Put(Pick(kerb, h), x, z, side * 1024);
}

// Road works along a kerb: a skip on the pavement behind a row of cones and a barrier.
void PlaceRoadWorks(STREET_PLACER& p, int c, int r, int side) {
    const int32_t ax = StepZ[side], az = StepX[side];  // along the kerb
    const int32_t x = CityCellCentreX(c) + StepX[side] * CITY_KERB_OFFSET, z = CityCellCentreZ(r) + StepZ[side] * CITY_KERB_OFFSET;
    const char* const row[] = {"BIGCONE", "CONE1", "BARR1", "CONE2", "CONE3"};
    for (int k = 0; k < 5; k++) {
        const std::vector<int> model = FindModels({row[k]});
        if (!model.empty()) p.Put(model[0], x + ax * (k - 2) * 260, z + az * (k - 2) * 260, side * 1024 + 1024);
    }
    const std::vector<int> skip = FindModels({"SKIP"});
    if (!skip.empty()) p.Put(skip[0], x - StepX[side] * 500, z - StepZ[side] * 500, side * 1024 + 1024);
}

// A café table with two chairs and its parasol, or a hot-dog cart, in a square.
void PlaceSquareKinds(STREET_PLACER& p, int c, int r, uint32_t h) {
    const int32_t x = CityCellCentreX(c), z = CityCellCentreZ(r);
    if (h % 3 == 2) {
        p.Put(Pick(FindModels({"HOTDOGS"}), h), x, z, int(h & 3) * 1024);
        return;
    }
    p.Put(Pick(FindModels({"TABLE", "TABLE2"}), h), x, z, 0);
    const std::vector<int> chairs = FindModels({"CHAIR", "CHAIR2"});
    p.Put(Pick(chairs, h), x - 230, z, 1024);
    p.Put(Pick(chairs, h >> 1), x + 230, z, 3072);
    p.Put(Pick(FindModels({"PARASOL", "UMBRELLA"}), h >> 2), x, z + 380, 0);
}

// The quay's cargo: cartons and drums beside the crates.
void PlaceQuayKinds(STREET_PLACER& p, int c, int r, uint32_t h) {
    const int32_t x = CityCellCentreX(c), z = CityCellCentreZ(r);
    p.Put(Pick(FindModels({"BOX1", "DRUM"}), h), x, z, int(h & 3) * 1024);
    p.Put(Pick(FindModels({"BOX2"}), h), x + 300, z + 100, int(h >> 4 & 3) * 1024);
}

// A fence along a park's edge where it meets the pavement.
void PlaceParkFence(STREET_PLACER& p, int c, int r) {
    static const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int d = 0; d < 4; d++) {
        const int nc = c + steps[d][0], nr = r + steps[d][1];
        if (!CityCellOnGrid(nc, nr) || CityPlan.cells[nr][nc].ground != CITY_GROUND_PAVEMENT) continue;
        p.Put(Pick(FindModels({"FENCE"}), 0), CityCellCentreX(c) + StepX[d] * 700, CityCellCentreZ(r) + StepZ[d] * 700,
              (d + 1) * 1024);
        return;
    }
}

// The interview car park's barriers stand across its two ways out on the east side.
void PlaceCarParkBarriers(STREET_PLACER& p) {
    if (CurrentCityStyle->city != CITY_INTERVIEW_LEVEL) return;
    const std::vector<int> wide = FindModels({"CP_BARRIER"}), narrow = FindModels({"CP_BARR2"});
    if (!wide.empty()) p.out.push_back({uint16_t(wide[0]), 7400, 3000, 1024});
    if (!narrow.empty()) p.out.push_back({uint16_t(narrow[0]), 7400, -14000, 1024});
}

void PlaceStreetKinds(STREET_PLACER& p) {
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            const uint8_t ground = CityPlan.cells[r][c].ground;
            const uint32_t h = MixCell(CityPlan.seed ^ 0x5eedu, c, r);
            if (ground == CITY_GROUND_PAVEMENT) {
                const int side = LaneSide(c, r);
                if (side < 0 || (r + 2 * c) % 7 == 3 || MixCell(CityPlan.seed, c, r) % KERB_SHARE == 0) continue;
                if (h % 151 == 17) PlaceRoadWorks(p, c, r, side);
                else if (h % KERB_SHARE == 4) PlaceKerbKinds(p, c, r, side, h);
            } else if (ground == CITY_GROUND_SQUARE && h % 19 == 7 && CurrentCityStyle->city != CITY_INTERVIEW_LEVEL) {
                PlaceSquareKinds(p, c, r, h);
            } else if (ground == CITY_GROUND_QUAY && r == CITY_QUAY_ROW + 1 && c % 23 == 9) {
                PlaceQuayKinds(p, c, r, h);
            } else if (ground == CITY_GROUND_PARK && h % 11 == 3) {
                PlaceParkFence(p, c, r);
            }
        }
    PlaceCarParkBarriers(p);
}

}  // namespace

void AddStreetObjectModels(std::vector<CITY_MESH>& models) {
    models.push_back(Bin());
    models.push_back(Hydrant());
    models.push_back(Cone());
    models.push_back(PaperBox());
    AddStreetKindModels(models);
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
    STREET_PLACER more;
    PlaceStreetKinds(more);
    objects.insert(objects.end(), more.out.begin(), more.out.end());
    return objects;
}
